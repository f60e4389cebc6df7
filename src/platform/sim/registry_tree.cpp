/*
 * Keeps the simulated registry in memory and converts it to and from registry-editor text. Each
 * node holds its subkeys in a map keyed by the upper-cased name, and its values in a vector in the
 * order they were first set; every lookup folds case first. Parser makes one pass over the text by
 * position, counting lines for its error messages, and changes the tree as it reads each entry.
 * Import mode also accepts the version 5 header and deletions. Formatting walks the tree
 * recursively and writes each key with its full path.
 */
#include "platform/sim/registry_tree.h"

#include <cstdio>

#include "platform/registry.h"
#include "platform/sim/code_page.h"

namespace sim {

namespace {

// Already upper case, so they compare equal to FoldedName of any spelling; the tree's constructor
// creates each one under the top node.
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

}  // namespace

// Only ASCII a to z are folded; bytes above 0x7F are left alone, so non-ASCII letters that differ
// only in case do not match.
std::string FoldedName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsRootName(const std::string& name) {
  for (const char* root : kRootNames)
    if (FoldedName(name) == root) return true;
  return false;
}

// The map is keyed by the folded name, while the node's own name keeps the case it was created
// with.
RegistryNode* RegistryNode::Subkey(const std::string& name) const {
  auto it = subkeys.find(FoldedName(name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

RegistryNode* RegistryNode::AddSubkey(const std::string& name) {
  // operator[] inserts an empty slot when the key is absent; the node is built only then, so
  // AddSubkey("software") after "SOFTWARE" returns the existing node, still named "SOFTWARE".
  std::unique_ptr<RegistryNode>& slot = subkeys[FoldedName(name)];
  if (!slot) {
    slot = std::make_unique<RegistryNode>();
    slot->name = name;
  }
  return slot.get();
}

bool RegistryNode::RemoveSubkey(const std::string& name) { return subkeys.erase(FoldedName(name)) != 0; }

// A linear search, because values keep their insertion order in a vector; that order is what
// FormatRegistryText writes.
RegistryValue* RegistryNode::Value(const std::string& name) {
  std::string folded = FoldedName(name);
  for (RegistryValue& v : values)
    if (FoldedName(v.name) == folded) return &v;
  return nullptr;
}

void RegistryNode::SetValue(const std::string& name, uint32_t type, const std::string& data) {
  if (RegistryValue* v = Value(name)) {
    v->type = type;  // the value keeps the case of its first name, as Windows keeps it
    v->data = data;
    return;
  }
  values.push_back(RegistryValue{name, type, data});
}

// SetValue never adds a second value with the same folded name, so removing the first match
// removes the only one.
bool RegistryNode::RemoveValue(const std::string& name) {
  std::string folded = FoldedName(name);
  for (size_t i = 0; i < values.size(); ++i) {
    if (FoldedName(values[i].name) != folded) continue;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

RegistryTree::RegistryTree() {
  for (const char* root : kRootNames) top_.AddSubkey(root);
}

// An empty path would otherwise return top_ itself; returning null keeps the unnamed top node out
// of callers' reach.
RegistryNode* RegistryTree::Find(const std::vector<std::string>& path) {
  RegistryNode* node = &top_;
  for (const std::string& name : path) {
    node = node->Subkey(name);
    if (!node) return nullptr;
  }
  return path.empty() ? nullptr : node;
}

RegistryNode* RegistryTree::Create(const std::vector<std::string>& path) {
  // {"HKEY_LOCAL_MACHINE","SOFTWARE","X"} creates any missing SOFTWARE and X, while a path whose
  // first name is not one of the four roots returns null and adds nothing.
  if (path.empty() || !top_.Subkey(path[0])) return nullptr;
  RegistryNode* node = &top_;
  for (const std::string& name : path) node = node->AddSubkey(name);
  return node;
}

// "A\\\\B", a trailing backslash, or an empty string each produce an empty name and return false,
// with path holding only the names read so far.
bool SplitKeyName(const std::string& fullName, std::vector<std::string>* path) {
  path->clear();
  size_t start = 0;
  while (true) {
    size_t end = fullName.find('\\', start);
    std::string name = fullName.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (name.empty()) return false;
    path->push_back(name);
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

std::string JoinKeyName(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& name : path) out += (out.empty() ? "" : "\\") + name;
  return out;
}

namespace {

// text_ is held by reference and must outlive the parser. Fail stores its reason in error_ and
// returns false, which unwinds every caller. Entries before a failure stay applied to the tree.
class Parser {
 public:
  // import: the registry editor's forms (both headers, deletions), else registry.reg's own.
  Parser(const std::string& text, RegistryTree* tree, bool import) : text_(text), tree_(tree), import_(import) {}

  bool Run(std::string* error) {
    bool ok = Header() && Body();
    // line_ is the line where reading stopped, because EndOfLine and QuotedString count every
    // newline they consume.
    if (!ok) *error = "line " + std::to_string(line_) + ": " + error_;
    return ok;
  }

 private:
  bool Fail(const std::string& reason) {
    error_ = reason;
    return false;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++pos_;
  }
  // The end of a line: blanks, then CR LF, LF, or the end of the text.
  bool EndOfLine() {
    SkipBlanks();
    // A CR must be followed by LF or the end of the text; anything else left on the line fails.
    if (Peek() == '\r') ++pos_;
    if (AtEnd()) return true;
    if (Peek() != '\n') return Fail("unexpected text after the entry");
    ++pos_;
    ++line_;
    return true;
  }
  std::string RestOfLine() {
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    std::string s = text_.substr(pos_, end - pos_);
    pos_ = end;
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
  }

  bool Header() {
    while (Peek() == '\r' || Peek() == '\n') EndOfLine();
    std::string header = RestOfLine();
    // The version 5 header is accepted only when importing, and it alone turns on the UTF-16
    // conversion of string data.
    unicode_ = import_ && header == "Windows Registry Editor Version 5.00";
    if (header != "REGEDIT4" && !unicode_)
      return Fail(import_ ? "the file does not start with REGEDIT4 or Windows Registry Editor Version 5.00"
                          : "the file does not start with REGEDIT4");
    return EndOfLine();
  }

  bool Body() {
    while (!AtEnd()) {
      SkipBlanks();
      char c = Peek();
      if (c == ';') {
        RestOfLine();
      } else if (c == '[') {
        if (!KeyHeader()) return false;
      } else if (c == '"' || c == '@') {
        if (!ValueLine()) return false;
      } else if (c != '\r' && c != '\n' && c != '\0') {
        return Fail("not a key, a value or a comment");
      }
      // Each branch stops at its line's end, so this consumes exactly one newline per line; an
      // empty line passes straight through.
      if (!EndOfLine()) return false;
    }
    return true;
  }

  bool KeyHeader() {
    std::string line = RestOfLine();
    // RestOfLine has already trimmed trailing blanks, so "[KEY]  " is accepted.
    if (line.size() < 2 || line.back() != ']') return Fail("a key name without its closing ]");
    std::string name = line.substr(1, line.size() - 2);
    bool deletion = import_ && !name.empty() && name[0] == '-';
    if (deletion) name.erase(0, 1);
    std::vector<std::string> path;
    if (!SplitKeyName(name, &path)) return Fail("an empty name in key [" + name + "]");
    if (!IsRootName(path[0])) return Fail("unknown root key in [" + name + "]");
    for (const std::string& n : path)
      for (char c : n)
        if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in key [" + name + "]");
    // After "[-KEY]", key_ is null and the value lines that follow are read but ignored, until the
    // next key header.
    skipValues_ = deletion;
    if (!deletion) {
      key_ = tree_->Create(path);
      return true;
    }
    key_ = nullptr;
    if (path.size() == 1) return Fail("a root key cannot be deleted: [-" + name + "]");
    std::vector<std::string> parentPath(path.begin(), path.end() - 1);
    // Deleting a key that does not exist, or whose parent does not exist, is no error, as in the
    // registry editor.
    if (RegistryNode* parent = tree_->Find(parentPath)) parent->RemoveSubkey(path.back());
    return true;
  }

  bool QuotedString(std::string* out) {
    ++pos_;  // the opening quote
    out->clear();
    while (!AtEnd()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      // A string may run over several lines; the count is kept so later error lines stay right.
      if (c == '\n') ++line_;
      if (c == '\\') {
        char e = Peek();
        if (e != '\\' && e != '"') return Fail("a backslash that escapes neither \\ nor \"");
        ++pos_;
        c = e;
      }
      out->push_back(c);
    }
    return Fail("a string without its closing quote");
  }

  bool Prefix(const char* word) {
    size_t n = std::char_traits<char>::length(word);
    // Case-insensitive, so "DWORD:" and "Hex(" are accepted; substr stops at the end of the text.
    if (FoldedName(text_.substr(pos_, n)) != FoldedName(word)) return false;
    pos_ += n;
    return true;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // 1 to maxDigits hexadecimal digits.
  bool HexNumber(size_t maxDigits, uint32_t* out) {
    *out = 0;
    size_t n = 0;
    for (; n < maxDigits && HexDigit(Peek()) >= 0; ++n) *out = *out * 16 + static_cast<uint32_t>(HexDigit(text_[pos_++]));
    // A digit beyond maxDigits fails rather than wrapping: dword:123456789 is rejected.
    return n > 0 && HexDigit(Peek()) < 0;
  }

  // "xx,xx,..." where a line may end after a comma with a backslash and go on indented.
  bool HexBytes(std::string* out) {
    out->clear();
    SkipBlanks();
    // "hex:" with nothing after it gives zero bytes, which is a valid empty value.
    if (Peek() == '\r' || Peek() == '\n' || AtEnd()) return true;
    while (true) {
      uint32_t byte;
      if (!HexNumber(2, &byte)) return Fail("a byte that is not two hexadecimal digits");
      out->push_back(static_cast<char>(byte));
      SkipBlanks();
      if (Peek() != ',') return true;
      ++pos_;
      SkipBlanks();
      // A comma must be followed by another byte or by a backslash continuation; "01," at the end
      // of a line fails on the next line's first character.
      if (Peek() == '\\') {
        ++pos_;
        if (!EndOfLine()) return false;
        SkipBlanks();
      }
    }
  }

  bool ValueLine() {
    if (skipValues_) {  // below a deleted key
      RestOfLine();
      return true;
    }
    if (!key_) return Fail("a value before the first key");
    std::string name;
    // The default value has an empty name, as RegistryValue stores it.
    if (Peek() == '@') {
      ++pos_;
    } else if (!QuotedString(&name)) {
      return false;
    }
    SkipBlanks();
    if (Peek() != '=') return Fail("a value name without =");
    ++pos_;
    SkipBlanks();
    uint32_t type;
    std::string data;
    // "=-" deletes the value; deleting a value that is missing is no error.
    if (import_ && Peek() == '-') {
      ++pos_;
      key_->RemoveValue(name);
      return true;
    }
    if (Peek() == '"') {
      if (!QuotedString(&data)) return false;
      // Stored with its terminating NUL, as RegSetValueExA receives REG_SZ data.
      data.push_back('\0');
      type = plat::kRegSz;
    } else if (Prefix("dword:")) {
      uint32_t v;
      if (!HexNumber(8, &v)) return Fail("dword: needs up to 8 hexadecimal digits");
      // Little-endian: dword:00000102 becomes the bytes 02 01 00 00.
      for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
      type = plat::kRegDword;
    } else if (Prefix("hex:")) {
      type = plat::kRegBinary;
      if (!HexBytes(&data)) return false;
    } else if (Prefix("hex(")) {
      if (!HexNumber(8, &type) || !Prefix("):")) return Fail("hex(type): needs a hexadecimal type");
      if (!HexBytes(&data)) return false;
      // Only the three string types are converted; other hex(type) data keeps its raw bytes.
      if (unicode_ && (type == plat::kRegSz || type == plat::kRegExpandSz || type == plat::kRegMultiSz))
        data = AnsiFromUtf16Le(data);
    } else {
      return Fail("a value that is not \"text\", dword:, hex: or hex(type):");
    }
    key_->SetValue(name, type, data);
    return true;
  }

  const std::string& text_;
  RegistryTree* tree_;
  bool import_;
  bool unicode_ = false;     // a version 5 file
  bool skipValues_ = false;  // the values after a deleted key
  RegistryNode* key_ = nullptr;
  size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// Lines of hex bytes break after 76 columns, as the registry editor writes them.
void AppendHex(std::string* out, size_t column, const std::string& data) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < data.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    out->push_back(kDigits[b >> 4]);
    out->push_back(kDigits[b & 15]);
    column += 2;
    if (i + 1 == data.size()) break;
    out->push_back(',');
    ++column;
    // column counts from the start of the line, including the name and "=hex:", so a longer name
    // leaves fewer bytes on the first line; continuation lines begin at column 2, after the
    // indent.
    if (column > 76) {
      *out += "\\\n  ";
      column = 2;
    }
  }
}

void AppendValue(std::string* out, const RegistryValue& v) {
  size_t lineStart = out->size();
  *out += v.name.empty() ? "@" : Quoted(v.name);
  *out += "=";
  const std::string& d = v.data;
  // The quoted form is used only when the single NUL is the last byte; "a\0b\0" is written as
  // hex(1) instead, so that no byte is lost.
  if (v.type == plat::kRegSz && !d.empty() && d.find('\0') == d.size() - 1) {
    *out += Quoted(d.substr(0, d.size() - 1));
  } else if (v.type == plat::kRegDword && d.size() == 4) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n * 256 + static_cast<unsigned char>(d[static_cast<size_t>(i)]);
    char buf[16];
    snprintf(buf, sizeof buf, "dword:%08x", n);
    *out += buf;
  } else {
    char buf[24];
    if (v.type == plat::kRegBinary)
      snprintf(buf, sizeof buf, "hex:");
    else
      snprintf(buf, sizeof buf, "hex(%x):", v.type);
    *out += buf;
    // The column passed in is the width already written on this line, measured from lineStart.
    AppendHex(out, out->size() - lineStart, d);
  }
  *out += "\n";
}

void AppendKey(std::string* out, const RegistryNode& node, const std::string& name, bool isRoot) {
  // A root key without values gets no header of its own; its subkeys are still written, each with
  // its full path.
  if (!isRoot || !node.values.empty()) {
    *out += "[" + name + "]\n";
    for (const RegistryValue& v : node.values)
      if (v.name.empty()) AppendValue(out, v);
    for (const RegistryValue& v : node.values)
      if (!v.name.empty()) AppendValue(out, v);
    *out += "\n";
  }
  // The map orders the subkeys by folded name, which gives the name order of the whole text.
  for (const auto& [folded, sub] : node.subkeys) AppendKey(out, *sub, name + "\\" + sub->name, false);
}

}  // namespace

bool ParseRegistryText(const std::string& text, RegistryTree* tree, std::string* error) {
  return Parser(text, tree, false).Run(error);
}

bool ImportRegistryText(const std::string& text, RegistryTree* tree, std::string* error) {
  return Parser(text, tree, true).Run(error);
}

std::string FormatRegistryText(RegistryTree& tree) {
  std::string out = "REGEDIT4\n\n";
  // The four roots come out in the order of their folded names, each followed by its subtree.
  for (const auto& [folded, root] : tree.top().subkeys) AppendKey(&out, *root, root->name, true);
  return out;
}

}  // namespace sim

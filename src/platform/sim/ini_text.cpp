/*
 * Keeps a profile file's bytes together with a parse of them. The parse is a table of lines given
 * as byte offsets, and a list of sections, each with its header, last non-blank line, end line and
 * keys. Every edit splices bytes_ and then runs Parse again, either through Replace or by erasing
 * and reparsing. The line indices held in Section and Key are valid only until bytes_ next
 * changes. Lookups use Find, which returns the first section whose name matches without case.
 */
#include "platform/sim/ini_text.h"

namespace sim {

namespace {

// CR and LF are not blanks, because they are what splits lines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
// Only ASCII letters are folded; bytes above 127 must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string TrimBlanks(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

IniText::IniText(std::string bytes) : bytes_(std::move(bytes)) { Parse(); }

// Lines end in CR LF, LF or a lone CR.
void IniText::Parse() {
  lines_.clear();
  sections_.clear();
  for (size_t at = 0; at < bytes_.size();) {
    size_t end = bytes_.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes_.size();
    size_t next = end;
    // CR LF counts as one terminator, and a lone CR or LF counts as one. For example, "a\r\nb"
    // gives lines {0,1,3} and {3,4,4}. A final line without a terminator has next equal to end.
    if (next < bytes_.size()) next += bytes_.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    lines_.push_back(Line{at, end, next});
    at = next;
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string text = TrimBlanks(bytes_.substr(lines_[i].begin, lines_[i].end - lines_[i].begin));
    if (text.empty()) continue;
    size_t close = text.rfind(']');
    // A header needs '[' first and some ']'. The name runs to the last ']' and is trimmed, so "[
    // Main ] x" opens section "Main".
    if (text[0] == '[' && close != std::string::npos) {
      if (!sections_.empty()) sections_.back().end = i;
      // last starts at the header line. end holds the line count until the next header closes the
      // section.
      sections_.push_back(Section{TrimBlanks(text.substr(1, close - 1)), i, i, lines_.size(), {}});
      continue;
    }
    if (sections_.empty()) continue;  // lines before the first section belong to none
    // last moves for comments and ignored lines too, not only keys, so Set places new keys after
    // them.
    sections_.back().last = i;
    if (text[0] == ';') continue;
    size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    // The split is at the first '=', so a value may contain '='. For example, "a = b=c" gives key
    // "a" and value "b=c".
    sections_.back().keys.push_back(Key{i, TrimBlanks(text.substr(0, equals)), TrimBlanks(text.substr(equals + 1))});
  }
}

const IniText::Section* IniText::Find(const std::string& name) const {
  for (const Section& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

std::vector<std::string> IniText::SectionNames() const {
  std::vector<std::string> names;
  // A section is kept only when Find returns that very section, meaning it is the first of its
  // name.
  for (const Section& s : sections_)
    if (Find(s.name) == &s) names.push_back(s.name);
  return names;
}

bool IniText::KeyNames(const std::string& section, std::vector<std::string>* names) const {
  names->clear();
  const Section* s = Find(section);
  if (!s) return false;
  for (const Key& k : s->keys) {
    bool seen = false;
    // Only the first spelling of each case-insensitive key name is kept.
    for (const std::string& n : *names) seen = seen || SameText(n, k.name);
    if (!seen) names->push_back(k.name);
  }
  return true;
}

bool IniText::Value(const std::string& section, const std::string& key, std::string* value) const {
  const Section* s = Find(section);
  if (!s) return false;
  for (const Key& k : s->keys) {
    if (!SameText(k.name, key)) continue;
    *value = k.value;
    return true;
  }
  return false;
}

void IniText::Replace(size_t begin, size_t end, const std::string& text) {
  bytes_.replace(begin, end - begin, text);
  Parse();
}

void IniText::Set(const std::string& section, const std::string& key, const std::string& value) {
  const Section* s = Find(section);
  if (!s) {
    std::string text;
    // A file whose last line lacks a break gets one first. For example, "x=1" becomes
    // "x=1\r\n[S]\r\nk=v\r\n".
    if (!bytes_.empty() && bytes_.back() != '\n' && bytes_.back() != '\r') text = "\r\n";
    text += "[" + section + "]\r\n" + key + "=" + value + "\r\n";
    Replace(bytes_.size(), bytes_.size(), text);
    return;
  }
  for (const Key& k : s->keys) {
    if (!SameText(k.name, key)) continue;
    const Line& line = lines_[k.line];
    // Only the first matching key line is rewritten. The stored name spelling is kept, and the
    // line's own terminator is kept too, since end stops before it.
    Replace(line.begin, line.end, k.name + "=" + value);
    return;
  }
  // After the section's last line that is not blank, so blank lines keep separating sections.
  const Line& last = lines_[s->last];
  std::string text = key + "=" + value + "\r\n";
  if (last.next == last.end) text = "\r\n" + text;  // that line ends the file without a line break
  Replace(last.next, last.next, text);
}

bool IniText::DeleteKey(const std::string& section, const std::string& key) {
  const Section* s = Find(section);
  if (!s) return false;
  bool removed = false;
  for (size_t i = s->keys.size(); i-- > 0;) {  // later lines first: earlier offsets stay valid
    const Line& line = lines_[s->keys[i].line];
    if (!SameText(s->keys[i].name, key)) continue;
    // Erasing up to next removes the line's terminator along with it.
    bytes_.erase(line.begin, line.next - line.begin);
    removed = true;
  }
  if (removed) Parse();
  return removed;
}

bool IniText::DeleteSection(const std::string& section) {
  bool removed = false;
  for (size_t i = sections_.size(); i-- > 0;) {
    if (!SameText(sections_[i].name, section)) continue;
    size_t begin = lines_[sections_[i].header].begin;
    // The erased span runs from the header to the next header, so comments and blank lines before
    // that header go too. The loop walks backwards, which keeps the offsets of earlier sections
    // valid.
    size_t end = sections_[i].end < lines_.size() ? lines_[sections_[i].end].begin : bytes_.size();
    bytes_.erase(begin, end - begin);
    removed = true;
  }
  if (removed) Parse();
  return removed;
}

}  // namespace sim

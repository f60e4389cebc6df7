// Languages: the language block with its page order and string groups, and the per-language
// lists (INI, registry, file edits, uninstall data).
#include <cstdio>

#include "builder/defaults.h"
#include "package/format.h"
#include "builder/manifest_names.h"
#include "builder/manifest_reader.h"
#include "builder/records.h"

namespace builder {

// Looks a field up on the language first and falls back to the top-level manifest. Example: the
// top level has "flags": ["quickSpaceCheck"] and a language has "flags": null; this gives nullopt,
// so ReadLanguage uses defaults::kLanguageFlags for that language, while a language without the
// key inherits the top-level list.
std::optional<Node> ManifestReader::LanguageField(const Node& lang, const char* key) const {
  // A language's own field wins, even when it is null (which removes the top-level default).
  if (lang.json().contains(key)) {
    if (lang.json().at(key).is_null()) return std::nullopt;
    return lang.Member(key);
  }
  if (root_.Has(key)) return root_.Get(key);
  return std::nullopt;
}

void ManifestReader::ReadLanguages() {
  // Function-local static, so the empty object exists for the whole run and not just for this
  // call.
  static const nlohmann::json kEmpty = nlohmann::json::object();
  // With no "languages" array the manifest still yields exactly one language at index 0, built
  // from an empty object so that every field comes from the top level or the defaults.
  if (!root_.Has("languages")) {
    package_.languages.push_back(ReadLanguage(Node(kEmpty, "languages[0]"), 0));
  } else {
    Node list = root_.Get("languages");
    // There must be between 1 and kMaxLanguages entries, and each keeps its array position as the
    // index that ReadLanguage passes on to the file list context.
    if (list.Size() == 0) list.Fail("at least one language is needed");
    if (list.Size() > static_cast<size_t>(kMaxLanguages))
      list.Fail("at most " + std::to_string(kMaxLanguages) + " languages");
    for (size_t i = 0; i < list.Size(); ++i) package_.languages.push_back(ReadLanguage(list.At(i), i));
  }
  // Runs only after every language is in package_.languages.
  ResolvePatchBases();
}

Language ManifestReader::ReadLanguage(const Node& lang, size_t index) {
  lang.Keys({"name", "codepage", "product", "flags", "flags2", "defaultFolder", "folderRegistry", "folderIni",
             "pageOrder", "strings", "files", "ini", "registry", "fileEdits", "uninstallData",
             "uninstallerTexts"});
  // own holds an encoder for this language's codepage, and enc points either to it or to the
  // shared encoder_, so own must live until the function returns.
  std::unique_ptr<TextEncoder> own;
  const TextEncoder* enc = encoder_.get();
  if (lang.Has("codepage")) {
    try {
      own = std::make_unique<TextEncoder>(lang.Get("codepage").String());
    } catch (const BuildError& e) {
      lang.Get("codepage").Fail(e.what());
    }
    enc = own.get();
  }
  // A language's product name replaces product_ and feeds every default that mentions it: the
  // install folder, the string groups and the uninstaller texts.
  std::string product = lang.Has("product") ? lang.Get("product").String() : product_;
  // Defaults are plain text, so they go through the same encoder as the manifest's own texts; the
  // label names the language path and the item for error messages.
  auto encodeDefault = [&](const std::string& text, const std::string& what) {
    return enc->Encode(text, "manifest " + lang.path() + " (" + what + ")");
  };

  Language out;
  LanguageBlock& b = out.block;
  b.productName = encodeDefault(product, "product name");
  b.languageName = lang.Has("name") ? lang.Get("name").Text(*enc) : encodeDefault(defaults::kLanguageName, "name");
  // flags must be set before the folderRegistry and folderIni blocks, which OR extra bits into it;
  // assigning it after them would drop those bits.
  if (auto n = LanguageField(lang, "flags")) b.flags = n->Flags(names::kLanguageFlags);
  else b.flags = defaults::kLanguageFlags;
  if (auto n = LanguageField(lang, "flags2")) b.flags2 = n->Flags(names::kLanguageFlags2);
  if (auto n = LanguageField(lang, "defaultFolder")) b.defaultFolder = n->Text(*enc);
  else b.defaultFolder = encodeDefault(defaults::InstallFolder(product), "default folder");
  if (auto n = LanguageField(lang, "folderRegistry")) {
    n->Keys({"root", "key", "value", "write"});
    b.folderRootIndex = static_cast<int32_t>(n->Get("root").Choice(names::kRootIndexes, 0x7FFFFFFF));
    b.folderKey = n->Get("key").Text(*enc);
    if (n->Has("value")) b.folderValue = n->Get("value").Text(*enc);
    // "write" defaults to true, so only an explicit false leaves bit 0x4 clear; folderIni treats
    // bit 0x8 the same way.
    if (n->BoolOr("write", true)) b.flags |= 0x4;
  }
  if (auto n = LanguageField(lang, "folderIni")) {
    n->Keys({"file", "section", "key", "write"});
    b.folderIniFile = n->Get("file").Text(*enc);
    b.folderIniSection = n->Get("section").Text(*enc);
    b.folderIniKey = n->Get("key").Text(*enc);
    if (n->BoolOr("write", true)) b.flags |= 0x8;
  }
  if (auto n = LanguageField(lang, "pageOrder")) {
    // pageOrder may list at most kPageOrderMax pages, and each type must come out of Choice below
    // kPackagePageTypes.
    if (n->Size() > language::kPageOrderMax)
      n->Fail("at most " + std::to_string(language::kPageOrderMax) + " pages (the closing page is added by the installer)");
    for (size_t i = 0; i < n->Size(); ++i) {
      uint32_t t = n->At(i).Choice(names::kPageTypes, 0xFF);
      if (t >= static_cast<uint32_t>(kPackagePageTypes))
        n->At(i).Fail("page types are 0 to 12 (the closing page 13 is added by the installer)");
      b.pageOrder.push_back(static_cast<uint8_t>(t));
    }
  } else {
    b.pageOrder = defaults::PageOrder();
  }
  // LanguageField may return nullopt here, and then ReadStringGroups uses only the defaults.
  ReadStringGroups(LanguageField(lang, "strings"), *enc, product, &b);

  // The context carries the language index, its encoder and the uninstaller texts into
  // ReadFileList.
  FileListContext files{index, enc, {}};
  if (auto n = LanguageField(lang, "uninstallerTexts")) {
    // The count must equal uninstall_log::kTextCount exactly; with no field, the defaults for this
    // product are encoded instead.
    if (n->Size() != uninstall_log::kTextCount)
      n->Fail("the uninstaller needs exactly " + std::to_string(uninstall_log::kTextCount) + " texts");
    for (size_t i = 0; i < n->Size(); ++i) files.uninstallerTexts.push_back(n->At(i).Text(*enc));
  } else {
    for (const std::string& t : defaults::UninstallerTexts(product))
      files.uninstallerTexts.push_back(encodeDefault(t, "uninstaller text"));
  }
  // The file list is read before the uninstall data because the uninstaller check and the
  // registration values look at out.files; the registry list is read before it because the default
  // removal data is built from out.registry.
  if (auto n = LanguageField(lang, "files")) out.files = ReadFileList(*n, files);
  if (auto n = LanguageField(lang, "ini")) out.ini = ReadIniList(*n, *enc);
  if (auto n = LanguageField(lang, "registry")) out.registry = ReadRegistryList(*n, *enc);
  if (auto n = LanguageField(lang, "fileEdits")) out.edits = ReadFileEdits(*n, *enc);

  bool hasUninstaller = false;
  for (const FileEntry& e : out.files) hasUninstaller |= (e.kind & entry::kUninstallerEntry) != 0;
  // Presence is tested on the raw JSON rather than through LanguageField, so a language's null
  // still counts as given: it yields no uninstall data and also blocks the default.
  if (lang.json().contains("uninstallData") || root_.json().contains("uninstallData")) {
    if (auto n = LanguageField(lang, "uninstallData")) out.uninstallData = ReadUninstallData(*n, *enc);
  } else if (hasUninstaller && (b.flags & 0x20)) {
    out.uninstallData = defaults::RemovalData(*b.productName, out.registry, b);
  }
  // Registration values likewise need an uninstaller entry, plus the kRegisterUninstall flag.
  if (hasUninstaller && (b.flags & language_flag::kRegisterUninstall)) out.registrationValues = RegistrationValues(out.files, *enc);
  return out;
}

// The values of the entry in the list of installed programs besides "DisplayName" and
// "UninstallString": the installation folder, the size, the quiet command line, no Modify or
// Repair button, and the optional icon, version, publisher and help link.
std::vector<std::string> ManifestReader::RegistrationValues(const std::vector<FileEntry>& files, const TextEncoder& enc) const {
  std::vector<std::string> values;
  // Optional texts come only from the top-level manifest, encoded with this language's encoder,
  // and are left out when absent.
  auto text = [&](const char* field, const char* name) {
    if (root_.Has(field)) values.push_back(std::string(name) + "=" + root_.Get(field).Text(enc));
  };
  text("displayIcon", "DisplayIcon");
  text("version", "DisplayVersion");
  text("publisher", "Publisher");
  text("helpLink", "HelpLink");
  values.push_back("InstallLocation=#InstallDir#");
  uint64_t kilobytes = 0;
  // A given estimatedSize is used as it is; otherwise the file sizes are summed and rounded up to
  // whole kilobytes, e.g. 1025 bytes gives (1025 + 1023) / 1024 = 2, and no files give 0.
  if (root_.Has("estimatedSize")) {
    kilobytes = root_.Get("estimatedSize").U32();
  } else {
    uint64_t bytes = 0;
    for (const FileEntry& e : files) bytes += e.size;
    kilobytes = (bytes + 1023) / 1024;
    // Capped so the cast to 32 bits below cannot wrap.
    if (kilobytes > 0xFFFFFFFFu) kilobytes = 0xFFFFFFFFu;
  }
  char number[32];
  // Written in uppercase hexadecimal after the DWORD prefix, so 300 kilobytes become the prefix
  // followed by 12C.
  snprintf(number, sizeof number, "%s%X", registration_values::kDwordPrefix, static_cast<uint32_t>(kilobytes));
  values.push_back(std::string("EstimatedSize=") + number);
  values.push_back(std::string("NoModify=") + registration_values::kDwordPrefix + "1");
  values.push_back(std::string("NoRepair=") + registration_values::kDwordPrefix + "1");
  values.push_back(std::string("QuietUninstallString=") + registration_values::kUninstallerPrefix + " /S");
  return values;
}

// A text of a string group: the text itself, or {"file": path} for a UTF-8 text file (a
// licence, say), without its byte order mark.
std::string ManifestReader::GroupText(const Node& n, const TextEncoder& enc) const {
  // Anything but an object is taken as the text itself; an object may hold only "file".
  if (!n.IsObject()) return n.Text(enc);
  n.Keys({"file"});
  nlohmann::json path = n.Get("file").json();
  const Source& s = sources_.Load(Node(path, n.path() + ".file"));
  // Only a mark at position 0 is removed; the rest is encoded with the language's codepage, and
  // errors name the source's label.
  std::string text = s.content.rfind("\xEF\xBB\xBF", 0) == 0 ? s.content.substr(3) : s.content;
  return enc.Encode(text, "manifest " + n.path() + " (" + s.label + ")");
}

void ManifestReader::ReadStringGroups(const std::optional<Node>& n, const TextEncoder& enc,
                                      const std::string& product, LanguageBlock* block) const {
  // groups starts as this product's default texts; given records which groups the manifest named,
  // so the final loop does not overwrite them.
  auto groups = defaults::StringGroups(product);
  std::array<bool, kStringGroupCount> given{};
  if (n) {
    for (const std::string& key : n->MemberNames()) {
      nlohmann::json keyJson = key;
      Node keyNode(keyJson, n->path() + "." + key);
      // Each key goes through Choice with kStringGroups and must come out below kStringGroupCount.
      uint32_t g = keyNode.Choice(names::kStringGroups, 0xFF);
      if (g >= static_cast<uint32_t>(kStringGroupCount)) keyNode.Fail("string groups are 0 to 12");
      Node v = n->Member(key);
      given[g] = true;
      // null removes the group entirely, from the defaults and from the block.
      if (v.IsNull()) {
        groups[g].reset();
        block->groups[g].reset();
      } else if (v.IsArray()) {
        std::vector<std::string> texts;
        for (size_t i = 0; i < v.Size(); ++i) texts.push_back(GroupText(v.At(i), enc));
        block->groups[g] = texts;
      } else {
        // Single texts replaced in the default group, which grows as needed.
        std::vector<std::string> texts;
        if (groups[g])
          for (size_t i = 0; i < groups[g]->size(); ++i)
            texts.push_back(enc.Encode((*groups[g])[i], "manifest " + n->path() + " (default text " +
                                                            std::to_string(g) + "," + std::to_string(i) + ")"));
        // Object keys are text indexes from 0 to 0xFFFE, and gaps are filled with empty strings.
        // Example: a default group of 3 texts with {"5": "x"} gives the 3 defaults, two empty
        // texts and "x" at index 5.
        for (const std::string& index : v.MemberNames()) {
          nlohmann::json indexJson = index;
          size_t i = static_cast<size_t>(Node(indexJson, v.path() + "." + index).Integer(0, 0xFFFE));
          if (texts.size() <= i) texts.resize(i + 1);
          texts[i] = GroupText(v.Member(index), enc);
        }
        block->groups[g] = texts;
      }
    }
  }
  // Groups the manifest did not mention get their encoded defaults; groups without defaults are
  // left as the block had them.
  for (int g = 0; g < kStringGroupCount; ++g) {
    if (given[g] || !groups[g]) continue;
    std::vector<std::string> texts;
    for (size_t i = 0; i < groups[g]->size(); ++i)
      texts.push_back(enc.Encode((*groups[g])[i], "default text " + std::to_string(g) + "," + std::to_string(i) +
                                                      " with the product name"));
    block->groups[g] = texts;
  }
}

std::vector<IniEntry> ManifestReader::ReadIniList(const Node& list, const TextEncoder& enc) const {
  std::vector<IniEntry> out;
  for (size_t i = 0; i < list.Size(); ++i) {
    Node n = list.At(i);
    n.Keys({"file", "section", "key", "value", "onlyIfAbsent"});
    IniEntry e;
    // onlyIfAbsent becomes lists::kOnlyIfAbsent, and a missing value becomes an empty text.
    e.flags = n.BoolOr("onlyIfAbsent", false) ? lists::kOnlyIfAbsent : 0;
    e.file = n.Get("file").Text(enc);
    e.section = n.Get("section").Text(enc);
    e.key = n.Get("key").Text(enc);
    e.value = n.Has("value") ? n.Get("value").Text(enc) : std::string();
    out.push_back(e);
  }
  return out;
}

std::vector<RegistryEntry> ManifestReader::ReadRegistryList(const Node& list, const TextEncoder& enc) const {
  std::vector<RegistryEntry> out;
  for (size_t i = 0; i < list.Size(); ++i) {
    Node n = list.At(i);
    n.Keys({"root", "key", "name", "data", "dword", "delete", "onlyIfAbsent"});
    RegistryEntry e;
    e.root = n.Get("root").Choice(names::kRootIndexes, 0xFFFFFFFF);
    // The three switches combine into flags; data may be missing only for a deletion, and a
    // deletion may not have any.
    bool dword = n.BoolOr("dword", false), remove = n.BoolOr("delete", false);
    e.flags = (n.BoolOr("onlyIfAbsent", false) ? lists::kOnlyIfAbsent : 0) | (dword ? lists::kRegistryDword : 0) |
              (remove ? lists::kRegistryDelete : 0);
    e.subkey = n.Get("key").Text(enc);
    if (n.Has("name")) e.name = n.Get("name").Text(enc);
    if (n.Has("data")) {
      Node d = n.Get("data");
      if (remove) d.Fail("a deletion writes no data");
      // A JSON integer is allowed only with "dword": true and is stored as signed decimal text, so
      // 4294967295 is written as "-1"; any other data goes through Text.
      if (d.json().is_number_integer()) {
        if (!dword) d.Fail("a number needs \"dword\": true; write a text for a text value");
        e.data = std::to_string(static_cast<int32_t>(d.Integer(INT32_MIN, 0xFFFFFFFFll)));
      } else {
        e.data = d.Text(enc);
      }
    } else if (!remove) {
      n.Fail("missing field 'data'");
    }
    out.push_back(e);
  }
  return out;
}

std::vector<FileEdit> ManifestReader::ReadFileEdits(const Node& list, const TextEncoder& enc) {
  std::vector<FileEdit> out;
  for (size_t i = 0; i < list.Size(); ++i) {
    Node n = list.At(i);
    n.Keys({"file", "text", "offset", "after", "append", "lineBreak", "reserved"});
    FileEdit e;
    e.file = n.Get("file").Text(enc);
    e.text = n.Get("text").Text(enc);
    // Counts the placement modes. "append": false counts as zero, so "offset" with "append": false
    // passes, while "offset" with "after" fails.
    int modes = n.Has("offset") + n.Has("after") + n.BoolOr("append", false);
    if (modes != 1) n.Fail("give exactly one of 'offset', 'after' or \"append\": true");
    if (n.Has("offset")) {
      e.offset = static_cast<uint32_t>(n.Get("offset").Integer(0, 0xFFFFFFFEll));
    } else if (n.Has("after")) {
      Node p = n.Get("after");
      e.offset = lists::kEditAfterPattern;
      // A string pattern is encoded like other texts; any other value is loaded through sources_
      // and used as raw bytes without encoding.
      e.pattern = p.IsString() ? p.Text(enc) : sources_.Load(p).content;
      // The installer searches a window of which 16384 bytes move on at a time.
      if (e.pattern.empty() || e.pattern.size() > 16384) p.Fail("a search pattern has 1 to 16384 bytes");
    } else {
      e.flags |= lists::kEditAppend;
    }
    // lineBreak is accepted only with append, whose flag was set just above.
    if (n.BoolOr("lineBreak", false)) {
      if (!(e.flags & lists::kEditAppend)) n.Get("lineBreak").Fail("only an appended text can start on a new line");
      e.flags |= lists::kEditLineBreak;
    }
    if (n.Has("reserved")) e.reserved = n.Get("reserved").U32();
    out.push_back(e);
  }
  return out;
}

UninstallData ManifestReader::ReadUninstallData(const Node& n, const TextEncoder& enc) const {
  n.Keys({"options", "registryKeys", "folders"});
  UninstallData d;
  if (n.Has("options")) {
    Node o = n.Get("options");
    if (o.Size() != 3) o.Fail("expected three numbers");
    // options must hold exactly three 32-bit numbers.
    d.options = std::array<uint32_t, 3>{o.At(0).U32(), o.At(1).U32(), o.At(2).U32()};
  }
  if (n.Has("registryKeys")) {
    Node list = n.Get("registryKeys");
    // emplace makes the list present even when the array is empty, so an empty array differs from
    // an absent field.
    d.keys.emplace();
    for (size_t i = 0; i < list.Size(); ++i) {
      Node k = list.At(i);
      k.Keys({"root", "key"});
      // Roots here go through kRootKeys, not the kRootIndexes used by the registry list.
      d.keys->push_back({k.Get("root").Flags(names::kRootKeys), k.Get("key").Text(enc)});
    }
  }
  if (n.Has("folders")) {
    Node list = n.Get("folders");
    d.folders.emplace();
    for (size_t i = 0; i < list.Size(); ++i) {
      std::string f = list.At(i).Text(enc);
      if (f.empty()) list.At(i).Fail("an empty folder name would end the list");
      d.folders->push_back(f);
    }
  }
  return d;
}

}  // namespace builder

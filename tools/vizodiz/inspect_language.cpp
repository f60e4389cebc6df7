// A language block: names, folders, flags, page order and string groups.
#include <string.h>
#include <strings.h>

#include "inspect.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/format.h"

namespace inspect {

namespace {

// The text field at fieldOffset; damage is reported and gives "(damaged)".
std::string TextField(const std::string& block, uint32_t fieldOffset, const char* name, Report& out,
                      std::optional<std::string>* value = nullptr) {
  // The 32-bit value at fieldOffset is the text's offset, and TextAt resolves it within the block.
  // Damage in either step returns "(damaged)" and leaves *value untouched, so the caller sees it
  // as absent.
  try {
    Reader r(block, fieldOffset);
    auto text = TextAt(block, r.U32(name), name);
    if (value) *value = text;
    return QuoteOr(text ? &*text : nullptr);
  } catch (const Damage& d) {
    out.Problem(std::string("language block: ") + d.what());
    return "(damaged)";
  }
}

void ShowRememberedFolder(const std::string& block, uint32_t flags, Report& out) {
  // This read has no try block and depends on ShowLanguageBlock's fixed-size check.
  Reader r(block, language::kFolderRootKey);
  uint32_t root = r.U32("folder root key index");
  std::optional<std::string> key, value, iniFile, iniSection, iniKey;
  TextField(block, language::kFolderKey, "folder key", out, &key);
  std::string valueText = TextField(block, language::kFolderValue, "folder value name", out, &value);
  std::string fileText = TextField(block, language::kFolderIniFile, "folder INI file", out, &iniFile);
  std::string sectionText = TextField(block, language::kFolderIniSection, "folder INI section", out, &iniSection);
  std::string iniKeyText = TextField(block, language::kFolderIniKey, "folder INI key", out, &iniKey);

  // Without a key there is no registry memory. If the remember flag is set anyway, the mismatch is
  // shown.
  if (!key) {
    out.Field("remembered in registry",
              "no" + std::string(flags & language_flag::kRememberInRegistry
                                     ? " (rememberFolderInRegistry is set, but there is no key)"
                                     : ""));
  } else {
    std::string path = "\\" + Plain(*key);
    std::string where;
    if (root == rootkey::kIndexMachineOrUser) {
      // The first name goes with the local machine, the second (after a backslash) with the
      // current user; a name without a backslash serves both.
      std::string first = value ? *value : "", second = first;
      // For example, the value name "Dir\UserDir" gives "Dir" under HKEY_LOCAL_MACHINE and
      // "UserDir" under HKEY_CURRENT_USER.
      size_t cut = first.find('\\');
      if (cut != std::string::npos) second = first.substr(cut + 1), first.resize(cut);
      // When there is no value name, both roots read the key's default value.
      auto name = [&](const std::string& n) { return value ? " value " + Quote(n) : std::string(", default value"); };
      where = "HKEY_LOCAL_MACHINE" + path + name(first) + ", else HKEY_CURRENT_USER" + path + name(second);
    } else {
      where = RootIndexName(root) + path + (value ? " value " + valueText : std::string(", default value"));
    }
    if (flags & language_flag::k64BitView) where += ", 64-bit view";
    out.Field("remembered in registry", where);
    out.Field("", flags & language_flag::kRememberInRegistry ? "read at start, written after installing" : "read at start only");
  }
  // INI memory needs the file, the section and the key all at once. If only some are given, they
  // are listed beside the "no".
  if (!iniFile || !iniSection || !iniKey) {
    bool any = iniFile || iniSection || iniKey;
    out.Field("remembered in INI file",
              any ? "no: file " + fileText + ", section " + sectionText + ", key " + iniKeyText + " are not all given"
                  : "no");
  } else {
    out.Field("remembered in INI file", fileText + " [" + sectionText + "] " + iniKeyText);
    out.Field("", flags & language_flag::kRememberInIni ? "read at start, written after installing" : "read at start only");
  }
}

void ShowPageOrder(const std::string& block, uint32_t pages, Report& out) {
  // Reading 14 bytes from a fixed offset depends on the caller's fixed-size check.
  const char* order = block.data() + language::kPageOrder;
  const void* end = memchr(order, kPageOrderEnd, 14);
  if (!end) {
    out.Problem("language block: its page order has no end mark (0xFF) within its first 14 bytes, so the installer "
                "refuses it");
    return;
  }
  size_t n = static_cast<size_t>(static_cast<const char*>(end) - order);
  std::string names;
  for (size_t i = 0; i < n; ++i) {
    uint8_t type = static_cast<uint8_t>(order[i]);
    names += PageTypeName(type);
    // Only types up to kPageFinish, plus the language and closing pages, count as pages. The type
    // >= 32 test keeps the shift within the 32-bit mask.
    bool page = type <= kPageFinish || type == kPageLanguage || type == kPageClosing;
    if (!page) names += " (no such page)";
    else if (type >= 32 || !(pages & (1u << type))) names += " (no page record)";
    names += ", ";
  }
  // The closing page is always appended, because it is built in.
  out.Field("page order", names + "closing");
}

void ShowStringGroup(const std::string& block, int g, uint32_t offset, Report& out) {
  Reader r(block, offset);
  uint16_t count = 0;
  // Setting index to -1 before the try lets the catch tell damage in the group's offset or count
  // apart from damage in a text.
  int index = -1;
  try {
    // An offset outside the block is raised as Damage, so it takes the same reporting path as a
    // failed read.
    if (offset >= block.size())
      throw Damage(Fmt("its offset %u lies outside the block's %zu bytes", offset, block.size()));
    count = r.U16("text count");
    out.Line(Fmt("group %d (%s): %u text(s)", g, StringGroupName(g).c_str(), count));
    Report::Indent in(out);
    // A damaged text ends its group, and the texts before it stay printed.
    for (index = 0; index < count; ++index) {
      std::string text = r.Text("text");
      std::string role = StringRole(g, index);
      out.Line(Fmt("[%d] ", index) + Quote(text) + (role.empty() ? "" : "  (" + role + ")"));
    }
  } catch (const Damage& d) {
    if (index < 0) out.Problem(Fmt("language block at string group %d: %s", g, d.what()));
    else out.Problem(Fmt("language block at string group %d, text %d of %u: %s", g, index, count, d.what()));
  }
}

}  // namespace

void ShowLanguageBlock(const std::string& block, const std::string* computedFolder, uint32_t pages, Report& out) {
  if (block.size() < language::kFixedSize) {
    out.Problem(Fmt("language block: it holds %zu bytes, fewer than its fixed part of %u", block.size(),
                    language::kFixedSize));
    return;
  }
  Reader r(block);
  uint32_t flags = r.U32("language flags"), flags2 = r.U32("language flags 2");
  out.Field("language name", TextField(block, language::kLanguageName, "language name", out));
  out.Field("product name", TextField(block, language::kProductName, "product name", out));
  std::optional<std::string> defaultFolder;
  std::string defaultText = TextField(block, language::kDefaultFolder, "default folder", out, &defaultFolder);
  // "#parent#" is matched without regard to case.
  if (defaultFolder && strcasecmp(defaultFolder->c_str(), "#parent#") == 0)
    defaultText += " (the folder above the remembered one)";
  out.Field("default folder", defaultText);
  if (computedFolder) out.Field("installation folder", Quote(*computedFolder) + " (as computed on a new machine)");
  ShowRememberedFolder(block, flags, out);
  out.Field("language flags", DescribeFlags(flags, kLanguageFlagNames));
  out.Field("language flags 2", DescribeFlags(flags2, kLanguageFlags2Names));
  ShowPageOrder(block, pages, out);
  out.Line("string groups");
  Report::Indent in(out);
  Reader groups(block, language::kStringGroups);
  bool any = false;
  // Group offsets are consecutive 32-bit entries starting at kStringGroups. An offset of 0 skips
  // the group, and a damaged group does not stop the ones after it.
  for (int g = 0; g < kStringGroupCount; ++g) {
    uint32_t offset = groups.U32("string group offset");
    if (offset == 0) continue;
    any = true;
    ShowStringGroup(block, g, offset, out);
  }
  if (!any) out.Line("none");
}

}  // namespace inspect

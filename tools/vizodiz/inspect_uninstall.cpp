// The uninstall data block (log records the installer copies behind its own) and the
// uninstaller image.
#include <strings.h>

#include "inspect.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/format.h"

namespace inspect {

namespace {

void ShowOptions(const std::string& payload, Report& out) {
  if (payload.size() != uninstall_log::kOptionsSize)
    throw Damage(Fmt("it holds %zu byte(s) instead of three u32 values", payload.size()));
  Reader r(payload);
  uint32_t a = r.U32("option"), b = r.U32("option"), c = r.U32("option");
  out.Line(Fmt("uninstall options: %u, %u, %u", a, b, c));
}

void ShowRegistryKeys(const std::string& payload, Report& out) {
  Reader r(payload);
  uint32_t count = r.U32("key count");
  out.Line(Fmt("registry keys to remove: %u", count));
  Report::Indent in(out);
  for (uint32_t i = 0; i < count; ++i) {
    try {
      uint32_t root = r.U32("root key");
      uint16_t length = r.U16("key length");  // a counted string
      std::string key = r.Raw(length, "key path");
      out.Line(Fmt("[%u] ", i) + PredefinedRootName(root) + "\\" + Plain(key));
    } catch (const Damage& d) {
      throw Damage(Fmt("at key %u of %u: %s", i, count, d.what()));
    }
  }
  if (!r.AtEnd()) out.Line(Fmt("%zu byte(s) after the last key", r.left()));
}

void ShowFolders(const std::string& payload, Report& out) {
  Reader r(payload);
  out.Line("folders to remove:");
  Report::Indent in(out);
  for (int i = 0;; ++i) {
    std::string folder = r.Text("folder name");
    if (folder.empty()) break;
    out.Line(Fmt("[%d] ", i) + Quote(folder));
  }
  if (!r.AtEnd()) out.Line(Fmt("%zu byte(s) after the empty text that ends the list", r.left()));
}

}  // namespace

void ShowLogRecord(uint16_t type, const std::string& payload, Report& out) {
  switch (type) {
    case uninstall_log::kOptions: ShowOptions(payload, out); break;
    case uninstall_log::kRegistryKeys: ShowRegistryKeys(payload, out); break;
    case uninstall_log::kFolders: ShowFolders(payload, out); break;
    default: out.Line(Fmt("record type %u, %zu byte(s), not a kind the installer knows", type, payload.size()));
  }
}

void ShowUninstallData(const std::string& block, const std::string& what, Report& out) {
  Reader r(block);
  for (int i = 0; !r.AtEnd(); ++i) {
    size_t start = r.position();
    try {
      uint16_t type = r.U16("record type");
      uint16_t flags = r.U16("record flags");
      uint32_t length = r.U32("record length");
      std::string payload = r.Raw(length, "record payload");
      std::string flagNote = flags ? Fmt(" (record flags 0x%04X, copied as they are)", flags) : "";
      switch (type) {
        case uninstall_log::kOptions: ShowOptions(payload, out); break;
        case uninstall_log::kRegistryKeys: ShowRegistryKeys(payload, out); break;
        case uninstall_log::kFolders: ShowFolders(payload, out); break;
        case uninstall_log::kTerminator:
          throw Damage("a terminator record inside the block would end the uninstaller's log early");
        case uninstall_log::kTexts:
        case uninstall_log::kFiles:
        case uninstall_log::kShortcuts:
          out.Line(Fmt("record %u, %u byte(s): a kind the installer writes itself, copied all the same", type, length));
          break;
        default: out.Line(Fmt("record type %u, %u byte(s), copied as it is", type, length));
      }
      if (!flagNote.empty()) out.Line(flagNote.substr(1));
    } catch (const Damage& d) {
      out.Problem(Fmt("%s at record %d (offset %zu): %s", what.c_str(), i, start, d.what()));
      return;
    }
  }
}

void ShowRegistrationValues(const std::string& block, const std::string& what, Report& out) {
  Reader r(block);
  for (int i = 0;; ++i) {
    std::string text;
    try {
      text = r.Text("value");
    } catch (const Damage& d) {
      out.Problem(Fmt("%s at text %d: %s (the installer stops here)", what.c_str(), i, d.what()));
      return;
    }
    if (text.empty()) break;
    size_t separator = text.find(registration_values::kSeparator);
    if (separator == std::string::npos || separator == 0) {
      out.Line(Quote(text) + ": no name before '=', skipped by the installer");
      continue;
    }
    std::string name = text.substr(0, separator), value = text.substr(separator + 1);
    const std::string dword = registration_values::kDwordPrefix, uninstaller = registration_values::kUninstallerPrefix;
    std::string shown;
    if (strncasecmp(value.c_str(), dword.c_str(), dword.size()) == 0) {
      std::string digits = value.substr(dword.size());
      bool valid = !digits.empty() && digits.size() <= registration_values::kMaxDwordDigits &&
                   digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
      shown = valid ? Fmt("DWORD %lu", std::stoul(digits, nullptr, 16)) : "DWORD " + Quote(digits) + ": not 1 to 8 hexadecimal digits, skipped";
    } else if (strncasecmp(value.c_str(), uninstaller.c_str(), uninstaller.size()) == 0) {
      shown = "the uninstaller's quoted path followed by " + Quote(value.substr(uninstaller.size()));
    } else {
      shown = "text " + Quote(value);
    }
    out.Line(Quote(name) + " = " + shown);
  }
  if (!r.AtEnd()) out.Line(Fmt("%zu byte(s) after the empty text, not read by the installer", r.left()));
}

void ShowUninstallerImage(const std::string& image, Report& out) {
  std::string kind = "not an executable image (it does not start with \"MZ\")";
  if (image.size() >= 2 && image.compare(0, 2, "MZ") == 0) {
    kind = "an executable image";
    Reader r(image, 0x3C);
    try {
      uint32_t pe = r.U32("PE header offset");
      Reader h(image, pe);
      if (pe < image.size() && h.Raw(4, "PE signature") == std::string("PE\0\0", 4)) {
        uint16_t machine = h.U16("machine");
        kind = machine == 0x14C ? "a 32-bit Windows program (i386)" : Fmt("a Windows program for machine 0x%04X", machine);
      }
    } catch (const Damage&) {
      // an MZ image without a Windows header
    }
  }
  out.Field("uninstaller image", Fmt("%zu bytes, ", image.size()) + kind);
}

}  // namespace inspect

#include "system/system_lists.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/destinations.h"
#include "install/install_log.h"
#include "install/path_variables.h"
#include "package/package_state.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "system/list_reader.h"
#include "system/registry_text.h"
#include "system/root_keys.h"

namespace {

constexpr char kDisplayName[] = "DisplayName";
// The prefix of a machine key that addresses the 64-bit view: "Software64" stands for "Software".
constexpr char kSoftware64[] = "Software64";
constexpr uint32_t kSoftware64Length = 10;
constexpr char kHexPrefix[] = ":hex:";
constexpr uint32_t kHexPrefixLength = 5;
// Only-if-absent reads at most this much of an existing text (an INI entry, a registry text).
constexpr uint32_t kPresenceTextSize = 20;
constexpr uint32_t kKeyNameCapacity = 1024;

const LanguageBlock* ActiveLanguage() {
  int32_t l = g_run.activeLanguage;
  if (l < 0 || l >= kMaxLanguages || !g_package.languages[l].block.data) return nullptr;
  return &g_package.languages[l];
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A signed decimal number as the C library's atol reads it, wrapping into 32 bits: leading
// white space, an optional sign, digits up to the first other character; no digits give 0.
uint32_t DecimalNumber(const char* text) {
  while (IsSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return negative ? 0u - value : value;
}

int HexDigit(char c) {
  c = Upper(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of ":hex:" data, converted in place (never longer than the text): one or two
// characters make a byte (a character that is no hexadecimal digit gives 0 as the first and
// leaves the byte as it was as the second), then spaces and commas are skipped. The count.
uint32_t HexBytesInPlace(char* text) {
  uint8_t* out = reinterpret_cast<uint8_t*>(text);
  uint32_t count = 0;
  const char* p = text;
  while (*p) {
    int first = HexDigit(*p++);
    int value = first < 0 ? 0 : first;
    if (*p && *p != ',') {
      int second = HexDigit(*p++);
      if (second >= 0) value = value * 16 + second;
    }
    out[count++] = static_cast<uint8_t>(value);
    while (*p == ' ' || *p == ',') ++p;
  }
  return count;
}

// Makes the profile system write its cached copy of the file.
void FlushProfile(const char* file) { plat::ProfileWriteString(nullptr, nullptr, nullptr, file); }

// One registry list entry, its texts expanded. False when it must be skipped before writing.
struct RegistryEntry {
  uint32_t root;
  uint8_t flags;
  const char* subkey;  // into expandedSubkey, past a removed "64"
  uint32_t view;       // kKeyWow64_64Key or 0
  char* expandedSubkey;
  char* name;
  char* data;
};

// Carries out one registry entry; what came of it, in words for the log.
const char* ApplyRegistryEntry(RegistryEntry& e) {
  if (e.flags & lists::kRegistryDelete) {
    if (e.name[0]) {
      plat::RegistryKey key;
      if (plat::RegistryOpenKey(plat::RootKey(e.root), e.subkey, plat::kKeyAllAccess | e.view, &key) != 0)
        return "not there, nothing to delete";
      plat::RegistryDeleteValue(key, e.name);
      plat::RegistryCloseKey(key);
    } else if (g_startup.ntFamily) {
      DeleteKeyTree(e.root, e.subkey, e.view != 0);
    } else {
      plat::RegistryDeleteKey(plat::RootKey(e.root), e.subkey, 0);  // the 9x family takes the subkeys too
    }
    return "deleted";
  }
  bool dword = (e.flags & lists::kRegistryDword) != 0;
  if (e.flags & lists::kOnlyIfAbsent) {
    plat::RegistryKey key;
    if (plat::RegistryOpenKey(plat::RootKey(e.root), e.subkey, plat::kKeyRead | e.view, &key) == 0) {
      uint8_t existing[kPresenceTextSize] = {};
      uint32_t size = dword ? 4 : sizeof existing, type = 0;
      uint32_t result = plat::RegistryQueryValue(key, e.name, &type, existing, &size);
      plat::RegistryCloseKey(key);
      // A value too long for the buffer is not empty: it counts as present.
      bool present = result == plat::kErrorMoreData ||
                     (result == 0 && (dword ? ReadU32(existing) != 0 : existing[0] != 0));
      if (present) return "kept, a value is there";
    }
  }
  uint32_t type = plat::kRegSz;
  const void* bytes = e.data;
  uint32_t size = static_cast<uint32_t>(strlen(e.data)) + 1;
  uint8_t number[4];
  if (dword) {
    type = plat::kRegDword;
    WriteU32(number, DecimalNumber(e.data));
    bytes = number;
    size = sizeof number;
  } else if (StartsWithTextIgnoringCase(e.data, kHexPrefix)) {
    type = plat::kRegBinary;
    size = HexBytesInPlace(e.data + kHexPrefixLength);
    bytes = e.data + kHexPrefixLength;
  }
  plat::RegistryKey key;
  if (plat::RegistryCreateKey(plat::RootKey(e.root), e.subkey, plat::kKeyAllAccess | e.view, &key, nullptr) != 0)
    return "could not be written";
  uint32_t error = plat::RegistrySetValue(key, e.name, type, bytes, size);
  plat::RegistryCloseKey(key);
  return error == 0 ? "set" : "could not be written";
}

// Reads and carries out the current entry of the registry list; false when the list is broken.
bool RegistryListEntry(ListReader* r) {
  uint32_t index;
  uint8_t flags;
  const char *subkey, *name, *data;
  if (!ReadListU32(r, &index) || !ReadListU8(r, &flags) || !ReadListText(r, &subkey) || !ReadListText(r, &name) ||
      !ReadListText(r, &data))
    return false;
  RegistryEntry e{RootKeyOfIndex(static_cast<int32_t>(index)), flags, nullptr, 0, NewExpandedText(subkey),
                  NewExpandedText(name), nullptr};
  // The data is expanded only where it is written.
  if (!(flags & lists::kRegistryDelete)) e.data = NewExpandedText(data);
  if (e.expandedSubkey && e.name && (e.data || (flags & lists::kRegistryDelete))) {
    e.subkey = e.expandedSubkey;
    bool machine = index == rootkey::kIndexLocalMachine || index == rootkey::kIndexMachineOrUser;
    if (machine && TakeSoftware64Prefix(e.expandedSubkey) && g_startup.ntFamily) e.view = plat::kKeyWow64_64Key;
    const char* outcome = ApplyRegistryEntry(e);
    if (InstallLogOpen()) {
      const bool setText = !(flags & lists::kRegistryDelete) && !(flags & lists::kRegistryDword) &&
                           !StartsWithTextIgnoringCase(data, kHexPrefix);
      LogLine({"registry ", RootKeyName(e.root), "\\", e.subkey, e.name[0] ? " value " : " default value", e.name,
               ": ", outcome, setText && outcome[0] == 's' ? " to " : nullptr, setText && outcome[0] == 's' ? e.data : nullptr});
    }
  }
  FreeBlock(e.expandedSubkey);
  FreeBlock(e.name);
  FreeBlock(e.data);
  return true;
}

bool IniListEntry(ListReader* r) {
  uint8_t flags;
  const char *file, *section, *key, *value;
  if (!ReadListU8(r, &flags) || !ReadListText(r, &file) || !ReadListText(r, &section) || !ReadListText(r, &key) ||
      !ReadListText(r, &value))
    return false;
  ResolveFileByName(file);
  if (flags & lists::kOnlyIfAbsent) {
    char existing[kPresenceTextSize];
    if (plat::ProfileGetString(section, key, "", existing, sizeof existing, g_text.sharedPath) != 0) {
      if (InstallLogOpen()) LogLine({"ini ", g_text.sharedPath, " [", section, "] ", key, ": kept, a value is there"});
      return true;
    }
  }
  char* expanded = NewExpandedText(value);
  if (!expanded) return true;
  const bool written = plat::ProfileWriteString(section, key, expanded, g_text.sharedPath);
  FlushProfile(g_text.sharedPath);
  if (InstallLogOpen())
    LogLine({"ini ", g_text.sharedPath, " [", section, "] ", key, written ? ": set to " : ": could not be written",
             written ? expanded : nullptr});
  FreeBlock(expanded);
  return true;
}

// The folder value: under its root, else (root index 4) under the current user with the name
// after the first backslash.
void RecordFolderInRegistry(const LanguageBlock& l, const char* folder) {
  const char* stored = l.folderValue ? l.folderValue : "";
  char name[plat::kMaxPath];
  CopyText(name, stored, sizeof name);
  const char* fallbackName = name;
  bool machineOrUser = l.folderRootKey == static_cast<int32_t>(rootkey::kIndexMachineOrUser);
  if (machineOrUser) {
    char* split = strchr(name, '\\');
    if (split) {
      *split = 0;
      fallbackName = split + 1;
    }
  }
  uint32_t access = plat::kKeyAllAccess;
  if (g_startup.ntFamily && (l.flags & language_flag::k64BitView)) access |= plat::kKeyWow64_64Key;
  plat::RegistryKey key;
  const char* valueName = name;
  if (plat::RegistryCreateKey(plat::RootKey(RootKeyOfIndex(l.folderRootKey)), l.folderKey, access, &key, nullptr) != 0) {
    if (!machineOrUser) return;
    if (plat::RegistryCreateKey(plat::RootKey(plat::kHkeyCurrentUser), l.folderKey, plat::kKeyAllAccess, &key, nullptr) != 0)
      return;
    valueName = fallbackName;
  }
  SetTextValue(key, valueName[0] ? valueName : nullptr, folder);
  plat::RegistryCloseKey(key);
}

// Calls visit(name, value) for each "Name=Value" text of the language's registration values;
// texts without a name are passed over. The block's texts end inside it (checked here).
template <typename Visit>
void ForEachRegistrationValue(int32_t language, Visit visit) {
  const Block& block = g_package.registrationValues[language];
  uint32_t at = 0;
  while (block.data && TextWithin(block.data, block.size, at)) {
    const char* text = reinterpret_cast<const char*>(block.data + at);
    uint32_t length = static_cast<uint32_t>(strlen(text));
    if (length == 0) return;
    at += length + 1;
    const char* separator = strchr(text, registration_values::kSeparator);
    if (!separator || separator == text) continue;
    uint32_t nameLength = static_cast<uint32_t>(separator - text);
    char name[plat::kMaxPath];
    if (nameLength >= sizeof name) continue;
    memcpy(name, text, nameLength);
    name[nameLength] = 0;
    visit(name, separator + 1);
  }
}

// Writes one registration value (format.h's registration_values).
void SetRegistrationValue(plat::RegistryKey key, const char* name, const char* value, const char* quotedUninstaller) {
  constexpr uint32_t kDwordPrefixLength = sizeof registration_values::kDwordPrefix - 1;
  constexpr uint32_t kUninstallerPrefixLength = sizeof registration_values::kUninstallerPrefix - 1;
  if (StartsWithTextIgnoringCase(value, registration_values::kDwordPrefix)) {
    const char* digits = value + kDwordPrefixLength;
    uint32_t number = 0, count = 0;
    for (; digits[count]; ++count) {
      int digit = HexDigit(digits[count]);
      if (digit < 0 || count == registration_values::kMaxDwordDigits) return;
      number = number * 16 + static_cast<uint32_t>(digit);
    }
    if (count == 0) return;
    uint8_t bytes[4];
    WriteU32(bytes, number);
    plat::RegistrySetValue(key, name, plat::kRegDword, bytes, sizeof bytes);
  } else if (StartsWithTextIgnoringCase(value, registration_values::kUninstallerPrefix)) {
    const char* rest = value + kUninstallerPrefixLength;
    uint32_t length = static_cast<uint32_t>(strlen(quotedUninstaller) + strlen(rest));
    char* text = static_cast<char*>(AllocRetry(length + 1));
    if (!text) return;
    strcpy(text, quotedUninstaller);
    strcat(text, rest);
    SetTextValue(key, name, text);
    FreeBlock(text);
  } else {
    // The values see the installation folder without its trailing backslash, as the lists do.
    char folder[sizeof g_text.installFolder];
    CopyText(folder, g_text.installFolder, sizeof folder);
    StripBackslash(g_text.installFolder);
    char* expanded = NewExpandedText(value);
    CopyText(g_text.installFolder, folder, sizeof g_text.installFolder);
    if (!expanded) return;
    SetTextValue(key, name, expanded);
    FreeBlock(expanded);
  }
}

// Deletes subkey of parent with everything below it: the first subkey, again and again, until
// there is none; then the key itself.
uint32_t DeleteTree(plat::RegistryKey parent, const char* subkey, uint32_t view) {
  plat::RegistryKey key;
  uint32_t result = plat::RegistryOpenKey(parent, subkey, plat::kKeyEnumerateSubKeys | plat::kDelete | view, &key);
  if (result != 0) return result;
  char* name = static_cast<char*>(AllocRetry(kKeyNameCapacity + 1));
  if (!name) result = plat::kErrorNotEnoughMemory;
  while (result == 0) {
    uint32_t enumerated = plat::RegistryEnumKey(key, 0, name, kKeyNameCapacity + 1);
    if (enumerated == plat::kErrorNoMoreItems) break;
    result = enumerated;
    if (result == 0) result = DeleteTree(key, name, view);
  }
  FreeBlock(name);
  plat::RegistryCloseKey(key);
  if (result == 0) result = plat::RegistryDeleteKey(parent, subkey, view);
  return result;
}

}  // namespace

bool TakeSoftware64Prefix(char* subkey) {
  if (strlen(subkey) < kSoftware64Length || !StartsWithTextIgnoringCase(subkey, kSoftware64)) return false;
  // "Software64\Rest" becomes "Software\Rest": the "64" goes, the rest moves up.
  char* digits = subkey + kSoftware64Length - 2;
  memmove(digits, digits + 2, strlen(digits + 2) + 1);
  return true;
}

uint32_t DeleteKeyTree(uint32_t root, const char* subkey, bool view64) {
  if (!subkey || !subkey[0]) return kErrorEmptySubkey;
  return DeleteTree(plat::RootKey(root), subkey, view64 ? plat::kKeyWow64_64Key : 0);
}

void ApplyRegistryList() {
  ListReader r;
  if (!BeginList(kRegistryList, &r)) return;
  while (NextListEntry(&r))
    if (!RegistryListEntry(&r)) return;
}

void ApplyIniList() {
  ListReader r;
  if (!BeginList(kIniList, &r)) return;
  while (NextListEntry(&r))
    if (!IniListEntry(&r)) return;
}

void RecordInstallationFolder() {
  const LanguageBlock* l = ActiveLanguage();
  if (!l) return;
  const char* folder = g_text.installFolder;
  if ((l->flags & language_flag::kRememberInRegistry) && l->folderKey) RecordFolderInRegistry(*l, folder);
  if ((l->flags & language_flag::kRememberInIni) && l->folderIniFile && l->folderIniSection && l->folderIniKey) {
    char* file = NewExpandedText(l->folderIniFile);
    if (!file) return;
    plat::ProfileWriteString(l->folderIniSection, l->folderIniKey, folder, file);
    FlushProfile(file);
    FreeBlock(file);
  }
}

void RegisterForRemoval(const char* uninstallerPath) {
  const LanguageBlock* l = ActiveLanguage();
  if (!l || !(l->flags & language_flag::kRegisterUninstall) || !l->productName || !l->productName[0]) return;
  int32_t language = g_run.activeLanguage;
  char* keyPath = static_cast<char*>(AllocRetry(sizeof kUninstallParent + strlen(l->productName)));
  char* quoted = static_cast<char*>(AllocRetry(strlen(uninstallerPath) + 3));
  if (!keyPath || !quoted) {
    FreeBlock(keyPath);
    FreeBlock(quoted);
    return;
  }
  strcpy(keyPath, kUninstallParent);
  strcat(keyPath, l->productName);
  // In double quotes, so that a path with blanks names this program to whoever runs the line.
  strcpy(quoted, "\"");
  strcat(quoted, uninstallerPath);
  strcat(quoted, "\"");

  uint32_t root = plat::kHkeyLocalMachine;
  if (g_startup.ntFamily && !(l->flags & language_flag::kRegistrationInMachine)) {
    // The registration goes to the current user; an older one of the machine loses its values.
    plat::RegistryKey old;
    if (plat::RegistryOpenKey(plat::RootKey(root), keyPath, plat::kKeyAllAccess, &old) == 0) {
      plat::RegistryDeleteValue(old, kDisplayName);
      plat::RegistryDeleteValue(old, kUninstallString);
      ForEachRegistrationValue(language, [&](const char* name, const char*) { plat::RegistryDeleteValue(old, name); });
      plat::RegistryCloseKey(old);
    }
    root = plat::kHkeyCurrentUser;
  }
  plat::RegistryKey key;
  bool created = plat::RegistryCreateKey(plat::RootKey(root), keyPath, plat::kKeyAllAccess, &key, nullptr) == 0 ||
                 plat::RegistryCreateKey(plat::RootKey(plat::kHkeyCurrentUser), keyPath, plat::kKeyAllAccess, &key, nullptr) == 0;
  if (created) {
    SetTextValue(key, kDisplayName, l->productName);
    SetTextValue(key, kUninstallString, quoted);
    ForEachRegistrationValue(language, [&](const char* name, const char* value) { SetRegistrationValue(key, name, value, quoted); });
    plat::RegistryCloseKey(key);
  }
  FreeBlock(keyPath);
  FreeBlock(quoted);
}

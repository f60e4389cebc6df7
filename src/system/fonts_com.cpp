#include "system/fonts_com.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/install_state.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "system/programs.h"
#include "system/registry_text.h"
#include "system/run_once.h"

namespace {

// The TrueType structures the full name is read from (all numbers big-endian).
constexpr uint32_t kOffsetTableSize = 12;
constexpr uint32_t kTableCountAt = 4;
constexpr uint32_t kDirectoryEntrySize = 16;
constexpr uint32_t kTableOffsetAt = 8;
constexpr uint32_t kMaxTablesExamined = 40;
constexpr uint32_t kNameHeaderSize = 6;
constexpr uint32_t kRecordCountAt = 2;
constexpr uint32_t kStorageOffsetAt = 4;
constexpr uint32_t kNameRecordSize = 12;
constexpr uint16_t kPlatformMacintosh = 1;
constexpr uint16_t kFullFontName = 4;

constexpr char kFontsKeyNt[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr char kFontsKey9x[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
constexpr char kTrueTypeSuffix[] = " (TrueType)";

constexpr uint32_t kRegsvr32WaitMs = 250;

uint16_t BigU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t BigU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Reads length bytes at offset of a file of size bytes: false when they do not all lie inside
// the file or cannot be read.
bool ReadAt(plat::FileHandle file, uint32_t size, uint64_t offset, void* buffer, uint32_t length) {
  if (offset > size || length > size - offset) return false;
  if (SetPosition(file, static_cast<uint32_t>(offset)) != offset) return false;
  return ReadExact(file, buffer, length) == 0;
}

// The full name into name; false when the file is malformed on the way.
bool ReadFullName(plat::FileHandle file, char* name) {
  const uint32_t size = FileSizeOf(file);
  if (size == plat::kInvalidPosition) return false;
  uint8_t offsetTable[kOffsetTableSize];
  if (!ReadAt(file, size, 0, offsetTable, sizeof offsetTable)) return false;
  uint32_t tables = BigU16(offsetTable + kTableCountAt);
  if (tables > kMaxTablesExamined) tables = kMaxTablesExamined;
  uint64_t nameTable = 0;
  bool found = false;
  for (uint32_t i = 0; i < tables && !found; ++i) {
    uint8_t entry[kDirectoryEntrySize];
    if (!ReadAt(file, size, kOffsetTableSize + uint64_t(i) * kDirectoryEntrySize, entry, sizeof entry)) return false;
    if (memcmp(entry, "name", 4) == 0) {
      nameTable = BigU32(entry + kTableOffsetAt);
      found = true;
    }
  }
  if (!found) return true;  // a font without names is no malformed font

  uint8_t header[kNameHeaderSize];
  if (!ReadAt(file, size, nameTable, header, sizeof header)) return false;
  const uint32_t records = BigU16(header + kRecordCountAt);
  const uint64_t storage = nameTable + BigU16(header + kStorageOffsetAt);
  for (uint32_t i = 0; i < records; ++i) {
    uint8_t record[kNameRecordSize];
    if (!ReadAt(file, size, nameTable + kNameHeaderSize + uint64_t(i) * kNameRecordSize, record, sizeof record))
      return false;
    if (BigU16(record) != kPlatformMacintosh || BigU16(record + 6) != kFullFontName) continue;
    const uint32_t length = BigU16(record + 8);
    const uint64_t at = storage + BigU16(record + 10);
    // The whole string must lie in the file, even where only its start is kept.
    if (at > size || length > size - at) return false;
    const uint32_t kept = length < kFontNameSize - 1 ? length : kFontNameSize - 1;
    if (!ReadAt(file, size, at, name, kept)) return false;
    name[kept] = 0;  // a later record replaces an earlier one
  }
  return true;
}

// The value name of a font in the font registration key: its full name and " (TrueType)".
void FontValueName(const char* fullName, char* valueName, size_t capacity) {
  CopyText(valueName, fullName, capacity);
  size_t length = strlen(valueName);
  CopyText(valueName + length, kTrueTypeSuffix, capacity - length);
}

// The font registration key of this Windows family, opened for writing (never created).
bool OpenFontsKey(plat::RegistryKey* key) {
  const char* name = g_startup.ntFamily ? kFontsKeyNt : kFontsKey9x;
  return plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), name, plat::kKeyWrite, key) == 0;
}

// The system folder's regsvr32 for path, waited for without letting window messages through.
// False when it did not start.
bool RunRegsvr32(const char* path, bool unregister) {
  char commandLine[plat::kMaxPath + 2 * plat::kMaxPath + 32];
  char system[plat::kMaxPath];
  uint32_t length = plat::SystemFolder(system, sizeof system);
  if (length == 0 || length >= sizeof system) return false;
  AppendBackslash(system, sizeof system);
  CopyText(commandLine, "\"", sizeof commandLine);
  strcat(commandLine, system);
  strcat(commandLine, unregister ? "regsvr32\" /u /s \"" : "regsvr32\" /s \"");
  if (strlen(commandLine) + strlen(path) + 2 > sizeof commandLine) return false;
  strcat(commandLine, path);
  strcat(commandLine, "\"");
  plat::ProcessHandle process = plat::StartProcess(commandLine);
  if (!process) return false;
  while (plat::ProcessRunning(process)) plat::SleepFor(kRegsvr32WaitMs);
  plat::CloseProcess(process);
  return true;
}

// The server's own entry point, called from the server's folder.
bool CallEntryPoint(const char* path, bool unregister) {
  char remembered[plat::kMaxPath];
  uint32_t length = plat::CurrentFolder(remembered, sizeof remembered);
  const bool restore = length > 0 && length < sizeof remembered;
  char folder[plat::kMaxPath];
  if (FolderOfPath(path, folder, sizeof folder)) plat::SetCurrentFolder(folder);
  bool called = plat::CallServerEntryPoint(path, unregister ? "DllUnregisterServer" : "DllRegisterServer");
  if (restore) plat::SetCurrentFolder(remembered);
  return called;
}

// option, a space and the file in double quotes into text: false when that does not fit.
bool QuotedFileArguments(char* text, size_t capacity, const char* option, const char* file) {
  const size_t optionLength = strlen(option), fileLength = strlen(file);
  if (optionLength + fileLength + 4 > capacity) return false;
  memcpy(text, option, optionLength);
  memcpy(text + optionLength, " \"", 2);
  memcpy(text + optionLength + 2, file, fileLength);
  memcpy(text + optionLength + 2 + fileLength, "\"", 2);
  return true;
}

// Leaves the registration to the next start of Windows: a run-once command of the prefix and
// the destination path. For a COM server, the file still in place is unregistered now.
bool DeferRegistration(const char* prefix, bool server) {
  char command[2 * plat::kMaxPath + 32];
  if (!QuotedFileArguments(command, sizeof command, prefix, g_text.sharedPath)) return false;
  switch (AddRunOnceCommand(command)) {
    case kRunOnceStored:
      if (server) RegisterServer(g_text.sharedPath, true);
      return true;
    case kRunOnceNamesTaken:
      return true;  // nothing left to store it under: the registration is given up, not failed
    default:
      return false;
  }
}

}  // namespace

void ReadFontName(const char* path, char* name) {
  name[0] = 0;
  plat::FileHandle file = OpenExisting(path, kOpenRead);
  if (file == plat::InvalidFile()) return;
  if (!ReadFullName(file, name)) name[0] = 0;
  CloseFile(file);
}

void InstallFont(const FileEntry&) {
  const char* path = g_text.sharedPath;
  char name[kFontNameSize];
  ReadFontName(path, name);
  if (plat::AddFontFile(path) == 0) return;
  plat::RegistryKey key;
  if (name[0] && OpenFontsKey(&key)) {
    char valueName[kFontNameSize + sizeof kTrueTypeSuffix];
    FontValueName(name, valueName, sizeof valueName);
    const char* fileName = strrchr(path, '\\');
    SetTextValue(key, valueName, fileName ? fileName + 1 : path);
    plat::RegistryCloseKey(key);
  }
  plat::BroadcastFontChange();
}

void RemoveFont(const FileEntry&) {
  const char* path = g_text.sharedPath;
  char name[kFontNameSize];
  ReadFontName(path, name);
  const bool removed = plat::RemoveFontFile(path);
  plat::RegistryKey key;
  if (name[0] && OpenFontsKey(&key)) {
    char valueName[kFontNameSize + sizeof kTrueTypeSuffix];
    FontValueName(name, valueName, sizeof valueName);
    plat::RegistryDeleteValue(key, valueName);
    plat::RegistryCloseKey(key);
  }
  if (removed) plat::BroadcastFontChange();
}

bool RegisterServer(const char* path, bool unregister) {
  const uint32_t mode = plat::SetErrorModeTo(plat::kSemFailCriticalErrors | plat::kSemNoOpenFileErrorBox);
  bool tried = g_startup.newerWindows && RunRegsvr32(path, unregister);
  if (!tried) tried = CallEntryPoint(path, unregister);
  plat::SetErrorModeTo(mode);
  return tried;
}

bool RegisterEntry(const FileEntry& entry, const char* pendingFile) {
  const uint16_t result = EntryResult(entry);
  const bool atRestart = result == kResultAtRestart;
  const char* file = atRestart && pendingFile && pendingFile[0] ? pendingFile : g_text.sharedPath;
  char arguments[kMaxCommandLine + 1];
  if (entry.flags2 & entry_flag2::kRegistryScript) {
    if (QuotedFileArguments(arguments, sizeof arguments, "-s", file)) RunProgram("regedit", arguments, true);
    return true;
  }
  if (entry.flags2 & entry_flag2::kTypeLibrary) {
    if (plat::RegisterTypeLibrary(file)) return true;
    if (atRestart) return DeferRegistration("regtlib -q", false);
    if (QuotedFileArguments(arguments, sizeof arguments, "-q", g_text.sharedPath)) RunProgram("regtlib", arguments, true);
    return true;
  }
  if (atRestart) return DeferRegistration("regsvr32 /s", true);
  // A file kept in place is registered only when option F asks for it (the loop calls this
  // function for such a file only then).
  if (result == kResultReplaced || result == kResultCreated || result == kResultKept) RegisterServer(g_text.sharedPath, false);
  return true;
}

#include "system/previous_installation.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "package/file_list.h"
#include "package/package_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/version.h"
#include "platform/windows.h"
#include "system/programs.h"
#include "system/system_lists.h"

namespace {

// The registered command is read into a buffer of this size, always NUL-terminated.
constexpr uint32_t kCommandCapacity = 360;
// Our own uninstaller carries this dialog template; an uninstaller with it understands "/X".
constexpr uint16_t kOwnUninstallerDialog = 109;
// How long the old uninstaller's file is tried to be deleted after it ended.
constexpr uint32_t kDeleteForMs = 3000;

bool IsExistingFile(const char* path) {
  uint32_t attributes = plat::FileAttributes(path);
  return attributes != plat::kInvalidAttributes && !(attributes & plat::kAttributeDirectory);
}

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

// Copies length bytes of text and a NUL; false when they do not fit.
bool CopyPart(char* destination, size_t capacity, const char* text, size_t length) {
  if (length >= capacity) return false;
  memcpy(destination, text, length);
  destination[length] = '\0';
  return true;
}

// Whether the language's package installs an uninstaller (its file list starts with the
// uninstaller's entry) and names the product it registers for removal.
bool HasRegistration(int language) {
  if (language < 0 || language >= g_package.languageCount || language >= kMaxLanguages) return false;
  const LanguageBlock& l = g_package.languages[language];
  if (!l.block.data || !l.productName || !l.productName[0]) return false;
  FileListWalk walk;
  BeginFileList(g_package.fileLists[language], &walk);
  FileEntry first;
  return NextEntry(&walk, &first) && (first.kind & entry::kUninstallerEntry);
}

// Reads the registered command of the key at keyPath under root into command.
bool ReadCommandUnder(uint32_t root, const char* keyPath, char* command) {
  plat::RegistryKey key;
  if (plat::RegistryOpenKey(plat::RootKey(root), keyPath, plat::kKeyRead, &key) != 0) return false;
  memset(command, 0, kCommandCapacity);
  uint32_t type = 0;
  uint32_t size = kCommandCapacity - 1;  // the last byte stays the terminating NUL
  bool read = plat::RegistryQueryValue(key, kUninstallString, &type, command, &size) == 0 &&
              (type == plat::kRegSz || type == plat::kRegExpandSz);
  plat::RegistryCloseKey(key);
  return read;
}

// The registered command of the product's uninstall registration, of the machine or else of
// the current user. A machine key without a command does not hide the user's registration: a
// registration that moved to the current user leaves the machine's key with its other values.
bool ReadRegisteredCommand(const char* productName, char* command) {
  const size_t parentLength = strlen(kUninstallParent);
  const size_t nameLength = strlen(productName);
  char* keyPath = static_cast<char*>(AllocRetry(parentLength + nameLength + 1));
  if (!keyPath) return false;
  memcpy(keyPath, kUninstallParent, parentLength);
  memcpy(keyPath + parentLength, productName, nameLength + 1);
  bool read = ReadCommandUnder(plat::kHkeyLocalMachine, keyPath, command) ||
              ReadCommandUnder(plat::kHkeyCurrentUser, keyPath, command);
  FreeBlock(keyPath);
  return read;
}

// The options for the old uninstaller, by the table: an uninstaller of our own (with its dialog
// template, or a file that cannot be examined) is asked to remove the product ("/X"), silently
// ("/S") unless another language's installation replaces it; any other, and a command with
// arguments of its own, is only told "/S". The own arguments follow after one blank.
void ChooseArguments(const char* path, const char* own, bool other, char* arguments, size_t capacity) {
  if (own[0]) {
    CopyText(arguments, "/S ", capacity);
    size_t used = strlen(arguments);
    size_t take = strlen(own) < kMaxOwnArguments ? strlen(own) : kMaxOwnArguments;
    if (used + take < capacity) CopyPart(arguments + used, capacity - used, own, take);
    return;
  }
  bool ours = plat::FindDialogResource(path, kOwnUninstallerDialog) != plat::DialogSearch::kMissing;
  CopyText(arguments, ours ? (other ? "/X" : "/X /S") : "/S", capacity);
}

}  // namespace

bool SplitUninstallCommand(const char* command, char* path, size_t pathCapacity, char* arguments,
                           size_t argumentsCapacity) {
  if (pathCapacity == 0 || argumentsCapacity == 0) return false;
  path[0] = '\0';
  arguments[0] = '\0';
  const char* rest = "";
  if (command[0] == '"') {
    const char* start = command + 1;
    const char* close = strchr(start, '"');
    size_t length = close ? static_cast<size_t>(close - start) : strlen(start);
    if (!CopyPart(path, pathCapacity, start, length)) return false;
    if (close) rest = SkipBlanks(close + 1);
  } else if (IsExistingFile(command)) {
    if (!CopyPart(path, pathCapacity, command, strlen(command))) return false;
  } else {
    const char* end = strstr(command, ".exe ");
    if (!end) end = strstr(command, ".EXE ");
    size_t length = end ? static_cast<size_t>(end + 4 - command) : strlen(command);
    if (!CopyPart(path, pathCapacity, command, length)) return false;
    if (end) rest = SkipBlanks(end + 4);
  }
  return CopyPart(arguments, argumentsCapacity, rest, strlen(rest));
}

bool RemovePrevious(int language, bool other) {
  if (!HasRegistration(language)) return false;
  char command[kCommandCapacity];
  if (!ReadRegisteredCommand(g_package.languages[language].productName, command)) return false;
  char path[plat::kMaxPath];
  char own[kCommandCapacity];
  if (!SplitUninstallCommand(command, path, sizeof path, own, sizeof own) || !IsExistingFile(path)) return false;

  char arguments[8 + kMaxOwnArguments];
  ChooseArguments(path, own, other, arguments, sizeof arguments);
  if (!RunProgram(path, arguments, true)) return false;

  // The old uninstaller may still hold its file for a moment after it ended.
  const uint32_t start = plat::TickCount();
  do {
    plat::Message message;
    plat::PeekForMessage(&message, plat::kPmNoRemove);
    if (plat::DeletePath(path)) break;
  } while (plat::TickCount() - start < kDeleteForMs);
  return true;
}

bool RemoveOtherLanguages() {
  if (g_run.previewMode) return false;
  bool removed = false;
  for (int language = 0; language < g_package.languageCount && language < kMaxLanguages; ++language) {
    if (language != g_run.activeLanguage) removed = RemovePrevious(language, true);
  }
  return removed;
}

bool RemoveActiveLanguage() {
  if (g_run.previewMode) return false;
  return RemovePrevious(g_run.activeLanguage, false);
}

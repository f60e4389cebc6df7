#include "startup/relaunch.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "package/format.h"
#include "package/loader.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "system/run_once.h"

namespace {

constexpr char kTempCopyName[] = "_inst%d.exe";

// Appends text when it fits whole; false (destination unchanged) when it does not.
bool Append(char* destination, size_t capacity, const char* text) {
  size_t used = strlen(destination), n = strlen(text);
  if (used + n >= capacity) return false;
  memcpy(destination + used, text, n + 1);
  return true;
}

// Appends path between double quotes: the temporary folder lies below the user's profile, whose
// name may hold a blank, and so may the setup program's path.
bool AppendQuoted(char* destination, size_t capacity, const char* path) {
  return Append(destination, capacity, "\"") && Append(destination, capacity, path) &&
         Append(destination, capacity, "\"");
}

// How many bytes of the setup program the copy takes: through the data section's data-size
// field. The restart copy knows the data start from loading; from removable media the package
// is not loaded yet, so its record headers are walked. 0 when it cannot be told.
uint32_t CopySize(plat::FileHandle setup, RelaunchReason reason) {
  uint32_t dataStart = reason == kRelaunchForRestart ? g_package.dataStart : FindDataStart(setup);
  if (dataStart == 0 || dataStart > UINT32_MAX - data_section::kData) return 0;
  return dataStart + data_section::kData;
}

// Copies the first bytes of the setup program into copy: one read, one write. False when the
// setup program cannot be read, the size cannot be told or no memory holds the block.
bool CopySetupProgram(plat::FileHandle copy, RelaunchReason reason) {
  plat::FileHandle setup = OpenExisting(g_text.setupProgramPath, kOpenRead);
  if (setup == plat::InvalidFile()) return false;
  bool copied = false;
  uint32_t size = CopySize(setup, reason);
  void* block = size ? AllocRetry(size) : nullptr;
  if (block) {
    copied = SetPosition(setup, 0) == 0 && ReadExact(setup, block, size) == 0 && WriteExact(copy, block, size) == 0;
    FreeBlock(block);
  }
  CloseFile(setup);
  return copied;
}

// The command that lets the copy install from the setup program on the medium, with the
// language, log and folder it was given (the log by its full path, the folder last).
bool BuildMediaCommand(char* command, size_t capacity) {
  command[0] = 0;
  if (!AppendQuoted(command, capacity, g_text.secondPath) || !Append(command, capacity, " /S") ||
      !AppendQuoted(command, capacity, g_text.setupProgramPath) || !Append(command, capacity, " /DEL"))
    return false;
  if (g_options.language) {
    char option[16];
    FormatWithNumber(option, sizeof option, " /L=%d", static_cast<int32_t>(g_options.language));
    if (!Append(command, capacity, option)) return false;
  }
  if (g_text.logPath[0]) {
    char log[plat::kMaxPath];
    uint32_t n = plat::FullPathName(g_text.logPath, log, sizeof log);
    if (n == 0 || n >= sizeof log) return false;
    if (!Append(command, capacity, " /LOG=") || !AppendQuoted(command, capacity, log)) return false;
  }
  return !g_text.givenFolder[0] ||
         (Append(command, capacity, " /D=") && AppendQuoted(command, capacity, g_text.givenFolder));
}

// The command that runs the copy once after the restart, in the active language.
bool BuildResumeCommand(char* command, size_t capacity) {
  char options[32];
  FormatWithNumber(options, sizeof options, " /B%d /DEL", g_run.activeLanguage + 1);
  command[0] = 0;
  return AppendQuoted(command, capacity, g_text.secondPath) && Append(command, capacity, options) &&
         (g_run.runAtEnd || Append(command, capacity, " /N")) && (!g_options.quiet || Append(command, capacity, " /Q"));
}

}  // namespace

plat::FileHandle CreateTempFile(const char* format, char* path) {
  char folder[plat::kMaxPath];
  uint32_t n = plat::TempFolder(folder, sizeof folder);
  path[0] = 0;
  if (n == 0 || n >= sizeof folder) return plat::InvalidFile();
  AppendBackslash(folder, sizeof folder);
  for (int i = 1; i <= kTempFileNumbers; ++i) {
    char name[32];
    FormatWithNumber(name, sizeof name, format, i);
    path[0] = 0;
    if (!Append(path, plat::kMaxPath, folder) || !Append(path, plat::kMaxPath, name)) break;
    if (FileExists(path)) continue;
    // Created only when it does not exist: a file that appeared meanwhile is never replaced.
    plat::FileHandle file = CreateNew(path);
    if (file != plat::InvalidFile()) return file;
  }
  path[0] = 0;
  return plat::InvalidFile();
}

bool RelaunchFromTempCopy(int showCommand, RelaunchReason reason) {
  plat::FileHandle copy = CreateTempFile(kTempCopyName, g_text.secondPath);
  if (copy == plat::InvalidFile()) return false;
  bool copied = CopySetupProgram(copy, reason);
  CloseFile(copy);
  char command[5 * plat::kMaxPath + 64];
  bool built = copied && (reason == kRelaunchRemovableMedia ? BuildMediaCommand(command, sizeof command)
                                                            : BuildResumeCommand(command, sizeof command));
  if (!built) {
    // An empty or partial copy would fail to load: it is not left behind, and nothing starts it.
    plat::DeletePath(g_text.secondPath);
    return false;
  }
  if (reason == kRelaunchRemovableMedia) {
    // WinExec's result is not examined: the copy has the run from here on.
    plat::RunCommandLine(command, showCommand);
    return true;
  }
  // Without a run-once value the copy would never run nor be deleted: it is not kept. The
  // restart is arranged as far as it can be either way.
  if (AddRunOnceCommand(command) != kRunOnceStored) plat::DeletePath(g_text.secondPath);
  return true;
}

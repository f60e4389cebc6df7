#include "system/programs.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/destinations.h"
#include "install/install_log.h"
#include "install/path_variables.h"
#include "package/file_list.h"
#include "package/settings.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "platform/windows.h"

namespace {

constexpr int kAskRunProgram = 33;
constexpr int kAskOpenDocument = 34;
constexpr uint32_t kProgramWaitMs = 200;
constexpr uint32_t kDeleteRetryMs = 2000;
constexpr uint32_t kAssociationLimit = 260;

int MomentOf(const FileEntry& e) {
  return static_cast<int>((e.flags & entry_flag::kRunMomentMask) >> entry_flag::kRunMomentShift);
}

// The framework row an entry installs, -1 when none.
int FrameworkOf(const FileEntry& e) {
  return static_cast<int>((e.flags2 & entry_flag2::kFrameworkMask) >> entry_flag2::kFrameworkShift) - 1;
}

bool DeletesAfterRun(const FileEntry& e) {
  const uint32_t both = entry_flag::kRunWait | entry_flag::kRunDeleteAfter;
  return (e.flags & both) == both;
}

// A file that cannot be deleted at once (a program still closing, say) is tried once more.
void DeleteWithRetry(const char* path) {
  if (plat::DeletePath(path)) return;
  plat::SleepFor(kDeleteRetryMs);
  plat::DeletePath(path);
}

// Whether the moment's condition lets the entry run now (restart needed: the restart state is
// not 0).
bool MomentAllows(const FileEntry& e, int moment, bool afterInstall) {
  const bool restartNeeded = g_run.restartState != kRestartNone;
  const bool afterRestart = (e.flags & entry_flag::kRunAfterRestart) != 0;
  switch (moment) {
    case kMomentAfterInstall:
    case kMomentFinishPage:
      return afterInstall ? !(afterRestart && restartNeeded) : afterRestart;
    case kMomentAtExit:
      return !(afterInstall && restartNeeded);
    case kMomentChosenAtEnd:
      if (e.flags & entry_flag::kRunDocument) return true;
      return !(afterInstall && restartNeeded);
    default:
      return false;  // moments 5 to 7 are never run
  }
}

// The question before an entry runs: true to go on. An empty question counts as Yes; without
// memory for it the entry runs unasked.
bool UserAgrees(const FileEntry& e) {
  if (!(e.flags & entry_flag::kRunAsk)) return true;
  const char* question = GetString(7, (e.flags & entry_flag::kRunDocument) ? kAskOpenDocument : kAskRunProgram);
  if (!question[0]) return true;
  const char* name = strrchr(e.strings[0], '\\');
  name = name ? name + 1 : e.strings[0];
  const size_t size = strlen(question) + strlen(name) + 1;
  char* text = static_cast<char*>(AllocRetry(size));
  if (!text) return true;
  FormatWithText(text, size, question, name);
  const bool yes = ShowMessage(text, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
  FreeBlock(text);
  return yes;
}

// The document at the destination (the shared path buffer), through its short path name.
void OpenInstalledDocument() {
  const char* path = g_text.sharedPath;
  if (!FileExists(path)) return;
  // The extension of the file's name (a lone "." when it has none); a dot in a folder's name
  // is no extension.
  const char* name = strrchr(path, '\\');
  const char* dot = strrchr(name ? name : path, '.');
  char shortPath[sizeof g_text.sharedPath];
  uint32_t length = plat::ShortPathName(path, shortPath, sizeof shortPath);
  if (length == 0 || length >= sizeof shortPath) CopyText(shortPath, path, sizeof shortPath);
  OpenDocument(shortPath, dot ? dot : ".");
}

// The program at the destination (the shared path buffer), started from the installation
// folder with its own arguments; an ".msi" package is handed to "msiexec".
void RunInstalledProgram(const FileEntry& e) {
  char folder[sizeof g_text.installFolder];
  CopyText(folder, g_text.installFolder, sizeof folder);
  StripBackslash(folder);
  plat::SetCurrentFolder(folder);

  char* arguments = NewExpandedText(e.strings[8] ? e.strings[8] : "");
  if (!arguments) return;  // an entry is never started without the arguments it asks for
  const bool wait = (e.flags & entry_flag::kRunWait) != 0;
  const char* path = g_text.sharedPath;
  const size_t length = strlen(path);
  bool started;
  if (length >= 4 && SameTextIgnoringCase(path + length - 4, ".msi")) {
    const size_t size = length + strlen(arguments) + 8;
    char* msiArguments = static_cast<char*>(AllocRetry(size));
    if (msiArguments) {
      CopyText(msiArguments, "/i \"", size);
      strcat(msiArguments, path);
      strcat(msiArguments, "\"");
      if (arguments[0]) {
        strcat(msiArguments, " ");
        strcat(msiArguments, arguments);
      }
      started = RunProgram("msiexec", msiArguments, wait);
      FreeBlock(msiArguments);
    } else {
      started = RunProgram(path, arguments, wait);
    }
  } else {
    started = RunProgram(path, arguments, wait);
  }
  FreeBlock(arguments);
  // A program that did not start is left in place, so it can still be run by hand.
  if (started && DeletesAfterRun(e)) DeleteWithRetry(path);
}

}  // namespace

bool IsFrameworkPresent(int index) {
  constexpr char kV4Full[] = "Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full";
  constexpr char kV4Client[] = "Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client";
  // Present: the value can be read into 4 bytes, whatever it holds.
  auto readable = [](const char* key, const char* value) {
    plat::RegistryKey opened;
    if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), key, plat::kKeyRead, &opened) != 0) return false;
    uint8_t data[4];
    uint32_t size = sizeof data;
    bool present = plat::RegistryQueryValue(opened, value, nullptr, data, &size) == 0;
    plat::RegistryCloseKey(opened);
    return present;
  };
  switch (index) {
    case 0: return readable("Software\\Microsoft\\.NETFramework\\policy\\v1.0", "Install");
    case 1: return readable("Software\\Microsoft\\NET Framework Setup\\NDP\\v1.1.4322", "Install");
    case 2: return readable("Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727", "Install");
    case 3: return readable("Software\\Microsoft\\NET Framework Setup\\NDP\\v3.0\\Setup", "InstallSuccess");
    case 4: return readable("Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5", "Install");
    case 5: return readable(kV4Client, "Install") || readable(kV4Full, "Install");
    case 6: {
      const char* key = readable(kV4Full, "Install") ? kV4Full : readable(kV4Client, "Install") ? kV4Client : nullptr;
      if (!key) return false;
      plat::RegistryKey opened;
      if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), key, plat::kKeyRead, &opened) != 0) return false;
      char version[80];
      uint32_t size = sizeof version;
      uint32_t error = plat::RegistryQueryValue(opened, "Version", nullptr, version, &size);
      plat::RegistryCloseKey(opened);
      if (error != 0) return false;
      // The value need not end in a NUL: only the bytes read count.
      return size >= 3 && version[0] == '4' && version[1] == '.' && version[2] >= '5' && version[2] <= '9';
    }
    default: return false;
  }
}

void RunProgramsAt(int moment, int kind, bool afterInstall) {
  if (g_run.previewMode) return;
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry e;
  while (NextEntry(&walk, &e)) {
    if (MomentOf(e) != moment) continue;
    const bool document = (e.flags & entry_flag::kRunDocument) != 0;
    if ((kind == kRunProgramsOnly && document) || (kind == kRunDocumentsOnly && !document)) continue;
    const int framework = FrameworkOf(e);
    if (framework >= 0 && IsFrameworkPresent(framework)) {
      // The version is there already: its installer is not needed, and may go.
      if (DeletesAfterRun(e)) {
        GetDestinationPath(e);
        if (g_text.sharedPath[0]) DeleteWithRetry(g_text.sharedPath);
      }
      continue;
    }
    if (!MomentAllows(e, moment, afterInstall)) continue;
    if (!UserAgrees(e)) continue;
    GetDestinationPath(e);
    if (!g_text.sharedPath[0]) continue;
    if (document)
      OpenInstalledDocument();
    else
      RunInstalledProgram(e);
  }
}

bool ProgramsDueAfterRestart() {
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry e;
  while (NextEntry(&walk, &e)) {
    const int moment = MomentOf(e);
    if (moment == kMomentAfterInstall || moment == kMomentFinishPage) {
      if (!(e.flags & entry_flag::kRunAfterRestart)) continue;
      const int framework = FrameworkOf(e);
      if (framework < 0 || !IsFrameworkPresent(framework)) return true;
    } else if (moment == kMomentAtExit) {
      // Moment 4 and moments 5 to 7 never run after a restart: no run needs arranging for them.
      return true;
    }
  }
  return false;
}

bool RunProgram(const char* program, const char* arguments, bool wait) {
  char commandLine[kMaxCommandLine + 1];
  const size_t programLength = strlen(program), argumentsLength = strlen(arguments);
  const size_t length = programLength + 2 + (argumentsLength ? 1 + argumentsLength : 0);
  if (length > kMaxCommandLine) return false;  // cut short it would start something else
  commandLine[0] = '"';
  memcpy(commandLine + 1, program, programLength);
  commandLine[programLength + 1] = '"';
  commandLine[programLength + 2] = 0;
  if (argumentsLength) {
    commandLine[programLength + 2] = ' ';
    memcpy(commandLine + programLength + 3, arguments, argumentsLength + 1);
  }

  char remembered[plat::kMaxPath];
  uint32_t rememberedLength = plat::CurrentFolder(remembered, sizeof remembered);
  const bool restore = rememberedLength > 0 && rememberedLength < sizeof remembered;
  char folder[plat::kMaxPath];
  if (FolderOfPath(program, folder, sizeof folder)) plat::SetCurrentFolder(folder);
  plat::ProcessHandle process = plat::StartProcess(commandLine);
  if (restore) plat::SetCurrentFolder(remembered);
  if (InstallLogOpen()) LogLine({"program ", commandLine, process ? ": started" : ": could not be started"});
  if (!process) return false;

  if (wait) {
    EnableButtonBar(false);
    // The process's end, not its exit code, ends the wait: a program may exit with 259 itself.
    while (plat::ProcessRunning(process)) {
      PumpMessages(false);
      plat::SleepFor(kProgramWaitMs);
    }
    EnableButtonBar(true);
  }
  plat::CloseProcess(process);
  return true;
}

namespace {

void LogDocumentNotOpened(const char* target) {
  if (InstallLogOpen()) LogLine({"document ", target, ": could not be opened"});
}

}  // namespace

void OpenDocument(const char* target, const char* extension) {
  char folder[plat::kMaxPath];
  const bool address = StartsWithTextIgnoringCase(target, "http://") || StartsWithTextIgnoringCase(target, "https://");
  const bool inFolder = !address && FolderOfPath(target, folder, sizeof folder);
  if (plat::ShellOpen(target, inFolder ? folder : nullptr, plat::kSwShow) > 32) {
    if (InstallLogOpen()) LogLine({"document ", target, ": opened"});
    return;
  }

  // The shell could not: the command registered for the extension's file type.
  auto defaultValue = [](const char* key, char* text) {
    plat::RegistryKey opened;
    if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyClassesRoot), key, plat::kKeyRead, &opened) != 0) return false;
    uint32_t size = kAssociationLimit - 1;
    uint32_t error = plat::RegistryQueryValue(opened, nullptr, nullptr, text, &size);
    plat::RegistryCloseKey(opened);
    if (error != 0) return false;
    text[size] = 0;
    return text[0] != 0;
  };
  char fileType[kAssociationLimit + 32];
  char command[kAssociationLimit];
  bool found = defaultValue(extension, fileType);
  if (found) {
    strcat(fileType, "\\shell\\open\\command");
    found = defaultValue(fileType, command);
  }
  if (!found) {
    LogDocumentNotOpened(target);
    return;
  }
  // The placeholder (quoted or not) and what follows it give way to the text itself.
  char* placeholder = strstr(command, "\"%1\"");
  if (!placeholder) placeholder = strstr(command, "%1");
  if (placeholder) *placeholder = 0;
  size_t length = strlen(command);
  while (length > 0 && command[length - 1] == ' ') command[--length] = 0;
  const size_t size = length + 1 + strlen(target) + 1;
  char* commandLine = static_cast<char*>(AllocRetry(size));
  if (!commandLine) {
    LogDocumentNotOpened(target);
    return;
  }
  memcpy(commandLine, command, length);
  commandLine[length] = ' ';
  memcpy(commandLine + length + 1, target, strlen(target) + 1);
  plat::RunCommandLine(commandLine, plat::kSwShow);
  if (InstallLogOpen()) LogLine({"document ", target, ": opened with ", commandLine});
  FreeBlock(commandLine);
}

#include "uninstall/uninstaller.h"

#include "common/file_helpers.h"
#include "common/user_port.h"
#include "platform/ui.h"
#include "uninstall/log_reader.h"
#include "uninstall/removal.h"

namespace {

// Text indexes of the texts record.
constexpr uint32_t kTextConfirm = 1;
constexpr uint32_t kTextDone = 2;
constexpr uint32_t kTextDamaged = 8;

// Shown for a damaged log whose texts cannot be read either.
const char kBuiltInDamaged[] = "The uninstall information is damaged. Nothing has been removed.";

bool IsOptionEnd(char c) { return c == 0 || c == ' ' || c == '\t'; }

// The uninstaller's own file, whole, in a new block (FreeBlock); null when it cannot be read.
uint8_t* ReadOwnFile(const char* path, uint32_t* size) {
  plat::FileHandle file = OpenExisting(path, kOpenRead);
  if (file == plat::InvalidFile()) return nullptr;
  *size = FileSizeOf(file);
  uint8_t* bytes = *size != plat::kInvalidPosition ? static_cast<uint8_t*>(AllocRetry(*size + 1)) : nullptr;
  if (bytes && (SetPosition(file, 0) != 0 || ReadExact(file, bytes, *size) != 0)) {
    FreeBlock(bytes);
    bytes = nullptr;
  }
  CloseFile(file);
  return bytes;
}

}  // namespace

UninstallOptions ParseUninstallOptions(const char* commandLine) {
  UninstallOptions options = {false, false};
  for (const char* at = commandLine; at && *at; ++at) {
    if ((at != commandLine && at[-1] != ' ' && at[-1] != '\t') || *at != '/' || !IsOptionEnd(at[2])) continue;
    char letter = at[1];
    if (letter == 'S' || letter == 's') options.silent = true;
    if (letter == 'X' || letter == 'x') options.fromInstaller = true;
  }
  return options;
}

int RunUninstall(const char* programPath, const UninstallOptions& options, LogReadHook onLogRead) {
  uint32_t size = 0;
  uint8_t* file = ReadOwnFile(programPath, &size);
  UninstallLog log;
  int read = file ? ReadUninstallLog(file, size, &log) : kLogDamaged;
  if (file && onLogRead) onLogRead(log);
  if (read != kLogSound) {
    // Nothing is removed from a log that is not whole: a half-read log could name anything.
    if (!options.silent) {
      if (file && log.hasTexts)
        AskLogText(log, kTextDamaged, "", plat::kMbOk | plat::kMbIconError);
      else
        ShowMessage(kBuiltInDamaged, plat::kMbOk | plat::kMbIconError);
    }
    if (file) FreeBlock(file);
    return kUninstallDamagedLog;
  }
  const bool asking = !options.silent && !options.fromInstaller;
  if (asking && AskLogText(log, kTextConfirm, "", plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) {
    FreeBlock(file);
    return kUninstallDeclined;
  }
  RemovalOutcome outcome;
  RemoveRecorded(log, programPath, options, &outcome);
  int exitCode = ExitCodeOf(outcome);
  if (asking && exitCode == kUninstallDone) AskLogText(log, kTextDone, "", plat::kMbOk | plat::kMbIconInformation);
  FreeBlock(file);
  return exitCode;
}

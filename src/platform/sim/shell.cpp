// The shell on the simulated machine: shell link files written as Windows writes them, with a
// shortcut_created event for each; and the folder browser: the simulated user answers it with a
// "browse PATH" or "browse cancel" action; the default user accepts the folder selected at
// the start when it exists and cancels otherwise (OK is disabled then).
#include <string.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "platform/sim/machine.h"
#include "platform/sim/shell_link_file.h"
#include "platform/system.h"

namespace plat {

namespace {

bool CanEnter(const char* folder) {
  char saved[kMaxPath];
  if (!CurrentFolder(saved, sizeof saved)) saved[0] = 0;
  bool entered = folder[0] && SetCurrentFolder(folder);
  if (entered && saved[0]) SetCurrentFolder(saved);
  return entered;
}

// What the shell link stores about its target: its attributes, times and size when it exists,
// and the volume and full path when it lies on a drive of the machine.
void DescribeTarget(const char* target, sim::ShellLinkFile* link) {
  FoundFile found;
  if (FindFirst(target, &found)) {
    link->attributes = found.attributes;
    link->size = static_cast<uint32_t>(found.size);
    FileHandle file = FileOpen(target, kGenericRead, kShareRead | kShareWrite, kOpenExistingDisposition);
    if (file != InvalidFile()) {
      GetFileTimes(file, &link->creationTime, &link->accessTime, &link->writeTime);
      FileClose(file);
    }
  }
  char full[kMaxPath];
  uint32_t length = FullPathName(target, full, sizeof full);
  if (length == 0 || length >= sizeof full || full[1] != ':' || full[2] != '\\') return;
  char root[4] = {full[0], ':', '\\', 0};
  uint32_t type = DriveTypeOf(root);
  if (type == kDriveUnknown || type == kDriveNoRootDir) return;
  link->hasLinkInfo = true;
  link->driveType = type;
  char letter = full[0] >= 'a' && full[0] <= 'z' ? static_cast<char>(full[0] - 'a' + 'A') : full[0];
  link->driveSerial = 0x5A1D0000u | static_cast<uint8_t>(letter);  // each drive its own number
  link->localBasePath = full;
}

// The result of a failed call as the shell's objects give it: HRESULT_FROM_WIN32.
int32_t ResultOfError(uint32_t error) { return static_cast<int32_t>(0x80070000u | (error & 0xFFFF)); }

}  // namespace

int32_t WriteShellLink(const ShellLink& link, const char* path, char* savedPath) {
  savedPath[0] = 0;
  sim::ShellLinkFile file;
  // A target that does not exist yet is stored without its attributes, times and size.
  DescribeTarget(link.target, &file);
  file.iconIndex = link.iconFile ? link.iconIndex : 0;
  file.showCommand = static_cast<uint32_t>(link.showCommand);
  file.hasWorkingFolder = link.workingFolder[0] != 0;
  file.workingFolder = link.workingFolder;
  file.hasArguments = link.arguments[0] != 0;
  file.arguments = link.arguments;
  file.hasIconLocation = link.iconFile != nullptr;
  if (link.iconFile) file.iconLocation = link.iconFile;
  std::string bytes;
  if (!sim::EncodeShellLinkFile(file, &bytes)) return ResultOfError(kErrorInvalidParameter);

  FileHandle out = FileOpen(path, kGenericWrite, 0, kCreateAlwaysDisposition);
  if (out == InvalidFile()) return ResultOfError(LastError());
  uint32_t done = 0;
  bool written = FileWrite(out, bytes.data(), static_cast<uint32_t>(bytes.size()), &done) && done == bytes.size();
  uint32_t error = written ? 0 : LastError();
  FileClose(out);
  if (!written) {
    DeletePath(path);  // no partial link is left behind
    return ResultOfError(error ? error : kErrorDiskFull);
  }
  size_t pathLength = strlen(path);
  if (pathLength < kMaxPath) memcpy(savedPath, path, pathLength + 1);

  nlohmann::json details{{"path", path},
                         {"target", link.target},
                         {"working_folder", link.workingFolder},
                         {"arguments", link.arguments},
                         {"show_command", link.showCommand}};
  if (link.iconFile) {
    details["icon"] = link.iconFile;
    details["icon_index"] = link.iconIndex;
  }
  sim::RecordEvent("shortcut_created", details);
  return 0;
}

bool BrowseForFolderDialog(WindowHandle, const char* title, char* path) {
  sim::Machine& m = sim::Current();
  std::string initial = path;
  std::string answer;  // the chosen folder, or empty for Cancel
  std::string by = "default";
  if (m.nextUserAction < m.userActions.size() && m.userActions[m.nextUserAction].rfind("browse ", 0) == 0) {
    std::string choice = m.userActions[m.nextUserAction++].substr(7);
    by = "script";
    if (choice != "cancel") answer = choice;
  } else if (CanEnter(path)) {
    answer = initial;
  }
  // OK is enabled only for a folder of the file system: a path that names none is not chosen.
  bool chosen = !answer.empty() && answer.size() < kMaxPath && CanEnter(answer.c_str());
  nlohmann::json details{{"title", title ? title : ""}, {"initial", initial}, {"by", by}};
  details["answer"] = chosen ? answer : std::string("cancel");
  if (!answer.empty() && !chosen) details["not_done"] = "no such folder: " + answer;
  sim::RecordEvent("folder_browser", details);
  if (chosen) memcpy(path, answer.c_str(), answer.size() + 1);
  return chosen;
}

}  // namespace plat

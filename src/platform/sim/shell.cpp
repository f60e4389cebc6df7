// The folder browser on the simulated machine: the simulated user answers it with a
// "browse PATH" or "browse cancel" action; the default user accepts the folder selected at
// the start when it exists and cancels otherwise (OK is disabled then).
#include <string.h>

#include "platform/folders.h"
#include "platform/shell.h"
#include "platform/sim/machine.h"

namespace plat {

namespace {

bool CanEnter(const char* folder) {
  char saved[kMaxPath];
  if (!CurrentFolder(saved, sizeof saved)) saved[0] = 0;
  bool entered = folder[0] && SetCurrentFolder(folder);
  if (entered && saved[0]) SetCurrentFolder(saved);
  return entered;
}

}  // namespace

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

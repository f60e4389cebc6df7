#include "platform/sim/folder_names.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <unordered_map>

namespace sim {

namespace {

// A folder whose names are kept: its identity (a path may come to name another folder) and its
// names by their folded form, each with the names that fold to it in byte order.
struct Folder {
  int watch;
  dev_t device;
  ino_t inode;
  std::unordered_map<std::string, std::set<std::string>> names;
};

struct State {
  int notify = -1;
  bool unavailable = false;
  std::unordered_map<std::string, Folder> folders;
  std::unordered_map<int, std::string> byWatch;
};

// More folders than an installation touches; past it every folder is forgotten and read anew.
constexpr size_t kMaxFolders = 512;
constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

State& Names() {
  static State state;
  return state;
}

std::string Fold(const std::string& name) {
  std::string folded = name;
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

void Add(Folder& f, const std::string& name) { f.names[Fold(name)].insert(name); }

void Remove(Folder& f, const std::string& name) {
  auto it = f.names.find(Fold(name));
  if (it == f.names.end()) return;
  it->second.erase(name);
  if (it->second.empty()) f.names.erase(it);
}

void Drop(const std::string& path, bool removeWatch) {
  State& s = Names();
  auto it = s.folders.find(path);
  if (it == s.folders.end()) return;
  if (removeWatch) inotify_rm_watch(s.notify, it->second.watch);
  s.byWatch.erase(it->second.watch);
  s.folders.erase(it);
}

void DropAll() {
  State& s = Names();
  for (auto& [path, folder] : s.folders) inotify_rm_watch(s.notify, folder.watch);
  s.folders.clear();
  s.byWatch.clear();
}

// Applies what the kernel reported since the last look, in the order it happened.
void TakeChanges() {
  State& s = Names();
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(s.notify, buffer, sizeof buffer);
    if (n <= 0) return;  // nothing more (the descriptor does not block)
    for (char* p = buffer; p < buffer + n;) {
      const inotify_event* e = reinterpret_cast<const inotify_event*>(p);
      p += sizeof(inotify_event) + e->len;
      if (e->mask & IN_Q_OVERFLOW) {
        DropAll();
        continue;
      }
      auto watched = s.byWatch.find(e->wd);
      if (watched == s.byWatch.end()) continue;
      if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        Drop(watched->second, (e->mask & IN_IGNORED) == 0);
        continue;
      }
      if (e->len == 0 || e->name[0] == 0) continue;
      Folder& f = s.folders.at(watched->second);
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) Add(f, e->name);
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) Remove(f, e->name);
    }
  }
}

std::string First(const std::set<std::string>& names) { return names.empty() ? std::string() : *names.begin(); }

// One pass over the folder, for a folder whose names are not kept.
std::string Scan(const std::string& folder, const std::string& name) {
  std::string found, folded = Fold(name);
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (Fold(e->d_name) == folded && strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 &&
          (found.empty() || found > e->d_name))
        found = e->d_name;
    closedir(dir);
  }
  return found;
}

// Starts keeping a folder's names: the watch first, so that nothing changed while it is read
// goes unseen. Null when the folder cannot be watched (its names are then read each time).
Folder* Keep(const std::string& path, const struct stat& st) {
  State& s = Names();
  if (s.folders.size() >= kMaxFolders) DropAll();
  int watch = inotify_add_watch(s.notify, path.c_str(), kChanges | IN_ONLYDIR);
  if (watch < 0) return nullptr;
  if (s.byWatch.count(watch)) return nullptr;  // the same folder by another path: not kept twice
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    inotify_rm_watch(s.notify, watch);
    return nullptr;
  }
  Folder& f = s.folders[path];
  f.watch = watch;
  f.device = st.st_dev;
  f.inode = st.st_ino;
  while (dirent* e = readdir(dir))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) Add(f, e->d_name);
  closedir(dir);
  s.byWatch[watch] = path;
  return &f;
}

}  // namespace

std::string FindNameIgnoringCase(const std::string& folder, const std::string& name) {
  State& s = Names();
  if (s.notify < 0 && !s.unavailable) {
    s.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    s.unavailable = s.notify < 0;
  }
  struct stat st;
  if (s.unavailable || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Scan(folder, name);
  TakeChanges();
  auto it = s.folders.find(folder);
  if (it != s.folders.end() && (it->second.device != st.st_dev || it->second.inode != st.st_ino)) {
    Drop(folder, true);  // the path names another folder now
    it = s.folders.end();
  }
  Folder* f = it != s.folders.end() ? &it->second : Keep(folder, st);
  if (!f) return Scan(folder, name);
  auto names = f->names.find(Fold(name));
  return names == f->names.end() ? std::string() : First(names->second);
}

void ForgetFolderNames() {
  State& s = Names();
  if (s.notify < 0) return;
  TakeChanges();
  DropAll();
}

}  // namespace sim

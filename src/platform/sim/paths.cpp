/*
 * Maps Windows paths of the simulated machine onto the host folders that stand for its drives,
 * using the drives and current folder of Current(). ParseWindowsPath turns text into a drive
 * letter and clean names; ResolvePath walks those names below the drive's host folder, matching
 * without regard to case or by 8.3 name and refusing symbolic links. OpenBelowDrive and
 * OpenFolderOf then open the result again without following links, and MakeFolder and
 * CreateFolders build on them. ShortNameOf, SameName and MatchesPattern give the name rules that
 * directory listings and lookups share.
 */
#include "platform/sim/paths.h"
#include "platform/sim/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#else
#undef SYS_openat2
#endif

#include <cerrno>

#include <cstring>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace sim {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Backslash never reaches this check: ParseWindowsPath splits names on it after turning '/' into
// '\'.
bool BadNameCharacter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

const Drive* FindDrive(char letter) {
  for (const Drive& d : Current().drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

// Sorted so that ShortNameOf numbers entries the same way whatever order readdir gives; empty when
// the folder cannot be opened.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

enum class EntryType { kFile, kFolder, kLink };

EntryType TypeOf(const struct stat& st) {
  return S_ISLNK(st.st_mode) ? EntryType::kLink : S_ISDIR(st.st_mode) ? EntryType::kFolder : EntryType::kFile;
}

// The entry of folder whose name equals name without regard to case, or whose 8.3 name does;
// empty when none. *type tells what it is; a symbolic link is not followed.
std::string FindEntry(const std::string& folder, const std::string& name, EntryType* type) {
  struct stat st;
  *type = EntryType::kFile;
  // The exact spelling is tried first, so it wins over another entry that differs only in case.
  if (lstat((folder + "/" + name).c_str(), &st) == 0) {
    *type = TypeOf(st);
    return name;
  }
  std::string found = FindNameIgnoringCase(folder, name);
  // Only a name holding '~' is compared with 8.3 names, since every short name ShortNameOf makes
  // up contains one.
  if (found.empty() && name.find('~') != std::string::npos) {
    for (const std::string& n : Entries(folder))
      if (SameName(ShortNameOf(folder, n), name)) {
        found = n;
        break;
      }
  }
  // When this lstat fails, type stays kFile.
  if (!found.empty() && lstat((folder + "/" + found).c_str(), &st) == 0) *type = TypeOf(st);
  return found;
}

// Opens relative (names separated by '/') below the folder root, following no symbolic link
// below root: in one call where the kernel resolves a path beneath a folder (openat2), else
// one openat per name, each refusing a link.
int OpenBeneath(const std::string& root, const std::string& relative, int flags, unsigned mode) {
  int folder = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  // close can change errno, so it is saved and put back to leave the caller the errno of the open.
  auto finish = [&folder](int fd) {
    int saved = errno;
    close(folder);
    errno = saved;
    return fd;
  };
  size_t start = relative.find_first_not_of('/');
  // An empty or all-slash relative opens the root itself.
  if (start == std::string::npos) return finish(openat(folder, ".", flags | O_CLOEXEC, mode));
#ifdef SYS_openat2
  // Once the kernel answers ENOSYS, later calls go straight to the walk.
  static bool kernelResolvesBeneath = true;
  if (kernelResolvesBeneath) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(syscall(SYS_openat2, folder, relative.c_str() + start, &how, sizeof how));
    if (fd >= 0) return finish(fd);
    if (errno == ENOSYS) kernelResolvesBeneath = false;
    // Refused by a filter, or a rename meanwhile (EAGAIN): the walk below answers.
    if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != EAGAIN) return finish(-1);
  }
#endif
  // Each folder on the way is opened with O_NOFOLLOW and O_DIRECTORY, so a link fails with ELOOP
  // or ENOTDIR; empty pieces from "a//b" are skipped.
  for (;;) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) break;
    if (end > start) {
      std::string name = relative.substr(start, end - start);
      int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) return finish(-1);
      close(folder);
      folder = next;
    }
    start = end + 1;
  }
  return finish(openat(folder, relative.c_str() + start, flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

// Case is not checked: "readme.txt" counts as short, while "readme.text" (extension of four) and
// "a.b.c" do not.
bool IsShortName(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
  for (char c : name)
    if (c == ' ' || c == '+' || c == ',' || c == ';' || c == '=' || c == '[' || c == ']') return false;
  return true;
}

// Blanks and dots are dropped, "+,;=[]" become '_', ASCII letters become capitals, up to length
// characters: "my file" with 6 gives "MYFILE".
std::string ShortPart(const std::string& text, size_t length) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '.') continue;
    if (c == '+' || c == ',' || c == ';' || c == '=' || c == '[' || c == ']') c = '_';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    out += c;
    if (out.size() == length) break;
  }
  return out;
}

}  // namespace

std::string ShortNameOf(const std::string& hostFolder, const std::string& name) {
  if (IsShortName(name)) return name;
  // A leading dot is not an extension: ".config" keeps it in the base and ShortPart drops it,
  // giving "CONFIG".
  auto stem = [](const std::string& n) {
    size_t dot = n.rfind('.');
    std::string base = dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? "" : n.substr(dot + 1);
    return std::make_pair(ShortPart(base, 6), ShortPart(ext, 3));
  };
  auto [base, ext] = stem(name);
  int number = 1;
  // Counts long names sorted before this one with the same stem: in a folder with "Program Data"
  // and "Program Files", the second gives "PROGRA~2". A name not in the folder counts all of them.
  for (const std::string& other : Entries(hostFolder)) {
    if (other == name) break;
    if (!IsShortName(other) && stem(other) == std::make_pair(base, ext)) ++number;
  }
  std::string shortName = base + "~" + std::to_string(number);
  return ext.empty() ? shortName : shortName + "." + ext;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // "*.*" also matches names without a dot, such as "README".
  if (pattern == "*.*") return MatchesPattern(name, "*");
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string WindowsPath::Text() const {
  std::string s(1, drive);
  s += ":\\";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) s += '\\';
    s += names[i];
  }
  return s;
}

uint32_t ParseWindowsPath(const std::string& input, WindowsPath* out) {
  std::string path = input;
  // The "\\?\" prefix is stripped before '/' is turned into '\'.
  if (path.rfind("\\\\?\\", 0) == 0) path = path.substr(4);
  for (char& c : path)
    if (c == '/') c = '\\';
  if (path.empty()) return plat::kErrorPathNotFound;
  if (path.rfind("\\\\", 0) == 0) return plat::kErrorBadNetPath;  // no network shares on this machine

  std::string base;
  if (path.size() >= 2 && path[1] == ':') {
    if (!isalpha(static_cast<unsigned char>(path[0]))) return plat::kErrorInvalidName;
    base = path.substr(0, 2);
    path = path.substr(2);
    // "C:name" is relative to the drive's root here: the machine keeps one current folder.
  } else {
    WindowsPath current;
    // A relative current folder equal to input would recurse without end; the comparison stops
    // that with kErrorPathNotFound.
    uint32_t e = Current().currentFolder == input ? plat::kErrorPathNotFound
                                                  : ParseWindowsPath(Current().currentFolder, &current);
    if (e) return e;
    base = std::string(1, current.drive) + ":";
    // A path starting with '\' is relative to the current drive's root; otherwise the current
    // folder's names come first. With current folder "C:\a\b", "..\c" gives "C:\a\c".
    if (path[0] != '\\') {
      for (const std::string& n : current.names) base += "\\" + n;
    }
  }
  // The letter is capitalised; whether a drive has it is left to ResolvePath.
  out->drive = static_cast<char>(toupper(static_cast<unsigned char>(base[0])));
  out->names.clear();
  std::string all = base.substr(2) + "\\" + path;
  size_t start = 0;
  // The <= lets the piece after the last '\' be taken too.
  while (start <= all.size()) {
    size_t end = all.find('\\', start);
    if (end == std::string::npos) end = all.size();
    std::string name = all.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // ".." at the root is dropped.
      if (!out->names.empty()) out->names.pop_back();
      continue;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) continue;
    for (char c : name)
      if (BadNameCharacter(c)) return plat::kErrorInvalidName;
    out->names.push_back(name);
  }
  return 0;
}

uint32_t ResolvePath(const std::string& path, HostPath* out) {
  WindowsPath w;
  if (uint32_t e = ParseWindowsPath(path, &w)) return e;
  const Drive* drive = FindDrive(w.drive);
  if (!drive) return plat::kErrorPathNotFound;
  std::string host = drive->folder;
  // Recorded before any name is appended, so OpenBelowDrive can split host back into drive folder
  // and relative part.
  out->driveLength = host.size();
  out->exists = true;
  out->isDirectory = true;
  for (size_t i = 0; i < w.names.size(); ++i) {
    EntryType type = EntryType::kFile;
    std::string actual = FindEntry(host, w.names[i], &type);
    bool last = i + 1 == w.names.size();
    if (actual.empty()) {
      if (!last) return plat::kErrorPathNotFound;
      out->exists = false;
      out->isDirectory = false;
      // The caller's spelling is kept for a missing last name.
      actual = w.names[i];
    }
    host += "/" + actual;
    // Each name takes its on-disk spelling, which windows then shows.
    w.names[i] = actual;
    if (out->exists) {
      if (type == EntryType::kLink) {
        out->host = host;
        // out->windows is left unset here.
        return plat::kErrorAccessDenied;
      }
      out->isDirectory = type == EntryType::kFolder;
      // A file in the middle of the path gives kErrorPathNotFound.
      if (!last && !out->isDirectory) return plat::kErrorPathNotFound;
    }
  }
  out->host = host;
  out->windows = w.Text();
  return 0;
}

int OpenBelowDrive(const HostPath& path, int flags, unsigned mode) {
  // The relative part begins with '/', which OpenBeneath skips.
  return OpenBeneath(path.host.substr(0, path.driveLength), path.host.substr(path.driveLength), flags, mode);
}

int OpenFolderOf(const HostPath& path, std::string* name) {
  std::string relative = path.host.substr(path.driveLength);
  size_t cut = relative.find_last_of('/');
  // With relative "/a" the cut is 0, so the drive root is opened and name is "a"; a drive root
  // itself, with an empty relative, has no cut.
  if (cut == std::string::npos || cut + 1 == relative.size()) {
    errno = EACCES;
    return -1;
  }
  *name = relative.substr(cut + 1);
  return OpenBeneath(path.host.substr(0, path.driveLength), relative.substr(0, cut), O_PATH | O_DIRECTORY, 0);
}

uint32_t MakeFolder(const HostPath& path) {
  std::string name;
  int folder = OpenFolderOf(path, &name);
  if (folder < 0) return plat::kErrorAccessDenied;
  // The mode is reduced by the process umask; errno is saved before close can change it.
  int made = mkdirat(folder, name.c_str(), 0755);
  int saved = errno;
  close(folder);
  if (made == 0) return 0;
  return saved == EEXIST ? plat::kErrorAlreadyExists : saved == ENOSPC ? plat::kErrorDiskFull : plat::kErrorAccessDenied;
}

uint32_t CreateFolders(const std::string& path) {
  WindowsPath w;
  if (uint32_t e = ParseWindowsPath(path, &w)) return e;
  WindowsPath prefix{w.drive, {}};
  // Each prefix is resolved again, so a folder made in one step is found in the next. A path
  // naming only a drive root makes nothing and returns 0.
  for (const std::string& name : w.names) {
    prefix.names.push_back(name);
    HostPath p;
    if (uint32_t e = ResolvePath(prefix.Text(), &p)) return e;
    if (p.exists && !p.isDirectory) return plat::kErrorAlreadyExists;
    // Any error of MakeFolder, kErrorAlreadyExists included, is given as kErrorAccessDenied.
    if (!p.exists && MakeFolder(p) != 0) return plat::kErrorAccessDenied;
  }
  return 0;
}

std::string WindowsPathOfHostFile(const std::string& hostFile) {
  std::error_code ec;
  // Links in the parts that exist are resolved for both the file and each drive folder, so they
  // compare in the same form; errors in ec are not checked.
  fs::path file = fs::weakly_canonical(hostFile, ec);
  for (const Drive& d : Current().drives) {
    fs::path root = fs::weakly_canonical(d.folder, ec);
    fs::path rel = file.lexically_relative(root);
    // The first drive holding the file wins.
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string s(1, d.letter);
    s += ":";
    for (const fs::path& part : rel) {
      if (part == ".") continue;
      s += "\\" + part.string();
    }
    // A file equal to a drive's folder gives rel "." and thus "C:", completed to "C:\".
    if (s.size() == 2) s += "\\";
    return s;
  }
  return std::string();
}

}  // namespace sim

// The system's folders, path names and the current folder on the simulated machine.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/machine.h"
#include "platform/sim/metadata.h"
#include "platform/sim/paths.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

// Copies text into buffer as the Windows calls do: the length copied, or the size needed
// (terminator included) when the buffer is too small.
uint32_t Give(const std::string& text, char* buffer, uint32_t capacity) {
  // Suppose the text is "C:\WINDOWS", 10 characters. With capacity 10 nothing is copied and 11 is
  // returned, the size needed. With capacity 11 all 11 bytes are copied, terminator included, and
  // 10 is returned. A capacity of 0 also returns the needed size. A caller can therefore tell the
  // two outcomes apart, because a result at or above its capacity means retry.
  if (text.size() + 1 > capacity) return static_cast<uint32_t>(text.size() + 1);
  memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<uint32_t>(text.size());
}

}  // namespace

uint32_t WindowsFolder(char* buffer, uint32_t capacity) { return Give(sim::Current().folders.windows, buffer, capacity); }
uint32_t SystemFolder(char* buffer, uint32_t capacity) { return Give(sim::Current().folders.system, buffer, capacity); }
// The stored temp folder lacks the backslash that this call returns. The backslash is added here,
// so both the size needed and the copied length include it.
uint32_t TempFolder(char* buffer, uint32_t capacity) { return Give(sim::Current().folders.temp + "\\", buffer, capacity); }

// The buffer must hold kMaxPath bytes. A path of kMaxPath characters or more is refused, so the
// terminator always fits. An unknown CSIDL also returns false, and neither case sets an error.
bool ShellFolder(int csidl, char* buffer) {
  const auto& shell = sim::Current().folders.shell;
  auto it = shell.find(csidl);
  if (it == shell.end() || it->second.size() >= kMaxPath) return false;
  strcpy(buffer, it->second.c_str());
  return true;
}

// ParseWindowsPath yields the absolute form, and Text() rebuilds it. A trailing separator in the
// input is carried over only when the path names something below the drive root, so a root such as
// "C:\" does not end in a doubled backslash.
uint32_t FullPathName(const char* path, char* buffer, uint32_t capacity) {
  sim::WindowsPath w;
  if (uint32_t e = sim::ParseWindowsPath(path, &w)) {
    SetLastError(e);
    return 0;
  }
  std::string full = w.Text();
  size_t n = strlen(path);
  if (n && (path[n - 1] == '\\' || path[n - 1] == '/') && !w.names.empty()) full += '\\';
  return Give(full, buffer, capacity);
}

// The path must both parse and exist. The short form is then built from resolved.windows, so it
// follows the names as stored, whatever case the caller typed.
uint32_t ShortPathName(const char* path, char* buffer, uint32_t capacity) {
  sim::WindowsPath w;
  if (uint32_t e = sim::ParseWindowsPath(path, &w)) {
    SetLastError(e);
    return 0;
  }
  sim::HostPath resolved;
  if (uint32_t e = sim::ResolvePath(path, &resolved)) {
    SetLastError(e);
    return 0;
  }
  if (!resolved.exists) {
    SetLastError(kErrorFileNotFound);
    return 0;
  }
  // Walk the names as stored, giving each its 8.3 name in its folder.
  std::string host;
  // host starts at the host folder of the drive named in the caller's path. Each loop step appends
  // one stored name, so ShortNameOf always looks in the folder that holds that name.
  for (const sim::Drive& d : sim::Current().drives)
    if (d.letter == w.drive) host = d.folder;
  sim::WindowsPath stored;
  sim::ParseWindowsPath(resolved.windows, &stored);
  std::string out(1, w.drive);
  out += ":";
  // A drive root has no names, so it comes out as "C:\".
  if (stored.names.empty()) out += "\\";
  for (const std::string& name : stored.names) {
    out += "\\" + sim::ShortNameOf(host, name);
    host += "/" + name;
  }
  return Give(out, buffer, capacity);
}

// name must hold kMaxPath bytes, because FindFirst truncates found.name to kMaxPath - 1 characters
// plus a terminator.
bool FindFirstName(const char* path, char* name) {
  FoundFile found;
  if (!FindFirst(path, &found)) return false;
  strcpy(name, found.name);
  return true;
}

bool FindFirst(const char* path, FoundFile* found) {
  std::string text = path;
  size_t cut = text.find_last_of("\\/");
  // When there is no separator, a drive prefix is split after its colon. For example, "C:*.txt"
  // gives folder "C:" and pattern "*.txt", while "*.txt" alone searches ".".
  if (cut == std::string::npos) cut = (text.size() >= 2 && text[1] == ':') ? 1 : std::string::npos;  // "C:name"
  std::string folder = cut == std::string::npos ? std::string(".") : text.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? text : text.substr(cut + 1);
  // A path that ends in a separator, such as "C:\dir\", leaves an empty pattern and reports file
  // not found.
  if (pattern.empty()) {
    SetLastError(kErrorFileNotFound);
    return false;
  }
  sim::HostPath dir;
  if (uint32_t e = sim::ResolvePath(folder, &dir)) {
    SetLastError(e);
    return false;
  }
  if (!dir.exists || !dir.isDirectory) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  // The folder is read through a descriptor and its entries are looked at without following a
  // link: a link below a drive shows as an empty file that cannot be opened.
  int opened = sim::OpenBelowDrive(dir, O_RDONLY | O_DIRECTORY);
  DIR* listing = opened >= 0 ? fdopendir(opened) : nullptr;
  if (!listing) {
    if (opened >= 0) close(opened);
    SetLastError(kErrorAccessDenied);
    return false;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(listing))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  // Sorting in byte order makes the result deterministic, because the first match in sorted order
  // is the one returned.
  std::sort(names.begin(), names.end());
  // Folders other than a drive root list "." and ".." first.
  if (dir.windows.size() > 3) names.insert(names.begin(), {".", ".."});
  for (const std::string& n : names) {
    // An entry matches either when its long name fits the pattern, or when its 8.3 name equals the
    // pattern as a whole name, without case. A short name typed exactly therefore finds the long
    // entry. "." and ".." are kept out of the short-name test.
    if (sim::MatchesPattern(n, pattern) || (n != "." && n != ".." && sim::SameName(sim::ShortNameOf(dir.host, n), pattern))) {
      strncpy(found->name, n.c_str(), kMaxPath - 1);
      found->name[kMaxPath - 1] = 0;
      std::string host = (n == "." || n == "..") ? dir.host : dir.host + "/" + n;
      struct stat st;
      // Both "." and ".." stat the listed folder itself, so ".." reports that folder's attributes,
      // not its parent's. Because links are not followed, a link is neither a folder nor a regular
      // file here.
      bool known = fstatat(dirfd(listing), (n == "." || n == "..") ? "." : n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      bool isDirectory = known && S_ISDIR(st.st_mode);
      found->attributes = sim::StoredAttributes(host, isDirectory);
      // The size is 0 for folders, for links and whenever fstatat failed.
      found->size = known && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
      closedir(listing);
      return true;
    }
  }
  closedir(listing);
  SetLastError(kErrorFileNotFound);
  return false;
}

uint32_t CurrentFolder(char* buffer, uint32_t capacity) { return Give(sim::Current().currentFolder, buffer, capacity); }

// The resolved Windows form is stored, not the caller's spelling. An existing non-folder reports
// an invalid name, and a missing path reports file not found.
bool SetCurrentFolder(const char* path) {
  sim::HostPath p;
  if (uint32_t e = sim::ResolvePath(path, &p)) {
    SetLastError(e);
    return false;
  }
  if (!p.exists || !p.isDirectory) {
    SetLastError(p.exists ? kErrorInvalidName : kErrorFileNotFound);
    return false;
  }
  sim::Current().currentFolder = p.windows;
  return true;
}

namespace {

// The returned pointer points into the current machine's drive list. It stays usable only while
// that list is not changed.
const sim::Drive* DriveOf(const char* path) {
  sim::WindowsPath w;
  if (sim::ParseWindowsPath(path, &w)) return nullptr;
  for (const sim::Drive& d : sim::Current().drives)
    if (d.letter == w.drive) return &d;
  return nullptr;
}

// What the drive has free: as machine.json says, else its capacity less the files on it.
uint64_t FreeBytes(const sim::Drive& d) {
  // A negative freeBytes means no figure was configured. The used space is then the sum of regular
  // files under the host folder, found without following links. For example, with capacity 1000
  // and 400 bytes used, 600 is reported; with 1200 used, 0 is reported instead of wrapping around.
  if (d.freeBytes >= 0) return static_cast<uint64_t>(d.freeBytes);
  uint64_t used = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(d.folder, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->symlink_status(ec).type() == fs::file_type::regular) used += it->file_size(ec);
  return used >= d.capacity ? 0 : d.capacity - used;
}

// Together these make 4096-byte clusters for DiskFreeSpace.
constexpr uint32_t kBytesPerSector = 512, kSectorsPerCluster = 8;

}  // namespace

bool DiskFreeSpaceEx(const char* path, uint64_t* freeToCaller) {
  // A function listed as missing makes this call fail as if it were not there, without setting an
  // error.
  for (const std::string& f : sim::Current().missingFunctions)
    if (f == "GetDiskFreeSpaceExA") return false;
  const sim::Drive* d = DriveOf(path);
  if (!d) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  *freeToCaller = FreeBytes(*d);
  return true;
}

bool DiskFreeSpace(const char* root, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector, uint32_t* freeClusters) {
  const sim::Drive* d = DriveOf(root);
  if (!d) {
    SetLastError(kErrorPathNotFound);
    return false;
  }
  // On the 9x family the cap is 2^31 / 4096 - 1 = 524287 clusters, just under 2 GB. On NT the cap
  // is the largest uint32_t, so the cast on the next lines never truncates.
  uint64_t clusters = FreeBytes(*d) / (kBytesPerSector * kSectorsPerCluster);
  // The old call reports at most 2 GB on the 9x family, as the system does.
  uint64_t cap = sim::Current().platformId == kPlatformNt ? 0xFFFFFFFFull : (2ull << 30) / (kBytesPerSector * kSectorsPerCluster) - 1;
  *sectorsPerCluster = kSectorsPerCluster;
  *bytesPerSector = kBytesPerSector;
  *freeClusters = static_cast<uint32_t>(clusters > cap ? cap : clusters);
  return true;
}

bool CreateFolder(const char* path) {
  sim::HostPath p;
  if (uint32_t e = sim::ResolvePath(path, &p)) {
    SetLastError(e);
    return false;
  }
  // Any existing entry, file or folder, is refused with already exists.
  if (p.exists) {
    SetLastError(kErrorAlreadyExists);
    return false;
  }
  if (uint32_t e = sim::MakeFolder(p)) {
    // Of the errors MakeFolder can return, only disk full is passed on; every other error is
    // reported as access denied.
    SetLastError(e == kErrorDiskFull ? e : kErrorAccessDenied);
    return false;
  }
  return true;
}

bool RemoveFolder(const char* path) {
  sim::HostPath p;
  if (uint32_t e = sim::ResolvePath(path, &p)) {
    SetLastError(e);
    return false;
  }
  if (!p.exists) {
    SetLastError(kErrorFileNotFound);
    return false;
  }
  if (!p.isDirectory) {
    SetLastError(kErrorDirectory);
    return false;
  }
  std::string name;
  int folder = sim::OpenFolderOf(p, &name);
  // errno is read right after unlinkat, before close can change it. If OpenFolderOf failed, the
  // errno left by that failure is the one classified. ENOTEMPTY and EEXIST are both treated as a
  // non-empty folder.
  bool removed = folder >= 0 && unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
  int error = errno;
  if (folder >= 0) close(folder);
  if (!removed) {
    SetLastError(error == ENOTEMPTY || error == EEXIST ? kErrorDirNotEmpty : kErrorAccessDenied);
    return false;
  }
  // This runs only once the folder is really gone from the host.
  sim::ForgetFile(p.host);
  return true;
}

// The result is true only when the folder has at least one entry matching a listed name, without
// case, and no other entry. An empty or unreadable folder gives false. Listed names that are
// absent do not matter.
bool FolderHoldsOnly(const char* folder, const char* const* names, uint32_t count) {
  sim::HostPath dir;
  if (sim::ResolvePath(folder, &dir) != 0 || !dir.exists || !dir.isDirectory) return false;
  int opened = sim::OpenBelowDrive(dir, O_RDONLY | O_DIRECTORY);
  DIR* listing = opened >= 0 ? fdopendir(opened) : nullptr;
  if (!listing) {
    if (opened >= 0) close(opened);
    return false;
  }
  int others = 0;
  bool named = false;
  while (dirent* e = readdir(listing)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    bool listed = false;
    for (uint32_t i = 0; i < count && !listed; ++i) listed = sim::SameName(e->d_name, names[i]);
    if (listed) named = true;
    else ++others;
  }
  closedir(listing);
  return named && others == 0;
}

bool DeleteFilesWithSuffix(const char* folder, const char* suffix) {
  sim::HostPath dir;
  // A folder that is missing or is not a folder counts as success, since there is nothing to
  // delete. A folder that exists but cannot be opened fails.
  if (sim::ResolvePath(folder, &dir) != 0 || !dir.exists || !dir.isDirectory) return true;
  int opened = sim::OpenBelowDrive(dir, O_RDONLY | O_DIRECTORY);
  DIR* listing = opened >= 0 ? fdopendir(opened) : nullptr;
  if (!listing) {
    if (opened >= 0) close(opened);
    return false;
  }
  std::vector<std::string> names;
  const size_t suffixLength = strlen(suffix);
  while (dirent* e = readdir(listing)) {
    const std::string name = e->d_name;
    if (name.size() >= suffixLength && sim::SameName(name.substr(name.size() - suffixLength), suffix))
      names.push_back(name);
  }
  // All matching names are collected and the listing is closed before anything is deleted, so the
  // deletions never run during readdir.
  closedir(listing);
  bool all = true;
  for (const std::string& name : names) {
    // Each deletion goes back through the Windows-level calls using the caller's spelling of the
    // folder. Subfolders whose names end in the suffix are skipped, not removed.
    const std::string path = std::string(folder) + "\\" + name;
    if (FileAttributes(path.c_str()) & kAttributeDirectory) continue;
    if (!DeletePath(path.c_str())) all = false;
  }
  return all;
}

// The time is a copy of the machine's stored local time; it does not read the host clock.
void GetLocalTimeNow(LocalTime* time) { *time = sim::Current().localTime; }

}  // namespace plat

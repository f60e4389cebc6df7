// Files on the simulated machine. Handles carry Windows' sharing rules between the
// installer's own open files; every failure sets the error code Windows would.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <cstring>
#include <list>
#include <unordered_set>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/machine.h"
#include "platform/sim/metadata.h"
#include "platform/sim/paths.h"
#include "platform/sim/programs.h"

namespace plat {

namespace {

struct SimFile {
  int fd;
  uint32_t access;
  uint32_t share;
  std::string host;
  uint64_t position;  // the file pointer
  // Read-ahead, as the system's file cache gives small reads: bytes [cacheStart, +cacheLength).
  std::vector<char> cache;
  uint64_t cacheStart;
  size_t cacheLength;
  char drive;               // the drive the file lies on
  int64_t unreadableFrom;   // reads reaching this byte fail (machine.json "unreadable"); -1: none
  uint32_t readError;
  sim::HostPath path;  // where the file was opened (a rename through the handle moves it)
};

constexpr size_t kReadAhead = 256 * 1024;

std::list<SimFile> g_open;
uint32_t g_lastError = 0;
// The blocks MemAlloc gave out and MemFree has not taken back: the program's heap.
std::unordered_set<void*> g_blocks;

SimFile* Lookup(FileHandle file) {
  for (SimFile& f : g_open)
    if (&f == file) return &f;
  return nullptr;
}

bool Fail(uint32_t code) {
  g_lastError = code;
  return false;
}

// Windows refuses an open that an existing handle does not share, or that does not share
// what an existing handle already does.
bool SharingAllows(const std::string& host, uint32_t access, uint32_t share) {
  for (const SimFile& f : g_open) {
    if (f.host != host) continue;
    if ((access & kGenericRead) && !(f.share & kShareRead)) return false;
    if ((access & kGenericWrite) && !(f.share & kShareWrite)) return false;
    if ((f.access & kGenericRead) && !(share & kShareRead)) return false;
    if ((f.access & kGenericWrite) && !(share & kShareWrite)) return false;
  }
  return true;
}

// Another program holds the file open (machine.json "in_use").
bool InUse(const std::string& windowsPath) {
  for (const std::string& path : sim::Current().inUse) {
    sim::WindowsPath w;
    if (sim::ParseWindowsPath(path, &w) == 0 && sim::SameName(w.Text(), windowsPath)) return true;
  }
  return false;
}

// The machine's entry for a file it cannot read, or null.
sim::UnreadableFile* Unreadable(const std::string& windowsPath) {
  for (sim::UnreadableFile& u : sim::Current().unreadable) {
    sim::WindowsPath w;
    if (sim::ParseWindowsPath(u.path, &w) == 0 && sim::SameName(w.Text(), windowsPath)) return &u;
  }
  return nullptr;
}

// An open of an unreadable file: 0 when it succeeds (it uses up one of the opens that still
// succeed), else the Windows error.
uint32_t OpenFault(const std::string& windowsPath) {
  sim::UnreadableFile* u = Unreadable(windowsPath);
  if (!u || u->from >= 0) return 0;
  if (u->opens == 0) return u->error;
  --u->opens;
  return 0;
}

sim::Drive* DriveOf(char letter) {
  for (sim::Drive& d : sim::Current().drives)
    if (d.letter == toupper(static_cast<unsigned char>(letter))) return &d;
  return nullptr;
}

// How many of `size` bytes the drive still takes before it is full.
uint64_t Room(char letter, uint64_t size) {
  sim::Drive* d = DriveOf(letter);
  if (!d || d->fillsAfter < 0) return size;
  return std::min<uint64_t>(size, static_cast<uint64_t>(d->fillsAfter));
}

void UseRoom(char letter, uint64_t bytes) {
  sim::Drive* d = DriveOf(letter);
  if (d && d->fillsAfter >= 0) d->fillsAfter -= static_cast<int64_t>(std::min<uint64_t>(bytes, d->fillsAfter));
}

// The bytes between the file's end and the write position of a file on a drive that fills up
// (0 on other drives, where the gap's room is never counted).
uint64_t GapBefore(const SimFile& f) {
  sim::Drive* d = DriveOf(f.drive);
  if (!d || d->fillsAfter < 0) return 0;
  struct stat st;
  if (fstat(f.fd, &st) != 0 || f.position <= static_cast<uint64_t>(st.st_size)) return 0;
  return f.position - static_cast<uint64_t>(st.st_size);
}

// Copies the content and the last write time of one resolved file over another (created or
// replaced), opening both as every file of the machine is opened: 0, or the Windows error.
uint32_t CopyContent(const sim::HostPath& source, const sim::HostPath& target) {
  int in = sim::OpenBelowDrive(source, O_RDONLY);
  if (in < 0) return kErrorAccessDenied;
  int out = sim::OpenBelowDrive(target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  uint32_t error = out >= 0 ? 0 : errno == ENOSPC ? kErrorDiskFull : kErrorAccessDenied;
  std::vector<char> buffer(kReadAhead);
  while (!error) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n <= 0) {
      error = n < 0 ? kErrorAccessDenied : 0;
      break;
    }
    for (ssize_t done = 0; done < n && !error;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w <= 0) error = w < 0 && errno == ENOSPC ? kErrorDiskFull : kErrorAccessDenied;
      else done += w;
    }
  }
  struct stat st;
  if (!error && fstat(in, &st) == 0) {
    timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    futimens(out, times);
  }
  close(in);
  if (out >= 0) close(out);
  return error;
}

}  // namespace

FileHandle FileOpen(const char* path, uint32_t access, uint32_t share, uint32_t disposition) {
  sim::HostPath p;
  if (uint32_t e = sim::ResolvePath(path, &p)) return Fail(e), InvalidFile();
  // Creating a new file fails on any name that is there, a folder's too.
  if (p.exists && disposition == kCreateNew) return Fail(kErrorFileExists), InvalidFile();
  if (p.exists && p.isDirectory) return Fail(kErrorAccessDenied), InvalidFile();
  bool existed = p.exists;
  switch (disposition) {
    case kCreateNew:
      if (existed) return Fail(kErrorFileExists), InvalidFile();
      break;
    case kCreateAlwaysDisposition:
    case kOpenAlways:
      break;
    case kOpenExistingDisposition:
      if (!existed) return Fail(kErrorFileNotFound), InvalidFile();
      break;
    default:
      return Fail(kErrorInvalidParameter), InvalidFile();
  }
  if (!SharingAllows(p.host, access, share)) return Fail(kErrorSharingViolation), InvalidFile();
  bool writing = (access & kGenericWrite) || disposition == kCreateAlwaysDisposition;
  if (existed && writing && InUse(p.windows)) return Fail(kErrorSharingViolation), InvalidFile();
  if (existed && writing && (sim::StoredAttributes(p.host, false) & kAttributeReadOnly))
    return Fail(kErrorAccessDenied), InvalidFile();
  if (existed)
    if (uint32_t e = OpenFault(p.windows)) return Fail(e), InvalidFile();

  int flags = (access & kGenericWrite) ? ((access & kGenericRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (!existed) flags |= O_CREAT;
  if (disposition == kCreateAlwaysDisposition) flags |= O_CREAT | O_TRUNC;
  if (disposition == kCreateAlwaysDisposition && !(access & kGenericWrite)) flags = (flags & ~O_ACCMODE) | O_RDWR;
  int fd = sim::OpenBelowDrive(p, flags, 0644);
  if (fd < 0) return Fail(errno == ENOSPC ? kErrorDiskFull : kErrorAccessDenied), InvalidFile();
  const sim::UnreadableFile* unreadable = existed ? Unreadable(p.windows) : nullptr;
  g_open.push_back(SimFile{fd, access, share, p.host, 0, {}, 0, 0, p.windows[0],
                           unreadable ? unreadable->from : -1, unreadable ? unreadable->error : 0, p});
  // Windows reports an existing file that was opened or overwritten this way.
  g_lastError = (existed && (disposition == kCreateAlwaysDisposition || disposition == kOpenAlways))
                    ? kErrorAlreadyExists
                    : kErrorSuccess;
  return &g_open.back();
}

bool FileClose(FileHandle file) {
  for (auto it = g_open.begin(); it != g_open.end(); ++it) {
    if (&*it != file) continue;
    close(it->fd);
    g_open.erase(it);
    return true;
  }
  return Fail(kErrorInvalidHandle);
}

bool FileRead(FileHandle file, void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  SimFile* f = Lookup(file);
  if (!f) return Fail(kErrorInvalidHandle);
  if (!(f->access & kGenericRead)) return Fail(kErrorAccessDenied);
  if (f->unreadableFrom >= 0 && f->position + size > static_cast<uint64_t>(f->unreadableFrom)) {
    // A read that reaches the bad byte fails as a whole, unless it only reaches past the end.
    struct stat st;
    if (fstat(f->fd, &st) == 0 && st.st_size > f->unreadableFrom) return Fail(f->readError);
  }
  char* out = static_cast<char*>(buffer);
  while (*done < size) {
    uint64_t at = f->position;
    if (at >= f->cacheStart && at < f->cacheStart + f->cacheLength) {
      size_t offset = static_cast<size_t>(at - f->cacheStart);
      size_t n = std::min<size_t>(f->cacheLength - offset, size - *done);
      memcpy(out + *done, f->cache.data() + offset, n);
      *done += static_cast<uint32_t>(n);
      f->position += n;
      continue;
    }
    if (size - *done >= kReadAhead) {  // large reads go straight to the file
      ssize_t n = pread(f->fd, out + *done, size - *done, static_cast<off_t>(at));
      if (n < 0) return Fail(kErrorAccessDenied);
      if (n == 0) break;
      *done += static_cast<uint32_t>(n);
      f->position += static_cast<uint64_t>(n);
      continue;
    }
    f->cache.resize(kReadAhead);
    ssize_t n = pread(f->fd, f->cache.data(), kReadAhead, static_cast<off_t>(at));
    if (n < 0) return Fail(kErrorAccessDenied);
    f->cacheStart = at;
    f->cacheLength = static_cast<size_t>(n);
    if (n == 0) break;  // end of file: a successful short read, as on Windows
  }
  return true;
}

bool FileWrite(FileHandle file, const void* buffer, uint32_t size, uint32_t* done) {
  *done = 0;
  SimFile* f = Lookup(file);
  if (!f) return Fail(kErrorInvalidHandle);
  if (!(f->access & kGenericWrite)) return Fail(kErrorAccessDenied);
  f->cacheLength = 0;
  // A write past the end fills the gap with zeros, and the zeros take room on the drive too: a
  // gap that does not fit fails the write before anything is written.
  if (uint64_t gap = GapBefore(*f)) {
    if (Room(f->drive, gap) < gap) return Fail(kErrorDiskFull);
    UseRoom(f->drive, gap);
  }
  const char* in = static_cast<const char*>(buffer);
  // A drive that fills up takes what still fits; the rest fails as on a full disk.
  const uint32_t fits = static_cast<uint32_t>(Room(f->drive, size));
  while (*done < fits) {
    ssize_t n = pwrite(f->fd, in + *done, fits - *done, static_cast<off_t>(f->position));
    if (n <= 0) return Fail(n < 0 && errno == ENOSPC ? kErrorDiskFull : kErrorAccessDenied);
    *done += static_cast<uint32_t>(n);
    f->position += static_cast<uint64_t>(n);
  }
  UseRoom(f->drive, fits);
  if (fits < size) return Fail(kErrorDiskFull);
  return true;
}

bool FileSeek(FileHandle file, int64_t distance, uint32_t origin, uint64_t* position) {
  SimFile* f = Lookup(file);
  if (!f) return Fail(kErrorInvalidHandle);
  int64_t base = 0;
  if (origin == kFileCurrent) {
    base = static_cast<int64_t>(f->position);
  } else if (origin == kFileEnd) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return Fail(kErrorInvalidHandle);
    base = st.st_size;
  } else if (origin != kFileBegin) {
    return Fail(kErrorInvalidParameter);
  }
  if (base + distance < 0) return Fail(kErrorNegativeSeek);
  f->position = static_cast<uint64_t>(base + distance);
  *position = f->position;
  return true;
}

bool FindFirstExists(const char* pattern) {
  char name[kMaxPath];
  return FindFirstName(pattern, name);
}

uint32_t FileAttributes(const char* path) {
  sim::HostPath p;
  if (uint32_t e = sim::ResolvePath(path, &p)) return Fail(e), kInvalidAttributes;
  if (!p.exists) return Fail(kErrorFileNotFound), kInvalidAttributes;
  return sim::StoredAttributes(p.host, p.isDirectory);
}

bool SetAttributes(const char* path, uint32_t attributes) {
  sim::HostPath p;
  if (uint32_t e = sim::ResolvePath(path, &p)) return Fail(e);
  if (!p.exists) return Fail(kErrorFileNotFound);
  sim::StoreAttributes(p.host, attributes);
  return true;
}

namespace {

// FILETIME (100 ns since 1601) and the host's time (ns since 1970).
constexpr uint64_t kEpochDifference = 116444736000000000ull;
timespec ToHost(uint64_t fileTime) {
  uint64_t units = fileTime > kEpochDifference ? fileTime - kEpochDifference : 0;
  timespec t;
  t.tv_sec = static_cast<time_t>(units / 10000000);
  t.tv_nsec = static_cast<long>((units % 10000000) * 100);
  return t;
}
uint64_t FromHost(const timespec& t) {
  return kEpochDifference + static_cast<uint64_t>(t.tv_sec) * 10000000 + static_cast<uint64_t>(t.tv_nsec) / 100;
}

}  // namespace

bool SetFileTimes(FileHandle file, const uint64_t* creation, const uint64_t* lastAccess, const uint64_t* lastWrite) {
  SimFile* f = Lookup(file);
  if (!f) return Fail(kErrorInvalidHandle);
  if (!(f->access & kGenericWrite)) return Fail(kErrorAccessDenied);
  timespec times[2];
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  if (lastAccess) times[0] = ToHost(*lastAccess);
  if (lastWrite) times[1] = ToHost(*lastWrite);
  if (futimens(f->fd, times) != 0) return Fail(kErrorAccessDenied);
  if (creation) sim::StoreCreationTime(f->host, *creation);
  return true;
}

bool GetFileTimes(FileHandle file, uint64_t* creation, uint64_t* lastAccess, uint64_t* lastWrite) {
  SimFile* f = Lookup(file);
  if (!f) return Fail(kErrorInvalidHandle);
  struct stat st;
  if (fstat(f->fd, &st) != 0) return Fail(kErrorInvalidHandle);
  if (lastAccess) *lastAccess = FromHost(st.st_atim);
  if (lastWrite) *lastWrite = FromHost(st.st_mtim);
  if (creation && !sim::StoredCreationTime(f->host, creation)) *creation = FromHost(st.st_mtim);
  return true;
}

bool DeletePath(const char* path) {
  sim::HostPath p;
  if (uint32_t e = sim::ResolvePath(path, &p)) return Fail(e);
  if (!p.exists) return Fail(kErrorFileNotFound);
  if (p.isDirectory) return Fail(kErrorAccessDenied);
  if (InUse(p.windows)) return Fail(kErrorSharingViolation);
  for (const SimFile& f : g_open)
    if (f.host == p.host && !(f.share & kShareDelete)) return Fail(kErrorSharingViolation);
  if (sim::StoredAttributes(p.host, false) & kAttributeReadOnly) return Fail(kErrorAccessDenied);
  std::string name;
  int folder = sim::OpenFolderOf(p, &name);
  bool removed = folder >= 0 && unlinkat(folder, name.c_str(), 0) == 0;
  if (folder >= 0) close(folder);
  if (!removed) return Fail(kErrorAccessDenied);
  sim::ForgetFile(p.host);
  return true;
}

bool MovePath(const char* from, const char* to) {
  sim::HostPath source, target;
  if (uint32_t e = sim::ResolvePath(from, &source)) return Fail(e);
  if (!source.exists) return Fail(kErrorFileNotFound);
  if (uint32_t e = sim::ResolvePath(to, &target)) return Fail(e);
  // A new name that differs only in case names the same file: Windows renames it.
  bool sameFile = target.exists && target.host == source.host;
  if (target.exists && !sameFile) return Fail(kErrorAlreadyExists);
  if (!source.isDirectory) {
    if (InUse(source.windows)) return Fail(kErrorSharingViolation);
    for (const SimFile& f : g_open)
      if (f.host == source.host && !(f.share & kShareDelete)) return Fail(kErrorSharingViolation);
  }
  std::string sourceName, targetName;
  int sourceFolder = sim::OpenFolderOf(source, &sourceName);
  int targetFolder = sim::OpenFolderOf(target, &targetName);
  sim::WindowsPath requested;
  if (sameFile && sim::ParseWindowsPath(to, &requested) == 0 && !requested.names.empty())
    targetName = requested.names.back();
  std::string host = (std::filesystem::path(target.host).parent_path() / targetName).string();
  bool renamed = sourceFolder >= 0 && targetFolder >= 0 &&
                 renameat(sourceFolder, sourceName.c_str(), targetFolder, targetName.c_str()) == 0;
  int error = errno;
  if (sourceFolder >= 0) close(sourceFolder);
  if (targetFolder >= 0) close(targetFolder);
  if (!renamed) return Fail(error == ENOENT || error == ENOTDIR ? kErrorPathNotFound : kErrorAccessDenied);
  sim::MoveFileMetadata(source.host, host);
  return true;
}

// Renaming through a handle needs SetFileInformationByHandle: the NT family from Vista on,
// unless machine.json lists it among the missing functions.
bool CanRenameOpenFiles() {
  const sim::Machine& m = sim::Current();
  for (const std::string& f : m.missingFunctions)
    if (f == "SetFileInformationByHandle") return false;
  return m.platformId == 2 && m.major >= 6;
}

uint32_t RenameAccess() { return CanRenameOpenFiles() ? kDeleteAccess : 0; }

bool RenameOpenFile(FileHandle file, const char* to) {
  if (!CanRenameOpenFiles()) return Fail(kErrorCallNotImplemented);
  SimFile* f = Lookup(file);
  if (!f) return Fail(kErrorInvalidHandle);
  if (!(f->access & kDeleteAccess)) return Fail(kErrorAccessDenied);
  const sim::HostPath& source = f->path;
  sim::HostPath target;
  if (uint32_t e = sim::ResolvePath(to, &target)) return Fail(e);
  if (target.exists) return Fail(kErrorAlreadyExists);
  if (target.windows[0] != source.windows[0]) return Fail(kErrorNotSameDevice);
  // Within one folder (the usual rename), the folder is opened once.
  auto folderOf = [](const std::string& host) { return host.substr(0, host.find_last_of('/')); };
  const bool oneFolder = folderOf(source.host) == folderOf(target.host);
  std::string sourceName, targetName;
  int sourceFolder = sim::OpenFolderOf(source, &sourceName);
  int targetFolder = oneFolder ? sourceFolder : sim::OpenFolderOf(target, &targetName);
  if (oneFolder) targetName = target.host.substr(target.host.find_last_of('/') + 1);
  bool renamed = sourceFolder >= 0 && targetFolder >= 0 &&
                 renameat(sourceFolder, sourceName.c_str(), targetFolder, targetName.c_str()) == 0;
  int error = errno;
  if (sourceFolder >= 0) close(sourceFolder);
  if (targetFolder >= 0 && !oneFolder) close(targetFolder);
  // The file is not where it was opened (another program moved it): it has no path to rename.
  if (!renamed) return Fail(error == ENOENT || error == ENOTDIR ? kErrorFileNotFound : kErrorAccessDenied);
  sim::MoveFileMetadata(source.host, target.host);
  f->host = target.host;
  f->path = target;
  f->path.exists = true;
  return true;
}

bool CopyPath(const char* from, const char* to, bool failIfExists) {
  sim::HostPath source, target;
  if (uint32_t e = sim::ResolvePath(from, &source)) return Fail(e);
  if (!source.exists) return Fail(kErrorFileNotFound);
  if (source.isDirectory) return Fail(kErrorAccessDenied);
  if (!SharingAllows(source.host, kGenericRead, kShareRead)) return Fail(kErrorSharingViolation);
  if (uint32_t e = OpenFault(source.windows)) return Fail(e);
  std::error_code sizeError;
  const uint64_t size = std::filesystem::file_size(source.host, sizeError);
  if (const sim::UnreadableFile* u = Unreadable(source.windows))
    if (u->from >= 0 && size > static_cast<uint64_t>(u->from)) return Fail(u->error);
  if (uint32_t e = sim::ResolvePath(to, &target)) return Fail(e);
  if (target.exists) {
    if (failIfExists) return Fail(kErrorFileExists);
    if (target.isDirectory) return Fail(kErrorAccessDenied);
    if (InUse(target.windows) || !SharingAllows(target.host, kGenericWrite, 0)) return Fail(kErrorSharingViolation);
    if (sim::StoredAttributes(target.host, false) & kAttributeReadOnly) return Fail(kErrorAccessDenied);
  }
  // A copy that does not fit on its drive fails, and Windows removes what it wrote of it.
  if (Room(target.windows[0], size) < size) {
    UseRoom(target.windows[0], size);
    return Fail(kErrorDiskFull);
  }
  if (uint32_t e = CopyContent(source, target)) return Fail(e);
  UseRoom(target.windows[0], size);
  sim::StoreAttributes(target.host, sim::StoredAttributes(source.host, false));
  return true;
}

uint32_t WriteAccessTest(const char* path) {
  uint32_t attributes = FileAttributes(path);
  if (attributes == kInvalidAttributes) return kErrorFileNotFound;
  return (attributes & kAttributeReadOnly) ? kErrorAccessDenied : 0;
}

uint32_t LastError() { return g_lastError; }
void SetLastError(uint32_t code) { g_lastError = code; }

// The installer is a 32-bit program: no block as large as its 2 GB of address space is ever
// given to it, whatever the host could give.
constexpr size_t kLargestBlock = 0x7FFFFFFF;

void* MemAlloc(size_t size) {
  if (size >= kLargestBlock) return nullptr;
  void* block = calloc(1, size ? size : 1);
  if (block) g_blocks.insert(block);
  return block;
}

void MemFree(void* block) {
  g_blocks.erase(block);
  free(block);
}
void MemCompact() {}

}  // namespace plat

namespace sim {

size_t OpenFileCount() { return plat::g_open.size(); }

void EndProgram() {
  EndStartedPrograms();
  for (plat::SimFile& f : plat::g_open) close(f.fd);
  plat::g_open.clear();
  for (void* block : plat::g_blocks) free(block);
  plat::g_blocks.clear();
}

}  // namespace sim

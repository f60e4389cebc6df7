// Version resources and shared-file folders on the simulated machine: the PE file on the
// machine's drive is read through its file layer.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/paths.h"
#include "platform/sim/pe_resources.h"
#include "platform/version.h"

namespace plat {

namespace {

// Opens the file on the machine and hands its reader and size to use; false when the file
// cannot be opened or its size read.
bool WithFile(const char* path, const std::function<bool(const sim::ReadAt&, uint64_t)>& use) {
  FileHandle file = FileOpen(path, kGenericRead, kShareRead | kShareWrite, kOpenExistingDisposition);
  if (file == InvalidFile()) return false;
  uint64_t size = 0;
  bool done = FileSeek(file, 0, kFileEnd, &size);
  sim::ReadAt read = [file](uint64_t offset, void* buffer, uint32_t length) {
    uint64_t position;
    uint32_t got;
    return FileSeek(file, static_cast<int64_t>(offset), kFileBegin, &position) &&
           FileRead(file, buffer, length, &got) && got == length;
  };
  done = done && use(read, size);
  FileClose(file);
  return done;
}

bool VersionBlock(const char* path, std::vector<uint8_t>* block) {
  return WithFile(path, [block](const sim::ReadAt& read, uint64_t size) { return sim::ReadVersionResource(read, size, block); });
}

std::string FolderText(const std::string& folder) {
  std::string text = folder;
  while (text.size() > 3 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  return text;
}

bool SameFolder(const std::string& a, const std::string& b) {
  sim::WindowsPath pa, pb;
  if (sim::ParseWindowsPath(a, &pa) == 0 && sim::ParseWindowsPath(b, &pb) == 0) return sim::SameName(pa.Text(), pb.Text());
  return sim::SameName(FolderText(a), FolderText(b));
}

std::string Joined(const std::string& folder, const char* name) {
  std::string base = FolderText(folder);  // a drive's root keeps its backslash
  return base + (base.empty() || base.back() == '\\' ? "" : "\\") + name;
}

bool FileIn(const std::string& folder, const char* name) {
  sim::HostPath p;
  return !folder.empty() && sim::ResolvePath(Joined(folder, name), &p) == 0 && p.exists && !p.isDirectory;
}

// Another program holds the file, or one of ours has it open: it cannot be had exclusively.
bool InUse(const std::string& path) {
  FileHandle file = FileOpen(path.c_str(), kGenericRead | kGenericWrite, 0, kOpenExistingDisposition);
  if (file == InvalidFile()) return LastError() == kErrorSharingViolation;
  FileClose(file);
  return false;
}

std::string Folder(uint32_t (*query)(char*, uint32_t)) {
  char buffer[kMaxPath];
  uint32_t n = query(buffer, sizeof buffer);
  return n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// Copies the folder as far as the buffer allows; the length becomes the size it needs.
bool GiveFolder(const std::string& folder, char* buffer, uint32_t* length) {
  if (!buffer || !length) return true;
  uint32_t needed = static_cast<uint32_t>(folder.size() + 1);
  if (*length > 0) {
    size_t n = folder.size() < *length - 1 ? folder.size() : *length - 1;
    memcpy(buffer, folder.data(), n);
    buffer[n] = 0;
  }
  bool fits = *length >= needed;
  *length = needed;
  return fits;
}

}  // namespace

bool FileVersion(const char* path, uint32_t* versionMs, uint32_t* versionLs) {
  std::vector<uint8_t> block;
  return VersionBlock(path, &block) && sim::BlockFileVersion(block, versionMs, versionLs);
}

bool FileLanguage(const char* path, uint16_t* language) {
  std::vector<uint8_t> block;
  return VersionBlock(path, &block) && sim::BlockLanguage(block, language);
}

DialogSearch FindDialogResource(const char* path, uint16_t id) {
  constexpr uint32_t kDialogType = 5;  // RT_DIALOG
  sim::ResourceLookup lookup = sim::ResourceLookup::kNotAnImage;
  WithFile(path, [&](const sim::ReadAt& read, uint64_t size) {
    lookup = sim::FindResourceById(read, size, kDialogType, id);
    return true;
  });
  switch (lookup) {
    case sim::ResourceLookup::kFound: return DialogSearch::kFound;
    case sim::ResourceLookup::kMissing: return DialogSearch::kMissing;
    default: return DialogSearch::kNotLoadable;
  }
}

// A shared file belongs in the system folder, any other in the application's folder. The copy
// there now is looked for in that folder first, then in the Windows and system folders and the
// application's folder.
uint32_t FindFileFolders(uint32_t flags, const char* fileName, const char* windowsFolder, const char* applicationFolder,
                         char* current, uint32_t* currentLength, char* destination, uint32_t* destinationLength) {
  std::string windows = windowsFolder && *windowsFolder ? windowsFolder : Folder(WindowsFolder);
  std::string system = Folder(SystemFolder);
  std::string application = applicationFolder ? applicationFolder : "";
  bool shared = (flags & kVfffIsSharedFile) != 0;
  std::string target = shared ? system : application;
  std::string found;
  if (fileName && *fileName) {
    const std::string* order[] = {&target, &windows, &system, &application};
    for (const std::string* folder : order) {
      if (!FileIn(*folder, fileName)) continue;
      found = *folder;
      break;
    }
  }
  uint32_t result = 0;
  if (!found.empty() && !SameFolder(found, target)) result |= kVffCurNeDest;
  if (!found.empty() && InUse(Joined(found, fileName))) result |= kVffFileInUse;
  if (!GiveFolder(found, current, currentLength)) result |= kVffBuffTooSmall;
  if (!GiveFolder(target, destination, destinationLength)) result |= kVffBuffTooSmall;
  return result;
}

}  // namespace plat

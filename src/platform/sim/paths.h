// Windows paths on the simulated machine: each drive is a host folder, names are matched
// without regard to case and keep the case they were created with.
#pragma once
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace sim {

// A Windows path taken apart: the drive and the names below its root, with "." and ".."
// applied and trailing dots and blanks of each name removed, as Windows does.
struct WindowsPath {
  char drive;
  std::vector<std::string> names;
  std::string Text() const;  // "C:\a\b"
};

// 0, or the Windows error for a path that cannot name a file (bad characters, unknown form).
uint32_t ParseWindowsPath(const std::string& path, WindowsPath* out);

struct HostPath {
  std::string host;      // where the file is, or would be created
  std::string windows;   // the Windows path with the case of the names on disk
  bool exists;
  bool isDirectory;
};

// 0, or kErrorPathNotFound when a folder on the way is missing (or the drive is unknown),
// kErrorInvalidName for bad names. A missing last name is not an error: exists is false.
uint32_t ResolvePath(const std::string& path, HostPath* out);

// Creates the folder named by a Windows path and the folders above it, as they are missing.
// 0, or the Windows error.
uint32_t CreateFolders(const std::string& path);

// The Windows path of a host file that lies on one of the machine's drives; empty otherwise.
std::string WindowsPathOfHostFile(const std::string& hostFile);

// The 8.3 name of an entry of a host folder: the name itself when it already is one, else the
// first six characters of its base, "~" and a number counting the entries that share them,
// and the first three of its extension, in capitals.
std::string ShortNameOf(const std::string& hostFolder, const std::string& name);

// Case-insensitive match of a name against a pattern with * and ?, as FindFirstFileA matches.
bool MatchesPattern(const std::string& name, const std::string& pattern);
bool SameName(const std::string& a, const std::string& b);

}  // namespace sim

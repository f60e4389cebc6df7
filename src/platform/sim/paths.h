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
  size_t driveLength;    // host begins with the drive's folder, this many characters long
};

// 0, or kErrorPathNotFound when a folder on the way is missing (or the drive is unknown),
// kErrorInvalidName for bad names. A missing last name is not an error: exists is false.
// Nothing below a drive's folder is reached through a symbolic link (the drive's folder itself
// may be one): a link on the way or as the last name gives kErrorAccessDenied, with out->host
// naming that link.
uint32_t ResolvePath(const std::string& path, HostPath* out);

// Opens the host file or folder of a resolved path with open's flags and mode, following no
// symbolic link below its drive's folder, even one put there after the path was resolved.
// The descriptor, or -1 with errno set as open sets it (ELOOP or ENOTDIR for a link).
int OpenBelowDrive(const HostPath& path, int flags, unsigned mode = 0);

// The folder that holds the file of a resolved path, opened as OpenBelowDrive opens it (for the
// calls that take a folder and a name: mkdirat, unlinkat, renameat), and the file's name in it.
// -1 with errno EACCES for a drive's root, which no folder of the drive holds.
int OpenFolderOf(const HostPath& path, std::string* name);

// Creates the folder of a resolved path (the folder that holds it must exist), as OpenFolderOf
// reaches it: 0, kErrorAlreadyExists, kErrorDiskFull or kErrorAccessDenied.
uint32_t MakeFolder(const HostPath& path);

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

// The checks before an installation: the required file, the destination folder and its free
// space, and files that must not be in use.
#pragma once
#include <stdint.h>

struct PrecheckState {
  bool requiredFilePassed;
  bool destinationPassed;
  bool readOnlyWarning;  // an existing file to replace is read-only
};
extern PrecheckState g_prechecks;
void ResetPrechecks();

// Free space values of GetFreeDiskSpace besides a number of KB.
constexpr uint32_t kFreeSpaceUnknown = 0xFFFFFFFFu;
constexpr uint32_t kFreeSpaceHuge = 0xFFFFFFFEu;  // 4 TB or more

// CheckDiskSpace's result bits.
constexpr uint32_t kSpaceTooLittle = 0x1;
constexpr uint32_t kSpaceFileInUse = 0x2;

// True to go on: the setup header's required file exists (or, after ":!:", does not).
bool CheckRequiredFile();

// Makes the installation folder a full path, creating it when the user agrees: 0 (it then ends
// in a backslash), 5 (not a valid folder) or -1 (the user declined to create it).
int32_t ValidateDestination();

// The space the active language's files need against the free space of the installation
// folder's drive, and files that must not be in use. Also sets the read-only warning and keeps
// existing fonts on uninstall.
uint32_t CheckDiskSpace();

// Free KB of the drive or share of path; kFreeSpaceUnknown or kFreeSpaceHuge. clusterKb (when
// given) receives the cluster size in KB, rounded up (1 when unknown).
uint32_t GetFreeDiskSpace(const char* path, uint32_t* clusterKb);

// Creates every folder of path up to its last backslash and enters the last: 0, 1 when a folder
// cannot be created or entered, -1 when memory runs out.
int CreateFolderPath(const char* path);
// Whether the folder of the full path (up to its last backslash) is the current folder, as
// CreateFolderPath leaves it; asking makes no file system call. Windows lets no program remove
// a process's current folder, so it is there.
bool InCurrentFolder(const char* path);

void SetStatusSubject(const char* text);

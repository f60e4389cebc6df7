// The file installation loop: one entry of the active file list per step, each written under a
// temporary name beside its destination, checked, and put in place.
#pragma once
#include <stdint.h>

// Handles the next entry that needs work: true when the caller should pump messages and call
// again; false when the list is finished or the installation stopped (install status set, or
// the page result is Cancel).
bool InstallStep();

// Puts the files kept under temporary names (result 502) in place after the loop, once the
// installation succeeded.
void CompleteDeferredFiles();

// A file whose size or checksum does not match: true to keep it (option R, or the user says
// Yes); otherwise status 21 with the destination path and false.
bool ConfirmDataError();

// Copies the file name from the setup program's folder to target: true on success; otherwise
// status 1000 with the system's error and the name as subject.
bool CopyFromSourceFolder(const char* target, const char* setupProgramPath, const char* name);

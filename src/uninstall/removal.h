// The removal of what a checked uninstall log records, in this order: the installed files (the
// shared ones only when no other product counts them any more), the folder entries among them,
// the shortcuts with the folders made for them, the registry keys, the folders to remove, and
// last the uninstaller's own file and folder.
#pragma once
#include <stdint.h>

#include "uninstall/log_reader.h"
#include "uninstall/uninstaller.h"

// What the removal left behind.
struct RemovalOutcome {
  bool leftOver;   // something recorded is still there (kept by an answer, unsound, not removable)
  bool atRestart;  // something is deleted only at the next start of Windows
};

// Removes everything log records. programPath is the uninstaller's own file: relative folders of
// the log lie below its folder. Silent runs ask nothing: a write-protected file and a shared file
// no longer counted are removed, a file in use is deleted at the next restart. Not silent:
// questions go through ShowMessage with the log's texts.
//
// A write-protected file asks text 9 with Yes, No and Cancel (the user port shows the standard
// buttons only): Yes removes it, No keeps it, Cancel keeps it and every further write-protected
// file without asking again. A file that cannot be deleted asks text 15 with Retry and Cancel;
// Cancel leaves it to the next restart.
//
// The uninstaller's own file (and its folder, which Windows deletes at the restart only if it is
// empty by then) is scheduled for deletion at the next restart unless fromInstaller: then the
// installer that started it deletes it. Neither counts as left over, nor does a recorded folder
// that holds nothing but the uninstaller's own file: they can only go once the uninstaller has
// ended.
void RemoveRecorded(const UninstallLog& log, const char* programPath, const UninstallOptions& options,
                    RemovalOutcome* outcome);

// Shows text index of the log's texts (its first %s filled with subject) with the message box type;
// the answer. A text the log lacks or leaves empty is not shown: the answer is then Yes (Retry,
// OK), as an empty question counts as Yes.
int AskLogText(const UninstallLog& log, uint32_t index, const char* subject, uint32_t type);

// The exit code for an outcome: kUninstallDone, kUninstallLeftOver or kUninstallAtRestart.
int ExitCodeOf(const RemovalOutcome& outcome);

// The removal of an earlier installation of the product before a new one copies its files: the
// earlier installation's own uninstaller, found through its uninstall registration, is started
// and waited for, and its file deleted afterwards. Nothing here reports a failure: what cannot be
// done is skipped and counts as nothing removed.
#pragma once
#include <stddef.h>

// Removes the earlier installations of every language of the package but the active one, in
// index order. The result of the last language looked at (true: its uninstaller was started).
// Nothing happens in preview mode.
bool RemoveOtherLanguages();
// Removes the earlier installation of the active language; nothing in preview mode. True when
// its uninstaller was started.
bool RemoveActiveLanguage();
// Removes the earlier installation of language (other: on behalf of another language's
// installation). True when the old uninstaller was started.
bool RemovePrevious(int language, bool other);

// The longest own arguments of a registered command passed on to the old uninstaller.
constexpr size_t kMaxOwnArguments = 252;

// Splits a registered uninstall command into the uninstaller's path and its own arguments:
// - a command in double quotes names the text up to the closing quote (all of the rest when
//   there is none); the rest, after its leading blanks, are the own arguments;
// - an unquoted command that names an existing file is the path as a whole; otherwise the
//   first ".exe " (or else ".EXE ") ends the path after the four letters, and the rest after
//   the blanks are the own arguments; without either the whole command is the path.
// False when the path or the arguments do not fit their buffers (nothing is cut short).
bool SplitUninstallCommand(const char* command, char* path, size_t pathCapacity, char* arguments,
                           size_t argumentsCapacity);

// The plain-text log of a run started with /LOG=<file>: one line per action of the
// installation (each file with its result, each registry and INI entry, each shortcut, each
// program started, the questions answered in a quiet run, the final status). The engine asks
// InstallLogOpen() before it composes a line, so a run without /LOG= writes and formats nothing.
#pragma once
#include <initializer_list>
#include <stdint.h>

#include "platform/types.h"

struct InstallLog {
  plat::FileHandle file;  // InvalidFile() while no log is open
};

extern InstallLog g_installLog;

inline bool InstallLogOpen() { return g_installLog.file != plat::InvalidFile(); }

// Creates the log file (an existing one is emptied). False when it cannot be created.
bool OpenInstallLog(const char* path);
// Closes the log; safe to call when none is open.
void CloseInstallLog();

// Writes one line: the pieces one after the other (null pieces are left out), then CR LF. A
// line break inside a piece is written as a blank, so one action stays on one line. A write
// that fails is passed over: the log never stops an installation.
void LogLine(std::initializer_list<const char*> pieces);

// The name of a registry root key value (0x80000002: "HKEY_LOCAL_MACHINE"), for log lines.
const char* RootKeyName(uint32_t rootKey);

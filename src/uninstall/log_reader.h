// The uninstall log as the uninstaller reads it: located behind the image in its own file's
// bytes, checked whole before anything is removed, then walked record by record and item by
// item. Nothing here touches a file: every function works on bytes the caller read. The
// layout is format.h's uninstall_log.
#pragma once
#include <stdint.h>

// A counted string of the log: its bytes inside the log, not NUL-terminated (they may hold a NUL,
// which makes the text unsound as a path or name).
struct LogText {
  const uint8_t* bytes;
  uint16_t length;
};

// One record in the log framing; payload points into the log.
struct LogRecord {
  uint16_t type;
  uint16_t flags;
  const uint8_t* payload;
  uint32_t length;
};

struct LogFileRecord {
  LogText folder;
  LogText name;
  uint8_t flags;  // uninstall_log::kFile* bits
};

struct LogShortcutRecord {
  uint8_t depth;
  LogText folder;
  LogText actualFolder;  // empty unless the system stored the shortcut elsewhere
  LogText name;
};

struct LogRegistryKey {
  uint32_t root;  // a predefined root key value (0x80000001, 0x80000002, ...)
  LogText key;
};

// Results of reading the log.
enum LogReadResult {
  kLogSound = 0,
  kLogBadImage = 1,  // the PE headers are missing, cut short or point past the file
  kLogDamaged = 2,   // a record, count or string runs past its bounds, or the log is cut short
};

struct UninstallLog {
  const uint8_t* data;  // the whole file
  uint32_t size;
  uint32_t start;        // the end of the image: the first record's offset
  bool hasTexts;         // the first record is a whole texts record (also in a damaged log)
  LogRecord texts;
  uint32_t fileRecords;  // the file records of every installation together
};

// The end of the image whose file bytes are given: the end of the section whose raw data ends
// last, from the PE headers. kLogBadImage when a header or section lies outside the bytes.
int FindLogStart(const uint8_t* file, uint32_t size, uint32_t* start);

// Locates and checks the whole log: the first record is the texts record, every record lies
// inside the file, every count and counted string of the files, shortcuts and registry keys
// records and every text of the folders record lies inside its record and fills it exactly, and
// the file ends in a terminator. Several installations may follow one another, each ending in a
// terminator (complete or not). The options record (4666) is not looked at: the uninstaller has
// no use for its values. log->hasTexts is set whenever the texts record can be read, even when
// the rest is damaged.
int ReadUninstallLog(const uint8_t* file, uint32_t size, UninstallLog* log);

// Text index of the texts record; false when the log has no texts or fewer texts.
bool GetLogText(const UninstallLog& log, uint32_t index, LogText* text);

// The records of a checked log in order, terminators left out.
struct LogWalk {
  const UninstallLog* log;
  uint32_t at;
};
void BeginLog(const UninstallLog& log, LogWalk* walk);
bool NextLogRecord(LogWalk* walk, LogRecord* record);

// The items of one record. For the files, shortcuts and registry keys records the walk reads
// their count first (false when it does not fit); the folders record has no count.
struct LogItemWalk {
  const uint8_t* payload;
  uint32_t length;
  uint32_t at;
  uint32_t left;  // items still to read (counted records)
  bool ended;     // the folders record's empty text was read
  bool counted;   // the record starts with its item count (all but the folders record)
};
bool BeginItems(const LogRecord& record, LogItemWalk* walk);
// Moves the log walk on to the next record of that type and begins its items: false after the
// last one. A record whose items cannot begin is passed over.
bool NextItemsOfType(LogWalk* walk, uint16_t type, LogItemWalk* items);
// Each gives the next item, false after the last one or when the item does not fit.
bool NextFileRecord(LogItemWalk* walk, LogFileRecord* file);
bool NextShortcutRecord(LogItemWalk* walk, LogShortcutRecord* shortcut);
bool NextRegistryKey(LogItemWalk* walk, LogRegistryKey* key);
// A folder of the folders record: a NUL-terminated text (the NUL left out of the length).
bool NextFolderText(LogItemWalk* walk, LogText* folder);
// True when a walk read every item and reached the end of its record exactly.
bool ItemsEndedExactly(const LogItemWalk& walk);

// Path checks. A sound folder is absolute with a drive letter ("C:", "C:\", "C:\Dir\Sub") or
// relative to the uninstaller's own folder ("." or ".\Sub\Dir"); none of its names is empty, made
// of dots and spaces only (".", ".."), a device name (CON, NUL, AUX, PRN, COM1-9, LPT1-9, with or
// without an extension) or holds a control character, '/' or one of < > : " | ? *. So no "\\?\"
// or "\\.\" path and no way out of the folder it names. A sound name is one such name.
bool IsSoundLogFolder(const uint8_t* text, uint32_t length);
bool IsSoundLogName(const uint8_t* text, uint32_t length);

// The full folder a sound folder text names: a relative one below ownFolder (the uninstaller's
// folder, with or without its trailing backslash), without a trailing backslash unless it is a
// drive root. False when the text is unsound or the result does not fit capacity.
bool ResolveLogFolder(const LogText& folder, const char* ownFolder, char* out, uint32_t capacity);
// The full path of a name in a sound folder text; false when either is unsound or it does not fit.
// An empty name names the folder itself: the installer records a folder entry that way.
bool ResolveLogPath(const LogText& folder, const LogText& name, const char* ownFolder, char* out, uint32_t capacity);

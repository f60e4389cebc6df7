// Fonts, COM servers and type libraries of installed files: what the system must be told about
// them once they are in place.
#pragma once
#include <stdint.h>

#include "package/file_list.h"

// The room ReadFontName needs: a full name of at most 519 bytes and its NUL.
constexpr uint32_t kFontNameSize = 520;

// The full name of the TrueType font at path (the last Macintosh-platform "full font name"
// record of its "name" table) into name (kFontNameSize bytes). An empty name when the file
// cannot be read, has no "name" table among its first 40 tables, or is cut short or points
// past its end anywhere on the way.
void ReadFontName(const char* path, char* name);

// Adds the font at the destination (the shared path buffer) to the system, enters it in the
// registry under its full name and tells the running programs.
void InstallFont(const FileEntry& entry);
// Takes the font at the destination out of the system and the registry before it is replaced.
void RemoveFont(const FileEntry& entry);

// Registers the installed file at the destination (the shared path buffer) as its registration
// kind asks: a COM server, a registry script or a type library. pendingFile is the temporary
// file that replaces the destination at the next restart (entry result 500), null otherwise.
// A file that only takes its place at the restart is registered then, by a run-once command.
// False only when that command cannot be stored.
bool RegisterEntry(const FileEntry& entry, const char* pendingFile);
// Registers (or unregisters) the COM server at path: with the system's regsvr32 on Windows
// Vista and later, through its own entry point before Vista or when regsvr32 does not start.
// False when neither could be tried (whether the server succeeded is not known).
bool RegisterServer(const char* path, bool unregister);

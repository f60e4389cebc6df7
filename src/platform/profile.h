// Profile (INI) files, with the behaviour of GetPrivateProfileStringA and
// WritePrivateProfileStringA: sections and keys are matched without regard to case; a file
// named without a folder lies in the Windows folder.
#pragma once
#include "platform/types.h"

namespace plat {

// GetPrivateProfileStringA: the characters copied, without the terminator. A missing file,
// section or key gives the default (null: empty). A null section lists the section names and
// a null key the key names of the section, each NUL-terminated, the list ended by a second NUL.
uint32_t ProfileGetString(const char* section, const char* key, const char* defaultText, char* buffer,
                          uint32_t capacity, const char* file);

// WritePrivateProfileStringA: creates the file and the section as needed. A null value deletes
// the key, a null key the section; all three null flushes the cached files (true). False with
// LastError() when the file cannot be written.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file);

}  // namespace plat

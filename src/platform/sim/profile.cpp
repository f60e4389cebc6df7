// Profile (INI) files on the simulated machine: ordinary files on its drives, read and written
// through the machine's file layer, so its sharing rules and files in use apply.
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/sim/ini_text.h"

namespace plat {

namespace {

// A file named without a folder lies in the Windows folder; no name at all means win.ini.
std::string IniPath(const char* file) {
  std::string name = file ? file : "win.ini";
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  char folder[kMaxPath];
  uint32_t n = WindowsFolder(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return name;
  return std::string(folder, n) + "\\" + name;
}

// 0 with the file's bytes (none when it does not exist), or the error that kept it from being read.
uint32_t ReadIni(const std::string& path, std::string* bytes) {
  bytes->clear();
  FileHandle file = FileOpen(path.c_str(), kGenericRead, kShareRead | kShareWrite, kOpenExistingDisposition);
  if (file == InvalidFile()) return LastError() == kErrorFileNotFound ? 0 : LastError();
  char block[4096];
  uint32_t done = 0;
  bool ok;
  while ((ok = FileRead(file, block, sizeof block, &done)) && done > 0) bytes->append(block, done);
  uint32_t error = ok ? 0 : LastError();
  FileClose(file);
  return error;
}

bool WriteIni(const std::string& path, const std::string& bytes) {
  FileHandle file = FileOpen(path.c_str(), kGenericWrite, kShareRead, kCreateAlwaysDisposition);
  if (file == InvalidFile()) return false;
  uint32_t done = 0;
  bool ok = FileWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &done) && done == bytes.size();
  uint32_t error = LastError();
  FileClose(file);
  SetLastError(ok ? kErrorSuccess : error);
  return ok;
}

// A value in matching single or double quotes loses them.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// The text cut to capacity - 1 characters and terminated; the characters copied.
uint32_t CopyText(const std::string& text, char* buffer, uint32_t capacity) {
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<uint32_t>(n);
}

// Names each followed by a NUL, the list by a second NUL. When they do not fit, the list is cut
// at capacity - 2 characters and still ends in two NULs; the count then is capacity - 2.
uint32_t CopyList(const std::vector<std::string>& names, char* buffer, uint32_t capacity) {
  std::string list;
  for (const std::string& n : names) list.append(n).push_back('\0');
  if (capacity < 2) {
    buffer[0] = 0;
    return 0;
  }
  if (list.size() < capacity) {
    memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = 0;
    if (list.empty()) buffer[1] = 0;
    return static_cast<uint32_t>(list.size());
  }
  memcpy(buffer, list.data(), capacity - 2);
  buffer[capacity - 2] = 0;
  buffer[capacity - 1] = 0;
  return capacity - 2;
}

// The default without its trailing blanks.
std::string DefaultText(const char* defaultText) {
  std::string text = defaultText ? defaultText : "";
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Names that would not read back as written: line breaks anywhere, '=' or a leading ';' or '['
// in a key, ']' in a section.
bool Writable(const std::string& section, const char* key, const char* value) {
  if (section.empty() || section.find_first_of("\r\n]") != std::string::npos) return false;
  if (!key) return true;
  std::string k = sim::TrimBlanks(key);
  if (k.empty() || k.find_first_of("\r\n=") != std::string::npos || k[0] == ';' || k[0] == '[') return false;
  return !value || strpbrk(value, "\r\n") == nullptr;
}

}  // namespace

uint32_t ProfileGetString(const char* section, const char* key, const char* defaultText, char* buffer,
                          uint32_t capacity, const char* file) {
  if (!buffer || capacity == 0) return 0;
  std::string bytes;
  if (ReadIni(IniPath(file), &bytes) != 0) bytes.clear();  // an unreadable file reads as an empty one
  sim::IniText ini(bytes);
  if (!section) return CopyList(ini.SectionNames(), buffer, capacity);
  std::string s = sim::TrimBlanks(section);
  if (!key) {
    std::vector<std::string> names;
    if (!s.empty() && ini.KeyNames(s, &names) && !names.empty()) return CopyList(names, buffer, capacity);
    return CopyText(DefaultText(defaultText), buffer, capacity);
  }
  std::string k = sim::TrimBlanks(key), value;
  if (!s.empty() && !k.empty() && ini.Value(s, k, &value)) return CopyText(Unquoted(value), buffer, capacity);
  return CopyText(DefaultText(defaultText), buffer, capacity);
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
  if (!section && !key && !value) return true;  // the flush: nothing is cached here
  if (!section) {
    SetLastError(kErrorFileNotFound);
    return false;
  }
  std::string s = sim::TrimBlanks(section);
  if (!Writable(s, key, value)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  std::string path = IniPath(file), bytes;
  if (uint32_t error = ReadIni(path, &bytes)) {
    SetLastError(error);
    return false;
  }
  sim::IniText ini(bytes);
  if (!key) {
    if (!ini.DeleteSection(s)) return true;
  } else if (!value) {
    if (!ini.DeleteKey(s, sim::TrimBlanks(key))) return true;
  } else {
    ini.Set(s, sim::TrimBlanks(key), value);
  }
  return WriteIni(path, ini.Bytes());
}

}  // namespace plat

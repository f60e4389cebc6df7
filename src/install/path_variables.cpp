/*
 * Replaces #Name# tokens in a text with folder paths, the installation or setup folder, or the
 * local date. ExpandVariables looks for pairs of '#' signs and passes each token, with both signs,
 * to ExpandVariable. ExpandVariable asks Evaluate for the value and drops any trailing backslash.
 * The result is gathered in heap scratch memory, and its full length is counted even past what
 * fits. Evaluate tries the shell folder first and, on failure, falls back to registry values,
 * paths cut from the application data folder, or the Windows folder plus a tail chosen by
 * g_startup.ntFamily.
 */
#include "install/path_variables.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace {

constexpr uint32_t kTokenRoom = plat::kMaxPath;
const char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// Reads a text value of the CurrentVersion key into value (260 bytes); false when the key or
// value cannot be read or the value does not fit with its terminator.
bool ReadCurrentVersionValue(const char* name, bool view64, char* value) {
  plat::RegistryKey key;
  // The 64-bit view flag lets a 32-bit process read the native ProgramFilesDir instead of the
  // redirected one.
  uint32_t access = plat::kKeyRead | (view64 ? plat::kKeyWow64_64Key : 0);
  if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), kCurrentVersionKey, access, &key) != 0) return false;
  char data[kTokenRoom];
  uint32_t size = sizeof data, type = 0;
  uint32_t result = plat::RegistryQueryValue(key, name, &type, data, &size);
  plat::RegistryCloseKey(key);
  if (result != 0) return false;
  // An empty value (size 0) is accepted as an empty string. A full buffer with no NUL is refused
  // because no byte is left for one.
  if (size == 0 || data[size - 1] != 0) {  // stored without its terminator
    if (size >= sizeof data) return false;
    data[size] = 0;
  }
  CopyText(value, data, kTokenRoom);
  return true;
}

// Windows folder + tail.
void WindowsFolderPlus(char* value, const char* tail) {
  // A failed lookup starts from an empty string rather than whatever the call left in value.
  if (!plat::WindowsFolder(value, kTokenRoom)) value[0] = 0;
  AppendBackslash(value, kTokenRoom);
  size_t n = strlen(value);
  CopyText(value + n, tail, kTokenRoom - n);
}

// The folder that holds the user profiles (application data cut twice at a backslash) + tail.
bool ProfilesRootPlus(char* value, const char* tail) {
  char folder[kTokenRoom];
  if (!GetSpecialFolderPath(folder, plat::kCsidlAppData)) return false;
  // C:\Docs\User\Application Data loses two components and becomes C:\Docs, so the tails passed in
  // start with a backslash.
  for (int i = 0; i < 2; ++i) {
    char* cut = strrchr(folder, '\\');
    if (!cut) return false;
    *cut = 0;
  }
  size_t n = strlen(folder);
  CopyText(folder + n, tail, sizeof folder - n);
  CopyText(value, folder, kTokenRoom);
  return true;
}

// The shell folder, else on the NT family the profiles root + ntTail, then the Windows folder +
// ntWindowsTail; on the 9x family the Windows folder + tail9x.
void CommonFolder(char* value, int csidl, const char* ntTail, const char* ntWindowsTail, const char* tail9x) {
  // A csidl of -1 always fails here, because GetSpecialFolderPath rejects negative values, so
  // control goes straight to the fallbacks.
  if (GetSpecialFolderPath(value, csidl)) return;
  if (!g_startup.ntFamily) return WindowsFolderPlus(value, tail9x);
  if (!ProfilesRootPlus(value, ntTail)) WindowsFolderPlus(value, ntWindowsTail);
}

void DateNumber(char* value, uint32_t number) { FormatWithNumber(value, kTokenRoom, "%d", static_cast<int32_t>(number)); }

void CutAtLastBackslash(char* path) {
  char* cut = strrchr(path, '\\');
  if (cut) *cut = 0;
}

// Evaluates the variable named by token; false leaves the token unchanged.
bool Evaluate(const char* token, char* value) {
  // Names match without regard to case and include both '#' signs, as ExpandVariables passes them.
  auto is = [token](const char* name) { return SameTextIgnoringCase(token, name); };
  bool nt = g_startup.ntFamily;
  // These three, #CommonFiles#, both Program Files names, #MyDocuments#, #Desktop# and #UserDir#
  // on 9x can return false. Every other name yields some value.
  if (is("#Windows#")) return plat::WindowsFolder(value, kTokenRoom) != 0;
  if (is("#System#")) return plat::SystemFolder(value, kTokenRoom) != 0;
  if (is("#TempDir#")) return plat::TempFolder(value, kTokenRoom) != 0;
  if (is("#CommonFiles#")) {
    if (ReadCurrentVersionValue("CommonFilesDir", false, value)) return true;
    if (!ReadCurrentVersionValue("ProgramFilesDir", false, value)) return false;
    AppendBackslash(value, kTokenRoom);
    size_t n = strlen(value);
    CopyText(value + n, "Common Files", kTokenRoom - n);
    return true;
  }
  if (is("#Program Files#")) return ReadCurrentVersionValue("ProgramFilesDir", false, value);
  if (is("#Program Files (x64)#")) return ReadCurrentVersionValue("ProgramFilesDir", true, value);
  if (is("#MyDocuments#")) return GetSpecialFolderPath(value, plat::kCsidlPersonal);
  if (is("#Desktop#")) return GetSpecialFolderPath(value, plat::kCsidlDesktopDirectory);
  // This branch always succeeds: on failure it builds a folder below the Windows folder, with a
  // per-user profile path on NT.
  if (is("#AppData#")) {
    if (!GetSpecialFolderPath(value, plat::kCsidlAppData))
      WindowsFolderPlus(value, nt ? "Profiles\\Administrator\\Application Data" : "Application Data");
    return true;
  }
  if (is("#LocalAppData#")) {
    if (GetSpecialFolderPath(value, plat::kCsidlLocalAppData)) return true;
    if (!nt) return WindowsFolderPlus(value, "Application Data"), true;
    char appData[kTokenRoom];
    // The last component is swapped: C:\Docs\User\Application Data becomes C:\Docs\User\Local
    // Settings\Application Data.
    char* cut = GetSpecialFolderPath(appData, plat::kCsidlAppData) ? strrchr(appData, '\\') : nullptr;
    if (cut) {
      CopyText(cut, "\\Local Settings\\Application Data", sizeof appData - static_cast<size_t>(cut - appData));
      CopyText(value, appData, kTokenRoom);
    } else {
      WindowsFolderPlus(value, "Profiles\\Administrator\\Local Settings\\Application Data");
    }
    return true;
  }
  if (is("#AllUsersAppData#"))
    return CommonFolder(value, plat::kCsidlCommonAppData, "\\All Users\\Application Data",
                        "Profiles\\All Users\\Application Data", "All Users\\Application Data"), true;
  if (is("#AllUsersDocuments#"))
    return CommonFolder(value, plat::kCsidlCommonDocuments, "\\All Users\\Documents", "Profiles\\All Users\\Documents",
                        "All Users\\Documents"), true;
  if (is("#AllUsersDesktop#"))
    return CommonFolder(value, plat::kCsidlCommonDesktopDirectory, "\\All Users\\Desktop",
                        "Profiles\\All Users\\Desktop", "All Users\\Desktop"), true;
  if (is("#UserDir#")) {
    if (GetSpecialFolderPath(value, plat::kCsidlProfile)) return true;
    if (!nt) return plat::WindowsFolder(value, kTokenRoom) != 0;
    if (!GetSpecialFolderPath(value, plat::kCsidlAppData) || !strrchr(value, '\\')) CopyText(value, "c:\\", kTokenRoom);
    else CutAtLastBackslash(value);
    return true;
  }
  if (is("#AllUsersDir#")) {
    if (GetSpecialFolderPath(value, plat::kCsidlCommonDocuments)) {
      char* cut = strrchr(value, '\\');
      if (!cut) CopyText(value, "c:\\", kTokenRoom);
      else if (cut > value && cut[-1] == ':') cut[1] = 0;  // the drive root keeps its backslash
      else *cut = 0;
      return true;
    }
    return CommonFolder(value, -1, "\\All Users", "Profiles\\All Users", "All Users"), true;
  }
  if (is("#InstallDir#")) return CopyText(value, g_text.installFolder, kTokenRoom), true;
  if (is("#SourceDir#")) {
    CopyText(value, g_text.setupProgramPath, kTokenRoom);
    CutAtLastBackslash(value);
    return true;
  }
  plat::LocalTime now;
  // All four names are tested before the clock is read, so other tokens never query the time.
  bool date = is("#Date#"), year = is("#Year#"), month = is("#Month#"), day = is("#Day#");
  if (date || year || month || day) {
    plat::GetLocalTimeNow(&now);
    // Month 3 and day 7 give a number ending in 0307. The single fields are printed without
    // padding.
    DateNumber(value, date ? now.year * 10000u + now.month * 100u + now.day : year ? now.year : month ? now.month : now.day);
    return true;
  }
  value[0] = 0;  // not a variable: the token vanishes
  return true;
}

// The expanded text, kept up to the scratch area's size and counted whole.
struct Scratch {
  char* text;
  // Stays at most kExpansionScratchSize - 1, so the final NUL always fits.
  uint32_t kept;
  // Counts even after text is full, which lets a null destination measure the expansion.
  uint32_t length;
  void Append(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i, ++length)
      if (kept + 1 < kExpansionScratchSize) text[kept++] = s[i];
  }
};

}  // namespace

bool GetSpecialFolderPath(char* buffer, int csidl) { return csidl >= 0 && plat::ShellFolder(csidl, buffer); }

void ExpandVariable(char* token) {
  char value[kTokenRoom];
  value[0] = 0;
  // A false result returns before any copy, so the token keeps its '#' signs in the output.
  if (!Evaluate(token, value)) return;
  StripBackslash(value);
  CopyText(token, value, kTokenRoom);
}

uint32_t ExpandVariables(char* destination, const char* text, uint32_t capacity) {
  // Nothing is written to destination until scanning ends, which is why destination may alias
  // text.
  Scratch s{static_cast<char*>(AllocRetry(kExpansionScratchSize)), 0, 0};
  uint32_t textLength = static_cast<uint32_t>(strlen(text));
  // Without scratch memory, the text is copied unexpanded and its own length is returned.
  if (!s.text) {
    if (destination && capacity) CopyText(destination, text, capacity);
    return textLength;
  }
  const char* p = text;
  for (;;) {
    const char* open = strchr(p, '#');
    // a#b#c#d gives ac#d: #b# is an unknown token and vanishes, and the last # has no partner, so
    // it stays as text.
    const char* close = open ? strchr(open + 1, '#') : nullptr;
    if (!close) {
      s.Append(p, strlen(p));
      break;
    }
    s.Append(p, static_cast<size_t>(open - p));
    size_t tokenLength = static_cast<size_t>(close - open) + 1;
    char token[kTokenRoom];
    // Such a span is dropped whole, including its '#' signs.
    if (tokenLength < sizeof token) {  // longer texts between two '#' name no variable
      memcpy(token, open, tokenLength);
      token[tokenLength] = 0;
      ExpandVariable(token);
      s.Append(token, strlen(token));
    }
    p = close + 1;
  }
  s.text[s.kept] = 0;
  if (destination && capacity) CopyText(destination, s.text, capacity);
  FreeBlock(s.text);
  return s.length;
}

char* NewExpandedText(const char* text) {
  // This first call only measures. The length can exceed the scratch area, so it is clamped to
  // what one expansion keeps.
  uint32_t length = ExpandVariables(nullptr, text, kExpansionScratchSize);
  if (length >= kExpansionScratchSize) length = kExpansionScratchSize - 1;
  char* expanded = static_cast<char*>(AllocRetry(length + 1));
  // The capacity bounds this second copy, so an expansion that comes out longer this time is cut
  // rather than overrunning the block.
  if (expanded) ExpandVariables(expanded, text, length + 1);
  return expanded;
}

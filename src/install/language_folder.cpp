/*
 * Works out a language's installation folder in g_text.installFolder: its default folder, unless
 * an earlier installation remembered one in the registry or else an INI file. The remembered
 * value, read into g_text.secondPath, is unquoted and used only when it names an existing folder
 * or a file in one. For #parent# its last part is dropped, and it is rewritten with the names
 * stored on disk. Variables are expanded last in every case, and ComputeLanguageFolders copies the
 * result out per language.
 */
#include "install/language_folder.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/path_variables.h"
#include "package/format.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "system/root_keys.h"

namespace {

// Reads a text value into the second path buffer (260 bytes); false when there is none.
bool ReadFolderValue(uint32_t root, const char* key, const char* name, uint32_t access) {
  plat::RegistryKey opened;
  if (plat::RegistryOpenKey(plat::RootKey(root), key, access, &opened) != 0) return false;
  // One byte short of the buffer, so a terminator fits even when the stored value has none.
  uint32_t size = sizeof g_text.secondPath - 1, type = 0;
  uint32_t result = plat::RegistryQueryValue(opened, name, &type, g_text.secondPath, &size);
  plat::RegistryCloseKey(opened);
  if (result != 0) {
    g_text.secondPath[0] = 0;
    return false;
  }
  // Terminates at the returned size, capped at the last byte.
  g_text.secondPath[size < sizeof g_text.secondPath ? size : sizeof g_text.secondPath - 1] = 0;
  return true;
}

// The remembered folder from the registry value the language names.
void ReadRememberedFromRegistry(const LanguageBlock* l) {
  // Index 4: "machine\user" names a value under HKEY_LOCAL_MACHINE, then one under
  // HKEY_CURRENT_USER; a name without a backslash serves both.
  char first[plat::kMaxPath], second[plat::kMaxPath];
  CopyText(first, l->folderValue ? l->folderValue : "", sizeof first);
  CopyText(second, first, sizeof second);
  bool machineOrUser = l->folderRootKey == static_cast<int32_t>(rootkey::kIndexMachineOrUser);
  if (machineOrUser) {
    char* split = strchr(first, '\\');
    if (split) {
      *split = 0;
      CopyText(second, split + 1, sizeof second);
    }
  }
  uint32_t access = plat::kKeyRead;
  // The 64-bit view applies only to the first read, on the NT family; the HKEY_CURRENT_USER
  // fallback uses plain read access.
  if (g_startup.ntFamily && (l->flags & language_flag::k64BitView)) access |= plat::kKeyWow64_64Key;
  if (ReadFolderValue(RootKeyOfIndex(l->folderRootKey), l->folderKey, first, access)) return;
  if (machineOrUser) ReadFolderValue(plat::kHkeyCurrentUser, l->folderKey, second, plat::kKeyRead);
}

void ReadRememberedFromIni(const LanguageBlock* l) {
  char* file = NewExpandedText(l->folderIniFile);
  if (!file) return;
  if (plat::ProfileGetString(l->folderIniSection, l->folderIniKey, "", g_text.secondPath, plat::kMaxPath, file) == 0)
    g_text.secondPath[0] = 0;
  FreeBlock(file);
}

// True when the folder exists; the current folder then is that folder.
bool FolderExists(const char* path) { return path[0] && plat::SetCurrentFolder(path); }

}  // namespace

void ComputeLanguageFolder(const LanguageBlock* l) {
  // Cleared on each call, so a language with no remembered folder does not pick up the previous
  // language's value.
  memset(g_text.secondPath, 0, sizeof g_text.secondPath);
  bool parentMode = false;
  if (l->defaultFolder) {
    if (SameTextIgnoringCase(l->defaultFolder, "#parent#")) parentMode = true;
    else CopyText(g_text.installFolder, l->defaultFolder, sizeof g_text.installFolder);
  }
  if (l->folderKey) ReadRememberedFromRegistry(l);
  // The INI file is read only when the registry gave nothing and all three of its names are set.
  if (!g_text.secondPath[0] && l->folderIniFile && l->folderIniSection && l->folderIniKey) ReadRememberedFromIni(l);

  char* value = g_text.secondPath;
  if (value[0]) {
    // A quoted value stands for the text between its quotes.
    if (value[0] == '"') {
      char* close = strchr(value + 1, '"');
      if (close) {
        *close = 0;
        // Shifts the text left over the opening quote: a value "C:\App" -x becomes C:\App; a value
        // without a closing quote stays as it is.
        memmove(value, value + 1, strlen(value + 1) + 1);
      }
    }
    // The value must name an existing folder, or a file (a name with a '.') in one.
    bool exists = FolderExists(value);
    if (!exists) {
      char* cut = strrchr(value, '\\');
      // Only a last part containing a '.' is cut: C:\App\app.exe is tried as C:\App, while a
      // missing C:\App\Data is refused.
      if (cut && strchr(cut, '.')) {
        *cut = 0;
        exists = FolderExists(value);
      }
    }
    if (exists) {
      if (parentMode) {
        // For #parent# the folder's last part goes: C:\Apps\MyApp gives C:\Apps.
        char* cut = strrchr(value, '\\');
        if (cut) *cut = 0;
      }
      CopyText(g_text.installFolder, value, sizeof g_text.installFolder);
      if (g_text.installFolder[0]) NormalisePath(g_text.installFolder);
    }
  }
  ExpandVariables(g_text.installFolder, g_text.installFolder, sizeof g_text.installFolder);
}

void NormalisePath(char* path) {
  char rebuilt[2 * plat::kMaxPath];
  size_t n = 0;
  const char* p = path;
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
    rebuilt[n++] = p[0];
    rebuilt[n++] = ':';
    p += 2;
  }
  while (*p == '\\') ++p;
  while (*p) {
    const char* end = strchr(p, '\\');
    size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
    // A path whose rebuilt form would overflow the buffer is left unchanged.
    if (n + 1 + length >= sizeof rebuilt) return;
    size_t start = n;
    rebuilt[n++] = '\\';
    memcpy(rebuilt + n, p, length);
    rebuilt[n + length] = 0;
    char found[plat::kMaxPath];
    if (!plat::FindFirstName(rebuilt, found)) return;  // a missing part: the path stays as given
    size_t foundLength = strlen(found);
    if (start + 1 + foundLength >= sizeof rebuilt) return;
    // The name found on disk overwrites the typed part, and later parts are looked up under this
    // rebuilt prefix.
    memcpy(rebuilt + start + 1, found, foundLength + 1);
    n = start + 1 + foundLength;
    p += length;
    while (*p == '\\') ++p;
  }
  rebuilt[n] = 0;
  CopyText(path, rebuilt, plat::kMaxPath);
}

int ComputeLanguageFolders() {
  for (int i = 0; i < g_package.languageCount; ++i) {
    // A folder buffer is allocated once and reused when the folders are computed again.
    if (!g_package.languageFolders[i]) {
      g_package.languageFolders[i] = static_cast<char*>(AllocRetry(plat::kMaxPath));
      if (!g_package.languageFolders[i]) return kLoadFolderNoMemory;
    }
    ComputeLanguageFolder(&g_package.languages[i]);
    CopyText(g_package.languageFolders[i], g_text.installFolder, plat::kMaxPath);
  }
  return kLoadOk;
}

#include "startup/languages.h"

#include <string.h>

#include "common/bytes.h"
#include "common/paths.h"
#include "startup/run_state.h"

ActiveFileList g_files;

const LanguageBlock* ActiveLanguageBlock() {
  int a = g_run.activeLanguage;
  if (a < 0 || a >= g_package.languageCount) return nullptr;
  return &g_package.languages[a];
}

const LanguageBlock* ActivateLanguage(int index) {
  if (g_package.languageCount <= 0) return nullptr;
  if (index < 0 || index >= g_package.languageCount) index = 0;
  int previous = g_run.activeLanguage;
  if (previous >= 0 && previous < g_package.languageCount && g_package.languageFolders[previous])
    CopyText(g_package.languageFolders[previous], g_text.installFolder, plat::kMaxPath);
  g_run.activeLanguage = index;
  g_files.count = 0;
  g_files.first = nullptr;
  const Block& list = g_package.fileLists[index];
  if (list.data && list.size >= 4) {
    g_files.count = ReadU32(list.data);
    g_files.first = list.data + 4;
  }
  if (g_package.languageFolders[index]) CopyText(g_text.installFolder, g_package.languageFolders[index], plat::kMaxPath);
  return &g_package.languages[index];
}

void ComputeLanguageFolder(const LanguageBlock* language) {
  memset(g_text.secondPath, 0, sizeof g_text.secondPath);
  // "#parent#" keeps the folder computed so far; it names the folder above a remembered one.
  if (language->defaultFolder && !SameTextIgnoringCase(language->defaultFolder, "#parent#"))
    CopyText(g_text.installFolder, language->defaultFolder, sizeof g_text.installFolder);
  // The remembered folder (registry, INI file) and the path variables are not read yet: the
  // default folder stays as the package names it.
}

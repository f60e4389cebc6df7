// The active language and each language's installation folder.
#pragma once
#include "package/package_state.h"

// Makes language index active; an index outside the loaded languages keeps (or makes) language 0
// active instead. Returns the active block, or null when no language is loaded.
const LanguageBlock* ActivateLanguage(int index);
const LanguageBlock* ActiveLanguageBlock();

// Computes the installation folder of a language while the package is loaded: leaves the result
// in the installation folder, from which the loader copies it into the language's folder.
void ComputeLanguageFolder(const LanguageBlock* language);

// Rewrites an existing path with the names as stored on disk (c:\progra~1\myapp becomes
// c:\Program Files\MyApp, the drive as typed); a path with a missing part stays as it is.
void NormalisePath(char* path);

// The active language's file list: its entry count and first entry (0 and null without a list).
struct ActiveFileList {
  uint32_t count;
  const uint8_t* first;
};
extern ActiveFileList g_files;

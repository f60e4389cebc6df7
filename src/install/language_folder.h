// Each language's installation folder: the default folder, or the folder an earlier
// installation remembered in the registry or an INI file.
#pragma once
#include "package/loader.h"
#include "package/package_state.h"

// Computes the installation folder of a language: leaves the result in the installation folder.
void ComputeLanguageFolder(const LanguageBlock* language);

// Computes the folder of every loaded language, in package order, into the language folders.
// kLoadOk, or kLoadFolderNoMemory when a folder cannot be allocated.
int ComputeLanguageFolders();

// Rewrites an existing path with the names as stored on disk (c:\progra~1\myapp becomes
// c:\Program Files\MyApp, the drive as typed); a path with a missing part stays as it is.
void NormalisePath(char* path);

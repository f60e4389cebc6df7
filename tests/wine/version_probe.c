/* What Windows reads of a program's own resources, as Explorer's properties show them: the
 * version resource through GetFileVersionInfoW and VerQueryValueW (the fixed file and product
 * version, the first translation, and the texts of that translation's string table), and the
 * main icon: how many icons ExtractIconExW counts, and the images of icon group 800 (or the
 * first group) with the size and bit depth each entry names.
 *
 *   version_probe.exe PROGRAM
 *
 * Prints one "name: value" line each, in UTF-8; exit code 1 when the file has no version
 * resource. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static void PrintUtf8(const wchar_t* text) {
  char buffer[2048];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
  fputs(n > 0 ? buffer : "?", stdout);
}

static const wchar_t* const kNames[] = {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright",
                                        L"OriginalFilename", L"ProductName", L"ProductVersion"};

static void PrintIcons(const wchar_t* path) {
  printf("icons: %u\n", ExtractIconExW(path, -1, NULL, NULL, 0));
  HMODULE module = LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(800), (LPCWSTR)RT_GROUP_ICON);
  HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
  const BYTE* group = loaded ? (const BYTE*)LockResource(loaded) : NULL;
  DWORD size = found ? SizeofResource(module, found) : 0;
  if (group && size >= 6) {
    unsigned count = group[4] | group[5] << 8;
    printf("icon group 800:");
    for (unsigned i = 0; i < count && 6 + (i + 1) * 14 <= size; ++i) {
      const BYTE* e = group + 6 + i * 14;
      unsigned width = e[0] ? e[0] : 256, height = e[1] ? e[1] : 256, bits = e[6] | e[7] << 8;
      unsigned id = e[12] | e[13] << 8;
      /* The image itself must be there under the number the group gives. */
      HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), (LPCWSTR)RT_ICON);
      printf(" %ux%u %u bits%s", width, height, bits, image ? "" : " (missing)");
    }
    printf("\n");
  }
  FreeLibrary(module);
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: version_probe PROGRAM\n");
    return 2;
  }
  DWORD handle = 0, size = GetFileVersionInfoSizeW(argv[1], &handle);
  static BYTE block[65536];
  if (size == 0 || size > sizeof block || !GetFileVersionInfoW(argv[1], 0, size, block)) {
    printf("no version resource\n");
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  if (VerQueryValueW(block, L"\\", (void**)&fixed, &length) && length >= sizeof *fixed) {
    printf("file version: %u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
           HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    printf("product version: %u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
           HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
  }
  WORD* translation = NULL;
  if (!VerQueryValueW(block, L"\\VarFileInfo\\Translation", (void**)&translation, &length) || length < 4) {
    printf("no translation\n");
    return 1;
  }
  printf("translation: %04x %04x\n", translation[0], translation[1]);
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], kNames[i]);
    wchar_t* value = NULL;
    PrintUtf8(kNames[i]);
    if (VerQueryValueW(block, query, (void**)&value, &length) && value) {
      printf(": ");
      PrintUtf8(value);
      printf("\n");
    } else {
      printf(" absent\n");
    }
  }
  PrintIcons(argv[1]);
  return 0;
}

/* A program for the Wine tests that the installer starts: it writes the command line it was
   given and its current folder into marker.txt beside itself, and exits with the code its
   argument /exit:N asks for (0 without one). A GUI program without a window, so that no
   console is opened for it. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show) {
  (void)instance; (void)previous; (void)show;
  char marker[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, marker, sizeof marker);
  if (length == 0 || length >= sizeof marker) return 1;
  char* name = strrchr(marker, '\\');
  if (!name || (size_t)(name + 1 - marker) + sizeof "marker.txt" > sizeof marker) return 1;
  strcpy(name + 1, "marker.txt");
  char folder[MAX_PATH];
  DWORD folderLength = GetCurrentDirectoryA(sizeof folder, folder);
  if (folderLength == 0 || folderLength >= sizeof folder) return 1;
  FILE* out = fopen(marker, "wb");
  if (!out) return 1;
  fprintf(out, "command line: %s\r\nfolder: %s\r\n", GetCommandLineA(), folder);
  if (fclose(out) != 0) return 1;
  const char* exitCode = strstr(arguments, "/exit:");
  return exitCode ? atoi(exitCode + 6) : 0;
}

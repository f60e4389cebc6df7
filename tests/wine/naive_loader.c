/* The control of the planting test: loads the two libraries by bare name, as a program
   without the stub's protection would. The planted copies beside it must be found. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  LoadLibraryA("uxtheme.dll");
  LoadLibraryA("RICHED20.DLL");
  return 0;
}

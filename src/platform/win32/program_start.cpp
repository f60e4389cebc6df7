// Where the win32 programs start (the linker's entry point, linked with -nostartfiles instead of
// the C run time's start-up objects). The programs need from that start-up only what is here:
// their globals' constructors, WinMain's arguments, and exit with WinMain's result. The rest of
// it (argv and the environment, TLS callbacks, pseudo-relocations of imported data, the
// floating-point and math-error set-up, a top-level exception filter that raises signals) serves
// nothing the programs use: they have no thread-local variables, no floating point, no signal
// handlers and import no data. msvcrt.dll initialises itself when it is loaded.
#include "platform/win32/program_start.h"

#include <stdlib.h>
#include <windows.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The constructors of globals that are not constant-initialised, listed by the linker's default
// script: -1, the constructors, 0. GCC's own start-up runs them last to first.
extern "C" void (*__CTOR_LIST__[])(void);

namespace {

void RunConstructors() {
  size_t count = 0;
  while (__CTOR_LIST__[count + 1]) ++count;
  for (size_t i = count; i > 0; --i) __CTOR_LIST__[i]();
}

int ShowCommandOfStart() {
  STARTUPINFOA start;
  start.cb = sizeof start;
  GetStartupInfoA(&start);
  return (start.dwFlags & STARTF_USESHOWWINDOW) ? start.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

// Never returns: exit() runs what was registered with atexit, flushes the C streams and ends
// the process with WinMain's result.
extern "C" void ProgramStart() {
  RunConstructors();
  exit(WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentsAfterProgramName(GetCommandLineA()), ShowCommandOfStart()));
}

// Programs the installer starts and waits for, documents the shell opens, the clock a wait
// counts on, and the system's error mode.
#pragma once
#include "platform/types.h"

namespace plat {

using ProcessHandle = void*;

// GetExitCodeProcess's answer while the process runs.
constexpr uint32_t kStillActive = 259;

// CreateProcessA without an application name: the command line (copied first, as Windows may
// write into it), handles inherited, NORMAL_PRIORITY_CLASS, the default environment, the
// current folder and a zeroed start-up record. The thread handle is closed at once. Null on
// failure, with LastError().
ProcessHandle StartProcess(const char* commandLine);
// GetExitCodeProcess: false when it fails; *code is kStillActive while the process runs (and
// when the program's own exit code is 259: a wait asks ProcessRunning instead).
bool ProcessExitCode(ProcessHandle process, uint32_t* code);
// WaitForSingleObject with no timeout: true while the process runs; false once it has ended or
// when the handle cannot be waited on.
bool ProcessRunning(ProcessHandle process);
void CloseProcess(ProcessHandle process);

// WinExec: above 31 when the program was started.
uint32_t RunCommandLine(const char* commandLine, int showCommand);

// ShellExecuteA(no window, "open", file, no parameters, folder, showCommand): above 32 when the
// shell opened it. folder may be null.
uintptr_t ShellOpen(const char* file, const char* folder, int showCommand);

// Sleep and GetTickCount.
void SleepFor(uint32_t milliseconds);
uint32_t TickCount();

// SetErrorMode: the mode before.
constexpr uint32_t kSemFailCriticalErrors = 0x1;
constexpr uint32_t kSemNoOpenFileErrorBox = 0x8000;
uint32_t SetErrorModeTo(uint32_t mode);

// Loads the product's COM server at path (LoadProductLibrary), calls its entry point
// ("DllRegisterServer" or "DllUnregisterServer") without arguments, catching any exception the
// server raises, and frees it. False when the library or the entry point cannot be found.
bool CallServerEntryPoint(const char* path, const char* entryPoint);

// LoadTypeLibEx of "oleaut32.dll" (looked up at run time) with REGKIND_REGISTER, the path in
// UTF-16 from the ANSI code page; the type library is released. False when the library, the
// function or the call fails.
bool RegisterTypeLibrary(const char* path);

// AddFontResourceA: the number of fonts added (0 on failure); RemoveFontResourceA.
int AddFontFile(const char* path);
bool RemoveFontFile(const char* path);
// SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_NORMAL, 5000).
void BroadcastFontChange();

}  // namespace plat

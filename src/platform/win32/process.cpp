// Programs, documents, the clock, fonts and COM servers over the Windows API.
#include <intrin.h>
#include <setjmp.h>
#include <string.h>

#include "platform/process.h"
#include "platform/system.h"
#include "platform/win32/system_functions.h"

namespace plat {

ProcessHandle StartProcess(const char* commandLine) {
  // CreateProcessA may write into the command line: it gets a copy of its own.
  static char line[32768];
  size_t length = strlen(commandLine);
  if (length >= sizeof line) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  memcpy(line, commandLine, length + 1);
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  memset(&process, 0, sizeof process);
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                      &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

bool ProcessExitCode(ProcessHandle process, uint32_t* code) {
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(static_cast<HANDLE>(process), &exitCode)) return false;
  *code = exitCode;
  return true;
}

bool ProcessRunning(ProcessHandle process) {
  return WaitForSingleObject(static_cast<HANDLE>(process), 0) == WAIT_TIMEOUT;
}

void CloseProcess(ProcessHandle process) { CloseHandle(static_cast<HANDLE>(process)); }

uint32_t RunCommandLine(const char* commandLine, int showCommand) {
  return WinExec(commandLine, static_cast<UINT>(showCommand));
}

uintptr_t ShellOpen(const char* file, const char* folder, int showCommand) {
  return reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", file, nullptr, folder, showCommand));
}

void SleepFor(uint32_t milliseconds) { Sleep(milliseconds); }
uint32_t TickCount() { return GetTickCount(); }

uint32_t SetErrorModeTo(uint32_t mode) { return SetErrorMode(mode); }

namespace {

// A COM server's entry point runs inside an exception frame of our own, linked into the
// thread's chain of frame-based handlers by hand (mingw's g++ has no __try): an exception the
// server does not handle itself reaches that frame's handler, which jumps back to the call with
// longjmp. On 32-bit x86 the C run-time's setjmp (_setjmp3) keeps the frame chain as it was,
// and its longjmp unwinds the frames in between (the server's and the exception dispatcher's)
// as a frame-based __except would.
struct ExceptionFrame {
  ExceptionFrame* next;
  void* handler;
};

jmp_buf* g_serverExit = nullptr;

extern "C" EXCEPTION_DISPOSITION __cdecl ServerExceptionHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 || !g_serverExit)
    return ExceptionContinueSearch;
  longjmp(*g_serverExit, 1);
}

typedef HRESULT(STDAPICALLTYPE* ServerEntryPoint)();

// Calls the entry point; false when it raised an exception.
bool CallGuarded(ServerEntryPoint entry) {
  jmp_buf exit;
  volatile ExceptionFrame frame;
  frame.next = reinterpret_cast<ExceptionFrame*>(__readfsdword(0));
  frame.handler = reinterpret_cast<void*>(&ServerExceptionHandler);
  __writefsdword(0, reinterpret_cast<DWORD>(&frame));
  g_serverExit = &exit;
  volatile bool completed = false;
  if (setjmp(exit) == 0) {
    entry();
    completed = true;
  }
  g_serverExit = nullptr;
  __writefsdword(0, reinterpret_cast<DWORD>(frame.next));
  return completed;
}

}  // namespace

bool CallServerEntryPoint(const char* path, const char* entryPoint) {
  LibraryHandle library = LoadProductLibrary(path);
  if (!library) return false;
  ServerEntryPoint entry = reinterpret_cast<ServerEntryPoint>(LibraryFunction(library, entryPoint));
  if (entry) CallGuarded(entry);
  FreeSystemLibrary(library);
  return entry != nullptr;
}

bool RegisterTypeLibrary(const char* path) {
  typedef HRESULT(STDAPICALLTYPE * LoadTypeLibExFn)(LPCOLESTR, REGKIND, ITypeLib**);
  LibraryHandle library = LoadSystemLibrary("oleaut32.dll");
  if (!library) return false;
  bool registered = false;
  LoadTypeLibExFn load = reinterpret_cast<LoadTypeLibExFn>(LibraryFunction(library, "LoadTypeLibEx"));
  WCHAR widePath[MAX_PATH];
  if (load && MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) > 0) {
    ITypeLib* typeLibrary = nullptr;
    if (SUCCEEDED(load(widePath, REGKIND_REGISTER, &typeLibrary)) && typeLibrary) {
      typeLibrary->Release();
      registered = true;
    }
  }
  FreeSystemLibrary(library);
  return registered;
}

int AddFontFile(const char* path) { return AddFontResourceA(path); }
bool RemoveFontFile(const char* path) { return RemoveFontResourceA(path) != 0; }

void BroadcastFontChange() {
  DWORD_PTR result;
  SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_NORMAL, 5000, &result);
}

}  // namespace plat

// The running program and the system around it, on the simulated machine.
#include <cstring>

#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/window_manager.h"
#include "platform/system.h"

namespace plat {

namespace {

// Window handles of the machine's other windows: index + 1; their popups: 0x10000 + index + 1.
constexpr uintptr_t kPopupBase = 0x10000;

// Decodes a handle into an index in the machine's other windows. Handles above kPopupBase name the
// popup of window (handle - kPopupBase), so 0x10003 is the popup of windows[2]. Zero or an index
// past the list gives nullptr.
sim::RunningWindow* WindowOf(WindowHandle handle, bool* popup) {
  uintptr_t h = reinterpret_cast<uintptr_t>(handle);
  *popup = h > kPopupBase;
  if (*popup) h -= kPopupBase;
  auto& windows = sim::Current().windows;
  if (h == 0 || h > windows.size()) return nullptr;
  return &windows[h - 1];
}

void VZ_WINAPI SimSetThemeAppProperties(uint32_t flags) {
  sim::RecordEvent("theme_app_properties", {{"flags", flags}});
}

// Libraries are tokens: the address of the name in this table.
const char* const kSystemLibraries[] = {"uxtheme.dll", "RICHED20.DLL", "RICHED32.DLL"};

}  // namespace

uint32_t ModulePath(char* buffer, uint32_t capacity) {
  const std::string& path = sim::Current().programPath;
  // Copies at most capacity - 1 characters and always terminates. The return value is the number
  // of characters copied, not the path's full length.
  uint32_t n = static_cast<uint32_t>(std::min<size_t>(path.size(), capacity - 1));
  memcpy(buffer, path.data(), n);
  buffer[n] = 0;
  return n;
}

bool QueryOsVersion(OsVersion* version) {
  const sim::Machine& m = sim::Current();
  if (m.versionQueryFails) return false;
  version->platformId = m.platformId;
  version->major = m.major;
  version->minor = m.minor;
  version->build = m.build;
  // Zeroing the whole field and copying one byte fewer than its size leaves the service pack
  // terminated even when the text is truncated.
  memset(version->servicePack, 0, sizeof version->servicePack);
  strncpy(version->servicePack, m.servicePack.c_str(), sizeof version->servicePack - 1);
  return true;
}

uint32_t DriveTypeOf(const char* rootPath) {
  std::string root = rootPath ? rootPath : "";
  // Only "X:" or "X:\" is accepted as a root; anything else, a null pointer included, is
  // kDriveNoRootDir. The drive letter is compared in upper case.
  if (root.size() < 2 || root.size() > 3 || root[1] != ':' || (root.size() == 3 && root[2] != '\\'))
    return kDriveNoRootDir;
  char letter = static_cast<char>(toupper(static_cast<unsigned char>(root[0])));
  for (const sim::Drive& d : sim::Current().drives)
    if (d.letter == letter) return d.type;
  return kDriveNoRootDir;
}

WindowHandle FindWindowOfClass(const char* className) {
  // The program's own windows are searched before the machine's other windows. An other window's
  // handle is its index + 1.
  if (WindowHandle own = sim::FindOwnWindowOfClass(className)) return own;
  auto& windows = sim::Current().windows;
  for (size_t i = 0; i < windows.size(); ++i)
    if (sim::SameName(windows[i].className, className)) return reinterpret_cast<WindowHandle>(i + 1);
  return nullptr;
}

intptr_t SendMessageTo(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (sim::IsOwnWindow(window))
    return sim::wm::Send(reinterpret_cast<uintptr_t>(window), message, wParam, lParam);
  bool popup;
  sim::RunningWindow* w = WindowOf(window, &popup);
  if (!w || popup) return 0;
  sim::RecordEvent("message_sent", {{"window", w->title}, {"message", message}, {"wparam", wParam},
                                    {"lparam", lParam}, {"reply", w->answer}});
  // Every message to an other window is recorded, but only message 0x8001 returns the window's
  // answer. The answer is sign-extended from 32 bits; any other message returns 0.
  return message == 0x8001 ? static_cast<intptr_t>(static_cast<int32_t>(w->answer)) : 0;
}

WindowHandle LastActivePopupOf(WindowHandle window) {
  if (sim::IsOwnWindow(window)) return window;
  bool popup;
  sim::RunningWindow* w = WindowOf(window, &popup);
  // Without a popup title, or for a handle that is already a popup's, the window is its own last
  // active popup.
  if (!w || popup || w->popupTitle.empty()) return window;
  return reinterpret_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window) + kPopupBase);
}

bool WindowIsIconic(WindowHandle window) {
  if (sim::IsOwnWindow(window)) return (WindowLong(window, kGwlStyle) & kWsMinimize) != 0;
  bool popup;
  sim::RunningWindow* w = WindowOf(window, &popup);
  return w && !popup && w->iconic;
}

void BringToTop(WindowHandle window) {
  if (sim::IsOwnWindow(window)) {
    MakeForeground(window);
    return;
  }
  bool popup;
  sim::RunningWindow* w = WindowOf(window, &popup);
  if (w) sim::RecordEvent("window_to_front", {{"window", popup ? w->popupTitle : w->title}});
}

void ShowWindowAs(WindowHandle window, int showCommand) {
  if (sim::IsOwnWindow(window)) {
    sim::ShowOwnWindow(window, showCommand);
    return;
  }
  bool popup;
  sim::RunningWindow* w = WindowOf(window, &popup);
  if (!w) return;
  // Only a restore of the main window clears iconic; other show commands, and any command on a
  // popup, are only recorded.
  if (!popup && showCommand == kSwRestore) w->iconic = false;
  sim::RecordEvent("window_shown", {{"window", popup ? w->popupTitle : w->title}, {"command", showCommand}});
}

int ScreenWidth() { return sim::Current().screenWidth; }
int ScreenHeight() { return sim::Current().screenHeight; }

// Nothing can be planted beside a program on the simulated machine, and its system libraries
// are always there.
void StartPlatform() {}

LibraryHandle LoadSystemLibrary(const char* fileName) {
  // The missing libraries are checked first, so a name listed there fails to load even though the
  // table below holds it.
  for (const std::string& missing : sim::Current().missingLibraries)
    if (sim::SameName(missing, fileName)) return nullptr;
  for (const char* const& name : kSystemLibraries)
    if (sim::SameName(name, fileName)) return const_cast<char**>(&name);
  return nullptr;
}

// The simulated machine runs none of the product's code: a product library loads when its file
// is there, and exports nothing.
LibraryHandle LoadProductLibrary(const char* path) {
  static const char kProductLibrary[] = "product library";
  sim::HostPath p;
  // Any file that resolves, exists and is not a directory loads. Every such load returns the same
  // token.
  if (sim::ResolvePath(path, &p) != 0 || !p.exists || p.isDirectory) return nullptr;
  return const_cast<char*>(kProductLibrary);
}

void* LibraryFunction(LibraryHandle library, const char* name) {
  // Only the first table entry, uxtheme.dll, exports anything, and only SetThemeAppProperties,
  // which records its flags as an event.
  if (library == static_cast<const void*>(&kSystemLibraries[0]) && strcmp(name, "SetThemeAppProperties") == 0)
    return reinterpret_cast<void*>(&SimSetThemeAppProperties);
  return nullptr;
}

void FreeSystemLibrary(LibraryHandle) {}

bool OleStart() { return true; }
void OleStop() {}
void InitCommonControlsOnce() {}

void SystemErrorText(uint32_t code, char* buffer, uint32_t capacity) {
  static const std::pair<uint32_t, const char*> kTexts[] = {
      {kErrorFileNotFound, "The system cannot find the file specified."},
      {kErrorPathNotFound, "The system cannot find the path specified."},
      {kErrorAccessDenied, "Access is denied."},
      {kErrorNotEnoughMemory, "Not enough storage is available to process this command."},
      {kErrorCrc, "Data error (cyclic redundancy check)."},
      {kErrorSharingViolation, "The process cannot access the file because it is being used by another process."},
      {kErrorDiskFull, "There is not enough space on the disk."},
      {kErrorInvalidName, "The filename, directory name, or volume label syntax is incorrect."},
      {kErrorAlreadyExists, "Cannot create a file when that file already exists."},
  };
  if (capacity == 0) return;
  // A code missing from the table gives "Unknown error". Text longer than capacity - 1 is cut, and
  // the buffer is always terminated.
  std::string text = "Unknown error";
  for (const auto& [c, t] : kTexts)
    if (c == code) text = t;
  strncpy(buffer, text.c_str(), capacity - 1);
  buffer[capacity - 1] = 0;
}

bool RestartWindows(bool ntFamily) {
  // The restart is only recorded as an event, and always reported as successful.
  sim::RecordEvent("restart", {{"nt_family", ntFamily}});
  return true;
}

}  // namespace plat

// Walks the real stub's wizard under Wine as the simulated machine's default user does, and
// prints what it saw in the form of `vizodiz run`'s transcript:
//
//   wizard_driver.exe SETUP_EXE SHOT_FOLDER [ARGUMENTS...]
//
// It starts the setup program, waits for each page to settle, prints the page ("screen:" and
// the windows with their kind, id, text and state), saves a picture of it as a BMP file in
// SHOT_FOLDER, and acts: the licence's accepting radio button when it is not chosen, else Next
// when it can be pressed, else Enter. Message boxes of the setup program are printed with
// their text, pictured, and answered Yes (or OK); a page that one comes up over before the page
// was printed (it had no time to settle, as the progress page while installing) is printed
// first. At the end it prints the setup program's
// exit code. The driver itself exits with 0 when the setup program ended by itself, 2 when it
// had to be ended (no progress for too long) and 1 when it could not be started.
#include <windows.h>
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

DWORD g_pid = 0;
HANDLE g_process = nullptr;
std::string g_shots;
int g_shotNumber = 0;

// Cross-process messages with a bound, so a stub busy in a long step cannot stall the driver.
LRESULT Send(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(w, message, wParam, lParam, SMTO_ABORTIFHUNG, 3000, &result)) return 0;
  return static_cast<LRESULT>(result);
}

std::string ClassOf(HWND w) {
  char name[256] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

bool ClassIs(HWND w, const char* name) { return lstrcmpiA(ClassOf(w).c_str(), name) == 0; }

std::string TextOf(HWND w) {
  LRESULT length = Send(w, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return "";
  std::vector<char> buffer(static_cast<size_t>(length) + 2, '\0');
  Send(w, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  return buffer.data();
}

LONG StyleOf(HWND w) { return GetWindowLongA(w, GWL_STYLE); }

bool IsChildDialog(HWND w) { return ClassIs(w, "#32770") && (StyleOf(w) & WS_CHILD); }

const char* ButtonKind(LONG style) {
  switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return "default button";
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return "check box";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return "radio button";
    case BS_GROUPBOX: return "group box";
    default: return "button";
  }
}

bool Checkable(LONG style) {
  LONG t = style & BS_TYPEMASK;
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE ||
         t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// One window and its visible children, as the simulated machine describes a screen: the
// child dialogs that make up the wizard (frame, banner, areas) are containers and print
// nothing themselves; every other window is a line, indented by its depth.
void Describe(HWND w, int depth, std::string* out) {
  LONG style = StyleOf(w);
  bool container = IsChildDialog(w);
  if (!container) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    int id = GetDlgCtrlID(w);
    std::string text = TextOf(w);
    char number[64];
    if (!(style & WS_CHILD)) {
      line += "window \"" + text + "\"";
    } else if (ClassIs(w, "Button")) {
      snprintf(number, sizeof number, " %d \"", id);
      line += ButtonKind(style) + std::string(number) + text + "\"";
      if (Checkable(style)) {
        LRESULT check = Send(w, BM_GETCHECK, 0, 0);
        line += check == BST_CHECKED ? " [x]" : check ? " [-]" : " [ ]";
      }
    } else if (ClassIs(w, PROGRESS_CLASSA)) {
      snprintf(number, sizeof number, "progress %d %d of %d..%d", id, static_cast<int>(Send(w, PBM_GETPOS, 0, 0)),
               static_cast<int>(Send(w, PBM_GETRANGE, TRUE, 0)), static_cast<int>(Send(w, PBM_GETRANGE, FALSE, 0)));
      line += number;
    } else if (ClassIs(w, "Edit")) {
      snprintf(number, sizeof number, "edit %d \"", id);
      line += number + text + "\"";
      if (style & ES_READONLY) line += " (read-only)";
    } else if (ClassIs(w, "Static")) {
      snprintf(number, sizeof number, "text %d \"", id);
      line += number + text + "\"";
    } else if (ClassIs(w, "RichEdit20A") || ClassIs(w, "RichEdit")) {
      snprintf(number, sizeof number, "rich text %d \"", id);
      line += number + text + "\"";
    } else {
      snprintf(number, sizeof number, " %d \"", id);
      line += ClassOf(w) + number + text + "\"";
    }
    if (style & WS_DISABLED) line += " (disabled)";
    *out += line + "\n";
  }
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (StyleOf(c) & WS_VISIBLE) Describe(c, container ? depth : depth + 1, out);
}

// The top-level windows of the setup program.
BOOL CALLBACK CollectTopLevel(HWND w, LPARAM list) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == g_pid) reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool HasChildDialog(HWND w) {
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsChildDialog(c)) return true;
  return false;
}

struct Scene {
  HWND main = nullptr;   // the main window
  HWND frame = nullptr;  // the wizard frame: a child of the main window, or a popup it owns
  HWND root = nullptr;   // the top-level window that holds the frame
  HWND page = nullptr;   // the current page area
  HWND box = nullptr;    // an open message box
};

HWND ChildWithId(HWND parent, int id) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
}

// The page area among the frame's child dialogs: visible, holding controls, and neither the
// button bar (Back, Next, Cancel) nor the banner (title, subtitle).
HWND FindPageArea(HWND frame) {
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsChildDialog(c) || !(StyleOf(c) & WS_VISIBLE) || !GetWindow(c, GW_CHILD)) continue;
    if (ChildWithId(c, IDOK) || ChildWithId(c, IDCANCEL) || ChildWithId(c, 1045)) continue;
    if (ChildWithId(c, 1046) || ChildWithId(c, 1047)) continue;
    return c;
  }
  return nullptr;
}

Scene Look() {
  Scene s;
  std::vector<HWND> top = TopLevelWindows();
  for (HWND w : top)
    if (ClassIs(w, "VizodizClass")) s.main = w;
  if (s.main) {
    for (HWND c = GetWindow(s.main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (IsChildDialog(c) && HasChildDialog(c)) s.frame = c;
    if (s.frame) s.root = s.main;
  }
  for (HWND w : top) {
    if (!ClassIs(w, "#32770") || !IsWindowVisible(w)) continue;
    if (!s.frame && HasChildDialog(w)) {
      s.frame = w;  // the frame as a popup of its own (background mode)
      s.root = w;
    } else if (!HasChildDialog(w)) {
      s.box = w;
    }
  }
  if (s.frame) s.page = FindPageArea(s.frame);
  return s;
}

bool Ended() { return WaitForSingleObject(g_process, 0) == WAIT_OBJECT_0; }

// The page area and the description of the window, once both have stayed the same for a few
// polls in a row (the page before may still be on its way out when a new one is first seen).
HWND Settle(HWND root, std::string* description) {
  std::string last;
  HWND lastPage = nullptr;
  int same = 0;
  for (int i = 0; i < 100 && same < 4 && IsWindow(root); ++i) {
    Sleep(100);
    std::string now;
    Describe(root, 0, &now);
    HWND page = Look().page;
    same = now == last && page == lastPage ? same + 1 : 0;
    last = now;
    lastPage = page;
  }
  *description = last;
  return same >= 4 ? lastPage : nullptr;
}

void PrintIndented(const std::string& text, const char* indent) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    printf("%s%s\n", indent, text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// A picture of the screen's rectangle that holds the windows, as a 24-bit BMP file.
void SaveShot(const std::vector<HWND>& windows, const char* what) {
  RECT area = {0, 0, 0, 0};
  for (HWND w : windows) {
    RECT r;
    if (w && GetWindowRect(w, &r)) {
      if (IsRectEmpty(&area)) area = r;
      else UnionRect(&area, &area, &r);
    }
  }
  int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    SelectObject(memory, old);
    DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\%02d-%s.bmp", g_shots.c_str(), ++g_shotNumber, what);
    if (FILE* f = fopen(path, "wb")) {
      fwrite(&file, sizeof file, 1, f);
      fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
      fwrite(bits, 1, size, f);
      fclose(f);
    }
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// A control with the id anywhere below the window.
HWND FindControl(HWND w, int id) {
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsChildDialog(c) && GetDlgCtrlID(c) == id) return c;
    if (HWND found = FindControl(c, id)) return found;
  }
  return nullptr;
}

bool Usable(HWND w) { return w && IsWindowVisible(w) && IsWindowEnabled(w); }

// The default user's next step, as the simulated machine chooses it.
std::string DefaultAction(HWND root) {
  HWND accept = FindControl(root, 1002);
  if (Usable(accept) && ClassIs(accept, "Button")) {
    LONG t = StyleOf(accept) & BS_TYPEMASK;
    if ((t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) && Send(accept, BM_GETCHECK, 0, 0) != BST_CHECKED)
      return "check 1002";
  }
  HWND next = FindControl(root, IDOK);
  if (Usable(next) && ClassIs(next, "Button")) return "next";
  return "key enter";
}

void Perform(HWND root, const std::string& action) {
  if (action == "check 1002") {
    HWND accept = FindControl(root, 1002);
    PostMessageA(accept, BM_CLICK, 0, 0);
    // The click has been handled once the button shows it.
    for (int i = 0; i < 50 && Send(accept, BM_GETCHECK, 0, 0) != BST_CHECKED; ++i) Sleep(50);
  } else if (action == "next") {
    PostMessageA(FindControl(root, IDOK), BM_CLICK, 0, 0);
  } else {
    // Enter goes to the window with the keyboard focus, as a key press would.
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    HWND target = root;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(root, nullptr), &gui) && gui.hwndFocus) target = gui.hwndFocus;
    PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0);
  }
}

void AnswerMessageBox(HWND box, HWND root) {
  // The box's text is its one static control that is not the icon.
  std::string text;
  Sleep(300);  // let it paint
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassIs(c, "Static") && (StyleOf(c) & SS_TYPEMASK) != SS_ICON && text.empty()) text = TextOf(c);
  bool yes = ChildWithId(box, IDYES) != nullptr;
  printf("  message box \"%s\":\n", TextOf(box).c_str());
  PrintIndented(text, "    | ");
  printf("    answer: %s\n", yes ? "yes" : "ok");
  SaveShot({root, box}, "message");
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(yes ? IDYES : IDOK, BN_CLICKED), 0);
  for (int i = 0; i < 100 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(50);
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 3) {
    fprintf(stderr, "usage: wizard_driver SETUP_EXE SHOT_FOLDER [ARGUMENTS...]\n");
    return 1;
  }
  g_shots = argv[2];
  CreateDirectoryA(g_shots.c_str(), nullptr);
  std::string commandLine = std::string("\"") + argv[1] + "\"";
  for (int i = 3; i < argc; ++i) commandLine += std::string(" ") + argv[i];
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(argv[1], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    fprintf(stderr, "cannot start %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  g_pid = process.dwProcessId;
  g_process = process.hProcess;
  WaitForInputIdle(g_process, 10000);

  HWND lastPage = nullptr;
  DWORD lastProgress = GetTickCount();
  int repeats = 0;
  bool gaveUp = false;
  while (!Ended()) {
    Scene s = Look();
    // A message box is answered also when no wizard window is there (a setup file that does
    // not load says so before any window exists).
    if (s.box) {
      // A page that a question came up over before it was printed (the progress page, which
      // asks while it installs) is printed first, as it is behind the question.
      if (s.page && s.page != lastPage) {
        std::string screen;
        Describe(s.root, 0, &screen);
        printf("  screen:\n");
        PrintIndented(screen, "    | ");
        lastPage = s.page;
        repeats = 0;
      }
      AnswerMessageBox(s.box, s.root);
      lastProgress = GetTickCount();
      continue;
    }
    // Only the window in front takes input: none while a message box is on its way.
    bool ready = s.page && IsWindowEnabled(s.root);
    bool newPage = ready && s.page != lastPage;
    // A page that stays after the action (a refused Next, a question answered) gets the next
    // action after a while, as the simulated user acts again when nothing happens.
    bool stuck = ready && !newPage && GetTickCount() - lastProgress > 3000;
    if (!newPage && !stuck) {
      if (GetTickCount() - lastProgress > 20000) {
        gaveUp = true;
        break;
      }
      Sleep(50);
      continue;
    }
    if (newPage) {
      std::string screen;
      s.page = Settle(s.root, &screen);
      if (!s.page || !IsWindowEnabled(s.root) || Look().box) continue;  // not settled yet, or a question came up
      printf("  screen:\n");
      PrintIndented(screen, "    | ");
      SaveShot({s.root}, "page");
      lastPage = s.page;
      repeats = 0;
    } else if (++repeats > 5) {
      gaveUp = true;
      break;
    }
    for (;;) {
      std::string action = DefaultAction(s.root);
      printf("  user (default): %s\n", action.c_str());
      Perform(s.root, action);
      if (action != "check 1002") break;
    }
    lastProgress = GetTickCount();
  }
  if (gaveUp) {
    printf("driver: no progress, the setup program is ended\n");
    TerminateProcess(g_process, 255);
  }
  WaitForSingleObject(g_process, 10000);
  DWORD code = 0;
  GetExitCodeProcess(g_process, &code);
  printf("exit code: %d\n", static_cast<int>(code));
  return gaveUp ? 2 : 0;
}

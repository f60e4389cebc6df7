// The page procedures and the set-up every page shares.
#pragma once
#include <stdint.h>

#include "package/format.h"
#include "platform/windows.h"

// String groups of the general texts and the button captions.
constexpr int kGroupMessages = 7;
constexpr int kGroupButtons = 8;

// The common set-up of a page at WM_INITDIALOG: the current page window, titles, the texts of
// controls 1000 to 1003, the button captions and the buttons the mask allows.
void SetUpPage(plat::WindowHandle page, uint32_t mask);
// Sets the marked-up text of the page's control with that id (nothing when it has none).
void SetItemMarkup(plat::WindowHandle page, int id, const char* text);
// Stores the mask and enables Back, Next and Cancel by its bits 0x1, 0x2 and 0x4.
void EnableButtons(uint32_t mask);
// which: 1 Back, 2 Next, 4 Cancel; the caption is string (8, index).
void SetButtonCaption(int which, int index);
// The folder page's space display: needed and available, in megabytes.
void ShowSpace(plat::WindowHandle page);

// The page procedure of a page type; null for a type without one.
plat::DialogProc PageProcedure(int pageType);

intptr_t VZ_WINAPI WelcomePageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI InformationPageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam,
                                       intptr_t lParam);
intptr_t VZ_WINAPI LicencePageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI FolderPageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI ConfirmPageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI ProgressPageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI FinishPageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI LanguagePageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t VZ_WINAPI ClosingPageProc(plat::WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The text of the closing page.
extern const char kClosingText[];

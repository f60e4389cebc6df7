// The restart question: a small dialog asking whether Windows may restart now.
#pragma once
#include "platform/windows.h"

intptr_t VZ_WINAPI RestartDialogProc(plat::WindowHandle dialog, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

// Shows the restart question modally, owned by the wizard frame (or the main window), and
// returns the answer: 1 (restart now), 2 (later, Escape, the close box), or -1 when the
// dialog could not be shown.
intptr_t AskRestart();

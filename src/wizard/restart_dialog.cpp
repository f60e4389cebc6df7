/*
 * Shows the restart question as a modal dialog whose title, two button captions and question come
 * from the package's strings. The procedure ends the dialog with the id of the button pressed and
 * passes every other message to the rich-text notification handler. AskRestart returns that id as
 * RunModalDialog's result.
 */
#include "wizard/restart_dialog.h"

#include "common/run_state.h"
#include "package/settings.h"
#include "wizard/frame.h"
#include "wizard/markup_text.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {
constexpr int kIdQuestion = 1000;
}

intptr_t VZ_WINAPI RestartDialogProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmInitDialog:
      SetFontOnChildren(dialog, g_wizard.dialogFont);
      SetText(dialog, GetString(7, 0));
      SetMarkupText(DialogItem(dialog, kIdOkButton), GetString(8, 6));
      SetMarkupText(DialogItem(dialog, kIdCancelButton), GetString(8, 2));
      SetMarkupText(DialogItem(dialog, kIdQuestion), GetString(6, 8));
      return 1;
    case kWmCommand: {
      int id = static_cast<int>(LowWord(wParam));
      // Only these two ids end the dialog; other commands fall through to the notification
      // handler.
      if (id == kIdOkButton || id == kIdCancelButton) {
        EndModalDialog(dialog, id);
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return HandleRichTextNotify(dialog, message, wParam, lParam);
}

intptr_t AskRestart() {
  WindowHandle owner = g_wizard.frame ? g_wizard.frame : g_wizard.mainWindow;
  return RunModalDialog(g_startup.instance, kTemplateRestart, owner, RestartDialogProc, 0);
}

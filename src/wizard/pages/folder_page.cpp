// The installation folder page: the folder typed or browsed for, the space it needs and has,
// and the checks before the wizard goes on.
#include <string.h>

#include "common/bytes.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/browse_folder.h"
#include "install/prechecks.h"
#include "package/file_list.h"
#include "package/format.h"
#include "package/settings.h"
#include "platform/ui.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/markup_text.h"
#include "wizard/message_box.h"
#include "wizard/pages/pages.h"
#include "wizard/sequencer.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {

// Control ids of the folder edit box, the browse button and the space figures with their labels.
constexpr int kFolderEdit = 1004;
constexpr int kBrowseButton = 1005;
constexpr int kSpaceNeeded = 1016;
constexpr int kSpaceNeededLabel = 1017;
constexpr int kSpaceAvailableLabel = 1018;
constexpr int kSpaceAvailable = 1019;

void ShowMegabytes(WindowHandle page, int id, uint32_t megabytes) {
  char text[1024];
  // Values above 0x7FFFFFFF are shown as 0x7FFFFFFF so the signed number stays positive.
  FormatWithNumber(text, sizeof text, GetString(kPageFolder, 8), static_cast<int32_t>(megabytes > 0x7FFFFFFF ? 0x7FFFFFFF : megabytes));
  SetItemMarkup(page, id, text);
}

// The edit box's text into the installation folder.
void ReadFolder(WindowHandle page) {
  char typed[kMaxPath];
  // typed starts empty, so a failed read stores an empty folder.
  typed[0] = 0;
  GetItemText(page, kFolderEdit, typed, sizeof typed);
  CopyText(g_text.installFolder, typed, sizeof g_text.installFolder);
}

// Any preview setting other than the whole sequence counts as previewing, which skips the checks
// of Next.
bool Previewing() { return g_package.previewPage != preview::kWholeSequence; }

// The checks of Next; true to go on.
bool FolderChecksPass(WindowHandle page) {
  // The typed folder is taken over first, so every check sees what is in the edit box.
  ReadFolder(page);
  int32_t r = ValidateDestination();
  // A nonzero result is a message number to show; -1 fails without a message, and an empty message
  // string is not shown either.
  if (r != 0) {
    if (r != -1) {
      const char* text = GetString(kGroupMessages, r);
      if (text[0]) ShowMessage(text, kMbOk | kMbIconInformation);
    }
    return false;
  }
  if (!CheckRequiredFile()) {
    // Message 35 tells the user that the required file check failed.
    const char* text = GetString(kGroupMessages, 35);
    if (text[0]) ShowMessage(text, kMbOk | kMbIconInformation);
    return false;
  }
  // Each flag is set only after its check passed; the init message clears both.
  g_prechecks.requiredFilePassed = true;
  // Texts 1001 to 1003 show message 4 while the disk is checked, then get the page's strings 3 to
  // 5.
  SetItemMarkup(page, 1001, GetString(kGroupMessages, 4));
  SetItemMarkup(page, 1002, "");
  SetItemMarkup(page, 1003, "");
  uint32_t s = CheckDiskSpace();
  for (int i = 1; i <= 3; ++i) SetItemMarkup(page, 1000 + i, GetString(kPageFolder, 2 + i));
  if (s & kSpaceTooLittle) {
    const char* question = GetString(kGroupMessages, 11);
    // Too little space asks a yes/no question; only Yes or an empty question goes on.
    if (question[0] && ShowMessage(question, kMbYesNo | kMbIconQuestion) != kIdYes) return false;
  }
  // A file in use stops Next after telling why with status text 10.
  if (s & kSpaceFileInUse) {
    char text[1024];
    FormatStatusText(text, sizeof text, 10);
    if (text[0]) ShowMessage(text, kMbOk | kMbIconQuestion);
    return false;
  }
  g_prechecks.destinationPassed = true;
  return true;
}

void Browse(WindowHandle page) {
  ReadFolder(page);
  // The browse dialog works on secondPath, starting from the typed folder; cancelling it leaves
  // installFolder as typed.
  CopyText(g_text.secondPath, g_text.installFolder, sizeof g_text.secondPath);
  if (!BrowseForFolder(page, g_text.secondPath)) return;
  CopyText(g_text.installFolder, g_text.secondPath, sizeof g_text.installFolder);
  // The browsed folder loses its trailing backslash before the product name is checked or
  // appended.
  StripBackslash(g_text.installFolder);
  const LanguageBlock* language = ActiveLanguageBlock();
  if (language && (language->flags & language_flag::kAppendProductToBrowsed) && language->productName &&
      language->productName[0]) {
    const char* product = language->productName;
    size_t n = strlen(g_text.installFolder), p = strlen(product);
    // The folder already ends with the product when its last p characters match it, ignoring case,
    // and are either the whole folder or follow a backslash: with product Tool, C:\Apps\Tool
    // matches but C:\Apps\MyTool does not.
    bool endsWithProduct = n >= p && SameTextIgnoringCase(g_text.installFolder + n - p, product) &&
                           (n == p || g_text.installFolder[n - p - 1] == '\\');
    if (!endsWithProduct) {
      AppendBackslash(g_text.installFolder, sizeof g_text.installFolder);
      // used + p must stay below the buffer size so that the terminator, copied as byte p + 1,
      // fits too.
      size_t used = strlen(g_text.installFolder);
      // A folder and name that do not fit keep the browsed folder alone.
      if (used + p < sizeof g_text.installFolder)
        memcpy(g_text.installFolder + used, product, p + 1);
      else
        StripBackslash(g_text.installFolder);
    }
  }
  char shown[kMaxPath];
  CopyText(shown, g_text.installFolder, sizeof shown);
  SetItemText(page, kFolderEdit, shown);
  // The edit box's change notice finds the folder already taken over and shows nothing new:
  // the space figures follow the browsed folder here.
  ShowSpace(page);
}

}  // namespace

void ShowSpace(WindowHandle page) {
  uint32_t clusterKb = 1;
  // Free space is read for the current folder together with its cluster size in KB.
  uint32_t freeKb = GetFreeDiskSpace(g_text.installFolder, &clusterKb);
  ShowMegabytes(page, kSpaceAvailable, FreeSpaceMegabytes(freeKb));
  uint64_t needed = 0;
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry e;
  while (NextEntry(&walk, &e)) needed += ClusterRoundedSize(e.size, clusterKb);
  ShowMegabytes(page, kSpaceNeeded, BytesToMegabytesRoundedUp(needed));
}

intptr_t VZ_WINAPI FolderPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonBack | kButtonNext | kButtonCancel);
    // The folder is shown without a trailing backslash but is stored with one afterwards.
    StripBackslash(g_text.installFolder);
    SetItemText(page, kFolderEdit, g_text.installFolder);
    AppendBackslash(g_text.installFolder, sizeof g_text.installFolder);
    // Both check flags are cleared each time the page is set up.
    g_prechecks.destinationPassed = false;
    g_prechecks.requiredFilePassed = false;
    SetItemMarkup(page, kSpaceNeededLabel, GetString(kPageFolder, 6));
    SetItemMarkup(page, kSpaceAvailableLabel, GetString(kPageFolder, 7));
    ShowSpace(page);
    if (WindowHandle browse = DialogItem(page, kBrowseButton)) SetText(browse, "...");
    const LanguageBlock* language = ActiveLanguageBlock();
    WindowHandle next = g_wizard.buttonBar ? DialogItem(g_wizard.buttonBar, kIdNext) : nullptr;
    WindowHandle edit = DialogItem(page, kFolderEdit);
    if (language && (language->flags & language_flag::kFolderChangeable)) {
      // With a changeable folder, focus goes to Next when a folder is set and to the edit box when
      // it is empty; a language flag may caption Next with button string 3.
      WindowHandle focus = g_text.installFolder[0] ? next : edit;
      if (focus) SetFocusTo(focus);
      if (language->flags2 & language_flag2::kStartButtonOnFolderPage) SetButtonCaption(2, 3);
    } else {
      // Otherwise the edit box is read-only, Browse is disabled and Next has the focus.
      if (edit) SendMessageTo(edit, kEmSetReadOnly, 1, 0);
      if (WindowHandle browse = DialogItem(page, kBrowseButton)) EnableInput(browse, false);
      if (next) SetFocusTo(next);
    }
    return 0;
  }
  if (message == kWmCommand) {
    int id = static_cast<int>(LowWord(wParam));
    if (id == kFolderEdit) {
      char typed[kMaxPath];
      typed[0] = 0;
      GetItemText(page, kFolderEdit, typed, sizeof typed);
      // The folder is taken over and the space refreshed only when the text differs from the
      // stored folder, ignoring case.
      if (!SameTextIgnoringCase(typed, g_text.installFolder)) {
        CopyText(g_text.installFolder, typed, sizeof g_text.installFolder);
        ShowSpace(page);
      }
    } else if (id == kBrowseButton) {
      Browse(page);
      // Browse is handled here and not passed on to the default procedure.
      return 1;
    } else if (id == kIdNext && !Previewing()) {
      if (!FolderChecksPass(page)) return VetoCommand(page);
    }
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}

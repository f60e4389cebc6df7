// The names follow the words a publisher writes in a manifest, so what `info` prints can be
// found again in the manifest that built the package.
#include "inspect_names.h"

#include "inspect_output.h"
#include "package/format.h"

namespace inspect {

// An entry is named only when all of its bits are set, so a multi-bit entry is never matched by
// part of its bits. Entries may overlap, and each one that matches is listed. named gathers every
// matched bit, so whatever remains is shown once as other. For example, 0x12 with a table naming
// only 0x02 gives "0x00000012: name, other 0x10".
std::string DescribeFlags(uint32_t value, const FlagName* table, size_t count) {
  std::string names;
  uint32_t named = 0;
  for (size_t i = 0; i < count; ++i) {
    if ((value & table[i].bits) != table[i].bits) continue;
    if (!names.empty()) names += ", ";
    names += table[i].name;
    named |= table[i].bits;
  }
  // other is non-zero only for bits that no matched entry covers. This includes bits of an entry
  // whose other bits are clear.
  if (uint32_t other = value & ~named) {
    if (!names.empty()) names += ", ";
    names += Fmt("other 0x%X", other);
  }
  // The text after the colon is "none" only when no entry matched and no bit is left over, which
  // means value is 0.
  return Hex32(value) + ": " + (names.empty() ? "none" : names);
}

// Each array's length must match its extern declaration in inspect_names.h. The DescribeFlags
// template takes the length from the array type.
const FlagName kDisplayFlagNames[12] = {{display_flag::kRemoveOtherLanguages, "removeOtherLanguages"},
                                        {display_flag::kBackgroundWindow, "background"},
                                        {display_flag::kGradient, "gradient"},
                                        {display_flag::kMaximised, "maximised"},
                                        {display_flag::kBordered, "bordered"},
                                        {display_flag::kStretchPicture, "stretchPicture"},
                                        {display_flag::kTilePicture, "tilePicture"},
                                        {display_flag::kCentrePictureHorizontally, "centrePictureHorizontally"},
                                        {display_flag::kRightAlignPicture, "rightAlignPicture"},
                                        {display_flag::kCentrePictureVertically, "centrePictureVertically"},
                                        {display_flag::kBottomAlignPicture, "bottomAlignPicture"},
                                        {display_flag::kRemovePrevious, "removePrevious"}};

// Frame flags beyond these two are shown as other bits by DescribeFlags.
const FlagName kFrameFlagNames[2] = {{frame_flag::kButtonBarLine, "etchedButtonBar"},
                                     {frame_flag::kThemedControls, "themedControls"}};

// Page flag names keep the manifest's words, so sidePanelPictureFrame and bannerPictureFrame name
// the Framed bits.
const FlagName kPageFlagNames[7] = {{page_flag::kSideLine, "sidePanelLine"},
                                    {page_flag::kSidePictureCentred, "sidePanelPictureCentred"},
                                    {page_flag::kSidePictureFramed, "sidePanelPictureFrame"},
                                    {page_flag::kBannerLine, "bannerLine"},
                                    {page_flag::kBannerPictureCentred, "bannerPictureCentred"},
                                    {page_flag::kBannerPictureFramed, "bannerPictureFrame"},
                                    {page_flag::kBannerPictureRight, "bannerPictureRight"}};

// Several names differ from their constants: for example, kOpenDocumentsButton is named
// finishButton and k64BitView is named folderValue64, following the manifest.
const FlagName kLanguageFlagNames[11] = {{language_flag::kQuickSpaceCheck, "quickSpaceCheck"},
                                         {language_flag::kFolderChangeable, "folderEditable"},
                                         {language_flag::kRememberInRegistry, "rememberFolderInRegistry"},
                                         {language_flag::kRememberInIni, "rememberFolderInIni"},
                                         {language_flag::kAppendUninstaller, "appendToUninstaller"},
                                         {language_flag::kRegisterUninstall, "registerUninstall"},
                                         {language_flag::kOpenDocumentsButton, "finishButton"},
                                         {language_flag::kRunAtEndBox, "runAtEndCheckBox"},
                                         {language_flag::kRegistrationInMachine, "registrationInMachine"},
                                         {language_flag::kAppendProductToBrowsed, "appendProductToBrowsedFolder"},
                                         {language_flag::k64BitView, "folderValue64"}};

// These bits belong to a second flags word, which is described with its own table.
const FlagName kLanguageFlags2Names[3] = {{language_flag2::kStartButtonOnFolderPage, "startButtonOnFolderPage"},
                                         {language_flag2::kInstallBeforeFinish, "installBeforeFinish"},
                                         {language_flag2::kTitlesInCaptions, "titlesInCaptions"}};

// Bits 13 to 19 (the OS mask) and 24 to 31 (running the file) are described on their own.
const FlagName kEntryFlagNames[16] = {{entry_flag::kCheckInUse, "checkInUse"},
                                      {entry_flag::kCompareVersion, "compareVersion"},
                                      {entry_flag::kCompareLanguage, "compareLanguage"},
                                      {entry_flag::kHasFileTimes, "hasFileTimes"},
                                      {entry_flag::kNoCancelAfter, "noCancelAfter"},
                                      {entry_flag::kCopyFromSource, "copyFromSource"},
                                      {entry_flag::kOnlyIfAbsent, "onlyIfAbsent"},
                                      {entry_flag::kKeepOnUninstall, "keepOnUninstall"},
                                      {entry_flag::kInSourceFolder, "inSourceFolder"},
                                      {entry_flag::kFolderOnly, "folderOnly"},
                                      {entry_flag::kSharedCount, "sharedCount"},
                                      {entry_flag::kScreenSaver, "screenSaver"},
                                      {entry_flag::kSelfRegister, "selfRegister"},
                                      {entry_flag::kDownload, "download"},
                                      {entry_flag::kAllUsersStartMenu, "allUsersStartMenu"},
                                      {entry_flag::kAllUsersDesktop, "allUsersDesktop"}};

// OsMaskNames reads this table, matching any overlap with the mask rather than whole entries.
const FlagName kOsClassNames[7] = {{os_class::kWin95, "Windows 95"},     {os_class::kWin98, "Windows 98"},
                                   {os_class::kWinMe, "Windows Me"},     {os_class::kNt4, "Windows NT 4"},
                                   {os_class::kWin2000, "Windows 2000"}, {os_class::kWinXp, "Windows XP"},
                                   {os_class::kVista, "Windows Vista and later"}};

// Record types not listed fall back to their number, so an unknown record is still identified in
// the output.
std::string RecordTypeName(uint16_t type) {
  switch (type) {
    case kRecordSetupHeader: return "setup header";
    case kRecordPictureTable: return "picture table";
    case kRecordBackgroundPicture: return "background picture";
    case kRecordTitleText: return "title text";
    case kRecordFileList: return "file list";
    case kRecordPreview: return "preview record";
    case kRecordTitleStyle: return "title style";
    case kRecordLanguageBlock: return "language block";
    case kRecordUninstallerImage: return "uninstaller image";
    case kRecordIniList: return "INI list";
    case kRecordRegistryList: return "registry list";
    case kRecordFileEditList: return "file edit list";
    case kRecordScreenSizes: return "screen-size table";
    case kRecordUninstallData: return "uninstall data block";
    case kRecordRegistrationValues: return "registration values";
    case kRecordDataSection: return "data section";
    default: return Fmt("type %u", type);
  }
}

// Unknown page types fall back to "page type N". StringGroupName builds on this name.
std::string PageTypeName(uint32_t type) {
  switch (type) {
    case kPageWelcome: return "welcome";
    case kPageInformation: return "information";
    case kPageLicence: return "licence";
    case kPageFolder: return "folder";
    case kPageConfirmation: return "confirmation";
    case kPageProgress: return "progress";
    case kPageFinish: return "finish";
    case kPageLanguage: return "language";
    case kPageClosing: return "closing";
    default: return Fmt("page type %u", type);
  }
}

// Groups 7 and 8 have their own names, and 9, 11 and 12 are marked as unread. Every other group is
// treated as a page type. A negative group becomes a large unsigned number and is shown as "page
// type N page".
std::string StringGroupName(int group) {
  switch (group) {
    case 7: return "messages";
    case 8: return "buttons";
    case 9:
    case 11:
    case 12: return "not read by the installer";
    default: return PageTypeName(static_cast<uint32_t>(group)) + " page";
  }
}

// An unknown index below 20 is shown with a note. From 20 upward the plain HKEY_CURRENT_USER text
// is returned, without the note.
std::string RootIndexName(uint32_t index) {
  switch (index) {
    case rootkey::kIndexClassesRoot: return "HKEY_CLASSES_ROOT";
    case rootkey::kIndexCurrentUser: return "HKEY_CURRENT_USER";
    case rootkey::kIndexLocalMachine: return "HKEY_LOCAL_MACHINE";
    case rootkey::kIndexUsers: return "HKEY_USERS";
    case rootkey::kIndexMachineOrUser: return "HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER";
    default:
      if (index < 20) return Fmt("HKEY_CURRENT_USER (index %u names no root key)", index);
      return "HKEY_CURRENT_USER";
  }
}

// Only the predefined values listed here get a key name; any other value is shown in hex with a
// note.
std::string PredefinedRootName(uint32_t value) {
  switch (value) {
    case 0x80000000: return "HKEY_CLASSES_ROOT";
    case 0x80000001: return "HKEY_CURRENT_USER";
    case 0x80000002: return "HKEY_LOCAL_MACHINE";
    case 0x80000003: return "HKEY_USERS";
    case 0x80000005: return "HKEY_CURRENT_CONFIG";
    default: return Fmt("root key 0x%08X (not a predefined key)", value);
  }
}

// kind indexes kNames directly, so kind 3 gives "3 fonts (Fonts folder)". The order of the entries
// must follow the kind numbers.
std::string DestinationKindName(uint32_t kind) {
  static const char* const kNames[] = {
      "install (installation folder, whole relative path)",
      "windows (Windows folder)",
      "shared (shared system file: where the system keeps it, else the system folder)",
      "fonts (Fonts folder)",
      "installFlat (installation folder, file name only)",
      "desktop (the user's desktop)",
      "commonDesktop (the common desktop)",
      "temp (temporary folder)",
      "folder (the folder in string 9)",
      "documents (My Documents, whole relative path)",
      "appData (the user's application data, whole relative path)"};
  // The check against the array length keeps an out-of-range kind from indexing past kNames.
  if (kind < sizeof kNames / sizeof kNames[0]) return Fmt("%u ", kind) + kNames[kind];
  return Fmt("%u (unknown: installation folder, file name only)", kind);
}

// Unknown control types are shown with a note that they create nothing.
std::string ControlTypeName(uint16_t type) {
  switch (type) {
    case control::kLabel: return "label";
    case control::kEdit: return "edit";
    case control::kPushButton: return "button";
    case control::kCheckBox: return "checkbox";
    case control::kRadioButton: return "radio";
    case control::kGroupBox: return "group";
    case control::kProgressBar: return "progress";
    case control::kRichText: return "richtext";
    default: return Fmt("type %u (creates nothing)", type);
  }
}

// Ids 1000 to 1003 map to strings 2 to 5 of the page's group through id - 998, so id 1000 gives
// string 2. This matches StringRole's "text of control 998 + index".
std::string ControlIdRole(uint16_t id) {
  switch (id) {
    case 1: return "Next";
    case 2: return "Cancel";
    case 1045: return "Back";
    case 1046: return "page title";
    case 1047: return "page subtitle";
    case 1000:
    case 1001:
    case 1002:
    case 1003: return Fmt("page text: string %u of its group", id - 998u);
    case 100: return "closing text";
    default: return "";
  }
}

// Only the OS mask bits are kept. An empty mask and a full mask each get their own wording before
// the classes are listed.
std::string OsMaskNames(uint32_t flags) {
  uint32_t mask = flags & entry_flag::kOsMask;
  if (mask == 0) return "none (the entry applies to no Windows version)";
  if (mask == entry_flag::kOsMask) return "all Windows versions";
  std::string names;
  for (const FlagName& f : kOsClassNames) {
    // Any overlap names a class here, unlike DescribeFlags, which needs all of an entry's bits.
    if (!(mask & f.bits)) continue;
    if (!names.empty()) names += ", ";
    names += f.name;
  }
  return names;
}

// The role that the page's own behaviour gives a text, beyond its generic one.
static std::string PageStringRole(int group, int index) {
  // An empty result means the page adds nothing, and StringRole then keeps only its generic role.
  switch (group) {
    case 1:
      if (index == 3) return "Next button caption";
      break;
    case 3:
      if (index >= 3 && index <= 5) return "put back after the folder check";
      if (index == 6) return "label of the space needed";
      if (index == 7) return "label of the space available";
      // The literal "%d" in the role text shows that the string is used as a format.
      if (index == 8) return "size format (%d)";
      break;
    case 4:
      if (index == 3) return "text with the installation folder (%s)";
      break;
    case 5:
      if (index == 1 || index == 3) return "shown while copying";
      if (index == 2) return "label before the file name";
      if (index == 4 || index == 5) return "shown while downloading";
      break;
    case 6:
      if (index == 3 || index == 4) return "success text";
      if (index == 5) return "failure text (%s)";
      if (index == 6) return "extra button caption";
      if (index == 7) return "run-at-end check box caption";
      if (index == 8) return "restart question";
      if (index == 9) return "restart needed";
      break;
    default: break;
  }
  return "";
}

std::string StringRole(int group, int index) {
  // Page groups share one layout: 0 is the title, 1 the subtitle, and 2 to 5 are the texts of
  // controls 1000 to 1003. The page's own role is then added after "; ". For example, group 6
  // index 3 gives "text of control 1001; success text", and group 3 index 8 gives only "size
  // format (%d)".
  if ((group >= 0 && group <= 6) || group == 10) {
    std::string role;
    if (index == 0) role = "title";
    else if (index == 1) role = "subtitle";
    else if (index >= 2 && index <= 5) role = Fmt("text of control %d", 998 + index);
    std::string own = PageStringRole(group, index);
    // The separator is added only when both parts exist, so a role never starts with "; ".
    if (!own.empty()) role += (role.empty() ? "" : "; ") + own;
    return role;
  }
  if (group == 7) {
    // An empty entry leaves that message with no role. An index past the array falls through the
    // group 8 test and returns empty.
    static const char* const kMessages[] = {
        "window caption", "folder browse title", "", "", "checking the folder", "invalid folder",
        "create the folder?", "overwrite write-protected files?", "", "", "file in use (%s)",
        "not enough disk space", "out of memory", "cancel the installation?", "leave the wizard?",
        "not completed", "cannot open (%s)", "cannot create (%s)", "file corrupt (%s)",
        "cannot write (%s)", "disk full", "checksum error (%s)", "access denied (%s)",
        "successfully updated", "", "successfully installed", "", "access denied (uninstall report)",
        "disk prompt (%d)", "file language question", "file language question", "invalid data",
        "data error question (%s)", "run a program? (%s)", "view a document? (%s)", "required file missing"};
    // Negative indices and indices past the array return an empty role and are never used to read
    // kMessages.
    if (index >= 0 && index < static_cast<int>(sizeof kMessages / sizeof kMessages[0])) return kMessages[index];
  }
  if (group == 8) {
    // Index 4 has no role. The bounds check works the same way as for the messages.
    static const char* const kButtons[] = {"Back", "Next", "Cancel", "Start", "", "Cancel while installing",
                                           "Restart"};
    if (index >= 0 && index < static_cast<int>(sizeof kButtons / sizeof kButtons[0])) return kButtons[index];
  }
  return "";
}

}  // namespace inspect

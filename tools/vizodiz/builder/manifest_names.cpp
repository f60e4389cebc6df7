/*
 * Tables that map the words a manifest may use to the numbers written into a package. The flag
 * tables cover display, frame, page, language and file entry options, and the choice tables cover
 * page types, string groups, registry roots, destinations and other enumerations. The reader looks
 * a name up with Node::Flags or Node::Choice. In this document, pageOrder and strings go through
 * kPageTypes and kStringGroups, the language flags through kLanguageFlags and kLanguageFlags2, and
 * registry roots through kRootIndexes or kRootKeys. Several tables accept two spellings for one
 * value.
 */
#include "builder/manifest_names.h"
#include "platform/registry.h"

#include "package/format.h"
#include "builder/model.h"

namespace builder {
namespace names {

// Names for the display_flag constants of the package format, so a manifest names display options
// by word instead of by number.
const FlagNames kDisplayFlags = {{"removeOtherLanguages", display_flag::kRemoveOtherLanguages},
                                 {"background", display_flag::kBackgroundWindow},
                                 {"gradient", display_flag::kGradient},
                                 {"maximised", display_flag::kMaximised},
                                 {"bordered", display_flag::kBordered},
                                 {"stretchPicture", display_flag::kStretchPicture},
                                 {"tilePicture", display_flag::kTilePicture},
                                 {"centrePictureHorizontally", display_flag::kCentrePictureHorizontally},
                                 {"rightAlignPicture", display_flag::kRightAlignPicture},
                                 {"centrePictureVertically", display_flag::kCentrePictureVertically},
                                 {"bottomAlignPicture", display_flag::kBottomAlignPicture},
                                 {"removePrevious", display_flag::kRemovePrevious}};

// Names for the two frame_flag constants.
const FlagNames kFrameFlags = {{"etchedButtonBar", frame_flag::kButtonBarLine},
                               {"themedControls", frame_flag::kThemedControls}};

// Page layout options for the side panel and the banner, mapped to page_flag constants.
const FlagNames kPageFlags = {{"sidePanelLine", page_flag::kSideLine},
                              {"sidePanelPictureCentred", page_flag::kSidePictureCentred},
                              {"sidePanelPictureFrame", page_flag::kSidePictureFramed},
                              {"bannerLine", page_flag::kBannerLine},
                              {"bannerPictureCentred", page_flag::kBannerPictureCentred},
                              {"bannerPictureFrame", page_flag::kBannerPictureFramed},
                              {"bannerPictureRight", page_flag::kBannerPictureRight}};

// Control kinds a manifest can name, mapped to the control constants; "button" stands for
// kPushButton.
const FlagNames kControlTypes = {
    {"label", control::kLabel}, {"edit", control::kEdit}, {"button", control::kPushButton},
    {"checkbox", control::kCheckBox}, {"radio", control::kRadioButton}, {"group", control::kGroupBox},
    {"progress", control::kProgressBar}, {"richtext", control::kRichText}};

// Used for each pageOrder entry in ReadLanguage. "licence" and "license" give the same page, and
// the reader still rejects any result at or above kPackagePageTypes.
const FlagNames kPageTypes = {
    {"welcome", kPageWelcome}, {"information", kPageInformation}, {"licence", kPageLicence},
    {"license", kPageLicence}, {"folder", kPageFolder}, {"confirmation", kPageConfirmation},
    {"progress", kPageProgress}, {"finish", kPageFinish}, {"language", kPageLanguage}};

// Used for the keys of a language's "strings", each giving a group index that ReadStringGroups
// checks against kStringGroupCount. Both spellings of the licence group give 2, and indexes 9, 11
// and 12 have no word here.
const FlagNames kStringGroups = {
    {"welcome", 0}, {"information", 1}, {"licence", 2}, {"license", 2}, {"folder", 3},
    {"confirmation", 4}, {"progress", 5}, {"finish", 6}, {"messages", 7}, {"buttons", 8},
    {"language", 10}};

// Read through LanguageField for "flags"; when the field is absent the language gets
// defaults::kLanguageFlags instead. ReadLanguage also tests kRegisterUninstall from this set
// before producing registration values.
const FlagNames kLanguageFlags = {{"quickSpaceCheck", language_flag::kQuickSpaceCheck},
                                  {"folderEditable", language_flag::kFolderChangeable},
                                  {"rememberFolderInRegistry", language_flag::kRememberInRegistry},
                                  {"rememberFolderInIni", language_flag::kRememberInIni},
                                  {"appendToUninstaller", language_flag::kAppendUninstaller},
                                  {"registerUninstall", language_flag::kRegisterUninstall},
                                  {"finishButton", language_flag::kOpenDocumentsButton},
                                  {"runAtEndCheckBox", language_flag::kRunAtEndBox},
                                  {"registrationInMachine", language_flag::kRegistrationInMachine},
                                  {"appendProductToBrowsedFolder", language_flag::kAppendProductToBrowsed},
                                  {"folderValue64", language_flag::k64BitView}};

// Second language flag word, read from "flags2"; without that field ReadLanguage leaves flags2
// untouched.
const FlagNames kLanguageFlags2 = {{"startButtonOnFolderPage", language_flag2::kStartButtonOnFolderPage},
                                   {"installBeforeFinish", language_flag2::kInstallBeforeFinish},
                                   {"titlesInCaptions", language_flag2::kTitlesInCaptions}};

// Registry roots as indexes, used for folderRegistry and for each registry list entry. Short and
// long spellings map to the same index, and HKLM_OR_HKCU appears only in this table, not in
// kRootKeys.
const FlagNames kRootIndexes = {
    {"HKCR", rootkey::kIndexClassesRoot}, {"HKEY_CLASSES_ROOT", rootkey::kIndexClassesRoot},
    {"HKCU", rootkey::kIndexCurrentUser}, {"HKEY_CURRENT_USER", rootkey::kIndexCurrentUser},
    {"HKLM", rootkey::kIndexLocalMachine}, {"HKEY_LOCAL_MACHINE", rootkey::kIndexLocalMachine},
    {"HKU", rootkey::kIndexUsers}, {"HKEY_USERS", rootkey::kIndexUsers},
    {"HKLM_OR_HKCU", rootkey::kIndexMachineOrUser}};

// Registry roots as the platform key values from platform/registry.h, used for the uninstall
// data's registryKeys.
const FlagNames kRootKeys = {
    {"HKCR", plat::kHkeyClassesRoot}, {"HKEY_CLASSES_ROOT", plat::kHkeyClassesRoot},
    {"HKCU", plat::kHkeyCurrentUser}, {"HKEY_CURRENT_USER", plat::kHkeyCurrentUser},
    {"HKLM", plat::kHkeyLocalMachine}, {"HKEY_LOCAL_MACHINE", plat::kHkeyLocalMachine},
    {"HKU", plat::kHkeyUsers}, {"HKEY_USERS", plat::kHkeyUsers}};

// Names for the entry_flag constants of a file entry.
const FlagNames kEntryFlags = {
    {"checkInUse", entry_flag::kCheckInUse}, {"compareVersion", entry_flag::kCompareVersion},
    {"compareLanguage", entry_flag::kCompareLanguage}, {"hasFileTimes", entry_flag::kHasFileTimes},
    {"noCancelAfter", entry_flag::kNoCancelAfter}, {"copyFromSource", entry_flag::kCopyFromSource},
    {"onlyIfAbsent", entry_flag::kOnlyIfAbsent}, {"keepOnUninstall", entry_flag::kKeepOnUninstall},
    {"inSourceFolder", entry_flag::kInSourceFolder}, {"folderOnly", entry_flag::kFolderOnly},
    {"sharedCount", entry_flag::kSharedCount}, {"screenSaver", entry_flag::kScreenSaver},
    {"selfRegister", entry_flag::kSelfRegister}, {"download", entry_flag::kDownload},
    {"allUsersStartMenu", entry_flag::kAllUsersStartMenu}, {"allUsersDesktop", entry_flag::kAllUsersDesktop}};

// Second flag word of a file entry, mapped to entry_flag2 constants.
const FlagNames kEntryFlags2 = {{"hidden", entry_flag2::kHidden}, {"readOnly", entry_flag2::kReadOnly},
                                {"registryScript", entry_flag2::kRegistryScript},
                                {"typeLibrary", entry_flag2::kTypeLibrary}};

// Operating system classes by short name, mapped to os_class constants.
const FlagNames kOsClasses = {{"95", os_class::kWin95},     {"98", os_class::kWin98}, {"me", os_class::kWinMe},
                              {"nt4", os_class::kNt4},      {"2000", os_class::kWin2000}, {"xp", os_class::kWinXp},
                              {"vista", os_class::kVista}};

// Destination folders for files, mapped to the kDest constants; "folder" selects kDestNamedFolder.
const FlagNames kDestinations = {
    {"install", kDestInstallFolder}, {"windows", kDestWindows},         {"shared", kDestSharedSystem},
    {"fonts", kDestFonts},           {"installFlat", kDestInstallFolderFlat}, {"desktop", kDestDesktop},
    {"commonDesktop", kDestCommonDesktop}, {"temp", kDestTemp},       {"folder", kDestNamedFolder},
    {"documents", kDestMyDocuments}, {"appData", kDestAppData}};

// Window show states, numbered 0 to 2 in the listed order.
const FlagNames kShowStates = {{"normal", 0}, {"minimised", 1}, {"maximised", 2}};

// Moments for running a program, numbered 0 to 4, with "never" as 0.
const FlagNames kRunMoments = {
    {"never", 0}, {"afterInstall", 1}, {"finishPage", 2}, {"exit", 3}, {"onRequest", 4}};

// Framework versions numbered 0 to 7 in ascending version order, with "none" as 0; the names are
// version texts, so "4.0" maps to 6, not to 4.
const FlagNames kFrameworks = {{"none", 0}, {"1.0", 1}, {"1.1", 2}, {"2.0", 3}, {"3.0", 4},
                               {"3.5", 5},  {"4.0", 6}, {"4.5", 7}};

// Compression methods, with the Compression enum values cast to unsigned numbers so they fit the
// same table type.
const FlagNames kCompression = {{"stored", static_cast<uint32_t>(Compression::kStored)},
                                {"zlib", static_cast<uint32_t>(Compression::kZlib)},
                                {"bzip2", static_cast<uint32_t>(Compression::kBzip2)}};

// Names for the package record kinds, one per kRecord constant listed here.
const FlagNames kRecordKinds = {
    {"setupHeader", kRecordSetupHeader},       {"pictureTable", kRecordPictureTable},
    {"backgroundPicture", kRecordBackgroundPicture}, {"titleText", kRecordTitleText},
    {"fileList", kRecordFileList},             {"titleStyle", kRecordTitleStyle},
    {"languageBlock", kRecordLanguageBlock},   {"uninstallerImage", kRecordUninstallerImage},
    {"iniList", kRecordIniList},               {"registryList", kRecordRegistryList},
    {"fileEditList", kRecordFileEditList},     {"screenSizes", kRecordScreenSizes},
    {"uninstallData", kRecordUninstallData},   {"registrationValues", kRecordRegistrationValues}};

}  // namespace names
}  // namespace builder

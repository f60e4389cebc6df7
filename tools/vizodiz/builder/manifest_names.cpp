#include "builder/manifest_names.h"
#include "platform/registry.h"

#include "package/format.h"
#include "builder/model.h"

namespace builder {
namespace names {

const FlagNames kDisplayFlags = {
    {"removeOtherLanguages", 0x1}, {"background", 0x2}, {"gradient", 0x4}, {"maximised", 0x8},
    {"bordered", 0x10}, {"stretchPicture", 0x20}, {"tilePicture", 0x40},
    {"centrePictureHorizontally", 0x100}, {"rightAlignPicture", 0x200},
    {"centrePictureVertically", 0x1000}, {"bottomAlignPicture", 0x2000}, {"removePrevious", 0x10000}};

const FlagNames kFrameFlags = {{"etchedButtonBar", 0x1}, {"themedControls", 0x2}};

const FlagNames kPageFlags = {
    {"sidePanelLine", 0x10}, {"sidePanelPictureCentred", 0x20}, {"sidePanelPictureFrame", 0x40},
    {"bannerLine", 0x100}, {"bannerPictureCentred", 0x200}, {"bannerPictureFrame", 0x400},
    {"bannerPictureRight", 0x800}};

const FlagNames kControlTypes = {
    {"label", control::kLabel}, {"edit", control::kEdit}, {"button", control::kPushButton},
    {"checkbox", control::kCheckBox}, {"radio", control::kRadioButton}, {"group", control::kGroupBox},
    {"progress", control::kProgressBar}, {"richtext", control::kRichText}};

const FlagNames kPageTypes = {
    {"welcome", kPageWelcome}, {"information", kPageInformation}, {"licence", kPageLicence},
    {"license", kPageLicence}, {"folder", kPageFolder}, {"confirmation", kPageConfirmation},
    {"progress", kPageProgress}, {"finish", kPageFinish}, {"language", kPageLanguage}};

const FlagNames kStringGroups = {
    {"welcome", 0}, {"information", 1}, {"licence", 2}, {"license", 2}, {"folder", 3},
    {"confirmation", 4}, {"progress", 5}, {"finish", 6}, {"messages", 7}, {"buttons", 8},
    {"language", 10}};

const FlagNames kLanguageFlags = {
    {"quickSpaceCheck", 0x1}, {"folderEditable", 0x2}, {"rememberFolderInRegistry", 0x4},
    {"rememberFolderInIni", 0x8}, {"appendToUninstaller", 0x10}, {"registerUninstall", 0x20},
    {"finishButton", 0x40}, {"runAtEndCheckBox", 0x80}, {"registrationInMachine", 0x1000},
    {"appendProductToBrowsedFolder", 0x2000}, {"folderValue64", 0x4000}};

const FlagNames kLanguageFlags2 = {
    {"startButtonOnFolderPage", 0x10}, {"installBeforeFinish", 0x20}, {"titlesInCaptions", 0x20000000}};

const FlagNames kRootIndexes = {
    {"HKCR", rootkey::kIndexClassesRoot}, {"HKEY_CLASSES_ROOT", rootkey::kIndexClassesRoot},
    {"HKCU", rootkey::kIndexCurrentUser}, {"HKEY_CURRENT_USER", rootkey::kIndexCurrentUser},
    {"HKLM", rootkey::kIndexLocalMachine}, {"HKEY_LOCAL_MACHINE", rootkey::kIndexLocalMachine},
    {"HKU", rootkey::kIndexUsers}, {"HKEY_USERS", rootkey::kIndexUsers},
    {"HKLM_OR_HKCU", rootkey::kIndexMachineOrUser}};

const FlagNames kRootKeys = {
    {"HKCR", plat::kHkeyClassesRoot}, {"HKEY_CLASSES_ROOT", plat::kHkeyClassesRoot},
    {"HKCU", plat::kHkeyCurrentUser}, {"HKEY_CURRENT_USER", plat::kHkeyCurrentUser},
    {"HKLM", plat::kHkeyLocalMachine}, {"HKEY_LOCAL_MACHINE", plat::kHkeyLocalMachine},
    {"HKU", plat::kHkeyUsers}, {"HKEY_USERS", plat::kHkeyUsers}};

const FlagNames kEntryFlags = {
    {"checkInUse", entry_flag::kCheckInUse}, {"compareVersion", entry_flag::kCompareVersion},
    {"compareLanguage", entry_flag::kCompareLanguage}, {"hasFileTimes", entry_flag::kHasFileTimes},
    {"noCancelAfter", entry_flag::kNoCancelAfter}, {"copyFromSource", entry_flag::kCopyFromSource},
    {"onlyIfAbsent", entry_flag::kOnlyIfAbsent}, {"keepOnUninstall", entry_flag::kKeepOnUninstall},
    {"inSourceFolder", entry_flag::kInSourceFolder}, {"folderOnly", entry_flag::kFolderOnly},
    {"sharedCount", entry_flag::kSharedCount}, {"screenSaver", entry_flag::kScreenSaver},
    {"selfRegister", entry_flag::kSelfRegister}, {"download", entry_flag::kDownload},
    {"allUsersStartMenu", entry_flag::kAllUsersStartMenu}, {"allUsersDesktop", entry_flag::kAllUsersDesktop}};

const FlagNames kEntryFlags2 = {{"hidden", entry_flag2::kHidden}, {"readOnly", entry_flag2::kReadOnly},
                                {"registryScript", entry_flag2::kRegistryScript},
                                {"typeLibrary", entry_flag2::kTypeLibrary}};

const FlagNames kOsClasses = {{"95", 0x2000},    {"98", 0x4000},    {"me", 0x8000},  {"nt4", 0x10000},
                              {"2000", 0x20000}, {"xp", 0x40000},   {"vista", 0x80000}};

const FlagNames kDestinations = {
    {"install", 0}, {"windows", 1}, {"shared", 2}, {"fonts", 3}, {"installFlat", 4}, {"desktop", 5},
    {"commonDesktop", 6}, {"temp", 7}, {"folder", 8}, {"documents", 9}, {"appData", 10}};

const FlagNames kShowStates = {{"normal", 0}, {"minimised", 1}, {"maximised", 2}};

const FlagNames kRunMoments = {
    {"never", 0}, {"afterInstall", 1}, {"finishPage", 2}, {"exit", 3}, {"onRequest", 4}};

const FlagNames kFrameworks = {{"none", 0}, {"1.0", 1}, {"1.1", 2}, {"2.0", 3}, {"3.0", 4},
                               {"3.5", 5},  {"4.0", 6}, {"4.5", 7}};

const FlagNames kCompression = {{"stored", static_cast<uint32_t>(Compression::kStored)},
                                {"zlib", static_cast<uint32_t>(Compression::kZlib)},
                                {"bzip2", static_cast<uint32_t>(Compression::kBzip2)}};

const FlagNames kRecordKinds = {
    {"setupHeader", kRecordSetupHeader},       {"pictureTable", kRecordPictureTable},
    {"backgroundPicture", kRecordBackgroundPicture}, {"titleText", kRecordTitleText},
    {"fileList", kRecordFileList},             {"titleStyle", kRecordTitleStyle},
    {"languageBlock", kRecordLanguageBlock},   {"uninstallerImage", kRecordUninstallerImage},
    {"iniList", kRecordIniList},               {"registryList", kRecordRegistryList},
    {"fileEditList", kRecordFileEditList},     {"screenSizes", kRecordScreenSizes},
    {"uninstallData", kRecordUninstallData}};

}  // namespace names
}  // namespace builder

/*
 * Supplies a package's default look and texts: the wizard's size, font, title style and page
 * layouts, the English strings of each page, message and button group, the uninstaller's texts,
 * and the removal data that tells the uninstaller which registry keys and folders to delete.
 * Header builds one SetupHeader whose pages share the banner from BannerPage and are filled with
 * controls made by Control and TextControl. StringGroups gives the texts those pages show by
 * position. RemovalData joins the product's Uninstall registration with the registry keys the
 * package writes that KeyOwnedByProduct accepts, listing each root and key pair once.
 */
#include "builder/defaults.h"

#include <strings.h>
#include "platform/registry.h"

#include "package/format.h"

namespace builder {
namespace defaults {

const char kCodePage[] = "WINDOWS-1252";
const char kLanguageName[] = "English";

// Window styles of the default controls.
constexpr uint32_t kChildVisible = 0x50000000;      // WS_CHILD | WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kText = kChildVisible | 0x804;   // ES_MULTILINE | ES_READONLY
// 0x844 is the read-only multiline text style 0x804 plus ES_AUTOVSCROLL (0x40).
constexpr uint32_t kScrolledText = kChildVisible | 0x00200000 | 0x844;  // WS_VSCROLL, ES_AUTOVSCROLL
constexpr uint32_t kClientEdge = 0x200;             // WS_EX_CLIENTEDGE
constexpr uint32_t kButton = kChildVisible | kTabStop;
constexpr uint32_t kDefaultButton = kButton | 0x1;  // BS_DEFPUSHBUTTON
constexpr uint32_t kCheckBox = kButton | 0x3;       // BS_AUTOCHECKBOX
constexpr uint32_t kRadio = kButton | 0x9;          // BS_AUTORADIOBUTTON
constexpr uint32_t kEditBox = kButton | 0x80;       // ES_AUTOHSCROLL

// These set the wizard size and the heights of the bottom button bar and the top banner. kRight
// leaves the same 16-unit margin on the right that most controls keep on the left.
constexpr int32_t kWidth = 500, kHeight = 360, kBarHeight = 44, kBannerHeight = 58;
constexpr int32_t kRight = kWidth - 16;

// The information, licence and language pages are laid out in Header but are not part of this
// default order.
std::vector<uint8_t> PageOrder() {
  return {kPageWelcome, kPageFolder, kPageConfirmation, kPageProgress, kPageFinish};
}

// Example: product "Foo" gives "#Program Files#\Foo". The part between the '#' signs is a path
// variable, the same marking that KeyOwnedByProduct refuses in keys.
std::string InstallFolder(const std::string& product) { return "#Program Files#\\" + product; }

// Regular-weight (400) Tahoma with a negative height, which in LOGFONT terms asks for an 11-unit
// character height rather than a cell height.
LogFont DialogFont() {
  LogFont f;
  f.height = -11;
  f.weight = 400;
  f.charSet = 1;  // DEFAULT_CHARSET
  f.face = "Tahoma";
  return f;
}

TitleStyle Title() {
  TitleStyle t;
  // The title is white text over a black shadow. Its font is the dialog font enlarged to 36, made
  // bold (700) and italic, and switched to Times New Roman.
  t.shadowColour = 0x00000000;
  t.textColour = 0x00FFFFFF;
  t.font = DialogFont();
  t.font.height = -36;
  t.font.weight = 700;
  t.font.italic = 1;
  t.font.face = "Times New Roman";
  return t;
}

// The rectangle is given as left, top, right and bottom edges, not as a size. Example: a button
// from 236 to 311 is 75 wide. exStyle and flags default to 0.
static ControlRecord Control(uint16_t type, uint16_t id, uint32_t style, int32_t l, int32_t t, int32_t r,
                             int32_t b, uint32_t exStyle = 0, uint32_t flags = 0) {
  ControlRecord c;
  c.type = type;
  c.id = id;
  c.style = style;
  c.exStyle = exStyle;
  c.flags = flags;
  c.left = l;
  c.top = t;
  c.right = r;
  c.bottom = b;
  return c;
}

static ControlRecord TextControl(uint16_t id, int32_t top, int32_t bottom) {
  // A read-only multiline rich text that runs across the page from x 16 to kRight, between the
  // given top and bottom.
  return Control(control::kRichText, id, kText, 16, top, kRight, bottom);
}

// A page with the white banner holding the page title (1046) and subtitle (1047). Both are
// read-only rich texts, so the title is drawn bold.
static PageRecord BannerPage() {
  PageRecord p;
  p.flags = 0x100;  // etched line under the banner
  p.bannerHeight = kBannerHeight;
  p.bannerColour = 0x00FFFFFF;
  p.bannerTextColour = 0x00000000;
  p.bannerControls = {Control(control::kRichText, 1046, kText, 16, 10, kRight, 28),
                      Control(control::kRichText, 1047, kText, 28, 30, kRight, 54)};
  return p;
}

SetupHeader Header(size_t languageCount) {
  SetupHeader h;
  h.displayFlags = 0;
  h.topColour = 0x00800000;
  h.bottomColour = 0x00000000;
  h.wizardWidth = kWidth;
  h.wizardHeight = kHeight;
  h.frameFlags = 0x1;  // etched line above the button bar
  h.dialogFont = DialogFont();
  h.buttonBarColour = 0xFFFFFFFF;
  h.buttonBarHeight = kBarHeight;
  // Three 75-wide buttons, left to right. The first two touch at x 311 and a 14-unit gap comes
  // before the third. Only id 1 is the default push button.
  h.buttonBarControls = {Control(control::kPushButton, 1045, kButton, 236, 11, 311, 34),
                         Control(control::kPushButton, 1, kDefaultButton, 311, 11, 386, 34),
                         Control(control::kPushButton, 2, kButton, 400, 11, 475, 34)};

  PageRecord welcome = BannerPage();
  // Welcome shows the page's third and fourth strings in controls 1000 and 1001.
  welcome.pageControls = {TextControl(1000, 16, 64), TextControl(1001, 72, 240)};
  h.pages[kPageWelcome] = welcome;

  // The information text is string 2 (control 1000); string 3 would go to 1001 and is also
  // the Next button's caption, so the page has no control 1001.
  PageRecord information = BannerPage();
  information.pageControls = {
      Control(control::kRichText, 1000, kScrolledText, 16, 10, kRight, 246, kClientEdge, control::kSelectable)};
  h.pages[kPageInformation] = information;

  PageRecord licence = BannerPage();
  // Radio 1002 carries kGroup, so the two accept choices form one group that starts at 1002.
  licence.pageControls = {
      TextControl(1000, 10, 34),
      Control(control::kRichText, 1001, kScrolledText, 16, 38, kRight, 200, kClientEdge, control::kSelectable),
      Control(control::kRadioButton, 1002, kRadio | kGroup, 16, 206, kRight, 224),
      Control(control::kRadioButton, 1003, kRadio, 16, 226, kRight, 244)};
  h.pages[kPageLicence] = licence;

  PageRecord folder = BannerPage();
  // Edit box 1004 and its button 1005 share a row. Two rows of label pairs follow, at y 196 and
  // 216, split at x 200.
  folder.pageControls = {TextControl(1000, 12, 60),
                         TextControl(1001, 64, 86),
                         Control(control::kEdit, 1004, kEditBox, 16, 92, 400, 114, kClientEdge),
                         Control(control::kPushButton, 1005, kButton, 408, 91, kRight, 115),
                         TextControl(1002, 122, 148),
                         TextControl(1003, 150, 176),
                         Control(control::kLabel, 1017, kChildVisible, 16, 196, 200, 214),
                         Control(control::kLabel, 1016, kChildVisible, 200, 196, kRight, 214),
                         Control(control::kLabel, 1018, kChildVisible, 16, 216, 200, 234),
                         Control(control::kLabel, 1019, kChildVisible, 200, 216, kRight, 234)};
  h.pages[kPageFolder] = folder;

  PageRecord confirmation = BannerPage();
  confirmation.pageControls = {TextControl(1000, 12, 60), TextControl(1001, 68, 160), TextControl(1002, 168, 240)};
  h.pages[kPageConfirmation] = confirmation;

  PageRecord progress = BannerPage();
  // Labels 1000 and 1008 share one row. Below them is progress bar 1009, which ends at x 430, with
  // label 1010 to its right.
  progress.pageControls = {TextControl(1001, 12, 64),
                           Control(control::kLabel, 1000, kChildVisible, 16, 90, 70, 108),
                           Control(control::kLabel, 1008, kChildVisible, 72, 90, kRight, 108),
                           Control(control::kProgressBar, 1009, kChildVisible, 16, 116, 430, 136),
                           Control(control::kLabel, 1010, kChildVisible, 440, 118, kRight, 136)};
  h.pages[kPageProgress] = progress;

  PageRecord finish = BannerPage();
  // Push button 1014 and check box 1015 sit between texts 1001 and 1002.
  finish.pageControls = {TextControl(1000, 12, 70),
                         TextControl(1001, 76, 110),
                         Control(control::kPushButton, 1014, kButton, 16, 114, 180, 138),
                         Control(control::kCheckBox, 1015, kCheckBox, 16, 144, kRight, 162),
                         TextControl(1002, 168, 240)};
  h.pages[kPageFinish] = finish;

  // One choice per language (at most 16: ids 1021 to 1036), in two columns of eight.
  PageRecord language = BannerPage();
  language.pageControls = {TextControl(1000, 12, 50)};
  for (size_t i = 0; i < languageCount && i < kMaxLanguages; ++i) {
    // Example: the tenth language (i = 9) falls in column 1 and row 1: left 16 + 234 = 250, top 56
    // + 24 = 80, with id 1021 + 9 = 1030. Languages past kMaxLanguages get no control.
    int32_t left = 16 + static_cast<int32_t>(i / 8) * 234, top = 56 + static_cast<int32_t>(i % 8) * 24;
    language.pageControls.push_back(Control(control::kRadioButton, static_cast<uint16_t>(1021 + i),
                                            kRadio | (i == 0 ? kGroup : 0), left, top, left + 220, top + 20));
  }
  h.pages[kPageLanguage] = language;
  return h;
}

// A group left unset in the returned array has no default texts. p is the product name that is put
// into the texts.
std::array<std::optional<std::vector<std::string>>, kStringGroupCount> StringGroups(const std::string& p) {
  std::array<std::optional<std::vector<std::string>>, kStringGroupCount> g;
  // Pages: title, subtitle, then the texts of controls 1000 to 1003, then page-specific texts.
  g[kPageWelcome] = std::vector<std::string>{
      "Welcome", "Welcome to the installation of " + p + ".",
      "This wizard installs " + p + " on your computer.",
      "It is recommended that you close all other programs before you continue.\n\n"
      "Click Next to continue, or Exit to leave the installation."};
  g[kPageInformation] = std::vector<std::string>{
      "Information", "Please read the following information before you continue.", "", ""};
  g[kPageLicence] = std::vector<std::string>{
      "Licence Agreement", "Please read the following licence agreement carefully.",
      "You must accept the agreement to continue the installation.", "",
      "I &accept the agreement", "I do &not accept the agreement"};
  g[kPageFolder] = std::vector<std::string>{
      "Installation Folder", "Where should " + p + " be installed?",
      p + " will be installed into the following folder.",
      "To install into another folder, type its name or click the button to browse.", "", "",
      "Space required:", "Space available:", "%d Mb"};
  g[kPageConfirmation] = std::vector<std::string>{
      "Ready to Install", "The wizard is now ready to install " + p + ".",
      "Click Start to begin the installation, or Back to review your choices.",
      "Destination folder:\n%s", ""};
  g[kPageProgress] = std::vector<std::string>{
      "Installing", "Please wait while " + p + " is installed.", "File:",
      "The files are being copied.", "Please wait while the files are downloaded.",
      "The files are being downloaded."};
  g[kPageFinish] = std::vector<std::string>{
      "Installation Complete", p + " has been installed.",
      "The wizard has finished installing " + p + " on your computer.", "",
      "Click Next to close the wizard.",
      "The installation could not be completed:\n\n%s", "", "",
      "Some files are in use and are replaced when Windows starts again. Restart Windows now to "
      "complete the installation of " + p + "?",
      ""};
  g[kPageLanguage] = std::vector<std::string>{"Language", "Please choose the language of the installation.",
                                              "Which language do you want to use?"};
  // The 36 message slots are indexed by number. Slots 2, 3, 8, 9, 24 and 26 are never set and stay
  // empty strings.
  std::vector<std::string> messages(36);
  messages[0] = p + " Install Program";
  messages[1] = "Please select a directory";
  messages[4] = "Checking...";
  messages[5] = "Invalid directory.";
  messages[6] = "The installation folder does not exist. Do you want to create it?";
  messages[7] = "One or more files are write-protected. Do you want to overwrite them anyway?";
  messages[10] = "The following file is in use:\n\n%s\n\nPlease close it and retry.";
  messages[11] = "There is not enough disk space in the target directory. Do you want to try anyway?";
  messages[12] = "Out of memory!";
  messages[13] = "You are currently in the process of installing components.\nIf you exit now, these "
                 "components will not be installed correctly.\n\nAre you sure you want to cancel?";
  messages[14] = "Install has not completed. Are you sure you want to exit?";
  messages[15] = "The Install wizard did not complete the installation successfully.";
  messages[16] = "Cannot open the following file:\n%s";
  messages[17] = "Cannot create the following file:\n%s";
  messages[18] = "File corrupt or unreadable:\n%s";
  messages[19] = "Cannot write to the following file:\n%s";
  messages[20] = "Disk full!";
  messages[21] = "CRC error - cannot install the following file:\n%s";
  messages[22] = "The access to the following file is denied:\n%s";
  messages[23] = "successfully updated";
  messages[25] = "successfully installed";
  messages[27] = "access denied";
  messages[28] = "Please insert disk number %d.";
  messages[29] = "%s\n\nThis file exists and is newer than the file to install.\n\n"
                 "Do you want to overwrite the installed version anyway?";
  messages[30] = "%s\n\nThis file exists and is a different language than the file to install.\n\n"
                 "Do you want to overwrite the installed version anyway?";
  messages[31] = "This file contains invalid data.";
  messages[32] = "Data error in the following file:\n%s\n\nDo you want to continue anyway?";
  messages[33] = "Do you want to run %s?";
  messages[34] = "Do you want to view %s?";
  messages[35] = "Cannot install this program, a required file is missing.";
  g[7] = messages;
  // Button captions. Slot 4 is left empty.
  g[8] = std::vector<std::string>{"< &Back", "&Next >", "E&xit", "&Start", "", "&Cancel", "&Restart"};
  return g;
}

std::vector<std::string> UninstallerTexts(const std::string& p) {
  // Sixteen texts. The product name is put into the question, the success message and the
  // damaged-data message.
  return {"Uninstall",
          "Do you want to remove " + p + " and all of its components?",
          p + " has been removed from your computer.",
          "&Yes",
          "Yes to &all",
          "&No",
          "No t&o all",
          "Out of memory!",
          "The removal information of " + p + " is damaged. " + p + " cannot be removed.",
          "The following file is write-protected:\n%s\nDo you want to remove it anyway?",
          "The following system file is apparently no longer used:\n%s\nDo you want to remove it?",
          "Removing files...",
          "Removing icons...",
          "Removing directories...",
          "Removing registry keys...",
          "Files are in use. Please close the application and retry."};
}

// A key the uninstaller may remove whole, with everything below it: one under HKCU or HKLM that
// lies at least two levels below "Software" (or "Software64", the machine's 64-bit view, kept as
// written: the uninstaller reads the prefix as the installer does) and outside the keys that
// Windows and every program share (Microsoft, Classes, Policies, Wow6432Node). A key written with
// a path variable is left out: the uninstaller has no package to expand it with. Anything else a
// product owns goes into the manifest's own "uninstallData".
static bool KeyOwnedByProduct(uint32_t rootIndex, const std::string& key) {
  // Only the current-user, local-machine and HKLM_OR_HKCU root indexes can hold product keys; a
  // list under any other root is never removed whole.
  if (rootIndex != rootkey::kIndexCurrentUser && rootIndex != rootkey::kIndexLocalMachine &&
      rootIndex != rootkey::kIndexMachineOrUser)
    return false;
  // A '#' marks a path variable such as #Program Files#.
  if (key.find('#') != std::string::npos) return false;
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets a trailing backslash produce an empty last part, which is then refused. Example:
  // "Software\Foo\" fails at its end, and an empty key fails at once.
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string::npos) end = key.size();
    if (end == start) return false;  // an empty part: not a key the uninstaller can name
    parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  auto same = [](const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; };
  // Example: "Software\Vendor\Product" passes. "Software\Vendor" has only two parts and
  // "Software\Microsoft\Foo" is shared, so both are refused.
  if (parts.size() < 3 || !(same(parts[0], "Software") || same(parts[0], "Software64"))) return false;
  for (const char* shared : {"Microsoft", "Classes", "Policies", "Wow6432Node"})
    if (same(parts[1], shared)) return false;
  return true;
}

// The roots a registry list's root index stands for: HKLM_OR_HKCU is decided on the user's
// machine, so both are listed (removing a key that is not there does nothing).
static std::vector<uint32_t> RootsOf(uint32_t rootIndex) {
  if (rootIndex == rootkey::kIndexCurrentUser) return {plat::kHkeyCurrentUser};
  if (rootIndex == rootkey::kIndexLocalMachine) return {plat::kHkeyLocalMachine};
  // Reached for kIndexMachineOrUser, the only other index that KeyOwnedByProduct lets through.
  return {plat::kHkeyLocalMachine, plat::kHkeyCurrentUser};
}

UninstallData RemovalData(const std::string& product, const std::vector<RegistryEntry>& registry,
                          const LanguageBlock& block) {
  // The product's registration under the Uninstall key is always listed, under both HKCU and HKLM.
  const std::string registration = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
  std::vector<UninstallKey> keys{{plat::kHkeyCurrentUser, registration}, {plat::kHkeyLocalMachine, registration}};
  auto add = [&keys](uint32_t rootIndex, const std::string& key) {
    if (!KeyOwnedByProduct(rootIndex, key)) return;
    for (uint32_t root : RootsOf(rootIndex)) {
      bool listed = false;
      // Keys are compared without regard to case. A key written by several registry entries is
      // therefore listed only once for each root.
      for (const UninstallKey& k : keys) listed |= k.root == root && strcasecmp(k.key.c_str(), key.c_str()) == 0;
      if (!listed) keys.push_back({root, key});
    }
  };
  for (const RegistryEntry& e : registry)
    if (!(e.flags & lists::kRegistryDelete)) add(e.root, e.subkey);
  // The install-folder key counts only when the language block both asks to remember the folder in
  // the registry and names a key.
  if ((block.flags & language_flag::kRememberInRegistry) && block.folderKey) add(static_cast<uint32_t>(block.folderRootIndex), *block.folderKey);
  UninstallData d;
  d.options = std::array<uint32_t, 3>{2, 0, 0};
  d.keys = std::move(keys);
  d.folders = std::vector<std::string>{"#InstallDir#"};
  return d;
}

}  // namespace defaults
}  // namespace builder

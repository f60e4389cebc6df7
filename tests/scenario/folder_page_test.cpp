// The installation folder page in whole runs: the checks of Next (folder, required file,
// space, files in use) with the user's answers, the space figures while typing, the folder
// browser with and without the product name appended, and a folder that cannot be changed.
#include <gtest/gtest.h>

#include "scenario/wizard_run.h"

using nlohmann::json;
using Texts = std::vector<std::string>;

namespace {

// Titles and message texts the runs are compared against; the two cancel texts close every run
// that is left with kLeave.
const char kFolder[] = "Installation Folder";
const char kConfirm[] = "Ready to Install";
const char kCreate[] = "The installation folder does not exist. Do you want to create it?";
const char kInvalid[] = "Invalid directory.";
const char kRequired[] = "Cannot install this program, a required file is missing.";
const char kSpace[] = "There is not enough disk space in the target directory. Do you want to try anyway?";
const char kCancelQuestion[] = "Install has not completed. Are you sure you want to exit?";
const char kCancelNotice[] = "The Install wizard did not complete the installation successfully.";
// Ends a run that stays on the folder page.
const std::vector<std::string> kLeave{"cancel", "answer yes", "cancel"};

// Drive E has 100 MB but reports only 1 MB free; two files are held open by other programs.
void SmallDriveAndOpenFiles(json& m) {
  // 100 << 20 is 104857600 bytes of capacity, while free is 1 << 20, or 1048576 bytes, which is
  // less than the product needs, so any folder on E fails the space check.
  m["drives"].push_back({{"letter", "E"}, {"type", "fixed"}, {"folder", "drives/e"}, {"capacity", 100 << 20},
                         {"free", 1 << 20}});
  // These paths count as open only where a file exists there and the product's entry asks for the
  // in-use check.
  m["in_use"] = {"C:\\Apps\\Tool\\tool.exe", "E:\\Tool\\tool.exe"};
}

// A product with a small program and 3 MB of data (4 MB needed in 4 KB clusters).
json Manifest(bool checkInUse = false) {
  // The program is a four-byte text file, so nearly all the space needed comes from the 3 MB data
  // file below.
  json tool{{"source", {{"text", "tool"}}}, {"path", "tool.exe"}};
  if (checkInUse) tool["flags"] = "checkInUse";
  return json{{"product", "Tool"},
              {"defaultFolder", "C:\\Apps\\Tool"},
              {"files", {tool, {{"source", {{"text", std::string(3 << 20, 'x')}}}, {"path", "data.bin"}}}},
              {"pageOrder", {"folder", "confirmation"}}};
}

// Each test starts on a Windows 10 machine that already has the small drive E and the open files.
class FolderPage : public WizardTest {
 protected:
  FolderPage() { NewMachine("10", SmallDriveAndOpenFiles); }
};

// One run of the Next checks: the run starts on the folder page, and the fields say what the
// script does there and what the page, the message boxes and the folders must show afterwards.
struct CheckCase {
  const char* name;
  json manifestPatch;                // merged into the manifest
  bool checkInUse;                   // the program's entry is checked for being in use
  std::vector<const char*> existing;  // files on the machine before the run
  std::vector<std::string> script;   // on the folder page; the run is then looked at
  Texts boxes;                       // the message boxes, in order
  bool staysOnPage;
  const char* createdFolder;  // a folder that exists afterwards, or null
  const char* absentFolder;   // a folder that does not, or null
};

class FolderChecks : public FolderPage, public ::testing::WithParamInterface<CheckCase> {};

// After the case's own steps, the script adds one look and then leaves through kLeave; the
// expected boxes get the cancel pair appended to match.
TEST_P(FolderChecks, NextChecksTheFolderAndStaysOnAProblem) {
  const CheckCase& c = GetParam();
  json manifest = Manifest(c.checkInUse);
  manifest.merge_patch(c.manifestPatch);
  for (const char* path : c.existing) machine().WriteFile(path, "old");
  std::vector<std::string> script = c.script;
  script.push_back("look");
  script.insert(script.end(), kLeave.begin(), kLeave.end());
  // Files in c.existing are written before the run, so a folder they sit in already exists and
  // Next asks no create question.
  WizardRun run = Run(manifest, script);
  std::vector<Screen> screens = run.Screens();
  ASSERT_GE(screens.size(), 2u) << run.Transcript();
  EXPECT_EQ(screens[0].Page(), kFolder);
  Texts boxes = c.boxes;
  boxes.push_back(kCancelQuestion);  // the run is left from the page it is on
  boxes.push_back(kCancelNotice);
  EXPECT_EQ(run.MessageTexts(), boxes) << run.Transcript();
  // The look after the checks: still the folder page, with its texts back, or the next page.
  std::vector<Screen> looks = run.Looks();
  ASSERT_FALSE(looks.empty()) << run.Transcript();
  const Screen* looked = &looks[0];
  // The first look follows the case's last step, so it shows whether the checks kept the page or
  // moved on.
  EXPECT_EQ(looked->Page(), c.staysOnPage ? kFolder : kConfirm) << run.Transcript();
  // While checking, text 1001 is replaced for a time; after a refusal it must show the page's
  // usual hint again.
  if (c.staysOnPage) {
    EXPECT_EQ(looked->Text(1001), "To install into another folder, type its name or click the button to browse.")
        << "the text shown while checking is replaced again";
  }
  if (c.createdFolder) EXPECT_TRUE(FolderExists(c.createdFolder)) << c.createdFolder;
  if (c.absentFolder) EXPECT_FALSE(FolderExists(c.absentFolder)) << c.absentFolder;
  // Every box, whichever check raised it, is expected to belong to the wizard window.
  for (const auto& box : run.Named("message_box")) EXPECT_EQ(box["owner"], "Tool Install Program");
}

// The script's "type 1004 " with a trailing space types an empty text; "answer" steps reply to the
// box that is open at that moment.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderChecks,
    ::testing::Values(
        CheckCase{"EmptyFolder", json::object(), false, {}, {"type 1004 ", "next"}, {kInvalid}, true, nullptr, nullptr},
        CheckCase{"InvalidName", json::object(), false, {}, {"type 1004 C:\\Apps\\a|b", "next", "answer yes"},
                  {kCreate, kInvalid}, true, nullptr, nullptr},
        CheckCase{"CreateAnsweredYes", json::object(), false, {}, {"type 1004 C:\\Apps\\New Tool", "next", "answer yes"},
                  {kCreate}, false, "C:\\Apps\\New Tool", nullptr},
        CheckCase{"CreateAnsweredNo", json::object(), false, {}, {"type 1004 C:\\Apps\\New Tool", "next", "answer no"},
                  {kCreate}, true, nullptr, "C:\\Apps\\New Tool"},
        CheckCase{"CreateWithoutQuestion", json{{"strings", {{"messages", {{"6", ""}}}}}}, false, {},
                  {"type 1004 C:\\Apps\\Quiet", "next"}, {}, false, "C:\\Apps\\Quiet", nullptr},
        CheckCase{"RequiredFilePresent", json{{"requiredPath", "C:\\Needed\\marker.txt"}}, false,
                  {"C:\\Needed\\marker.txt", "C:\\Apps\\Tool\\readme.txt"}, {"next"}, {}, false, nullptr, nullptr},
        CheckCase{"RequiredFileAbsent", json{{"requiredPath", "C:\\Needed\\marker.txt"}}, false,
                  {"C:\\Apps\\Tool\\readme.txt"}, {"next"}, {kRequired}, true, nullptr, nullptr},
        CheckCase{"ForbiddenFilePresent", json{{"requiredPath", ":!:C:\\Old\\old.exe"}}, false,
                  {"C:\\Old\\old.exe", "C:\\Apps\\Tool\\readme.txt"}, {"next"}, {kRequired}, true, nullptr, nullptr},
        CheckCase{"ForbiddenFileAbsent", json{{"requiredPath", ":!:C:\\Old\\old.exe"}}, false,
                  {"C:\\Apps\\Tool\\readme.txt"}, {"next"}, {}, false, nullptr, nullptr},
        CheckCase{"TooLittleSpaceAnsweredYes", json::object(), false, {"E:\\Tool\\readme.txt"},
                  {"type 1004 E:\\Tool", "next", "answer yes"}, {kSpace}, false, nullptr, nullptr},
        CheckCase{"TooLittleSpaceAnsweredNo", json::object(), false, {"E:\\Tool\\readme.txt"},
                  {"type 1004 E:\\Tool", "next", "answer no"}, {kSpace}, true, nullptr, nullptr},
        CheckCase{"FileInUse", json::object(), true, {"C:\\Apps\\Tool\\tool.exe"},
                  {"next"},
                  {"The following file is in use:\n\nC:\\Apps\\Tool\\tool.exe\n\nPlease close it and retry."}, true,
                  nullptr, nullptr},
        CheckCase{"InUseFileWithoutTheCheck", json::object(), false, {"C:\\Apps\\Tool\\tool.exe"}, {"next"}, {}, false,
                  nullptr, nullptr},
        // Too little space is asked first; answered Yes, the file in use still keeps the page.
        CheckCase{"TooLittleSpaceThenFileInUse", json::object(), true,
                  {"E:\\Tool\\tool.exe"}, {"type 1004 E:\\Tool", "next", "answer yes"},
                  {kSpace, "The following file is in use:\n\nE:\\Tool\\tool.exe\n\nPlease close it and retry."}, true,
                  nullptr, nullptr},
        CheckCase{"TooLittleSpaceAnsweredNoBeforeFileInUse", json::object(), true,
                  {"E:\\Tool\\tool.exe"}, {"type 1004 E:\\Tool", "next", "answer no"}, {kSpace}, true, nullptr,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The steps raise five boxes in turn: the empty folder, the space on E answered yes, tool.exe in
// use on E, the cancel question and its notice; only the first three are checked.
TEST_F(FolderPage, MessagesHaveTheirIconsAndButtons) {
  json manifest = Manifest(true);
  machine().WriteFile("E:\\Tool\\tool.exe", "old");
  WizardRun run = Run(manifest, {"type 1004 ", "next", "type 1004 E:\\Tool", "next", "answer yes", "cancel",
                                 "answer yes", "cancel"});
  std::vector<nlohmann::ordered_json> boxes = run.Named("message_box");
  ASSERT_EQ(boxes.size(), 5u) << run.Transcript();
  EXPECT_EQ(boxes[0]["type"], 0x40) << "invalid folder: information, OK";
  EXPECT_EQ(boxes[1]["type"], 0x24) << "too little space: question, Yes and No";
  EXPECT_EQ(boxes[2]["type"], 0x20) << "file in use: question mark, OK";
}

// The readme puts a file under C:\Apps\Tool before the run; the four looks come after the opening
// screen, so s[1] through s[4] are the looks.
TEST_F(FolderPage, TypingUpdatesTheSpaceFigures) {
  machine().WriteFile("C:\\Apps\\Tool\\readme.txt", "");
  WizardRun run = Run(Manifest(), {"look", "type 1004 E:\\Tool", "look", "type 1004 Q:\\Nowhere", "look",
                                   "type 1004 C:\\Apps\\Tool", "look", "cancel", "answer yes", "cancel"});
  std::vector<Screen> s = run.Screens();
  ASSERT_GE(s.size(), 5u) << run.Transcript();
  EXPECT_EQ(s[1].Text(1017), "Space required:");
  EXPECT_EQ(s[1].Text(1018), "Space available:");
  // The figure for C is only required to differ from E's "1 Mb" and the missing drive's "0 Mb", so
  // the last look can tell that it returned to drive C.
  std::string onC = s[1].Text(1019);
  EXPECT_NE(onC, "0 Mb");
  EXPECT_NE(onC, "1 Mb");
  // The required figure stays "4 Mb" whichever drive is typed, since it depends on the files
  // alone.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s[i].Text(1016), "4 Mb") << i;
  EXPECT_EQ(s[2].Text(1004), "E:\\Tool");
  EXPECT_EQ(s[2].Text(1019), "1 Mb");
  EXPECT_EQ(s[3].Text(1019), "0 Mb") << "a drive that does not exist has no free space to show";
  EXPECT_EQ(s[4].Text(1019), onC);
}

// For one browse, the fields give whether the product name is added to the chosen folder, what the
// browser returns, and the edit box text expected afterwards.
struct BrowseCase {
  const char* name;
  bool appendProduct;
  const char* chosen;    // the browse action's folder, or "cancel"
  const char* expected;  // the edit box afterwards
};

class FolderBrowse : public FolderPage, public ::testing::WithParamInterface<BrowseCase> {};

// Click 1005 opens the browser; the files written below make C:\Apps, its tool and MyTool
// subfolders, and the root of E exist so the browser can return them.
TEST_P(FolderBrowse, TheBrowsedFolderGoesIntoTheEditBox) {
  const BrowseCase& c = GetParam();
  json manifest = Manifest();
  manifest["defaultFolder"] = "C:\\Start\\Tool";
  manifest["flags"] = c.appendProduct ? json{"folderEditable", "appendProductToBrowsedFolder"} : json{"folderEditable"};
  for (const char* f : {"C:\\Apps\\keep.txt", "C:\\Apps\\tool\\keep.txt", "C:\\Apps\\MyTool\\keep.txt", "E:\\keep.txt"})
    machine().WriteFile(f, "");
  // The browser must start at defaultFolder, and the look after it shows the edit box.
  WizardRun run = Run(manifest, {"click 1005", std::string("browse ") + c.chosen, "look", "cancel", "answer yes", "cancel"});
  std::vector<nlohmann::ordered_json> browsers = run.Named("folder_browser");
  ASSERT_EQ(browsers.size(), 1u) << run.Transcript();
  EXPECT_EQ(browsers[0]["title"], "Please select a directory");
  EXPECT_EQ(browsers[0]["initial"], "C:\\Start\\Tool");
  std::vector<Screen> s = run.Screens();
  ASSERT_GE(s.size(), 2u) << run.Transcript();
  EXPECT_EQ(s[1].Page(), kFolder);
  // The free-space figure must read "1 Mb" exactly when the expected folder starts with "E:",
  // because only drive E reports 1 MB free.
  EXPECT_EQ(s[1].Text(1004), c.expected);
  // The space figures follow the browsed folder's drive.
  EXPECT_EQ(s[1].Text(1019) == "1 Mb", std::string(c.expected).rfind("E:", 0) == 0) << s[1].raw;
}

// Appending is skipped when the chosen folder's last name already matches the product, ignoring
// case; a name that only ends in the product, such as MyTool, still gets "\Tool"; a drive root
// yields "E:\Tool" with one backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderBrowse,
    ::testing::Values(BrowseCase{"AppendsTheProduct", true, "C:\\Apps", "C:\\Apps\\Tool"},
                      BrowseCase{"EndsWithTheProductInAnotherCase", true, "C:\\Apps\\tool", "C:\\Apps\\tool"},
                      BrowseCase{"ProductOnlyAsAWholeName", true, "C:\\Apps\\MyTool", "C:\\Apps\\MyTool\\Tool"},
                      BrowseCase{"DriveRoot", true, "E:\\", "E:\\Tool"},
                      BrowseCase{"WithoutTheFlag", false, "C:\\Apps", "C:\\Apps"},
                      BrowseCase{"Cancelled", true, "cancel", "C:\\Start\\Tool"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty flags array leaves out folderEditable, so the edit box is read-only and the browse
// button is disabled.
TEST_F(FolderPage, AFolderThatCannotBeChangedIsStillChecked) {
  json manifest = Manifest();
  manifest["flags"] = json::array();
  // The first Next is answered No to the create question and the second Yes, so the same folder
  // check runs twice.
  WizardRun run = Run(manifest, {"look", "type 1004 D:\\Elsewhere", "click 1005", "next", "answer no", "look", "next",
                                 "answer yes", "cancel", "answer yes", "cancel"});
  std::vector<Screen> s = run.Screens();
  ASSERT_GE(s.size(), 4u) << run.Transcript();
  EXPECT_EQ(s[1].Page(), kFolder);
  EXPECT_TRUE(s[1].controls.at(1004).readOnly);
  EXPECT_EQ(s[1].Text(1004), "C:\\Apps\\Tool");
  EXPECT_FALSE(s[1].Enabled(1005));
  EXPECT_TRUE(s[1].Enabled(1));
  // The test reads entries 1 and 2 as the refusals of the typing and the click, the script's
  // second and third steps.
  Texts refused = run.ScriptRefusals();
  EXPECT_EQ(refused[1], "edit box 1004 does not take input");
  EXPECT_EQ(refused[2], "button 1005 is disabled");
  // Next checks the folder all the same: declined, the page stays; accepted, it is created.
  EXPECT_EQ(s[2].Page(), kFolder);
  EXPECT_EQ(s[3].Page(), kConfirm);
  EXPECT_EQ(run.MessageTexts(), (Texts{kCreate, kCreate, kCancelQuestion, kCancelNotice})) << run.Transcript();
  // The Yes answer creates the default folder, even though the user could never change it.
  EXPECT_TRUE(FolderExists("C:\\Apps\\Tool"));
  EXPECT_TRUE(run.Named("folder_browser").empty());
}

}  // namespace

// The whole wizard on a simulated machine, run through WinMain with a scripted user: walking
// forward and back, page types that have no page, cancelling with every answer, the closing
// page and the exit code, and the licence page's Next button.
#include <gtest/gtest.h>

#include "install/install_status.h"
#include "scenario/wizard_run.h"

using nlohmann::json;
using Pages = std::vector<std::string>;

namespace {

const char kWelcome[] = "Welcome";
const char kInformation[] = "Information";
const char kLicence[] = "Licence Agreement";
const char kFolder[] = "Installation Folder";
const char kConfirm[] = "Ready to Install";
const char kClosing[] = "closing";
const char kCancelQuestion[] = "Install has not completed. Are you sure you want to exit?";
const char kCancelNotice[] = "The Install wizard did not complete the installation successfully.";

json Manifest(json pageOrder) {
  return json{{"product", "Tool"},
              {"defaultFolder", "C:\\Apps\\Tool"},
              {"files", json::array({json{{"source", json{{"text", "tool"}}}, {"path", "tool.exe"}}})},
              {"pageOrder", std::move(pageOrder)}};
}

class WizardWalk : public WizardTest {};

TEST_F(WizardWalk, ForwardAndBackThroughThePageOrder) {
  WizardRun run = Run(Manifest({"welcome", "information", "folder", "confirmation"}),
                      {"back", "next", "back", "next", "next", "back", "next", "next", "next", "cancel"});
  EXPECT_EQ(run.Pages(), (Pages{kWelcome, kInformation, kWelcome, kInformation, kFolder, kInformation, kFolder,
                                kConfirm, kClosing}))
      << run.Transcript();
  std::vector<Screen> screens = run.Screens();
  ASSERT_GE(screens.size(), 3u);
  // Back on the first page is disabled and cannot be pressed; on the second page it can.
  EXPECT_FALSE(screens[0].Enabled(1045));
  EXPECT_EQ(run.ScriptRefusals()[0], "button 1045 is disabled");
  EXPECT_TRUE(screens[1].Enabled(1045));
  EXPECT_TRUE(screens[1].Enabled(1));
  // The closing page shows neither Back nor Next, and its Cancel ends the wizard at once.
  const Screen& closing = screens.back();
  EXPECT_FALSE(closing.Has(1045));
  EXPECT_FALSE(closing.Has(1));
  EXPECT_EQ(closing.controls.at(2).kind, "default button");
  // Next on the folder page asked to create the folder, and created it.
  EXPECT_EQ(run.MessageTexts(),
            std::vector<std::string>{"The installation folder does not exist. Do you want to create it?"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(FolderExists("C:\\Apps\\Tool"));
}

TEST_F(WizardWalk, EnterOnTheClosingPageEndsTheWizard) {
  WizardRun run = Run(Manifest({"welcome"}), {"next", "key enter"});
  EXPECT_EQ(run.Pages(), (Pages{kWelcome, kClosing})) << run.Transcript();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Named("user_gave_up").empty()) << run.Transcript();
}

// Page types that cannot be shown (no page record in the package, or no page at all) are
// passed over in the direction the user was going.
struct SkipCase {
  const char* name;
  json pageOrder;
  json pages;  // the wizard's page records
};

class WizardSkip : public WizardTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(WizardSkip, APageTypeThatCannotBeShownIsPassedOver) {
  json manifest = Manifest(GetParam().pageOrder);
  if (!GetParam().pages.is_null()) manifest["wizard"] = {{"pages", GetParam().pages}};
  WizardRun run = Run(manifest, {"next", "back", "next", "next"});
  EXPECT_EQ(run.Pages(), (Pages{kWelcome, kFolder, kWelcome, kFolder, kConfirm, kClosing})) << run.Transcript();
  EXPECT_EQ(run.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardSkip,
    ::testing::Values(SkipCase{"NoPageRecord", json{"welcome", "information", "folder", "confirmation"},
                               json{{"information", nullptr}}},
                      SkipCase{"TypeSevenIsNoPage", json{"welcome", 7, "folder", "confirmation"}, json()},
                      SkipCase{"TwoInARow", json{"welcome", 8, "information", "folder", "confirmation"},
                               json{{"information", nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardWalk, FirstShownPageHasNoBackWhenTheEntriesBeforeItCannotBeShown) {
  json manifest = Manifest({"information", "welcome", "folder"});
  manifest["wizard"] = {{"pages", {{"information", nullptr}}}};
  WizardRun run = Run(manifest, {"look", "back", "next", "back", "look", "cancel", "answer yes"});
  std::vector<Screen> screens = run.Screens();
  ASSERT_GE(screens.size(), 3u) << run.Transcript();
  EXPECT_EQ(screens[0].Page(), kWelcome);
  EXPECT_FALSE(screens[0].Enabled(1045)) << "nothing before it can be shown";
  EXPECT_EQ(run.ScriptRefusals()[1], "button 1045 is disabled");
  EXPECT_EQ(run.Pages(), (Pages{kWelcome, kWelcome, kFolder, kWelcome, kWelcome, kClosing})) << run.Transcript();
}

// Cancel on an ordinary page with each answer and each text of the question and notice.
struct CancelCase {
  const char* name;
  json messages;                    // replaced texts of string group 7
  std::vector<std::string> script;  // on the folder page
  std::vector<std::string> boxes;   // the message boxes shown, in order
  Pages pages;                      // from the folder page on
  int exitCode;
};

class WizardCancel : public WizardTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(WizardCancel, CancelAsksAndEndsOnTheClosingPage) {
  const CancelCase& c = GetParam();
  json manifest = Manifest({"welcome", "folder", "confirmation"});
  if (!c.messages.is_null()) manifest["strings"] = {{"messages", c.messages}};
  std::vector<std::string> script{"next"};
  script.insert(script.end(), c.script.begin(), c.script.end());
  machine().WriteFile("C:\\Apps\\Tool\\old.txt", "");  // the folder exists: no question to create it
  WizardRun run = Run(manifest, script);
  Pages expected{kWelcome};
  expected.insert(expected.end(), c.pages.begin(), c.pages.end());
  EXPECT_EQ(run.Pages(), expected) << run.Transcript();
  EXPECT_EQ(run.MessageTexts(), c.boxes) << run.Transcript();
  for (const auto& box : run.Named("message_box")) {
    EXPECT_EQ(box["caption"], "Tool Install Program");
    EXPECT_EQ(box["owner"], "Tool Install Program") << "the box belongs to the wizard";
    // The question asks Yes or No with a question mark, the notice informs with OK.
    EXPECT_EQ(box["type"], box["text"] == kCancelQuestion ? 0x24 : 0x40);
  }
  EXPECT_EQ(run.exitCode, c.exitCode);
  for (const std::string& refused : run.ScriptRefusals()) EXPECT_EQ(refused, "") << run.Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardCancel,
    ::testing::Values(
        // No keeps the page, shows no notice, and the wizard goes on as before.
        CancelCase{"AnsweredNo", json(), {"cancel", "answer no", "look", "next", "next", "cancel"},
                   {kCancelQuestion}, {kFolder, kFolder, kConfirm, kClosing}, 0},
        // Yes shows the notice once and leads to the closing page; the run reports the cancel.
        CancelCase{"AnsweredYes", json(), {"cancel", "answer yes", "cancel"},
                   {kCancelQuestion, kCancelNotice}, {kFolder, kClosing}, kStatusCancelled},
        CancelCase{"EscapeIsCancel", json(), {"key escape", "answer yes", "key enter"},
                   {kCancelQuestion, kCancelNotice}, {kFolder, kClosing}, kStatusCancelled},
        // An empty question cancels at once, after the notice.
        CancelCase{"EmptyQuestion", json{{"14", ""}}, {"cancel", "key enter"}, {kCancelNotice}, {kFolder, kClosing},
                   kStatusCancelled},
        CancelCase{"EmptyQuestionAndNotice", json{{"14", ""}, {"15", ""}}, {"cancel", "cancel"}, {},
                   {kFolder, kClosing}, kStatusCancelled},
        CancelCase{"EmptyNoticeAnsweredYes", json{{"15", ""}}, {"cancel", "answer yes", "cancel"}, {kCancelQuestion},
                   {kFolder, kClosing}, kStatusCancelled}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardWalk, CancelOnTheFirstPageSkipsEveryPageToTheClosingPage) {
  WizardRun run = Run(Manifest({"welcome", "information", "folder", "confirmation"}), {"cancel", "answer yes"});
  EXPECT_EQ(run.Pages(), (Pages{kWelcome, kClosing})) << run.Transcript();
  EXPECT_FALSE(FolderExists("C:\\Apps\\Tool")) << "no page after the cancelled one ran";
  EXPECT_EQ(run.exitCode, kStatusCancelled);
}

TEST_F(WizardWalk, LicenceNeedsTheAcceptingChoice) {
  WizardRun run = Run(Manifest({"licence", "folder"}),
                      {"look", "next", "check 1002", "look", "check 1003", "look", "next", "check 1002", "next", "back",
                       "look"});
  std::vector<Screen> screens = run.Screens();
  ASSERT_GE(screens.size(), 7u) << run.Transcript();
  // At first the refusing choice is made and Next is disabled.
  EXPECT_EQ(screens[0].Page(), kLicence);
  EXPECT_TRUE(screens[0].Checked(1003));
  EXPECT_FALSE(screens[0].Checked(1002));
  EXPECT_FALSE(screens[0].Enabled(1));
  EXPECT_EQ(screens[0].Text(1002), "I &accept the agreement");
  EXPECT_EQ(run.ScriptRefusals()[1], "button 1 is disabled");
  // Accepting enables Next; refusing again disables it.
  EXPECT_TRUE(screens[2].Checked(1002));
  EXPECT_TRUE(screens[2].Enabled(1));
  EXPECT_TRUE(screens[3].Checked(1003));
  EXPECT_FALSE(screens[3].Enabled(1));
  EXPECT_EQ(run.ScriptRefusals()[6], "button 1 is disabled");
  // Accepted once more, Next goes on; coming back, the page starts refused again.
  EXPECT_EQ(screens[4].Page(), kFolder);
  EXPECT_EQ(screens[6].Page(), kLicence);
  EXPECT_FALSE(screens[6].Enabled(1));
  EXPECT_TRUE(screens[6].Checked(1003));
}

}  // namespace

// Whole runs of the wizard in its special cases: switching the language on the language page,
// a preview package that shows one page, and the restart question at the end of the run.
#include <gtest/gtest.h>

#include "common/run_state.h"
#include "platform/sim/window_manager.h"
#include "scenario/wizard_run.h"

using nlohmann::json;
using Pages = std::vector<std::string>;

namespace {

// A minimal package: one file whose text is "tool", installed as tool.exe under C:\Apps\Tool,
// shown with the given page order; each test adds languages, a preview or strings on top.
json Manifest(json pageOrder) {
  return json{{"product", "Tool"},
              {"defaultFolder", "C:\\Apps\\Tool"},
              {"files", json::array({json{{"source", json{{"text", "tool"}}}, {"path", "tool.exe"}}})},
              {"pageOrder", std::move(pageOrder)}};
}

class WizardLanguage : public WizardTest {};

TEST_F(WizardLanguage, ChoosingALanguageChangesThePageAtOnceAndThePagesAfterIt) {
  json manifest = Manifest({"language", "welcome", "folder"});
  manifest["languages"] = json::array(
      {json{{"name", "English"}},
       json{{"name", "Deutsch"},
            {"pageOrder", {"language", "welcome"}},
            {"strings",
             {{"language", {{"0", "Sprache"}, {"1", "Bitte waehlen Sie."}, {"2", "Welche Sprache?"}}},
              {"welcome", {{"0", "Willkommen"}}},
              {"messages", {{"0", "Tool Installation"}}},
              {"buttons", {"< &Zurueck", "&Weiter >", "&Beenden", "&Start", "", "&Abbrechen", "&Neustart"}}}}}});
  // Trace: look gives looks[0] in English; check 1022 picks Deutsch and look gives looks[1]; check
  // 1021 goes back to English for looks[2]; check 1022 picks German again; next leaves the
  // language page, and look gives looks[3] on the German welcome page; next then reaches the
  // closing page, where Enter ends the run.
  WizardRun run = Run(manifest, {"look", "check 1022", "look", "check 1021", "look", "check 1022", "next", "look",
                                 "next", "key enter"});
  std::vector<Screen> looks = run.Looks();
  ASSERT_EQ(looks.size(), 4u) << run.Transcript();
  const Screen& english = looks[0];
  EXPECT_EQ(english.title, "Tool Install Program");
  EXPECT_EQ(english.Text(1000), "Which language do you want to use?");
  EXPECT_EQ(english.Text(1021), "English");
  EXPECT_EQ(english.Text(1022), "Deutsch");
  EXPECT_TRUE(english.Checked(1021));
  EXPECT_EQ(english.Text(1), "&Next >");
  // Back (1045) stays disabled here and after the switch, because the language page is the first
  // entry of both page orders.
  EXPECT_FALSE(english.Enabled(1045)) << "the first page";
  // At once, on the same page: the texts, the captions, the window title and the page title.
  const Screen& german = looks[1];
  // The German record's strings land as follows: language "0" in the banner (1046), "1" under it
  // (1047), "2" in 1000, messages "0" in the window title, and button entries 0, 1 and 2 on Back
  // (1045), Next (1) and control 2.
  EXPECT_TRUE(german.Checked(1022));
  EXPECT_EQ(german.title, "Tool Installation");
  EXPECT_EQ(german.Text(1000), "Welche Sprache?");
  EXPECT_EQ(german.Text(1), "&Weiter >");
  EXPECT_EQ(german.Text(2), "&Beenden");
  EXPECT_EQ(german.Text(1045), "< &Zurueck");
  EXPECT_FALSE(german.Enabled(1045));
  EXPECT_EQ(german.Text(1046), "Sprache");
  EXPECT_EQ(german.Text(1047), "Bitte waehlen Sie.");
  // And back again.
  EXPECT_EQ(looks[2].Text(1000), "Which language do you want to use?");
  EXPECT_EQ(looks[2].Text(1), "&Next >");
  EXPECT_EQ(looks[2].Text(1046), "Language");
  // The next page comes from the chosen language's page order and texts.
  EXPECT_EQ(looks[3].Page(), "Willkommen");
  EXPECT_EQ(looks[3].Text(1), "&Weiter >");
  // Screen::Page reports "closing" for a screen with control 100 and no banner. So after welcome
  // the wizard follows the German order ("language", "welcome"), not the manifest's order, which
  // ends with "folder".
  EXPECT_EQ(run.Pages().back(), "closing") << "the German order has no folder page";
  EXPECT_EQ(run.exitCode, 0);
}

// One preview run. name becomes the test's suffix through the lambda in INSTANTIATE_TEST_SUITE_P,
// page is the page type put in the manifest's "preview" record, and script is the whole user
// script.
struct PreviewCase {
  const char* name;
  const char* page;
  std::vector<std::string> script;
};

class WizardPreview : public WizardTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(WizardPreview, OnlyThePreviewPageIsShownAndAnyButtonEndsTheWizard) {
  json manifest = Manifest({"welcome", "folder", "confirmation"});
  manifest["preview"] = {{"page", GetParam().page}};
  WizardRun run = Run(manifest, GetParam().script);
  Pages pages = run.Pages();
  // A single screen means no closing page follows the preview page, whichever action ends it.
  ASSERT_EQ(pages.size(), 1u) << run.Transcript();
  EXPECT_TRUE(run.Named("message_box").empty()) << "no checks and no cancel question: " << run.Transcript();
  // In an ordinary run, Next on the folder page asks to create a missing folder and then creates
  // it, as the walk tests show; in a preview it does neither.
  EXPECT_FALSE(FolderExists("C:\\Apps\\Tool")) << "Next passes the folder page unchecked";
  // Every entry empty means the one scripted action was carried out, so that action is what ended
  // the wizard.
  for (const std::string& refused : run.ScriptRefusals()) EXPECT_EQ(refused, "") << run.Transcript();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Named("user_gave_up").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WizardPreview,
                         ::testing::Values(PreviewCase{"FolderNext", "folder", {"next"}},
                                           PreviewCase{"FolderCancel", "folder", {"cancel"}},
                                           PreviewCase{"FolderEscape", "folder", {"key escape"}},
                                           PreviewCase{"FolderEnter", "folder", {"key enter"}},
                                           PreviewCase{"ConfirmationNext", "confirmation", {"next"}},
                                           PreviewCase{"WelcomeCancel", "welcome", {"cancel"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterised fixture used with TEST_F; GetParam is never called here. The script's "back"
// is refused, which is refusal 0, and then "next" ends the preview.
TEST_F(WizardPreview, ThePreviewPageHasNoBack) {
  json manifest = Manifest({"welcome", "folder", "confirmation"});
  manifest["preview"] = {{"page", "confirmation"}};
  WizardRun run = Run(manifest, {"back", "next"});
  ASSERT_EQ(run.Pages(), (Pages{"Ready to Install"})) << run.Transcript();
  EXPECT_FALSE(run.Screens()[0].Enabled(1045));
  EXPECT_EQ(run.ScriptRefusals()[0], "button 1045 is disabled");
}

// The restart question at the end of the run. The test raises the restart state when the first
// page is shown, as an installation that meets a file in use would (installation_test.cpp has
// that case), so the question is seen apart from any installation.
struct RestartCase {
  // Name suffix of the generated test.
  const char* name;
  const char* question;         // string (6, 8)
  std::vector<std::string> end;  // the user's actions after the closing page
  // Whether a screen showing the question in control 1000 without a banner is expected.
  bool asked;
  // Whether exactly one "restart" event is expected.
  bool restarted;
};

class WizardRestart : public WizardTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(WizardRestart, TheRestartQuestionDecidesWhetherWindowsRestarts) {
  const RestartCase& c = GetParam();
  json manifest = Manifest({"welcome"});
  // Finish string "8" holds the question. The NoQuestion case sets it to "", and then no question
  // screen is expected although a restart is due.
  manifest["strings"] = {{"finish", {{"8", c.question}}}};
  // Calling machine() creates the simulated machine now, before the hook is installed, rather than
  // inside Run.
  TestMachine& m = machine();
  (void)m;
  // Runs on every window shown. Only the first call changes anything, because it moves
  // restartState from kRestartNone to kRestartNeeded and leaves any other state alone.
  sim::SetWindowShownHook([](plat::WindowHandle) {
    if (g_run.restartState == kRestartNone) g_run.restartState = kRestartNeeded;
  });
  std::vector<std::string> script{"next", "key enter"};
  script.insert(script.end(), c.end.begin(), c.end.end());
  WizardRun run = Run(manifest, script);
  // Reset straight after the run so the hook does not outlive this test.
  sim::SetWindowShownHook(nullptr);
  std::vector<Screen> screens = run.Screens();
  bool asked = false;
  for (const Screen& s : screens) {
    // Skips wizard pages, which have a banner (1046), and screens whose control 1000 is missing or
    // holds other text.
    if (!s.Has(1000) || s.Text(1000) != c.question || s.Has(1046)) continue;
    asked = true;
    EXPECT_EQ(s.title, "Tool Install Program");
    EXPECT_EQ(s.Text(1), "&Restart");
    EXPECT_EQ(s.Text(2), "E&xit");
    // Restart is the default button, which is why Enter restarts in the EnterIsRestart case.
    EXPECT_EQ(s.controls.at(1).kind, "default button");
  }
  EXPECT_EQ(asked, c.asked) << run.Transcript();
  EXPECT_EQ(run.Named("restart").size(), c.restarted ? 1u : 0u) << run.Transcript();
  // A restart that is due ends the run with the restart code, whether Windows restarts or not.
  EXPECT_EQ(run.exitCode, -2);
  for (const std::string& refused : run.ScriptRefusals()) EXPECT_EQ(refused, "") << run.Transcript();
}

// The script is always "next" and "key enter", which reach and end the closing page, followed by
// end. On the question, Next or Enter chooses Restart, while Cancel or Escape chooses Exit. In
// every case the exit code stays -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardRestart,
    ::testing::Values(RestartCase{"RestartNow", "Restart Windows now?", {"next"}, true, true},
                      RestartCase{"EnterIsRestart", "Restart Windows now?", {"key enter"}, true, true},
                      RestartCase{"Later", "Restart Windows now?", {"cancel"}, true, false},
                      RestartCase{"EscapeIsLater", "Restart Windows now?", {"key escape"}, true, false},
                      RestartCase{"NoQuestion", "", {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// No hook is installed here, so restartState is never raised: the question string is present but
// no question screen appears, and the exit code is 0.
TEST_F(WizardRestart, NoRestartDueNoQuestion) {
  json manifest = Manifest({"welcome"});
  manifest["strings"] = {{"finish", {{"8", "Restart Windows now?"}}}};
  WizardRun run = Run(manifest, {"next", "key enter"});
  EXPECT_EQ(run.Pages(), (Pages{"Welcome", "closing"})) << run.Transcript();
  EXPECT_TRUE(run.Named("restart").empty());
  EXPECT_EQ(run.exitCode, 0);
}

}  // namespace

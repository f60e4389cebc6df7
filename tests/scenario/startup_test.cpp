// The start of a run on the simulated machine: the single-instance guard, the OS class and
// the libraries loaded, and the exit codes.
#include <gtest/gtest.h>

#include "common/checksum.h"
#include "common/run_state.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"
#include "system/os_class.h"
#include "startup/win_main.h"

namespace {

// Set as programPath on every machine; its hash is what the startup stores as pathHash.
const char kProgram[] = "C:\\Users\\User\\Downloads\\setup.exe";

// RotateAddChecksum from seed 0 over the path's bytes, without the terminating NUL.
uint32_t HashOf(const char* path) { return RotateAddChecksum(0, path, strlen(path)); }

// WinMain takes a mutable command line, so a writable copy is passed, with show command 1.
int RunInstaller(const char* commandLine = "") {
  std::string line = commandLine;
  return WinMain(nullptr, nullptr, line.data(), 1);
}

// The names of the recorded events, in the order they were logged.
std::vector<std::string> EventNames() {
  std::vector<std::string> names;
  for (const auto& e : sim::ReadEvents()) names.push_back(e["event"].get<std::string>());
  return names;
}

// Adds a window of the installer's class whose "answers" value is the hash it gives back when
// asked. The iconic flag and popup text control which of the window_shown and popup events follow.
void AddRunningInstaller(nlohmann::json& m, uint32_t answer, bool iconic, const char* popup) {
  m["windows"].push_back({{"class", "VizodizClass"}, {"title", "Running Setup"}, {"answers", answer},
                          {"iconic", iconic}, {"popup", popup}});
}

TEST(SingleInstance, SameFileRunningBringsItToTheFrontAndExitsWithZero) {
  // Static so that the captureless lambda can use it, because the edit parameter is a plain
  // function pointer.
  static uint32_t hash = HashOf(kProgram);
  TestMachine m("10", [](nlohmann::json& j) { AddRunningInstaller(j, hash, true, "Cancel setup?"); });
  sim::Current().programPath = kProgram;
  EXPECT_EQ(RunInstaller(), 0);
  auto events = m.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["event"], "message_sent");
  EXPECT_EQ(events[0]["message"], 0x8001);
  EXPECT_EQ(events[0]["wparam"], 1);
  EXPECT_EQ(events[0]["lparam"], 2);
  EXPECT_EQ(events[1]["event"], "window_to_front");
  EXPECT_EQ(events[1]["window"], "Running Setup");
  EXPECT_EQ(events[2]["event"], "window_shown");
  EXPECT_EQ(events[2]["command"], 9);
  EXPECT_EQ(events[3]["event"], "window_to_front");
  EXPECT_EQ(events[3]["window"], "Cancel setup?");
  EXPECT_EQ(g_startup.osClass, 0u) << "the second copy stops before it classifies Windows";
}

// A different hash means no match, so startup continues and reaches classification. The only event
// after the probe is the message box about the missing package.
TEST(SingleInstance, AnotherInstallerDoesNotStopThisOne) {
  static uint32_t other = HashOf("C:\\Users\\User\\Downloads\\other-setup.exe");
  TestMachine m("10", [](nlohmann::json& j) { AddRunningInstaller(j, other, false, ""); });
  sim::Current().programPath = kProgram;
  EXPECT_EQ(RunInstaller(), kExitFailed) << "it goes on to loading, which fails without a package";
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"message_sent", "message_box"}));
  EXPECT_EQ(g_startup.osClass, os_class::kVista);
}

// Not iconic and no popup, so the window is only brought to the front and no window_shown event
// appears. The "/A" switch does not change this.
TEST(SingleInstance, SameWindowNotIconicWithoutPopupIsOnlyBroughtToTheFront) {
  static uint32_t hash = HashOf(kProgram);
  TestMachine m("xp", [](nlohmann::json& j) { AddRunningInstaller(j, hash, false, ""); });
  sim::Current().programPath = kProgram;
  EXPECT_EQ(RunInstaller("/A"), 0);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"message_sent", "window_to_front"}));
}

// One expected row of startup flags for each preset.
struct Platform {
  const char* preset;
  uint32_t osClass;
  bool nt, nt4, newer, richEdit2, theme;
};

TEST(Startup, ClassifiesEveryWindowsAndLoadsWhatItHas) {
  const Platform platforms[] = {
      {"95", os_class::kWin95, false, false, false, false, false},   {"98", os_class::kWin98, false, false, false, true, false},
      {"me", os_class::kWinMe, false, false, false, true, false},    {"nt4", os_class::kNt4, true, true, false, false, false},
      {"2000", os_class::kWin2000, true, false, false, true, false}, {"xp", os_class::kWinXp, true, false, false, true, true},
      {"vista", os_class::kVista, true, false, true, true, true},    {"10", os_class::kVista, true, false, true, true, true},
  };
  for (const Platform& p : platforms) {
    TestMachine m(p.preset);
    sim::Current().programPath = kProgram;
    ASSERT_EQ(InitInstance(nullptr), 1);
    EXPECT_EQ(g_startup.osClass, p.osClass) << p.preset;
    EXPECT_EQ(g_startup.ntFamily, p.nt) << p.preset;
    EXPECT_EQ(g_startup.nt4, p.nt4) << p.preset;
    EXPECT_EQ(g_startup.newerWindows, p.newer) << p.preset;
    EXPECT_EQ(g_startup.richEdit2, p.richEdit2) << p.preset;
    // Every preset in the table has some rich edit library loaded, even when richEdit2 is false.
    EXPECT_EQ(g_startup.richEditLibrary != nullptr, true) << p.preset << ": RICHED32 is there when RICHED20 is not";
    EXPECT_EQ(g_startup.setThemeAppProperties != nullptr, p.theme) << p.preset;
    EXPECT_EQ(g_startup.pathHash, HashOf(kProgram));
    EXPECT_EQ(g_run.activeLanguage, -1);
    ExitInstance();
    // ExitInstance releases the library and clears richEditLibrary, and calling it twice must
    // leave it null.
    ExitInstance();  // a second call is harmless
    EXPECT_EQ(g_startup.richEditLibrary, nullptr);
  }
}

TEST(Startup, FailedVersionQueryCountsAsTheOldestWindows) {
  // When the version query fails, classification falls back to Win95 and not NT, even on preset
  // "10".
  TestMachine m("10", [](nlohmann::json& j) { j["version_query_fails"] = true; });
  sim::Current().programPath = kProgram;
  ASSERT_EQ(InitInstance(nullptr), 1);
  EXPECT_EQ(g_startup.osClass, os_class::kWin95);
  EXPECT_FALSE(g_startup.ntFamily);
  ExitInstance();
}

// Without a package every run ends with -1 and says so once, in the built-in words (there are
// no texts of the package's own yet), except the run after a restart, where nobody waits for it.
TEST(Startup, WithoutAPackageEveryRunEndsWithMinusOneAndSaysSo) {
  const char* lines[] = {"", "/A", "/B3", "/DEL", "/H", "/S\"C:\\elsewhere\\setup.exe\""};
  for (const char* line : lines) {
    TestMachine m;
    sim::Current().programPath = kProgram;
    EXPECT_EQ(RunInstaller(line), kExitFailed) << line;
    EXPECT_EQ(g_startup.screenWidth, 1024) << line;
    EXPECT_EQ(g_startup.screenHeight, 768) << line;
    std::vector<std::string> shown;
    for (const auto& e : m.Events()) shown.push_back(e["event"].get<std::string>() + ": " + e.value("text", ""));
    std::vector<std::string> expected;
    // "/B3" is the one line in the list whose run logs no message box.
    if (std::string(line) != "/B3")
      expected.push_back("message_box: The setup file is damaged or incomplete. Please download it again.");
    EXPECT_EQ(shown, expected) << line;
  }
}

TEST(Startup, FromRemovableMediaWithoutACopyTheRunGoesOnFromTheMedium) {
  // Adds drive D as a CD-ROM drive. The TestMachine constructor creates its "drives/d" host folder
  // before the machine opens.
  TestMachine m("xp", [](nlohmann::json& j) {
    j["drives"].push_back({{"letter", "D"}, {"type", "cdrom"}, {"folder", "drives/d"}});
  });
  sim::Current().programPath = "D:\\setup.exe";
  EXPECT_EQ(RunInstaller(), kExitFailed);
  EXPECT_STREQ(g_text.sharedPath, "D:\\") << "the drive root of the program was asked for";
}

}  // namespace

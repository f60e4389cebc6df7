// Renames and deletions left for the next start of Windows: scheduled by the installer through
// MoveFileEx (NT family) or WININIT.INI (9x family), carried out by the simulated restart.
#include <gtest/gtest.h>

#include "common/run_state.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/restart.h"
#include "scenario/sim_machine.h"
#include "system/deferred_operations.h"

namespace {

// Passed as machine setup: old.dll starts in use, so it cannot be deleted until the simulated
// restart releases it.
void LockOldDll(nlohmann::json& j) { j["in_use"] = nlohmann::json::array({"C:\\App\\old.dll"}); }

// A path exists when its attributes can be read.
bool Exists(const char* path) { return plat::FileAttributes(path) != plat::kInvalidAttributes; }

TEST(DeferredOperations, NtFamilyReplacesAndDeletesAtTheNextStart) {
  TestMachine m("10", LockOldDll);
  // Selects the MoveFileEx route explicitly; the machine name alone does not set it.
  g_startup.ntFamily = true;
  m.WriteFile("C:\\App\\old.dll", "old");
  m.WriteFile("C:\\App\\old.dll.$$A", "new");
  m.WriteFile("C:\\Temp\\_inst1.exe", "copy");
  // Read-only on purpose, so the test can see scheduling clear the attribute.
  ASSERT_TRUE(plat::SetAttributes("C:\\App\\old.dll", plat::kAttributeReadOnly));

  // The locked file cannot be replaced now.
  EXPECT_FALSE(plat::DeletePath("C:\\App\\old.dll"));
  // The first argument is the file to replace, the second the file moved onto it; a null first
  // argument schedules deletion of the second, as at 583.
  ASSERT_TRUE(ScheduleDeleteAtRestart("C:\\App\\old.dll", "C:\\App\\old.dll.$$A"));
  EXPECT_EQ(plat::FileAttributes("C:\\App\\old.dll") & plat::kAttributeReadOnly, 0u)
      << "the file to be replaced is made writable first";
  ASSERT_TRUE(ScheduleDeleteAtRestart(nullptr, "C:\\Temp\\_inst1.exe"));

  auto pending = sim::PendingRenames();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].first, "\\??\\C:\\App\\old.dll.$$A");
  EXPECT_EQ(pending[0].second, "!\\??\\C:\\App\\old.dll") << "a rename replaces what is there";
  EXPECT_EQ(pending[1].first, "\\??\\C:\\Temp\\_inst1.exe");
  EXPECT_EQ(pending[1].second, "") << "an empty destination deletes";
  EXPECT_EQ(m.ReadFile("C:\\App\\old.dll"), "old") << "nothing happens before the restart";

  // The restart carries out both operations in order, releases the in-use lock and empties the
  // list.
  sim::RestartReport report = sim::StartWindowsAgain();
  ASSERT_EQ(report.operations.size(), 2u);
  EXPECT_EQ(report.releasedInUse, std::vector<std::string>{"C:\\App\\old.dll"});
  EXPECT_EQ(m.ReadFile("C:\\App\\old.dll"), "new");
  EXPECT_FALSE(Exists("C:\\App\\old.dll.$$A"));
  EXPECT_FALSE(Exists("C:\\Temp\\_inst1.exe"));
  EXPECT_TRUE(sim::PendingRenames().empty()) << "the list is cleared once carried out";
  EXPECT_TRUE(sim::Current().inUse.empty());

  // Shows the list was emptied rather than carried out again.
  report = sim::StartWindowsAgain();
  EXPECT_TRUE(report.operations.empty()) << "a second restart has nothing left to do";
}

TEST(DeferredOperations, NineXFamilyWritesWininitWithShortNamesAndNulEntries) {
  TestMachine m("98");
  g_startup.ntFamily = false;
  m.WriteFile("C:\\Program Files\\Example Tool\\library.dll", "old");
  m.WriteFile("C:\\Program Files\\Example Tool\\library.dll.$$A", "new");
  m.WriteFile("C:\\WINDOWS\\TEMP\\_inst1.exe", "copy");
  m.WriteFile("C:\\WINDOWS\\TEMP\\_inst2.exe", "copy");

  // WININIT.INI entries take the form target=source with short names: the test expects PROGRA~1
  // and EXAMPL~1 for the folders and LIBRAR~1.$$A for the new file, while library.dll is kept as
  // it is.
  ASSERT_TRUE(ScheduleDeleteAtRestart("C:\\Program Files\\Example Tool\\library.dll",
                                      "C:\\Program Files\\Example Tool\\library.dll.$$A"));
  ASSERT_TRUE(ScheduleDeleteAtRestart(nullptr, "C:\\WINDOWS\\TEMP\\_inst1.exe"));
  ASSERT_TRUE(ScheduleDeleteAtRestart(nullptr, "C:\\WINDOWS\\TEMP\\_inst2.exe"));
  // A name that already is an 8.3 name is its own short name.
  std::string ini = m.ReadFile("C:\\WINDOWS\\WININIT.INI");
  EXPECT_NE(ini.find("[Rename]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("C:\\PROGRA~1\\EXAMPL~1\\library.dll=C:\\PROGRA~1\\EXAMPL~1\\LIBRAR~1.$$A"), std::string::npos)
      << ini;
  // A deletion is written with NUL as its target.
  EXPECT_NE(ini.find("NUL=C:\\WINDOWS\\TEMP\\_inst1.exe"), std::string::npos) << ini;
  EXPECT_NE(ini.find("NUL=C:\\WINDOWS\\TEMP\\_inst2.exe"), std::string::npos)
      << "each deletion keeps its own entry\n" << ini;
  EXPECT_EQ(ini.find("xyz"), std::string::npos) << ini;

  // All three entries are carried out, and WININIT.INI is left as WININIT.BAK.
  sim::RestartReport report = sim::StartWindowsAgain();
  EXPECT_EQ(report.operations.size(), 3u);
  EXPECT_EQ(m.ReadFile("C:\\Program Files\\Example Tool\\library.dll"), "new");
  EXPECT_FALSE(Exists("C:\\Program Files\\Example Tool\\library.dll.$$A"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\TEMP\\_inst1.exe"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\TEMP\\_inst2.exe"));
  EXPECT_FALSE(Exists("C:\\WINDOWS\\WININIT.INI"));
  EXPECT_TRUE(Exists("C:\\WINDOWS\\WININIT.BAK")) << "the system keeps the processed file";
}

TEST(DeferredOperations, FailuresAreReportedNotClaimed) {
  {
    // The registry key of pending renames cannot be written.
    TestMachine m("xp", [](nlohmann::json& j) {
      // Writing under this key fails, so the pending-rename value cannot be stored and scheduling
      // must return false.
      j["registry_faults"] = nlohmann::json::array({"HKEY_LOCAL_MACHINE\\SYSTEM"});
    });
    g_startup.ntFamily = true;
    m.WriteFile("C:\\a.txt", "a");
    EXPECT_FALSE(ScheduleDeleteAtRestart(nullptr, "C:\\a.txt"));
  }
  {
    // The 9x family has no MoveFileEx: the call the NT family uses fails there.
    TestMachine m("95");
    // Called directly to show the 95 machine lacks the call, reported as kCallNotImplemented.
    EXPECT_FALSE(plat::MovePathAtRestart("C:\\a.txt", nullptr, false));
    EXPECT_EQ(plat::LastError(), plat::kErrorCallNotImplemented);
  }
}

TEST(DeferredOperations, RunOnceCommandsAreTakenOffTheirKeys) {
  TestMachine m("7");
  plat::RegistryKey key = nullptr;
  // The 32-bit program's run-once key on a 64-bit machine lies in the 32-bit view.
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(plat::kHkeyLocalMachine),
                                    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", plat::kKeyAllAccess,
                                    &key, nullptr),
            0u);
  const char command[] = "C:\\Temp\\_inst1.exe /B1 /DEL";
  // sizeof command includes the terminating NUL, so the stored value carries it.
  ASSERT_EQ(plat::RegistrySetValue(key, "DODarava000", plat::kRegSz, command, sizeof command), 0u);
  plat::RegistryCloseKey(key);
  sim::RestartReport report = sim::StartWindowsAgain();
  // Each run-once value is reported as name=command and taken off its key, so a second restart
  // reports nothing.
  EXPECT_EQ(report.runOnce, std::vector<std::string>{std::string("DODarava000=") + command});
  EXPECT_TRUE(sim::StartWindowsAgain().runOnce.empty()) << "a run-once command runs once";
}

}  // namespace

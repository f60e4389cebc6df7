// An existing file at a destination: kept when it is newer or of another language and the user
// does not agree, replaced at once, after lifting its read-only attribute, or at the next start
// of Windows when it is in use.
#include <gtest/gtest.h>

#include <string.h>

#include "common/run_state.h"
#include "install/install_state.h"
#include "install/version_rules.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "platform/files.h"
#include "platform/sim/machine.h"
#include "platform/sim/restart.h"
#include "scenario/pe_fixture.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"

namespace {

// Every test puts this path in g_text.sharedPath before calling the function under test, which
// takes it as the file's destination.
constexpr char kDestination[] = "C:\\App\\tool.dll";
// The new file waits under this name, passed as the second argument of ReplaceFile and
// ReplaceLockedFile, until it is renamed to kDestination.
constexpr char kTemporary[] = "C:\\App\\tool.dll.$$A";

// Loads a package whose messages 29 and 30 are as given (empty: absent).
void LoadMessages(TestMachine& m, const std::string& newer, const std::string& language) {
  // The package holds an empty setup header, one language whose group 7 carries 36 messages (only
  // 29 and 30 set), an empty file list and an empty data section.
  LanguageSpec s;
  std::vector<std::string> messages(36);
  messages[29] = newer;
  messages[30] = language;
  s.groups.resize(8);
  s.groups[7] = messages;
  // A file list whose entry count is zero.
  Bytes list;
  PutU32(list, 0);
  m.WriteFile("C:\\setup.exe", StubAndSignature() + Record(5173, EmptySetupHeader()) +
                                   Record(5182, LanguageBlockContent(s)) + Record(5178, list) + DataSection(""));
  // The program path and the setup file are in place before InitInstance and the load run.
  sim::Current().programPath = "C:\\setup.exe";
  InitInstance(nullptr);
  strcpy(g_text.setupProgramPath, "C:\\setup.exe");
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
}

// The image's version resource holds ms, ls and the language, with code page 1252, for
// KeepExistingByVersion to compare against an entry.
std::string Pe(uint32_t ms, uint32_t ls, uint16_t language) {
  std::vector<uint8_t> bytes = pe_fixture::BuildPe(pe_fixture::NodeBytes(pe_fixture::VersionInfo(ms, ls, language, 1252)));
  return std::string(bytes.begin(), bytes.end());
}

// An entry in its own bytes, as a file list holds it.
struct TestEntry {
  // entry.raw points at these zeroed bytes, so each test entry has a place of its own as an entry
  // in a list would.
  uint8_t raw[64] = {};
  FileEntry entry{};
  TestEntry(uint32_t flags, uint32_t ms, uint32_t ls, uint16_t language, uint32_t size = 0) {
    entry.raw = raw;
    entry.flags = flags;
    // Only the comparison flags give the entry a version; the ReplaceFile tests pass flags 0 and
    // so carry none.
    entry.hasVersion = (flags & (entry_flag::kCompareVersion | entry_flag::kCompareLanguage)) != 0;
    entry.versionMs = ms;
    entry.versionLs = ls;
    entry.languageId = language;
    // The ReplaceFile tests pass 3, the length of the "new" content they write as the temporary
    // file.
    entry.size = size;
  }
};

TEST(VersionRules, NewerOrOtherLanguageFilesStayUnlessTheUserAgrees) {
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t existingMs, existingLs;
    uint16_t existingLanguage;
    bool messages;        // the package words both questions
    // When set, exactly one message box is expected, and it must name kDestination.
    const char* answer;   // the script's answer, null: no question expected
    bool keep;
  } cases[] = {
      {"newer, no question text: kept without asking", entry_flag::kCompareVersion, 0x00020000, 0, 0x0409, false, nullptr, true},
      {"newer, answered No", entry_flag::kCompareVersion, 0x00020000, 0, 0x0409, true, "answer no", true},
      {"newer, answered Yes", entry_flag::kCompareVersion, 0x00020000, 0, 0x0409, true, "answer yes", false},
      {"newer by the low part", entry_flag::kCompareVersion, 0x00010009, 0x0009000A, 0x0409, true, "answer no", true},
      {"equal: replaced without a question", entry_flag::kCompareVersion, 0x00010009, 0x00090009, 0x0409, true, nullptr,
       false},
      {"older: replaced without a question", entry_flag::kCompareVersion, 0x00010000, 0, 0x0409, true, nullptr, false},
      {"other language, answered No", entry_flag::kCompareLanguage, 0x00010000, 0, 0x0407, true, "answer no", true},
      {"other language, answered Yes", entry_flag::kCompareLanguage, 0x00010000, 0, 0x0407, true, "answer yes", false},
      {"other language, not compared", entry_flag::kCompareVersion, 0x00010000, 0, 0x0407, true, nullptr, false},
      {"same language", entry_flag::kCompareLanguage, 0x00010000, 0, 0x0409, true, nullptr, false},
  };
  // Each case gets a new TestMachine, so files and message-box events from one case never reach
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine m;
    // Empty texts mean the package has no question to ask; the first case shows that a newer file
    // is then kept without asking.
    LoadMessages(m, c.messages ? "%s is newer. Overwrite?" : "", c.messages ? "%s is another language." : "");
    m.WriteFile(kDestination, Pe(c.existingMs, c.existingLs, c.existingLanguage));
    strcpy(g_text.sharedPath, kDestination);
    sim::SetUserActions(c.answer ? std::vector<std::string>{c.answer} : std::vector<std::string>{});
    // The package's file is 0x00010009/0x00090009, language 0x0409: 0x00020000/0 is newer by the
    // high half, 0x00010009/0x0009000A only by the low half, 0x00010000/0 is older and is replaced
    // silently.
    TestEntry e(c.flags, 0x00010009, 0x00090009, 0x0409);
    EXPECT_EQ(KeepExistingByVersion(e.entry), c.keep);
    // Counts the questions shown; each must contain the destination path, substituted for the %s
    // in the message.
    size_t questions = 0;
    for (const auto& event : m.Events())
      if (event["event"] == "message_box") {
        ++questions;
        EXPECT_NE(event["text"].get<std::string>().find(kDestination), std::string::npos) << "names the file";
      }
    EXPECT_EQ(questions, c.answer ? 1u : 0u);
  }
}

// With no version resource to read, the existing file is replaced even though both comparisons are
// asked for and both questions are worded.
TEST(VersionRules, AFileWithoutVersionIsOverwritten) {
  TestMachine m;
  LoadMessages(m, "newer?", "language?");
  m.WriteFile(kDestination, "no version resource here");
  strcpy(g_text.sharedPath, kDestination);
  TestEntry e(entry_flag::kCompareVersion | entry_flag::kCompareLanguage, 1, 1, 0x0409);
  EXPECT_FALSE(KeepExistingByVersion(e.entry));
}

struct Placement {
  const char* what;
  const char* existing;  // null: no file at the destination
  bool readOnly;
  bool inUse;
  // The temporary file is never written, so the rename has nothing to move; the table expects
  // result kResultDenied and no file at the destination, the old one included.
  bool temporaryMissing;  // the temporary file vanished before it could be renamed
  uint16_t result;
  const char* contentAfter;  // the destination's content afterwards, null: no file
  bool temporaryLeft;
  bool restart;
};

TEST(VersionRules, ReplaceFilePlacesTheNewFileOrSaysWhyNot) {
  const Placement cases[] = {
      {"new file", nullptr, false, false, false, kResultCreated, "new", false, false},
      {"existing file", "old", false, false, false, kResultReplaced, "new", false, false},
      {"read-only existing file", "old", true, false, false, kResultReplaced, "new", false, false},
      {"in use and identical", "new", false, true, false, kResultReplaced, "new", false, false},
      {"in use and different", "old", false, true, false, kResultAtRestart, "old", true, true},
      {"in use, read-only and different", "old", true, true, false, kResultAtRestart, "old", true, true},
      {"renamed file is gone: never counted as placed", "old", false, false, true, kResultDenied, nullptr, false,
       false},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.what);
    // The machine's in_use list is emptied, so only the cases that set inUse see the destination
    // as held by another program.
    TestMachine m("10", [](nlohmann::json& j) { j["in_use"] = nlohmann::json::array(); });
    if (c.inUse) sim::Current().inUse = {kDestination};
    g_startup.ntFamily = true;
    if (c.existing) m.WriteFile(kDestination, c.existing);
    if (c.readOnly) ASSERT_TRUE(plat::SetAttributes(kDestination, plat::kAttributeReadOnly));
    if (!c.temporaryMissing) m.WriteFile(kTemporary, "new");
    strcpy(g_text.sharedPath, kDestination);
    // Size 3 matches "new": in the "in use and identical" case the destination already holds those
    // bytes and counts as replaced without a restart.
    TestEntry e(0, 0, 0, 0, 3);
    ReplaceFile(e.entry, kTemporary);
    EXPECT_EQ(EntryResult(e.entry), c.result);
    // A file exists exactly when its attributes can be read.
    bool destinationThere = plat::FileAttributes(kDestination) != plat::kInvalidAttributes;
    ASSERT_EQ(destinationThere, c.contentAfter != nullptr);
    if (c.contentAfter) EXPECT_EQ(m.ReadFile(kDestination), c.contentAfter);
    EXPECT_EQ(plat::FileAttributes(kTemporary) != plat::kInvalidAttributes, c.temporaryLeft);
    EXPECT_EQ(g_run.restartState, c.restart ? kRestartNeeded : kRestartNone);
    // A read-only destination that was replaced passes its read-only attribute on to the new file.
    if (c.readOnly && c.result == kResultReplaced)
      EXPECT_TRUE(plat::FileAttributes(kDestination) & plat::kAttributeReadOnly) << "the new file is read-only too";
    if (c.restart) {
      // Simulates the next start of Windows, when the pending rename moves the temporary file over
      // the destination.
      sim::StartWindowsAgain();
      EXPECT_EQ(m.ReadFile(kDestination), "new") << "the new file takes its place at the restart";
    }
  }
}

TEST(VersionRules, ALockedFileThatCannotWaitForTheRestartIsReported) {
  // The destination is in use and HKEY_LOCAL_MACHINE\SYSTEM faults, so the file cannot be left for
  // the restart: result kResultDenied, no restart needed.
  TestMachine m("10", [](nlohmann::json& j) {
    j["in_use"] = nlohmann::json::array({"C:\\App\\tool.dll"});
    j["registry_faults"] = nlohmann::json::array({"HKEY_LOCAL_MACHINE\\SYSTEM"});
  });
  g_startup.ntFamily = true;
  m.WriteFile(kDestination, "old");
  m.WriteFile(kTemporary, "new");
  ASSERT_TRUE(plat::SetAttributes(kDestination, plat::kAttributeReadOnly));
  strcpy(g_text.sharedPath, kDestination);
  TestEntry e(0, 0, 0, 0, 3);
  ReplaceFile(e.entry, kTemporary);
  EXPECT_EQ(EntryResult(e.entry), kResultDenied);
  EXPECT_EQ(m.ReadFile(kDestination), "old");
  EXPECT_TRUE(plat::FileAttributes(kDestination) & plat::kAttributeReadOnly) << "a file that stays keeps its attributes";
  // ReplaceFile leaves the temporary file in place whatever the result.
  EXPECT_EQ(m.ReadFile(kTemporary), "new") << "the caller deletes the temporary file";
  EXPECT_EQ(g_run.restartState, kRestartNone);
}

// A folder where the file belongs cannot be replaced, now or at the next start of Windows
// (whose rename would fail and leave the file missing): 27, with nothing left for the restart,
// whether the placement sees it as an ordinary destination or as one held by another program.
TEST(VersionRules, AFolderInTheWayIsNeverReplaced) {
  // Both placement paths are tried, each with a plain and a read-only folder.
  for (bool locked : {false, true}) {
    for (bool readOnly : {false, true}) {
      SCOPED_TRACE(std::string(locked ? "ReplaceLockedFile" : "ReplaceFile") + (readOnly ? ", read-only folder" : ""));
      TestMachine m("10", [](nlohmann::json& j) { j["in_use"] = nlohmann::json::array(); });
      g_startup.ntFamily = true;
      // Writing a file beneath kDestination makes the destination a folder that holds content.
      m.WriteFile(std::string(kDestination) + "\\inside.txt", "inside");
      const uint32_t attributes = plat::kAttributeDirectory | (readOnly ? plat::kAttributeReadOnly : 0);
      ASSERT_TRUE(plat::SetAttributes(kDestination, attributes));
      m.WriteFile(kTemporary, "new");
      strcpy(g_text.sharedPath, kDestination);
      TestEntry e(0, 0, 0, 0, 3);
      if (locked) ReplaceLockedFile(e.entry, kTemporary);
      else ReplaceFile(e.entry, kTemporary);
      EXPECT_EQ(EntryResult(e.entry), kResultDenied);
      EXPECT_EQ(plat::FileAttributes(kDestination), attributes) << "the folder stays as it was";
      EXPECT_EQ(m.ReadFile(std::string(kDestination) + "\\inside.txt"), "inside");
      EXPECT_EQ(m.ReadFile(kTemporary), "new") << "the caller deletes the temporary file";
      EXPECT_EQ(g_run.restartState, kRestartNone);
      // No rename is queued for the restart, since it would fail and leave the file missing.
      EXPECT_TRUE(sim::PendingRenames().empty());
    }
  }
}

}  // namespace

// Files named by their package names, and the install status messages, on a loaded package.
#include <gtest/gtest.h>

#include "common/run_state.h"
#include "install/destinations.h"
#include "install/install_status.h"
#include "package/data_stream.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"
#include "wizard/message_box.h"

namespace {

// Builds one file-list entry: a 46-byte fixed part, the relative name with its NUL, then eight
// zero bytes. For "bin\\Tool.exe" that makes 46 + 13 + 8 = 67 bytes.
Bytes EntryBytes(uint32_t kind, const std::string& relative) {
  Bytes e(46, '\0');
  SetU32(e, 8, 0xFE000);  // every Windows
  // The kind chooses the base folder: in the test below, kind 0 resolves under the install folder
  // and kind 1 under C:\Windows.
  SetU32(e, 16, kind);
  e += relative + '\0' + std::string(8, '\0');
  // The length at offset 0 is written last so that it also counts the strings appended after the
  // fixed part.
  SetU32(e, 0, static_cast<uint32_t>(e.size()));
  return e;
}

class FileNames : public ::testing::Test {
 protected:
  // Writes a package whose language holds three status texts in group 7 and whose file list has
  // two entries, then starts an instance on it and loads it. Every test here begins from that
  // loaded state.
  void SetUp() override {
    LanguageSpec s;
    std::vector<std::string> messages(36);
    messages[10] = "The following file is in use:\n\n%s\n\nPlease close it and retry.";
    messages[12] = "Out of memory!";
    messages[31] = "This file contains invalid data.";
    s.groups.resize(8);
    s.groups[7] = messages;
    s.defaultFolder = "C:\\Apps\\Demo";
    Bytes list;
    PutU32(list, 2);
    list += EntryBytes(0, "bin\\Tool.exe") + EntryBytes(1, "cfg\\demo.ini");
    machine.WriteFile("C:\\setup.exe", StubAndSignature() + Record(5173, EmptySetupHeader()) +
                                           Record(5182, LanguageBlockContent(s)) + Record(5178, list) +
                                           DataSection(""));
    // The run state and data stream are cleared before the instance starts, so nothing from an
    // earlier test carries over.
    ResetRunState();
    ResetDataStream();
    sim::Current().programPath = "C:\\setup.exe";
    InitInstance(nullptr);
    strcpy(g_text.setupProgramPath, "C:\\setup.exe");
    ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  }
  void TearDown() override {
    FreePackage();
    ExitInstance();
  }
  TestMachine machine;
};

// The lookup ignores case and leaves its result in g_text.sharedPath. A name with the "#Windows#"
// prefix expands to C:\Windows directly. A name that matches no entry's full relative name, such
// as "tool.exe" without its folder, comes back unchanged.
TEST_F(FileNames, ResolveFileByNameFindsEntriesWithoutRegardToCase) {
  struct {
    const char* name;
    const char* expected;
  } cases[] = {{"BIN\\tool.EXE", "C:\\Apps\\Demo\\bin\\Tool.exe"},
               {"cfg\\demo.ini", "C:\\Windows\\demo.ini"},
               {"#Windows#\\other.ini", "C:\\Windows\\other.ini"},
               {"tool.exe", "tool.exe"}};
  for (const auto& c : cases) {
    ResolveFileByName(c.name);
    EXPECT_STREQ(g_text.sharedPath, c.expected) << c.name;
  }
}

TEST_F(FileNames, InstallStatusMessages) {
  char text[1024];
  // Message 10 gets the subject in place of its %s.
  SetInstallStatus(kStatusFileInUse, "C:\\Apps\\Demo\\bin\\Tool.exe");
  FormatInstallStatus(text, sizeof text);
  EXPECT_STREQ(text, "The following file is in use:\n\nC:\\Apps\\Demo\\bin\\Tool.exe\n\nPlease close it and retry.");
  // Message 12 has no %s, so the subject is dropped.
  SetInstallStatus(kStatusOutOfMemory, "ignored");
  FormatInstallStatus(text, sizeof text);
  EXPECT_STREQ(text, "Out of memory!");
  SetInstallStatus(kStatusInvalidData, "bin\\Tool.exe");
  // An invalid-data status puts its subject and a colon in front of the text and appends a nonzero
  // detail code in hexadecimal.
  g_stream.detailCode = 0x11FD;
  FormatInstallStatus(text, sizeof text);
  EXPECT_STREQ(text, "bin\\Tool.exe: This file contains invalid data. (error 11FD)");
  // With no subject and a zero detail code, only the bare package text is left.
  SetInstallStatus(kStatusInvalidData, nullptr);
  g_stream.detailCode = 0;
  FormatInstallStatus(text, sizeof text);
  EXPECT_STREQ(text, "This file contains invalid data.");
  // A system-error status takes its text from the saved system error code rather than from the
  // package's messages, and still puts the subject first.
  SetInstallStatus(kStatusSystemError, "readme.txt");
  g_run.savedSystemError = 5;
  FormatInstallStatus(text, sizeof text);
  EXPECT_STREQ(text, "readme.txt: Access is denied.");
  // The declined status and status 0 both format to an empty string.
  SetInstallStatus(kStatusDeclined, nullptr);
  FormatInstallStatus(text, sizeof text);
  EXPECT_STREQ(text, "") << "status -1 has no message";
  SetInstallStatus(0, nullptr);
  FormatInstallStatus(text, sizeof text);
  EXPECT_STREQ(text, "");

  // The message boxes' own formatting of a status text with its subject.
  SetInstallStatus(0, "C:\\busy.dll");
  // FormatStatusText is given the message number directly and takes only the subject from the
  // status set above.
  FormatStatusText(text, sizeof text, 10);
  EXPECT_STREQ(text, "The following file is in use:\n\nC:\\busy.dll\n\nPlease close it and retry.");
  FormatStatusText(text, sizeof text, 12);
  EXPECT_STREQ(text, "Out of memory!");
}

}  // namespace

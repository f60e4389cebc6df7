// The summary `vizodiz run` prints of what a run changed on the machine: files written, registry
// keys created, values set (a changed value with what it was), values and keys removed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine_changes.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sim/shell_link_file.h"
#include "scenario/sim_machine.h"

namespace {

using plat::RootKey;

// Creates the key under HKEY_CURRENT_USER if it is missing and writes a text value; the size
// passed counts the terminating NUL. A failed ASSERT here ends only this helper, not the test.
void SetText(const char* subkey, const char* name, const std::string& text) {
  plat::RegistryKey key = nullptr;
  ASSERT_EQ(plat::RegistryCreateKey(RootKey(plat::kHkeyCurrentUser), subkey, plat::kKeyAllAccess, &key, nullptr), 0u);
  ASSERT_EQ(plat::RegistrySetValue(key, name, plat::kRegSz, text.c_str(), static_cast<uint32_t>(text.size() + 1)), 0u);
  plat::RegistryCloseKey(key);
}

void SetDword(const char* subkey, const char* name, uint32_t value) {
  plat::RegistryKey key = nullptr;
  ASSERT_EQ(plat::RegistryCreateKey(RootKey(plat::kHkeyCurrentUser), subkey, plat::kKeyAllAccess, &key, nullptr), 0u);
  // The value is passed as its four raw bytes.
  ASSERT_EQ(plat::RegistrySetValue(key, name, plat::kRegDword, &value, 4), 0u);
  plat::RegistryCloseKey(key);
}

void DeleteValue(const char* subkey, const char* name) {
  plat::RegistryKey key = nullptr;
  // Opens rather than creates the key, so the key must already exist.
  ASSERT_EQ(plat::RegistryOpenKey(RootKey(plat::kHkeyCurrentUser), subkey, plat::kKeyAllAccess, &key), 0u);
  ASSERT_EQ(plat::RegistryDeleteValue(key, name), 0u);
  plat::RegistryCloseKey(key);
}

// Prints the difference between the given snapshot and one taken now, and returns what was printed
// to standard output.
std::string Summary(const MachineSnapshot& before) {
  testing::internal::CaptureStdout();
  PrintChanges(before, TakeSnapshot());
  return testing::internal::GetCapturedStdout();
}

TEST(MachineChanges, RegistryKeysCreatedValuesSetChangedAndRemovedAreEachListedOnce) {
  TestMachine machine("7");
  SetText("Software\\Old Tool", "Version", "1.0");
  SetText("Software\\Old Tool", "Obsolete", "yes");
  SetDword("Software\\Old Tool", "Runs", 2);
  // Everything written before this snapshot counts as already there; only what follows is
  // compared.
  MachineSnapshot before = TakeSnapshot();

  SetText("Software\\Old Tool", "Version", "2.0");  // changed
  SetDword("Software\\Old Tool", "Runs", 2);        // written again, unchanged
  DeleteValue("Software\\Old Tool", "Obsolete");
  // Creating Software\New Tool\Sub also creates Software\New Tool, so both keys are listed; the
  // empty value name is shown as @.
  SetText("Software\\New Tool\\Sub", "", "default");
  SetDword("Software\\New Tool", "Count", 3);
  machine.WriteFile("C:\\Tool\\a.txt", "abc");

  // Runs, written again with the same value, is absent; the changed Version shows its old text in
  // brackets.
  EXPECT_EQ(Summary(before),
            "what the run changed on the machine:\n"
            "  files written: 1\n"
            "    C:\\Tool\\a.txt (3 bytes)\n"
            "  registry keys created: 2\n"
            "    HKEY_CURRENT_USER\\Software\\New Tool\n"
            "    HKEY_CURRENT_USER\\Software\\New Tool\\Sub\n"
            "  registry values set: 3\n"
            "    HKEY_CURRENT_USER\\Software\\New Tool\\Count = dword:00000003\n"
            "    HKEY_CURRENT_USER\\Software\\New Tool\\Sub\\@ = \"default\"\n"
            "    HKEY_CURRENT_USER\\Software\\Old Tool\\Version = \"2.0\" (was \"1.0\")\n"
            "  registry keys and values removed: 1\n"
            "    HKEY_CURRENT_USER\\Software\\Old Tool\\Obsolete\n");
}

TEST(MachineChanges, AShellLinkIsShownWithItsTargetAndArguments) {
  TestMachine machine("7");
  MachineSnapshot before = TakeSnapshot();
  // The link holds a local base path and arguments, and both are shown after the file size. The
  // second file ends in an upper-case .LNK, is still read as a link, and its 10 bytes do not
  // decode.
  sim::ShellLinkFile link;
  link.hasLinkInfo = true;
  link.localBasePath = "C:\\Tool\\tool.exe";
  link.hasArguments = true;
  link.arguments = "/welcome";
  std::string bytes;
  ASSERT_TRUE(sim::EncodeShellLinkFile(link, &bytes));
  machine.WriteFile("C:\\Users\\User\\Desktop\\Tool.lnk", bytes);
  machine.WriteFile("C:\\Users\\User\\Desktop\\Broken.LNK", "not a link");

  std::string summary = Summary(before);
  EXPECT_NE(summary.find("    C:\\Users\\User\\Desktop\\Tool.lnk (" + std::to_string(bytes.size()) +
                         " bytes): link to C:\\Tool\\tool.exe /welcome\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("    C:\\Users\\User\\Desktop\\Broken.LNK (10 bytes): not a shell link that can be read\n"),
            std::string::npos)
      << summary;
}

TEST(MachineChanges, FontsAddedAndRemovedAreListed) {
  TestMachine machine("7");
  const std::string font("\0\1\0\0", 4);
  machine.WriteFile("C:\\Windows\\Fonts\\Old.ttf", font);
  machine.WriteFile("C:\\Windows\\Fonts\\New.ttf", font);
  ASSERT_EQ(plat::AddFontFile("C:\\Windows\\Fonts\\Old.ttf"), 1);
  // Old.ttf is added before the snapshot and removed after it, while New.ttf is only added after
  // it, so each shows up in exactly one list.
  MachineSnapshot before = TakeSnapshot();
  ASSERT_EQ(plat::AddFontFile("C:\\Windows\\Fonts\\New.ttf"), 1);
  ASSERT_TRUE(plat::RemoveFontFile("C:\\Windows\\Fonts\\Old.ttf"));
  std::string summary = Summary(before);
  EXPECT_NE(summary.find("  fonts added to the system: 1\n    C:\\Windows\\Fonts\\New.ttf\n"
                         "  fonts removed from the system: 1\n    C:\\Windows\\Fonts\\Old.ttf\n"),
            std::string::npos)
      << summary;
}

TEST(MachineChanges, ARunThatChangesNothingSaysSo) {
  TestMachine machine("7");
  MachineSnapshot before = TakeSnapshot();
  // With nothing changed, the file, key and value counts still print as 0, while the removal and
  // font sections are left out.
  EXPECT_EQ(Summary(before),
            "what the run changed on the machine:\n"
            "  files written: 0\n"
            "  registry keys created: 0\n"
            "  registry values set: 0\n");
}

}  // namespace

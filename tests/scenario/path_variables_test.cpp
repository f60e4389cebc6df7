// Path variables on each Windows family, their fallbacks, and the expansion rules.
#include <gtest/gtest.h>

#include <fstream>

#include "common/run_state.h"
#include "install/path_variables.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"

namespace {

// One table row: the text given to ExpandVariables and the exact string the expansion must
// produce.
struct Expectation {
  const char* text;
  const char* expected;
};

// Starts the installer's state on the machine: OS class, flags, paths.
void Start() {
  // Run state is reset first so nothing carries over from an earlier CheckAll. The program path is
  // set before InitInstance because #SourceDir# is that path's folder: D:\Setup\setup.exe gives
  // D:\Setup.
  ResetRunState();
  sim::Current().programPath = "D:\\Setup\\setup.exe";
  InitInstance(nullptr);
  strcpy(g_text.installFolder, "C:\\Apps\\Demo");
}

std::string Expand(const char* text) {
  // 1024 bytes is ample for every table row; CapacityAndMeasuring shows that longer output is cut
  // to fit rather than written past the buffer.
  char out[1024];
  ExpandVariables(out, text, sizeof out);
  return out;
}

// The TestMachine is created first so that InitInstance in Start reads the chosen preset, with
// edit applied to the machine's JSON description. ExitInstance closes what Start opened. Each
// failed row reports its preset and input text.
void CheckAll(const char* preset, const std::vector<Expectation>& table, void (*edit)(nlohmann::json&) = nullptr) {
  TestMachine m(preset, edit);
  Start();
  for (const Expectation& e : table) EXPECT_EQ(Expand(e.text), e.expected) << preset << ": " << e.text;
  ExitInstance();
}

// On the 64-bit preset, #Program Files# and #CommonFiles# name the x86 folders, while #Program
// Files (x64)# names the native one.
TEST(PathVariables, Windows10On64Bits) {
  CheckAll("10", {{"#Windows#", "C:\\Windows"},
                  {"#System#", "C:\\Windows\\system32"},
                  {"#TempDir#", "C:\\Users\\User\\AppData\\Local\\Temp"},
                  {"#Program Files#", "C:\\Program Files (x86)"},
                  {"#Program Files (x64)#", "C:\\Program Files"},
                  {"#CommonFiles#", "C:\\Program Files (x86)\\Common Files"},
                  {"#MyDocuments#", "C:\\Users\\User\\Documents"},
                  {"#Desktop#", "C:\\Users\\User\\Desktop"},
                  {"#AppData#", "C:\\Users\\User\\AppData\\Roaming"},
                  {"#LocalAppData#", "C:\\Users\\User\\AppData\\Local"},
                  {"#AllUsersAppData#", "C:\\ProgramData"},
                  {"#AllUsersDocuments#", "C:\\Users\\Public\\Documents"},
                  {"#AllUsersDesktop#", "C:\\Users\\Public\\Desktop"},
                  {"#UserDir#", "C:\\Users\\User"},
                  {"#AllUsersDir#", "C:\\Users\\Public"},
                  {"#InstallDir#\\bin", "C:\\Apps\\Demo\\bin"},
                  {"#SourceDir#\\data", "D:\\Setup\\data"}});
}

// On XP both Program Files variables give the same folder, and the per-user folders sit under
// Documents and Settings.
TEST(PathVariables, WindowsXp) {
  CheckAll("xp", {{"#Windows#", "C:\\WINDOWS"},
                  {"#TempDir#", "C:\\Documents and Settings\\User\\Local Settings\\Temp"},
                  {"#Program Files#", "C:\\Program Files"},
                  {"#Program Files (x64)#", "C:\\Program Files"},
                  {"#CommonFiles#", "C:\\Program Files\\Common Files"},
                  {"#MyDocuments#", "C:\\Documents and Settings\\User\\My Documents"},
                  {"#LocalAppData#", "C:\\Documents and Settings\\User\\Local Settings\\Application Data"},
                  {"#AllUsersDir#", "C:\\Documents and Settings\\All Users"},
                  {"#UserDir#", "C:\\Documents and Settings\\User"}});
}

// NT 4 lacks the newer shell folders: the profile-based fallbacks take over.
TEST(PathVariables, WindowsNt4Fallbacks) {
  CheckAll("nt4", {{"#Windows#", "C:\\WINNT"},
                   {"#TempDir#", "C:\\TEMP"},
                   {"#MyDocuments#", "C:\\WINNT\\Profiles\\User\\Personal"},
                   {"#LocalAppData#", "C:\\WINNT\\Profiles\\User\\Local Settings\\Application Data"},
                   {"#AllUsersAppData#", "C:\\WINNT\\Profiles\\All Users\\Application Data"},
                   {"#AllUsersDocuments#", "C:\\WINNT\\Profiles\\All Users\\Documents"},
                   {"#AllUsersDesktop#", "C:\\WINNT\\Profiles\\All Users\\Desktop"},
                   {"#UserDir#", "C:\\WINNT\\Profiles\\User"},
                   {"#AllUsersDir#", "C:\\WINNT\\Profiles\\All Users"}});
}

// Without per-user profiles, #UserDir# is the Windows folder itself, and #AppData# and
// #LocalAppData# give the same folder.
TEST(PathVariables, Windows98Fallbacks) {
  CheckAll("98", {{"#Windows#", "C:\\WINDOWS"},
                  {"#System#", "C:\\WINDOWS\\SYSTEM"},
                  {"#TempDir#", "C:\\WINDOWS\\TEMP"},
                  {"#MyDocuments#", "C:\\My Documents"},
                  {"#AppData#", "C:\\WINDOWS\\Application Data"},
                  {"#LocalAppData#", "C:\\WINDOWS\\Application Data"},
                  {"#AllUsersAppData#", "C:\\WINDOWS\\All Users\\Application Data"},
                  {"#AllUsersDocuments#", "C:\\WINDOWS\\All Users\\Documents"},
                  {"#AllUsersDesktop#", "C:\\WINDOWS\\All Users\\Desktop"},
                  {"#UserDir#", "C:\\WINDOWS"},
                  {"#AllUsersDir#", "C:\\WINDOWS\\All Users"}});
}

// The first edit removes six shell folder entries from the XP preset. #AppData#, #LocalAppData#
// and #AllUsersAppData# are then rebuilt under a Profiles folder, and #UserDir# falls back to a
// lowercase c:\. #MyDocuments# and #Desktop# have no fallback, so their tokens pass through
// unchanged along with the text after them.
TEST(PathVariables, MissingShellFoldersFallBackOrStay) {
  CheckAll("xp",
           {{"#AppData#", "C:\\WINDOWS\\Profiles\\Administrator\\Application Data"},
            {"#LocalAppData#", "C:\\WINDOWS\\Profiles\\Administrator\\Local Settings\\Application Data"},
            {"#UserDir#", "c:\\"},
            {"#AllUsersAppData#", "C:\\WINDOWS\\Profiles\\All Users\\Application Data"},
            {"#MyDocuments#\\x", "#MyDocuments#\\x"},
            {"#Desktop#", "#Desktop#"}},
           [](nlohmann::json& j) {
             j["folders"] = {{"shell", {{"26", nullptr}, {"28", nullptr}, {"40", nullptr}, {"35", nullptr},
                                        {"5", nullptr}, {"16", nullptr}}}};
           });
  // A common documents folder right under a drive root: its parent is the root itself.
  CheckAll("xp", {{"#AllUsersDir#", "D:\\"}}, [](nlohmann::json& j) { j["folders"] = {{"shell", {{"46", "D:\\Shared"}}}}; });
}

// Names match regardless of case, and a lone # is kept. An unknown name is dropped together with
// both of its #: in "Save #10 now, #11 later", "10 now, " is read as a name, so it vanishes and
// leaves "Save 11 later". Unknown names thus vanish, while the missing shell folders above keep
// their tokens.
TEST(PathVariables, TheRules) {
  CheckAll("10",
           {{"#WINDOWS#\\win.ini", "C:\\Windows\\win.ini"},
            {"#windows#", "C:\\Windows"},
            {"Save #10 now, #11 later", "Save 11 later"},
            {"one # only", "one # only"},
            {"##", ""},
            {"#Date#-#Year#-#Month#-#Day#", "20240305-2024-3-5"},
            {"#TempDir#", "C:\\TEMP"},
            {"#NoSuchVariable#x", "x"},
            {"a#Windows#b#System#c", "aC:\\Windowsb" "C:\\Windows\\system32c"}},
           [](nlohmann::json& j) {
             // A fixed simulated clock makes the date variables predictable: #Date# is eight
             // digits, while #Month# and #Day# are not zero-padded.
             j["local_time"] = "2024-03-05T08:15:00";
             j["folders"] = {{"temp", "C:\\TEMP"}};
           });
  // A drive root keeps its backslash; a setup program at the root of D: gives "D:\".
  CheckAll("10", {{"#TempDir#", "C:\\"}}, [](nlohmann::json& j) { j["folders"] = {{"temp", "C:"}}; });
}

TEST(PathVariables, CapacityAndMeasuring) {
  TestMachine m("10");
  Start();
  // C:\Windows is 10 characters and the literal tail is 15, giving 25.
  const char* text = "#Windows#\\0123456789abcd";  // 25 characters expanded
  char out[10];
  // Filling the buffer with 'x' lets the next check see that a terminating NUL lands inside the
  // ten bytes.
  memset(out, 'x', sizeof out);
  // The return value counts the whole expansion, not what fit; only 9 characters and the NUL are
  // written.
  EXPECT_EQ(ExpandVariables(out, text, sizeof out), 25u);
  EXPECT_STREQ(out, "C:\\Window");
  // A null destination only measures, and gives the same 25.
  EXPECT_EQ(ExpandVariables(nullptr, text, kExpansionScratchSize), 25u);
  // Destination and text may be one buffer.
  char same[64] = "#Windows#\\x";
  // Expanding in place grows the text from 11 to 12 characters, and the result still comes out
  // whole.
  ExpandVariables(same, same, sizeof same);
  EXPECT_STREQ(same, "C:\\Windows\\x");
  // A value is not scanned again.
  strcpy(g_text.installFolder, "C:\\#Windows#");
  EXPECT_EQ(Expand("#InstallDir#"), "C:\\#Windows#");
  // Text longer than the scratch area is counted whole and kept up to its size.
  std::string big(70000, 'a');
  // The ten spare destination bytes go unused: the output length checked below is one less than
  // the scratch size.
  std::string result(kExpansionScratchSize + 10, '\0');
  EXPECT_EQ(ExpandVariables(result.data(), big.c_str(), static_cast<uint32_t>(result.size())), 70000u);
  EXPECT_EQ(strlen(result.c_str()), kExpansionScratchSize - 1);
  ExitInstance();
}

TEST(PathVariables, RegistryValuesThatCannotBeReadLeaveTheToken) {
  TestMachine m("xp");
  // The registry file is read when the machine is opened, so each rewrite is followed by
  // OpenMachine and a fresh Start. While ProgramFilesDir is set, #CommonFiles# is built from it;
  // once the value is gone, both tokens remain as written.
  std::ofstream(m.folder() + "/registry.reg") << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                                                 "\"ProgramFilesDir\"=\"E:\\\\Apps\"\n";
  std::string error;
  ASSERT_TRUE(sim::OpenMachine(m.folder(), &error)) << error;
  Start();
  EXPECT_EQ(Expand("#Program Files#"), "E:\\Apps");
  EXPECT_EQ(Expand("#CommonFiles#"), "E:\\Apps\\Common Files") << "the fallback on ProgramFilesDir";
  std::ofstream(m.folder() + "/registry.reg") << "REGEDIT4\n";
  ASSERT_TRUE(sim::OpenMachine(m.folder(), &error)) << error;
  Start();
  EXPECT_EQ(Expand("#Program Files#\\Demo"), "#Program Files#\\Demo");
  EXPECT_EQ(Expand("#CommonFiles#"), "#CommonFiles#");
  ExitInstance();
}

}  // namespace

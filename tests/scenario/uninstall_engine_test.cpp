// The uninstaller's engine on a simulated machine: a package is built and installed by the real
// installer, then RunUninstall reads the log behind the installed uninstaller and removes what
// it records. Damaged logs remove nothing; unsound paths are skipped and reported as left over.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/user_port.h"
#include "package/format.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/restart.h"
#include "platform/ui.h"
#include "scenario/uninstall_fixture.h"
#include "scenario/wizard_run.h"
#include "uninstall/log_reader.h"
#include "uninstall/uninstaller.h"

using nlohmann::json;

namespace {

// The folder every installation here targets; a hand-made log's "." resolves to it, as
// SoundFoldersResolve checks.
constexpr char kFolder[] = "C:\\Apps\\Tool";
// The path handed to RunUninstall; it holds the uninstaller image with the log written behind it,
// which HandMadeLog::Put rebuilds by hand.
constexpr char kUninstaller[] = "C:\\Apps\\Tool\\uninstall.exe";
// The registration key, looked for under both HKLM and HKCU because the tests accept either root
// after an install.
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool";
// Holds one value per counted shared file, named by the file's full path; SharedCount reads it.
constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// A manifest file entry whose content is given inline as text; callers add destination, flags or
// shortcut fields to the returned object before use.
json File(const std::string& path, const std::string& content) {
  return json{{"source", {{"text", content}}}, {"path", path}};
}

// files is taken by value so the uninstaller entry can be appended without touching the caller's
// list; so every manifest built here installs uninstall.exe into folder, and registerUninstall
// makes the install write the registration key.
json Manifest(const std::string& product, const std::string& folder, json files) {
  files.push_back(json{{"path", "uninstall.exe"}, {"uninstaller", true}});
  return json{{"product", product},
              {"defaultFolder", folder},
              {"flags", {"registerUninstall"}},
              {"pageOrder", {"welcome", "progress", "finish"}},
              {"uninstaller", {{"base64", Base64(UninstallerImage())}}},
              {"files", files}};
}

// True for any path the simulated file system knows, file or folder alike.
bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// Opens with read access and closes at once, so a missing key and one that fails to open both
// report false.
bool KeyExists(uint32_t root, const std::string& key) {
  plat::RegistryKey open;
  if (plat::RegistryOpenKey(plat::RootKey(root), key.c_str(), plat::kKeyRead, &open) != 0) return false;
  plat::RegistryCloseKey(open);
  return true;
}

// The SharedDLLs count of path, -1 when it has none.
int SharedCount(const std::string& path) {
  // A missing SharedDLLs key also gives -1, the same as a file with no value of its own.
  plat::RegistryKey key;
  if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), kSharedDlls, plat::kKeyRead, &key) != 0) return -1;
  uint8_t data[4] = {};
  uint32_t type = 0, size = sizeof data;
  // Only the low two bytes are combined, little-endian: data {2,0,0,0} gives 2. A failed query
  // gives -1 whatever data holds.
  int count = plat::RegistryQueryValue(key, path.c_str(), &type, data, &size) == 0 ? data[0] | (data[1] << 8) : -1;
  plat::RegistryCloseKey(key);
  return count;
}

// A failed lookup is recorded as a test failure but still returns the zeroed buffer, so the caller
// goes on with an empty path.
std::string ShellFolder(int csidl) {
  char path[plat::kMaxPath] = {};
  EXPECT_TRUE(plat::ShellFolder(csidl, path));
  return path;
}

// A user port that answers from a script and keeps the questions.
struct ScriptedUser {
  // Kept static because UserPort takes plain function pointers. SetUp clears answers and asked
  // before each test; labels is not cleared and keeps the last buttons until the next each-or-all
  // question.
  static std::deque<int> answers;
  static std::vector<std::string> asked;
  // Records every message, confirmations and damage notices included, in order; once the script is
  // used up it answers 0.
  static int Show(const char* text, uint32_t) {
    asked.push_back(text);
    if (answers.empty()) return 0;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  static void Progress(uint32_t) {}
  static void File(const char*) {}
  static void Pump(bool) {}
  static void Bar(bool) {}
  static std::vector<std::string> labels;
  // Copies exactly four button labels, then answers through Show, so each-or-all questions are
  // counted in asked and draw from the same script as plain questions.
  static int EachOrAll(const char* text, const char* const buttons[4]) {
    labels.assign(buttons, buttons + 4);
    return Show(text, 0);
  }
};
std::vector<std::string> ScriptedUser::labels;
std::deque<int> ScriptedUser::answers;
std::vector<std::string> ScriptedUser::asked;
// Function pointers in the order UserPort declares them; the sixth entry is left null.
const UserPort kScriptedPort = {ScriptedUser::Show, ScriptedUser::Progress, ScriptedUser::File, ScriptedUser::Pump,
                                ScriptedUser::Bar, nullptr, ScriptedUser::EachOrAll};

// With the first field true no question is asked, as the silent cases show; the test run as if
// started by an installer also sets the second.
const UninstallOptions kSilent = {true, false};
const UninstallOptions kAsking = {false, false};

class UninstallEngine : public WizardTest {
 protected:
  // answers and asked are static, so without clearing them a previous test's unused script would
  // answer this test's questions.
  void SetUp() override {
    ScriptedUser::answers.clear();
    ScriptedUser::asked.clear();
  }
  // Restores the default port, so a scripted port set by one test cannot answer questions in a
  // later one.
  void TearDown() override { SetUserPort(nullptr); }

  // Installs through the real wizard; a non-zero exit code fails with the run's transcript
  // attached.
  void Install(const json& manifest) {
    WizardRun run = Run(manifest, {});
    ASSERT_EQ(run.exitCode, 0) << run.Transcript();
  }

  // The product of the usual test: files in sub-folders, a folder entry, shortcuts in a Start menu
  // sub-folder two levels deep and on the desktop, a registry entry and the registration, and the
  // uninstall data that names their keys and a folder below the application data.
  json Product() {
    // tool.exe carries both shortcuts; the Start menu one lies two folders deep, so removing it
    // must also prune Vendor\Tool and Vendor.
    json tool = File("tool.exe", "the tool");
    tool["startMenu"] = {{"folders", {"Vendor\\Tool"}}, {"name", "Tool.lnk"}};
    tool["desktop"] = {{"name", "Tool.lnk"}};
    json settings = File("settings.ini", "x=1");
    // Sends settings.ini outside the product folder, below the application data.
    settings["destination"] = "folder";
    settings["destinationFolder"] = "#AppData#\\Tool";
    json manifest = Manifest("Tool", kFolder,
                             {tool, File("data\\maps\\one.map", "map"), File("readme.txt", "read me"),
                              json{{"path", "Logs\\"}, {"flags", {"folderOnly"}}}, settings});
    // A value whose key also appears in registryKeys below, so the uninstall deletes the key and
    // not only the value.
    manifest["registry"] = {{{"root", "HKLM"}, {"key", "Software\\Vendor\\Tool"}, {"name", "Version"}, {"data", "1"}}};
    // The registration key is listed under both roots, since the install may have written either,
    // and the product's own key third; folders names the AppData sub-folder that settings.ini went
    // to.
    manifest["uninstallData"] = {{"options", {2, 0, 0}},
                                 {"registryKeys",
                                  {{{"root", "HKLM"}, {"key", kUninstallKey}},
                                   {{"root", "HKCU"}, {"key", kUninstallKey}},
                                   {{"root", "HKLM"}, {"key", "Software\\Vendor\\Tool"}}}},
                                 {"folders", {"#AppData#\\Tool"}}};
    return manifest;
  }
};

TEST_F(UninstallEngine, RemovesEverythingTheInstallationRecorded) {
  NewMachine("10");
  Install(Product());
  // Resolved on the machine just installed, so the expected paths match where the shortcuts and
  // settings were put.
  const std::string programs = ShellFolder(plat::kCsidlPrograms);
  const std::string desktop = ShellFolder(plat::kCsidlDesktopDirectory);
  const std::string appData = ShellFolder(plat::kCsidlAppData);
  const std::vector<std::string> installed = {std::string(kFolder) + "\\tool.exe",
                                              std::string(kFolder) + "\\data\\maps\\one.map",
                                              std::string(kFolder) + "\\readme.txt",
                                              std::string(kFolder) + "\\Logs",
                                              appData + "\\Tool\\settings.ini",
                                              programs + "\\Vendor\\Tool\\Tool.lnk",
                                              desktop + "\\Tool.lnk"};
  for (const std::string& path : installed) ASSERT_TRUE(Exists(path)) << path;
  // Either root is enough here; the checks after uninstalling require both to be gone.
  ASSERT_TRUE(KeyExists(plat::kHkeyLocalMachine, kUninstallKey) || KeyExists(plat::kHkeyCurrentUser, kUninstallKey));
  ASSERT_TRUE(KeyExists(plat::kHkeyLocalMachine, "Software\\Vendor\\Tool"));

  // A silent run asks nothing, so the default port needs no script.
  EXPECT_EQ(RunUninstall(kUninstaller, kSilent), kUninstallDone);

  for (const std::string& path : installed) EXPECT_FALSE(Exists(path)) << path;
  // Folders the installation created and that are empty once their files go must be removed too.
  for (const std::string& folder : {std::string(kFolder) + "\\data", programs + "\\Vendor", appData + "\\Tool"})
    EXPECT_FALSE(Exists(folder)) << folder << ": an empty folder made by the installation";
  // Pruning stops at the special folders: Programs and Desktop stay even though Vendor and the
  // shortcut left them.
  EXPECT_TRUE(Exists(programs)) << "the special folder itself stays";
  EXPECT_TRUE(Exists(desktop));
  EXPECT_FALSE(KeyExists(plat::kHkeyLocalMachine, kUninstallKey));
  EXPECT_FALSE(KeyExists(plat::kHkeyCurrentUser, kUninstallKey));
  EXPECT_FALSE(KeyExists(plat::kHkeyLocalMachine, "Software\\Vendor\\Tool"));
  // Only the product's sub-key goes; its parent Uninstall key survives.
  EXPECT_TRUE(KeyExists(plat::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));

  // The uninstaller and its folder go at the next start of Windows.
  EXPECT_TRUE(Exists(kUninstaller));
  // Carries out the deletions scheduled for the next restart; the uninstaller and the folder
  // holding it are still on disk until then.
  sim::StartWindowsAgain();
  EXPECT_FALSE(Exists(kUninstaller));
  EXPECT_FALSE(Exists(kFolder));
}

TEST_F(UninstallEngine, FromAnInstallerItLeavesItsOwnFileAndFolder) {
  NewMachine("10");
  Install(Product());
  // Same run as the silent one, but with the second option field set.
  EXPECT_EQ(RunUninstall(kUninstaller, {true, true}), kUninstallDone);
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\tool.exe"));
  sim::StartWindowsAgain();
  EXPECT_TRUE(Exists(kUninstaller)) << "the installer that started it deletes it";
}

TEST_F(UninstallEngine, AFolderWithOtherFilesStaysAndIsReportedLeftOver) {
  NewMachine("10");
  Install(Product());
  // A file the log does not record keeps Logs from being empty, so Logs stays, the result is
  // LeftOver, and the recorded files are still removed.
  machine().WriteFile(std::string(kFolder) + "\\Logs\\today.log", "written by the tool");
  EXPECT_EQ(RunUninstall(kUninstaller, kSilent), kUninstallLeftOver);
  EXPECT_EQ(machine().ReadFile(std::string(kFolder) + "\\Logs\\today.log"), "written by the tool");
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\tool.exe"));
}

TEST_F(UninstallEngine, ASharedFileGoesWithTheLastProductThatCountsIt) {
  NewMachine("10");
  // Both products install the same counted helper.dll into the system folder, so the second
  // install raises its count to 2.
  json shared = File("helper.dll", "shared helper");
  shared["destination"] = "shared";
  shared["flags"] = {"sharedCount"};
  Install(Manifest("Tool", kFolder, {shared, File("a.txt", "a")}));
  Install(Manifest("Other", "C:\\Apps\\Other", {shared, File("b.txt", "b")}));
  char system[plat::kMaxPath] = {};
  ASSERT_NE(plat::SystemFolder(system, sizeof system), 0u);
  const std::string helper = std::string(system) + "\\helper.dll";
  ASSERT_EQ(SharedCount(helper), 2);

  // The first uninstall only lowers the count to 1 and keeps the file.
  EXPECT_EQ(RunUninstall(kUninstaller, kSilent), kUninstallDone);
  EXPECT_TRUE(Exists(helper)) << "the other product still counts it";
  EXPECT_EQ(SharedCount(helper), 1);
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\a.txt"));

  // The second brings the count to zero, so the file and its SharedDLLs value are both deleted.
  EXPECT_EQ(RunUninstall("C:\\Apps\\Other\\uninstall.exe", kSilent), kUninstallDone);
  EXPECT_FALSE(Exists(helper));
  EXPECT_EQ(SharedCount(helper), -1) << "its count is deleted with it";
}

TEST_F(UninstallEngine, AskingRunsAskFirstAndNoRemovesNothing) {
  NewMachine("10");
  Install(Product());
  SetUserPort(&kScriptedPort);
  // The one scripted answer declines the confirmation; asked holding a single message proves
  // nothing was asked after it.
  ScriptedUser::answers = {plat::kIdNo};
  EXPECT_EQ(RunUninstall(kUninstaller, kAsking), kUninstallDeclined);
  ASSERT_EQ(ScriptedUser::asked.size(), 1u);
  EXPECT_TRUE(Exists(std::string(kFolder) + "\\tool.exe"));
  EXPECT_TRUE(KeyExists(plat::kHkeyLocalMachine, kUninstallKey) || KeyExists(plat::kHkeyCurrentUser, kUninstallKey));
}

TEST_F(UninstallEngine, WriteProtectedFiles) {
  struct Case {
    const char* name;
    bool silent;
    std::deque<int> answers;  // after the confirmation: EachOrAllAnswer values
    bool firstStays, secondStays;
    int questions;  // about write-protected files
    int exitCode;
  };
  // questions counts only messages naming first.txt or second.txt, so the confirmation is never
  // counted; after a to-all answer the other file is decided without another question.
  const Case cases[] = {
      {"silent: removed", true, {}, false, false, 0, kUninstallDone},
      {"Yes to each", false, {kAnswerYes, kAnswerYes}, false, false, 2, kUninstallDone},
      {"No to the first", false, {kAnswerNo, kAnswerYes}, true, false, 2, kUninstallLeftOver},
      {"Yes to all removes all without asking again", false, {kAnswerYesToAll}, false, false, 1, kUninstallDone},
      {"No to all keeps all without asking again", false, {kAnswerNoToAll}, true, true, 1, kUninstallLeftOver},
  };
  // Each case starts on a fresh machine with a fresh script, so files removed or answers left over
  // from one case cannot affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewMachine("10");
    json first = File("first.txt", "1"), second = File("second.txt", "2");
    first["flags2"] = {"readOnly"};
    second["flags2"] = {"readOnly"};
    Install(Manifest("Tool", kFolder, {first, second}));
    SetUserPort(&kScriptedPort);
    ScriptedUser::asked.clear();
    ScriptedUser::answers = c.answers;
    // An asking run puts the confirmation first, so Yes is placed ahead of the case's answers
    // about the files.
    if (!c.silent) ScriptedUser::answers.push_front(plat::kIdYes);
    EXPECT_EQ(RunUninstall(kUninstaller, c.silent ? kSilent : kAsking), c.exitCode);
    EXPECT_EQ(Exists(std::string(kFolder) + "\\first.txt"), c.firstStays);
    EXPECT_EQ(Exists(std::string(kFolder) + "\\second.txt"), c.secondStays);
    int questions = 0;
    // Adds one for each message mentioning either file; the bool from || counts as 0 or 1.
    for (const std::string& text : ScriptedUser::asked) questions += text.find("first.txt") != std::string::npos ||
                                                                    text.find("second.txt") != std::string::npos;
    EXPECT_EQ(questions, c.questions);
    // labels is written only by EachOrAll, so it is checked only when an each-or-all question was
    // asked.
    if (c.questions > 0)
      EXPECT_EQ(ScriptedUser::labels, (std::vector<std::string>{"&Yes", "Yes to &all", "&No", "No t&o all"}))
          << "the buttons are the log's texts 3 to 6";
    // Reset inside the loop, so the next case's silent run does not use the scripted port.
    SetUserPort(nullptr);
  }
}

TEST_F(UninstallEngine, AFileInUseIsDeletedAtTheNextRestart) {
  NewMachine("10");
  Install(Manifest("Tool", kFolder, {File("busy.exe", "running"), File("idle.txt", "idle")}));
  const std::string busy = std::string(kFolder) + "\\busy.exe";
  // Marks busy.exe as held open, so deleting it fails and is scheduled for the restart, which
  // gives AtRestart instead of Done.
  sim::Current().inUse.push_back(busy);
  EXPECT_EQ(RunUninstall(kUninstaller, kSilent), kUninstallAtRestart);
  EXPECT_TRUE(Exists(busy));
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\idle.txt"));
  sim::StartWindowsAgain();
  EXPECT_FALSE(Exists(busy));
  // The folder can go at the restart only because busy.exe is deleted there too.
  EXPECT_FALSE(Exists(kFolder)) << "the folder is empty by the time Windows deletes it";
}

TEST_F(UninstallEngine, AFileInUseAsksToRetryUnlessSilent) {
  NewMachine("10");
  // json::array keeps the one-file list an array; with nlohmann, a braced single element can be
  // taken as that element rather than a list.
  Install(Manifest("Tool", kFolder, json::array({File("busy.exe", "running")})));
  const std::string busy = std::string(kFolder) + "\\busy.exe";
  sim::Current().inUse.push_back(busy);
  SetUserPort(&kScriptedPort);
  // Yes to the confirmation, Retry while it is in use, then Cancel: deleted at the restart.
  ScriptedUser::answers = {plat::kIdYes, plat::kIdRetry, plat::kIdCancel};
  EXPECT_EQ(RunUninstall(kUninstaller, kAsking), kUninstallAtRestart);
  // Three messages: the confirmation, then the in-use question before and after Retry; the empty
  // script shows Cancel was used.
  EXPECT_EQ(ScriptedUser::asked.size(), 3u);
  EXPECT_TRUE(ScriptedUser::answers.empty());
}

// The log of an uninstaller built by hand: the texts, one files record, a terminator.
std::string Counted(const std::string& text) {
  // Two-byte little-endian length, then the bytes: "gone.txt" becomes 08 00 followed by its eight
  // characters. Only lengths up to 65535 fit.
  return std::string{static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)} + text;
}
// Four bytes, least significant first.
std::string U32(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}
// An 8-byte header: type and flags, two bytes each, then the payload size in four bytes. So
// files.substr(8) below yields the payload alone, and byte 4 is the low byte of the size.
std::string Record(uint16_t type, const std::string& payload, uint16_t flags = 0) {
  return std::string{static_cast<char>(type), static_cast<char>(type >> 8), static_cast<char>(flags),
                     static_cast<char>(flags >> 8)} +
         U32(static_cast<uint32_t>(payload.size())) + payload;
}
// Sixteen counted texts; text 8 is the damage message the tests compare against, and text 3 to 6
// supply the each-or-all buttons.
std::string Texts() {
  std::string payload = std::string("\x01\x00\x10\x00", 4);
  for (int i = 0; i < 16; ++i) payload += Counted(i == 8 ? "The log is damaged." : "text " + std::to_string(i));
  return Record(uninstall_log::kTexts, payload);
}
struct Entry {
  std::string folder, name;
};
// The count written is entries plus extraCount, so a non-zero extraCount claims entries the
// payload does not hold; each entry is a counted folder, a counted name and a zero byte.
std::string Files(const std::vector<Entry>& entries, uint32_t extraCount = 0) {
  std::string payload = U32(static_cast<uint32_t>(entries.size()) + extraCount);
  for (const Entry& e : entries) payload += Counted(e.folder) + Counted(e.name) + '\0';
  return Record(uninstall_log::kFiles, payload);
}
// The default flags mark a finished installation; passing 0 builds an unfinished one.
std::string Terminator(uint16_t flags = uninstall_log::kComplete) { return Record(uninstall_log::kTerminator, "", flags); }

class HandMadeLog : public UninstallEngine {
 protected:
  // A machine with the uninstaller (the image and log) and the files kept.txt and gone.txt in
  // its folder, and C:\Windows\win.ini, which no sound record names.
  void Put(const std::string& log) {
    NewMachine("10");
    // The image and the log form one file; Put("") writes the image alone, which ADamagedLog then
    // overwrites per case.
    machine().WriteFile(kUninstaller, UninstallerImage() + log);
    machine().WriteFile(std::string(kFolder) + "\\gone.txt", "g");
    machine().WriteFile(std::string(kFolder) + "\\kept.txt", "k");
    // win.ini is the file unsound entries aim at; Untouched checks it together with the two files
    // in the product folder.
    machine().WriteFile("C:\\Windows\\win.ini", "[windows]");
  }
  bool Untouched() {
    return Exists(std::string(kFolder) + "\\gone.txt") && Exists(std::string(kFolder) + "\\kept.txt") &&
           Exists("C:\\Windows\\win.ini");
  }
};

TEST_F(HandMadeLog, ASoundLogOfSeveralInstallationsIsRemovedWhole) {
  // A second installation appended behind the first, and a third that did not finish.
  Put(Texts() + Files({{".", "gone.txt"}}) + Terminator() + Files({{kFolder, "kept.txt"}}) + Terminator() +
      Files({{"C:\\Windows", "win.ini"}}) + Terminator(0));
  EXPECT_EQ(RunUninstall(kUninstaller, kSilent), kUninstallDone);
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\gone.txt"));
  EXPECT_FALSE(Exists(std::string(kFolder) + "\\kept.txt"));
  EXPECT_FALSE(Exists("C:\\Windows\\win.ini"));
}

TEST_F(HandMadeLog, ADamagedLogRemovesNothing) {
  // Two entries, so each damaged variant below still names files that would be removed if the log
  // were accepted.
  const std::string files = Files({{".", "gone.txt"}, {".", "kept.txt"}});
  std::string stringPastEnd = files;
  stringPastEnd[kRecordHeaderSize + 4] = '\x40';  // the first folder's length runs past the record
  std::string badImage = UninstallerImage();
  badImage[pe_image::kNewHeaderOffset + 1] = '\x7F';  // e_lfanew past the file
  // A texts record that does not hold together: its last text runs past the record.
  std::string textPastRecord = Texts();
  // Lowering the low byte of the payload size makes the record one byte shorter than its sixteen
  // texts, so the last text runs past it.
  textPastRecord[4] = static_cast<char>(textPastRecord[4] - 1);
  struct Case {
    const char* name;
    std::string log;
    bool replacesImage;
    bool ownTexts;  // the damage is told in the log's text 8, not the built-in one
  };
  const Case cases[] = {
      {"cut short", (Texts() + files + Terminator()).substr(0, Texts().size() + files.size() + 4), false, true},
      {"no terminator", Texts() + files, false, true},
      {"count past the record", Texts() + Files({{".", "gone.txt"}}, 1) + Terminator(), false, true},
      {"string past the end", Texts() + stringPastEnd + Terminator(), false, true},
      {"bytes after the last file", Texts() + Record(uninstall_log::kFiles, files.substr(8) + "xx") + Terminator(), false, true},
      {"record past the file", Texts() + Record(uninstall_log::kFiles, files.substr(8)).substr(0, 20), false, true},
      {"terminator with a payload", Texts() + files + Record(uninstall_log::kTerminator, "x"), false, true},
      {"no texts first", files + Terminator(), false, false},
      {"a text past its record", textPastRecord + files + Terminator(), false, false},
      {"texts cut short at the end of the file", Texts().substr(0, Texts().size() - 3), false, false},
      {"folders without their end", Texts() + files + Record(uninstall_log::kFolders, std::string("C:\\X\0", 5)) + Terminator(), false, true},
      {"PE header past the file", badImage + Texts() + files + Terminator(), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("");
    // replacesImage means the case's log already begins with its own damaged image, so nothing is
    // put before it.
    machine().WriteFile(kUninstaller, c.replacesImage ? c.log : UninstallerImage() + c.log);
    SetUserPort(&kScriptedPort);
    ScriptedUser::asked.clear();
    EXPECT_EQ(RunUninstall(kUninstaller, kAsking), kUninstallDamagedLog);
    EXPECT_TRUE(Untouched());
    // Exactly one message in an asking run: the damage notice, with no confirmation before it.
    ASSERT_EQ(ScriptedUser::asked.size(), 1u) << "only the damage is shown";
    if (c.ownTexts)
      EXPECT_EQ(ScriptedUser::asked[0], "The log is damaged.");
    else
      EXPECT_NE(ScriptedUser::asked[0].find("damaged"), std::string::npos) << "the built-in text";
    SetUserPort(nullptr);
    // A silent run on the same file must refuse too and remove nothing.
    EXPECT_EQ(RunUninstall(kUninstaller, kSilent), kUninstallDamagedLog);
    EXPECT_TRUE(Untouched());
  }
}

TEST_F(HandMadeLog, AnUnsoundPathIsSkippedAndLeftOver) {
  struct Case {
    const char* name;
    Entry entry;
  };
  const Case cases[] = {
      {"a way up", {"C:\\Apps\\Tool\\..\\..\\Windows", "win.ini"}},
      {"a way up from its own folder", {".\\..\\..\\Windows", "win.ini"}},
      {"a way up with forward slashes", {"C:\\Apps/../Windows", "win.ini"}},
      {"a name that climbs", {"C:\\Windows\\System32", "..\\win.ini"}},
      {"the name ..", {"C:\\Windows", ".."}},
      {"a device name", {"C:\\Windows\\NUL", "win.ini"}},
      {"a device name with an extension", {"C:\\Windows", "CON.ini"}},
      {"COM1", {"C:\\Windows\\com1", "win.ini"}},
      {"a \\\\?\\ prefix", {"\\\\?\\C:\\Windows", "win.ini"}},
      {"a \\\\.\\ prefix", {"\\\\.\\C:", "win.ini"}},
      {"a relative folder", {"Windows", "win.ini"}},
      {"no drive letter", {"\\Windows", "win.ini"}},
      {"a NUL inside", {std::string("C:\\Windows\0\\x", 13), "win.ini"}},
      {"a stream", {"C:\\Windows", "win.ini:stream"}},
      {"a wildcard", {"C:\\Windows", "*.ini"}},
      {"an empty name", {"C:\\Windows", ""}},
      {"an empty folder name", {"C:\\\\Windows", "win.ini"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case pairs one unsound entry with the sound gone.txt, so skipping must be per entry and
    // not reject the whole log.
    Put(Texts() + Files({c.entry, {".", "gone.txt"}}) + Terminator());
    EXPECT_EQ(RunUninstall(kUninstaller, kSilent), kUninstallLeftOver);
    // Compares content rather than existence, so win.ini must be neither removed nor rewritten.
    EXPECT_EQ(machine().ReadFile("C:\\Windows\\win.ini"), "[windows]");
    EXPECT_FALSE(Exists(std::string(kFolder) + "\\gone.txt")) << "the sound entries are removed all the same";
  }
}

TEST(UninstallLogPaths, SoundFoldersResolve) {
  struct Case {
    std::string text, resolved;
  };
  // "C:" gains its root backslash, a trailing backslash is dropped except at the root, and CONSOLE
  // and COM10 are accepted as ordinary names, unlike COM1.
  const Case cases[] = {
      {".", "C:\\Apps\\Tool"},          {".\\Data\\Maps", "C:\\Apps\\Tool\\Data\\Maps"},
      {"C:", "C:\\"},                   {"C:\\", "C:\\"},
      {"d:\\Shared\\", "d:\\Shared"},   {"C:\\Program Files\\My.App", "C:\\Program Files\\My.App"},
      {"C:\\CONSOLE\\COM10", "C:\\CONSOLE\\COM10"},
  };
  for (const Case& c : cases) {
    char out[plat::kMaxPath];
    // A LogText is a pointer and a 16-bit length, with no terminator; the case strings are passed
    // without theirs.
    LogText text = {reinterpret_cast<const uint8_t*>(c.text.data()), static_cast<uint16_t>(c.text.size())};
    // The base folder ends in a backslash, yet "." resolves to it without one.
    ASSERT_TRUE(ResolveLogFolder(text, "C:\\Apps\\Tool\\", out, sizeof out)) << c.text;
    EXPECT_EQ(std::string(out), c.resolved);
  }
  // A path that does not fit the buffer is refused, not cut.
  std::string deep = "C:\\" + std::string(250, 'a');
  LogText text = {reinterpret_cast<const uint8_t*>(deep.data()), static_cast<uint16_t>(deep.size())};
  LogText name = {reinterpret_cast<const uint8_t*>("name.txt"), 8};
  char out[plat::kMaxPath];
  // Refusal is the false result; the test does not check what out holds afterwards.
  EXPECT_FALSE(ResolveLogPath(text, name, "C:\\", out, sizeof out));
}

}  // namespace

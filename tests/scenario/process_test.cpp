// The simulated machine's programs: which file a command line starts, how long a program runs on
// the machine's clock and what it leaves behind, the system programs that import registry files
// and register servers, the shell's associations, the font table and in-process registration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/programs.h"
#include "platform/sim/registry.h"
#include "platform/sim/registry_state.h"
#include "scenario/sim_machine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A program that runs for 1.5 seconds, writes a file at its end and exits with 7.
void DescribeSlowProgram(json& m) {
  // The machine description gets one program entry: its path, exit code 7, a running time of 1500
  // ms on the simulated clock, and one file that it writes at its end.
  m["programs"] = {{{"path", "C:\\Tools\\slow.exe"},
                    {"exit_code", 7},
                    {"runs_ms", 1500},
                    {"writes", {{{"path", "C:\\Tools\\out\\done.txt"}, {"text", "finished"}}}}}};
}

// Keeps only the events whose "event" field equals name, in the order Events() gives them, so
// index 0 is the earliest match. Each match is turned back into a json by dumping and parsing it.
std::vector<json> EventsNamed(TestMachine& machine, const std::string& name) {
  std::vector<json> found;
  for (const auto& e : machine.Events())
    if (e["event"] == name) found.push_back(json::parse(e.dump()));
  return found;
}

// A path exists exactly when FileAttributes gives anything other than kInvalidAttributes.
bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// Starts a command line and waits for its end as the installer does: the exit code.
uint32_t RunAndWait(const std::string& commandLine) {
  plat::ProcessHandle process = plat::StartProcess(commandLine.c_str());
  // A failed start is reported together with its command line. The function then returns
  // 0xFFFFFFFF, a code no test here expects, so the caller's own check fails too.
  EXPECT_NE(process, nullptr) << commandLine;
  if (!process) return 0xFFFFFFFF;
  // The loop polls in 200 ms sleeps of the simulated clock. It stops when the code is no longer
  // kStillActive, or when the query itself fails, in which case the last code read is returned.
  uint32_t code = plat::kStillActive;
  while (plat::ProcessExitCode(process, &code) && code == plat::kStillActive) plat::SleepFor(200);
  // Closing the handle also matters for the event log: the first test shows that program_started
  // is recorded only at this point.
  plat::CloseProcess(process);
  return code;
}

// A missing value reads as "(none)". Otherwise the data is cut at its first NUL, so REG_SZ data
// stored with its terminator compares equal to a plain string. The type is read but never checked.
std::string RegistryText(const std::string& key, const std::string& name) {
  uint32_t type = 0;
  std::string data;
  if (!sim::RegistryReadValue(key, name, &type, &data)) return "(none)";
  return data.substr(0, data.find('\0'));
}

TEST(ProcessModel, ADescribedProgramRunsForItsTimeAndWritesItsFilesWhenItEnds) {
  TestMachine machine("10", DescribeSlowProgram);
  // The described path is written as a file so that the start finds a program there.
  machine.WriteFile("C:\\Tools\\slow.exe", "MZ");
  plat::ProcessHandle process = plat::StartProcess("\"C:\\Tools\\slow.exe\" /quiet");
  ASSERT_NE(process, nullptr);
  uint32_t code = 0;
  // Right after the start none of the 1500 ms has passed, so the handle reports kStillActive.
  ASSERT_TRUE(plat::ProcessExitCode(process, &code));
  EXPECT_EQ(code, plat::kStillActive);
  // 1000 ms of sleep, plus the little each look adds, is still short of 1500 ms. The program keeps
  // running, and its write has not happened yet.
  plat::SleepFor(1000);
  ASSERT_TRUE(plat::ProcessExitCode(process, &code));
  EXPECT_EQ(code, plat::kStillActive);
  EXPECT_FALSE(Exists("C:\\Tools\\out\\done.txt")) << "written before the program ended";
  // 600 more ms carry the clock past 1500 ms. The program has now ended with 7, and its file holds
  // "finished".
  plat::SleepFor(600);
  ASSERT_TRUE(plat::ProcessExitCode(process, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(machine.ReadFile("C:\\Tools\\out\\done.txt"), "finished");
  EXPECT_TRUE(EventsNamed(machine, "program_started").empty()) << "recorded while the installer holds the program";
  plat::CloseProcess(process);
  auto started = EventsNamed(machine, "program_started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["command_line"], "\"C:\\Tools\\slow.exe\" /quiet");
  EXPECT_EQ(started[0]["folder"], "C:\\");
  EXPECT_EQ(started[0]["program"], "C:\\Tools\\slow.exe");
  EXPECT_EQ(started[0]["waited"], true);
  EXPECT_EQ(started[0]["exit_code"], 7);
  // A closed handle answers no more.
  EXPECT_FALSE(plat::ProcessExitCode(process, &code));
  EXPECT_EQ(plat::LastError(), plat::kErrorInvalidHandle);
}

TEST(ProcessModel, AProgramLetGoBeforeItsEndIsNotWaitedForAndStillEndsWhenTheInstallerDoes) {
  TestMachine machine("10", DescribeSlowProgram);
  machine.WriteFile("C:\\Tools\\slow.exe", "MZ");
  // Closing the handle at once lets the program go. Its event is recorded immediately, without an
  // exit code, and the file it would write does not exist yet.
  plat::CloseProcess(plat::StartProcess("C:\\Tools\\slow.exe"));
  auto started = EventsNamed(machine, "program_started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["waited"], false);
  EXPECT_FALSE(started[0].contains("exit_code")) << "it had not ended yet";
  EXPECT_FALSE(Exists("C:\\Tools\\out\\done.txt"));
  // A handle never closed: the end of the installer lets the program finish and records it.
  ASSERT_NE(plat::StartProcess("C:\\Tools\\slow.exe"), nullptr);
  // The handle left open is run out here. Its event, the second one, is recorded with waited false
  // and exit code 7, and the done file appears.
  sim::EndStartedPrograms();
  started = EventsNamed(machine, "program_started");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1]["waited"], false);
  EXPECT_EQ(started[1]["exit_code"], 7);
  EXPECT_EQ(machine.ReadFile("C:\\Tools\\out\\done.txt"), "finished");
}

TEST(ProcessModel, TheClockMovesBySleepsAndALittleWithEachLook) {
  TestMachine machine("10", DescribeSlowProgram);
  machine.WriteFile("C:\\Tools\\slow.exe", "MZ");
  uint32_t start = plat::TickCount();
  plat::SleepFor(250);
  // Between two reads of TickCount, a 250 ms sleep shows as 251: the sleep plus the small step the
  // looks add.
  EXPECT_EQ(plat::TickCount() - start, 251u);
  // A wait that never sleeps ends too, after the program's time has passed look by look.
  plat::ProcessHandle process = plat::StartProcess("C:\\Tools\\slow.exe");
  uint32_t code = plat::kStillActive;
  // No sleep happens here. Each exit-code query moves the clock on by itself, so the loop counts
  // 1500 still-active answers before the answer 7. The 100000 cap keeps a clock that never moves
  // from hanging the test.
  int looks = 0;
  while (plat::ProcessExitCode(process, &code) && code == plat::kStillActive && looks < 100000) ++looks;
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(looks, 1500);
  plat::CloseProcess(process);
}

// One command line to start. error is the expected LastError, with 0 meaning a successful start.
// program is the file the start event should name.
struct StartCase {
  const char* name;
  const char* commandLine;
  uint32_t error;       // 0: started
  const char* program;  // the file that runs
};

TEST(ProcessModel, TheCommandLineNamesTheProgramAsCreateProcessFindsIt) {
  TestMachine machine("10");
  machine.WriteFile("C:\\Tools\\plain.exe", "MZ");
  machine.WriteFile("C:\\Program Files\\App\\app.exe", "MZ");
  machine.WriteFile("C:\\Work\\here.exe", "MZ");
  // A file written inside C:\Tools\folder.exe makes folder.exe a folder. This gives the case of a
  // folder that bears a program's name.
  machine.WriteFile("C:\\Tools\\folder.exe\\inside.txt", "");
  // With C:\Work as the current folder, the bare name "here" resolves to C:\Work\here.exe. The
  // current folder is also the folder every start event reports.
  ASSERT_TRUE(plat::SetCurrentFolder("C:\\Work"));
  // The cases expect these rules. A missing extension gets .exe. An unquoted path with blanks is
  // still found. A system program, named bare or by path, resolves to C:\Windows\system32 with
  // .exe added. A missing file and a missing folder give different errors. The quoted folder
  // "C:\Tools" is looked for as a program and reported as not found. A folder named folder.exe
  // gives access denied. A blank command line counts as file not found.
  const StartCase cases[] = {
      {"a full path", "C:\\Tools\\plain.exe -a", 0, "C:\\Tools\\plain.exe"},
      {"without its extension", "C:\\Tools\\plain -a", 0, "C:\\Tools\\plain.exe"},
      {"with blanks, unquoted", "C:\\Program Files\\App\\app.exe /x", 0, "C:\\Program Files\\App\\app.exe"},
      {"in quotes", "\"C:\\Program Files\\App\\app.exe\"", 0, "C:\\Program Files\\App\\app.exe"},
      {"a bare name in the current folder", "here /v", 0, "C:\\Work\\here.exe"},
      {"a system program by name", "msiexec /i \"C:\\a.msi\" /qb", 0, "C:\\Windows\\system32\\msiexec.exe"},
      {"a system program by its path", "\"C:\\Windows\\System32\\regsvr32\" /s \"C:\\x.dll\"", 0,
       "C:\\Windows\\system32\\regsvr32.exe"},
      {"a missing program", "\"C:\\Tools\\missing.exe\" /a", plat::kErrorFileNotFound, ""},
      {"an unknown bare name", "nowhere.exe", plat::kErrorFileNotFound, ""},
      {"a missing folder", "C:\\Nothing\\x.exe", plat::kErrorPathNotFound, ""},
      {"a folder, looked for as a program with .exe", "\"C:\\Tools\"", plat::kErrorFileNotFound, ""},
      {"a folder named like a program", "C:\\Tools\\folder.exe", plat::kErrorAccessDenied, ""},
      {"nothing", "   ", plat::kErrorFileNotFound, ""},
  };
  for (const StartCase& t : cases) {
    SCOPED_TRACE(t.name);
    // Counting the events before the start lets each case check for exactly one new event.
    size_t before = machine.Events().size();
    plat::ProcessHandle process = plat::StartProcess(t.commandLine);
    auto events = machine.Events();
    // A failed start returns no handle. Its program_not_started event, carrying the same error as
    // LastError, is already there without any close.
    if (t.error) {
      EXPECT_EQ(process, nullptr);
      EXPECT_EQ(plat::LastError(), t.error);
      ASSERT_EQ(events.size(), before + 1);
      EXPECT_EQ(events.back()["event"], "program_not_started");
      EXPECT_EQ(events.back()["error"], t.error);
      continue;
    }
    ASSERT_NE(process, nullptr);
    // A successful start's event appears only after the close, so the events are read again at
    // this point.
    plat::CloseProcess(process);
    events = machine.Events();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back()["program"], t.program);
    EXPECT_EQ(events.back()["folder"], "C:\\Work");
  }
}

TEST(ProcessModel, RunCommandLineStartsWithoutAHandleAndAnswersWinExecsCodes) {
  TestMachine machine("10");
  machine.WriteFile("C:\\Tools\\plain.exe", "MZ");
  // As with WinExec, success is any value above 31. Failures come back as the error codes
  // themselves, so a missing file and a missing folder can be told apart.
  EXPECT_GT(plat::RunCommandLine("C:\\Tools\\plain.exe /now", plat::kSwShowNormal), 31u);
  auto started = EventsNamed(machine, "program_started");
  ASSERT_EQ(started.size(), 1u);
  // No handle is ever given out, so the event is complete at once: waited is false, and the exit
  // code is already present.
  EXPECT_EQ(started[0]["waited"], false);
  EXPECT_EQ(started[0]["exit_code"], 0) << "a program machine.json does not describe ends at once with 0";
  EXPECT_EQ(plat::RunCommandLine("C:\\Tools\\missing.exe", plat::kSwShowNormal), plat::kErrorFileNotFound);
  EXPECT_EQ(plat::RunCommandLine("C:\\None\\missing.exe", plat::kSwShowNormal), plat::kErrorPathNotFound);
}

TEST(ProcessModel, ErrorModeIsRememberedAndTheOneBeforeIsReturned) {
  TestMachine machine("10");
  // The first call returns the starting mode, 0. The second returns the two flags the first call
  // set.
  EXPECT_EQ(plat::SetErrorModeTo(plat::kSemFailCriticalErrors | plat::kSemNoOpenFileErrorBox), 0u);
  EXPECT_EQ(plat::SetErrorModeTo(0), plat::kSemFailCriticalErrors | plat::kSemNoOpenFileErrorBox);
}

// Registry files as the registry editor imports them.
std::string Utf16Le(const std::string& text) {
  // The FF FE byte order mark marks the text as UTF-16 little-endian.
  std::string out = "\xFF\xFE";
  for (unsigned char c : text) {
    // Each byte becomes one 16-bit unit with a zero high byte. That maps the 0xE9 byte in the test
    // text to the code point U+00E9, and it only fits text whose characters are single bytes.
    if (c == 0xE9) out += std::string("\xE9\x00", 2);  // é
    else out += std::string(1, static_cast<char>(c)) + '\0';
  }
  return out;
}

// The file covers a default value (@), an escaped backslash, a dword, hex data continued onto the
// next line by a trailing backslash, hex(2) data, a value deleted with =-, and a key deleted with
// [-...]. The test expects the value listed under the deleted key not to be set.
const char kRegedit4File[] =
    "REGEDIT4\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool]\r\n"
    "@=\"default\"\r\n"
    "\"Path\"=\"C:\\\\Tools\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Blob\"=hex:01,02,\\\r\n"
    "  03\r\n"
    "\"Expand\"=hex(2):25,54,25,00\r\n"
    "\"Old\"=-\r\n"
    "\r\n"
    "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
    "\"Ignored\"=\"below a deleted key\"\r\n";

// These are the entries the imports must remove: value Old under Tool, and key Gone with a subkey
// Deeper, so deleting the key has to take a whole subtree. The REG_SZ data carries its NUL, and
// the tree is saved before any import runs.
void PrepareOldEntries() {
  sim::RegistryTree& tree = sim::LoadedRegistry();
  tree.Create({"HKEY_LOCAL_MACHINE", "SOFTWARE", "Vendor", "Tool"})->SetValue("Old", plat::kRegSz, std::string("x\0", 2));
  tree.Create({"HKEY_CURRENT_USER", "Software", "Gone", "Deeper"})->SetValue("v", plat::kRegSz, std::string("y\0", 2));
  ASSERT_TRUE(sim::SaveRegistry());
}

TEST(RegeditImport, ARegedit4FileSetsValuesAndDeletesKeysAndValues) {
  TestMachine machine("10");
  PrepareOldEntries();
  machine.WriteFile("C:\\Setup\\tool.reg", kRegedit4File);
  // The regedit import runs as a started program, with -s as its switch, and exits with 0.
  EXPECT_EQ(RunAndWait("regedit -s \"C:\\Setup\\tool.reg\""), 0u);
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool";
  EXPECT_EQ(RegistryText(key, ""), "default");
  EXPECT_EQ(RegistryText(key, "Path"), "C:\\Tools");
  uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(sim::RegistryReadValue(key, "Count", &type, &data));
  EXPECT_EQ(type, plat::kRegDword);
  // The dword 0000002a is stored as four little-endian bytes: 2a 00 00 00.
  EXPECT_EQ(data, std::string("\x2a\0\0\0", 4));
  ASSERT_TRUE(sim::RegistryReadValue(key, "Blob", &type, &data));
  // The hex list split over two lines yields its three bytes in order.
  EXPECT_EQ(data, "\x01\x02\x03");
  ASSERT_TRUE(sim::RegistryReadValue(key, "Expand", &type, &data));
  EXPECT_EQ(type, plat::kRegExpandSz);
  // In a REGEDIT4 file, hex(2) bytes are stored as they stand, under type kRegExpandSz.
  EXPECT_EQ(data, std::string("%T%\0", 4));
  EXPECT_EQ(RegistryText(key, "Old"), "(none)");
  // Gone goes with its subkey Deeper, while its parent Software stays.
  EXPECT_FALSE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software\\Gone"));
  EXPECT_TRUE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software"));
  auto imported = EventsNamed(machine, "registry_imported");
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0]["path"], "C:\\Setup\\tool.reg");
}

TEST(RegeditImport, AVersion5FileInUtf16IsImportedInTheAnsiCodePage) {
  TestMachine machine("10");
  PrepareOldEntries();
  // The text is written in single bytes and then widened by Utf16Le. The hex(2) and hex(7) data of
  // a version 5 file are UTF-16, and are expected back as single-byte strings:
  // 25,00,54,00,25,00,00,00 becomes "%T%\0", and 61,00,00,00,62,00,00,00,00,00 becomes "a\0b\0\0".
  std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Vendor]\r\n"
      "\"Name\"=\"Caf\xE9\"\r\n"
      "\"Expand\"=hex(2):25,00,54,00,25,00,00,00\r\n"
      "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool]\r\n"
      "\"Old\"=-\r\n";
  machine.WriteFile("C:\\Setup\\five.reg", Utf16Le(text));
  ASSERT_TRUE(plat::SetCurrentFolder("C:\\Setup"));
  EXPECT_EQ(RunAndWait("regedit /s five.reg"), 0u) << "a relative file is taken from the current folder";
  // The é comes back as the single byte 0xE9.
  EXPECT_EQ(RegistryText("HKEY_CURRENT_USER\\Software\\Vendor", "Name"), "Caf\xE9");
  uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(sim::RegistryReadValue("HKEY_CURRENT_USER\\Software\\Vendor", "Expand", &type, &data));
  EXPECT_EQ(data, std::string("%T%\0", 4));
  ASSERT_TRUE(sim::RegistryReadValue("HKEY_CURRENT_USER\\Software\\Vendor", "List", &type, &data));
  EXPECT_EQ(type, plat::kRegMultiSz);
  EXPECT_EQ(data, std::string("a\0b\0\0", 5));
  EXPECT_EQ(RegistryText("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool", "Old"), "(none)");
}

TEST(RegeditImport, AMissingFileImportsNothingAndAFaultyOneImportsNothingAtAll) {
  TestMachine machine("10");
  // A snapshot formats the whole loaded registry as text, so two equal snapshots mean the registry
  // did not change.
  auto snapshot = [] { return sim::FormatRegistryText(sim::LoadedRegistry()); };
  std::string registry = snapshot();
  // A missing file still exits 0, but changes nothing and records no event.
  EXPECT_EQ(RunAndWait("regedit -s \"C:\\Setup\\missing.reg\""), 0u);
  EXPECT_EQ(snapshot(), registry);
  EXPECT_TRUE(EventsNamed(machine, "registry_imported").empty());
  // Good lines before a bad one are not imported either.
  machine.WriteFile("C:\\Setup\\bad.reg",
                    "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Half]\n\"a\"=\"1\"\n\"b\"=word:1\n");
  EXPECT_EQ(RunAndWait("regedit /s C:\\Setup\\bad.reg"), 1u);
  EXPECT_EQ(snapshot(), registry);
  auto imported = EventsNamed(machine, "registry_imported");
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0]["error"], "line 4: a value that is not \"text\", dword:, hex: or hex(type):");
  // A root cannot be deleted.
  machine.WriteFile("C:\\Setup\\root.reg", "REGEDIT4\n[-HKEY_CURRENT_USER]\n");
  // Deleting a root key is a fault too: the run exits 1 and the registry stays as it was.
  EXPECT_EQ(RunAndWait("regedit /s C:\\Setup\\root.reg"), 1u);
  EXPECT_EQ(snapshot(), registry);
}

TEST(SystemPrograms, Regsvr32AndRegtlibRegisterExistingFilesOnly) {
  TestMachine machine("10");
  machine.WriteFile("C:\\App\\server.dll", "MZ\x90");
  machine.WriteFile("C:\\App\\notes.txt", "text");
  machine.WriteFile("C:\\App\\types.tlb", "MSFT....");
  // regsvr32 is started by its path without .exe. The second run, with /u, unregisters the same
  // file.
  EXPECT_EQ(RunAndWait("\"C:\\Windows\\System32\\regsvr32\" /s \"C:\\App\\server.dll\""), 0u);
  EXPECT_EQ(RunAndWait("\"C:\\Windows\\System32\\regsvr32\" /u /s \"C:\\App\\server.dll\""), 0u);
  // A file that cannot be registered, whether missing or plain text, gives exit code 3 from
  // regsvr32 and 1 from regtlib. Such runs record no event, which leaves two server events and one
  // type library event.
  EXPECT_EQ(RunAndWait("regsvr32 /s \"C:\\App\\missing.dll\""), 3u);
  EXPECT_EQ(RunAndWait("regsvr32 /s \"C:\\App\\notes.txt\""), 3u);
  EXPECT_EQ(RunAndWait("regtlib -q \"C:\\App\\types.tlb\""), 0u);
  EXPECT_EQ(RunAndWait("regtlib -q \"C:\\App\\notes.txt\""), 1u);
  auto servers = EventsNamed(machine, "server_registered");
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0], (json{{"event", "server_registered"}, {"path", "C:\\App\\server.dll"}, {"register", true},
                              {"in_process", false}}));
  EXPECT_EQ(servers[1]["register"], false);
  auto libraries = EventsNamed(machine, "type_library_registered");
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_EQ(libraries[0]["path"], "C:\\App\\types.tlb");
}

TEST(SystemPrograms, ADescriptionReplacesWhatASystemProgramDoes) {
  TestMachine machine("10", [](json& m) {
    // A description at msiexec's own path replaces the built-in program. It runs 4000 ms and exits
    // 1603, which RunAndWait waits out and returns.
    m["programs"] = {{{"path", "C:\\Windows\\system32\\msiexec.exe"}, {"exit_code", 1603}, {"runs_ms", 4000}}};
  });
  EXPECT_EQ(RunAndWait("msiexec /i \"C:\\setup.msi\" /qb"), 1603u);
  auto started = EventsNamed(machine, "program_started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["command_line"], "msiexec /i \"C:\\setup.msi\" /qb");
}

TEST(InProcessRegistration, ServersMustBeLibrariesAndTypeLibrariesNeedOleaut32) {
  TestMachine machine("10");
  machine.WriteFile("C:\\App\\server.dll", "MZ");
  machine.WriteFile("C:\\App\\notes.txt", "text");
  machine.WriteFile("C:\\App\\types.tlb", "MSFT");
  // Only DllRegisterServer and DllUnregisterServer succeed on the library. DllInstall, a text file
  // and a missing file all fail. The two successful calls record events with in_process true,
  // unlike the events from regsvr32 runs.
  EXPECT_TRUE(plat::CallServerEntryPoint("C:\\App\\server.dll", "DllRegisterServer"));
  EXPECT_TRUE(plat::CallServerEntryPoint("C:\\App\\server.dll", "DllUnregisterServer"));
  EXPECT_FALSE(plat::CallServerEntryPoint("C:\\App\\server.dll", "DllInstall"));
  EXPECT_FALSE(plat::CallServerEntryPoint("C:\\App\\notes.txt", "DllRegisterServer"));
  EXPECT_FALSE(plat::CallServerEntryPoint("C:\\App\\missing.dll", "DllRegisterServer"));
  EXPECT_TRUE(plat::RegisterTypeLibrary("C:\\App\\types.tlb"));
  EXPECT_FALSE(plat::RegisterTypeLibrary("C:\\App\\notes.txt"));
  EXPECT_FALSE(plat::RegisterTypeLibrary("C:\\App\\missing.tlb"));
  auto servers = EventsNamed(machine, "server_registered");
  ASSERT_EQ(servers.size(), 2u);
  EXPECT_EQ(servers[0], (json{{"event", "server_registered"}, {"path", "C:\\App\\server.dll"}, {"register", true},
                              {"in_process", true}}));
  EXPECT_EQ(servers[1]["register"], false);
  EXPECT_EQ(EventsNamed(machine, "type_library_registered").size(), 1u);

  // A second machine whose description lists oleaut32.dll as missing. The same kind of file that
  // registered above fails here.
  TestMachine without("10", [](json& m) { m["missing_libraries"] = {"oleaut32.dll"}; });
  without.WriteFile("C:\\App\\types.tlb", "MSFT");
  EXPECT_FALSE(plat::RegisterTypeLibrary("C:\\App\\types.tlb"));
}

// result is ShellOpen's return value. A null path means no event is expected. A null command means
// the event has no command_line, and an empty command means the browser prefix followed by the
// quoted address.
struct OpenCase {
  const char* name;
  const char* file;
  const char* folder;
  uintptr_t result;
  const char* path;     // the event's path; null: no event
  const char* command;  // the event's command line; null: none found
};

TEST(ShellOpen, DocumentsAndAddressesOpenByTheMachinesAssociations) {
  TestMachine machine("10");
  machine.WriteFile("C:\\Docs\\readme.txt", "hello");
  machine.WriteFile("C:\\Docs\\data.xyz", "?");
  machine.WriteFile("C:\\Docs\\plan.abc", "abc");
  machine.WriteFile("C:\\Docs\\noext", "?");
  machine.WriteFile("C:\\Docs\\Long Document Name.txt", "long");
  // A class whose command has no place for the file.
  sim::RegistryTree& tree = sim::LoadedRegistry();
  // The class abcfile has an open command with no %1. The plan.abc case expects the path to be
  // appended unquoted after that command. The data lengths, 8 and 25, include the NUL.
  tree.Create({"HKEY_CLASSES_ROOT", ".abc"})->SetValue("", plat::kRegSz, std::string("abcfile\0", 8));
  tree.Create({"HKEY_CLASSES_ROOT", "abcfile", "shell", "open", "command"})
      ->SetValue("", plat::kRegSz, std::string("C:\\Viewer\\view.exe /open\0", 25));
  ASSERT_TRUE(sim::SaveRegistry());
  const char* browser = "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" ";
  // An open returns 42. A file with no association returns 31 and still records document_opened,
  // without a command line. A missing file returns 2 and records nothing. A relative name in any
  // case resolves to the file's real path, and a short name expands to the long one.
  const OpenCase cases[] = {
      {"a text file", "C:\\Docs\\readme.txt", "C:\\Docs", 42, "C:\\Docs\\readme.txt",
       "C:\\Windows\\notepad.exe \"C:\\Docs\\readme.txt\""},
      {"a relative name in the given folder", "README.TXT", "C:\\Docs", 42, "C:\\Docs\\readme.txt",
       "C:\\Windows\\notepad.exe \"C:\\Docs\\readme.txt\""},
      {"a short name", "C:\\Docs\\LONGDO~1.TXT", nullptr, 42, "C:\\Docs\\Long Document Name.txt",
       "C:\\Windows\\notepad.exe \"C:\\Docs\\Long Document Name.txt\""},
      {"a command without %1", "C:\\Docs\\plan.abc", nullptr, 42, "C:\\Docs\\plan.abc",
       "C:\\Viewer\\view.exe /open C:\\Docs\\plan.abc"},
      {"an extension nobody registered", "C:\\Docs\\data.xyz", nullptr, 31, "C:\\Docs\\data.xyz", nullptr},
      {"no extension", "C:\\Docs\\noext", nullptr, 31, "C:\\Docs\\noext", nullptr},
      {"a missing file", "C:\\Docs\\missing.txt", "C:\\Docs", 2, nullptr, nullptr},
      {"an https address", "https://example.com/help?a=1", nullptr, 42, "https://example.com/help?a=1", ""},
      {"an http address in capitals", "HTTP://example.com/", nullptr, 42, "HTTP://example.com/", ""},
  };
  for (const OpenCase& t : cases) {
    SCOPED_TRACE(t.name);
    size_t before = machine.Events().size();
    // A relative file name is taken from the given folder. A null folder leaves only full paths
    // and addresses.
    EXPECT_EQ(plat::ShellOpen(t.file, t.folder, plat::kSwShowNormal), t.result);
    auto events = machine.Events();
    if (!t.path) {
      EXPECT_EQ(events.size(), before);
      continue;
    }
    ASSERT_EQ(events.size(), before + 1);
    const auto& e = events.back();
    EXPECT_EQ(e["event"], "document_opened");
    EXPECT_EQ(e["path"], t.path);
    if (!t.command) {
      EXPECT_FALSE(e.contains("command_line"));
    } else if (!*t.command) {
      // Each address is expected to be quoted after the browser's command.
      EXPECT_EQ(e["command_line"], browser + ("\"" + std::string(t.file) + "\""));
    } else {
      EXPECT_EQ(e["command_line"], t.command);
    }
  }
}

TEST(ShellOpen, AnAddressWithoutABrowserHasNoAssociation) {
  TestMachine machine("10");
  sim::RegistryTree& tree = sim::LoadedRegistry();
  // Once the http class is gone, an http address has no association and gets 31. https still opens
  // through its own class until that is removed too.
  tree.top().Subkey("HKEY_CLASSES_ROOT")->RemoveSubkey("http");
  ASSERT_TRUE(sim::SaveRegistry());
  EXPECT_EQ(plat::ShellOpen("http://example.com/", nullptr, plat::kSwShowNormal), 31u);
  // https keeps a class of its own.
  EXPECT_EQ(plat::ShellOpen("https://example.com/", nullptr, plat::kSwShowNormal), 42u);
  tree.top().Subkey("HKEY_CLASSES_ROOT")->RemoveSubkey("https");
  ASSERT_TRUE(sim::SaveRegistry());
  EXPECT_EQ(plat::ShellOpen("https://example.com/", nullptr, plat::kSwShowNormal), 31u);
}

// These are the leading bytes written into Fancy.ttf, a file the test expects AddFontFile to
// accept.
const std::string kTrueType("\0\1\0\0\0\x0a", 6);

TEST(Fonts, TheFontTableIsKeptInMachineJsonAcrossOpenings) {
  TestMachine machine("xp");
  machine.WriteFile("C:\\WINDOWS\\Fonts\\Fancy.ttf", kTrueType);
  machine.WriteFile("C:\\WINDOWS\\Fonts\\open.otf", "OTTO....");
  machine.WriteFile("C:\\WINDOWS\\Fonts\\readme.txt", "not a font");
  // Paths compare without regard to case. The lower-case path adds the file, and the table keeps
  // the file's own spelling. A second add still returns 1 but does not add a second entry. The
  // text file and the missing file return 0.
  EXPECT_EQ(plat::AddFontFile("C:\\Windows\\fonts\\fancy.ttf"), 1);
  EXPECT_EQ(plat::AddFontFile("C:\\Windows\\Fonts\\Fancy.ttf"), 1) << "added once";
  EXPECT_EQ(plat::AddFontFile("C:\\WINDOWS\\Fonts\\open.otf"), 1);
  EXPECT_EQ(plat::AddFontFile("C:\\WINDOWS\\Fonts\\readme.txt"), 0);
  EXPECT_EQ(plat::AddFontFile("C:\\WINDOWS\\Fonts\\missing.ttf"), 0);
  std::string error;
  // Opening the machine again reads its description afresh, so the table checked here is the one
  // that was saved.
  ASSERT_TRUE(sim::OpenMachine(machine.folder(), &error)) << error;
  EXPECT_EQ(sim::Current().fonts,
            (std::vector<std::string>{"C:\\WINDOWS\\Fonts\\Fancy.ttf", "C:\\WINDOWS\\Fonts\\open.otf"}));
  // Removal also matches without regard to case, and the table is saved again.
  EXPECT_TRUE(plat::RemoveFontFile("c:\\windows\\fonts\\FANCY.TTF"));
  EXPECT_FALSE(plat::RemoveFontFile("C:\\WINDOWS\\Fonts\\Fancy.ttf")) << "already removed";
  ASSERT_TRUE(sim::OpenMachine(machine.folder(), &error)) << error;
  EXPECT_EQ(sim::Current().fonts, (std::vector<std::string>{"C:\\WINDOWS\\Fonts\\open.otf"}));
  // The broadcast records exactly one message_sent event, carrying the message number checked
  // below.
  plat::BroadcastFontChange();
  auto sent = EventsNamed(machine, "message_sent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["message"], 0x1D);
}

}  // namespace

// machine.json is read field by field: a wrong type, a value out of its range and an unknown field
// are refused with a message that names the field and the form it expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/sim/machine.h"
#include "scenario/sim_machine.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes machine.json into the test machine's folder and opens it again; the refusal, or "".
std::string Open(const TestMachine& machine, const std::string& text) {
  // Opening the stream as a temporary writes and closes machine.json before OpenMachine reads it,
  // because the temporary is destroyed at the end of the full expression. Each call overwrites
  // whatever the previous call wrote in the same folder.
  std::ofstream(fs::path(machine.folder()) / "machine.json") << text;
  std::string error;
  // Success gives "", so a test can check that a file opens with EXPECT_EQ(..., ""). Otherwise the
  // result is the text OpenMachine put in error.
  return sim::OpenMachine(machine.folder(), &error) ? "" : error;
}

// One row of the refusal table: a name for SCOPED_TRACE, an edit applied to a fresh preset, and
// the expected refusal.
struct BadCase {
  const char* name;
  std::function<void(json&)> edit;  // on a fresh Windows 10 machine.json
  // Only the start of the message is compared. A row may therefore stop early: the unknown-field
  // row stops after "os, ", and the service-pack row stops after three of the 128 x's.
  std::string refusal;              // the start of the message after "machine.json: "
};

// Each row changes one field of an otherwise valid Windows 10 preset, so the only refusal that can
// come is the one for that field.
TEST(MachineJson, EachBadFieldIsRefusedByName) {
  TestMachine machine;
  // These are shared message bodies. The value follows "got " as JSON prints it: text is quoted
  // with backslashes doubled, and 1e30 is printed as 1e+30.
  const std::string kBytes = "expected a number of bytes from 0 to 1125899906842624 (1 PiB), got ";
  const std::string kTime = "expected a date and time YYYY-MM-DDTHH:MM:SS from 1980 to 2099, got ";
  const std::string kUser = "expected a user name of 1 to 20 characters without \" / \\ [ ] : ; | = , + * ? < >, got ";
  // The new drive is appended after the preset's drive, so it is reported as drives[1]. The "c"
  // row expects "drive C is given twice", which shows that letters are compared without regard to
  // case.
  auto secondDrive = [](json& m, json drive) {
    drive["folder"] = "drives/d";
    m["drives"].push_back(drive);
  };
  const BadCase cases[] = {
      // Wrong types.
      {"a number as a text", [](json& m) { m["os"]["major"] = "10"; }, "os.major: expected a whole number from 3 to 10, got \"10\""},
      {"bits as a text", [](json& m) { m["bits"] = "64"; }, "bits: expected 32 or 64, got \"64\""},
      {"a screen width as a text", [](json& m) { m["screen"]["width"] = "wide"; },
       "screen.width: expected a whole number from 640 to 7680, got \"wide\""},
      {"a user name as a number", [](json& m) { m["user"] = 5; }, "user: " + kUser + "5"},
      {"a capacity as a text", [](json& m) { m["drives"][0]["capacity"] = "64 GB"; },
       "drives[0].capacity: " + kBytes + "\"64 GB\""},
      {"a flag as a text", [](json& m) { m["version_query_fails"] = "yes"; },
       "version_query_fails: expected true or false, got \"yes\""},
      {"a list as a text", [](json& m) { m["in_use"] = "C:\\a.dll"; }, "in_use: expected a list, got \"C:\\\\a.dll\""},
      {"a window's answer as a text", [](json& m) { m["windows"] = {{{"class", "X"}, {"answers", "one"}}}; },
       "windows[0].answers: expected a whole number from 0 to 4294967295, got \"one\""},
      {"a drive as a text", [](json& m) { m["drives"][0] = "C"; }, "drives[0]: expected an object, got \"C\""},
      {"a shell folder number that is no number", [](json& m) { m["folders"] = {{"shell", {{"desktop", "D:\\Desk"}}}}; },
       "folders.shell.desktop: expected a CSIDL number from 0 to 255 as the name, got \"desktop\""},
      {"a shell folder number too large for a number",
       [](json& m) { m["folders"] = {{"shell", {{"99999999999", "D:\\Desk"}}}}; },
       "folders.shell.99999999999: expected a CSIDL number from 0 to 255 as the name"},
      // Values out of their range.
      {"16 bits", [](json& m) { m["bits"] = 16; }, "bits: expected 32 or 64, got 16"},
      {"a drive letter of two letters", [&](json& m) { secondDrive(m, {{"letter", "CC"}}); },
       "drives[1].letter: expected one letter A-Z, got \"CC\""},
      {"a drive letter that is no letter", [](json& m) { m["drives"][0]["letter"] = "1"; },
       "drives[0].letter: expected one letter A-Z, got \"1\""},
      {"a drive letter given twice", [&](json& m) { secondDrive(m, {{"letter", "c"}}); },
       "drives[1].letter: drive C is given twice"},
      {"a negative capacity", [](json& m) { m["drives"][0]["capacity"] = -1; }, "drives[0].capacity: " + kBytes + "-1"},
      {"an absurd capacity", [](json& m) { m["drives"][0]["capacity"] = 1e30; }, "drives[0].capacity: " + kBytes + "1e+30"},
      {"a capacity beyond 1 PiB", [](json& m) { m["drives"][0]["capacity"] = (1ull << 50) + 1; },
       "drives[0].capacity: " + kBytes + "1125899906842625"},
      {"more free than the capacity", [](json& m) { m["drives"][0]["capacity"] = 1000; m["drives"][0]["free"] = 1001; },
       "drives[0].free: expected a number of bytes from 0 to the capacity, 1000, got 1001"},
      {"a negative fills_after", [](json& m) { m["drives"][0]["fills_after"] = -5; }, "drives[0].fills_after: " + kBytes + "-5"},
      {"an unknown drive type", [](json& m) { m["drives"][0]["type"] = "floppy"; },
       "drives[0].type: expected one of fixed, removable, cdrom, remote, ramdisk, got \"floppy\""},
      {"a drive without a letter", [](json& m) { m["drives"][0].erase("letter"); }, "drives[0]: missing field 'letter'"},
      {"platform 3", [](json& m) { m["os"]["platform"] = 3; },
       "os.platform: expected 1 (the 9x family) or 2 (the NT family), got 3"},
      {"version 11", [](json& m) { m["os"]["major"] = 11; }, "os.major: expected a whole number from 3 to 10, got 11"},
      {"a service pack longer than Windows holds", [](json& m) { m["os"]["service_pack"] = std::string(128, 'x'); },
       "os.service_pack: expected a text of at most 127 characters, got \"xxx"},
      {"a tiny screen", [](json& m) { m["screen"]["height"] = 100; },
       "screen.height: expected a whole number from 480 to 4320, got 100"},
      {"a huge screen", [](json& m) { m["screen"]["width"] = 100000; },
       "screen.width: expected a whole number from 640 to 7680, got 100000"},
      {"an empty user name", [](json& m) { m["user"] = ""; }, "user: " + kUser + "\"\""},
      {"a user name with a backslash", [](json& m) { m["user"] = "DOMAIN\\me"; }, "user: " + kUser + "\"DOMAIN\\\\me\""},
      {"the 30th of February", [](json& m) { m["local_time"] = "2025-02-30T10:00:00"; },
       "local_time: " + kTime + "\"2025-02-30T10:00:00\""},
      {"the 29th of February of a year that is no leap year", [](json& m) { m["local_time"] = "2100-02-29T10:00:00"; },
       "local_time: " + kTime + "\"2100-02-29T10:00:00\""},
      {"a date without a time", [](json& m) { m["local_time"] = "2025-06-02"; }, "local_time: " + kTime + "\"2025-06-02\""},
      {"an hour of 24", [](json& m) { m["local_time"] = "2025-06-02T24:00:00"; },
       "local_time: " + kTime + "\"2025-06-02T24:00:00\""},
      {"a signed month", [](json& m) { m["local_time"] = "2025-+6-02T10:00:00"; },
       "local_time: " + kTime + "\"2025-+6-02T10:00:00\""},
      {"a year before 1980", [](json& m) { m["local_time"] = "1979-12-31T23:59:59"; },
       "local_time: " + kTime + "\"1979-12-31T23:59:59\""},
      {"a current folder without a drive", [](json& m) { m["current_folder"] = "Windows"; },
       "current_folder: expected a Windows path such as \"C:\\\\Folder\", got \"Windows\""},
      {"a relative temporary folder", [](json& m) { m["folders"] = {{"temp", "Temp"}}; },
       "folders.temp: expected a Windows path such as \"C:\\\\Folder\", got \"Temp\""},
      {"a shell folder beyond 255", [](json& m) { m["folders"] = {{"shell", {{"300", "D:\\X"}}}}; },
       "folders.shell.300: expected a CSIDL number from 0 to 255 as the name, got \"300\""},
      {"an unreadable file opening a negative number of times",
       [](json& m) { m["unreadable"] = {{{"path", "C:\\a.bin"}, {"opens", -1}}}; },
       "unreadable[0].opens: expected a whole number from 0 to 4294967295, got -1"},
      {"an unreadable file with error 0", [](json& m) { m["unreadable"] = {{{"path", "C:\\a.bin"}, {"error", 0}}}; },
       "unreadable[0].error: expected a Windows error code from 1 to 65535, got 0"},
      {"a registry fault that is no full key name", [](json& m) { m["registry_faults"] = {"Software\\Locked"}; },
       "registry_faults[0]: expected a full key name such as \"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Locked\", got "
       "\"Software\\\\Locked\""},
      {"an empty library name", [](json& m) { m["missing_libraries"] = {""}; },
       "missing_libraries[0]: expected a library's file name, got \"\""},
      {"a program without its path", [](json& m) { m["programs"] = {{{"exit_code", 1}}}; },
       "programs[0]: missing field 'path'"},
      {"a program described twice", [](json& m) { m["programs"] = {{{"path", "C:\\a.exe"}}, {{"path", "c:\\A.EXE"}}}; },
       "programs[1].path: the program c:\\A.EXE is described twice"},
      {"a program running for more than a day", [](json& m) { m["programs"] = {{{"path", "C:\\a.exe"}, {"runs_ms", 86400001}}}; },
       "programs[0].runs_ms: expected a number of milliseconds from 0 to 86400000 (a day), got 86400001"},
      {"a negative exit code", [](json& m) { m["programs"] = {{{"path", "C:\\a.exe"}, {"exit_code", -1}}}; },
       "programs[0].exit_code: expected a whole number from 0 to 4294967295, got -1"},
      {"a program's write without its text",
       [](json& m) { m["programs"] = {{{"path", "C:\\a.exe"}, {"writes", {{{"path", "C:\\b.txt"}}}}}}; },
       "programs[0].writes[0]: missing field 'text'"},
      {"fonts as one path", [](json& m) { m["fonts"] = "C:\\Windows\\Fonts\\a.ttf"; },
       "fonts: expected a list, got \"C:\\\\Windows\\\\Fonts\\\\a.ttf\""},
      {"a font without its drive", [](json& m) { m["fonts"] = {"Fonts\\a.ttf"}; },
       "fonts[0]: expected a Windows path such as \"C:\\\\Folder\", got \"Fonts\\\\a.ttf\""},
      // Unknown fields.
      {"an unknown field", [](json& m) { m["colour"] = "blue"; }, "colour: unknown field (known fields here: os, "},
      {"a misspelt drive field", [](json& m) { m["drives"][0]["capacty"] = 1; },
       "drives[0].capacty: unknown field (known fields here: letter, type, folder, capacity, free, fills_after)"},
      {"a misspelt os field", [](json& m) { m["os"]["servicepack"] = ""; },
       "os.servicepack: unknown field (known fields here: platform, major, minor, build, service_pack)"},
      {"an unknown field of an unreadable file", [](json& m) { m["unreadable"] = {{{"path", "C:\\a"}, {"after", 1}}}; },
       "unreadable[0].after: unknown field (known fields here: path, opens, from, error)"},
      {"a misspelt program field", [](json& m) { m["programs"] = {{{"path", "C:\\a.exe"}, {"runs", 5}}}; },
       "programs[0].runs: unknown field (known fields here: path, exit_code, runs_ms, writes)"},
  };
  // Every row starts again from PresetMachineJson("10"), so edits never carry over. The one
  // TestMachine folder is reused, and Open overwrites machine.json each time.
  for (const BadCase& t : cases) {
    SCOPED_TRACE(t.name);
    json m = sim::PresetMachineJson("10");
    t.edit(m);
    // The dump is indented, but refusals name the field path rather than a line, so the
    // indentation does not change the expected text.
    std::string error = Open(machine, m.dump(2));
    std::string expected = "machine.json: " + t.refusal;
    // When the error is shorter than the expected text, substr returns the whole error and the
    // comparison fails, so a message that is cut short does not pass.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
  }
}

// Text the JSON parser rejects is reported with a line and column. Text that parses but is not an
// object is refused afterwards, and the value is shown in compact form ("[1,2]", without the
// space).
TEST(MachineJson, WhatIsNotJsonIsRefusedWithItsPlace) {
  TestMachine machine;
  EXPECT_EQ(Open(machine, "{\n  \"bits\": 64,\n  \"user\" \"me\"\n}\n"), "machine.json: line 3, column 13: not valid JSON");
  // The input is the 11-character line {"bits": 64 with no closing brace. The parser stops one
  // past its end, at column 12.
  EXPECT_EQ(Open(machine, "{\"bits\": 64"), "machine.json: line 1, column 12: not valid JSON");
  EXPECT_EQ(Open(machine, "[1, 2]"), "machine.json: expected an object, got [1,2]");
}

// Each value sits exactly on an inclusive bound that the refusal table shows being crossed.
// Examples are bits 32, a 640x480 screen, a 20-character user name, a 127-character service pack,
// a capacity and free space of exactly 1 PiB, a capacity of 0, shell folder 255, error 65535, and
// the leap day of 2024.
TEST(MachineJson, ValuesAtTheEdgesOfTheirRangesAreTaken) {
  TestMachine machine;
  json m = sim::PresetMachineJson("98");
  m["bits"] = 32;
  m["screen"] = {{"width", 640}, {"height", 480}};
  m["user"] = std::string(20, 'u');
  m["local_time"] = "2024-02-29T23:59:59";
  // A lower-case letter is accepted and stored in upper case, as the check on drives[0].letter
  // below shows.
  m["drives"][0]["letter"] = "c";
  m["drives"][0]["capacity"] = 1ull << 50;
  m["drives"][0]["free"] = 1ull << 50;
  // This second drive gives no "free" field, and it is still accepted alongside a capacity of 0
  // and fills_after of 0.
  m["drives"].push_back({{"letter", "Z"}, {"type", "cdrom"}, {"folder", "drives/z"}, {"capacity", 0}, {"fills_after", 0}});
  // A bare "C:" counts as a Windows path here. A shell entry set to null is accepted and leaves no
  // entry for its number, as count(0) == 0 shows.
  m["folders"] = {{"temp", "C:"}, {"shell", {{"255", "Z:\\"}, {"0", nullptr}}}};
  // An unreadable entry may be a bare path or an object. The bare path is given error 5, which the
  // last check below expects.
  m["unreadable"] = {"C:\\a.bin", {{"path", "C:\\b.bin"}, {"from", 0}, {"error", 65535}}};
  m["registry_faults"] = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked"};
  m["os"]["service_pack"] = std::string(127, 's');
  ASSERT_EQ(Open(machine, m.dump(2)), "");
  // Current() is read right after the successful Open, so it holds the machine just parsed.
  const sim::Machine& opened = sim::Current();
  EXPECT_EQ(opened.bits, 32);
  EXPECT_EQ(opened.drives[0].letter, 'C');
  EXPECT_EQ(opened.drives[0].capacity, 1ull << 50);
  EXPECT_EQ(opened.drives[1].fillsAfter, 0);
  // Thursday being 4 means days are counted from Sunday as 0.
  EXPECT_EQ(opened.localTime.dayOfWeek, 4) << "29 February 2024 was a Thursday";
  EXPECT_EQ(opened.folders.temp, "C:");
  EXPECT_EQ(opened.folders.shell.at(255), "Z:\\");
  EXPECT_EQ(opened.folders.shell.count(0), 0u);
  EXPECT_EQ(opened.unreadable[1].error, 65535u);
  EXPECT_EQ(opened.unreadable[0].error, 5u) << "a file that cannot be opened is refused";
}

// The machine described in docs/machine.md opens as it is.
TEST(MachineJson, TheDocumentedExampleOpens) {
  // The whole document is read into one string. Only the first fenced block that starts with
  // ```json followed by a newline is tried.
  std::ifstream in(std::string(VIZODIZ_SOURCE_DIR) + "/docs/machine.md");
  std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = doc.find("```json\n");
  ASSERT_NE(start, std::string::npos);
  // Skips the 8 characters of ```json plus the newline, so the block's text starts at its first
  // line.
  start += 8;
  // The end is the next fence after the block's start. If no closing fence exists, end is npos,
  // and substr then takes everything up to the end of the document.
  size_t end = doc.find("```", start);
  TestMachine machine;
  EXPECT_EQ(Open(machine, doc.substr(start, end - start)), "");
}

}  // namespace

// Manifests the builder refuses, each with an error that names the field at fault.
#include <filesystem>

#include "builder/build_fixture.h"

using nlohmann::json;

namespace {

// Uses BuildTest's Build, which returns the error text, or "" when the build succeeds.
class BuilderManifestErrors : public BuildTest {};

TEST_F(BuilderManifestErrors, NameTheFieldAndTheReason) {
  // Every case may refer to a.txt as an existing source file.
  Put("a.txt", "a");
  // Starts with "BM" but holds no real bitmap, so listing it under "pictures" must fail with an
  // error that names "pictures[0]".
  Put("bad.bmp", "BM not really a bitmap");
  // Shared by the cases that need one valid file entry next to the field under test.
  const json file = {{"source", "a.txt"}};
  // Each case pairs a manifest with a part of the error it must produce. The tests only ask that
  // this part appear in the message, so text around it may change.
  struct Case {
    // Cases check limits just past their bounds. Destination 11 is beyond 0 to 10, version part
    // 65536 is beyond 65535, a 32-byte font face is beyond 31, a pattern of 16385 bytes is beyond
    // 16384, there are 17 languages where 16 is the most, and width 4294967296 and offset
    // 0xFFFFFFFF are out of range.
    json manifest;
    // Errors name the path to the field at fault, such as files[0].flags[0] or strings.messages.x,
    // and give the index of the failing array element.
    const char* error;
  } cases[] = {
      {json::object(), "missing field 'product'"},
      {{{"product", ""}}, "product: the product name is empty"},
      {{{"product", "D"}, {"file", {"a.txt"}}}, "unknown field 'file'"},
      {{{"product", "D"}, {"files", {"missing.txt"}}}, "files[0].source: '"},
      {{{"product", "D"}, {"files", {{{"path", "x"}}}}}, "files[0]: missing field 'source'"},
      {{{"product", "D"}, {"files", {{{"source", {{"text", "x"}}}}}}}, "files[0]: missing field 'path'"},
      {{{"product", "D"}, {"files", {{{"source", {{"base64", "!!"}}}, {"path", "x"}}}}}, "invalid base64"},
      {{{"product", "D"}, {"files", {{{"source", {{"text", "x"}, {"path", "a.txt"}}}, {"path", "x"}}}}},
       "give exactly one of 'path', 'text' or 'base64'"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"flags", {"checkinuse"}}}}}},
       "files[0].flags[0]: unknown name 'checkinuse'"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"compression", "stored"}}}}}, "always compressed"},
      {{{"product", "D"}, {"compression", {{"files", "stored"}}}}, "always compressed"},
      {{{"product", "D"}, {"compression", {{"records", "lzma"}}}}, "compression.records: unknown name 'lzma'"},
      {{{"product", "D"}, {"compression", {{"preview", "zlib"}}}}, "unknown field 'preview'"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"destination", 11}}}}}, "out of range (0 to 10)"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"destination", "folder"}}}}}, "needs a 'destinationFolder'"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"destinationFolder", "C:\\x"}}}}},
       "a destination folder needs"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"version", "1.2.3.4"}}}}},
       "only stored with the flags compareVersion or compareLanguage"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"flags", {"compareVersion"}}, {"version", "1.2.3"}}}}},
       "files[0].version: expected four parts"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"flags", {"compareVersion"}}, {"version", "1.2.3.65536"}}}}},
       "0 to 65535"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"flags", {"hasFileTimes"}}}}}}, "hasFileTimes needs 'times'"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"times", {{"lastWrite", "2024-13-01T00:00:00Z"}}}}}}},
       "times.lastWrite: expected a time"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"os", {"xp", "11"}}}}}}, "files[0].os: OS classes are the bits"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"flags", {"folderOnly"}}}}}}, "a folderOnly entry has no content"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"size", 5}}}}}, "computed from the content"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"run", {{"deleteAfter", true}}}}}}},
       "only deleted after waiting"},
      {{{"product", "D"}, {"files", {{{"path", "u.exe"}, {"uninstaller", true}}}}}, "names no 'uninstaller' program"},
      {{{"product", "D"},
        {"uninstaller", {{"text", "u"}}},
        {"files", {{{"path", "u.exe"}, {"uninstaller", true}}, {{"path", "v.exe"}, {"uninstaller", true}}}}},
       "files[1]: a file list holds at most one uninstaller"},
      {{{"product", "D"}, {"uninstallerTexts", {"only one"}}, {"files", {file}}}, "exactly 16 texts"},
      {{{"product", "D"}, {"files", {{{"source", "a.txt"}, {"flags", {"download"}}}}}}, "no 'downloadPrefix'"},
      {{{"product", "D"}, {"files", {{{"path", "p"}, {"patch", {{"data", {{"text", "x"}}}, {"base", 0}}}}}}},
       "give the rebuilt file as 'result'"},
      {{{"product", "D"}, {"files", {{{"path", "p"}, {"patch", {{"data", {{"text", "x"}}}, {"base", 0}, {"result", {{"text", "y"}}}}}}}}},
       "a patch cannot be its own base"},
      {{{"product", "D"}, {"files", {file, {{"path", "p"}, {"patch", {{"data", {{"text", "x"}}}, {"base", "b.txt"}, {"result", {{"text", "y"}}}}}}}}},
       "no entry 'b.txt' in file list 0"},
      {{{"product", "D"}, {"files", {file, {{"path", "p"}, {"patch", {{"base", 0}}}}}}},
       "give the prepared patch as 'data', or the rebuilt file as 'result'"},
      {{{"product", "D"},
        {"files", {{{"path", "b"}, {"flags", {"copyFromSource"}}, {"size", 1}, {"checksum", 0}},
                   {{"path", "p"}, {"patch", {{"base", 0}, {"result", {{"text", "y"}}}}}}}}},
       "give the base's content as the patch's 'from'"},
      {{{"product", "D"},
        {"files", {file, {{"path", "p"}, {"patch", {{"base", 0}, {"data", {{"text", "x"}}}, {"from", {{"text", "y"}}}}}}}}},
       "a prepared 'data' needs none"},
      {{{"product", "D"}, {"languages", json::array()}}, "at least one language"},
      {{{"product", "D"}, {"languages", json::array({json::object(), json::object(), json::object(), json::object(),
                                                     json::object(), json::object(), json::object(), json::object(),
                                                     json::object(), json::object(), json::object(), json::object(),
                                                     json::object(), json::object(), json::object(), json::object(),
                                                     json::object()})}},
       "at most 16 languages"},
      {{{"product", "D"}, {"languages", {{{"name", "A"}, {"colour", "red"}}}}}, "languages[0]: unknown field 'colour'"},
      {{{"product", "D"}, {"preview", {{"language", 1}}}}, "preview.language: there are only 1 languages"},
      {{{"product", "D"}, {"strings", {{"13", {"x"}}}}}, "string groups are 0 to 12"},
      {{{"product", "D"}, {"strings", {{"messages", {{"x", "y"}}}}}}, "strings.messages.x: expected a number"},
      {{{"product", "D"}, {"wizard", {{"pages", {{"closing", json::object()}}}}}}, "unknown name 'closing'"},
      {{{"product", "D"}, {"wizard", {{"pages", {{"13", json::object()}}}}}}, "the closing page is built in"},
      {{{"product", "D"}, {"wizard", {{"font", {{"face", std::string(32, 'F')}}}}}}, "at most 31 bytes"},
      {{{"product", "D"}, {"wizard", {{"buttonBar", {{"controls", {{{"type", "button"}, {"id", 1}, {"rect", {1, 2, 3}}}}}}}}}},
       "expected [left, top, right, bottom]"},
      {{{"product", "D"}, {"wizard", {{"buttonBar", {{"controls", {{{"type", "knob"}, {"id", 1}, {"rect", {1, 2, 3, 4}}}}}}}}}},
       "unknown name 'knob'"},
      {{{"product", "D"}, {"wizard", {{"width", "wide"}}}}, "wizard.width: expected a number, not \"wide\""},
      {{{"product", "D"}, {"wizard", {{"width", 4294967296ll}}}}, "out of range"},
      {{{"product", "D"}, {"display", {{"topColour", "#12345"}}}}, "display.topColour: expected a colour"},
      {{{"product", "D"}, {"pictures", {"bad.bmp"}}}, "pictures[0]"},
      {{{"product", "D"}, {"registry", {{{"root", "HKLM"}, {"key", "K"}}}}}, "registry[0]: missing field 'data'"},
      {{{"product", "D"}, {"registry", {{{"root", "HKLM"}, {"key", "K"}, {"data", 5}}}}}, "needs \"dword\": true"},
      {{{"product", "D"}, {"registry", {{{"root", "HKLM"}, {"key", "K"}, {"delete", true}, {"data", "x"}}}}},
       "a deletion writes no data"},
      {{{"product", "D"}, {"fileEdits", {{{"file", "f"}, {"text", "t"}}}}}, "give exactly one of 'offset', 'after'"},
      {{{"product", "D"}, {"fileEdits", {{{"file", "f"}, {"text", "t"}, {"offset", 1}, {"lineBreak", true}}}}},
       "only an appended text can start on a new line"},
      {{{"product", "D"}, {"fileEdits", {{{"file", "f"}, {"text", "t"}, {"after", std::string(16385, 'p')}}}}},
       "1 to 16384 bytes"},
      {{{"product", "D"}, {"fileEdits", {{{"file", "f"}, {"text", "t"}, {"offset", "0xFFFFFFFF"}}}}}, "out of range"},
      {{{"product", "D"}, {"uninstallData", {{"folders", {"a", ""}}}}}, "an empty folder name would end the list"},
      {{{"product", "D"}, {"codepage", "KLINGON"}}, "codepage: unknown code page 'KLINGON'"},
  };
  // The cases run in order in one test, and each builds on its own.
  for (const Case& c : cases) {
    // Build is expected to fail here, and the error text it returns is searched below.
    std::string error = Build(c.manifest);
    // On a failure the manifest and the whole error are printed, which shows which case broke.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.manifest.dump() << "\n  error: " << error;
    // A refused manifest must leave no setup file behind.
    EXPECT_FALSE(std::filesystem::exists(setup())) << c.manifest.dump();
  }
}

}  // namespace

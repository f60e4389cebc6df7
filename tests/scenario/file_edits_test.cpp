// File edits after the installation: texts appended (after a line break when asked), written
// after the first occurrence of a pattern found through the moving search window, or written at
// a fixed offset; every entry that cannot be applied is skipped and the next one still runs.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "common/run_state.h"
#include "package/format.h"
#include "package/package_state.h"
#include "platform/files.h"
#include "scenario/sim_machine.h"
#include "scenario/wizard_run.h"
#include "system/file_edits.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";

bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// Where two contents part, for a failure message that does not print 50 KB.
std::string Difference(const std::string& actual, const std::string& expected) {
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) + ", first difference at byte " +
         std::to_string(i);
}

// A file of size bytes of filler with the pattern written at the given position.
std::string FileWith(size_t size, const std::string& pattern, size_t at, char filler = '.') {
  std::string s(size, filler);
  s.replace(at, pattern.size(), pattern);
  return s;
}

// One file edit: the file before the installation (nullopt: absent), the manifest's entry for
// it, and the file afterwards (nullopt: still absent).
struct EditCase {
  std::string name;
  std::optional<std::string> before;
  json entry;  // "file" is filled in from the case's name
  std::optional<std::string> after;
};

class FileEdits : public WizardTest {};

// The whole list runs in one installation, each entry on its own file; so a skipped entry is
// also shown to leave the entries after it running.
TEST_F(FileEdits, EachWayOfEditingOnAnInstalledMachine) {
  const std::string straddling = "NEEDLE-across-the-step";
  const std::string big = FileWith(40000, straddling, 16380);
  std::string bigAfter = big;
  bigAfter.replace(16380 + straddling.size(), 3, "XYZ");
  const std::string atEnd = FileWith(49152, "END", 49149);
  const std::string inLowerHalf = FileWith(50000, "NEAR", 3000);
  std::string inLowerHalfAfter = inLowerHalf;
  inLowerHalfAfter.replace(3004, 2, "ok");

  const EditCase cases[] = {
      // First, so that every case below shows that a skipped entry does not end the list.
      {"missing-fixed.txt", std::nullopt, {{"text", "X"}, {"offset", 0}}, std::nullopt},
      {"missing-search.txt", std::nullopt, {{"text", "X"}, {"after", "a"}}, std::nullopt},
      {"line-break-after-letter.txt", "abc", {{"text", "new"}, {"append", true}, {"lineBreak", true}}, "abc\r\nnew"},
      {"line-break-after-lf-cr.txt", "abc\n\r", {{"text", "new"}, {"append", true}, {"lineBreak", true}}, "abc\n\rnew"},
      {"line-break-after-cr-lf.txt", "abc\r\n", {{"text", "new"}, {"append", true}, {"lineBreak", true}}, "abc\r\nnew"},
      {"line-break-after-lf.txt", "abc\n", {{"text", "new"}, {"append", true}, {"lineBreak", true}}, "abc\n\r\nnew"},
      {"line-break-one-byte.txt", "a", {{"text", "new"}, {"append", true}, {"lineBreak", true}}, "anew"},
      {"line-break-empty.txt", "", {{"text", "new"}, {"append", true}, {"lineBreak", true}}, "new"},
      {"line-break-new.txt", std::nullopt, {{"text", "new"}, {"append", true}, {"lineBreak", true}}, "new"},
      {"append-plain.txt", "abc", {{"text", "new"}, {"append", true}}, "abcnew"},
      {"append-new.txt", std::nullopt, {{"text", "new"}, {"append", true}}, "new"},
      {"no-such-folder\\append.txt", std::nullopt, {{"text", "new"}, {"append", true}}, std::nullopt},
      {"append-empty-text.txt", std::nullopt, {{"text", ""}, {"append", true}}, std::nullopt},
      {"fixed-empty-text.txt", "abc", {{"text", ""}, {"offset", 0}}, "abc"},
      {"search-first-of-two.txt", "a=1;a=2;", {{"text", "9"}, {"after", "a="}}, "a=9;a=2;"},
      {"search-straddling.txt", big, {{"text", "XYZ"}, {"after", straddling}}, bigAfter},
      {"search-at-the-very-end.txt", atEnd, {{"text", "+tail"}, {"after", "END"}}, atEnd + "+tail"},
      {"search-lower-half.txt", inLowerHalf, {{"text", "ok"}, {"after", "NEAR"}}, inLowerHalfAfter},
      {"search-no-match.txt", big, {{"text", "XYZ"}, {"after", "not there"}}, big},
      {"search-longer-than-file.txt", "abc", {{"text", "X"}, {"after", "abcd"}}, "abc"},
      {"search-bytes.bin", std::string("\x01\x00\x02\xFF\x00", 5),
       {{"text", "Z"}, {"after", {{"base64", "AAL/"}}}}, std::string("\x01\x00\x02\xFFZ", 5)},
      {"fixed-inside.txt", "0123456789", {{"text", "abc"}, {"offset", 3}, {"reserved", 77}}, "012abc6789"},
      {"fixed-past-the-end.txt", "0123", {{"text", "XY"}, {"offset", 8}}, std::string("0123\0\0\0\0XY", 10)},
      {"fixed-at-the-end.txt", "0123", {{"text", "XY"}, {"offset", 4}}, "0123XY"},
      // The text would end past the last position a 32-bit offset can name.
      {"fixed-near-4-gib.txt", "0123", {{"text", "XY"}, {"offset", 4294967294ll}}, "0123"},
      {"variables.txt", "dir=?", {{"text", "#InstallDir#\\bin"}, {"after", "dir="}}, "dir=C:\\Apps\\Tool\\bin"},
  };
  json edits = json::array();
  for (const EditCase& c : cases) {
    json entry = c.entry;
    entry["file"] = "C:\\Data\\" + c.name;
    edits.push_back(entry);
  }
  // A file reference that names a package entry's relative path stands for its installed file;
  // one with path variables is expanded.
  edits.push_back({{"file", "conf\\settings.ini"}, {"text", "[Extra]"}, {"append", true}, {"lineBreak", true}});
  edits.push_back({{"file", "#InstallDir#\\notes.txt"}, {"text", "note"}, {"append", true}});

  NewMachine("10");
  TestMachine& m = machine();
  for (const EditCase& c : cases)
    if (c.before) m.WriteFile("C:\\Data\\" + c.name, *c.before);
  json manifest = {{"product", "Tool"},
                   {"defaultFolder", kFolder},
                   {"files", {{{"source", {{"text", "[Main]\r\nx=1"}}}, {"path", "conf\\settings.ini"}}}},
                   {"pageOrder", {"welcome", "progress", "finish"}},
                   {"fileEdits", edits}};
  WizardRun run = Run(manifest, {});
  ASSERT_EQ(run.exitCode, 0) << run.Transcript();

  for (const EditCase& c : cases) {
    std::string path = "C:\\Data\\" + c.name;
    if (c.after) {
      ASSERT_TRUE(Exists(path)) << c.name;
      std::string content = m.ReadFile(path);
      EXPECT_TRUE(content == *c.after) << c.name << ": " << Difference(content, *c.after);
    } else {
      EXPECT_FALSE(Exists(path)) << c.name;
    }
  }
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\conf\\settings.ini"), "[Main]\r\nx=1\r\n[Extra]");
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\notes.txt"), "note");
}

TEST_F(FileEdits, NothingIsEditedWhenTheInstallationIsCancelled) {
  NewMachine("10");
  machine().WriteFile("C:\\Data\\log.txt", "old");
  json files = json::array();
  for (int i = 0; i < 40; ++i)
    files.push_back({{"source", {{"text", std::string(100000, 'a')}}}, {"path", "f" + std::to_string(i)}});
  json manifest = {{"product", "Tool"},
                   {"defaultFolder", kFolder},
                   {"files", files},
                   {"pageOrder", {"welcome", "progress", "finish"}},
                   {"fileEdits", {{{"file", "C:\\Data\\log.txt"}, {"text", "new"}, {"append", true}}}}};
  WizardRun run = Run(manifest, {"next", "cancel", "answer yes"});
  EXPECT_NE(run.exitCode, 0) << run.Transcript();
  EXPECT_EQ(machine().ReadFile("C:\\Data\\log.txt"), "old");
}

// Lists the package builder refuses to write, laid out byte by byte.

using Bytes = std::string;

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
}

// An entry as the list stores it; patternLength is stored as given, whatever follows it.
Bytes Entry(uint32_t offset, uint8_t flags, const std::string& file, const std::string& text,
            const Bytes& pattern, std::optional<uint32_t> patternLength = std::nullopt) {
  Bytes b;
  PutU32(b, offset);
  PutU32(b, patternLength ? *patternLength : static_cast<uint32_t>(pattern.size()));
  PutU32(b, 0);
  b += static_cast<char>(flags);
  b += file + '\0' + text + '\0' + pattern;
  return b;
}

// The u16 count, the entries, scrambled as the package stores the list.
Bytes List(uint16_t count, const std::vector<Bytes>& entries) {
  Bytes b;
  b += static_cast<char>(count & 0xFF);
  b += static_cast<char>(count >> 8);
  for (const Bytes& e : entries) b += e;
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(b[i] ^ static_cast<uint8_t>(i + scramble::kFileEditList));
  return b;
}

// Applies the list as the active language's file edit list, from a block of exactly its size so
// that a read past its end is caught by the sanitizers.
void ApplyList(const Bytes& scrambled) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[scrambled.size()]);
  memcpy(block.get(), scrambled.data(), scrambled.size());
  g_run.activeLanguage = 0;
  g_package.fileEditLists[0] = Block{block.get(), static_cast<uint32_t>(scrambled.size())};
  g_package.unscrambledLists[0] = 0;
  ApplyFileEditList();
  g_package.fileEditLists[0] = Block{nullptr, 0};
  g_package.unscrambledLists[0] = 0;
}

constexpr uint32_t kAfter = lists::kEditAfterPattern;
constexpr uint8_t kAppend = lists::kEditAppend;

// One entry of a hand-built list: its file before, the entry, the file afterwards.
struct ListEditCase {
  const char* file;
  std::string before;
  Bytes entry;
  std::string after;
};

// Writes every case's file, applies one list of all their entries, and checks every file.
template <size_t N>
void ApplyListCases(TestMachine& m, const ListEditCase (&cases)[N]) {
  std::vector<Bytes> entries;
  for (const ListEditCase& c : cases) {
    m.WriteFile(c.file, c.before);
    entries.push_back(c.entry);
  }
  ApplyList(List(static_cast<uint16_t>(entries.size()), entries));
  for (const ListEditCase& c : cases)
    EXPECT_TRUE(m.ReadFile(c.file) == c.after) << c.file << ": " << Difference(m.ReadFile(c.file), c.after);
}

TEST(FileEditList, PatternsTheWindowCannotHoldFindNothing) {
  TestMachine m("10");
  const std::string longest(16384, 'p'), tooLong(16385, 'q');
  const std::string withLongest = FileWith(50000, longest, 20000);
  std::string withLongestAfter = withLongest;
  withLongestAfter.replace(36384, 4, "done");
  const ListEditCase cases[] = {
      {"C:\\Data\\empty-pattern.txt", "abc", Entry(kAfter, 0, "C:\\Data\\empty-pattern.txt", "X", ""), "abc"},
      {"C:\\Data\\too-long.txt", tooLong + "tail", Entry(kAfter, 0, "C:\\Data\\too-long.txt", "X", tooLong),
       tooLong + "tail"},
      {"C:\\Data\\longest.txt", withLongest, Entry(kAfter, 0, "C:\\Data\\longest.txt", "done", longest),
       withLongestAfter},
  };
  ApplyListCases(m, cases);
}

// A list that does not hold what it claims ends where it stops fitting: the entries before that
// point are applied, nothing after it is read.
TEST(FileEditList, ABrokenListEndsWhereItStopsFitting) {
  const Bytes first = Entry(0, kAppend, "C:\\Data\\a.txt", "1", "");
  const Bytes second = Entry(0, kAppend, "C:\\Data\\b.txt", "2", "");
  struct {
    const char* name;
    Bytes list;
    bool firstApplied, secondApplied;
  } cases[] = {
      {"a count larger than the entries", List(5, {first, second}), true, true},
      {"a count smaller than the entries", List(1, {first, second}), true, false},
      {"a count of 0", List(0, {first, second}), false, false},
      {"a pattern length past the list's end",
       List(3, {first, Entry(kAfter, 0, "C:\\Data\\c.txt", "3", "ab", 100), second}), true, false},
      {"a pattern length of 4 GiB", List(2, {first, Entry(kAfter, 0, "C:\\Data\\c.txt", "3", "ab", 0xFFFFFFFF)}),
       true, false},
      {"a file name without its end", List(2, {first, Entry(0, kAppend, "C:\\Data\\b.txt", "2", "").substr(0, 20)}), true,
       false},
      {"an entry cut inside its offset", List(2, {first, Bytes("\x01\x02", 2)}), true, false},
      {"only part of the count", Bytes(1, '\x05'), false, false},
      {"nothing at all", Bytes(), false, false},
  };
  for (const auto& c : cases) {
    TestMachine m("10");
    m.WriteFile("C:\\Data\\c.txt", "ab");
    ApplyList(c.list);
    EXPECT_EQ(Exists("C:\\Data\\a.txt"), c.firstApplied) << c.name;
    EXPECT_EQ(Exists("C:\\Data\\b.txt"), c.secondApplied) << c.name;
    EXPECT_EQ(m.ReadFile("C:\\Data\\c.txt"), "ab") << c.name;
  }
}

// Files that cannot be read or opened: a search covers only the bytes that could be read, an
// append that cannot see the file's end writes nothing, and an existing file is never replaced.
TEST(FileEditList, FilesThatCannotBeReadOrOpened) {
  TestMachine m("10", [](json& j) {
    j["in_use"] = {"C:\\Data\\busy.txt"};
    j["unreadable"] = {{{"path", "C:\\Data\\bad-start.bin"}, {"from", 100}},
                       {{"path", "C:\\Data\\bad-after-match.txt"}, {"from", 40000}},
                       {{"path", "C:\\Data\\bad-before-match.txt"}, {"from", 40000}},
                       {{"path", "C:\\Data\\bad-end.txt"}, {"from", 2}},
                       "C:\\Data\\closed.txt"};
  });
  const std::string zeros(3, '\0');
  const std::string badStart(200, 'a');
  const std::string afterMatch = FileWith(50000, "HERE", 30000);
  std::string afterMatchEdited = afterMatch;
  afterMatchEdited.replace(30004, 2, "ok");
  const std::string beforeMatch = FileWith(50000, "HERE", 45000);
  const ListEditCase cases[] = {
      // Nothing could be read: the zeros of a fresh window are no match.
      {"C:\\Data\\bad-start.bin", badStart, Entry(kAfter, 0, "C:\\Data\\bad-start.bin", "X", zeros), badStart},
      {"C:\\Data\\bad-after-match.txt", afterMatch, Entry(kAfter, 0, "C:\\Data\\bad-after-match.txt", "ok", "HERE"),
       afterMatchEdited},
      {"C:\\Data\\bad-before-match.txt", beforeMatch,
       Entry(kAfter, 0, "C:\\Data\\bad-before-match.txt", "ok", "HERE"), beforeMatch},
      {"C:\\Data\\bad-end.txt", "abc", Entry(0, kAppend | lists::kEditLineBreak, "C:\\Data\\bad-end.txt", "X", ""),
       "abc"},
      {"C:\\Data\\busy.txt", "busy", Entry(0, kAppend, "C:\\Data\\busy.txt", "X", ""), "busy"},
      {"C:\\Data\\closed.txt", "closed", Entry(0, kAppend, "C:\\Data\\closed.txt", "X", ""), "closed"},
      {"C:\\Data\\fine.txt", "fine", Entry(0, kAppend, "C:\\Data\\fine.txt", "!", ""), "fine!"},
  };
  ApplyListCases(m, cases);
}

}  // namespace

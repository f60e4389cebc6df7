// Profile (INI) files on the simulated machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "scenario/sim_machine.h"

namespace {

using namespace std::string_literals;

// What a read gave: the count, and the buffer's bytes up to the expected text's length.
struct Read {
  uint32_t count;
  std::string buffer;  // all capacity bytes
  // The first length bytes are returned, so a check can include the NUL after the text.
  std::string Text(size_t length) const { return buffer.substr(0, length); }
};

// The buffer is filled with '#' and has four guard bytes past the capacity. Any guard byte that
// changed shows a write beyond the capacity, and only the capacity bytes are returned.
Read Get(const char* section, const char* key, const char* defaultText, uint32_t capacity, const char* file) {
  std::string buffer(capacity + 4, '#');
  uint32_t count = plat::ProfileGetString(section, key, defaultText, buffer.data(), capacity, file);
  EXPECT_EQ(buffer.substr(capacity), "####") << "written past the capacity";
  return Read{count, buffer.substr(0, capacity)};
}

// A value read: the text and its NUL.
std::string Value(const char* section, const char* key, const char* defaultText, const char* file,
                  uint32_t capacity = 260) {
  // The read is expected to end in a NUL at index count. The value is returned without it.
  Read r = Get(section, key, defaultText, capacity, file);
  std::string text = r.Text(r.count + 1);
  EXPECT_EQ(text.back(), '\0');
  return text.substr(0, text.size() - 1);
}

// The file covers a key before any section, blanks and a tab around a value, double, single and
// half quotes, an empty value, a line with no '=', a commented key, duplicates that differ in
// case, a header with blanks, a second section of the same name, and lines ending in LF only or in
// CR only.
const char kIni[] =
    "; settings of the widget\r\n"
    "stray=before any section\r\n"
    "[General]\r\n"
    "Name =  Widget Pro \t\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Hidden=commented out\r\n"
    "Path=C:\\Program Files\\Widget\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[ Spaced ]  \r\n"
    "  key  =spaced\r\n"
    "[general]\r\n"
    "Late=in the second section of the name\r\n"
    "[Lf]\n"
    "a=1\n"
    "[Cr]\r"
    "b=2\r";

TEST(Profile, ReadsValuesAsWindowsDoes) {
  TestMachine machine;
  machine.WriteFile("C:\\App\\widget.ini", kIni);
  struct Case {
    const char* section;
    const char* key;
    const char* defaultText;
    uint32_t capacity;
    std::string text;
  };
  // Sections and keys match without regard to case or outer blanks. A value loses its outer blanks
  // and one pair of matching quotes. The first duplicate wins. Keys in a later section of the same
  // name, or before any section, are not found, and an empty section or key gives the default. The
  // default loses trailing blanks only, and a null default reads as empty. Capacity cuts the text:
  // 5 gives "Widg" plus a NUL, and 1 gives an empty string.
  const Case cases[] = {
      {"General", "Name", "d", 260, "Widget Pro"},
      {"GENERAL", "nAmE", "d", 260, "Widget Pro"},
      {"  General ", "\tName ", "d", 260, "Widget Pro"},
      {"General", "Quoted", "d", 260, "  padded  "},
      {"General", "Single", "d", 260, "x"},
      {"General", "Half", "d", 260, "\"open"},
      {"General", "Inner", "d", 260, "a \"b\" c"},
      {"General", "Empty", "d", 260, ""},
      {"General", "NoEquals", "d", 260, "d"},
      {"General", ";Hidden", "d", 260, "d"},
      {"General", "Path", "d", 260, "C:\\Program Files\\Widget"},
      {"General", "DUP", "d", 260, "first"},
      {"General", "Late", "d", 260, "d"},
      {"Spaced", "key", "d", 260, "spaced"},
      {"Lf", "a", "d", 260, "1"},
      {"Cr", "b", "d", 260, "2"},
      {"General", "stray", "d", 260, "d"},
      {"", "Name", "d", 260, "d"},
      {"General", "", "d", 260, "d"},
      {"Missing", "Name", "fallback \t ", 260, "fallback"},
      {"General", "Missing", nullptr, 260, ""},
      {"General", "Missing", "  inner  blanks", 260, "  inner  blanks"},
      {"General", "Name", "d", 5, "Widg"},
      {"General", "Name", "d", 11, "Widget Pro"},
      {"General", "Name", "d", 1, ""},
      {"General", "Quoted", "d", 4, "  p"},
      {"Missing", "Name", "default", 4, "def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key + " / " + std::to_string(c.capacity));
    Read r = Get(c.section, c.key, c.defaultText, c.capacity, "C:\\App\\widget.ini");
    // The count never includes the NUL, and the text is always followed by one within the
    // capacity.
    EXPECT_EQ(r.count, c.text.size());
    EXPECT_EQ(r.Text(c.text.size() + 1), c.text + '\0');
  }
}

TEST(Profile, ListsSectionsAndKeys) {
  TestMachine machine;
  machine.WriteFile("C:\\App\\widget.ini", kIni);
  struct Case {
    const char* section;
    uint32_t capacity;
    std::string list;  // with its final NUL
    uint32_t count;
  };
  const std::string sections = "General\0Spaced\0Lf\0Cr\0\0"s;
  const std::string keys = "Name\0Quoted\0Single\0Half\0Inner\0Empty\0Path\0Dup\0\0"s;
  // A null section lists the section names, each with its own NUL, plus a final NUL: 22 bytes,
  // with 21 counted. When the list does not fit, the first capacity-2 bytes are kept and two NULs
  // follow, so 21 gives 19 and 12 gives 10. The key list holds only the first General section's
  // keys, with no line lacking '=', no commented key, and no second Dup. A missing section copies
  // the default with its trailing blank trimmed.
  const Case cases[] = {
      {nullptr, 260, sections, 21},
      {nullptr, 22, sections, 21},                         // exactly large enough
      {nullptr, 21, "General\0Spaced\0Lf\0C\0\0"s, 19},  // one short: cut, two NULs
      {nullptr, 12, "General\0Sp\0\0"s, 10},
      {nullptr, 9, "General\0\0"s, 7},
      {nullptr, 2, "\0\0"s, 0},
      {nullptr, 1, "\0"s, 0},
      {"general", 260, keys, static_cast<uint32_t>(keys.size() - 1)},
      {" Spaced", 260, "key\0\0"s, 4},
      {"General", 10, "Name\0Quo\0\0"s, 8},
      {"Missing", 260, "dflt\0"s, 4},  // no such section: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section ? c.section : "(sections)") + " / " + std::to_string(c.capacity));
    Read r = Get(c.section, nullptr, "dflt ", c.capacity, "C:\\App\\widget.ini");
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.Text(c.list.size()), c.list);
  }
  // A section without keys reads as an absent one.
  machine.WriteFile("C:\\App\\bare.ini", "[Bare]\r\n; nothing\r\n[Next]\r\nx=1\r\n");
  // A section holding only a comment reads as absent, so its key list is the default.
  EXPECT_EQ(Value("Bare", nullptr, "dflt", "C:\\App\\bare.ini"), "dflt");
  // No file: no sections, and defaults everywhere.
  Read none = Get(nullptr, nullptr, "dflt", 260, "C:\\App\\none.ini");
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.Text(2), "\0\0"s);
  EXPECT_EQ(Value("General", nullptr, "dflt", "C:\\App\\none.ini"), "dflt");
  EXPECT_EQ(Value("General", "Name", "dflt", "C:\\No\\Such\\none.ini"), "dflt");
}

TEST(Profile, AFileNamedWithoutAFolderIsInTheWindowsFolder) {
  // Each preset pairs with the Windows folder where a bare file name is expected to land.
  const std::pair<const char*, const char*> presets[] = {
      {"95", "C:\\WINDOWS"}, {"nt4", "C:\\WINNT"}, {"2000", "C:\\WINNT"}, {"xp", "C:\\WINDOWS"}, {"10", "C:\\Windows"}};
  for (const auto& [preset, windows] : presets) {
    SCOPED_TRACE(preset);
    TestMachine machine(preset);
    ASSERT_TRUE(plat::ProfileWriteString("Rename", "NUL", "C:\\TEMP\\X.TMP", "wininit.ini"));
    // The file is found under either case of its name. A new file holds the header and the
    // key=value line, each ending in CRLF.
    EXPECT_EQ(machine.ReadFile(std::string(windows) + "\\WININIT.INI"), "[Rename]\r\nNUL=C:\\TEMP\\X.TMP\r\n");
    EXPECT_EQ(Value("rename", "nul", "", "WININIT.INI"), "C:\\TEMP\\X.TMP");
    // No name at all is win.ini.
    machine.WriteFile(std::string(windows) + "\\win.ini", "[windows]\r\nload=\r\nrun=x.exe\r\n");
    // A null file name means win.ini in that same Windows folder.
    EXPECT_EQ(Value("windows", "run", "", nullptr), "x.exe");
  }
  // A relative path with a folder starts from the current folder.
  TestMachine machine;
  ASSERT_TRUE(plat::ProfileWriteString("A", "k", "v", ".\\here.ini"));
  EXPECT_EQ(machine.ReadFile("C:\\here.ini"), "[A]\r\nk=v\r\n");
}

TEST(Profile, WritesChangeOnlyTheirLines) {
  struct Case {
    const char* name;
    std::string before;  // "-" for no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;   // "-" for no file
  };
  // The file has a byte order mark, a non-ASCII byte, an embedded NUL, trailing blanks, blank
  // lines, a bare CR and a bare LF. The cases below expect all of these bytes to survive a write.
  const std::string odd = "\xef\xbb\xbf; caf\xe9\x00 \t\r\n[A]\r\nx = 1 \r\n\r\n\r\n;end\rjunk line\n"s;
  // A null value deletes the key, and a null key deletes the section whatever the value. New lines
  // always end in CRLF, even in a file of LF lines. An added key goes after its section's last
  // non-blank line, comments included. A replaced line keeps the key's spelling and its line end
  // but loses its blanks. Only the first duplicate is replaced, while a deletion takes every copy
  // in the section, and every same-named section with its comments and blank lines. A deletion
  // never creates a file.
  const Case cases[] = {
      {"a new file", "-", "App", "key", "v", "[App]\r\nkey=v\r\n"},
      {"an empty value", "-", "App", "key", "", "[App]\r\nkey=\r\n"},
      {"a value kept as given", "-", "App", "key", "  \"q\"  ", "[App]\r\nkey=  \"q\"  \r\n"},
      {"a key added to its section",
       "; c\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "z", "3",
       "; c\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"a key added after the section's comment",
       "[A]\nx=1\n; about A\n\n[B]\n", "A", "y", "2",
       "[A]\nx=1\n; about A\ny=2\r\n\n[B]\n"},
      {"a key replaced in place",
       "[A]\nKey = old \n; after\n[B]\nkey=other\n", "a", "KEY", "new",
       "[A]\nKey=new\n; after\n[B]\nkey=other\n"},
      {"the first of two equal keys replaced",
       "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nK=2\r\n"},
      {"a section added to a file without a final line break",
       "[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
      {"a key added to a last line without a line break",
       "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      {"a key added below a lone header", "[A]", "A", "y", "2", "[A]\r\ny=2\r\n"},
      {"a section added to an empty file", "", "A", "y", "2", "[A]\r\ny=2\r\n"},
      {"a key deleted, with its duplicates in the section",
       "[A]\r\nx=1\r\ny=2\r\nX=3\r\n[B]\r\nx=4\r\n", "A", "x", nullptr,
       "[A]\r\ny=2\r\n[B]\r\nx=4\r\n"},
      {"the last key deleted",
       "[A]\r\nx=1", "A", "x", nullptr, "[A]\r\n"},
      {"a section deleted, every copy of it",
       "top\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n", "A", nullptr, "ignored",
       "top\r\n[B]\r\ny=2\r\n"},
      {"a missing key deleted", "[A]\r\nx=1\r\n", "A", "y", nullptr, "[A]\r\nx=1\r\n"},
      {"a key of a missing section deleted", "[A]\r\nx=1\r\n", "B", "x", nullptr, "[A]\r\nx=1\r\n"},
      {"a missing section deleted", "[A]\r\nx=1\r\n", "B", nullptr, nullptr, "[A]\r\nx=1\r\n"},
      {"a key deleted from no file", "-", "A", "x", nullptr, "-"},
      {"a section deleted from no file", "-", "A", nullptr, nullptr, "-"},
      {"odd bytes kept around a replaced line", odd, "A", "X", "2",
       "\xef\xbb\xbf; caf\xe9\x00 \t\r\n[A]\r\nx=2\r\n\r\n\r\n;end\rjunk line\n"s},
      {"odd bytes kept around an added key", odd, "A", "y", "2",
       "\xef\xbb\xbf; caf\xe9\x00 \t\r\n[A]\r\nx = 1 \r\n\r\n\r\n;end\rjunk line\ny=2\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine machine;
    machine.WriteFile("C:\\App\\readme.txt", "");  // the folder exists
    if (c.before != "-") machine.WriteFile("C:\\App\\w.ini", c.before);
    EXPECT_TRUE(plat::ProfileWriteString(c.section, c.key, c.value, "C:\\App\\w.ini"));
    if (c.after == "-") {
      // ReadFile throws for a file that does not exist, which shows that no file was created.
      EXPECT_THROW(machine.ReadFile("C:\\App\\w.ini"), std::runtime_error);
    } else {
      EXPECT_EQ(machine.ReadFile("C:\\App\\w.ini"), c.after);
    }
  }
}

TEST(Profile, WrittenValuesReadBack) {
  TestMachine machine;
  machine.WriteFile("C:\\App\\readme.txt", "");
  const char* file = "C:\\App\\w.ini";
  // Blanks around a written value and its quotes stay in the file. The reads below show the outer
  // quotes removed.
  ASSERT_TRUE(plat::ProfileWriteString("Paths", "Install", "  C:\\Program Files\\W  ", file));
  ASSERT_TRUE(plat::ProfileWriteString("Paths", "Quoted", "\"  kept  \"", file));
  ASSERT_TRUE(plat::ProfileWriteString("Other", "x", "1", file));
  // The key is found again without regard to case, so its line is replaced and the section keeps
  // only two keys.
  ASSERT_TRUE(plat::ProfileWriteString("paths", "INSTALL", "D:\\W", file));
  EXPECT_EQ(Value("Paths", "Install", "", file), "D:\\W");
  EXPECT_EQ(Value("Paths", "Quoted", "", file), "  kept  ");
  EXPECT_EQ(Get("Paths", nullptr, "", 260, file).Text(16), "Install\0Quoted\0\0"s);
  // The null key removes Paths entirely, which leaves Other as the only section and the file's
  // only lines.
  ASSERT_TRUE(plat::ProfileWriteString("Paths", nullptr, nullptr, file));
  EXPECT_EQ(Get(nullptr, nullptr, "", 260, file).Text(7), "Other\0\0"s);
  EXPECT_EQ(machine.ReadFile(file), "[Other]\r\nx=1\r\n");
}

TEST(Profile, FailedWritesLeaveTheFileAlone) {
  // The description marks locked.ini as in use. Writes to it fail with a sharing violation, while
  // reads still work.
  TestMachine machine("10", [](nlohmann::json& m) { m["in_use"] = {"C:\\Windows\\locked.ini"}; });
  const std::string locked = "[A]\r\nx=1\r\n";
  machine.WriteFile("C:\\Windows\\locked.ini", locked);
  machine.WriteFile("C:\\App\\held.ini", locked);
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    const char* file;
    uint32_t error;
  };
  // Even a deletion needs the folder to exist. A null section with a key reports file not found.
  // An empty name or a folder's name gives access denied. A line break in the value, '=' in the
  // key, a key starting with ';', a blank key, ']' in the section and an empty section are each
  // invalid parameters.
  const Case cases[] = {
      {"a missing folder", "A", "x", "2", "C:\\No Such Folder\\w.ini", plat::kErrorPathNotFound},
      {"a missing folder, deleting", "A", "x", nullptr, "C:\\No Such Folder\\w.ini", plat::kErrorPathNotFound},
      {"a file in use", "A", "x", "2", "locked.ini", plat::kErrorSharingViolation},
      {"a file in use, deleting", "A", nullptr, nullptr, "C:\\Windows\\LOCKED.INI", plat::kErrorSharingViolation},
      {"no section", nullptr, "x", "2", "C:\\App\\held.ini", plat::kErrorFileNotFound},
      {"an empty file name", "A", "x", "2", "", plat::kErrorAccessDenied},
      {"a folder's name", "A", "x", "2", "C:\\App", plat::kErrorAccessDenied},
      {"a line break in the value", "A", "x", "2\r\n[B]\r\ny=3", "C:\\App\\held.ini", plat::kErrorInvalidParameter},
      {"'=' in the key", "A", "x=y", "2", "C:\\App\\held.ini", plat::kErrorInvalidParameter},
      {"a key that is a comment", "A", ";x", "2", "C:\\App\\held.ini", plat::kErrorInvalidParameter},
      {"an empty key", "A", " ", "2", "C:\\App\\held.ini", plat::kErrorInvalidParameter},
      {"']' in the section", "A]x", "x", "2", "C:\\App\\held.ini", plat::kErrorInvalidParameter},
      {"an empty section", "", "x", "2", "C:\\App\\held.ini", plat::kErrorInvalidParameter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LastError is cleared first, so each case checks the error set by its own call.
    plat::SetLastError(0);
    EXPECT_FALSE(plat::ProfileWriteString(c.section, c.key, c.value, c.file));
    EXPECT_EQ(plat::LastError(), c.error);
  }
  // None of the failed writes changed a file or created one.
  EXPECT_EQ(machine.ReadFile("C:\\Windows\\locked.ini"), locked);
  EXPECT_EQ(machine.ReadFile("C:\\App\\held.ini"), locked);
  EXPECT_THROW(machine.ReadFile("C:\\No Such Folder\\w.ini"), std::runtime_error);
  // A file in use still reads.
  EXPECT_EQ(Value("A", "x", "", "locked.ini"), "1");

  // The installer's own handle that does not share writing blocks a write, but not a read.
  plat::FileHandle held =
      plat::FileOpen("C:\\App\\held.ini", plat::kGenericRead, plat::kShareRead, plat::kOpenExistingDisposition);
  ASSERT_NE(held, plat::InvalidFile());
  EXPECT_FALSE(plat::ProfileWriteString("A", "x", "2", "C:\\App\\held.ini"));
  EXPECT_EQ(plat::LastError(), plat::kErrorSharingViolation);
  EXPECT_EQ(Value("A", "x", "", "C:\\App\\held.ini"), "1");
  // Once the installer's handle is closed, the same write succeeds and replaces the line.
  plat::FileClose(held);
  EXPECT_TRUE(plat::ProfileWriteString("A", "x", "2", "C:\\App\\held.ini"));
  EXPECT_EQ(machine.ReadFile("C:\\App\\held.ini"), "[A]\r\nx=2\r\n");
}

TEST(Profile, TheFlushCallSucceeds) {
  TestMachine machine;
  // With every argument null, the call succeeds whatever the file, even a missing folder or a null
  // name, and no file is created.
  EXPECT_TRUE(plat::ProfileWriteString(nullptr, nullptr, nullptr, "C:\\App\\none.ini"));
  EXPECT_TRUE(plat::ProfileWriteString(nullptr, nullptr, nullptr, "C:\\No Such Folder\\w.ini"));
  EXPECT_TRUE(plat::ProfileWriteString(nullptr, nullptr, nullptr, nullptr));
  EXPECT_THROW(machine.ReadFile("C:\\App\\none.ini"), std::runtime_error);
}

}  // namespace

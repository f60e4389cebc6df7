// Damaged packages are refused (exit code -1 for the run) and never read out of bounds. Run
// under the sanitizers by the test command.
#include <gtest/gtest.h>

#include <functional>

#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "scenario/sim_machine.h"
#include "startup/installer_session.h"

namespace {

// Load() writes each package here and points both the simulated program path and g_text at it.
const char kSetup[] = "C:\\setup.exe";

// Offsets in the header count from its own start. Offset 104 names the installed-product key
// string, 126 the welcome page record (56 bytes, with one control right after it), and 92 and 96
// hold the count and offset of the 32-byte button-bar controls. EmptySetupHeader is 182 bytes and
// the key takes 14, so the welcome record starts at 196, the 182 + 14 the cases use.
Bytes Header() {
  Bytes h = EmptySetupHeader();
  SetU32(h, 104, static_cast<uint32_t>(h.size()));  // installed-product key
  h += "Software\\Demo";
  h.push_back('\0');
  SetU32(h, 126, static_cast<uint32_t>(h.size()));  // welcome page
  Bytes page(56, '\0');
  page[44] = 1;
  SetU32(page, 48, 56);
  h += page + Bytes(32, '\0');
  SetU32(h, 92, 1);  // one button-bar control
  SetU32(h, 96, static_cast<uint32_t>(h.size()));
  h += Bytes(32, '\0');
  return h;
}

// Group 0 gets two texts and group 7 one, and the groups between them are empty.
Bytes Language() {
  LanguageSpec s;
  s.groups = {{"Welcome", "subtitle"}, {}, {}, {}, {}, {}, {}, {"Caption"}};
  return LanguageBlockContent(s);
}

// A loadable package around the given header and language block, with any extra records placed
// before an empty data section.
Bytes Package(const Bytes& header, const Bytes& language, const Bytes& more = "") {
  return StubAndSignature() + Record(5173, header) + Record(5182, language) + more + DataSection("");
}

class Malformed : public ::testing::Test {
 protected:
  // Each call resets the installer state and frees the package afterwards, so the cases do not
  // affect one another. Only kLoadOk counts as loaded.
  bool Load(const Bytes& package) {
    ResetInstallerState();
    sim::Current().programPath = kSetup;
    strcpy(g_text.setupProgramPath, kSetup);
    machine.WriteFile(kSetup, package);
    bool loaded = LoadInstallerPackage() == kLoadOk;
    FreePackage();
    return loaded;
  }
  TestMachine machine;
};

TEST_F(Malformed, TheGoodPackageLoads) { EXPECT_TRUE(Load(Package(Header(), Language()))); }

// Each case breaks one field of the good package. The header offsets used are 130 for page-table
// slot 1, bytes 44 and 46 of the welcome record for its page and banner control counts, 52 for the
// banner controls' offset, and 108 for the offset of a required path.
TEST_F(Malformed, OffsetsThatPointOutsideTheirRecordAreRefused) {
  struct Case {
    const char* what;
    std::function<Bytes()> make;
  };
  // In the language block, the cases use texts at offsets 24 and 64, group offsets at 86 + 4g with
  // each group's text count at its start, and the page order in bytes 68 to 82, which must hold an
  // end. A record header is a u16 type, a u16 whose value 1 marks an envelope, and a u32 length.
  // An envelope starts with its u32 declared size, followed by the method byte.
  const Case cases[] = {
      {"page table slot past the header", [] { Bytes h = Header(); SetU32(h, 130, static_cast<uint32_t>(h.size())); return Package(h, Language()); }},
      {"page record cut by the header's end", [] { Bytes h = Header(); SetU32(h, 130, static_cast<uint32_t>(h.size() - 20)); return Package(h, Language()); }},
      {"page controls past the header", [] { Bytes h = Header(); h[182 + 14 + 44] = 9; return Package(h, Language()); }},
      {"banner controls offset huge", [] { Bytes h = Header(); h[182 + 14 + 46] = 1; SetU32(h, 182 + 14 + 52, 0xFFFFFFF0u); return Package(h, Language()); }},
      {"negative button-bar count", [] { Bytes h = Header(); SetU32(h, 92, 0xFFFFFFFFu); return Package(h, Language()); }},
      {"button-bar controls past the end", [] { Bytes h = Header(); SetU32(h, 92, 2); return Package(h, Language()); }},
      {"installed key outside", [] { Bytes h = Header(); SetU32(h, 104, 100000); return Package(h, Language()); }},
      {"required path without its NUL", [] { Bytes h = Header(); SetU32(h, 108, static_cast<uint32_t>(h.size() - 1)); h.back() = 'x'; return Package(h, Language()); }},
      {"header shorter than its fixed part", [] { return Package(Bytes(100, '\0'), Language()); }},
      {"language text outside", [] { Bytes l = Language(); SetU32(l, 24, static_cast<uint32_t>(l.size())); return Package(Header(), l); }},
      {"language text without its NUL", [] { Bytes l = Language(); l.back() = 'x'; SetU32(l, 64, static_cast<uint32_t>(l.size() - 1)); return Package(Header(), l); }},
      {"string group outside", [] { Bytes l = Language(); SetU32(l, 86 + 4 * 3, 0x7FFFFFFF); return Package(Header(), l); }},
      {"string group counting more texts than it holds", [] { Bytes l = Language(); uint32_t g = static_cast<uint8_t>(l[86 + 28]) | static_cast<uint8_t>(l[87 + 28]) << 8; l[g] = 5; return Package(Header(), l); }},
      {"language block shorter than its fixed part", [] { return Package(Header(), Bytes(137, '\0')); }},
      {"page order without its end", [] { Bytes l = Language(); for (int i = 68; i < 83; ++i) l[i] = 1; return Package(Header(), l); }},
      {"no setup header", [] { return StubAndSignature() + Record(5182, Language()) + DataSection(""); }},
      {"no language block", [] { return StubAndSignature() + Record(5173, Header()) + DataSection(""); }},
      {"a file list before any language", [] { return StubAndSignature() + Record(5173, Header()) + Record(5178, "list") + Record(5182, Language()) + DataSection(""); }},
      {"seventeen languages", [] { Bytes p = StubAndSignature() + Record(5173, Header()); for (int i = 0; i < 17; ++i) p += Record(5182, Language()); return p + DataSection(""); }},
      {"title without its NUL", [] { return Package(Header(), Language(), Record(5176, "no end")); }},
      {"record longer than the file", [] { Bytes r = Record(5174, "pictures"); SetU32(r, 4, 0xFFFFFFF8u); return Package(Header(), Language(), r); }},
      {"envelope too short for its method byte", [] { Bytes r; PutU16(r, 5174); PutU16(r, 1); PutU32(r, 4); PutU32(r, 10); return Package(Header(), Language(), r); }},
      {"zlib envelope declaring one byte less than its stream holds", [] { Bytes r = Record(5174, "pictures", 1); SetU32(r, 8, 7); return Package(Header(), Language(), r); }},
      {"bzip2 envelope declaring one byte less than its stream holds", [] { Bytes r = Record(5174, "pictures", 2); SetU32(r, 8, 7); return Package(Header(), Language(), r); }},
      {"envelope declaring 4 GB", [] { Bytes r = Record(5174, "pictures", 1); SetU32(r, 8, 0xFFFFFFFFu); return Package(Header(), Language(), r); }},
      {"no data section", [] { Bytes p = Package(Header(), Language()); return p.substr(0, p.size() - 12); }},
  };
  // Every one of these must fail to load.
  for (const Case& c : cases) EXPECT_FALSE(Load(c.make())) << c.what;
}

// A file list is checked entry by entry when it is loaded, so that every later walk over it
// (the folder page's space figure, the destinations, the installation, the tools) reads only
// entries that are there.
TEST_F(Malformed, FileListsThatDoNotHoldTheirEntriesAreRefused) {
  // The list becomes the file-list record of the only language. An entry keeps its length at 0 and
  // a 46-byte fixed part. A patch entry, made by FileEntryBytes' second argument, names its base
  // list at byte 44 and a position in that list at 40. Bits 0x2 and 0x8 of the third argument call
  // for a version block and file times that these entries lack.
  auto WithList = [](const Bytes& list) { return Package(Header(), Language(), Record(5178, list)); };
  auto Two = [] { return FileListBytes({FileEntryBytes("a.txt"), FileEntryBytes("b.txt")}); };
  struct Case {
    const char* what;
    std::function<Bytes()> list;
    bool loads;
  } cases[] = {
      {"a sound list", Two, true},
      {"bytes after the last entry are ignored", [&] { return Two() + "trailing"; }, true},
      {"an empty list", [] { return FileListBytes({}); }, true},
      {"a patch entry naming an entry of its list",
       [] { Bytes p = FileEntryBytes("new.dll", 1); SetU32(p, 40, 0); return FileListBytes({FileEntryBytes("old.dll"), p}); }, true},
      {"a list too short for its count", [] { return Bytes("\x01\0\0", 3); }, false},
      {"the first entry declaring 1 MiB", [&] { Bytes l = Two(); SetU32(l, 4, 1u << 20); return l; }, false},
      {"an entry shorter than its fixed part", [&] { Bytes l = Two(); SetU32(l, 4, 45); return l; }, false},
      {"an entry of length 0", [&] { Bytes l = Two(); SetU32(l, 4, 0); return l; }, false},
      {"a count one larger than the entries", [&] { Bytes l = Two(); SetU32(l, 0, 3); return l; }, false},
      {"a count of 0xFF000002", [&] { Bytes l = Two(); SetU32(l, 0, 0xFF000002u); return l; }, false},
      {"a string running past its entry", [] { Bytes e = FileEntryBytes("a.txt"); SetU32(e, 0, static_cast<uint32_t>(e.size() - 1)); return FileListBytes({e}) + Bytes(1, 'x'); }, false},
      {"a version block that does not fit", [] { return FileListBytes({FileEntryBytes("a.dll", 0, 0xFE000 | 0x2)}); }, false},
      {"file times that do not fit", [] { return FileListBytes({FileEntryBytes("a.dll", 0, 0xFE000 | 0x8)}); }, false},
      {"a folder entry without its string 9", [] { Bytes e = FileEntryBytes("a.txt", 0, 0xFE000, 8); e.pop_back(); SetU32(e, 0, static_cast<uint32_t>(e.size())); return FileListBytes({e}); }, false},
      {"a patch entry naming a list that is not there",
       [] { Bytes p = FileEntryBytes("new.dll", 1); p[44] = 1; return FileListBytes({FileEntryBytes("old.dll"), p}); }, false},
      {"a patch entry naming a position past its base list",
       [] { Bytes p = FileEntryBytes("new.dll", 1); SetU32(p, 40, 2); return FileListBytes({FileEntryBytes("old.dll"), p}); }, false},
  };
  // The result is compared both ways, so the sound lists must still load.
  for (const Case& c : cases) EXPECT_EQ(Load(WithList(c.list())), c.loads) << c.what;
}

// A record that claims more than a 32-bit program can hold is out of memory at once, as on
// Windows, instead of a multi-gigabyte block on the host.
TEST_F(Malformed, ARecordLargerThanTheAddressSpaceIsOutOfMemory) {
  // Each of these declared sizes, from 0x80000000 up, must return kLoadNoMemory itself. The setup
  // is done inline because Load() reduces the result to a bool.
  for (uint32_t declared : {0x80000000u, 0xE21E8D61u, 0xFFFFFFFFu}) {
    Bytes r = Record(5174, "pictures", 1);
    SetU32(r, 8, declared);
    machine.WriteFile(kSetup, Package(Header(), Language(), r));
    ResetInstallerState();
    sim::Current().programPath = kSetup;
    strcpy(g_text.setupProgramPath, kSetup);
    EXPECT_EQ(LoadInstallerPackage(), kLoadNoMemory) << declared;
  }
}

// Every shorter file fails to load, and no cut makes the loader read out of bounds.
TEST_F(Malformed, EveryTruncationIsRefused) {
  // The title is zlib-packed and the file list bzip2-packed, so some cuts fall inside packed
  // streams.
  Bytes full = Package(Header(), Language(), Record(5176, Bytes("Title") + '\0', 1) + Record(5178, FileListBytes({FileEntryBytes("files")}), 2));
  ASSERT_TRUE(Load(full));
  // Prefixes start at 1012 bytes, where the signature begins, and stop one byte short of the whole
  // file.
  for (size_t n = 1012; n < full.size(); ++n) EXPECT_FALSE(Load(full.substr(0, n))) << n << " bytes";
}

// Flipping any byte of the records must not crash the loader, whatever it then decides.
TEST_F(Malformed, FlippedBytesNeverCrash) {
  Bytes full = Package(Header(), Language(), Record(5176, Bytes("Title") + '\0', 1) + Record(5178, FileListBytes({FileEntryBytes("files")}), 2));
  // Every byte from the first record at 1018 on is flipped with three masks. The result of Load is
  // ignored, so a crash or a sanitizer report is the only way to fail.
  for (size_t i = 1018; i < full.size(); ++i) {
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      Bytes damaged = full;
      damaged[i] = static_cast<char>(damaged[i] ^ mask);
      Load(damaged);
    }
  }
  // Marks the test as passed explicitly, since it makes no expectation of its own.
  SUCCEED();
}

}  // namespace

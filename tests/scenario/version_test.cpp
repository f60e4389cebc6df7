// Version resources of PE files on the simulated machine, and the folders of shared files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/sim/pe_resources.h"
#include "platform/version.h"
#include "scenario/pe_fixture.h"
#include "scenario/sim_machine.h"

namespace {

using pe_fixture::BuildPe;
using pe_fixture::Layout;
using pe_fixture::Node;
using pe_fixture::NodeBytes;
using pe_fixture::Put16;
using pe_fixture::Put32;
using pe_fixture::VersionInfo;

// Copies the bytes one for one into a std::string, the form TestMachine::WriteFile takes, so built
// PE images can become files of the simulated machine.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<uint8_t> StandardBlock() { return NodeBytes(VersionInfo(0x00020005, 0x00070009, 0x0407, 1252)); }

// The parser on bytes in memory.
bool VersionOfBytes(const std::vector<uint8_t>& file, uint32_t* ms, uint32_t* ls) {
  // Checks offset first and then compares size with file.size() - offset, so offset + size is
  // never computed and cannot wrap; any read past the end returns false. memcpy is skipped for
  // zero sizes, where an empty vector's data() may be null.
  sim::ReadAt read = [&file](uint64_t offset, void* buffer, uint32_t size) {
    if (offset > file.size() || size > file.size() - offset) return false;
    if (size) memcpy(buffer, file.data() + offset, size);
    return true;
  };
  std::vector<uint8_t> block;
  // Both steps must succeed: ReadVersionResource copies the version block out through read, and
  // BlockFileVersion then takes ms and ls from that block.
  return sim::ReadVersionResource(read, file.size(), &block) && sim::BlockFileVersion(block, ms, ls);
}

TEST(VersionResource, ReadsTheFixedInfoAndTheFirstTranslation) {
  struct Case {
    const char* name;
    pe_fixture::Options options;
  };
  // The two options are PE32+ and other resource types placed before the version, matching the
  // case names; the expected values are the same for all three layouts.
  const Case cases[] = {{"PE32", {false, false}}, {"PE32+", {true, false}}, {"other types first", {false, true}}};
  TestMachine machine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One path is rewritten on each pass, so each case replaces the image of the one before.
    machine.WriteFile("C:\\App\\widget.dll", Text(BuildPe(StandardBlock(), 0x0407, c.options)));
    uint32_t ms = 0, ls = 0;
    uint16_t language = 0;
    EXPECT_TRUE(plat::FileVersion("C:\\App\\widget.dll", &ms, &ls));
    EXPECT_EQ(ms, 0x00020005u);
    EXPECT_EQ(ls, 0x00070009u);
    // This path differs from the written one only in letter case, so the lookup must ignore case.
    EXPECT_TRUE(plat::FileLanguage("c:\\app\\WIDGET.DLL", &language));
    EXPECT_EQ(language, 0x0407);
  }
}

TEST(VersionResource, TheTranslationIsFoundAmongOtherBlocksAndKeysOfAnyCase) {
  // Each Translation entry is a 32-bit word with the language in its low 16 bits; only the first
  // entry's language, 0x040C, is expected back.
  std::vector<uint8_t> two(8);
  Put32(two, 0, 0x04E4040C);  // French, then English
  Put32(two, 4, 0x04E40409);
  // The children set below replace the ones VersionInfo made, so the only Translation values in
  // this block are the ones given here.
  Node info = VersionInfo(1, 0, 0, 0);
  // The Translation under "Unknown" (which would give 9) must be ignored, and "varfileinfo" and
  // "TRANSLATION" must match despite their case; the "Other" entry ahead of TRANSLATION must be
  // skipped rather than read as the translation.
  info.children = {{"StringFileInfo", {}, 1, {}},
                   {"Unknown", {}, 1, {{"Translation", {9, 0, 0, 0}, 0, {}}}},
                   {"varfileinfo", {}, 1, {{"Other", {1, 2, 3, 4}, 0, {}}, {"TRANSLATION", two, 0, {}}}}};
  TestMachine machine;
  machine.WriteFile("C:\\a.exe", Text(BuildPe(NodeBytes(info))));
  uint16_t language = 0;
  EXPECT_TRUE(plat::FileLanguage("C:\\a.exe", &language));
  EXPECT_EQ(language, 0x040C);
}

TEST(VersionResource, TheStubsOwnVersionRecord) {
  std::filesystem::path stub = std::filesystem::path(VIZODIZ_SOURCE_DIR) / "build" / "win32" / "vizodiz-stub.exe";
  // Runs only when a win32 build of the stub exists in the source tree; otherwise the test is
  // skipped, not failed.
  if (!std::filesystem::exists(stub)) GTEST_SKIP() << "no win32 build at " << stub;
  std::ifstream in(stub, std::ios::binary);
  TestMachine machine;
  machine.WriteFile("C:\\setup.exe", std::string(std::istreambuf_iterator<char>(in), {}));
  // ms and ls start nonzero, so a call that returned true without writing them would fail the
  // checks below.
  uint32_t ms = 0xFFFF, ls = 0xFFFF;
  uint16_t language = 0;
  ASSERT_TRUE(plat::FileVersion("C:\\setup.exe", &ms, &ls));
  EXPECT_EQ(ms, 0x00000001u);  // 0.1
  EXPECT_EQ(ls, 0x00000000u);  // .0.0
  ASSERT_TRUE(plat::FileLanguage("C:\\setup.exe", &language));
  EXPECT_EQ(language, 0x0409);
}

TEST(VersionResource, FilesWithoutAVersionOrATranslation) {
  std::vector<uint8_t> badSignature = StandardBlock();
  badSignature[40] ^= 1;  // the fixed info starts at 40: 6 + "VS_VERSION_INFO" and its NUL, aligned
  Node noFixed = VersionInfo(1, 2, 0x0409, 1252);
  // Without a fixed-info value the version is refused, but the language still comes from
  // VarFileInfo.
  noFixed.value.clear();
  Node shortFixed = VersionInfo(1, 2, 0x0409, 1252);
  // A value of 48 bytes is shorter than the fixed info the parser needs, so it counts as missing.
  shortFixed.value.resize(48);
  Node noVar = VersionInfo(1, 2, 0x0409, 1252);
  // VarFileInfo is the last child, so this removes it: the version stays readable and the language
  // does not.
  noVar.children.pop_back();
  Node shortTranslation = VersionInfo(1, 2, 0x0409, 1252);
  // children[1].children[0] is the Translation node under VarFileInfo; two bytes cannot hold one
  // four-byte entry.
  shortTranslation.children[1].children[0].value.resize(2);
  Node otherRoot = VersionInfo(1, 2, 0x0409, 1252);
  // A root key one letter short makes the whole block unrecognised, so both lookups fail.
  otherRoot.key = "VS_VERSION_INF";

  Layout layout;
  std::vector<uint8_t> noResources = BuildPe(StandardBlock(), 0x0409, {}, &layout);
  // Writes 0 over the RVA field of the resource data directory entry, so the file has no resource
  // directory.
  Put32(noResources, layout.resourceDirectory, 0);
  std::vector<uint8_t> iconOnly = BuildPe(StandardBlock(), 0x0409, {}, &layout);
  // Changes the only type entry's ID to 3, the icon type, leaving no version resource to find.
  Put32(iconOnly, layout.typeEntry, 3);

  struct Case {
    const char* name;
    std::string file;
    bool version;
    bool language;
  };
  // Faults in the fixed info cost only the version and faults in VarFileInfo only the language,
  // while faults above the block cost both.
  const Case cases[] = {
      {"empty file", "", false, false},
      {"text file", "[Setup]\r\nVersion=1.0\r\n", false, false},
      {"MZ and nothing else", "MZ", false, false},
      {"no resource directory", Text(noResources), false, false},
      {"resources without a version", Text(iconOnly), false, false},
      {"fixed info with a wrong signature", Text(BuildPe(badSignature)), false, true},
      {"no fixed info", Text(BuildPe(NodeBytes(noFixed))), false, true},
      {"fixed info cut short", Text(BuildPe(NodeBytes(shortFixed))), false, true},
      {"no VarFileInfo", Text(BuildPe(NodeBytes(noVar))), true, false},
      {"a translation of two bytes", Text(BuildPe(NodeBytes(shortTranslation))), true, false},
      {"a root block of another name", Text(BuildPe(NodeBytes(otherRoot))), false, false},
  };
  TestMachine machine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.WriteFile("C:\\f.dll", c.file);
    uint32_t ms = 0, ls = 0;
    uint16_t language = 0;
    EXPECT_EQ(plat::FileVersion("C:\\f.dll", &ms, &ls), c.version);
    EXPECT_EQ(plat::FileLanguage("C:\\f.dll", &language), c.language);
  }
  uint32_t ms, ls;
  uint16_t language;
  // A missing file fails both lookups, also when its folder is missing too.
  EXPECT_FALSE(plat::FileVersion("C:\\missing.dll", &ms, &ls));
  EXPECT_FALSE(plat::FileLanguage("C:\\No\\missing.dll", &language));
}

TEST(VersionResource, EveryTruncationIsRefused) {
  for (bool pe32plus : {false, true}) {
    // The options here are PE32 or PE32+, always with other resource types placed first.
    std::vector<uint8_t> file = BuildPe(StandardBlock(), 0x0409, {pe32plus, true});
    uint32_t ms, ls;
    // The whole file must parse, so every refusal below comes from the cut alone.
    ASSERT_TRUE(VersionOfBytes(file, &ms, &ls));
    // Each prefix from 0 bytes up to one byte short of the whole file is tried.
    for (size_t cut = 0; cut < file.size(); ++cut) {
      std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_FALSE(VersionOfBytes(part, &ms, &ls)) << "cut at " << cut;
    }
  }
  // The same through the machine's files, at the edges of each structure.
  std::vector<uint8_t> file = BuildPe(StandardBlock());
  TestMachine machine;
  // The cuts keep one byte, 0x40 bytes (the end of the DOS header), 0x100, 0x200, and all but the
  // last byte.
  for (size_t cut : {size_t{1}, size_t{0x40}, size_t{0x100}, size_t{0x200}, file.size() - 1}) {
    machine.WriteFile("C:\\cut.dll", std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
    uint32_t ms, ls;
    uint16_t language;
    EXPECT_FALSE(plat::FileVersion("C:\\cut.dll", &ms, &ls)) << "cut at " << cut;
    EXPECT_FALSE(plat::FileLanguage("C:\\cut.dll", &language)) << "cut at " << cut;
  }
}

TEST(VersionResource, DamagedOffsetsAndLengthsAreRefused) {
  Layout l;
  const std::vector<uint8_t> good = BuildPe(StandardBlock(), 0x0409, {}, &l);
  // file is the COFF header, four bytes past the "PE" signature: NumberOfSections is at +2 and
  // SizeOfOptionalHeader at +16. In a section header VirtualSize is at +8 and PointerToRawData at
  // +20; in a resource directory entry the offset is at +4, its high bit marking a subdirectory.
  const size_t file = l.peHeader + 4, section = l.sectionTable, block = l.block;
  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    int width;
  };
  const Case cases[] = {
      {"PE header beyond the file", 0x3C, 0x7FFFFFF0, 4},
      {"PE header at the very end", 0x3C, 0xFFFFFFFF, 4},
      {"no PE signature", l.peHeader, 0x00004551, 4},
      {"unknown optional header", l.optionalHeader, 0x0107, 2},
      {"optional header too small for the resource entry", file + 16, 100, 2},
      {"optional header beyond the file", file + 16, 0xFFFF, 2},
      {"two data directories only", l.optionalHeader + 92, 2, 4},
      {"section table beyond the file", file + 2, 0xFFFF, 2},
      {"no sections", file + 2, 0, 2},
      {"section data beyond the file", section + 20, 0xFFFFFF00, 4},
      {"section shorter than the resources", section + 8, 0x40, 4},
      {"resource directory outside every section", l.resourceDirectory, 0x5000, 4},
      {"resource directory at the section's end", l.resourceDirectory, 0x1000 + static_cast<uint32_t>(good.size() - l.resources), 4},
      {"a million type entries", l.resources + 14, 0xFFFF, 2},
      {"type directory far away", l.typeEntry + 4, 0xFFFFFFF0, 4},
      {"type entry that is data", l.typeEntry + 4, 0x18, 4},
      {"name directory empty", l.nameEntry - 2, 0, 2},
      {"name entry that is data", l.nameEntry + 4, 0x48, 4},
      {"language entry that is a directory", l.languageEntry + 4, 0x80000000u, 4},
      {"data entry far away", l.languageEntry + 4, 0x7FFFFFF0, 4},
      {"data outside every section", l.dataEntry, 0x9000, 4},
      {"data running past the section", l.dataEntry + 4, 0x10000, 4},
      {"data of four bytes", l.dataEntry + 4, 4, 4},
      {"block longer than its data", block, 0x2000, 2},
      {"block shorter than its header", block, 4, 2},
      {"fixed info longer than the block", block + 2, 0x1000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = good;
    // width picks a 16-bit or a 32-bit little-endian write of value at offset at.
    if (c.width == 2) Put16(bad, c.at, static_cast<uint16_t>(c.value));
    else Put32(bad, c.at, c.value);
    // The size must not change, so each refusal comes from the damaged field and not from a
    // shorter file.
    ASSERT_EQ(bad.size(), good.size());
    uint32_t ms, ls;
    EXPECT_FALSE(VersionOfBytes(bad, &ms, &ls));
  }
}

TEST(VersionResource, DamagedVersionBlocksAreRefused) {
  // Nodes whose lengths or keys run past their parents; a zero length must not loop forever.
  std::vector<uint8_t> block = StandardBlock();
  Node info = VersionInfo(1, 2, 0x0409, 1252);
  // A VarFileInfo node's encoded size does not depend on the version values, so one built from
  // other values gives the offset of VarFileInfo in the standard block.
  size_t var = block.size() - NodeBytes(info.children[1]).size();  // VarFileInfo is the last child
  size_t translation = var + 32;  // 6 + "VarFileInfo" and its NUL, on a 32-bit boundary
  // A node header is 6 bytes (length, value length, type), so the key starts at +6; this check
  // confirms the offset lands on the Translation node.
  ASSERT_EQ(block[translation + 6], 'T');
  struct Case {
    const char* name;
    size_t at;
    uint16_t value;
  };
  const Case cases[] = {
      {"VarFileInfo of length 0", var, 0},
      {"VarFileInfo past the block", var, 0x200},
      {"Translation of length 0", translation, 0},
      {"Translation past VarFileInfo", translation, 0x40},
      {"Translation value past its node", translation + 2, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = block;
    // At +0 a node holds its total length and at +2 its value length.
    Put16(bad, c.at, c.value);
    uint16_t language = 0;
    uint32_t ms, ls;
    EXPECT_FALSE(sim::BlockLanguage(bad, &language));
    EXPECT_TRUE(sim::BlockFileVersion(bad, &ms, &ls));  // the fixed info before them still counts
  }
  // A root key without its NUL inside the block.
  std::vector<uint8_t> unterminated = NodeBytes(Node{"VS_VERSION_INFO", {}, 0, {}});
  // Dropping the last four bytes leaves the key with no terminator inside the block.
  unterminated.resize(unterminated.size() - 4);  // cut the NUL and the padding
  // Rewrites the length to the new size, so the missing NUL is the block's only fault.
  Put16(unterminated, 0, static_cast<uint16_t>(unterminated.size()));
  uint32_t ms, ls;
  uint16_t language;
  EXPECT_FALSE(sim::BlockFileVersion(unterminated, &ms, &ls));
  EXPECT_FALSE(sim::BlockLanguage(unterminated, &language));
  // An empty block has no header and is refused.
  EXPECT_FALSE(sim::BlockFileVersion({}, &ms, &ls));
}

// Every byte of the file flipped in turn: the result is either a refusal or the version the
// changed file really holds.
TEST(VersionResource, EveryFlippedByteGivesARefusalOrTheTrueVersion) {
  Layout l;
  const std::vector<uint8_t> good = BuildPe(StandardBlock(), 0x0409, {false, true}, &l);
  // The fixed info starts 40 bytes into the block, and ms follows its two 32-bit leading fields,
  // so ms sits at +48 and ls right after it.
  const size_t msAt = l.block + 40 + 8, lsAt = msAt + 4;
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0xFF;
    uint32_t ms = 0, ls = 0;
    // Refusals are allowed; any flip that still parses must give exactly the version the bytes now
    // hold.
    if (!VersionOfBytes(bad, &ms, &ls)) continue;
    uint32_t wantMs = 0x00020005, wantLs = 0x00070009;
    // The words are little-endian, so flipping byte msAt + k flips bits 8k to 8k+7; flipping msAt
    // + 1 turns 0x00020005 into 0x0002FA05.
    if (i >= msAt && i < msAt + 4) wantMs ^= 0xFFu << (8 * (i - msAt));
    if (i >= lsAt && i < lsAt + 4) wantLs ^= 0xFFu << (8 * (i - lsAt));
    EXPECT_EQ(ms, wantMs) << "byte " << i;
    EXPECT_EQ(ls, wantLs) << "byte " << i;
  }
}

// VerFindFileA on a Windows 10 machine: C:\Windows, C:\Windows\system32.
struct FindResult {
  uint32_t bits;
  std::string current;
  std::string destination;
};

// Find always passes C:\Windows as the Windows folder; only the flags, file name and application
// folder vary between callers.
FindResult Find(uint32_t flags, const char* name, const char* app, uint32_t currentSize = 260,
                uint32_t destinationSize = 260) {
  char current[260], destination[260];
  // Both buffers are filled with 'x' beforehand.
  memset(current, 'x', sizeof current);
  memset(destination, 'x', sizeof destination);
  uint32_t currentLength = currentSize, destinationLength = destinationSize;
  FindResult r;
  r.bits = plat::FindFileFolders(flags, name, "C:\\Windows", app, current, &currentLength, destination,
                                 &destinationLength);
  r.current = current;
  r.destination = destination;
  // On success each length must come back as the written string's size plus its NUL; when
  // kVffBuffTooSmall is set the check only compares the length with itself.
  EXPECT_EQ(currentLength, r.bits & plat::kVffBuffTooSmall ? currentLength : r.current.size() + 1);
  EXPECT_EQ(destinationLength, r.bits & plat::kVffBuffTooSmall ? destinationLength : r.destination.size() + 1);
  return r;
}

TEST(VersionFindFile, CurrentAndDestinationFolders) {
  using plat::kVffCurNeDest;
  using plat::kVfffIsSharedFile;
  struct Case {
    const char* name;
    std::vector<std::string> files;  // where copies are
    uint32_t flags;
    const char* app;
    uint32_t bits;
    const char* current;
    const char* destination;
  };
  // A shared file's destination is the system folder and a private one's is the application
  // folder; current is the first folder holding the file (system, then Windows, then application
  // for shared files), and kVffCurNeDest is set when current and destination differ.
  const Case cases[] = {
      {"shared, nowhere", {}, kVfffIsSharedFile, "C:\\App", 0, "", "C:\\Windows\\system32"},
      {"shared, in the system folder", {"C:\\Windows\\system32\\ctl.dll", "C:\\App\\ctl.dll"}, kVfffIsSharedFile,
       "C:\\App", 0, "C:\\Windows\\system32", "C:\\Windows\\system32"},
      {"shared, in the Windows folder", {"C:\\Windows\\ctl.dll", "C:\\App\\ctl.dll"}, kVfffIsSharedFile, "C:\\App",
       kVffCurNeDest, "C:\\Windows", "C:\\Windows\\system32"},
      {"shared, in the application folder", {"C:\\App\\CTL.DLL"}, kVfffIsSharedFile, "C:\\App", kVffCurNeDest,
       "C:\\App", "C:\\Windows\\system32"},
      {"private, in the application folder", {"C:\\App\\ctl.dll", "C:\\Windows\\system32\\ctl.dll"}, 0,
       "C:\\App", 0, "C:\\App", "C:\\App"},
      {"private, in the system folder", {"C:\\Windows\\system32\\ctl.dll"}, 0, "C:\\App", kVffCurNeDest,
       "C:\\Windows\\system32", "C:\\App"},
      {"private, the same folder written otherwise", {"C:\\App\\ctl.dll"}, 0, "c:\\app\\", 0, "c:\\app\\",
       "c:\\app\\"},
      {"private, no application folder", {"C:\\Windows\\ctl.dll"}, 0, nullptr, kVffCurNeDest, "C:\\Windows", ""},
      {"a folder of that name is no file", {"C:\\Windows\\system32\\ctl.dll\\x"}, kVfffIsSharedFile, "C:\\App", 0,
       "", "C:\\Windows\\system32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine machine;
    // Content does not matter to the search, only where the files are, so each copy holds just
    // "MZ".
    for (const std::string& f : c.files) machine.WriteFile(f, "MZ");
    FindResult r = Find(c.flags, "ctl.dll", c.app);
    EXPECT_EQ(r.bits, c.bits);
    EXPECT_EQ(r.current, c.current);
    EXPECT_EQ(r.destination, c.destination);
  }
}

TEST(VersionFindFile, OtherWindowsVersionsUseTheirSystemFolder) {
  // Each preset names a machine whose system folder is given beside it; with no Windows folder
  // passed, the search still finds the file there and returns it as both current and destination.
  const std::pair<const char*, const char*> cases[] = {
      {"95", "C:\\WINDOWS\\SYSTEM"}, {"nt4", "C:\\WINNT\\system32"}, {"xp", "C:\\WINDOWS\\system32"}};
  for (const auto& [preset, system] : cases) {
    SCOPED_TRACE(preset);
    TestMachine machine(preset);
    machine.WriteFile(std::string(system) + "\\ctl.dll", "MZ");
    char current[260], destination[260];
    uint32_t currentLength = 260, destinationLength = 260;
    EXPECT_EQ(plat::FindFileFolders(plat::kVfffIsSharedFile, "ctl.dll", nullptr, "C:\\App", current,
                                    &currentLength, destination, &destinationLength),
              0u);
    EXPECT_STREQ(current, system);
    EXPECT_STREQ(destination, system);
  }
}

TEST(VersionFindFile, FilesInUse) {
  // Paths listed under "in_use" in the machine description count as in use without any handle
  // being open.
  TestMachine machine("10", [](nlohmann::json& m) { m["in_use"] = {"C:\\Windows\\system32\\busy.dll"}; });
  machine.WriteFile("C:\\Windows\\system32\\busy.dll", "MZ");
  machine.WriteFile("C:\\Windows\\system32\\free.dll", "MZ");
  machine.WriteFile("C:\\App\\mine.dll", "MZ");
  EXPECT_EQ(Find(plat::kVfffIsSharedFile, "busy.dll", "C:\\App").bits, plat::kVffFileInUse);
  EXPECT_EQ(Find(plat::kVfffIsSharedFile, "free.dll", "C:\\App").bits, 0u);
  // Held open by the installer itself.
  plat::FileHandle held = plat::FileOpen("C:\\App\\mine.dll", plat::kGenericRead, plat::kShareRead,
                                         plat::kOpenExistingDisposition);
  ASSERT_NE(held, plat::InvalidFile());
  EXPECT_EQ(Find(plat::kVfffIsSharedFile, "mine.dll", "C:\\App").bits, plat::kVffCurNeDest | plat::kVffFileInUse);
  plat::FileClose(held);
  EXPECT_EQ(Find(plat::kVfffIsSharedFile, "mine.dll", "C:\\App").bits, plat::kVffCurNeDest);
}

TEST(VersionFindFile, BuffersTooSmall) {
  TestMachine machine;
  machine.WriteFile("C:\\App\\ctl.dll", "MZ");
  char current[8], destination[8];
  memset(current, 'x', sizeof current);
  memset(destination, 'x', sizeof destination);
  // Only 5 of the 8 bytes of current are offered, so "C:\A" and its NUL fill it and current[5]
  // must stay untouched.
  uint32_t currentLength = 5, destinationLength = 8;
  uint32_t bits = plat::FindFileFolders(plat::kVfffIsSharedFile, "ctl.dll", "C:\\Windows", "C:\\App", current,
                                        &currentLength, destination, &destinationLength);
  EXPECT_EQ(bits, plat::kVffCurNeDest | plat::kVffBuffTooSmall);
  EXPECT_STREQ(current, "C:\\A");  // cut to the buffer
  EXPECT_EQ(current[5], 'x');      // and nothing written beyond it
  // On a buffer too small, the length returns the size needed rather than the size written.
  EXPECT_EQ(currentLength, 7u);    // "C:\App" and its NUL
  EXPECT_STREQ(destination, "C:\\Wind");
  EXPECT_EQ(destinationLength, 20u);  // "C:\Windows\system32" and its NUL

  // Exactly large enough: no flag.
  currentLength = 7;
  destinationLength = 8;
  char system[20];
  uint32_t systemLength = 20;
  bits = plat::FindFileFolders(plat::kVfffIsSharedFile, "ctl.dll", "C:\\Windows", "C:\\App", current, &currentLength,
                               system, &systemLength);
  EXPECT_EQ(bits, plat::kVffCurNeDest);
  EXPECT_STREQ(system, "C:\\Windows\\system32");
  // A buffer of no bytes is not written at all.
  currentLength = 0;
  current[0] = 'x';
  bits = plat::FindFileFolders(plat::kVfffIsSharedFile, "ctl.dll", "C:\\Windows", "C:\\App", current, &currentLength,
                               system, &systemLength);
  EXPECT_EQ(bits, plat::kVffCurNeDest | plat::kVffBuffTooSmall);
  EXPECT_EQ(current[0], 'x');
  EXPECT_EQ(currentLength, 7u);
}

}  // namespace

// ---- dialog resources: is a program file one of our uninstallers (dialog 109)? ----

namespace {

// Builds a PE whose only resource is a dialog with the given id and language 0x0409, its data 24
// zero bytes.
std::vector<uint8_t> DialogPe(uint16_t id, pe_fixture::Options options = {}, Layout* layout = nullptr) {
  options.resourceType = 5;  // RT_DIALOG
  options.resourceName = id;
  return BuildPe(std::vector<uint8_t>(24, 0), 0x0409, options, layout);
}

}  // namespace

TEST(DialogResource, FoundMissingOrNotLoadable) {
  using plat::DialogSearch;
  Layout layout;
  std::vector<uint8_t> noResources = BuildPe(StandardBlock(), 0x0409, {}, &layout);
  // Writes 0 over the size field of the resource data directory entry, next to the RVA used in the
  // version tests.
  Put32(noResources, layout.resourceDirectory + 4, 0);
  std::vector<uint8_t> noLanguage = DialogPe(109, {}, &layout);
  Put16(noLanguage, layout.languageEntry - 2, 0);  // the name's directory lists no language
  std::vector<uint8_t> nameAsData = DialogPe(109, {}, &layout);
  Put32(nameAsData, layout.nameEntry + 4, 0x30);  // the name's entry points at data, not a directory
  struct Case {
    const char* name;
    std::string file;
    DialogSearch expected;
  };
  const Case cases[] = {
      {"dialog 109", Text(DialogPe(109)), DialogSearch::kFound},
      {"dialog 109 in a PE32+ file", Text(DialogPe(109, {true, false})), DialogSearch::kFound},
      {"dialog 109 after other types", Text(DialogPe(109, {false, true})), DialogSearch::kFound},
      {"dialog 110 only", Text(DialogPe(110)), DialogSearch::kMissing},
      {"a resource 109 of another type", Text(BuildPe(StandardBlock(), 0x0409, {false, false, 16, 109})), DialogSearch::kMissing},
      {"a version resource only", Text(BuildPe(StandardBlock())), DialogSearch::kMissing},
      {"no resource directory", Text(noResources), DialogSearch::kMissing},
      {"a name without a language", Text(noLanguage), DialogSearch::kMissing},
      {"a name that is not a directory", Text(nameAsData), DialogSearch::kMissing},
      {"a text file", "[Setup]\r\n", DialogSearch::kNotLoadable},
      {"MZ and nothing else", "MZ", DialogSearch::kNotLoadable},
      {"an empty file", "", DialogSearch::kNotLoadable},
  };
  TestMachine machine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.WriteFile("C:\\Old\\uninstall.exe", c.file);
    EXPECT_EQ(plat::FindDialogResource("C:\\Old\\uninstall.exe", 109), c.expected);
  }
  EXPECT_EQ(plat::FindDialogResource("C:\\Old\\missing.exe", 109), DialogSearch::kNotLoadable);
}

// A cut file is never read beyond its end: the dialog is found only once the file holds the
// whole resource tree down to the dialog's language entry.
TEST(DialogResource, ATruncatedFileHasTheDialogOnlyWithItsWholeTree) {
  Layout layout;
  std::vector<uint8_t> file = DialogPe(109, {false, true}, &layout);
  TestMachine machine;
  for (size_t cut = 0; cut < file.size(); ++cut) {
    machine.WriteFile("C:\\cut.exe", std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
    // The dialog counts as found once the cut keeps the whole 8-byte language entry, even though
    // the dialog's data lies beyond that point.
    EXPECT_EQ(plat::FindDialogResource("C:\\cut.exe", 109) == plat::DialogSearch::kFound, cut >= layout.languageEntry + 8)
        << "cut at " << cut;
  }
}

// The real stub: an image with resources (an icon, a manifest, a version record) but no dialog 109.
TEST(DialogResource, TheStubIsAnImageWithoutDialog109) {
  std::filesystem::path stub = std::filesystem::path(VIZODIZ_SOURCE_DIR) / "build" / "win32" / "vizodiz-stub.exe";
  if (!std::filesystem::exists(stub)) GTEST_SKIP() << "no win32 build at " << stub;
  std::ifstream in(stub, std::ios::binary);
  TestMachine machine;
  machine.WriteFile("C:\\setup.exe", std::string(std::istreambuf_iterator<char>(in), {}));
  // An image without dialog 109 is kMissing, not kNotLoadable.
  EXPECT_EQ(plat::FindDialogResource("C:\\setup.exe", 109), plat::DialogSearch::kMissing);
}

// File entries and the data stream: every field, the data each entry names, sharing of
// identical data, continuation volumes, and entries that carry no data or special data.
#include <cstring>
#include <filesystem>
#include <random>

#include "builder/build_fixture.h"
#include "platform/sim/pe_resources.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testpkg::FileEntry;

namespace {

// The same seed always gives the same bytes, so the test data is reproducible; each mt19937 output
// is cut to one byte, which makes the data hard to compress.
std::string Noise(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

class BuilderFiles : public BuildTest {
 protected:
  std::vector<FileEntry> Files(const testpkg::SetupFile& f, size_t language = 0) {
    // There is one 5178 record per file list in the order written; at() throws when the index is
    // past the last list.
    return testpkg::ParseFileList(f.All(5178).at(language)->content);
  }
  // The content an entry's data decompresses to.
  std::string Content(const FileEntry& e) {
    // Reads the entry's byte range of the data stream and decodes it to e.size bytes.
    return testpkg::DecodeFileData(testpkg::ReadStream(setup(), e.dataOffset, e.dataLength), e.size);
  }
};

TEST_F(BuilderFiles, EachEntryNamesItsCompressedDataWithSizeAndChecksum) {
  struct Case {
    const char* name;
    std::string content;
    const char* method;
  } cases[] = {{"empty.txt", "", "zlib"},
               {"one.txt", "x", "bzip2"},
               {"text.txt", std::string(3000, 'q') + "end", "zlib"},
               {"noise.bin", Noise(10000, 1), "bzip2"},
               {"sub/dir/noise2.bin", Noise(777, 2), "zlib"}};
  // The cases cover an empty file, a single byte, compressible text, noise and a nested path,
  // alternating between the two methods.
  json files = json::array();
  for (const Case& c : cases) {
    Put(c.name, c.content);
    files.push_back({{"source", c.name}, {"compression", c.method}});
  }
  testpkg::SetupFile f = BuildAndRead({{"product", "Demo"}, {"files", files}});
  std::vector<FileEntry> entries = Files(f);
  ASSERT_EQ(entries.size(), std::size(cases));
  // end is where the previous entry's data stopped; each entry must begin exactly there, so the
  // data is contiguous in list order.
  uint64_t end = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Case& c = cases[i];
    const FileEntry& e = entries[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(e.size, c.content.size());
    EXPECT_EQ(e.checksum, testpkg::Checksum(c.content));
    EXPECT_EQ(e.position, i);
    EXPECT_EQ(e.listNumber, 0);
    EXPECT_EQ(e.reserved, 0u);
    EXPECT_EQ(e.dataOffset, end) << "data follows in list order";
    end = e.dataOffset + e.dataLength;
    std::string data = testpkg::ReadStream(setup(), e.dataOffset, e.dataLength);
    // The first byte of each entry's data names its method: 1 for zlib, 2 for bzip2.
    EXPECT_EQ(data[0], std::string(c.method) == "zlib" ? 1 : 2);
    EXPECT_EQ(Content(e), c.content);
    std::string path = c.name;
    for (char& ch : path)
      if (ch == '/') ch = '\\';
    // The source path is stored with its slashes turned into backslashes.
    EXPECT_EQ(e.strings.at(0), path) << "the source's path, with backslashes";
  }
  EXPECT_EQ(entries[0].dataLength, 1u) << "an empty file is its method byte alone";
  EXPECT_EQ(entries[0].checksum, 0u);
  // With default options there are no volumes, so the setup file holds all of the data.
  EXPECT_EQ(f.dataSize, end);
}

TEST_F(BuilderFiles, IdenticalDataIsStoredOnceUnlessAListWouldReadBackwardsAcrossVolumes) {
  std::string a = Noise(600, 3), b = Noise(600, 4);
  Put("a.bin", a);
  Put("b.bin", b);
  // The third entry reuses a.bin's content under another name.
  json m = {{"product", "Demo"},
            {"files", {"a.bin", "b.bin", {{"source", "a.bin"}, {"path", "again.bin"}}}}};
  std::vector<FileEntry> e = Files(BuildAndRead(m));
  EXPECT_EQ(e[2].dataOffset, e[0].dataOffset) << "one copy in a single volume";
  // The data section counts only two copies, so the repeat shares a.bin's data.
  EXPECT_EQ(testpkg::ReadSetupFile(setup()).dataSize, e[0].dataLength + e[1].dataLength);

  // With volumes of 500 bytes the first copy lies in volumes the installer has left by then.
  builder::BuildOptions options;
  // 600 bytes of noise barely compress, so a.bin's data already spans volumes 0 and 1 and b.bin
  // follows it. The installer reads forward, so the repeat gets a fresh copy after b.bin.
  options.maxVolumeSize = 500;
  e = Files(BuildAndRead(m, options));
  EXPECT_GE(e[2].dataOffset, e[1].dataOffset + e[1].dataLength);
  EXPECT_EQ(Content(e[2]), a);
  // Every entry starts at or after the end of the one before it, so no entry points back into
  // earlier data.
  for (size_t i = 1; i < e.size(); ++i) EXPECT_GE(e[i].dataOffset, e[i - 1].dataOffset + e[i - 1].dataLength);
}

TEST_F(BuilderFiles, DataIsSplitOverVolumesAndFilesStraddleTheirBoundaries) {
  // This noise barely compresses, so the total is well over 1000 bytes and needs several volumes.
  std::vector<std::string> contents = {Noise(2500, 5), Noise(10, 6), Noise(1800, 7)};
  json files = json::array();
  // Put returns absolute paths, so the entries name files by full path.
  for (size_t i = 0; i < contents.size(); ++i) files.push_back(Put("f" + std::to_string(i), contents[i]));
  builder::BuildOptions options;
  options.maxVolumeSize = 1000;
  testpkg::SetupFile f = BuildAndRead({{"product", "Demo"}, {"files", files}}, options);
  std::vector<FileEntry> e = Files(f);
  uint64_t total = e.back().dataOffset + e.back().dataLength;
  // When more data exists, the setup file holds exactly maxVolumeSize bytes of it.
  EXPECT_EQ(f.dataSize, 1000u);
  EXPECT_EQ(f.records.back().length, 1000u);
  uint64_t held = f.dataSize;
  unsigned n = 1;
  // Volumes are numbered from 1 and probed until the first missing name.
  for (; fs::exists(builder::VolumeName(setup(), n)); ++n) {
    std::string v = testpkg::ReadFile(builder::VolumeName(setup(), n));
    // Each volume begins with a 32-bit count of the data bytes that follow it.
    EXPECT_EQ(testpkg::U32(v, 0), v.size() - 4);
    EXPECT_LE(v.size() - 4, 1000u);
    EXPECT_GT(v.size() - 4, 0u) << "no empty volume";
    held += v.size() - 4;
  }
  EXPECT_EQ(held, total);
  // This is a ceiling division; for example, a total of 4350 gives (3350 + 999) / 1000 = 4
  // volumes.
  EXPECT_EQ(n - 1, (total - 1000 + 999) / 1000);
  bool straddles = false;
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(Content(e[i]), contents[i]);
    // An entry straddles a boundary when its first and last bytes fall in different 1000-byte
    // slices.
    straddles |= e[i].dataOffset / 1000 != (e[i].dataOffset + e[i].dataLength - 1) / 1000;
  }
  EXPECT_TRUE(straddles);

  // Data that fills the setup file exactly needs no volume; one byte more needs one of one byte.
  options.maxVolumeSize = total;
  options.outputPath = Path("out/exact.exe");
  ASSERT_EQ(Build({{"product", "Demo"}, {"files", files}}, options), "");
  EXPECT_FALSE(fs::exists(Path("out/exact.D01")));
  // One byte over the limit gives a volume of the 4-byte count plus 1 data byte, which is the 5
  // checked below.
  options.maxVolumeSize = total - 1;
  options.outputPath = Path("out/over.exe");
  ASSERT_EQ(Build({{"product", "Demo"}, {"files", files}}, options), "");
  EXPECT_EQ(testpkg::ReadFile(Path("out/over.D01")).size(), 5u);
  EXPECT_FALSE(fs::exists(Path("out/over.D02")));
}

TEST_F(BuilderFiles, PackagePathsUseBackslashesAndNeverLeaveTheDestinationByDefault) {
  Put("sub/a.txt", "a");
  Put("b.txt", "b");
  struct Case {
    json entry;
    std::string path;
  } cases[] = {{"sub/a.txt", "sub\\a.txt"},
               {"./sub/a.txt", "sub\\a.txt"},
               {"sub/../b.txt", "b.txt"},
               {Path("sub/a.txt"), "a.txt"},
               {{{"source", "b.txt"}, {"path", "Docs/Read me.txt"}}, "Docs\\Read me.txt"},
               {{{"source", "b.txt"}, {"path", "..\\b.txt"}}, "..\\b.txt"}};
  // The expectations show that "./" and ".." are collapsed, an absolute source keeps only its file
  // name, and an explicit path keeps its folders, including a leading "..".
  json files = json::array();
  for (const Case& c : cases) files.push_back(c.entry);
  std::vector<FileEntry> e = Files(BuildAndRead({{"product", "Demo"}, {"files", files}}));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(e[i].strings[0], cases[i].path) << cases[i].entry.dump();
}

TEST_F(BuilderFiles, EntriesWithoutDataCarryWhatTheManifestGives) {
  Put("beside.txt", "lies beside the setup file");
  json m = {{"product", "Demo"},
            {"files",
             {{{"path", "Data\\Logs\\"}, {"flags", {"folderOnly"}}},
              {{"path", "big.dat"}, {"flags", {"copyFromSource"}}, {"size", 123456}, {"checksum", "0xBEEF"}},
              {{"source", "beside.txt"}, {"flags", {"inSourceFolder"}}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  std::vector<FileEntry> e = Files(f);
  for (const FileEntry& x : e) {
    EXPECT_EQ(x.dataOffset, 0u);
    EXPECT_EQ(x.dataLength, 0u);
  }
  // folderOnly sets bit 0x200, and the entry carries a zero size.
  EXPECT_EQ(e[0].flags & 0x200, 0x200u);
  EXPECT_EQ(e[0].size, 0u);
  // copyFromSource takes size and checksum from the manifest; the checksum string is read as
  // hexadecimal.
  EXPECT_EQ(e[1].size, 123456u);
  EXPECT_EQ(e[1].checksum, 0xBEEFu);
  // inSourceFolder reads the 26-byte file for its size and checksum but stores none of its data.
  EXPECT_EQ(e[2].size, 26u) << "size and checksum of a file that stays beside the setup file";
  EXPECT_EQ(e[2].checksum, testpkg::Checksum("lies beside the setup file"));
  EXPECT_EQ(f.dataSize, 0u);
}

TEST_F(BuilderFiles, OptionalPartsAppearExactlyWithTheirFlags) {
  Put("a.txt", "a");
  json m = {{"product", "Demo"},
            {"files",
             {{{"source", "a.txt"}},
              {{"source", "a.txt"}, {"path", "v.dll"}, {"flags", {"compareVersion"}}, {"version", "1.2.3.4"},
               {"versionLanguage", "0x409"}},
              {{"source", "a.txt"}, {"path", "l.dll"}, {"flags", {"compareLanguage"}}},
              {{"source", "a.txt"}, {"path", "t.txt"}, {"times", {{"lastWrite", "2024-03-05T12:00:00Z"}}}},
              {{"source", "a.txt"}, {"path", "sub\\f.txt"}, {"destination", "folder"},
               {"destinationFolder", "#AppData#\\Demo"}}}}};
  std::vector<FileEntry> e = Files(BuildAndRead(m));
  EXPECT_FALSE(e[0].hasVersion || e[0].hasTimes);
  // A plain entry has nine strings, and a destination folder adds a tenth.
  EXPECT_EQ(e[0].strings.size(), 9u);
  EXPECT_TRUE(e[1].hasVersion);
  EXPECT_EQ(e[1].versionMS, 0x00010002u);
  EXPECT_EQ(e[1].versionLS, 0x00030004u);
  EXPECT_EQ(e[1].versionLanguage, 0x409u);
  // compareLanguage alone still writes a version block, with zero version words.
  EXPECT_TRUE(e[2].hasVersion);
  EXPECT_EQ(e[2].versionMS, 0u);
  EXPECT_TRUE(e[3].hasTimes);
  // Giving times sets bit 0x8; each time field then holds the given moment.
  EXPECT_EQ(e[3].flags & 0x8, 0x8u);
  for (uint64_t t : e[3].times) EXPECT_EQ(t, 133541136000000000ull) << "2024-03-05 12:00 UTC as a FILETIME";
  // The "folder" destination encodes as 8, and "installFlat" encodes as 4 (see the next test).
  EXPECT_EQ(e[4].destination, 8u);
  ASSERT_EQ(e[4].strings.size(), 10u);
  EXPECT_EQ(e[4].strings[9], "#AppData#\\Demo");
}

TEST_F(BuilderFiles, FlagsShortcutsAndRunSettingsAreEncoded) {
  Put("app.exe", "program");
  json entry = {{"source", "app.exe"},
                {"flags", {"checkInUse", "onlyIfAbsent", 0x100000}},
                {"os", {"xp", "vista"}},
                {"flags2", {"hidden", "readOnly"}},
                {"destination", "installFlat"},
                {"startMenu",
                 {{"folders", {"Demo", "#Startup#"}}, {"name", "Demo.lnk"}, {"arguments", "/x"}, {"icon", "app.ico"},
                  {"iconIndex", 3}, {"show", "minimised"}, {"allUsers", true}}},
                {"desktop", {{"name", "Demo.lnk"}, {"arguments", "/d"}, {"icon", "d.ico"}, {"show", "maximised"}}},
                {"run",
                 {{"moment", "finishPage"}, {"wait", true}, {"deleteAfter", true}, {"ask", true},
                  {"afterRestart", true}, {"parameters", "--go"}, {"framework", "2.0"}}}};
  std::vector<FileEntry> e = Files(BuildAndRead({{"product", "Demo"}, {"files", {entry, "app.exe"}}}));
  // The expected word combines the named flags, the raw number 0x100000 passed through unchanged,
  // the bits for the two listed systems, and bits set by the shortcut and run settings.
  EXPECT_EQ(e[0].flags, 0x1u | 0x40 | 0x100000 | 0x40000 | 0x80000 | 0x400000 | 0x2000000 | 0x10000000 |
                            0x20000000 | 0x40000000 | 0x80000000);
  // Besides the two named bits, this packs 1 at bit 0, 2 at bit 2 (0x8) and 3 at bit 20
  // (0x300000).
  EXPECT_EQ(e[0].flags2, 0x800u | 0x1000 | 1 | (2 << 2) | (3 << 20));
  EXPECT_EQ(e[0].destination, 4u);
  EXPECT_EQ(e[0].iconIndex, 3);
  // The strings come in this order: source, start-menu folders joined by ';', then name, arguments
  // and icon, then the desktop's name, arguments and icon, then the run parameters.
  EXPECT_EQ(e[0].strings, (std::vector<std::string>{"app.exe", "Demo;#Startup#", "Demo.lnk", "/x", "app.ico",
                                                   "Demo.lnk", "/d", "d.ico", "--go"}));
  EXPECT_EQ(e[1].flags, 0xFE000u) << "without an OS list an entry is for every Windows version";
}

TEST_F(BuilderFiles, TheUninstallerEntryCarriesTheUninstallerTextsAndTheImageItsOwnRecord) {
  std::vector<std::string> texts;
  for (int i = 0; i < 16; ++i) texts.push_back("text " + std::to_string(i));
  json m = {{"product", "Demo"},
            {"uninstaller", {{"text", "UNINSTALLER IMAGE"}}},
            {"uninstallerTexts", texts},
            {"files", {{{"path", "uninst.exe"}, {"uninstaller", true}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // The uninstaller image goes into its own 5183 record rather than into the entry's data.
  EXPECT_EQ(f.One(5183).content, "UNINSTALLER IMAGE");
  FileEntry e = Files(f).at(0);
  EXPECT_EQ(e.kind, 0x2);
  std::string log = Content(e);
  // The entry's data starts with a 16-bit value checked to be 4660, a zero 16-bit value, and a
  // 32-bit body length.
  EXPECT_EQ(testpkg::U16(log, 0), 4660);
  EXPECT_EQ(testpkg::U16(log, 2), 0);
  uint32_t length = testpkg::U32(log, 4);
  std::string body = log.substr(8, length);
  // The body starts with a 16-bit 1 and the text count, 16.
  EXPECT_EQ(testpkg::U16(body, 0), 1);
  EXPECT_EQ(testpkg::U16(body, 2), 16);
  // Each text is a 16-bit length followed by its bytes; "text 0" advances at by 2 + 6 = 8.
  size_t at = 4;
  for (const std::string& t : texts) {
    EXPECT_EQ(testpkg::U16(body, at), t.size());
    EXPECT_EQ(body.substr(at + 2, t.size()), t);
    at += 2 + t.size();
  }
  EXPECT_EQ(at, body.size());
  // After the body come eight terminator bytes, checked against a fixed value.
  EXPECT_EQ(log.substr(8 + length), std::string("\x7F\x7F\0\0\0\0\0\0", 8)) << "an open terminator";
}

TEST_F(BuilderFiles, DownloadedDataIsPublishedBesideTheSetupFileNotInIt) {
  std::string help = Noise(300, 8);
  Put("help.chm", help);
  Put("a.txt", "a");
  json m = {{"product", "Demo"},
            {"downloadPrefix", "http://example.com/demo/"},
            {"files", {"a.txt", {{"source", "help.chm"}, {"flags", {"download"}}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  std::vector<FileEntry> e = Files(f);
  // The stream holds only the first file's data; the downloaded file adds nothing to it.
  EXPECT_EQ(f.dataSize, e[0].dataLength);
  EXPECT_GE(e[1].dataOffset, f.dataSize) << "a number no data in the stream has";
  // The downloaded entry's dataOffset names the published file, <offset>.bin, in the
  // setup-download folder.
  std::string published = testpkg::ReadFile(Path("out/setup-download/" + std::to_string(e[1].dataOffset) + ".bin"));
  EXPECT_EQ(published.size(), e[1].dataLength);
  EXPECT_EQ(testpkg::DecodeFileData(published, e[1].size), help);
}

TEST_F(BuilderFiles, APatchNamesItsBaseAndIsStoredAsGiven) {
  Put("base.txt", "the base");
  // The patch bytes are kept as given and are not interpreted by this test.
  const std::string patch("\x00\x01\x00\x83\x00\x04\x00Hi!\n", 11);
  json m = {{"product", "Demo"},
            {"languages", {{{"name", "A"}, {"files", {"base.txt"}}},
                           {{"name", "B"},
                            {"files",
                             {"base.txt",
                              {{"path", "hi.txt"},
                               {"patch", {{"data", {{"text", patch}}}, {"base", "BASE.TXT"}, {"baseList", 0},
                                          {"result", {{"text", "Hi!\n"}}}}}}}}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // The patch is the second entry of the second language's list.
  FileEntry p = Files(f, 1).at(1);
  EXPECT_EQ(p.kind, 0x1);
  // The base is named as "BASE.TXT" but matches "base.txt" in list 0, so the match ignores case.
  EXPECT_EQ(p.listNumber, 0) << "the base's list";
  EXPECT_EQ(p.position, 0u) << "the base's position";
  // Size and checksum describe the patch's result, not the patch data.
  EXPECT_EQ(p.size, 4u);
  EXPECT_EQ(p.checksum, testpkg::Checksum("Hi!\n"));
  // The stored bytes equal the patch exactly, with no method byte in front.
  EXPECT_EQ(testpkg::ReadStream(setup(), p.dataOffset, p.dataLength), patch);
}

TEST_F(BuilderFiles, RefusesAPatchWhoseBaseDataLiesInAVolumeAlreadyLeft) {
  Put("base.bin", Noise(1500, 9));
  Put("other.bin", Noise(1500, 10));
  // The patch's base is file 0 of the same list.
  json m = {{"product", "Demo"},
            {"files",
             {"base.bin", "other.bin",
              {{"path", "new.bin"}, {"patch", {{"data", {{"text", "x"}}}, {"base", 0}, {"result", {{"text", "y"}}}}}}}}};
  builder::BuildOptions options;
  // base.bin's data begins in volume 0, which the installer has left by the time it reaches
  // new.bin.
  options.maxVolumeSize = 1000;
  std::string error = Build(m, options);
  EXPECT_NE(error.find("file 2 ('new.bin')"), std::string::npos) << error;
  EXPECT_NE(error.find("starts in volume 0"), std::string::npos) << error;
  // maxVolumeSize 0 writes no continuation volumes.
  options.maxVolumeSize = 0;
  EXPECT_EQ(Build(m, options), "") << "one volume can be read in any order";
}

TEST_F(BuilderFiles, LanguagesHaveTheirOwnListsAndShareIdenticalData) {
  Put("a.txt", Noise(400, 11));
  Put("b.txt", "only in the second language");
  // Language One has no files key and gets the top-level list, while Two has its own.
  json m = {{"product", "Demo"},
            {"files", {"a.txt"}},
            {"languages", {{{"name", "One"}}, {{"name", "Two"}, {"files", {"b.txt", "a.txt"}}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // Each language gets its own 5182 and 5178 pair.
  EXPECT_EQ(f.Types(), (std::vector<uint16_t>{5173, 5176, 5182, 5178, 5182, 5178, 0x7F7F}));
  std::vector<FileEntry> one = Files(f, 0), two = Files(f, 1);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].listNumber, 1);
  EXPECT_EQ(two[1].position, 1u);
  // a.txt in list 1 shares list 0's copy of its data.
  EXPECT_EQ(two[1].dataOffset, one[0].dataOffset);
  // a.txt is counted once.
  EXPECT_EQ(f.dataSize, one[0].dataLength + two[0].dataLength);
}

// A file list that installs an uninstaller gets the built uninstaller program unless the manifest
// names its own; without an uninstaller entry the package carries no image at all.
TEST_F(BuilderFiles, TheBuiltUninstallerIsTheDefaultImage) {
  builder::BuildOptions options;
  // uninstallerPath names the program used when the manifest gives no image of its own.
  options.uninstallerPath = Put("built/vizodiz-uninstall.exe", "THE BUILT UNINSTALLER");
  json m = {{"product", "Demo"}, {"files", {"a.txt", {{"path", "uninst.exe"}, {"uninstaller", true}}}}};
  Put("a.txt", "a");
  EXPECT_EQ(BuildAndRead(m, options).One(5183).content, "THE BUILT UNINSTALLER");

  // The manifest's own image takes precedence over the built one.
  json own = m;
  own["uninstaller"] = {{"text", "the publisher's own"}};
  EXPECT_EQ(BuildAndRead(own, options).One(5183).content, "the publisher's own");

  // Without an uninstaller entry, no 5183 record is written even though a built program is
  // available.
  json noEntry = {{"product", "Demo"}, {"files", {"a.txt"}}};
  EXPECT_TRUE(BuildAndRead(noEntry, options).All(5183).empty());

  // An unreadable built program fails the build, and the error names the path.
  options.uninstallerPath = Path("nowhere/vizodiz-uninstall.exe");
  std::string error = Build(m, options);
  EXPECT_NE(error.find("names no 'uninstaller' program and the built uninstaller"), std::string::npos) << error;
  EXPECT_NE(error.find("nowhere/vizodiz-uninstall.exe' cannot be read"), std::string::npos) << error;
}

// The uninstaller of the win32 build is what an installer takes for ours: a PE file with dialog 109.
TEST_F(BuilderFiles, TheBuiltUninstallerCarriesDialog109) {
  const std::string built = VIZODIZ_BUILT_UNINSTALLER;
  // Skipped when the win32 uninstaller has not been built.
  if (!std::filesystem::exists(built)) GTEST_SKIP() << "no win32 build: " << built;
  builder::BuildOptions options;
  options.uninstallerPath = built;
  Put("a.txt", "a");
  json m = {{"product", "Demo"}, {"files", {"a.txt", {{"path", "uninst.exe"}, {"uninstaller", true}}}}};
  const std::string image = BuildAndRead(m, options).One(5183).content;
  auto readAt = [&image](uint64_t offset, void* buffer, uint32_t size) {
    // Writing the bound as size > image.size() - offset, after checking offset, avoids overflow in
    // offset + size.
    if (offset > image.size() || size > image.size() - offset) return false;
    memcpy(buffer, image.data() + offset, size);
    return true;
  };
  // The image carries dialog 109 but not dialog 112.
  EXPECT_TRUE(sim::FindResourceById(readAt, image.size(), sim::kDialogResource, 109) == sim::ResourceLookup::kFound);
  EXPECT_FALSE(sim::FindResourceById(readAt, image.size(), sim::kDialogResource, 112) == sim::ResourceLookup::kFound) << "not the installer's frame";
}

}  // namespace

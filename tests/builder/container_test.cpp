// The setup file as a whole: stub, padding, signature, record framing, compression envelopes,
// the data section, and what the builder refuses to write over or with.
#include <filesystem>

#include "builder/build_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testpkg::ReadFile;

namespace {

// This manifest has a product name and one file, a.txt, which SetUp writes.
json Minimal() { return {{"product", "Demo"}, {"files", {"a.txt"}}}; }

class BuilderContainer : public BuildTest {
 protected:
  // Each test gets a fresh fixture and folder, so a.txt is written again for every test.
  void SetUp() override { Put("a.txt", "alpha alpha alpha\r\n"); }
};

TEST_F(BuilderContainer, StubIsPaddedAndFollowedBySignatureRecordsAndDataSection) {
  // The signature comes right after the stub, but never before offset 1012.
  for (size_t stubSize : {500u, 1012u, 3000u}) {
    SCOPED_TRACE(stubSize);
    std::string stub = stubBytes().substr(0, stubSize);
    builder::BuildOptions options;
    options.stubPath = Put("small-stub.exe", stub);
    testpkg::SetupFile f = BuildAndRead(Minimal(), options);
    // For example, a 500-byte stub is followed by 512 zero bytes and the signature at 1012, while
    // a 3000-byte stub is followed directly by the signature at 3000.
    size_t expected = std::max<size_t>(stubSize, 1012);
    EXPECT_EQ(f.signatureAt, expected);
    EXPECT_EQ(f.bytes.substr(0, stubSize), stub);
    EXPECT_EQ(f.bytes.substr(stubSize, expected - stubSize), std::string(expected - stubSize, '\0'));
  }
  // Reads the output of the last loop pass, the one built with the 3000-byte stub.
  testpkg::SetupFile f = testpkg::ReadSetupFile(setup());
  // These are the record types in the order they are written, ending with the data section record
  // 0x7F7F.
  EXPECT_EQ(f.Types(), (std::vector<uint16_t>{5173, 5176, 5182, 5178, 0x7F7F}));
  // The data section is the last record, and its length field holds the size of the data rather
  // than a record length.
  const testpkg::Record& data = f.records.back();
  EXPECT_EQ(data.flags, 0);
  EXPECT_EQ(data.length, f.dataSize) << "the data section's length field carries the data size";
  EXPECT_GT(f.dataSize, 1u);
}

TEST_F(BuilderContainer, RecordsAreStoredOrEnvelopedAsAskedWithTheSameContent) {
  json m = Minimal();
  std::map<std::string, std::vector<std::string>> contents;
  // The method numbers 0, 1 and 2 are the values that r.method must report for stored, zlib and
  // bzip2.
  for (auto [name, method] : std::vector<std::pair<std::string, int>>{{"stored", 0}, {"zlib", 1}, {"bzip2", 2}}) {
    SCOPED_TRACE(name);
    m["compression"] = {{"records", name}};
    testpkg::SetupFile f = BuildAndRead(m);
    for (const testpkg::Record& r : f.records) {
      // The data section record is skipped because its framing is not a compressed envelope.
      if (r.type == 0x7F7F) continue;
      // flags is 1 exactly when the record is enveloped, meaning any method other than stored.
      EXPECT_EQ(r.flags, method ? 1 : 0) << r.type;
      EXPECT_EQ(r.method, method) << r.type;
      contents[name].push_back(r.content);
    }
  }
  // The contents are compared after reading, so the envelope must not change the decoded bytes.
  EXPECT_EQ(contents["stored"], contents["zlib"]);
  EXPECT_EQ(contents["stored"], contents["bzip2"]);

  // The per-record keys override the default: the checks below show 5176 stored, 5178 zlib, and
  // 5173 still on bzip2.
  m["compression"] = {{"records", "bzip2"}, {"titleText", "stored"}, {"fileList", "zlib"}};
  testpkg::SetupFile f = BuildAndRead(m);
  EXPECT_EQ(f.One(5176).flags, 0);
  EXPECT_EQ(f.One(5176).content, std::string("Demo\0", 5));
  EXPECT_EQ(f.One(5178).method, 1);
  EXPECT_EQ(f.One(5173).method, 2);
}

TEST_F(BuilderContainer, PreviewRecordIsNeverCompressed) {
  json m = Minimal();
  m["languages"] = {{{"name", "One"}}, {{"name", "Two"}}};
  m["compression"] = {{"records", "bzip2"}};
  m["preview"] = {{"page", "folder"}, {"language", 1}};
  testpkg::SetupFile f = BuildAndRead(m);
  const testpkg::Record& p = f.One(5179);
  EXPECT_EQ(p.flags, 0);
  // The page encodes as 3 in the first little-endian 16-bit value and language 1 in the second.
  EXPECT_EQ(p.content, std::string("\x03\x00\x01\x00", 4));

  // "all" has no language, giving 0xFFFF and a zero language value.
  m["preview"] = {{"page", "all"}};
  EXPECT_EQ(BuildAndRead(m).One(5179).content, std::string("\xFF\xFF\x00\x00", 4));
}

TEST_F(BuilderContainer, RefusesAStubWhereTheInstallerWouldFindTheWrongSignature) {
  const std::string signature("\x77\x77\x67\x54\x29\x48", 6);
  builder::BuildOptions options;

  // A signature before offset 1012 is never searched for, so such a stub is fine.
  std::string early = stubBytes();
  // Offset 600 is below 1012, so this copy of the signature is never searched for and the stub is
  // accepted.
  early.replace(600, 6, signature);
  options.stubPath = Put("early.exe", early);
  EXPECT_EQ(Build(Minimal(), options), "");
  // The package signature is placed directly after the unmodified stub.
  EXPECT_EQ(testpkg::ReadSetupFile(setup()).signatureAt, early.size());

  // A setup file used as the stub already holds a package.
  options.stubPath = setup();
  // A separate output keeps the setup file being used as the stub from also being the target.
  options.outputPath = Path("out/again.exe");
  EXPECT_NE(Build(Minimal(), options).find("already holds a package signature"), std::string::npos);
  std::string inside = stubBytes();
  // Offset 1012 is the first place the installer searches, so a signature there is refused.
  inside.replace(1012, 6, signature);
  options.stubPath = Put("inside.exe", inside);
  EXPECT_NE(Build(Minimal(), options).find("signature (at offset 1012)"), std::string::npos);
  // The refused builds leave no output file behind.
  EXPECT_FALSE(fs::exists(options.outputPath));
}

TEST_F(BuilderContainer, RefusesAStubSoLargeThatTheSignatureWouldBeOutOfReach) {
  // The installer reads up to file offset 2,000,000: the signature must end there at the latest.
  builder::BuildOptions options;
  // The stub ends at 1,999,994, so the six signature bytes end exactly at offset 2,000,000, which
  // is still accepted.
  options.stubPath = Put("large.exe", std::string(2000000 - 6, 'M'));
  EXPECT_EQ(Build(Minimal(), options), "");
  EXPECT_EQ(testpkg::ReadSetupFile(setup()).signatureAt, 2000000u - 6);

  // One more byte would make the signature end at 2,000,001, past the point the installer reads.
  options.stubPath = Put("larger.exe", std::string(2000000 - 5, 'M'));
  options.outputPath = Path("out/too-large.exe");
  EXPECT_NE(Build(Minimal(), options).find("too large"), std::string::npos);
  EXPECT_FALSE(fs::exists(options.outputPath));
}

TEST_F(BuilderContainer, RefusesToWriteOverItsStub) {
  builder::BuildOptions options;
  options.stubPath = Put("stub-copy.exe", stubBytes());
  options.outputPath = options.stubPath;
  EXPECT_NE(Build(Minimal(), options).find("is the stub itself"), std::string::npos);
  // The refused build must leave the stub's bytes untouched.
  EXPECT_EQ(ReadFile(options.stubPath), stubBytes());
}

TEST_F(BuilderContainer, AFailedBuildLeavesNoPartialFilesAndKeepsTheEarlierOutput) {
  // This uses ASSERT because the checks below compare against this earlier output.
  ASSERT_EQ(Build(Minimal()), "");
  const std::string before = ReadFile(setup());

  // Fails before writing: a file is missing.
  json missing = Minimal();
  missing["files"].push_back("missing.txt");
  EXPECT_NE(Build(missing).find("missing.txt"), std::string::npos);
  // A build that fails before writing leaves the earlier setup.exe byte for byte as it was.
  EXPECT_EQ(ReadFile(setup()), before);

  // Fails after the setup file and its volumes are written: the download folder cannot be made.
  Put("b.txt", std::string(5000, 'b'));
  json late = Minimal();
  late["downloadPrefix"] = "http://example.com/";
  // The third entry is a download entry, so the build must create the download folder after
  // writing everything else.
  late["files"] = {"a.txt", "b.txt", {{"source", "a.txt"}, {"path", "c.txt"}, {"flags", {"download"}}}};
  // A plain file at the folder's path makes creating the folder fail.
  Put("out/setup-download", "a file where the folder should go");
  builder::BuildOptions options;
  // 100-byte volumes force continuation volumes to be written before the failure.
  options.maxVolumeSize = 100;
  EXPECT_NE(Build(late, options).find("setup-download"), std::string::npos);
  EXPECT_EQ(ReadFile(setup()), before);
  // Only the old setup file and the blocking file may remain; any volume or other output counts as
  // left behind.
  for (const auto& item : fs::directory_iterator(Path("out")))
    EXPECT_TRUE(item.path().filename() == "setup.exe" || item.path().filename() == "setup-download")
        << "left behind: " << item.path();
}

TEST(BuilderVolumeName, ReplacesTheExtensionOrAppendsOne) {
  struct Case {
    const char* setup;
    unsigned n;
    const char* volume;
  } cases[] = {
      {"dist/setup.exe", 1, "dist/setup.D01"},      {"dist/setup.exe", 7, "dist/setup.D07"},
      {"dist/setup.exe", 99, "dist/setup.D99"},     {"dist/setup.exe", 100, "dist/setup.D100"},
      {"SETUP", 1, "SETUP.D01"},                    {"dist.v2/setup", 1, "dist.v2/setup.D01"},
      {"C:\\dist.v2\\setup", 2, "C:\\dist.v2\\setup.D02"}, {"setup.tar.exe", 1, "setup.tar.D01"},
  };
  // Only the last extension is replaced, and a dot in a folder name is not treated as one. The
  // number has at least two digits, so 7 gives D07 and 100 gives D100.
  for (const Case& c : cases) EXPECT_EQ(builder::VolumeName(c.setup, c.n), c.volume) << c.setup << " " << c.n;
}

}  // namespace

// The records of a setup file as `vizodiz info` walks them: the signature window, record
// framing, compression envelopes, the language each record belongs to, and damage.
#include <gtest/gtest.h>

#include <sstream>

#include "inspect/inspect_test_util.h"
#include "inspect_records.h"
#include "package/format.h"

using namespace inspect;
using namespace inspect_test;

namespace {

// Reads a whole in-memory file; when the caller passes no error string, the message is discarded.
bool Read(const Bytes& file, PackageFile* p, std::string* error = nullptr) {
  std::istringstream in(file);
  std::string e;
  return ReadPackage(in, file.size(), p, error ? error : &e);
}

const Bytes kSignature("\x77\x77\x67\x54\x29\x48", 6);

}  // namespace

TEST(InspectRecords, TheSignatureIsFoundOnlyInsideTheInstallersWindow) {
  struct Case {
    size_t at;
    bool found;
  } cases[] = {{1012, true}, {1011, false}, {500, false}, {1999994, true}, {1999995, false}, {2000000, false}};
  // The signature must start at offset 1012 or later, and its 6 bytes must end by offset
  // 2,000,000: a start of 1999994 ends exactly there and is found, while 1999995 is not. Every
  // miss reports "not a setup package".
  for (const Case& c : cases) {
    Bytes file(c.at, 'M');
    file += kSignature + DataSection("");
    PackageFile p;
    std::string error;
    EXPECT_EQ(Read(file, &p, &error), c.found) << "signature at " << c.at;
    if (c.found) EXPECT_EQ(p.signatureOffset, c.at);
    else EXPECT_NE(error.find("not a setup package"), std::string::npos) << error;
  }
  // The first occurrence wins.
  Bytes twice = Bytes(1100, 'M') + kSignature + DataSection("") + kSignature;
  // Only the first signature is taken; the second, after the data section, is ignored.
  PackageFile p;
  ASSERT_TRUE(Read(twice, &p));
  EXPECT_EQ(p.signatureOffset, 1100u);
}

TEST(InspectRecords, WalksEveryRecordAndDecodesItsContent) {
  Bytes header = EmptySetupHeader();
  Bytes language = LanguageBlockContent(LanguageSpec());
  Bytes files(4, '\0');
  // Records follow the stub and the signature, so the first one starts at 1012 + 6 = 1018. The
  // last argument of Record is the method read back below: 0 stored, 1 zlib and 2 bzip2, as in the
  // envelope test. The record of type 5177 is unknown, so it keeps its method and its 7-byte size
  // but is not decoded.
  Bytes file = StubAndSignature() + Record(kRecordSetupHeader, header, 0) + Record(5177, "unknown", 1) +
               Record(kRecordTitleText, "", 0) + Record(kRecordLanguageBlock, language, 1) +
               Record(kRecordFileList, files, 2) + Record(kRecordIniList, "xy", 0) + DataSection("data");
  PackageFile p;
  ASSERT_TRUE(Read(file, &p));
  EXPECT_TRUE(p.walkProblem.empty()) << p.walkProblem;
  ASSERT_EQ(p.records.size(), 6u);
  EXPECT_EQ(p.records[0].offset, 1018u);
  EXPECT_EQ(p.records[0].type, kRecordSetupHeader);
  EXPECT_EQ(p.records[0].method, 0);
  EXPECT_EQ(p.records[0].content, header);
  EXPECT_FALSE(p.records[1].decoded) << "an unknown record is skipped, as the installer skips it";
  EXPECT_EQ(p.records[1].method, 1);
  EXPECT_EQ(p.records[1].contentSize, 7u);
  EXPECT_EQ(p.records[2].length, 0u);
  EXPECT_EQ(p.records[3].method, 1);
  EXPECT_EQ(p.records[3].content, language);
  EXPECT_EQ(p.records[3].language, 0);
  EXPECT_EQ(p.records[4].method, 2);
  EXPECT_EQ(p.records[4].content, files);
  EXPECT_EQ(p.records[4].language, 0);
  EXPECT_EQ(p.records[5].content, "xy");
  EXPECT_EQ(p.languageCount, 1);
  ASSERT_TRUE(p.hasDataSection);
  EXPECT_EQ(p.dataSize, 4u);
  // The four bytes of "data" and four more bytes run from dataStart to the end of the file.
  EXPECT_EQ(p.dataStart + 4 + 4, file.size());
}

TEST(InspectRecords, RecordsBelongToTheLanguageBlockBeforeThem) {
  Bytes block = LanguageBlockContent(LanguageSpec());
  // The first file list comes before any language block and is flagged. "one" and "two" share
  // language 0, so "two" replaces "one". The empty block between them defines no language, so the
  // block after it is language 1.
  Bytes file = StubAndSignature() + Record(kRecordFileList, "early", 0) + Record(kRecordLanguageBlock, block) +
               Record(kRecordFileList, "one", 0) + Record(kRecordFileList, "two", 0) + Record(kRecordLanguageBlock, "", 0) +
               Record(kRecordLanguageBlock, block) + Record(kRecordFileList, "three", 0) + DataSection("");
  PackageFile p;
  ASSERT_TRUE(Read(file, &p));
  ASSERT_EQ(p.records.size(), 7u);
  EXPECT_NE(p.records[0].problem.find("before any language block"), std::string::npos);
  EXPECT_EQ(p.records[2].language, 0);
  EXPECT_TRUE(p.records[2].replaced) << "a second file list of the same language replaces the first";
  EXPECT_EQ(p.records[3].language, 0);
  EXPECT_FALSE(p.records[3].replaced);
  EXPECT_EQ(p.records[4].language, -1) << "an empty language block is skipped and defines no language";
  EXPECT_EQ(p.records[6].language, 1);
  EXPECT_FALSE(p.records[6].replaced);
  EXPECT_EQ(p.languageCount, 2);
}

TEST(InspectRecords, ASeventeenthLanguageBlockIsDamage) {
  Bytes file = StubAndSignature();
  // Seventeen one-byte blocks: the count stops at 16, and only the seventeenth, record 16, is
  // flagged.
  for (int i = 0; i < 17; ++i) file += Record(kRecordLanguageBlock, "x", 0);
  file += DataSection("");
  PackageFile p;
  ASSERT_TRUE(Read(file, &p));
  EXPECT_EQ(p.languageCount, 16);
  EXPECT_TRUE(p.records[15].problem.empty());
  EXPECT_NE(p.records[16].problem.find("beyond the 16"), std::string::npos);
}

TEST(InspectRecords, TheWalkStopsWhereTheFramingBreaks) {
  // The stub, the signature and a title record of 8 header bytes plus 1 content byte end at offset
  // 1027, so each case breaks there: 3 bytes of a record header, a record cut 2 bytes into its
  // 3-byte content, or a data section cut 2 bytes into the size field that sits 8 bytes in, at
  // 1035.
  Bytes good = StubAndSignature() + Record(kRecordTitleText, "T", 0);
  struct Case {
    const char* name;
    Bytes file;
    size_t records;
    std::string problem;
  } cases[] = {
      {"no data section", good, 1, "the file ends at offset 1027, before the data section"},
      {"header cut", good + "\x81\x14\x00", 1, "the record header at offset 1027 is cut off by the end of the file"},
      {"payload past the end", good + Record(kRecordTitleText, "abc", 0).substr(0, 10), 2,
       "the records end at the damaged record at offset 1027"},
      {"data size cut", good + DataSection("").substr(0, 10), 1,
       "the data section's size field at offset 1035 is cut off by the end of the file"},
  };
  for (const Case& c : cases) {
    PackageFile p;
    // The file is still read: the walk notes where it stopped instead of failing, and no data
    // section is found.
    ASSERT_TRUE(Read(c.file, &p)) << c.name;
    EXPECT_FALSE(p.hasDataSection) << c.name;
    EXPECT_EQ(p.records.size(), c.records) << c.name;
    EXPECT_EQ(p.walkProblem, c.problem) << c.name;
  }
  PackageFile p;
  // The cut record is kept with its own problem, which names the end of the file at 1027 + 10 =
  // 1037.
  ASSERT_TRUE(Read(good + Record(kRecordTitleText, "abc", 0).substr(0, 10), &p));
  EXPECT_EQ(p.records[1].problem, "its length of 3 bytes runs past the end of the file at offset 1037");
}

TEST(InspectRecords, ThePreviewRecordIsReadAsStoredWhateverItsFlags) {
  Bytes preview;
  PutU16(preview, 0xFFFF);
  PutU16(preview, 1);
  Bytes record = Record(kRecordPreview, preview, 0);
  // Byte 2 of the record header holds the flags; marking the preview as compressed must not change
  // how it is read.
  record[2] = 1;  // flags: compressed
  PackageFile p;
  ASSERT_TRUE(Read(StubAndSignature() + record + DataSection(""), &p));
  ASSERT_EQ(p.records.size(), 1u);
  EXPECT_TRUE(p.records[0].decoded);
  EXPECT_EQ(p.records[0].content, preview);
}

TEST(InspectEnvelope, DecompressesExactlyTheDeclaredSize) {
  Bytes content = "hello, packed world";
  // An envelope is a u32 declared size, one method byte, then the stream.
  auto envelope = [](uint32_t size, int method, const Bytes& stream) {
    Bytes b;
    PutU32(b, size);
    b.push_back(static_cast<char>(method));
    return b + stream;
  };
  // The content is 19 bytes, so the cases below declare 18, 20 and 19 around it.
  const uint32_t n = static_cast<uint32_t>(content.size());
  struct Case {
    const char* name;
    Bytes payload;
    std::string problem;  // empty: decodes to content
  } cases[] = {
      {"zlib", envelope(n, 1, Zlib(content)), ""},
      {"bzip2", envelope(n, 2, Bzip2(content)), ""},
      {"empty stream of nothing", envelope(0, 1, Zlib("")), ""},
      {"too short", Bytes("\x05\x00\x00\x00", 4), "its compression envelope holds 4 byte(s), fewer than the 5 of its size and method"},
      {"unknown method", envelope(n, 3, Zlib(content)), "unknown compression method 3"},
      {"zlib longer than declared", envelope(n - 1, 1, Zlib(content)), "its stream holds more than the declared 18 bytes"},
      {"bzip2 longer than declared", envelope(n - 1, 2, Bzip2(content)), "its stream holds more than the declared 18 bytes"},
      {"zlib shorter than declared", envelope(n + 1, 1, Zlib(content)), "its stream gives 19 bytes, not the declared 20"},
      {"a huge declared size", envelope(0xFFFFFFFF, 2, Bzip2(content)), "its stream gives 19 bytes, not the declared 4294967295"},
      {"zlib cut short", envelope(n, 1, Zlib(content).substr(0, 8)), "?"},
      {"bzip2 cut short", envelope(n, 2, Bzip2(content).substr(0, 30)), "?"},
      {"garbage", envelope(n, 1, "not a zlib stream at all"), "?"},
  };
  for (const Case& c : cases) {
    Bytes out;
    std::string problem;
    bool ok = UnpackEnvelope(c.payload, &out, &problem);
    if (c.problem.empty()) {
      EXPECT_TRUE(ok) << c.name << ": " << problem;
      EXPECT_EQ(out, c.name == std::string("empty stream of nothing") ? "" : content) << c.name;
    } else {
      EXPECT_FALSE(ok) << c.name;
      // A problem of "?" only requires some message, whatever its wording.
      if (c.problem != "?") EXPECT_EQ(problem, c.problem) << c.name;
      else EXPECT_FALSE(problem.empty()) << c.name;
    }
  }
}

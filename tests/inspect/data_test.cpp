// The data section and the continuation volumes found beside a setup file, and file entries
// whose data lies beyond what was found.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "inspect/inspect_test_util.h"
#include "inspect_data.h"

using namespace inspect;
using namespace inspect_test;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder under /tmp, removed with the fixture; the helpers build the setup
// file, its volumes and the package record that ShowDataSection reads.
class InspectData : public ::testing::Test {
 protected:
  InspectData() {
    char pattern[] = "/tmp/vizodiz-inspect-XXXXXX";
    // mkdtemp fills in the XXXXXX of the local array in place, and folder_ keeps a copy of the
    // path it made.
    folder_ = mkdtemp(pattern);
  }
  ~InspectData() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Put(const std::string& name, const Bytes& content) {
    fs::path p = fs::path(folder_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // A volume: u32 declared data size, then the bytes it really holds.
  Bytes Volume(uint32_t declared, size_t holds) {
    Bytes b;
    PutU32(b, declared);
    // Volume(5, 3) is the four-byte size 5 followed by only 3 data bytes, a volume cut short.
    return b + Bytes(holds, 'd');
  }
  // The setup file's data section: data size 100 at data start 2000; file size as given.
  PackageFile Package(uint64_t fileSize) {
    PackageFile p;
    p.hasDataSection = true;
    p.dataSectionOffset = 1992;
    p.dataSectionLength = 100;
    p.dataStart = 2000;
    p.dataSize = 100;
    // The tests expect four bytes past the data's end to count as neither data nor surplus: 2104
    // holds the data exactly, 2050 gives 46 of 100 bytes, 2110 gives 6 bytes following.
    p.fileSize = fileSize;
    return p;
  }
  std::string folder_;
};

FileSummary Entry(const std::string& path, uint32_t flags, uint32_t offset, uint32_t length) {
  FileSummary f;
  f.path = path;
  f.flags = flags;
  f.dataOffset = offset;
  f.dataLength = length;
  return f;
}

}  // namespace

TEST_F(InspectData, VolumesFollowTheSetupFileAndEntriesMustLieInTheStream) {
  std::string setup = Put("setup.exe", "");
  Put("setup.D01", Volume(10, 10));
  Put("SETUP.d02", Volume(5, 3));  // names are compared as Windows compares them
  Put("setup.D04", Volume(7, 7));  // after a missing volume 3: never reached
  // in.txt ends exactly at the stream's 115 bytes and past.txt at 116; the downloaded (0x200000),
  // folder-only (0x200) and empty entries are expected not to be checked against the stream.
  FileLists lists = {{0,
                      {Entry("in.txt", 0, 100, 15), Entry("past.txt", 0, 110, 6), Entry("down.txt", 0x200000, 500, 9),
                       Entry("folder", 0x200, 900, 1), Entry("empty.txt", 0, 200, 0)}}};
  Report r;
  ShowDataSection(Package(2104), setup, false, lists, r);
  // The stream is 100 own bytes, 10 from volume 1 and the 5 volume 2 declares though it holds 3;
  // the two problems are that short volume and past.txt.
  EXPECT_EQ(r.problems(), 2) << r.text();
  EXPECT_TRUE(Shows(r, "setup.D01                 10 bytes of data from stream offset 100"));
  EXPECT_TRUE(Shows(r, "SETUP.d02                 5 bytes of data from stream offset 110"));
  EXPECT_TRUE(Shows(r, "DAMAGED: volume 2 holds 3 of its 5 data bytes"));
  EXPECT_FALSE(Shows(r, "setup.D04"));
  EXPECT_TRUE(Shows(r, "data stream               115 bytes"));
  EXPECT_TRUE(Shows(r, "DAMAGED: language 0, file entry 1 (\"past.txt\"): its data at offset 110, 6 bytes, runs past "
                       "the 115 bytes of the data stream found"));
}

TEST_F(InspectData, TheSetupFilesOwnDataAndItsLengthField) {
  std::string setup = Put("folder.with.dots/SETUP", "");
  Put("folder.with.dots/SETUP.D01", Volume(1, 1));
  PackageFile p = Package(2050);  // 46 of the 100 data bytes
  // A length field that disagrees with the data size of 100 is noted but not counted as a problem.
  p.dataSectionLength = 7;
  Report shortData;
  ShowDataSection(p, setup, false, {}, shortData);
  EXPECT_EQ(shortData.problems(), 1);
  EXPECT_TRUE(Shows(shortData, "DAMAGED: the setup file holds 46 of the data section's 100 bytes"));
  EXPECT_TRUE(Shows(shortData, "its record header's length field says 7; the installer reads the data size instead"));
  // The volume is found beside a setup file without an extension, in a folder whose name has dots.
  EXPECT_TRUE(Shows(shortData, "SETUP.D01"));

  Report preview;
  // With the preview flag set, neither the short setup data nor an entry past the stream is
  // reported.
  ShowDataSection(Package(2050), setup, true, {{0, {Entry("a", 0, 0, 500)}}}, preview);
  EXPECT_EQ(preview.problems(), 0) << "a preview package needs no file data\n" << preview.text();

  Report extra;
  ShowDataSection(Package(2110), setup, false, {}, extra);
  EXPECT_EQ(extra.problems(), 0);
  EXPECT_TRUE(Shows(extra, "6 byte(s) follow the data, not read by the installer"));

  // A default PackageFile has no data section; its walkProblem is quoted in the report.
  PackageFile none;
  none.walkProblem = "the file ends at offset 1500, before the data section";
  Report missing;
  ShowDataSection(none, setup, false, {}, missing);
  EXPECT_TRUE(Shows(missing, "DAMAGED: there is no data section: the file ends at offset 1500"));
}

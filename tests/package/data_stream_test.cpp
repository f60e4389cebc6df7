// The file data stream across volumes, with missing volumes, damaged data and empty files.
#include <gtest/gtest.h>

#include "common/checksum.h"
#include "common/file_helpers.h"
#include "common/run_state.h"
#include "install/install_status.h"
#include "package/data_stream.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "scenario/sim_machine.h"
#include "startup/installer_session.h"

namespace {

// Builds a language block whose group 7 holds 36 messages; only the title, the cancel question and
// the disk prompt are filled, and the last two are the texts the disk-request test expects to see.
LanguageSpec Texts() {
  LanguageSpec s;
  std::vector<std::string> messages(36);
  messages[0] = "Demo Setup";
  messages[13] = "Are you sure you want to cancel?";
  messages[28] = "Please insert disk number %d.";
  s.groups.resize(8);
  s.groups[7] = messages;
  return s;
}

// Deterministic pseudo-random bytes from a linear congruential generator: every seventh byte (i =
// 0, 7, 14, …) takes the full range 0–255 and the rest only 0–15, so the data compresses but not
// to nothing.
Bytes Pattern(size_t n, int seed) {
  Bytes b(n, '\0');
  uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    b[i] = static_cast<char>((x >> 16) % (i % 7 == 0 ? 256 : 16));
  }
  return b;
}

// One file's data made of an already compressed stream: the method byte, then the stream.
Bytes WithMethod(int method, const Bytes& stream) { return Bytes(1, static_cast<char>(method)) + stream; }

// 64 MiB of zeros compressed with the method: tens of kilobytes or less. Made once.
const Bytes& Bomb(int method) {
  // Static, so the two 64 MiB (67,108,864-byte) inputs are compressed once per test run and shared
  // by every case.
  static const Bytes zlib = CompressedZeros(64ull << 20, 1), bzip2 = CompressedZeros(64ull << 20, 2);
  return method == 1 ? zlib : bzip2;
}

// One entry's data: its offset in the stream, the stored length (method byte plus stream) and the
// content it must unpack to.
struct Piece {
  uint32_t offset, length;
  Bytes content;
};

// Each test writes a package onto the simulated machine, loads it and reads entries back through
// the global stream state.
class DataStreamTest : public ::testing::Test {
 protected:
  // Writes setup at path with data section `first` and the volumes after it.
  void WritePackage(const std::string& path, const Bytes& first, const std::vector<Bytes>& volumes) {
    // The setup program holds the stub and signature, two records and the data section with the
    // first part of the stream.
    machine.WriteFile(path, StubAndSignature() + Record(5173, EmptySetupHeader()) +
                                Record(5182, LanguageBlockContent(Texts())) + DataSection(first));
    // The extension is cut only when the last dot comes after the last backslash, so
    // "C:\my.disk\SETUP" keeps its whole path as base while "C:\dist\setup.exe" becomes
    // "C:\dist\setup".
    std::string base = path.substr(0, path.rfind('.') == std::string::npos || path.rfind('.') < path.rfind('\\')
                                          ? path.size()
                                          : path.rfind('.'));
    for (size_t i = 0; i < volumes.size(); ++i) {
      Bytes v;
      // Each volume file begins with the 32-bit length of the data it holds.
      PutU32(v, static_cast<uint32_t>(volumes[i].size()));
      char ext[8];
      // Volumes are numbered from 1 with two digits: .D01, .D02 and so on.
      snprintf(ext, sizeof ext, ".D%02zu", i + 1);
      machine.WriteFile(base + ext, v + volumes[i]);
    }
    // Global installer state is reset so each LoadInstallerPackage starts clean, even when a test
    // writes several packages.
    ResetInstallerState();
    sim::Current().programPath = path;
    strcpy(g_text.setupProgramPath, path.c_str());
  }

  // Positions the stream and unpacks one piece into C:\out\name, writing at most declared
  // bytes (by default more than any case holds); returns the unpack result.
  int Extract(const Piece& p, const std::string& name, uint64_t* size, uint32_t* sum, uint32_t declared = 0xFFFFFFFFu) {
    int32_t status = SeekData(p.offset);
    // A seek failure is returned as 100 plus its status, which keeps it from being read as one of
    // the unpack results.
    if (status) return 100 + status;
    std::string target = "C:\\out\\" + name;
    machine.WriteFile(target, "");
    plat::FileHandle out = CreateAlways(target.c_str());
    // The unpacker receives the stream's volume handle by address, through this local copy.
    plat::FileHandle in = g_stream.volume;
    int r = UnpackToFile(out, &in, p.length, declared, size, sum);
    CloseFile(out);
    return r;
  }

  TestMachine machine;
};

TEST_F(DataStreamTest, FilesSplitAcrossAVolumeBoundaryComeOutWhole) {
  Bytes a = Pattern(5000, 1), b = Pattern(70000, 2), c = Pattern(3000, 3);
  Bytes da = FileData(a, 1), db = FileData(b, 2), dc = FileData(c, 1);
  // b starts 10 bytes before the end of the setup program's data and goes on in volume 1.
  Bytes stream = da + db + dc;
  // cut1 leaves b's first 10 bytes in the setup program, volume 1 holds the next 40 and volume 2
  // the rest, so b spans all three files.
  size_t cut1 = da.size() + 10, cut2 = cut1 + 40;
  WritePackage("C:\\dist\\setup.exe", stream.substr(0, cut1),
               {stream.substr(cut1, cut2 - cut1), stream.substr(cut2)});
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  ASSERT_TRUE(OpenDataStream());
  Piece pieces[] = {{0, static_cast<uint32_t>(da.size()), a},
                    {static_cast<uint32_t>(da.size()), static_cast<uint32_t>(db.size()), b},
                    {static_cast<uint32_t>(da.size() + db.size()), static_cast<uint32_t>(dc.size()), c}};
  int n = 0;
  for (const Piece& p : pieces) {
    uint64_t size = 0;
    uint32_t sum = 0;
    std::string name = "file" + std::to_string(n++);
    ASSERT_EQ(Extract(p, name, &size, &sum), kUnpackOk) << name;
    EXPECT_EQ(size, p.content.size());
    EXPECT_EQ(sum, RotateAddChecksum(0, p.content.data(), p.content.size()));
    EXPECT_EQ(machine.ReadFile("C:\\out\\" + name), p.content);
  }
  // After the last piece the stream sits in volume 2, with cut1 + 40 = cut2 bytes counted in
  // earlier files and nothing left.
  EXPECT_EQ(g_stream.volumeNumber, 2u);
  EXPECT_EQ(g_stream.earlierBytes, cut2);
  EXPECT_EQ(g_stream.remaining, 0u);
  CloseDataStream();
}

TEST_F(DataStreamTest, MissingVolumeFromTheMediumIsStatus18NamingIt) {
  Bytes a = FileData(Pattern(100, 4));
  // Only the first 20 bytes stay in the setup program, and no volume file is written.
  WritePackage("C:\\dist\\setup.exe", a.substr(0, 20), {});
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  ASSERT_TRUE(OpenDataStream());
  // Offset 25 lies past the setup program's 20 bytes, so the seek needs setup.D01, which is
  // absent; the status subject names that volume.
  EXPECT_EQ(StatusFromStream(SeekData(25)), kStatusUnreadable);
  EXPECT_EQ(g_run.installStatus, kStatusUnreadable);
  EXPECT_STREQ(g_text.statusSubject, "C:\\dist\\setup.D01");

  // A read that needs the missing volume fails as a read failure: status 18 again.
  WritePackage("C:\\dist\\setup.exe", a.substr(0, 20), {});
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  ASSERT_TRUE(OpenDataStream());
  uint64_t size;
  uint32_t sum;
  // Reading the whole entry from offset 0 runs out after the 20 bytes that are present.
  EXPECT_EQ(Extract({0, static_cast<uint32_t>(a.size()), ""}, "x", &size, &sum), kUnpackReadFailed);
  EXPECT_EQ(StatusFromUnpack(kUnpackReadFailed, "x.dat", "C:\\out\\x"), kStatusUnreadable);
  // For a read failure the subject is the entry name given first, not the target path.
  EXPECT_STREQ(g_text.statusSubject, "x.dat");
}

TEST_F(DataStreamTest, VolumeNamesReplaceOnlyTheFilesExtension) {
  struct {
    const char* setup;
    const char* volume;
  } cases[] = {{"C:\\dist\\SETUP", "C:\\dist\\SETUP.D01"},
               {"C:\\my.disk\\SETUP", "C:\\my.disk\\SETUP.D01"},
               {"C:\\dist\\setup.exe", "C:\\dist\\setup.D01"}};
  for (const auto& c : cases) {
    Bytes a = FileData(Pattern(300, 5));
    // Only 7 bytes stay in the setup program, so the extraction must open volume 1, and
    // packagePath then holds that volume's name.
    WritePackage(c.setup, a.substr(0, 7), {a.substr(7)});
    ASSERT_EQ(LoadInstallerPackage(), kLoadOk) << c.setup;
    ASSERT_TRUE(OpenDataStream());
    uint64_t size;
    uint32_t sum;
    EXPECT_EQ(Extract({0, static_cast<uint32_t>(a.size()), ""}, "v", &size, &sum), kUnpackOk) << c.setup;
    EXPECT_STREQ(g_text.packagePath, c.volume);
    CloseDataStream();
  }
}

TEST_F(DataStreamTest, FromATemporaryCopyTheUserIsAskedForTheDisk) {
  Bytes a = FileData(Pattern(100, 6));
  WritePackage("C:\\Temp\\_inst1.exe", a.substr(0, 20), {});
  // With the program running as a temporary copy, a missing volume leads to a disk prompt rather
  // than an immediate failure.
  g_options.temporaryCopy = true;
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  ASSERT_TRUE(OpenDataStream());
  // OK retries; Cancel then No asks again; Cancel then Yes gives up.
  sim::SetUserActions({"answer ok", "answer cancel", "answer no", "answer cancel", "answer yes"});
  // The prompt asks for disk 2 because the setup program itself counts as disk 1.
  EXPECT_EQ(StatusFromStream(SeekData(25)), kStatusCancelled);
  EXPECT_EQ(g_run.installStatus, kStatusCancelled);
  EXPECT_TRUE(g_run.cancelled);
  EXPECT_EQ(g_run.pageResult, kPageResultCancel);
  auto events = machine.Events();
  std::vector<std::string> seen;
  for (const auto& e : events) seen.push_back(e["text"].get<std::string>() + " -> " + e["answer"].get<std::string>());
  std::vector<std::string> expected = {
      "Please insert disk number 2. -> ok",       "Please insert disk number 2. -> cancel",
      "Are you sure you want to cancel? -> no",   "Please insert disk number 2. -> cancel",
      "Are you sure you want to cancel? -> yes"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(events[0]["type"], 0x41);
  EXPECT_EQ(events[2]["type"], 0x24);
}

TEST_F(DataStreamTest, DamagedAndEmptyData) {
  Bytes good = FileData(Pattern(20000, 8), 1);
  Bytes damaged = good;
  // Eight bytes in the middle of the zlib data are XORed with 0x5A.
  for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 8; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  Bytes badBzip = FileData(Pattern(20000, 9), 2);
  badBzip[badBzip.size() / 2] ^= 0x20;
  // A method byte with no stream after it stands for an empty file: zero bytes, checksum 0.
  Bytes empty(1, '\x01');
  Bytes unknownMethod = good;
  // The method byte becomes 7, which is neither 1 nor 2.
  unknownMethod[0] = 7;
  Bytes stream = damaged + empty + badBzip + unknownMethod;
  WritePackage("C:\\setup.exe", stream, {});
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  ASSERT_TRUE(OpenDataStream());
  // Both start at 99, so the empty case proves they are set to 0 and not left alone.
  uint64_t size = 99;
  uint32_t sum = 99;
  uint32_t at = 0;
  EXPECT_EQ(Extract({at, static_cast<uint32_t>(damaged.size()), ""}, "d", &size, &sum), kUnpackDataError);
  // The detail code's high byte gives the stage, 0x11 for zlib into a file; the bzip2 case below
  // reports 0x21.
  EXPECT_EQ(g_stream.detailCode >> 8, 0x11);
  EXPECT_EQ(StatusFromUnpack(kUnpackDataError, "d.bin", "C:\\out\\d"), kStatusInvalidData);
  // Pieces lie back to back, so each offset advances by the previous piece's stored length.
  at += static_cast<uint32_t>(damaged.size());
  EXPECT_EQ(Extract({at, 1, ""}, "e", &size, &sum), kUnpackOk);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(sum, 0u);
  EXPECT_EQ(machine.ReadFile("C:\\out\\e"), "");
  at += 1;
  EXPECT_EQ(Extract({at, static_cast<uint32_t>(badBzip.size()), ""}, "b", &size, &sum), kUnpackDataError);
  EXPECT_EQ(g_stream.detailCode >> 8, 0x21);
  at += static_cast<uint32_t>(badBzip.size());
  EXPECT_EQ(Extract({at, static_cast<uint32_t>(unknownMethod.size()), ""}, "u", &size, &sum), kUnpackDataError);
  CloseDataStream();
}

TEST_F(DataStreamTest, TruncatedStreamIsADataError) {
  for (int method : {1, 2}) {
    Bytes whole = FileData(Pattern(30000, 10), method);
    // The last 30 bytes, with the stream's end, are dropped; both decoders must report the missing
    // end as a data error.
    Bytes cut = whole.substr(0, whole.size() - 30);
    WritePackage("C:\\setup.exe", cut, {});
    ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
    ASSERT_TRUE(OpenDataStream());
    uint64_t size;
    uint32_t sum;
    EXPECT_EQ(Extract({0, static_cast<uint32_t>(cut.size()), ""}, "t", &size, &sum), kUnpackDataError) << method;
    CloseDataStream();
  }
}

// However much a stream holds, no more than the entry's declared size reaches the file: a
// stream that holds more is damaged (detail code stage and 0x80), and is found out before a
// byte past the declared size is written. One that holds less is written whole: the
// installation loop compares sizes and asks.
TEST_F(DataStreamTest, NoStreamWritesMoreThanItsDeclaredSize) {
  const Bytes content = Pattern(40000, 13), twoBlocks = Pattern(65536, 14);
  struct Case {
    const char* name;
    Bytes data;  // method byte and stream
    uint32_t declared;
    uint16_t detail;  // 0: the stream is written; else the data error's detail code
    Bytes written;    // what a stream that is written leaves in the file
  };
  const std::vector<Case> cases = {
      {"zlib bomb: 64 MiB of zeros declared as 100 bytes", WithMethod(1, Bomb(1)), 100, 0x1180, ""},
      {"bzip2 bomb: 64 MiB of zeros declared as 100 bytes", WithMethod(2, Bomb(2)), 100, 0x2180, ""},
      // A 32-bit count of the bytes written would wrap to 100, and the checksum of zeros is 0.
      {"zlib, 2^32 + 100 zeros declared as 100 bytes", WithMethod(1, CompressedZeros((1ull << 32) + 100, 1)), 100,
       0x1180, ""},
      {"zlib, exactly the declared size", FileData(content, 1), 40000, 0, content},
      {"bzip2, exactly the declared size", FileData(content, 2), 40000, 0, content},
      {"zlib, exactly two output blocks", FileData(twoBlocks, 1), 65536, 0, twoBlocks},
      {"zlib, one byte longer", FileData(content + "x", 1), 40000, 0x1180, ""},
      {"bzip2, one byte longer", FileData(content + "x", 2), 40000, 0x2180, ""},
      {"zlib, one byte longer than two output blocks", FileData(twoBlocks + "x", 1), 65536, 0x1180, ""},
      {"zlib, one byte shorter", FileData(content.substr(1), 1), 40000, 0, content.substr(1)},
      {"bzip2, one byte shorter", FileData(content.substr(1), 2), 40000, 0, content.substr(1)},
      {"one byte declared as empty", FileData("x", 1), 0, 0x1180, ""},
      {"empty, declared as empty", FileData("", 2), 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePackage("C:\\setup.exe", c.data, {});
    ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
    ASSERT_TRUE(OpenDataStream());
    // Cleared so that a code left from an earlier case cannot satisfy this case's check.
    g_stream.detailCode = 0;
    uint64_t size = 99;
    uint32_t sum = 99;
    int result = Extract({0, static_cast<uint32_t>(c.data.size()), ""}, "f", &size, &sum, c.declared);
    const Bytes onDisk = machine.ReadFile("C:\\out\\f");
    // These limits hold for every case, whether the stream is written or refused.
    EXPECT_LE(onDisk.size(), c.declared);
    EXPECT_LE(size, c.declared);
    if (c.detail) {
      EXPECT_EQ(result, kUnpackDataError);
      EXPECT_EQ(g_stream.detailCode, c.detail);
      EXPECT_EQ(StatusFromUnpack(result, "f.bin", "C:\\out\\f"), kStatusInvalidData);
    } else {
      EXPECT_EQ(result, kUnpackOk);
      EXPECT_EQ(onDisk, c.written);
      EXPECT_EQ(size, c.written.size());
      EXPECT_EQ(sum, RotateAddChecksum(0, c.written.data(), c.written.size()));
    }
    CloseDataStream();
  }
}

// A record decompressed into memory has room for exactly its size: a stream that holds more or
// less is a data error, and nothing is written past the room.
TEST_F(DataStreamTest, RecordsIntoMemoryHoldExactlyTheirSize) {
  const Bytes content = Pattern(5000, 15);
  for (int method : {1, 2}) {
    // Into memory the stage is 0x31 for zlib and 0x41 for bzip2, with low byte 0x80 when the
    // stream holds more than the room.
    const uint16_t longer = method == 1 ? 0x3180 : 0x4180;
    struct Case {
      const char* name;
      Bytes data;
      uint32_t size;
      int result;
      uint16_t detail;  // for data errors: the whole code, or only the stage when the low byte is 0
    };
    // A shorter stream shares only the stage byte with the longer one; its low byte must differ
    // from kDetailLongerThanSize.
    const std::vector<Case> cases = {
        {"exactly its size", FileData(content, method), 5000, kUnpackOk, 0},
        {"one byte longer", FileData(content + "x", method), 5000, kUnpackDataError, longer},
        {"one byte shorter", FileData(content.substr(1), method), 5000, kUnpackDataError,
         static_cast<uint16_t>(longer & 0xFF00)},
        {"64 MiB of zeros for 100 bytes", WithMethod(method, Bomb(method)), 100, kUnpackDataError, longer},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (method == 1 ? ", zlib" : ", bzip2"));
      machine.WriteFile("C:\\record.bin", c.data);
      plat::FileHandle in = OpenExisting("C:\\record.bin", kOpenRead);
      ASSERT_NE(in, plat::InvalidFile());
      // The byte after the room is preset to 0x5A, so any write past the room changes it.
      std::vector<uint8_t> room(c.size + 1, 0x5A);  // one guard byte past the room
      g_stream.detailCode = 0;
      EXPECT_EQ(UnpackToMemory(room.data(), &in, c.size, static_cast<uint32_t>(c.data.size())), c.result);
      CloseFile(in);
      EXPECT_EQ(room[c.size], 0x5A) << "nothing past the room";
      if (c.result == kUnpackOk) {
        EXPECT_EQ(Bytes(room.begin(), room.end() - 1), content);
      } else if (c.detail & 0xFF) {
        EXPECT_EQ(g_stream.detailCode, c.detail);
      } else {
        EXPECT_EQ(g_stream.detailCode & 0xFF00, c.detail);
        EXPECT_NE(g_stream.detailCode & 0xFF, kDetailLongerThanSize);
      }
    }
  }
}

TEST_F(DataStreamTest, FirstReadPumpsMessagesAtOnceThenEvery4096Bytes) {
  Bytes content = Pattern(50000, 11);
  Bytes a = FileData(content, 1);
  WritePackage("C:\\setup.exe", a, {});
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  // Resetting the stream restarts the message-pump countdown from 0.
  ResetDataStream();  // a fresh countdown, as at the start of an installation
  ASSERT_TRUE(OpenDataStream());
  uint64_t before = sim::Current().messagePumps;
  plat::FileHandle in = g_stream.volume;
  char byte;
  // Since the countdown starts at 0, the first 1-byte read pumps at once; the next 4000 bytes do
  // not, and the 200 after them carry the count past 4096 and pump again.
  ASSERT_EQ(ReadData(&in, &byte, 1), 0);
  EXPECT_EQ(sim::Current().messagePumps, before + 1) << "the countdown starts at 0";
  char buffer[4096];
  ASSERT_EQ(ReadData(&in, buffer, 4000), 0);
  EXPECT_EQ(sim::Current().messagePumps, before + 1);
  ASSERT_EQ(ReadData(&in, buffer, 200), 0);
  EXPECT_EQ(sim::Current().messagePumps, before + 2);
  CloseDataStream();
}

TEST_F(DataStreamTest, WriteFailureAndOpenFailure) {
  Bytes a = FileData(Pattern(1000, 12));
  WritePackage("C:\\setup.exe", a, {});
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  ASSERT_TRUE(OpenDataStream());
  ASSERT_EQ(SeekData(0), 0);
  machine.WriteFile("C:\\out\\r", "");
  // The target is opened only for reading, so the first write fails and the unpacker returns
  // kUnpackWriteFailed; size and checksum pointers may be null.
  plat::FileHandle readOnly = OpenExisting("C:\\out\\r", kOpenRead);
  plat::FileHandle in = g_stream.volume;
  EXPECT_EQ(UnpackToFile(readOnly, &in, static_cast<uint32_t>(a.size()), 1000, nullptr, nullptr), kUnpackWriteFailed);
  CloseFile(readOnly);
  // For a write failure the subject is the target path, unlike a read failure, which names the
  // entry.
  EXPECT_EQ(StatusFromUnpack(kUnpackWriteFailed, "r.bin", "C:\\out\\r"), kStatusCannotWrite);
  EXPECT_STREQ(g_text.statusSubject, "C:\\out\\r");
  CloseDataStream();

  // With the program path pointing at a missing file, OpenDataStream fails but still leaves that
  // path in packagePath for the caller's message.
  strcpy(g_text.setupProgramPath, "C:\\gone.exe");
  EXPECT_FALSE(OpenDataStream());
  EXPECT_STREQ(g_text.packagePath, "C:\\gone.exe") << "the caller's status subject";
}

}  // namespace

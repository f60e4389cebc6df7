// Patches applied by the installer's ApplyPatch on a simulated machine: hand-written patches for
// every command and offset form, damaged patches, and the builder's encoder against the
// installer's decoder over random edits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "builder/compression.h"
#include "builder/patch_encoder.h"
#include "common/checksum.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/patch.h"
#include "package/data_stream.h"
#include "platform/files.h"
#include "scenario/sim_machine.h"

namespace {

// The base lies under its temporary name. ApplyPatch writes the rebuilt file under that name with
// ".$AA" added, and kOutput is the name outputLeft checks for. kDestination is copied into
// sharedPath, and statuses 18 and 21 name it as their subject.
constexpr char kBase[] = "C:\\Work\\tool.exe.$$A";
constexpr char kOutput[] = "C:\\Work\\tool.exe.$$A.$AA";
constexpr char kPatchFile[] = "C:\\Work\\patch.dat";
constexpr char kDestination[] = "C:\\Work\\tool.exe";

// Each int is narrowed to one char, so values 0 to 255 give exactly those bytes.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// alphabet limits each byte to 0..alphabet-1. With 4, the data repeat a lot, which gives the
// encoder many matches to find.
std::string Random(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() % alphabet);
  return s;
}

// A stored block: flags (u16 length), the length and the content; an empty one is three bytes.
std::string Stored(const std::string& content) {
  // The length is written low byte first, then high byte. Content longer than 65535 bytes does not
  // fit the two bytes.
  return Bytes({0, static_cast<int>(content.size() & 0xFF), static_cast<int>(content.size() >> 8)}) + content;
}

// A block with u32 length and u32 packed length, compressed with the method (1 zlib, 2 bzip2).
std::string Packed(int method, const std::string& content) {
  // Method 1 selects zlib and any other value selects bzip2. The block is a flag byte, then the
  // unpacked length and the packed length as little-endian u32 values, then the packed bytes.
  std::string packed = builder::EncodeFileData(method == 1 ? builder::Compression::kZlib : builder::Compression::kBzip2,
                                               content);
  auto u32 = [](size_t v) {
    return Bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
                  static_cast<int>(v >> 24)});
  };
  return Bytes({1 | 2 | 4}) + u32(content.size()) + u32(packed.size()) + packed;
}

// The result of one ApplyPatch call, captured after the call together with the global status and
// subject it left behind.
struct Outcome {
  bool applied = false;
  int32_t status = 0;
  std::string subject;
  std::string base;         // the base file afterwards ("(missing)" when gone)
  bool outputLeft = false;  // a ".$AA" file remains
};

class Patching : public ::testing::Test {
 protected:
  // Runs before every test, so the status, data stream and paths set by one test do not leak into
  // the next.
  Patching() {
    SetUserPort(nullptr);  // nobody answers: a data error is not kept
    ResetRunState();
    ResetDataStream();
    // The copy is bounded by the buffer's size. The destination path is what statuses 18 and 21
    // report as their subject.
    CopyText(g_text.sharedPath, kDestination, sizeof g_text.sharedPath);
    CopyText(g_text.packagePath, "C:\\setup.exe", sizeof g_text.packagePath);
  }

  // Applies data (the patch entry's data) to base with the installer's ApplyPatch, the patch
  // read from a file of its own; the entry's size and checksum are those of expected.
  Outcome Apply(const std::string& base, const std::string& data, const std::string& expected,
                uint32_t progressStart = 0, uint32_t progressEnd = 0) {
    // Size and checksum are taken from the bytes the patch should give, using RotateAddChecksum
    // from 0. A patch that rebuilds anything else therefore fails the final check with status 21.
    return ApplyAs(base, data, static_cast<uint32_t>(expected.size()),
                   RotateAddChecksum(0, expected.data(), expected.size()), progressStart, progressEnd);
  }

  Outcome ApplyAs(const std::string& base, const std::string& data, uint32_t size, uint32_t checksum,
                  uint32_t progressStart = 0, uint32_t progressEnd = 0) {
    // Base and patch are rewritten on every call, so looped cases never see an earlier base. Other
    // files, such as leftover output names, stay in place.
    machine.WriteFile(kBase, base);
    machine.WriteFile(kPatchFile, data);
    // The entry is zeroed, and every string is set to "" so none is null. strings[0] is the name
    // that status 31 reports as its subject.
    FileEntry e = {};
    for (const char*& s : e.strings) s = "";
    e.strings[0] = "tool.exe";
    e.size = size;
    e.checksum = checksum;
    // dataLength bounds how much of the patch file ApplyPatch may read. The "block longer than the
    // entry's data" case depends on this.
    e.dataLength = static_cast<uint32_t>(data.size());
    // Cleared so that the status and subject recorded below come only from this call.
    g_run.installStatus = 0;
    g_text.statusSubject[0] = 0;
    plat::FileHandle source = OpenExisting(kPatchFile, kOpenRead);
    EXPECT_NE(source, plat::InvalidFile());
    Outcome o;
    o.applied = ApplyPatch(e, kBase, &source, progressStart, progressEnd);
    CloseFile(source);
    o.status = g_run.installStatus;
    o.subject = g_text.statusSubject;
    // On success the cases compare this to the expected bytes, so a successful ApplyPatch leaves
    // the rebuilt file under the base's name.
    o.base = FileExists(kBase) ? machine.ReadFile(kBase) : "(missing)";
    o.outputLeft = FileExists(kOutput);
    return o;
  }

  TestMachine machine;
};

// Every command and every offset form, each against the bytes it must give.
TEST_F(Patching, EveryCommandAndOffsetFormRebuildsItsBytes) {
  const std::string small = "0123456789abcdefghijklmnopqrstuvwxyz";
  // The escape case reads 2 bytes at 0x100000 + 16416 = 1,064,992, so the base must hold more than
  // 1,064,994 bytes.
  const std::string big = Random(1300000, 7);  // room for every offset form
  // The longest long copy is 0xFFFF + 129 = 65,664 bytes, taken from offset 1, so 65,665 bytes are
  // needed.
  const std::string longCopy = Random(70000, 8);
  struct Case {
    const char* name;
    std::string base, control, literals, expected;
  };
  // Copy offsets are relative to where the previous copy ended. In the mixed case, 0x80 (offset 0)
  // after copying "012" continues at "3". In the repeat case, 0xBC after copying "0123" goes back
  // 4 to "0".
  const std::vector<Case> cases = {
      {"literals only (0x80-0x9F); the base is not read", "", Bytes({0x82, 0x80}), "xyzw", "xyzw"},
      {"a short copy (0x01-0x7F) with a one-byte offset", small, Bytes({0x03, 0x82}), "", "2345"},
      {"the longest one-byte command copies 128 bytes", big, Bytes({0x7F, 0x80}), "", big.substr(0, 128)},
      {"a long copy (0x00 and u16) copies n + 129 bytes", big, Bytes({0x00, 0x05, 0x00, 0x80}), "", big.substr(0, 134)},
      {"a long copy longer than the copy buffer", longCopy, Bytes({0x00, 0xFF, 0xFF, 0x81}), "", longCopy.substr(1, 65664)},
      {"literals and a copy in one command (0xA0-0xFF)", small, Bytes({0xA1, 0x80, 0xC0, 0x80, 0xE1, 0x80}), "abcdef",
       "a012" + std::string("bc") + "34" + "def" + "567"},
      {"a negative one-byte offset repeats what was copied", small, Bytes({0x03, 0x80, 0x03, 0xBC}), "", "01230123"},
      {"the smallest positive two-byte offset is 32", small, Bytes({0x01, 0x00, 0x00}), "", small.substr(32, 2)},
      {"a two-byte offset counts in 15 bits", big, Bytes({0x01, 0x3F, 0xFF}), "", big.substr(32 + 0x3FFF, 2)},
      {"a negative two-byte offset is biased by -32", big, Bytes({0x01, 0x00, 0x10, 0x01, 0x7F, 0xFF}), "",
       big.substr(48, 2) + big.substr(50 - 33, 2)},
      {"the largest negative two-byte offset", big, Bytes({0x01, 0x3F, 0xFF, 0x01, 0x40, 0x00}), "",
       big.substr(16415, 2) + big.substr(16417 - 16416, 2)},
      {"a three-byte offset is biased by 16,416", big, Bytes({0x01, 0xC0, 0x00, 0x05}), "", big.substr(16421, 2)},
      {"a negative three-byte offset", big, Bytes({0x01, 0xC1, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF}), "",
       big.substr(16416 + 65536, 2) + big.substr(16416 + 65536 + 2 - 16417, 2)},
      {"the escape: four more bytes, most significant first, biased", big,
       Bytes({0x01, 0xD0, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}), "", big.substr(0x100000 + 16416, 2)},
      {"a negative escape jumps back", big,
       Bytes({0x01, 0xD0, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0xD0, 0x00, 0x00, 0xFF, 0xEF, 0xFF, 0xFE}), "",
       big.substr(0x100000 + 16416, 2) + big.substr(0, 2)},  // -0x100002 - 16,416 goes back to 0
      {"copies alone, with an empty literal block", small, Bytes({0x02, 0x8A, 0x02, 0xBA}), "",
       small.substr(10, 3) + small.substr(13 - 6, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Control and literals each go into a stored block of their own, in that order.
    Outcome o = Apply(c.base, Stored(c.control) + Stored(c.literals), c.expected);
    EXPECT_TRUE(o.applied) << o.status << " " << o.subject;
    EXPECT_EQ(o.base, c.expected);
    EXPECT_FALSE(o.outputLeft);
  }
}

TEST_F(Patching, CompressedBlocksWithLongLengthsAreUnpacked) {
  const std::string base = Random(5000, 3);
  // 0x9F takes 32 literals. 0x00 followed by a zero u16 is a long copy of 0 + 129 bytes at offset
  // 0x80, which is 0. A second 0x9F then takes 32 more literals, giving expected.
  const std::string control = Bytes({0x9F}) + Bytes({0x00, 0x00, 0x00, 0x80}) + std::string(1, '\x9F');
  const std::string literals = std::string(32, 'L') + std::string(32, 'M');
  const std::string expected = std::string(32, 'L') + base.substr(0, 129) + std::string(32, 'M');
  // 1 packs both blocks with zlib and 2 with bzip2, following Packed.
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    Outcome o = Apply(base, Packed(method, control) + Packed(method, literals), expected);
    EXPECT_TRUE(o.applied) << o.status;
    EXPECT_EQ(o.base, expected);
  }
}

// A damaged patch stops with its status; the output is removed and the base is left for the
// installation loop to delete.
TEST_F(Patching, DamagedPatchesStopWithTheirStatusAndLeaveNoOutput) {
  const std::string base = "0123456789";
  struct Case {
    const char* name;
    std::string data;
    int32_t status;
    std::string subject;
  };
  // Failures are grouped by status. 18 is a copy outside the base, naming the destination. 19 is
  // literals running out, naming the output file. 31 is data cut short or malformed, naming the
  // entry.
  const std::vector<Case> cases = {
      {"a copy past the end of the base", Stored(Bytes({0x0F, 0x80})) + Stored(""), 18, kDestination},
      {"a copy that starts past the end of the base", Stored(Bytes({0x01, 0x00, 0x00})) + Stored(""), 18, kDestination},
      {"an escape pointing before the file", Stored(Bytes({0x01, 0xD0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF})) + Stored(""),
       18, kDestination},
      {"a negative offset before the file", Stored(Bytes({0x01, 0xBF})) + Stored(""), 18, kDestination},
      {"the literal block runs out", Stored(Bytes({0x83})) + Stored("ab"), 19, kOutput},
      {"no literal block at all", Stored(Bytes({0x80})) + Stored(""), 19, kOutput},
      {"a command cut off before its offset", Stored(Bytes({0x01})) + Stored(""), 31, "tool.exe"},
      {"a long copy cut off in its length", Stored(Bytes({0x00, 0x01})) + Stored(""), 31, "tool.exe"},
      {"an escape cut off", Stored(Bytes({0x01, 0xD0, 0x00, 0x00, 0x01})) + Stored(""), 31, "tool.exe"},
      {"a block longer than the entry's data", Bytes({0, 0x10, 0}) + "abc", 31, "tool.exe"},
      {"a u32 length of 4 GB", Bytes({2, 0xFF, 0xFF, 0xFF, 0xFF}) + "abc", 31, "tool.exe"},
      {"a packed length longer than the data", Bytes({1, 4, 0, 0x40, 0}) + "abc", 31, "tool.exe"},
      {"a packed length of 0", Bytes({1, 4, 0, 0, 0}), 31, "tool.exe"},
      {"a compressed block that is not", Bytes({1, 4, 0, 5, 0, 1, 'j', 'u', 'n', 'k'}) + Stored(""), 31, "tool.exe"},
      {"the data end before the literal block", Stored(Bytes({0x01, 0x80})), 31, "tool.exe"},
      {"more bytes than the entry's size", Stored(Bytes({0x03, 0x80, 0x03, 0xBC})) + Stored(""), 31, "tool.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry's size is 6 and its checksum 0. Only the last case gets as far as producing bytes,
    // rebuilding 8 of them, more than the size allows; every other case fails before the size
    // matters.
    Outcome o = ApplyAs(base, c.data, 6, 0);
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.subject, c.subject);
    EXPECT_EQ(o.base, base) << "the base stays for the loop to delete";
    EXPECT_FALSE(o.outputLeft);
  }
}

TEST_F(Patching, AWrongSizeOrChecksumIsADataErrorUnlessAccepted) {
  const std::string base = "0123456789";
  const std::string data = Stored(Bytes({0x03, 0x80})) + Stored("");  // gives "0123"
  // The 4-byte size matches "0123" but 12345 is not its checksum, so only the checksum differs.
  Outcome o = ApplyAs(base, data, 4, 12345);
  EXPECT_FALSE(o.applied);
  EXPECT_EQ(o.status, 21);
  EXPECT_EQ(o.subject, kDestination);
  EXPECT_EQ(o.base, base);
  EXPECT_FALSE(o.outputLeft);

  // The checksum is right but the size is 5, so a size mismatch alone also gives status 21.
  o = ApplyAs(base, data, 5, RotateAddChecksum(0, "0123", 4));  // shorter than the entry says
  EXPECT_EQ(o.status, 21);

  // With acceptDataErrors set, the same mismatch passes, and "0123" replaces the base.
  g_options.acceptDataErrors = true;
  o = ApplyAs(base, data, 4, 12345);
  EXPECT_TRUE(o.applied);
  EXPECT_EQ(o.base, "0123");
}

TEST_F(Patching, FilesThatCannotBeOpenedOrCreated) {
  // A patch of one literal with no copy, which gives "x".
  const std::string data = Stored(Bytes({0x80})) + Stored("x");
  // No base file: status 16 naming it, even for a patch of literals only.
  machine.WriteFile(kPatchFile, data);
  FileEntry e = {};
  for (const char*& s : e.strings) s = "";
  e.size = 1;
  e.checksum = 'x';
  e.dataLength = static_cast<uint32_t>(data.size());
  plat::FileHandle source = OpenExisting(kPatchFile, kOpenRead);
  // Status 16 comes even though this patch never copies from the base, so the base is opened
  // before any command is read.
  EXPECT_FALSE(ApplyPatch(e, "C:\\Work\\absent.$$A", &source, 0, 0));
  CloseFile(source);
  EXPECT_EQ(g_run.installStatus, 16);
  EXPECT_STREQ(g_text.statusSubject, "C:\\Work\\absent.$$A");

  // An output name in use is passed over; a folder under every name up to Z: status 17.
  machine.WriteFile(kOutput, "earlier");
  // kOutput already holds "earlier". ApplyPatch writes under another name, leaves that file
  // unchanged, and still succeeds.
  Outcome o = Apply("base", data, "x");
  EXPECT_TRUE(o.applied);
  EXPECT_EQ(o.base, "x");
  EXPECT_EQ(machine.ReadFile(kOutput), "earlier");
  // sizeof kOutput - 2 drops the final 'A' and the terminator, so this creates the names ending in
  // B through Z. Together with kOutput, every name from A to Z is taken.
  for (char last = 'B'; last <= 'Z'; ++last)
    CloseFile(CreateAlways((std::string(kOutput, sizeof kOutput - 2) + last).c_str()));
  o = Apply("base", data, "x");
  EXPECT_FALSE(o.applied);
  // With no free output name, the call fails with 17 and the base keeps its content.
  EXPECT_EQ(o.status, 17);
  EXPECT_EQ(o.base, "base");
}

// Global because the port takes capture-less lambdas. It collects every value passed to the port's
// second member.
std::vector<uint32_t> g_progress;
// Only the second member records anything. The others are null or do nothing.
const UserPort kProgressPort = {nullptr, [](uint32_t p) { g_progress.push_back(p); }, nullptr, [](bool) {}, nullptr};

TEST_F(Patching, ProgressRunsOverTheGivenRange) {
  const std::string base = Random(100000, 4);
  g_progress.clear();
  // Installed only around this Apply, and reset to null right after, so no other call reports into
  // g_progress.
  SetUserPort(&kProgressPort);
  // 100 copies of the first 864 bytes: each goes back to the start of the base.
  std::string control;
  for (int i = 0; i < 100; ++i) {
    control += Bytes({0x00, 0xDF, 0x02});  // 0x2DF + 129 = 864 bytes
    control += i == 0 ? Bytes({0x80}) : Bytes({0x7C, 0xC0});  // 0; -864: the two-byte form of -832, minus 32
  }
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += base.substr(0, 864);
  // Progress should run from 10 to 60 while the 86,400 output bytes are written.
  Outcome o = Apply(base, Stored(control) + Stored(""), expected, 10, 60);
  SetUserPort(nullptr);
  EXPECT_TRUE(o.applied) << o.status;
  EXPECT_EQ(o.base, expected);
  ASSERT_FALSE(g_progress.empty());
  EXPECT_EQ(g_progress.back(), 60u);
  // Values must rise strictly, start at 10 or more, and end at exactly 60.
  for (size_t i = 1; i < g_progress.size(); ++i) EXPECT_GT(g_progress[i], g_progress[i - 1]);
  EXPECT_GE(g_progress.front(), 10u);
}

// The encoder's patches, applied by the installer, give the new file back.
TEST_F(Patching, EncodedPatchesRebuildTheNewFile) {
  // A 4-byte alphabet gives text with many short repeats.
  const std::string text = Random(40000, 11, 4);
  // far is 2,340,000 bytes. Swapping its first and last 70,000 bytes needs copies more than 2 MB
  // apart.
  const std::string far = Random(70000, 12) + Random(2200000, 13) + Random(70000, 14);
  struct Case {
    const char* name;
    std::string oldContent, newContent;
  };
  const std::vector<Case> cases = {
      {"both empty", "", ""},
      {"from nothing", "", "new file"},
      {"to nothing", "old file", ""},
      {"the same file", text, text},
      {"a small change in the middle", text, text.substr(0, 20000) + "CHANGED" + text.substr(20007)},
      {"halves swapped", text, text.substr(20000) + text.substr(0, 20000)},
      {"one part repeated many times", text, text.substr(100, 5000) + text.substr(100, 5000) + text.substr(100, 5000)},
      {"ranges more than 2 MB apart swap places (the escape form)", far,
       far.substr(far.size() - 70000) + far.substr(70000, far.size() - 140000) + far.substr(0, 70000)},
      {"a copy longer than a command reaches", far, far.substr(1000, 200000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = builder::EncodePatch(c.oldContent, c.newContent);
    Outcome o = Apply(c.oldContent, data, c.newContent);
    EXPECT_TRUE(o.applied) << o.status;
    EXPECT_TRUE(o.base == c.newContent) << "the rebuilt file differs";
  }
  // A copy of the whole file takes a few bytes, whatever its size.
  EXPECT_LT(builder::EncodePatch(far, far).size(), 40u);
}

// Random files changed by random edits (insertions, deletions, moves, repeats, changed bytes):
// the encoder's patch rebuilds each, and is much smaller than the new file when the edits are few.
TEST_F(Patching, RandomEditsRoundTrip) {
  // A fixed seed makes all 60 rounds the same on every run.
  std::mt19937 rng(20261213);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // The size may be 0, so empty old files are also tried.
    const size_t size = rng() % 30000;
    const int alphabet = round % 3 == 0 ? 4 : 256;
    const std::string oldContent = Random(size, rng(), alphabet);
    std::string s = oldContent;
    size_t inserted = 0;
    const int edits = 1 + rng() % 8;
    for (int k = 0; k < edits; ++k) {
      // at may equal s.size(). substr and erase then clamp n to what is left, so a piece may be
      // shorter than n or empty.
      size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
      size_t n = 1 + rng() % 300;
      switch (rng() % 5) {
        case 0: {  // insertion
          std::string added = Random(n, rng(), alphabet);
          s.insert(at, added);
          inserted += n;
          break;
        }
        case 1:  // deletion
          s.erase(at, n);
          break;
        case 2: {  // a move
          std::string piece = s.substr(at, n);
          // Erases piece.size() rather than n, because substr may have returned fewer bytes.
          s.erase(at, piece.size());
          s.insert(s.empty() ? 0 : rng() % (s.size() + 1), piece);
          break;
        }
        case 3: {  // a repeat
          std::string piece = s.substr(at, n);
          s.insert(s.empty() ? 0 : rng() % (s.size() + 1), piece);
          break;
        }
        default:  // changed bytes
          // Changes n % 16 bytes at most, and none when that is 0 or at is the end.
          for (size_t i = at; i < at + n % 16 && i < s.size(); ++i) s[i] = static_cast<char>(rng());
      }
    }
    std::string data = builder::EncodePatch(oldContent, s);
    Outcome o = Apply(oldContent, data, s);
    ASSERT_TRUE(o.applied) << o.status;
    ASSERT_TRUE(o.base == s) << "the rebuilt file differs";
    // The bound is checked only for full-byte data over 10,000 bytes. Inserted bytes must travel
    // as literals, and each edit is allowed 60 more bytes, plus 64 for the whole patch.
    if (alphabet == 256 && s.size() > 10000)
      EXPECT_LT(data.size(), inserted + 60 * static_cast<size_t>(edits) + 64) << "size " << s.size();
  }
}

}  // namespace

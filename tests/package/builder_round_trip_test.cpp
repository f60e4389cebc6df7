// What the builder writes, the installer loads: the example manifests built (with and without
// continuation volumes), loaded by the loader and every file decompressed through the data
// stream, each checked against the entry's size and checksum and against its source file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "builder/builder.h"
#include "common/checksum.h"
#include "common/file_helpers.h"
#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/settings.h"
#include "platform/sim/paths.h"
#include "scenario/sim_machine.h"
#include "startup/installer_session.h"

namespace fs = std::filesystem;

namespace {

// Example manifests and the source files they name live here; the extraction loop below also
// searches this tree for files whose names match extracted entries.
const fs::path kExamples = fs::path(VIZODIZ_SOURCE_DIR) / "docs" / "examples";

// Reads a host file whole in binary mode; a file that cannot be opened gives an empty string.
std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each case pairs an example manifest's name with a maximum volume size, where 0 lets all data
// stay in one file and any other value asks the builder to split it.
class BuilderRoundTrip : public ::testing::TestWithParam<std::tuple<const char*, uint64_t>> {};

TEST_P(BuilderRoundTrip, LoadsAndExtractsWhatWasBuilt) {
  auto [name, volumeSize] = GetParam();
  TestMachine machine;
  fs::path drive = sim::Current().drives[0].folder;
  fs::create_directories(drive / "dist");
  // The builder takes this 1500-byte run of 'M' as the stub program placed in front of the
  // package.
  std::ofstream(drive / "stub.bin", std::ios::binary) << std::string(1500, 'M');

  nlohmann::json manifest;
  std::ifstream(kExamples / (std::string(name) + ".json")) >> manifest;
  builder::BuildOptions options;
  options.stubPath = (drive / "stub.bin").string();
  options.outputPath = (drive / "dist" / "setup.exe").string();
  options.maxVolumeSize = volumeSize;
  options.downloadFolder = (drive / "downloads").string();
  std::string error;
  builder::BuildResult built;
  ASSERT_TRUE(builder::BuildPackage(manifest, kExamples.string(), options, &error, &built)) << error;
  // Only a nonzero volume size is checked for splitting, since with 0 a single output file is the
  // expected result.
  if (volumeSize) EXPECT_GT(built.files.size(), 1u) << "the data was split into volumes";

  // The loader finds the package through both the simulated program path and
  // g_text.setupProgramPath, so both must name the setup.exe just built.
  sim::Current().programPath = "C:\\dist\\setup.exe";
  strcpy(g_text.setupProgramPath, "C:\\dist\\setup.exe");
  g_startup.screenWidth = 1024;
  g_startup.screenHeight = 768;
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  // A manifest without a "languages" array is expected to load as exactly one language.
  int languages = manifest.contains("languages") ? static_cast<int>(manifest["languages"].size()) : 1;
  ASSERT_EQ(g_package.languageCount, languages);

  int extracted = 0;
  for (int l = 0; l < g_package.languageCount; ++l) {
    ActivateLanguage(l);
    // Each language gets a fresh stream, so a walk never starts in a volume that an earlier
    // language's walk left open.
    ResetDataStream();
    ASSERT_TRUE(OpenDataStream());
    FileListWalk walk;
    BeginFileList(g_package.fileLists[l], &walk);
    FileEntry e;
    while (NextEntry(&walk, &e)) {
      // Entries with no stored bytes, patch entries and download entries have nothing to unpack
      // from the stream, so they are skipped.
      if (e.dataLength == 0 || (e.kind & entry::kPatchEntry) || (e.flags & entry_flag::kDownload)) continue;
      // The stream only moves forward through volumes, so data in a volume already passed is
      // reached by reopening from the start.
      if (e.dataOffset < g_stream.earlierBytes) {  // shared data in a volume already left
        ResetDataStream();
        ASSERT_TRUE(OpenDataStream());
      }
      ASSERT_EQ(SeekData(e.dataOffset), 0) << e.strings[0];
      // Targets are numbered per language and per entry, so two entries with the same name never
      // overwrite each other.
      std::string target = "C:\\out\\" + std::to_string(l) + "\\" + std::to_string(extracted++);
      ASSERT_EQ(sim::CreateFolders(target.substr(0, target.rfind('\\'))), 0u);
      plat::FileHandle out = CreateAlways(target.c_str());
      plat::FileHandle in = g_stream.volume;
      uint64_t size = 0;
      uint32_t sum = 0;
      ASSERT_EQ(UnpackToFile(out, &in, e.dataLength, e.size, &size, &sum), kUnpackOk) << e.strings[0];
      CloseFile(out);
      EXPECT_EQ(size, e.size) << e.strings[0];
      EXPECT_EQ(sum, e.checksum) << e.strings[0];
      std::string content = machine.ReadFile(target);
      // Recomputing the checksum from the file on disk checks what was written, not only the sum
      // the unpacker reports.
      EXPECT_EQ(RotateAddChecksum(0, content.data(), content.size()), e.checksum);
      // Where the entry's file name is one of the example sources, the content is that file's.
      std::string base = e.strings[0];
      // find_last_of gives npos for a name with no backslash, and npos + 1 wraps to 0, so such a
      // name stays whole.
      base = base.substr(base.find_last_of('\\') + 1);
      // Every example file with this base name is compared, so an entry whose name matches several
      // sources must equal each of them.
      for (const auto& source : fs::recursive_directory_iterator(kExamples))
        if (source.path().filename() == base) EXPECT_EQ(content, ReadHost(source.path())) << base;
    }
    EXPECT_EQ(walk.left, 0u);  // every entry the count names was read
    CloseDataStream();
  }
  EXPECT_GT(extracted, 0);
  FreePackage();
}

// Volume sizes of 200 and 7 bytes are small enough to force the data across several volumes.
INSTANTIATE_TEST_SUITE_P(Examples, BuilderRoundTrip,
                         ::testing::Values(std::make_tuple("minimal", uint64_t{0}),
                                           std::make_tuple("complete", uint64_t{0}),
                                           std::make_tuple("complete", uint64_t{200}),
                                           std::make_tuple("minimal", uint64_t{7})));

}  // namespace

// Packages from the builder, loaded by the installer's own loader and read through its data
// stream on a simulated machine.
#include <filesystem>

#include "builder/build_fixture.h"
#include "common/file_helpers.h"
#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/loader.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "scenario/sim_machine.h"
#include "startup/installer_session.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The path of the setup program on the simulated machine. Volumes are named from it with
// builder::VolumeName.
const char kSetup[] = "C:\\dist\\setup.exe";

class BuilderLoaderRoundTrip : public BuildTest {
 protected:
  // Frees whatever the loader put in the global package state, so the next test does not see it.
  void TearDown() override { FreePackage(); }

  // Copies the setup file and its volumes onto the machine and loads it there.
  bool Load() {
    // Volumes are copied from number 1 upward until the first missing one. A gap in the numbering
    // stops the copy.
    machine.WriteFile(kSetup, testpkg::ReadFile(setup()));
    for (unsigned n = 1; fs::exists(builder::VolumeName(setup(), n)); ++n)
      machine.WriteFile(builder::VolumeName(kSetup, n), testpkg::ReadFile(builder::VolumeName(setup(), n)));
    // Installer globals are reset first, then the program path and a 1024x768 screen are set. The
    // screen size is what the background choice later depends on.
    ResetInstallerState();
    sim::Current().programPath = kSetup;
    strcpy(g_text.setupProgramPath, kSetup);
    g_startup.screenWidth = 1024;
    g_startup.screenHeight = 768;
    // Counts as success only when the loader returns kLoadOk.
    return LoadInstallerPackage() == kLoadOk;
  }

  // The active file list, decompressed by the installer's data stream.
  std::vector<std::string> Unpack(int language) {
    // The language's file list is parsed by the test parser, which gives each entry's offset,
    // stored length, size and checksum.
    const Block& list = g_package.fileLists[language];
    std::vector<testpkg::FileEntry> entries =
        testpkg::ParseFileList(std::string(reinterpret_cast<const char*>(list.data), list.size));
    std::vector<std::string> out;
    EXPECT_TRUE(OpenDataStream());
    for (size_t i = 0; i < entries.size(); ++i) {
      // SeekData returns 0 on success. Each entry is reached by seeking to its offset, not by
      // reading the entries one after another.
      EXPECT_EQ(SeekData(entries[i].dataOffset), 0);
      std::string target = "C:\\out\\" + std::to_string(i);
      machine.WriteFile(target, "");
      plat::FileHandle file = CreateAlways(target.c_str());
      uint64_t size = 0;
      uint32_t sum = 0;
      // UnpackToFile takes the volume handle by pointer and may replace it. The handle it leaves
      // is stored back in g_stream so that CloseDataStream and the next seek see it.
      plat::FileHandle in = g_stream.volume;
      EXPECT_EQ(UnpackToFile(file, &in, entries[i].dataLength, entries[i].size, &size, &sum), kUnpackOk) << i;
      g_stream.volume = in;
      CloseFile(file);
      // The size and checksum computed while unpacking must match what the file list records for
      // the entry.
      EXPECT_EQ(size, entries[i].size) << i;
      EXPECT_EQ(sum, entries[i].checksum) << i;
      out.push_back(machine.ReadFile(target));
    }
    CloseDataStream();
    return out;
  }

  TestMachine machine;
};

TEST_F(BuilderLoaderRoundTrip, DefaultPackageLoadsWithItsTextsPagesAndFiles) {
  Put("readme.txt", "Read me first.\r\n");
  Put("bin/app.exe", std::string(20000, 'x') + "end");
  ASSERT_EQ(Build({{"product", "Demo"}, {"files", {"readme.txt", "bin/app.exe"}}}), "");
  ASSERT_TRUE(Load());
  EXPECT_EQ(g_package.languageCount, 1);
  EXPECT_STREQ(g_package.languages[0].productName, "Demo");
  EXPECT_STREQ(g_package.languages[0].defaultFolder, "#Program Files#\\Demo");
  // The page list ends with the byte 0xFF.
  const uint8_t order[] = {0, 3, 4, 5, 6, 13, 0xFF};
  EXPECT_EQ(memcmp(g_package.languages[0].pageOrder, order, sizeof order), 0);
  // Each page named in the order before 13 must have a page record.
  for (int t : {0, 3, 4, 5, 6}) EXPECT_NE(g_package.header.pageRecords[t], nullptr) << t;
  EXPECT_STREQ(GetString(7, 0), "Demo Install Program");
  EXPECT_STREQ(GetString(8, 2), "E&xit");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_package.titleText.data)), "Demo");
  EXPECT_EQ(Unpack(0), (std::vector<std::string>{"Read me first.\r\n", std::string(20000, 'x') + "end"}));
}

TEST_F(BuilderLoaderRoundTrip, VolumesLanguagesAndEveryRecordKindLoad) {
  std::string big;
  // A fixed linear congruential sequence keeps only the top byte of each step. The 12000 bytes are
  // the same in every run, and with maxVolumeSize 4000 the package spills into a second volume, as
  // checked below.
  uint32_t x = 12345;
  for (int i = 0; i < 12000; ++i) {
    x = x * 1103515245u + 12345u;
    big.push_back(static_cast<char>(x >> 24));
  }
  Put("big.bin", big);
  Put("small.txt", "small");
  Put("pic.bmp", TinyBmp(4, 4));
  json m = {{"product", "Demo"},
            {"compression", {{"records", "bzip2"}, {"files", "bzip2"}}},
            {"pictures", {"pic.bmp"}},
            {"backgrounds", {{{"source", "pic.bmp"}, {"width", 800}, {"height", 600}},
                             {{"source", "pic.bmp"}, {"width", 1024}, {"height", 1024}}}},
            {"title", {{"text", "Demo!"}}},
            {"uninstaller", {{"text", "uninstaller image"}}},
            {"flags", {"registerUninstall"}},
            {"ini", {{{"file", "f.ini"}, {"section", "s"}, {"key", "k"}, {"value", "v"}}}},
            {"registry", {{{"root", "HKCU"}, {"key", "K"}, {"data", "d"}}}},
            {"fileEdits", {{{"file", "f.txt"}, {"text", "t"}, {"append", true}}}},
            {"files", {"small.txt", "big.bin", {{"path", "uninst.exe"}, {"uninstaller", true}}}},
            {"languages", {{{"name", "One"}}, {{"name", "Two"}, {"files", {"big.bin"}}, {"defaultFolder", "C:\\Two"}, {"ini", nullptr}}}}};
  builder::BuildOptions options;
  options.maxVolumeSize = 4000;
  ASSERT_EQ(Build(m, options), "");
  ASSERT_TRUE(fs::exists(builder::VolumeName(setup(), 2)));
  ASSERT_TRUE(Load());
  EXPECT_EQ(g_package.languageCount, 2);
  EXPECT_STREQ(g_package.languages[1].defaultFolder, "C:\\Two");
  EXPECT_NE(g_package.pictureTable.data, nullptr);
  EXPECT_NE(g_package.backgroundPicture.data, nullptr) << "the 1024x1024 picture is chosen on a 1024x768 screen";
  EXPECT_EQ(g_package.backgroundPicture.size, TinyBmp(4, 4).size());
  EXPECT_NE(g_package.titleStyle.data, nullptr);
  // 17 is the length of the text "uninstaller image" given in the manifest.
  EXPECT_EQ(g_package.uninstallerImage.size, 17u);
  EXPECT_NE(g_package.iniLists[0].data, nullptr);
  EXPECT_NE(g_package.registryLists[0].data, nullptr);
  EXPECT_NE(g_package.fileEditLists[0].data, nullptr);
  EXPECT_NE(g_package.uninstallData[0].data, nullptr);
  EXPECT_EQ(g_package.iniLists[1].data, nullptr) << "the second language has no INI list";
  EXPECT_EQ(g_package.registryLists[1].size, g_package.registryLists[0].size) << "but shares the registry list";
  // Language one gets small.txt, big.bin and the uninstaller file, in manifest order. Language two
  // lists only big.bin.
  std::vector<std::string> one = Unpack(0);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[0], "small");
  EXPECT_EQ(one[1], big);
  EXPECT_EQ(testpkg::U16(one[2], 0), 4660) << "the uninstaller's text record";
  EXPECT_EQ(Unpack(1), std::vector<std::string>{big});
}

}  // namespace

// The manifest examples of the documentation build.
#include <filesystem>

#include "builder/build_fixture.h"

namespace fs = std::filesystem;

namespace {

// The example manifests are read from the source tree's docs/examples folder.
const std::string kExamples = fs::path(VIZODIZ_SOURCE_DIR) / "docs" / "examples";

class BuilderExamples : public BuildTest {
 protected:
  testpkg::SetupFile BuildExample(const std::string& name) {
    nlohmann::json manifest = nlohmann::json::parse(testpkg::ReadFile(kExamples + "/" + name));
    builder::BuildOptions options;
    options.stubPath = stub();
    options.outputPath = setup();
    std::string error;
    // kExamples is the base folder, so the manifest's relative sources resolve against the
    // examples, while the output still goes to the test folder. The error names the example.
    if (!builder::BuildPackage(manifest, kExamples, options, &error)) throw std::runtime_error(name + ": " + error);
    return testpkg::ReadSetupFile(setup());
  }
};

TEST_F(BuilderExamples, MinimalExampleBuildsWithTheDefaults) {
  testpkg::SetupFile f = BuildExample("minimal.json");
  EXPECT_EQ(f.Types(), (std::vector<uint16_t>{5173, 5176, 5182, 5178, 0x7F7F}));
  // The minimal example's single file list holds two entries.
  EXPECT_EQ(testpkg::ParseFileList(f.One(5178).content).size(), 2u);
}

TEST_F(BuilderExamples, CompleteExampleBuildsEveryKindOfRecord) {
  testpkg::SetupFile f = BuildExample("complete.json");
  for (uint16_t type : {5173, 5174, 5176, 5181, 5183, 5188})
    EXPECT_EQ(f.All(type).size(), 1u) << type;
  // These types appear twice in the complete example; the record counts follow the example's
  // content.
  EXPECT_EQ(f.All(5175).size(), 2u);
  EXPECT_EQ(f.All(5182).size(), 2u);
  EXPECT_EQ(f.All(5178).size(), 2u);
  for (uint16_t type : {5184, 5185, 5186, 5189}) EXPECT_EQ(f.All(type).size(), 1u) << "only language 0: " << type;
  // The download folder beside the setup file exists only because the example has downloaded data.
  EXPECT_TRUE(fs::is_directory(Path("out/setup-download")));
}

}  // namespace

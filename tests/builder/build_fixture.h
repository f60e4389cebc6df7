// Building small manifests in a temporary folder with a small stand-in stub, for the builder's tests.
#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "builder/builder.h"
#include "builder/package_reader.h"

class BuildTest : public ::testing::Test {
 protected:
  BuildTest();
  ~BuildTest() override;

  // A file in the test's folder (sub-folders are created); returns its path.
  std::string Put(const std::string& name, const std::string& content);
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // Builds into <folder>/out/setup.exe (or options.outputPath) with the stand-in stub unless
  // options name another. Returns the error text, empty on success.
  std::string Build(const nlohmann::json& manifest, builder::BuildOptions options = {});
  // Builds and reads the setup file back; fails the test when the build fails.
  testpkg::SetupFile BuildAndRead(const nlohmann::json& manifest, builder::BuildOptions options = {});

  std::string setup() const { return folder_ + "/out/setup.exe"; }
  const std::string& stub() const { return stub_; }
  const std::string& stubBytes() const { return stubBytes_; }

 private:
  std::string folder_, stub_, stubBytes_;
};

// A small BMP file: width x height, 24 bits, rows padded to four bytes.
std::string TinyBmp(int width, int height);

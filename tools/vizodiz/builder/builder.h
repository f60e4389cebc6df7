// The package builder: turns a JSON manifest into a setup file (the installer stub with the
// package appended) and, when asked, continuation volumes.
#pragma once
#include <stdint.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace builder {

// Every refusal of the builder: a bad manifest, a missing or unsuitable input, a failed write.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct BuildOptions {
  std::string stubPath;    // the installer stub; empty: DefaultStubPath()
  // The uninstaller program stored when a file list installs an uninstaller and the manifest
  // names no 'uninstaller' of its own; empty: DefaultUninstallerPath().
  std::string uninstallerPath;
  std::string outputPath;  // the setup file
  uint64_t maxVolumeSize = 0;  // data bytes per volume; 0: all data in the setup file
  std::string downloadFolder;  // for entries whose data is downloaded; empty: "<output stem>-download"
};

struct BuildResult {
  std::vector<std::string> files;  // the setup file, then the continuation volumes, then download files
  uint64_t dataSize = 0;           // bytes of the data stream
  uint32_t fileEntries = 0;        // over all languages
  // Where the download files were written and the base address the installer fetches them
  // from (<downloadPrefix><offset>.bin); both empty when no file's data is downloaded.
  std::string downloadFolder, downloadPrefix;
  std::vector<std::string> warnings;  // what the publisher should look at, the package is built
};

// Builds the package. Relative paths in the manifest are taken from manifestFolder. On
// failure nothing that this call wrote is left behind.
bool BuildPackage(const nlohmann::json& manifest, const std::string& manifestFolder,
                  const BuildOptions& options, std::string* error, BuildResult* result = nullptr);

// What a publisher should know about a download name prefix: plain http://, an address the
// installer cannot fetch, no separator at its end.
std::vector<std::string> DownloadPrefixWarnings(const std::string& prefix);

// <folder of the running executable>/win32/vizodiz-stub.exe
std::string DefaultStubPath();
// <folder of the running executable>/win32/vizodiz-uninstall.exe
std::string DefaultUninstallerPath();

// The name of continuation volume n (n >= 1) of a setup file: the extension (from the last
// '.', unless a path separator follows it) is replaced by ".D01", ".D02", ... ".D99", ".D100".
std::string VolumeName(const std::string& setupPath, unsigned n);

}  // namespace builder

// vizodiz build: a setup package from a manifest (usage and options in help.cpp).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "builder/builder.h"
#include "commands.h"

namespace fs = std::filesystem;

// Parses the build command's arguments into builder::BuildOptions and one manifest path, reads
// that manifest as JSON, and passes it to builder::BuildPackage together with the manifest's
// folder. Bad arguments throw UsageError. A manifest that cannot be opened or parsed throws
// std::runtime_error. A failed build prints its error and returns 1. On success it prints the
// first written file with the entry count and data size, then any further files and where to
// publish downloadable volumes, and sends warnings to stderr.
static uint64_t ParseSize(const std::string& text) {
  // At most 18 digits keeps the value below 10^18, so stoull cannot overflow uint64_t. An empty
  // text, a sign, a space or a letter is rejected before stoull ever sees it.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--volume-size wants a number of bytes, not '" + text + "'");
  uint64_t v = std::stoull(text);
  if (v == 0) throw UsageError("--volume-size must be at least 1");
  return v;
}

int BuildCommand(const std::vector<std::string>& args) {
  std::string manifestPath;
  builder::BuildOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // value() advances i past the option's argument, so the loop does not treat that argument as
    // an option or manifest; an option given last with no value throws instead of reading past the
    // end.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "-o" || a == "--output") options.outputPath = value();
    else if (a == "--stub") options.stubPath = value();
    else if (a == "--uninstaller") options.uninstallerPath = value();
    else if (a == "--volume-size") options.maxVolumeSize = ParseSize(value());
    else if (a == "--download-dir") options.downloadFolder = value();
    else if (!a.empty() && a[0] == '-') throw UsageError("unknown option '" + a + "'");
    else if (manifestPath.empty()) manifestPath = a;
    else throw UsageError("more than one manifest given");
  }
  // Both checks come after the loop, so options and the manifest path may appear in any order.
  if (manifestPath.empty()) throw UsageError("no manifest given");
  if (options.outputPath.empty()) throw UsageError("no setup file given (-o SETUP.EXE)");

  std::ifstream in(manifestPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open '" + manifestPath + "'");
  nlohmann::json manifest;
  try {
    manifest = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(manifestPath + " is not valid JSON: " + e.what());
  }
  // Taken from the absolute path so that a bare name such as setup.json still gives its real
  // directory rather than an empty parent.
  std::string folder = fs::absolute(manifestPath).parent_path().string();

  std::string error;
  builder::BuildResult result;
  if (!builder::BuildPackage(manifest, folder, options, &error, &result)) {
    fprintf(stderr, "vizodiz build: %s\n", error.c_str());
    return 1;
  }
  // The first written file carries the totals; the remaining files are listed indented beneath it.
  printf("wrote %s: %u file entries, %llu bytes of file data\n", result.files[0].c_str(), result.fileEntries,
         static_cast<unsigned long long>(result.dataSize));
  for (size_t i = 1; i < result.files.size(); ++i) printf("      %s\n", result.files[i].c_str());
  if (!result.downloadFolder.empty())
    printf("publish the files of %s at %s (the installer fetches %s<offset>.bin)\n", result.downloadFolder.c_str(),
           result.downloadPrefix.c_str(), result.downloadPrefix.c_str());
  for (const std::string& warning : result.warnings) fprintf(stderr, "vizodiz build: warning: %s\n", warning.c_str());
  return 0;
}

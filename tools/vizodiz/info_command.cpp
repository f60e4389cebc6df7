// vizodiz info setup.exe: what a setup package holds, readable by a person. The records are
// walked and decoded on their own (inspect_*.cpp), so that damage is shown where it is; the
// installer's loader runs as well, for its verdict and for what only it computes (each
// language's folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "commands.h"
#include "common/run_state.h"
#include "inspect.h"
#include "inspect_package.h"
#include "machine_view.h"
#include "package/loader.h"
#include "package_session.h"

namespace fs = std::filesystem;
using namespace inspect;

// Uninstallers are read whole; anything larger is not taken for one.
constexpr uint64_t kLargestUninstaller = 256u << 20;

int InfoCommand(const std::vector<std::string>& args) {
  std::string file, machine;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--machine") {
      if (i + 1 >= args.size()) throw UsageError("--machine needs a value");
      machine = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw UsageError("unknown option '" + args[i] + "'");
    } else if (file.empty()) {
      file = args[i];
    } else {
      throw UsageError("unexpected '" + args[i] + "'");
    }
  }
  if (file.empty()) throw UsageError("no file given");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    fprintf(stderr, "vizodiz info: no file %s\n", file.c_str());
    return 1;
  }
  uint64_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    fprintf(stderr, "vizodiz info: cannot read %s\n", file.c_str());
    return 1;
  }
  PackageFile package;
  std::string error;
  if (!ReadPackage(in, size, &package, &error)) {
    // Not a setup program: an installed uninstaller ends in its uninstall log.
    std::string bytes;
    if (size <= kLargestUninstaller) {
      in.clear();
      in.seekg(0);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bytes.size() != size || !EndsInLogTerminator(bytes)) {
      fprintf(stderr, "vizodiz info: %s: %s, nor an uninstaller with an uninstall log\n", file.c_str(), error.c_str());
      return 1;
    }
    Report out;
    ShowUninstallLog(bytes, file, out);
    fputs(out.text().c_str(), stdout);
    if (out.problems()) {
      fprintf(stderr, "vizodiz info: %s: the uninstall log is damaged, marked DAMAGED above\n", file.c_str());
      return 1;
    }
    return 0;
  }

  LoaderVerdict loader;
  loader.loaded = LoadPackageFile(file, "", &loader.error);
  loader.screenWidth = g_startup.screenWidth;
  loader.screenHeight = g_startup.screenHeight;
  if (loader.loaded)
    for (int i = 0; i < g_package.languageCount; ++i)
      loader.folders.push_back(g_package.languageFolders[i] ? g_package.languageFolders[i] : "");
  FreePackage();

  Report out;
  InspectPackage(package, file, loader, out);
  fputs(out.text().c_str(), stdout);
  if (!machine.empty()) printf("\n%s", DescribeOnMachine(file, machine).c_str());
  if (out.problems()) {
    fprintf(stderr, "vizodiz info: %s: %d damaged or missing part(s), marked DAMAGED above\n", file.c_str(),
            out.problems());
    return 1;
  }
  return 0;
}

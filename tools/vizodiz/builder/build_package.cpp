// BuildPackage: manifest -> model -> data layout -> files.
#include <unistd.h>

#include <filesystem>

#include "builder/builder.h"
#include "builder/data_stream.h"
#include "package/format.h"
#include "builder/manifest.h"
#include "builder/package_writer.h"

namespace fs = std::filesystem;

namespace builder {

bool BuildPackage(const nlohmann::json& manifest, const std::string& manifestFolder,
                  const BuildOptions& options, std::string* error, BuildResult* result) {
  // Each step may throw. Any failure, from a missing output path to a failed write, becomes a
  // false return with its message in *error, which may be null.
  try {
    if (options.outputPath.empty()) throw BuildError("no output file given");
    Package package = ReadManifest(manifest, manifestFolder,
                                   options.uninstallerPath.empty() ? DefaultUninstallerPath() : options.uninstallerPath);
    // LayOutData fills in every file entry's data offset and length inside the package, so it must
    // run before WritePackage writes the entries.
    StreamLayout layout = LayOutData(&package, options.maxVolumeSize);
    WritePackage(package, layout, options, result);
    return true;
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory";
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return false;
}

// The win32 build's programs lie in win32/ beside the tool (scripts/build.sh puts them there).
static std::string BesideTool(const char* name) {
  std::error_code ec;
  // When /proc/self/exe cannot be read, the current directory stands in for the tool's folder.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  fs::path folder = ec ? fs::current_path(ec) : self.parent_path();
  return (folder / "win32" / name).string();
}

std::string DefaultStubPath() { return BesideTool("vizodiz-stub.exe"); }

std::string DefaultUninstallerPath() { return BesideTool("vizodiz-uninstall.exe"); }

std::string VolumeName(const std::string& setupPath, unsigned n) {
  char extension[32];
  snprintf(extension, sizeof extension, kVolumeExtensionFormat, n);
  // Example: "out/setup.exe" with n 1 becomes "out/setup.D01". For "my.dir/setup", a '/' follows
  // the last dot, so the dot belongs to a folder name and the extension is appended instead:
  // "my.dir/setup.D01".
  size_t dot = setupPath.rfind('.');
  if (dot == std::string::npos || setupPath.find_first_of("\\/", dot) != std::string::npos)
    return setupPath + extension;
  return setupPath.substr(0, dot) + extension;
}

}  // namespace builder

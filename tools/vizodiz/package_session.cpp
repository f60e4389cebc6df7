#include "package_session.h"

#include <cstring>
#include <filesystem>

#include "package/data_stream.h"
#include "package/loader.h"
#include "platform/sim/machine.h"
#include "startup/run_state.h"

namespace fs = std::filesystem;

bool LoadPackageFile(const std::string& file, const std::string& outputFolder, std::string* error) {
  std::error_code ec;
  fs::path path = fs::absolute(file, ec);
  if (!fs::is_regular_file(path, ec)) {
    *error = "no file " + file;
    return false;
  }
  std::vector<std::pair<char, std::string>> drives = {{'P', path.parent_path().string()}};
  if (!outputFolder.empty()) drives.push_back({'O', fs::absolute(outputFolder, ec).string()});
  sim::OpenHostFoldersMachine(drives);
  FreePackage();
  ResetRunState();
  ResetDataStream();
  std::string windowsPath = "P:\\" + path.filename().string();
  sim::Current().programPath = windowsPath;
  strncpy(g_text.setupProgramPath, windowsPath.c_str(), sizeof g_text.setupProgramPath - 1);
  g_startup.screenWidth = sim::Current().screenWidth;
  g_startup.screenHeight = sim::Current().screenHeight;
  if (LoadPackage()) return true;
  *error = "not a complete setup package, or a damaged one";
  for (const auto& e : sim::MemoryEvents())
    if (e["event"] == "message_box") *error += ": \"" + e["text"].get<std::string>() + "\"";
  return false;
}

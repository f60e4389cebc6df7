// Drive C of the fuzz targets' machine: a host folder (in memory where /dev/shm is there),
// made once per process and removed when it ends.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/sim/machine.h"

inline const std::string& FuzzDriveFolder(const char* name) {
  static std::string folder = [name] {
    namespace fs = std::filesystem;
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) abort();
    static std::string root = pattern;
    atexit([] {
      std::error_code ec;
      fs::remove_all(root, ec);
    });
    sim::OpenHostFoldersMachine({{'C', pattern}});
    return pattern;
  }();
  return folder;
}

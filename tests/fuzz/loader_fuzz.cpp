// Fuzz target: any bytes as a setup package. The loader and, for a package that loads, the
// file list walk and the data stream must never read out of bounds, hang or crash.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/file_helpers.h"
#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/settings.h"
#include "platform/sim/machine.h"
#include "startup/installer_session.h"

namespace fs = std::filesystem;

static std::string Folder() {
  static std::string folder = [] {
    std::string pattern = (fs::temp_directory_path() / "vizodiz-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The package starts after a small image: the signature search begins at offset 1012.
  std::string file = Folder() + "/setup.exe";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string image(1012, 'M');
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  sim::OpenHostFoldersMachine({{'P', Folder()}});
  ResetInstallerState();
  sim::Current().programPath = "P:\\setup.exe";
  strcpy(g_text.setupProgramPath, "P:\\setup.exe");
  g_startup.screenWidth = 1024;
  g_startup.screenHeight = 768;
  if (LoadInstallerPackage() == kLoadOk) {
    for (int g = 0; g < 14; ++g) (void)strlen(GetString(g, 0));
    FileListWalk walk;
    BeginActiveFileList(&walk);
    FileEntry e;
    if (OpenDataStream()) {
      int budget = 8;  // a few entries are enough to exercise the stream
      while (budget-- > 0 && NextEntry(&walk, &e)) {
        if (e.dataLength == 0 || SeekData(e.dataOffset) != 0) continue;
        plat::FileHandle out = CreateAlways("P:\\out.bin");
        plat::FileHandle in = g_stream.volume;
        UnpackToFile(out, &in, e.dataLength, e.size, nullptr, nullptr);
        CloseFile(out);
      }
      CloseDataStream();
    }
  }
  FreePackage();
  return 0;
}

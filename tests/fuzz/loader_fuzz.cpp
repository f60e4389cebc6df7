// Fuzz target: any bytes as a setup package. The loader and, for a package that loads, the
// file list walk, the data stream and the INI, registry and file edit lists must never read out
// of bounds, hang or crash.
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
#include "system/file_edits.h"
#include "system/system_lists.h"

namespace fs = std::filesystem;

// The machine's only drive, P, is this folder: every path the package names (a relative one
// lands in P:\, the system's folders are on a drive C the machine lacks) stays inside it.
static std::string Folder() {
  static std::string folder = [] {
    std::string pattern = (fs::temp_directory_path() / "vizodiz-fuzz-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// What an input may write on drive P: a file edit far past a file's end cannot make a file of
// gigabytes for the next entry to search through.
constexpr int64_t kDriveRoom = 16 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input starts from an empty drive, so that no input sees the files of the one before.
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry.path(), ec);
  // The package starts after a small image: the signature search begins at offset 1012.
  std::string file = Folder() + "/setup.exe";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string image(1012, 'M');
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A file beside the setup program for the file edits to work on (seeds/file_edits.json names
  // it): long enough that a search moves its window on, with a mark at its end.
  std::ofstream(Folder() + "/data.bin", std::ios::binary) << std::string(40000, '.') << "[end]";
  sim::OpenHostFoldersMachine({{'P', Folder()}});
  sim::Current().drives[0].fillsAfter = kDriveRoom;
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
    ApplyIniList();
    ApplyRegistryList();
    ApplyFileEditList();
  }
  FreePackage();
  return 0;
}

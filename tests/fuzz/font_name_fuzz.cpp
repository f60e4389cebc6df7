// Fuzz target: any bytes as a font file, whose full name is read as the installer reads it
// before it adds the font to the system. The reader must stay inside the file (a table or name
// record pointing past its end gives an empty name) and the name must end inside its buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sim/machine.h"
#include "system/fonts_com.h"

namespace fs = std::filesystem;

namespace {

// Drive C of a machine without a folder is a host folder, in memory where there is one.
const std::string& DriveFolder() {
  static std::string folder = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vizodiz-font-fuzz-XXXXXX").string();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& drive = DriveFolder();
  {
    std::ofstream out(fs::path(drive) / "font.ttf", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The buffer is fenced by a guard the reader must never write.
  char name[kFontNameSize + 1];
  memset(name, 'x', sizeof name);
  ReadFontName("C:\\font.ttf", name);
  if (name[kFontNameSize] != 'x' || !memchr(name, 0, kFontNameSize)) abort();
  if (strlen(name) > size) abort();  // every byte of the name comes from the file
  if (sim::OpenFileCount() != 0) abort();
  return 0;
}

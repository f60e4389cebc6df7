// Fuzz target: any bytes as a font file, whose full name is read as the installer reads it
// before it adds the font to the system. The reader must stay inside the file (a table or name
// record pointing past its end gives an empty name) and the name must end inside its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_drive.h"
#include "platform/sim/machine.h"
#include "system/fonts_com.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& drive = FuzzDriveFolder("vizodiz-font-fuzz");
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

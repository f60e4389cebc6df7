// What the installer can see of installed files, through the platform layer: for each path,
// its attributes and its last-write time. Built twice: as file_probe.exe over the real file
// system (run under Wine), and as file_probe_sim over a simulated machine that an installation
// has already run on. wine_install_compare compares what the two print.
//
//   file_probe.exe FOLDER NAME...
//   file_probe_sim MACHINE_FOLDER FOLDER NAME...
//
// FOLDER is a Windows path; each NAME is a path below it. Per name, one line:
//   NAME: attributes 0xHHHHHHHH, last write FILETIME
// or "NAME: attributes 0xFFFFFFFF" when the file cannot be found, or ", no times" when it
// cannot be opened for reading.
#include <inttypes.h>
#include <stdio.h>

#include <string>

#include "platform/files.h"
#include "platform/system.h"

#if defined(VIZODIZ_SIM)
#include "platform/sim/machine.h"
#endif

namespace {

void Probe(const std::string& folder, const char* name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += name;
  uint32_t attributes = plat::FileAttributes(path.c_str());
  printf("%s: attributes 0x%08X", name, attributes);
  if (attributes != plat::kInvalidAttributes) {
    plat::FileHandle file =
        plat::FileOpen(path.c_str(), plat::kGenericRead, plat::kShareRead, plat::kOpenExistingDisposition);
    uint64_t lastWrite = 0;
    if (file != plat::InvalidFile() && plat::GetFileTimes(file, nullptr, nullptr, &lastWrite))
      printf(", last write %" PRIu64, lastWrite);
    else
      printf(", no times");
    if (file != plat::InvalidFile()) plat::FileClose(file);
  }
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
#if defined(VIZODIZ_SIM)
  if (argc < 3) {
    fprintf(stderr, "usage: file_probe_sim MACHINE_FOLDER FOLDER NAME...\n");
    return 2;
  }
  std::string error;
  if (!sim::OpenMachine(argv[1], &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ++argv;
  --argc;
#else
  if (argc < 2) {
    fprintf(stderr, "usage: file_probe FOLDER NAME...\n");
    return 2;
  }
  plat::StartPlatform();
#endif
  for (int i = 2; i < argc; ++i) Probe(argv[1], argv[i]);
  return 0;
}

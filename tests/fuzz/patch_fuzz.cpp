// Fuzz target: any bytes as a patch entry's data, applied by the installer's ApplyPatch to a
// small base file. Whatever the commands say, nothing is read or written outside the blocks,
// the buffers and the base; the output never grows past the entry's size; a failure has a
// status, removes the output and leaves the base as it was; no file stays open.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_drive.h"
#include "common/checksum.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/patch.h"
#include "package/data_stream.h"
#include "platform/sim/machine.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kEntrySize = 1 << 18;

void Write(const fs::path& path, const char* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The first two bytes give the base's size (up to 8 KB of a fixed pattern); the rest is the patch.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const fs::path drive = FuzzDriveFolder("vizodiz-patch-fuzz");
  std::string base((data[0] | data[1] << 8) % 8192, '\0');
  for (size_t i = 0; i < base.size(); ++i) base[i] = static_cast<char>(i * 31 + (i >> 8));
  Write(drive / "tool.$$A", base.data(), base.size());
  Write(drive / "patch.dat", reinterpret_cast<const char*>(data + 2), size - 2);
  fs::remove(drive / "tool.$$A.$AA");

  ResetRunState();
  ResetDataStream();
  g_options.acceptDataErrors = true;  // a size or checksum that differ keep the file: nobody to ask
  CopyText(g_text.sharedPath, "C:\\tool.exe", sizeof g_text.sharedPath);
  FileEntry e = {};
  for (const char*& s : e.strings) s = "";
  e.strings[0] = "tool.exe";
  e.size = kEntrySize;
  e.dataLength = static_cast<uint32_t>(size - 2);
  plat::FileHandle source = OpenExisting("C:\\patch.dat", kOpenRead);
  if (source == plat::InvalidFile()) abort();
  bool applied = ApplyPatch(e, "C:\\tool.$$A", &source, 0, 100);
  CloseFile(source);

  if (fs::exists(drive / "tool.$$A.$AA")) abort();  // the output is moved or removed
  if (!fs::exists(drive / "tool.$$A")) abort();
  if (applied) {
    if (fs::file_size(drive / "tool.$$A") > kEntrySize) abort();
  } else {
    if (g_run.installStatus == 0) abort();
    if (Read(drive / "tool.$$A") != base) abort();
  }
  if (sim::OpenFileCount() != 0) abort();
  return 0;
}

// Fuzz target: any bytes as the uninstall log behind a small PE image, and the same bytes as a
// whole file whose PE headers say where its log starts. The reader must stay inside the bytes;
// a log it calls sound is then walked item by item and every path resolved, as the removal does.
#include <cstdint>
#include <cstring>
#include <vector>

#include "package/format.h"
#include "uninstall/log_reader.h"

namespace {

// "MZ", e_lfanew 0x40, "PE\0\0", one section without optional header whose raw data (16 bytes)
// ends the image at 0x90.
std::vector<uint8_t> Image() {
  std::vector<uint8_t> image(0x90, 0);
  image[0] = 'M';
  image[1] = 'Z';
  image[pe_image::kNewHeaderOffset] = 0x40;
  memcpy(image.data() + 0x40, "PE\0\0", 4);
  image[0x44 + pe_image::kSectionCount] = 1;
  image[0x58 + pe_image::kRawDataSize] = 0x10;
  image[0x58 + pe_image::kRawDataPointer] = 0x80;
  return image;
}

void WalkSoundLog(const UninstallLog& log) {
  char path[260];
  LogText text;
  for (uint32_t i = 0; i < 20; ++i) GetLogText(log, i, &text);
  LogWalk walk;
  LogRecord record;
  BeginLog(log, &walk);
  while (NextLogRecord(&walk, &record)) {
    LogItemWalk items;
    if (!BeginItems(record, &items)) continue;
    LogFileRecord file;
    LogShortcutRecord shortcut;
    LogRegistryKey key;
    switch (record.type) {
      case uninstall_log::kFiles:
        while (NextFileRecord(&items, &file)) ResolveLogPath(file.folder, file.name, "C:\\Program Files\\Demo", path, sizeof path);
        break;
      case uninstall_log::kShortcuts:
        while (NextShortcutRecord(&items, &shortcut)) {
          ResolveLogPath(shortcut.folder, shortcut.name, "C:\\P", path, sizeof path);
          ResolveLogFolder(shortcut.actualFolder, "C:\\P\\", path, sizeof path);
        }
        break;
      case uninstall_log::kRegistryKeys:
        while (NextRegistryKey(&items, &key)) {
        }
        break;
      case uninstall_log::kFolders:
        while (NextFolderText(&items, &text)) ResolveLogFolder(text, "C:\\", path, sizeof path);
        break;
      default: break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> image = Image();
  std::vector<uint8_t> file(image);
  file.insert(file.end(), data, data + size);
  UninstallLog log;
  if (ReadUninstallLog(file.data(), static_cast<uint32_t>(file.size()), &log) == kLogSound) WalkSoundLog(log);
  // The bytes alone, exactly as large as they are, so that reading past them is caught.
  std::vector<uint8_t> alone(data, data + size);
  if (ReadUninstallLog(alone.data(), static_cast<uint32_t>(alone.size()), &log) == kLogSound) WalkSoundLog(log);
  return 0;
}

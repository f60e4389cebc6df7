/*
 * Holds the log's file handle in a global and writes each line through a 512-byte buffer; writing
 * and closing do nothing while no log is open.
 */
#include "install/install_log.h"

#include "common/file_helpers.h"
#include "platform/files.h"
#include "platform/registry.h"

InstallLog g_installLog = {plat::InvalidFile()};

bool OpenInstallLog(const char* path) {
  // Any earlier log is closed first, so its handle is not lost.
  CloseInstallLog();
  // Others may read the log while the installation writes it.
  g_installLog.file = plat::FileOpen(path, plat::kGenericWrite, plat::kShareRead, plat::kCreateAlwaysDisposition);
  return InstallLogOpen();
}

void CloseInstallLog() {
  if (!InstallLogOpen()) return;
  CloseFile(g_installLog.file);
  g_installLog.file = plat::InvalidFile();
}

void LogLine(std::initializer_list<const char*> pieces) {
  if (!InstallLogOpen()) return;
  char chunk[512];
  uint32_t used = 0;
  auto flush = [&] {
    if (used) WriteExact(g_installLog.file, chunk, used);
    used = 0;
  };
  for (const char* piece : pieces) {
    for (const char* p = piece; p && *p; ++p) {
      // A full buffer is written out before the next character, so a long line goes out in
      // 512-byte pieces.
      if (used == sizeof chunk) flush();
      chunk[used++] = (*p == '\r' || *p == '\n') ? ' ' : *p;
    }
  }
  // CR LF goes in whole: from 511 bytes used, the buffer is flushed first.
  if (used + 2 > sizeof chunk) flush();
  chunk[used++] = '\r';
  chunk[used++] = '\n';
  flush();
}

const char* RootKeyName(uint32_t rootKey) {
  switch (rootKey) {
    case plat::kHkeyClassesRoot: return "HKEY_CLASSES_ROOT";
    case plat::kHkeyCurrentUser: return "HKEY_CURRENT_USER";
    case plat::kHkeyLocalMachine: return "HKEY_LOCAL_MACHINE";
    case plat::kHkeyUsers: return "HKEY_USERS";
    // An unknown root key is logged as HKEY_CURRENT_USER.
    default: return "HKEY_CURRENT_USER";
  }
}

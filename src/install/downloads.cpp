#include "install/downloads.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/install_state.h"
#include "install/install_status.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "platform/files.h"
#include "platform/folders.h"

DownloadState g_download;

namespace {

constexpr char kLocalUrlPrefix[] = "file://";  // seven characters, any case
constexpr char kFolderName[] = "zuvozu";
constexpr uint32_t kMaxFolderNumber = 998;
constexpr char kDataSuffix[] = ".bin";
constexpr uint32_t kBlockSize = 4096;

// The decimal digits of an unsigned number appended at text (which has room for 11 more bytes).
void AppendNumber(char* text, uint32_t number) {
  char digits[11];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number);
  text += strlen(text);
  while (n) *text++ = digits[--n];
  *text = 0;
}

// head, then the number, then ".bin", into a fresh block (null when memory runs out).
char* NameWithOffset(const char* head, uint32_t offset) {
  size_t n = strlen(head);
  char* name = static_cast<char*>(AllocRetry(n + 11 + sizeof kDataSuffix));
  if (!name) return nullptr;
  memcpy(name, head, n + 1);
  AppendNumber(name, offset);
  memcpy(name + strlen(name), kDataSuffix, sizeof kDataSuffix);
  return name;
}

const char* DownloadPrefix() {
  const Block& h = g_package.header.block;
  uint32_t offset = h.data ? ReadU32(h.data + header::kDownloadPrefix) : 0;
  // The loader has checked that the text ends inside the header.
  return offset ? reinterpret_cast<const char*>(h.data + offset) : "";
}

// A local address: the path after the prefix, with '/' as '\', from the drive letter before
// its first ":\" on, copied to the local name.
bool CopyLocalFile(const char* localName, const char* url) {
  char source[2 * plat::kMaxPath];
  CopyText(source, url + sizeof kLocalUrlPrefix - 1, sizeof source);
  for (char* c = source; *c; ++c)
    if (*c == '/') *c = '\\';
  const char* drive = strstr(source, ":\\");
  if (!drive || drive == source) return false;
  return plat::CopyPath(drive - 1, localName, false);
}

// The received file has the length the entry expects (any length when it expects none).
bool HasExpectedLength(const char* localName, uint32_t expectedLength) {
  if (expectedLength == 0) return true;
  plat::FileHandle file = OpenExisting(localName, kOpenRead);
  if (file == plat::InvalidFile()) return false;
  uint32_t size = FileSizeOf(file);
  CloseFile(file);
  return size == expectedLength;
}

// Moves the transfer's data into the open local file until it ends, fails or is cancelled.
bool Transfer(plat::FileHandle local, uint8_t* buffer, uint32_t expectedLength, uint32_t start, uint32_t end) {
  uint64_t count = 0;
  uint32_t shown = start;
  for (;;) {
    uint32_t n = 0;
    // A cancel meanwhile has closed the connection with its transfer.
    if (!g_download.request || !plat::NetRead(g_download.request, buffer, kBlockSize, &n)) return false;
    if (n == 0) break;
    if (WriteExact(local, buffer, n) != 0) return false;
    count += n;
    if (start != end && expectedLength > 0) {
      uint64_t at = start + (uint64_t(end) - start) * count / expectedLength;
      uint32_t percent = at > end ? end : static_cast<uint32_t>(at);
      if (percent != shown) SetProgress(shown = percent);
    }
    PumpMessages(false);
    if (g_run.pageResult != 0) return false;
  }
  // A connection that closed early has not brought the whole file.
  return expectedLength == 0 || count == expectedLength;
}

bool FetchFile(const char* localName, const char* url, uint32_t expectedLength, uint32_t start, uint32_t end) {
  if (!OpenDownloadConnection()) return false;
  uint8_t* buffer = static_cast<uint8_t*>(AllocRetry(kBlockSize));
  if (!buffer) return false;
  bool ok = false;
  g_download.request = plat::NetOpenUrl(g_download.connection, url);
  if (g_download.request) {
    plat::FileHandle local = plat::FileOpen(localName, plat::kGenericWrite, plat::kShareWrite, plat::kCreateAlwaysDisposition);
    if (local != plat::InvalidFile()) {
      ok = Transfer(local, buffer, expectedLength, start, end);
      CloseFile(local);
      if (!ok) plat::DeletePath(localName);
    }
    if (g_download.request) plat::NetCloseUrl(g_download.request);
    g_download.request = nullptr;
  }
  FreeBlock(buffer);
  return ok;
}

// The download folder exists (it is created the first time): false with status 17.
bool MakeDownloadFolder() {
  if (g_download.folder[0]) return true;
  char path[plat::kMaxPath];
  uint32_t n = plat::TempFolder(path, sizeof path);
  if (n == 0 || n + 1 + sizeof kFolderName + 3 > sizeof path) {
    SetInstallStatus(kStatusCannotCreate, kFolderName);
    return false;
  }
  AppendBackslash(path, sizeof path);
  const size_t length = strlen(path);
  for (uint32_t number = 1; number <= kMaxFolderNumber; ++number) {
    memcpy(path + length, kFolderName, sizeof kFolderName);
    AppendNumber(path, number);
    if (plat::FileAttributes(path) != plat::kInvalidAttributes) continue;  // taken by an earlier run
    if (!plat::CreateFolder(path)) break;
    CopyText(g_download.folder, path, sizeof g_download.folder);
    return true;
  }
  SetInstallStatus(kStatusCannotCreate, path);
  return false;
}

}  // namespace

void ResetDownloadState() {
  CloseDownloadConnection();
  if (g_download.list) FreeBlock(g_download.list);
  memset(&g_download, 0, sizeof g_download);
}

void ClearDownloadList() {
  if (g_download.list) FreeBlock(g_download.list);
  g_download.list = nullptr;
  g_download.count = g_download.capacity = g_download.cursor = 0;
  g_download.totalBytes = g_download.doneBytes = 0;
}

bool AddToDownloadList(const FileEntry& entry) {
  if (!g_download.list) {
    // Room for every entry of the list and for a base entry of each.
    uint32_t capacity = 2 * (g_install.entryCount ? g_install.entryCount : 1);
    g_download.list = static_cast<DownloadItem*>(AllocRetry(sizeof(DownloadItem) * capacity));
    if (!g_download.list) return false;
    g_download.capacity = capacity;
  }
  for (uint32_t i = 0; i < g_download.count; ++i)
    if (g_download.list[i].entry == entry.raw) return true;
  if (g_download.count == g_download.capacity) return false;
  g_download.list[g_download.count++] = DownloadItem{entry.raw, entry.length};
  g_download.totalBytes += entry.dataLength;
  return true;
}

void RewindDownloadList() {
  g_download.cursor = 0;
  g_download.doneBytes = 0;
}

plat::NetHandle OpenDownloadConnection() {
  if (!g_download.connection) g_download.connection = plat::NetOpenSession(GetString(7, 0));
  return g_download.connection;
}

void CloseDownloadConnection() {
  if (g_download.request) plat::NetCloseUrl(g_download.request);
  g_download.request = nullptr;
  if (g_download.connection) plat::NetCloseSession(g_download.connection);
  g_download.connection = nullptr;
}

bool DownloadFile(const char* localName, const char* url, uint32_t expectedLength, uint32_t start, uint32_t end) {
  if (StartsWithTextIgnoringCase(url, kLocalUrlPrefix)) {
    bool ok = CopyLocalFile(localName, url) && HasExpectedLength(localName, expectedLength);
    if (!ok) plat::DeletePath(localName);
    return ok;
  }
  return FetchFile(localName, url, expectedLength, start, end);
}

plat::FileHandle DownloadEntry(const FileEntry& entry, uint32_t start, uint32_t end) {
  if (!MakeDownloadFolder()) return plat::InvalidFile();
  char folder[plat::kMaxPath + 1];
  CopyText(folder, g_download.folder, sizeof folder);
  AppendBackslash(folder, sizeof folder);
  char* localName = NameWithOffset(folder, entry.dataOffset);
  if (!localName) {
    SetInstallStatus(kStatusOutOfMemory, entry.strings[0]);
    return plat::InvalidFile();
  }
  plat::FileHandle file = OpenExisting(localName, kOpenRead);
  if (file == plat::InvalidFile()) {
    char* url = NameWithOffset(DownloadPrefix(), entry.dataOffset);
    if (!url) {
      SetInstallStatus(kStatusOutOfMemory, entry.strings[0]);
    } else if (!DownloadFile(localName, url, entry.dataLength, start, end)) {
      // A transfer the user cancelled adds nothing: the cancel is the outcome.
      if (g_run.pageResult != kPageResultCancel) SetInstallStatus(kStatusCannotOpen, url);
    } else {
      file = OpenExisting(localName, kOpenRead);
      if (file == plat::InvalidFile()) SetInstallStatus(kStatusCannotOpen, localName);
    }
    if (url) FreeBlock(url);
  }
  FreeBlock(localName);
  if (file != plat::InvalidFile()) SetProgress(end);
  return file;
}

DownloadStep DownloadPhaseStep() {
  if (g_download.cursor < g_download.count) {
    const DownloadItem& item = g_download.list[g_download.cursor++];
    FileEntry e;
    if (!ParseFileEntry(item.entry, item.length, &e)) {
      SetInstallStatus(kStatusInvalidData, nullptr);
      return kDownloadFailed;
    }
    if (GetString(5, 2)[0]) SetProgressFile(e.strings[0]);
    uint32_t start = 0, end = 0;
    if (g_download.totalBytes) {
      start = static_cast<uint32_t>(g_download.doneBytes * 100 / g_download.totalBytes);
      end = static_cast<uint32_t>((g_download.doneBytes + e.dataLength) * 100 / g_download.totalBytes);
    }
    g_download.doneBytes += e.dataLength;
    plat::FileHandle file = DownloadEntry(e, start, end);
    if (file == plat::InvalidFile()) return kDownloadFailed;
    CloseFile(file);  // the installing step opens it again by its name
    return kDownloadedOne;
  }
  g_run.installStatus = 0;
  g_install.downloadPhase = false;
  ShowInstallPhase(false);
  SetProgress(0);
  return kDownloadsDone;
}

void RemoveDownloadFolder() {
  if (!g_download.folder[0]) return;
  plat::DeleteFilesWithSuffix(g_download.folder, kDataSuffix);
  plat::RemoveFolder(g_download.folder);
  g_download.folder[0] = 0;
}

// File data fetched over the network. The preparation lists the entries marked for download;
// the installation loop first fetches each of them, with its own progress, into a private
// folder under the temporary folder ("zuvozu" and a number), and then installs those entries
// from their local copies as it would from the package. The folder goes when the program ends.
//
// The data of an entry is published as <download name prefix><data offset>.bin and kept
// locally as <download folder>\<data offset>.bin. An address that begins with "file://" names
// a file on a local or network drive, which is copied instead.
#pragma once
#include <stdint.h>

#include "package/file_list.h"
#include "platform/network.h"
#include "platform/types.h"

// An entry of the download list: the entry in its file list and its size there.
struct DownloadItem {
  uint8_t* entry;
  uint32_t length;
};

struct DownloadState {
  DownloadItem* list;   // the entries to fetch, each once, in the order the preparation met them
  uint32_t count;
  uint32_t capacity;
  uint32_t cursor;      // the next entry of the download phase
  uint64_t totalBytes;  // the data lengths of the listed entries
  uint64_t doneBytes;   // those the download phase has begun
  plat::NetHandle connection;  // the network session, kept for the run once opened
  plat::NetHandle request;     // the transfer under way, null between transfers
  char folder[plat::kMaxPath];  // the download folder; empty until it is created
};

extern DownloadState g_download;

// Frees the download list and forgets the connection and the folder (a new run).
void ResetDownloadState();

// Empties the download list (a new preparation).
void ClearDownloadList();
// Lists an entry unless it is listed already, and counts its data length: false when there is
// no room for the list.
bool AddToDownloadList(const FileEntry& entry);
// The end of the preparation: the download phase starts at the first listed entry.
void RewindDownloadList();

// The network session, opened (and the client library loaded) on first use: null when the
// client is missing or the session cannot be opened.
plat::NetHandle OpenDownloadConnection();
// Ends a transfer still under way, closes the session and unloads the client library.
void CloseDownloadConnection();

// Fetches url into the file localName: true when the whole data arrived (as many bytes as
// expectedLength when it is not 0). The progress bar runs from start to end meanwhile, and the
// window messages flow after every block; any page result (Cancel) ends the transfer as a
// failure. A partial file is deleted.
bool DownloadFile(const char* localName, const char* url, uint32_t expectedLength, uint32_t start, uint32_t end);

// The entry's data in its local copy, fetched first unless the copy is there: the file open for
// reading at the start of the data, or plat::InvalidFile() with the install status set (16 with
// the address or the local name, 17 with the folder, 12 out of memory; no status when the user
// cancelled).
plat::FileHandle DownloadEntry(const FileEntry& entry, uint32_t start, uint32_t end);

// Outcomes of one step of the download phase.
enum DownloadStep {
  kDownloadedOne,   // an entry's data arrived: the caller returns and is called again
  kDownloadFailed,  // the installation stops (install status set, or the user cancelled)
  kDownloadsDone,   // the list is exhausted: the phase is over and copying begins at once
};
// One step of the installation loop while the download phase is on.
DownloadStep DownloadPhaseStep();

// At the end of the program: deletes the ".bin" files of the download folder and the folder.
void RemoveDownloadFolder();

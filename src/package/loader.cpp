/*
 * Loads an installer package from the setup program's own file into the global g_package.
 * LocatePackage scans a window of the file for a signature that marks where the records begin.
 * ReadRecords then walks the record headers through RecordWalk and hands each record type to a
 * handler, which reads the payload (unpacking it if flagged) into a Block. The walk stops at the
 * data section header, which also sets up g_stream. LoadPackage calls FreePackage first, then
 * requires a header and a language, checks the file lists' patch references, and frees everything
 * on error. Per-language records attach to the language block read most recently, so each must
 * follow its language block.
 */
#include "package/loader.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/settings.h"

// Filled by LoadPackage and cleared by FreePackage, which leaves previewPage at 0xFFFF rather than
// zero.
PackageState g_package;

namespace {

// Clearing the pointer and size makes the block read as absent, since LoadPackage and
// CheckFileLists test data for null.
void Release(Block* b) {
  FreeBlock(b->data);
  b->data = nullptr;
  b->size = 0;
}

// What the loop over the records keeps between records.
struct Loading {
  plat::FileHandle file;
  // Compared with the data section's end to decide whether the file holds all its data.
  uint64_t fileSize;
  int languageCounter;  // the language block read last; -1 before the first
  int screenChoice;     // which background picture to keep; -1: none
  // Set by a preview record or by a data section whose bytes all fit in the file; it decides
  // kLoadOk versus kLoadIncomplete.
  bool complete;
  // True when g_options.resumeNumber is nonzero; the picture table, background and screen size
  // records are then skipped.
  bool resume;
};

// A per-language record: it belongs to the language block read last.
int LanguageRecord(Loading& l, const uint8_t* header, Block* slots) {
  if (l.languageCounter < 0) return kLoadBadData;  // no language to belong to
  // languageCounter stays below kMaxLanguages because LanguageBlockRecord refuses to go further,
  // so the index is in range.
  Block& slot = slots[l.languageCounter];
  Release(&slot);  // a repeated record replaces the earlier one
  return ReadRecordPayload(l.file, header, &slot, nullptr);
}

int ReplaceBlock(Loading& l, const uint8_t* header, Block* block) {
  // Freeing first means a repeated record replaces the earlier payload without leaking. On failure
  // the block is left empty, because ReadRecordPayload clears it before reading.
  Release(block);
  return ReadRecordPayload(l.file, header, block, nullptr);
}

int LanguageBlockRecord(Loading& l, const uint8_t* header) {
  // The first language block moves the counter from -1 to slot 0, and any block beyond
  // kMaxLanguages is rejected.
  if (l.languageCounter + 1 >= kMaxLanguages) return kLoadBadData;
  int index = ++l.languageCounter;
  LanguageBlock& language = g_package.languages[index];
  // Each language block gets a fresh slot, so nothing is released first. Slots start empty because
  // LoadPackage calls FreePackage.
  int error = ReadRecordPayload(l.file, header, &language.block, nullptr);
  if (error) return error;
  // A block that fails its fix-up stays allocated; LoadPackage frees it on the error path.
  return FixUpLanguageBlock(&language) ? kLoadOk : kLoadBadData;
}

int ScreenSizeRecord(Loading& l, const uint8_t* header) {
  Block table = {nullptr, 0};
  int error = ReadRecordPayload(l.file, header, &table, nullptr);
  if (error) return error;
  // Becomes the index of the chosen table entry, or -1 when the table yields none.
  l.screenChoice = ChooseScreenEntry(table.data, table.size, g_startup.screenWidth, g_startup.screenHeight);
  Release(&table);
  return kLoadOk;
}

int BackgroundPictureRecord(Loading& l, const uint8_t* header) {
  // screenChoice counts background records down. With 2, the first two are skipped (2 to 1, 1 to
  // 0), the third is read, and -1 then skips the rest. With -1 from the start, every background
  // record is skipped.
  if (l.screenChoice != 0) {
    if (l.screenChoice > 0) --l.screenChoice;
    return kLoadOk;
  }
  l.screenChoice = -1;
  return ReplaceBlock(l, header, &g_package.backgroundPicture);
}

int PreviewRecord(Loading& l) {
  g_run.previewMode = g_package.previewMode = true;
  l.complete = true;
  uint8_t values[preview::kSize];
  // The fixed-size values are read straight from the payload position, not through
  // ReadRecordPayload.
  if (ReadExact(l.file, values, preview::kSize) != 0) return kLoadReadFailed;
  g_package.previewPage = ReadU16(values + preview::kPage);
  g_package.initialLanguage = ReadU16(values + preview::kInitialLanguage);
  return kLoadOk;
}

int DataSectionRecord(Loading& l) {
  // This is the position just after the data section's header, where its fields begin;
  // FindDataStart returns the same offset.
  uint32_t start = TellPosition(l.file);
  uint8_t size[data_section::kData];
  if (start == plat::kInvalidPosition || ReadExact(l.file, size, data_section::kData) != 0) return kLoadReadFailed;
  g_package.dataStart = start;
  g_package.dataSize = ReadU32(size + data_section::kDataSize);
  // dataEnd is the end of the data section's fields. For example, with start 1000 and dataSize
  // 500, a normal run is complete when fileSize is at least 1000 + kData + 500.
  uint64_t dataEnd = static_cast<uint64_t>(start) + data_section::kData;
  if (l.resume) {
    // The copy that runs after a restart carries no file data.
    if (l.fileSize == dataEnd) l.complete = true;
  } else if (l.fileSize >= dataEnd + g_package.dataSize) {
    l.complete = true;
  }
  // The stream begins with the whole data section remaining and nothing counted from earlier
  // parts.
  g_stream.remaining = g_package.dataSize;
  g_stream.volumeDataSize = g_package.dataSize;
  g_stream.earlierBytes = 0;
  return kLoadOk;
}

// The walk over the record headers, from the first record to the data section's header.
struct RecordWalk {
  plat::FileHandle file;
  uint64_t fileSize;
  uint64_t next;  // where the next record header begins
};

RecordWalk BeginRecordWalk(plat::FileHandle file, uint64_t fileSize) {
  // firstRecordOffset is set only by LocatePackage, so that must succeed before a walk begins.
  return RecordWalk{file, fileSize, g_package.firstRecordOffset};
}

// Reads the next record header and leaves the file at the record's payload. A record that
// claims to run past the end of the file is damaged; the data section's header ends the walk
// (what follows it is file data, not records). kLoadOk or kLoadReadFailed.
int NextRecordHeader(RecordWalk* walk, uint8_t* header) {
  // fileSize comes from the 32-bit FileSizeOf, so once next is within it, the cast loses nothing.
  if (walk->next > walk->fileSize || SetPosition(walk->file, static_cast<uint32_t>(walk->next)) == plat::kInvalidPosition)
    return kLoadReadFailed;
  if (ReadExact(walk->file, header, kRecordHeaderSize) != 0) return kLoadReadFailed;
  walk->next += kRecordHeaderSize;
  // The data section's length is not added, so next stays at the end of its header, which is what
  // FindDataStart returns.
  if (ReadU16(header + record_header::kType) == kRecordDataSection) return kLoadOk;
  walk->next += ReadU32(header + record_header::kLength);
  // For example, a header at 100 with length 50 puts next at 100 + kRecordHeaderSize + 50, which
  // must not pass fileSize.
  if (walk->next > walk->fileSize) return kLoadReadFailed;
  return kLoadOk;
}

// Reads the records from the first one through the data section. kLoadOk or the error.
int ReadRecords(Loading& l) {
  RecordWalk walk = BeginRecordWalk(l.file, l.fileSize);
  for (;;) {
    uint8_t header[kRecordHeaderSize];
    // On success the file sits at the payload. Each pass seeks again from walk.next, so a handler
    // need not consume the whole payload.
    if (int error = NextRecordHeader(&walk, header)) return error;
    uint16_t type = ReadU16(header + record_header::kType);
    uint32_t length = ReadU32(header + record_header::kLength);
    if (type == kRecordDataSection) return DataSectionRecord(l);
    // Zero-length records of any other type are skipped without a handler.
    if (length != 0) {
      int error = kLoadOk;
      switch (type) {
        case kRecordSetupHeader:
          error = ReplaceBlock(l, header, &g_package.header.block);
          if (!error && !FixUpSetupHeader(&g_package.header)) error = kLoadBadData;
          break;
        case kRecordPictureTable:
          if (!l.resume) error = ReplaceBlock(l, header, &g_package.pictureTable);
          break;
        case kRecordBackgroundPicture:
          if (!l.resume) error = BackgroundPictureRecord(l, header);
          break;
        case kRecordTitleText:
          error = ReplaceBlock(l, header, &g_package.titleText);
          // The title is used as a text: it must end inside its record.
          if (!error && !TextWithin(g_package.titleText.data, g_package.titleText.size, 0)) error = kLoadBadData;
          break;
        case kRecordFileList: error = LanguageRecord(l, header, g_package.fileLists); break;
        case kRecordPreview: error = PreviewRecord(l); break;
        case kRecordTitleStyle: error = ReplaceBlock(l, header, &g_package.titleStyle); break;
        case kRecordLanguageBlock: error = LanguageBlockRecord(l, header); break;
        case kRecordUninstallerImage: error = ReplaceBlock(l, header, &g_package.uninstallerImage); break;
        case kRecordIniList: error = LanguageRecord(l, header, g_package.iniLists); break;
        case kRecordRegistryList: error = LanguageRecord(l, header, g_package.registryLists); break;
        case kRecordFileEditList: error = LanguageRecord(l, header, g_package.fileEditLists); break;
        case kRecordScreenSizes:
          if (!l.resume) error = ScreenSizeRecord(l, header);
          break;
        case kRecordUninstallData: error = LanguageRecord(l, header, g_package.uninstallData); break;
        case kRecordRegistrationValues: error = LanguageRecord(l, header, g_package.registrationValues); break;
        // Unknown types are ignored; the next pass seeks past their payload.
        default: break;
      }
      if (error) return error;
    }
  }
}

// Every file list is checked entry by entry, and a patch entry must name a base entry that
// exists: a list of a loaded language, and a position inside it.
int CheckFileLists() {
  uint32_t counts[kMaxLanguages] = {};
  bool present[kMaxLanguages] = {};
  for (int i = 0; i < kMaxLanguages; ++i) {
    if (!g_package.fileLists[i].data) continue;
    // CheckFileList also yields each list's entry count, which bounds patch positions below.
    if (!CheckFileList(g_package.fileLists[i], &counts[i])) return kLoadBadData;
    present[i] = true;
  }
  for (int i = 0; i < kMaxLanguages; ++i) {
    if (!present[i]) continue;
    FileListWalk walk;
    BeginFileList(g_package.fileLists[i], &walk);
    FileEntry e;
    while (NextEntry(&walk, &e)) {
      if (!(e.kind & entry::kPatchEntry)) continue;
      // For example, if list 1 holds 3 entries, a patch entry naming list 1 may use positions 0 to
      // 2.
      if (e.listNumber >= kMaxLanguages || !present[e.listNumber] || e.position >= counts[e.listNumber])
        return kLoadBadData;
    }
  }
  return kLoadOk;
}

}  // namespace

bool LocatePackage(plat::FileHandle file) {
  uint32_t fileSize = FileSizeOf(file);
  // At least one byte must lie past the search start.
  if (fileSize == plat::kInvalidPosition || fileSize <= kSignatureSearchStart) return false;
  uint32_t n = fileSize - kSignatureSearchStart;
  // The window is the smaller of the bytes left and kSignatureSearchLength.
  if (n > kSignatureSearchLength) n = kSignatureSearchLength;
  uint8_t* buffer = static_cast<uint8_t*>(AllocRetry(n + 8));  // zero-filled: a match cannot run past the end
  if (!buffer) return false;
  bool found = false;
  if (SetPosition(file, kSignatureSearchStart) != plat::kInvalidPosition) {
    ReadExact(file, buffer, n);  // a short read leaves zeros, which never match
    for (uint32_t i = 0; i < n; ++i) {
      // At the last i, the 32-bit read ends at i + 5, inside the 8 spare bytes.
      if (ReadU16(buffer + i) == kSignatureHead && ReadU32(buffer + i + 2) == kSignatureTail) {
        // The records begin right after the signature.
        g_package.firstRecordOffset = kSignatureSearchStart + i + kSignatureSize;
        found = true;
        break;
      }
    }
  }
  FreeBlock(buffer);
  return found;
}

uint32_t FindDataStart(plat::FileHandle file) {
  uint32_t fileSize = FileSizeOf(file);
  // 0 means the package or its data section could not be found.
  if (fileSize == plat::kInvalidPosition || !LocatePackage(file)) return 0;
  RecordWalk walk = BeginRecordWalk(file, fileSize);
  for (;;) {
    uint8_t header[kRecordHeaderSize];
    if (NextRecordHeader(&walk, header) != kLoadOk) return 0;
    if (ReadU16(header + record_header::kType) == kRecordDataSection) return static_cast<uint32_t>(walk.next);
  }
}

int ReadRecordPayload(plat::FileHandle file, const uint8_t* header, Block* block, uint32_t* sizeOut) {
  // Emptying the block first means every failure below leaves it empty.
  block->data = nullptr;
  block->size = 0;
  uint32_t length = ReadU32(header + record_header::kLength);
  bool compressed = (ReadU16(header + record_header::kFlags) & kRecordCompressed) != 0;
  uint32_t size = length;
  if (compressed) {
    // An envelope holds its size and at least the method byte.
    if (length < envelope::kStream) return kLoadBadData;
    uint8_t raw[envelope::kMethod];
    if (ReadExact(file, raw, envelope::kMethod) != 0) return kLoadReadFailed;
    size = ReadU32(raw + envelope::kUncompressedSize);
  }
  if (sizeOut) *sizeOut = size;
  // An empty payload still gets a non-null buffer, so a present record never reads as absent.
  uint8_t* data = static_cast<uint8_t*>(AllocRetry(size ? size : 1));
  if (!data) return kLoadNoMemory;
  if (!compressed) {
    if (ReadExact(file, data, length) != 0) {
      FreeBlock(data);
      return kLoadReadFailed;
    }
  } else {
    plat::FileHandle source = file;
    if (UnpackToMemory(data, &source, size, length - envelope::kMethod) != kUnpackOk) {
      FreeBlock(data);
      return kLoadBadData;
    }
  }
  block->data = data;
  block->size = size;
  return kLoadOk;
}

int ChooseScreenEntry(const uint8_t* table, uint32_t size, int width, int height) {
  // Returns the index of an exact size match if one exists, otherwise a best fit, or -1 when the
  // table holds no pairs.
  if (size < screen_sizes::kEntries) return -1;
  uint32_t count = ReadU32(table + screen_sizes::kCount);
  // only the pairs the record holds
  if (count > (size - screen_sizes::kEntries) / screen_sizes::kEntrySize)
    count = (size - screen_sizes::kEntries) / screen_sizes::kEntrySize;
  int best = -1;
  int32_t bw = 0, bh = 0;
  for (uint32_t j = 0; j < count; ++j) {
    const uint8_t* pair = table + screen_sizes::kEntries + screen_sizes::kEntrySize * j;
    int32_t w = static_cast<int32_t>(ReadU32(pair + screen_sizes::kWidth));
    int32_t h = static_cast<int32_t>(ReadU32(pair + screen_sizes::kHeight));
    bool choose;
    if (w == width && h == height) return static_cast<int>(j);
    // The first pair is taken as the starting best. For a 1024x768 screen, 640x480 then 800x600
    // gives 800x600, since it still fits and is larger in both sizes.
    if (best < 0) choose = true;
    else if (w < width && h < height) choose = w > bw && h > bh;
    else choose = (w < bw && h < bh) || (bw < width && bh < height);
    if (choose) {
      best = static_cast<int>(j);
      bw = w;
      bh = h;
    }
  }
  return best;
}

LoadError LoadPackage() {
  // Clears anything left from an earlier load.
  FreePackage();
  // The package is read from the setup program's own file.
  CopyText(g_text.packagePath, g_text.setupProgramPath, sizeof g_text.packagePath);
  Loading l;
  l.file = OpenExisting(g_text.packagePath, kOpenRead);
  if (l.file == plat::InvalidFile()) return kLoadCannotOpen;
  if (!LocatePackage(l.file)) {
    CloseFile(l.file);
    return kLoadNoPackage;
  }
  l.fileSize = FileSizeOf(l.file);
  l.languageCounter = -1;
  l.screenChoice = -1;
  l.complete = false;
  l.resume = g_options.resumeNumber != 0;
  g_package.previewPage = 0xFFFF;
  g_package.initialLanguage = 0;
  int error = ReadRecords(l);
  CloseFile(l.file);
  // A package needs its settings: a header and at least one language.
  if (!error && (!g_package.header.block.data || l.languageCounter < 0)) error = kLoadBadData;
  if (!error) {
    // For example, two language blocks leave the counter at 1, so languageCount is 2.
    g_package.languageCount = l.languageCounter + 1;
    error = CheckFileLists();
  }
  if (error) {
    FreePackage();
    return static_cast<LoadError>(error);
  }
  // Neither a preview record nor a data section whose bytes all fit in the file marked the load
  // complete.
  return l.complete ? kLoadOk : kLoadIncomplete;
}

void FreePackage() {
  Release(&g_package.header.block);
  Release(&g_package.pictureTable);
  Release(&g_package.backgroundPicture);
  Release(&g_package.titleText);
  Release(&g_package.titleStyle);
  Release(&g_package.uninstallerImage);
  for (int i = 0; i < kMaxLanguages; ++i) {
    Release(&g_package.languages[i].block);
    Release(&g_package.fileLists[i]);
    Release(&g_package.iniLists[i]);
    Release(&g_package.registryLists[i]);
    Release(&g_package.fileEditLists[i]);
    Release(&g_package.uninstallData[i]);
    Release(&g_package.registrationValues[i]);
    // The language folders are plain pointers, freed directly.
    FreeBlock(g_package.languageFolders[i]);
  }
  // Everything has been freed, so zeroing the whole state leaves every pointer null.
  memset(&g_package, 0, sizeof g_package);
  g_package.previewPage = 0xFFFF;
}

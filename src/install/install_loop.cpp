#include "install/install_loop.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/destinations.h"
#include "install/downloads.h"
#include "install/install_log.h"
#include "install/install_state.h"
#include "install/install_status.h"
#include "install/patch.h"
#include "install/prechecks.h"
#include "install/version_rules.h"
#include "package/data_stream.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "system/deferred_operations.h"
#include "system/fonts_com.h"
#include "system/shared_count.h"
#include "system/uninstall_log.h"

namespace {

constexpr char kTemporarySuffix[] = ".$$A";
constexpr uint32_t kRegistrationKindMask = entry_flag2::kRegistryScript | entry_flag2::kTypeLibrary;
constexpr int kAskDataError = 32;

bool OsAllows(const FileEntry& e) { return (e.flags & g_startup.osClass) != 0; }

uint32_t RangeStart(uint32_t index) {
  return g_install.entryCount ? static_cast<uint32_t>(uint64_t(index) * 100 / g_install.entryCount) : 0;
}

uint32_t RangeEnd(uint32_t index) {
  return g_install.entryCount ? static_cast<uint32_t>((uint64_t(index) + 1) * 100 / g_install.entryCount) : 100;
}

// What an entry's result means, for the log.
const char* ResultText(uint16_t result) {
  switch (result) {
    case kResultReplaced: return "replaced";
    case kResultCreated: return "created";
    case kResultDenied: return "cannot be replaced";
    case kResultAtRestart: return "replaced at the next restart of Windows";
    case kResultKept: return "kept, the destination already holds it";
    case kResultDeferred: return "written, put in place after the last file";
    default: return "written";
  }
}

void LogFile(const char* what) {
  if (InstallLogOpen()) LogLine({"file ", g_text.sharedPath, ": ", what});
}

void CloseIfOpen(plat::FileHandle* file) {
  if (*file == plat::InvalidFile()) return;
  CloseFile(*file);
  *file = plat::InvalidFile();
}

// Ends the step: the downloaded data file is closed, and the temporary file, when one is
// pending, is closed and deleted.
bool Stop(plat::FileHandle* temporary, plat::FileHandle* downloaded) {
  if (g_text.sharedPath[0]) LogFile("not installed");
  CloseIfOpen(downloaded);
  CloseIfOpen(temporary);
  if (g_text.secondPath[0]) {
    plat::DeletePath(g_text.secondPath);
    g_text.secondPath[0] = 0;
  }
  return false;
}

// Puts the destination's name with ".$$A" into secondPath: the letter to raise for the next name
// of the series, or null when the name does not fit.
char* FirstTemporaryName() {
  size_t n = strlen(g_text.sharedPath);
  if (n + sizeof kTemporarySuffix > sizeof g_text.secondPath) return nullptr;
  memcpy(g_text.secondPath, g_text.sharedPath, n);
  memcpy(g_text.secondPath + n, kTemporarySuffix, sizeof kTemporarySuffix);
  return &g_text.secondPath[n + sizeof kTemporarySuffix - 2];
}

// The first name of the series at which nothing is there, its last letter raised while a file of
// that name exists.
bool ChooseTemporaryName() {
  char* last = FirstTemporaryName();
  if (!last) return false;
  // Any name that is there is passed over, also one that cannot be opened (a file another
  // program holds, or a folder): creating the file under it would fail.
  for (;;) {
    if (plat::FileAttributes(g_text.secondPath) == plat::kInvalidAttributes) return true;
    if (*last == 'Z') return false;  // 26 leftovers of earlier runs: no name is free
    ++*last;
  }
}

// Creates the temporary file under the first free name of the series. Creating a new file fails
// on any name that is there, so no name is probed first. A folder of the path that is gone
// (another program removed it after it was made) is made again, once. On failure the status is
// set and secondPath is empty: nothing of this run's is left to delete.
plat::FileHandle CreateTemporaryFile() {
  char* last = FirstTemporaryName();
  bool foldersMade = false;
  for (;;) {
    plat::FileHandle file = last ? plat::FileOpen(g_text.secondPath, plat::kGenericWrite | plat::RenameAccess(), 0,
                                                  plat::kCreateNew)
                                 : plat::InvalidFile();
    if (file != plat::InvalidFile()) return file;
    const uint32_t error = last ? plat::LastError() : 0;
    if (error == plat::kErrorPathNotFound && !foldersMade) {
      foldersMade = true;
      CreateFolderPath(g_text.sharedPath);
      continue;
    }
    if (error == plat::kErrorFileExists || error == plat::kErrorAlreadyExists) {
      if (*last != 'Z') {
        ++*last;
        continue;
      }
      last = nullptr;  // 26 leftovers of earlier runs: no name is free
    }
    SetInstallStatus(kStatusCannotCreate, last ? g_text.secondPath : g_text.sharedPath);
    g_text.secondPath[0] = 0;
    return plat::InvalidFile();
  }
}

// The destination already holds the file: an absent-only entry finds any file there; a locked
// file with the entry's size and checksum is the same file.
bool AlreadyThere(const FileEntry& e, bool locked) {
  if (e.flags & entry_flag::kOnlyIfAbsent) return FileExists(g_text.sharedPath);
  return locked && FileMatches(g_text.sharedPath, e.size, e.checksum);
}

// The status of an unpack that failed. One that failed because the user cancelled on the
// progress page meanwhile adds nothing (the cancel is the outcome); giving up on a missing
// volume is a cancel of its own, status 15.
void ReportUnpackFailure(int result, const char* readSubject, const char* writeSubject) {
  if (result == kUnpackCancelled || g_run.pageResult != kPageResultCancel)
    StatusFromUnpack(result, readSubject, writeSubject);
}

// The entry's data: its downloaded file (open at the start of the data), or else the data stream
// positioned at the entry's data offset. Null with the status set when the stream cannot be
// positioned.
plat::FileHandle* DataSource(const FileEntry& e, plat::FileHandle* downloaded) {
  if (*downloaded != plat::InvalidFile()) return downloaded;
  if (StatusFromStream(SeekData(e.dataOffset)) != 0) return nullptr;
  return &g_stream.volume;
}

// The uninstaller entry writes the uninstaller image and then its texts behind it.
bool WriteUninstaller(const FileEntry& e, plat::FileHandle temporary, plat::FileHandle* downloaded) {
  const Block& image = g_package.uninstallerImage;
  if (image.data) {
    if (WriteExact(temporary, image.data, image.size) != 0) {
      SetInstallStatus(plat::LastError() == plat::kErrorDiskFull ? kStatusDiskFull : kStatusCannotWrite,
                       g_text.secondPath);
      return false;
    }
  }
  plat::FileHandle* source = DataSource(e, downloaded);
  if (!source) return false;
  // The texts are not checked by size or checksum, but data that cannot be read or
  // decompressed, or that hold more than the entry's size, make an uninstaller that cannot
  // work: that stops the installation.
  int result = UnpackToFile(temporary, source, e.dataLength, e.size, nullptr, nullptr);
  if (result != kUnpackOk) {
    ReportUnpackFailure(result, e.strings[0], g_text.secondPath);
    return false;
  }
  return true;
}

// Decompresses the entry's data into the temporary file and checks it.
bool WriteEntryData(const FileEntry& e, plat::FileHandle* temporary, plat::FileHandle* downloaded) {
  plat::FileHandle* source = DataSource(e, downloaded);
  if (!source) return false;
  // Never more than the entry's size is written: a stream that holds more is damaged.
  uint64_t size = 0;
  uint32_t checksum = 0;
  int result = UnpackToFile(*temporary, source, e.dataLength, e.size, &size, &checksum);
  if (result != kUnpackOk) {
    ReportUnpackFailure(result, e.strings[0], e.strings[0]);
    return false;
  }
  if (g_run.pageResult == kPageResultCancel) return false;
  if (e.flags & entry_flag::kHasFileTimes) {
    uint64_t times[3];
    for (int i = 0; i < 3; ++i) times[i] = (uint64_t(e.fileTimes[2 * i + 1]) << 32) | e.fileTimes[2 * i];
    plat::SetFileTimes(*temporary, &times[0], &times[1], &times[2]);
  }
  if (size != e.size || checksum != e.checksum) {
    CloseFile(*temporary);
    *temporary = plat::InvalidFile();
    return ConfirmDataError();
  }
  return true;  // whole and checked; still open
}

// A file written whole that only has to take a free name is renamed through its open handle,
// which needs no further open: true when it is in place (created). Anything at the name, a
// file to be placed later or to be registered, or a system that cannot rename an open file,
// leaves it to the steps that place a file by its name.
bool PlaceThroughHandle(FileEntry& e, bool locked, plat::FileHandle temporary) {
  if (temporary == plat::InvalidFile() || locked || e.destination == kDestFonts || e.destination == kDestSharedSystem ||
      (e.flags & entry_flag::kSelfRegister))
    return false;
  if (!plat::RenameOpenFile(temporary, g_text.sharedPath)) return false;
  SetEntryResult(e, kResultCreated);
  return true;
}

// The attributes the entry asks for, on the placed file (or the file waiting for the restart).
void ApplyAttributes(const FileEntry& e, const char* path) {
  const bool readOnly = (e.flags2 & entry_flag2::kReadOnly) != 0, hidden = (e.flags2 & entry_flag2::kHidden) != 0;
  if (!readOnly && !hidden) return;
  uint32_t attributes = plat::FileAttributes(path);
  if (attributes == plat::kInvalidAttributes) return;
  attributes &= ~(plat::kAttributeReadOnly | plat::kAttributeHidden);
  attributes |= plat::kAttributeNormal;
  if (readOnly) attributes |= plat::kAttributeReadOnly;
  if (hidden) attributes |= plat::kAttributeHidden;
  plat::SetAttributes(path, attributes);
}

void CountAndAddFont(const FileEntry& e, uint16_t result) {
  bool placed = result == kResultReplaced || result == kResultCreated;
  if (e.destination != kDestInstallFolder && (e.flags & entry_flag::kSharedCount) &&
      (placed || result == kResultAtRestart || result == kResultKept))
    IncrementSharedCount(g_text.sharedPath);
  if (e.destination == kDestFonts && placed) InstallFont(e);
}

// Follow-ups of a file that is in place (or waits for the restart, or was already there).
void FollowUps(FileEntry& e) {
  uint16_t result = EntryResult(e);
  CountAndAddFont(e, result);
  if ((e.flags & entry_flag::kSelfRegister) &&
      (result == kResultReplaced || result == kResultCreated || result == kResultAtRestart ||
       (result == kResultKept && g_options.registerPresentFiles)))
    RegisterEntry(e, nullptr);
  if (e.flags & entry_flag::kScreenSaver) g_install.screenSaverEntry = e.raw;
  if (e.flags & entry_flag::kNoCancelAfter) g_install.noCancel = true;
}

// A patch entry: the base's content under the temporary name, then the patch applied to it. A
// downloaded base is fetched (or found again) over the first half of the range; the patch's own
// data comes from its download when it has one, else from the package.
bool WritePatched(const FileEntry& e, uint32_t index, plat::FileHandle* temporary, plat::FileHandle* downloaded) {
  FileEntry base;
  if (!FindBaseEntry(e, &base)) {
    CloseIfOpen(temporary);
    g_stream.detailCode = 0;
    SetInstallStatus(kStatusInvalidData, e.strings[0]);
    return false;
  }
  if (base.flags & entry_flag::kCopyFromSource) {
    CloseIfOpen(temporary);
    if (!CopyFromSourceFolder(g_text.secondPath, g_text.setupProgramPath, e.strings[0])) return false;
  } else {
    plat::FileHandle baseDownload = plat::InvalidFile();
    if (base.flags & entry_flag::kDownload) {
      const uint32_t start = RangeStart(index);
      baseDownload = DownloadEntry(base, start, start + (RangeEnd(index) - start) / 2);
      if (baseDownload == plat::InvalidFile()) return false;
    }
    bool written = WriteEntryData(base, temporary, &baseDownload);
    CloseIfOpen(&baseDownload);
    CloseIfOpen(temporary);  // the patch opens the base's content by its name
    if (!written) return false;
  }
  plat::FileHandle* source = *downloaded != plat::InvalidFile() ? downloaded : &g_stream.volume;
  return ApplyPatch(e, g_text.secondPath, source, RangeStart(index), RangeEnd(index));
}

}  // namespace

bool ConfirmDataError() {
  if (g_options.acceptDataErrors) return true;
  // A quiet installation answers No: nobody has looked at the damaged file.
  char* text = g_options.quiet ? nullptr : static_cast<char*>(AllocRetry(1024));
  bool keep = false;
  if (text) {
    FormatWithText(text, 1024, GetString(7, kAskDataError), g_text.sharedPath);
    keep = ShowMessage(text, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
    FreeBlock(text);
  }
  if (!keep) SetInstallStatus(kStatusCrcError, g_text.sharedPath);
  return keep;
}

bool CopyFromSourceFolder(const char* target, const char* setupProgramPath, const char* name) {
  char source[plat::kMaxPath];
  CopyText(source, setupProgramPath, sizeof source);
  char* cut = strrchr(source, '\\');
  size_t at = cut ? static_cast<size_t>(cut + 1 - source) : 0;
  CopyText(source + at, name, sizeof source - at);
  if (!plat::CopyPath(source, target, false)) {
    g_run.savedSystemError = plat::LastError();
    SetInstallStatus(kStatusSystemError, name);
    return false;
  }
  uint32_t attributes = plat::FileAttributes(target);
  if (attributes != plat::kInvalidAttributes && (attributes & plat::kAttributeReadOnly))
    plat::SetAttributes(target, attributes & ~plat::kAttributeReadOnly);
  return true;
}

bool InstallStep() {
  if (g_install.downloadPhase) {
    DownloadStep step = DownloadPhaseStep();
    if (step != kDownloadsDone) return step == kDownloadedOne;
  }
  plat::FileHandle temporary = plat::InvalidFile(), downloaded = plat::InvalidFile();
  for (;;) {
    g_text.secondPath[0] = 0;
    FileEntry e;
    if (!NextEntry(&g_install.walk, &e)) return false;
    const uint32_t index = g_install.entryIndex++;
    const uint16_t kind = EntryResult(e);
    SetEntryResult(e, kResultNone);

    bool locked = GetDestinationPath(e);
    if (!g_text.sharedPath[0]) continue;
    if (kind & entry::kUninstallerEntry) {
      CopyText(g_text.uninstallerPath, g_text.sharedPath, sizeof g_text.uninstallerPath);
      CopyText(g_text.uninstallerFolder, g_text.sharedPath, sizeof g_text.uninstallerFolder);
      char* cut = strrchr(g_text.uninstallerFolder, '\\');
      if (cut) cut[1] = 0;
      // An uninstaller with a completed log stays; the new log is appended to it. Without one,
      // a fresh uninstaller with a fresh log is installed.
      const LanguageBlock* language = &g_package.languages[g_run.activeLanguage];
      if ((language->flags & language_flag::kAppendUninstaller) && EndsInCompletedLog(g_text.sharedPath)) continue;
    }
    if ((e.flags & entry_flag::kInSourceFolder) || !OsAllows(e)) {
      LogFile(OsAllows(e) ? "left in the setup program's folder" : "skipped, not for this version of Windows");
      SetProgress(RangeEnd(index));
      return true;
    }
    if (e.flags & entry_flag::kFolderOnly) {
      CreateFolderPath(g_text.sharedPath);
      if (InstallLogOpen()) LogLine({"folder ", g_text.sharedPath, ": created"});
      SetProgress(RangeEnd(index));
      return true;
    }

    bool write = !AlreadyThere(e, locked);
    g_run.installStatus = 0;
    if (!write) {
      SetEntryResult(e, kResultKept);
    } else {
      if (GetString(5, 2)[0]) SetProgressFile(g_text.sharedPath);
      // The folder of the file before is entered already; one that is gone all the same (removed
      // by a program that Windows does not stop) is made again when the file cannot be created.
      if ((e.flags & entry_flag::kCopyFromSource) || !InCurrentFolder(g_text.sharedPath)) CreateFolderPath(g_text.sharedPath);
      bool placed = false;
      if (e.flags & entry_flag::kCopyFromSource) {
        if (!ChooseTemporaryName()) {
          SetInstallStatus(kStatusCannotCreate, g_text.sharedPath);
          g_text.secondPath[0] = 0;  // the last name tried is an earlier run's file, not this one's
          return Stop(&temporary, &downloaded);
        }
        if (!CopyFromSourceFolder(g_text.secondPath, g_text.setupProgramPath, e.strings[0]))
          return Stop(&temporary, &downloaded);
      } else {
        if (e.flags & entry_flag::kDownload) {
          // Found again in the download folder (or fetched now) over the first half of the range.
          const uint32_t start = RangeStart(index);
          downloaded = DownloadEntry(e, start, start + (RangeEnd(index) - start) / 2);
          if (downloaded == plat::InvalidFile()) return Stop(&temporary, &downloaded);
        }
        temporary = CreateTemporaryFile();
        if (temporary == plat::InvalidFile()) return Stop(&temporary, &downloaded);
        bool written = (kind & entry::kUninstallerEntry) ? WriteUninstaller(e, temporary, &downloaded)
                       : (kind & entry::kPatchEntry)    ? WritePatched(e, index, &temporary, &downloaded)
                                                        : WriteEntryData(e, &temporary, &downloaded);
        if (!written) return Stop(&temporary, &downloaded);
        CloseIfOpen(&downloaded);
        // A file written whole and checked, still open, takes its name through its handle.
        placed = PlaceThroughHandle(e, locked, temporary);
        CloseIfOpen(&temporary);
      }
      if (e.destination == kDestFonts && FileExists(g_text.sharedPath)) {
        RemoveFont(e);
        locked = IsFileLocked(g_text.sharedPath);
      }
      if (e.destination == kDestSharedSystem || (e.flags & entry_flag::kSelfRegister)) {
        if (!KeepFile(e.raw, g_text.secondPath)) {
          SetInstallStatus(kStatusOutOfMemory, g_text.sharedPath);
          return Stop(&temporary, &downloaded);
        }
        SetEntryResult(e, kResultDeferred);
      } else if (locked) {
        ReplaceLockedFile(e, g_text.secondPath);
      } else if (!placed) {
        ReplaceFile(e, g_text.secondPath);
      }
      if (EntryResult(e) == kResultDenied) {
        SetInstallStatus(kStatusAccessDenied, g_text.sharedPath);
        return Stop(&temporary, &downloaded);
      }
      if (EntryResult(e) != kResultDeferred)
        ApplyAttributes(e, EntryResult(e) == kResultAtRestart ? g_text.secondPath : g_text.sharedPath);
    }
    if (g_run.installStatus != 0) return Stop(&temporary, &downloaded);
    g_text.secondPath[0] = 0;
    LogFile(ResultText(EntryResult(e)));
    if (kind & entry::kUninstallerEntry) SetEntryResult(e, kResultNone);
    FollowUps(e);
    SetProgress(RangeEnd(index));
    return true;
  }
}

void CompleteDeferredFiles() {
  const Block& list = g_package.fileLists[g_run.activeLanguage];
  FileListWalk walk;
  BeginFileList(list, &walk);
  FileEntry e;
  while (NextEntry(&walk, &e)) {
    // Only files written for later placing (502) are placed here; a file waiting for the
    // restart (500) keeps its temporary name until then.
    const char* kept = KeptFileOf(e.raw);
    if (!kept || EntryResult(e) != kResultDeferred) continue;
    char temporary[plat::kMaxPath];
    CopyText(temporary, kept, sizeof temporary);
    ForgetKeptFile(e.raw);
    GetDestinationPath(e);
    if (g_run.installStatus != 0 || !g_text.sharedPath[0]) {
      plat::DeletePath(temporary);
      continue;
    }
    const bool selfRegisterByEntryPoint =
        (e.flags & entry_flag::kSelfRegister) && (e.flags2 & kRegistrationKindMask) == 0;
    if (FileExists(g_text.sharedPath) && IsFileLocked(g_text.sharedPath)) {
      ReplaceLockedFile(e, temporary);
      if (EntryResult(e) == kResultDenied) {
        SetInstallStatus(kStatusAccessDenied, g_text.sharedPath);
        LogFile(ResultText(kResultDenied));
        plat::DeletePath(temporary);
        continue;
      }
    } else {
      if (selfRegisterByEntryPoint && FileExists(g_text.sharedPath)) RegisterServer(g_text.sharedPath, true);
      ReplaceFile(e, temporary);
      if (EntryResult(e) == kResultDenied) {
        SetInstallStatus(kStatusAccessDenied, g_text.sharedPath);
        LogFile(ResultText(kResultDenied));
        if (selfRegisterByEntryPoint) RegisterServer(g_text.sharedPath, false);
        plat::DeletePath(temporary);
        continue;
      }
    }
    uint16_t result = EntryResult(e);
    LogFile(ResultText(result));
    ApplyAttributes(e, result == kResultAtRestart ? temporary : g_text.sharedPath);
    CountAndAddFont(e, result);
    if ((e.flags & entry_flag::kSelfRegister) &&
        (result == kResultReplaced || result == kResultCreated || result == kResultAtRestart) && !RegisterEntry(e, temporary)) {
      SetInstallStatus(kStatusAccessDenied, g_text.sharedPath);
      if (result != kResultAtRestart) plat::DeletePath(temporary);
    }
  }
}

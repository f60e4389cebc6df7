// vizodiz extract: decompresses the files of one language through the installer's data stream,
// checking each file's size and checksum.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "common/file_helpers.h"
#include "install/file_list.h"
#include "package/data_stream.h"
#include "package/loader.h"
#include "package_session.h"
#include "platform/files.h"
#include "platform/sim/paths.h"
#include "startup/languages.h"
#include "startup/run_state.h"

namespace fs = std::filesystem;

namespace {

// Entries whose content comes from the data stream.
bool HasPackagedData(const FileEntry& e) {
  if (e.kind & (entry::kPatchEntry | entry::kUninstallerEntry)) return false;
  if (e.flags & (kFlagFolderOnly | kFlagCopyFromSource | kFlagInSourceFolder | kFlagDownload)) return false;
  return e.dataLength > 0;
}

// Decompresses one entry to O:\<its relative path>; an empty text on success, else what went wrong.
std::string ExtractEntry(const FileEntry& e) {
  std::string target = std::string("O:\\") + e.strings[0];
  size_t cut = target.find_last_of("\\/");
  if (sim::CreateFolders(target.substr(0, cut)) != 0) return "cannot create its folder";
  if (e.dataOffset < g_stream.earlierBytes) {  // data shared with an earlier entry in a volume already left
    CloseDataStream();
    ResetDataStream();
    if (!OpenDataStream()) return "cannot open the package again";
  }
  if (int32_t status = SeekData(e.dataOffset)) return "its data cannot be reached (status " + std::to_string(status) + ")";
  plat::FileHandle out = CreateAlways(target.c_str());
  if (out == plat::InvalidFile()) return "cannot create the file (error " + std::to_string(plat::LastError()) + ")";
  plat::FileHandle in = g_stream.volume;
  uint32_t size = 0, checksum = 0;
  int result = UnpackToFile(out, &in, e.dataLength, &size, &checksum);
  CloseFile(out);
  std::string problem;
  if (result == kUnpackDataError) {
    char detail[64];
    snprintf(detail, sizeof detail, "damaged data (error %4.4X)", g_stream.detailCode);
    problem = detail;
  } else if (result == kUnpackReadFailed) {
    problem = std::string("cannot read its data from ") + g_text.packagePath;
  } else if (result != kUnpackOk) {
    problem = "cannot decompress it (result " + std::to_string(result) + ")";
  } else if (size != e.size) {
    problem = "size " + std::to_string(size) + " instead of " + std::to_string(e.size);
  } else if (checksum != e.checksum) {
    char text[80];
    snprintf(text, sizeof text, "checksum %08X instead of %08X", checksum, e.checksum);
    problem = text;
  }
  if (!problem.empty()) {
    sim::HostPath p;
    if (sim::ResolvePath(target, &p) == 0 && p.exists) fs::remove(p.host);
  }
  return problem;
}

}  // namespace

int ExtractCommand(const std::vector<std::string>& args) {
  std::string file, folder;
  int language = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--language") {
      if (i + 1 >= args.size()) throw UsageError("--language needs a value");
      const std::string& n = args[++i];
      if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("--language wants a language number from 0, not '" + n + "'");
      language = std::stoi(n);
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw UsageError("unknown option '" + args[i] + "'");
    } else if (file.empty()) {
      file = args[i];
    } else if (folder.empty()) {
      folder = args[i];
    } else {
      throw UsageError("unexpected '" + args[i] + "'");
    }
  }
  if (file.empty() || folder.empty()) throw UsageError(file.empty() ? "no setup file given" : "no folder given");
  fs::create_directories(folder);
  std::string error;
  if (!LoadPackageFile(file, folder, &error)) {
    fprintf(stderr, "vizodiz extract: %s: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  if (language < 0 || language >= g_package.languageCount) {
    fprintf(stderr, "vizodiz extract: the package has %d language(s); there is no language %d\n",
            g_package.languageCount, language);
    return 2;
  }
  ActivateLanguage(language);
  std::vector<FileEntry> entries;
  FileListWalk walk;
  BeginFileList(g_package.fileLists[language], &walk);
  FileEntry e;
  while (NextFileEntry(&walk, &e))
    if (HasPackagedData(e)) entries.push_back(e);
  int damaged = 0;
  if (walk.damaged) {
    fprintf(stderr, "vizodiz extract: the file list of language %d is damaged after %zu entries\n", language,
            entries.size());
    ++damaged;
  }
  // The stream is read forwards: files in the order of their data.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FileEntry& a, const FileEntry& b) { return a.dataOffset < b.dataOffset; });
  if (!entries.empty() && !OpenDataStream()) {
    fprintf(stderr, "vizodiz extract: cannot open %s\n", file.c_str());
    return 1;
  }
  uint64_t bytes = 0;
  size_t extracted = 0;
  for (const FileEntry& entry : entries) {
    std::string problem = ExtractEntry(entry);
    if (problem.empty()) {
      ++extracted;
      bytes += entry.size;
      printf("%10u  %s\n", entry.size, entry.strings[0]);
    } else {
      fprintf(stderr, "DAMAGED  %s: %s\n", entry.strings[0], problem.c_str());
      ++damaged;
    }
  }
  CloseDataStream();
  FreePackage();
  printf("%zu file(s) extracted, %llu bytes%s\n", extracted, static_cast<unsigned long long>(bytes),
         damaged ? "; some could not be extracted" : "");
  return damaged ? 1 : 0;
}

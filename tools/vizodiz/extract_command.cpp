// vizodiz extract: decompresses the files of one language through the installer's data stream,
// checking each file's size and checksum.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "common/file_helpers.h"
#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/settings.h"
#include "package_session.h"
#include "platform/files.h"
#include "platform/sim/paths.h"

namespace fs = std::filesystem;

namespace {

// Entries whose content comes from the data stream.
bool HasPackagedData(const FileEntry& e) {
  if (e.kind & (entry::kPatchEntry | entry::kUninstallerEntry)) return false;
  if (e.flags & (entry_flag::kFolderOnly | entry_flag::kCopyFromSource | entry_flag::kInSourceFolder | entry_flag::kDownload)) return false;
  return e.dataLength > 0;
}

// Why a package name is not extracted below the folder: an absolute name, one with a drive or
// one with a ".." name would not land where it says. Empty when it is extracted.
std::string RefusedName(const std::string& name) {
  if (name.empty()) return "its name is empty";
  if (name[0] == '\\' || name[0] == '/') return "an absolute name; only names below the folder are extracted";
  if (name.find(':') != std::string::npos) return "a name with a drive; only names below the folder are extracted";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = std::min(name.find_first_of("\\/", start), name.size());
    if (name.compare(start, end - start, "..") == 0) return "its name climbs out with '..'";
    start = end + 1;
  }
  return std::string();
}

// The refusal of a path that a symbolic link lies on below the folder (the simulated machine
// never writes through one), naming that link; empty when no link is in the way.
std::string LinkInTheWay(const std::string& target) {
  sim::HostPath p;
  if (sim::ResolvePath(target, &p) != plat::kErrorAccessDenied || p.host.empty()) return std::string();
  return p.host + " is a symbolic link; nothing is written through it";
}

struct Outcome {
  std::string problem;  // empty on success
  bool refused;         // the file was not written, to keep it inside the folder
};

// Decompresses one entry to O:\<its relative path>.
Outcome ExtractEntry(const FileEntry& e) {
  std::string refusal = RefusedName(e.strings[0]);
  if (!refusal.empty()) return {refusal, true};
  std::string target = std::string("O:\\") + e.strings[0];
  size_t cut = target.find_last_of("\\/");
  if (sim::CreateFolders(target.substr(0, cut)) != 0) {
    refusal = LinkInTheWay(target);
    return refusal.empty() ? Outcome{"cannot create its folder", false} : Outcome{refusal, true};
  }
  if (e.dataOffset < g_stream.earlierBytes) {  // data shared with an earlier entry in a volume already left
    CloseDataStream();
    ResetDataStream();
    if (!OpenDataStream()) return {"cannot open the package again", false};
  }
  if (SeekData(e.dataOffset) != kStreamOk)
    return {std::string("its data cannot be reached in ") + g_text.packagePath, false};
  plat::FileHandle out = CreateAlways(target.c_str());
  if (out == plat::InvalidFile()) {
    std::string error = "cannot create the file (error " + std::to_string(plat::LastError()) + ")";
    refusal = LinkInTheWay(target);
    return refusal.empty() ? Outcome{error, false} : Outcome{refusal, true};
  }
  plat::FileHandle in = g_stream.volume;
  uint64_t size = 0;
  uint32_t checksum = 0;
  // At most the entry's size is written: data that decompress to more are damaged.
  int result = UnpackToFile(out, &in, e.dataLength, e.size, &size, &checksum);
  CloseFile(out);
  std::string problem;
  if (result == kUnpackDataError && (g_stream.detailCode & 0xFF) == kDetailLongerThanSize) {
    char detail[96];
    snprintf(detail, sizeof detail, "its data hold more than its size of %u bytes (error %4.4X)", e.size,
             g_stream.detailCode);
    problem = detail;
  } else if (result == kUnpackDataError) {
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
  if (!problem.empty()) plat::DeletePath(target.c_str());
  return {problem, false};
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
  while (NextEntry(&walk, &e))
    if (HasPackagedData(e)) entries.push_back(e);
  int damaged = 0;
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
    Outcome outcome = ExtractEntry(entry);
    if (outcome.problem.empty()) {
      ++extracted;
      bytes += entry.size;
      printf("%10u  %s\n", entry.size, entry.strings[0]);
    } else {
      fprintf(stderr, "%s  %s: %s\n", outcome.refused ? "REFUSED" : "DAMAGED", entry.strings[0], outcome.problem.c_str());
      ++damaged;
    }
  }
  CloseDataStream();
  FreePackage();
  printf("%zu file(s) extracted, %llu bytes%s\n", extracted, static_cast<unsigned long long>(bytes),
         damaged ? "; some could not be extracted" : "");
  return damaged ? 1 : 0;
}

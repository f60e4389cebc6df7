// File lists: every field of a file entry, the entry's data, and the data blobs.
#include <time.h>

#include <functional>

#include "package/format.h"
#include "builder/manifest_names.h"
#include "builder/manifest_reader.h"
#include "builder/patch_encoder.h"
#include "builder/records.h"
#include "common/checksum.h"

namespace builder {

// Identical content is stored once. Candidates with the same std::hash are compared in full, and a
// blob is reused only when the compression method and download flag also match, so the same bytes
// compressed two ways give two blobs. The result is the index into package_.blobs that entries
// keep in e.blob.
int ManifestReader::AddBlob(const std::string& content, Compression method, bool download) {
  size_t hash = std::hash<std::string>()(content);
  auto range = blobsByHash_.equal_range(hash);
  for (auto it = range.first; it != range.second; ++it) {
    const Blob& b = package_.blobs[it->second];
    if (b.method == method && b.download == download && b.content == content) return it->second;
  }
  Blob b;
  b.content = content;
  b.method = method;
  b.download = download;
  package_.blobs.push_back(std::move(b));
  int index = static_cast<int>(package_.blobs.size() - 1);
  blobsByHash_.emplace(hash, index);
  return index;
}

// "1.2.3.4" as the two halves of a file version.
static void ReadVersion(const Node& n, FileEntry* e) {
  std::string s = n.String();
  unsigned long part[4] = {0, 0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    size_t end = s.find('.', at);
    std::string digits = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Allowing at most five digits keeps stoul from overflowing before the 65535 test. An empty
    // part, as in "1..2.3", fails here.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
      n.Fail("expected a version \"major.minor.release.build\", each 0 to 65535");
    part[i] = std::stoul(digits);
    if (part[i] > 0xFFFF) n.Fail("each part of a version is 0 to 65535");
    // Fewer than four parts end here too early and fail; a dot after the fourth part fails at the
    // i == 3 test below.
    if (end == std::string::npos) {
      if (i != 3) n.Fail("expected four parts: \"major.minor.release.build\"");
      break;
    }
    if (i == 3) n.Fail("expected four parts: \"major.minor.release.build\"");
    at = end + 1;
  }
  e->versionMS = static_cast<uint32_t>(part[0] << 16 | part[1]);
  e->versionLS = static_cast<uint32_t>(part[2] << 16 | part[3]);
}

// A FILETIME: a number of 100 ns units since 1601, or "YYYY-MM-DDTHH:MM:SSZ" (UTC).
static uint64_t ReadFileTime(const Node& n) {
  // Numbers, and strings starting with "0x", are taken as raw FILETIME values; any other string
  // must use the UTC form.
  if (!n.IsString() || n.String().rfind("0x", 0) == 0) return static_cast<uint64_t>(n.Integer(0, INT64_MAX));
  std::string s = n.String();
  struct tm tm = {};
  char z = 0;
  int consumed = 0;
  // %n records how many characters were matched, so any text after the 'Z' is refused. tm_sec may
  // be up to 60.
  if (sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
             &tm.tm_min, &tm.tm_sec, &z, &consumed) != 7 ||
      z != 'Z' || static_cast<size_t>(consumed) != s.size() || tm.tm_year < 1601 || tm.tm_mon < 1 ||
      tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
    n.Fail("expected a time \"YYYY-MM-DDTHH:MM:SSZ\" (UTC) or a FILETIME number");
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm reads tm as UTC. Example: "1970-01-01T00:00:00Z" gives 0 seconds, then (0 +
  // 11644473600) * 10,000,000 = 116444736000000000.
  int64_t seconds = static_cast<int64_t>(timegm(&tm));
  const int64_t kEpochDifference = 11644473600;  // seconds from 1601 to 1970
  return static_cast<uint64_t>(seconds + kEpochDifference) * 10000000ull;
}

// The package path of a source path: "bin/app.exe" -> "bin\app.exe". A path that is absolute
// or climbs out of the manifest's folder gives its file name only, so that a default path never
// leaves the destination folder.
static std::string DefaultPackagePath(const std::string& source) {
  // Examples: "./bin/app.exe" becomes "bin\app.exe"; "../lib/a.dll", "/opt/a.dll" and
  // "C:\tools\a.dll" all become "a.dll". A source ending in a separator yields an empty name,
  // which ReadFileEntry refuses.
  std::string path = source;
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  bool climbs = path == ".." || path.rfind("../", 0) == 0 || path.find("/../") != std::string::npos ||
                (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
  if (!path.empty() && (path[0] == '/' || climbs || (path.size() > 1 && path[1] == ':')))
    path = path.substr(path.find_last_of("/:") + 1);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A package path as the manifest gives it, with '/' taken as '\'.
static std::string PackagePath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// utf8Paths_ and sourcesOf_ run parallel to each language's entries and are indexed by position,
// so ResolvePatchBases can later find a base by its UTF-8 path and reuse its loaded source.
// ReadFileEntry leaves both values in lastUtf8Path_ and lastSource_, so they must be copied right
// after each call.
std::vector<FileEntry> ManifestReader::ReadFileList(const Node& list, const FileListContext& ctx) {
  std::vector<FileEntry> entries;
  bool uninstaller = false;
  if (utf8Paths_.size() <= ctx.language) utf8Paths_.resize(ctx.language + 1);
  if (sourcesOf_.size() <= ctx.language) sourcesOf_.resize(ctx.language + 1);
  for (size_t i = 0; i < list.Size(); ++i) {
    entries.push_back(ReadFileEntry(list.At(i), i, ctx));
    utf8Paths_[ctx.language].push_back(lastUtf8Path_);
    sourcesOf_[ctx.language].push_back(lastSource_);
    if (entries.back().kind & entry::kUninstallerEntry) {
      // A second uninstaller entry in the same list is refused; other languages' lists may each
      // hold one.
      if (uninstaller) list.At(i).Fail("a file list holds at most one uninstaller");
      uninstaller = true;
    }
  }
  return entries;
}

FileEntry ManifestReader::ReadFileEntry(const Node& given, size_t position, const FileListContext& ctx) {
  const TextEncoder& enc = *ctx.encoder;
  nlohmann::json shorthand;
  Node n = given;
  // The shorthand object lives in this function and n points into it, so n must not be kept after
  // the return.
  if (given.IsString()) {  // "bin/app.exe": that file, installed under the same relative path
    shorthand = {{"source", given.String()}};
    n = Node(shorthand, given.path());
  }
  n.Keys({"source", "path", "destination", "destinationFolder", "compression", "flags", "os", "flags2",
          "startMenu", "desktop", "run", "version", "versionLanguage", "times", "size", "checksum", "uninstaller",
          "patch"});
  FileEntry e;
  // These start as the entry's own position and list. For a patch, ResolvePatchBases later
  // overwrites both with its base's values.
  e.position = static_cast<uint32_t>(position);
  e.listNumber = static_cast<uint16_t>(ctx.language);

  if (n.Has("flags")) e.flags = n.Get("flags").Flags(names::kEntryFlags);
  // Explicit OS classes replace the OS bits of 'flags'. When neither field sets any OS bit, all OS
  // bits are set; for example, flags 0 with no 'os' gives flags == kOsMask.
  if (n.Has("os")) {
    uint32_t os = n.Get("os").Flags(names::kOsClasses);
    if (os & ~entry_flag::kOsMask) n.Get("os").Fail("OS classes are the bits 0x2000 to 0x80000");
    if (os == 0) n.Get("os").Fail("an entry for no Windows version is never installed");
    e.flags = (e.flags & ~entry_flag::kOsMask) | os;
  } else if (!(e.flags & entry_flag::kOsMask)) {
    e.flags |= entry_flag::kOsMask;  // every Windows version
  }
  if (n.Has("flags2")) e.flags2 = n.Get("flags2").Flags(names::kEntryFlags2);

  // The named-folder destination and 'destinationFolder' must be given together; the folder text
  // goes into strings[9].
  if (n.Has("destination")) e.destination = n.Get("destination").Choice(names::kDestinations, 10);
  if (n.Has("destinationFolder")) {
    if (e.destination != kDestNamedFolder)
      n.Get("destinationFolder").Fail("a destination folder needs \"destination\": \"folder\"");
    e.strings[9] = n.Get("destinationFolder").Text(enc);
  } else if (e.destination == kDestNamedFolder) {
    n.Fail("\"destination\": \"folder\" needs a 'destinationFolder'");
  }

  if (n.Has("startMenu")) {
    Node s = n.Get("startMenu");
    s.Keys({"folders", "name", "arguments", "icon", "iconIndex", "show", "allUsers"});
    if (s.Has("folders")) {
      Node f = s.Get("folders");
      // Folder names are joined with ';' into strings[1], so ["A", "B"] becomes "A;B"; an item
      // containing ';' would split into two folders.
      if (f.IsArray()) {
        for (size_t i = 0; i < f.Size(); ++i) {
          std::string item = f.At(i).Text(enc);
          if (item.find(';') != std::string::npos) f.At(i).Fail("a folder name cannot hold ';'");
          e.strings[1] += (i ? ";" : "") + item;
        }
      } else {
        e.strings[1] = f.Text(enc);
      }
    }
    e.strings[2] = s.Get("name").Text(enc);
    if (s.Has("arguments")) e.strings[3] = s.Get("arguments").Text(enc);
    if (s.Has("icon")) e.strings[4] = s.Get("icon").Text(enc);
    if (s.Has("iconIndex")) e.iconIndex = s.Get("iconIndex").U16();
    // The show state is a value from 0 to 3, placed in flags2 at the start-menu shift; the
    // desktop's show state uses its own shift below.
    if (s.Has("show")) e.flags2 |= s.Get("show").Choice(names::kShowStates, 3) << entry_flag2::kStartMenuShowShift;
    if (s.BoolOr("allUsers", false)) e.flags |= entry_flag::kAllUsersStartMenu;
  }
  if (n.Has("desktop")) {
    Node s = n.Get("desktop");
    s.Keys({"name", "arguments", "icon", "show", "allUsers"});
    e.strings[5] = s.Get("name").Text(enc);
    if (s.Has("arguments")) e.strings[6] = s.Get("arguments").Text(enc);
    if (s.Has("icon")) e.strings[7] = s.Get("icon").Text(enc);
    if (s.Has("show")) e.flags2 |= s.Get("show").Choice(names::kShowStates, 3) << entry_flag2::kDesktopShowShift;
    if (s.BoolOr("allUsers", false)) e.flags |= entry_flag::kAllUsersDesktop;
  }
  if (n.Has("run")) {
    Node r = n.Get("run");
    r.Keys({"moment", "document", "wait", "deleteAfter", "ask", "afterRestart", "parameters", "framework"});
    // A 'run' object without 'moment' clears the moment bits to 0 rather than keeping any that
    // were set through 'flags'.
    uint32_t moment = r.Has("moment") ? r.Get("moment").Choice(names::kRunMoments, 7) : 0;
    e.flags = (e.flags & ~entry_flag::kRunMomentMask) | moment << entry_flag::kRunMomentShift;
    if (r.BoolOr("document", false)) e.flags |= entry_flag::kRunDocument;
    if (r.BoolOr("wait", false)) e.flags |= entry_flag::kRunWait;
    if (r.BoolOr("deleteAfter", false)) {
      // 'wait' is applied just above, so this check also accepts a wait flag that was set through
      // 'flags'.
      if (!(e.flags & entry_flag::kRunWait)) r.Get("deleteAfter").Fail("a program is only deleted after waiting for it");
      e.flags |= entry_flag::kRunDeleteAfter;
    }
    if (r.BoolOr("ask", false)) e.flags |= entry_flag::kRunAsk;
    if (r.BoolOr("afterRestart", false)) e.flags |= entry_flag::kRunAfterRestart;
    if (r.Has("parameters")) e.strings[8] = r.Get("parameters").Text(enc);
    if (r.Has("framework"))
      e.flags2 = (e.flags2 & ~entry_flag2::kFrameworkMask) |
                 r.Get("framework").Choice(names::kFrameworks, 7) << entry_flag2::kFrameworkShift;
  }

  // The compare flags come from 'flags', read above; a version given without them is refused.
  bool compares = (e.flags & (entry_flag::kCompareVersion | entry_flag::kCompareLanguage)) != 0;
  if ((n.Has("version") || n.Has("versionLanguage")) && !compares)
    n.Fail("a version is only stored with the flags compareVersion or compareLanguage");
  if (n.Has("version")) ReadVersion(n.Get("version"), &e);
  if (n.Has("versionLanguage")) e.versionLanguage = n.Get("versionLanguage").U16();

  // Where the content comes from, and what the entry carries in the data stream.
  if (n.Has("uninstaller") && n.Get("uninstaller").Bool()) e.kind |= entry::kUninstallerEntry;
  if (n.Has("patch")) e.kind |= entry::kPatchEntry;
  // Entries marked folderOnly, inSourceFolder or copyFromSource carry no data in the package
  // stream. The checks below keep the uninstaller and patches from being such entries.
  bool noData = (e.flags & (entry_flag::kFolderOnly | entry_flag::kInSourceFolder | entry_flag::kCopyFromSource)) != 0;
  if ((e.kind & entry::kUninstallerEntry) && (e.kind & entry::kPatchEntry))
    n.Fail("an entry cannot be both the uninstaller and a patch");
  if ((e.kind & (entry::kUninstallerEntry | entry::kPatchEntry)) && noData)
    n.Fail("the uninstaller or a patch cannot be folderOnly, inSourceFolder or copyFromSource");
  if ((e.flags & entry_flag::kFolderOnly) && n.Has("source")) n.Get("source").Fail("a folderOnly entry has no content");
  if ((e.kind & (entry::kUninstallerEntry | entry::kPatchEntry)) && n.Has("source"))
    n.Get("source").Fail(e.kind & entry::kPatchEntry ? "a patch takes its data from 'patch'"
                                                      : "the uninstaller's content is the 'uninstaller' program");
  Compression method = n.Has("compression")
                           ? static_cast<Compression>(n.Get("compression").Choice(names::kCompression, 2))
                           : fileCompression_;
  // Choice allows the three Compression values 0 to 2. Stored is refused for file content, whereas
  // prepared and computed patch data is stored as is.
  if (method == Compression::kStored) n.Get("compression").Fail("file data is always compressed: zlib or bzip2");
  bool download = (e.flags & entry_flag::kDownload) != 0;

  // lastSource_ is set even when it is null, so that ResolvePatchBases can tell that a base has no
  // loaded content.
  const Source* source = n.Has("source") ? &sources_.Load(n.Get("source")) : nullptr;
  lastSource_ = source;
  if (source) {
    // The size field is a u32. A noData entry with a source still records its size and checksum
    // but gets no blob.
    if (source->content.size() > 0xFFFFFFFFu) n.Get("source").Fail("a file is larger than 4 GB");
    e.size = static_cast<uint32_t>(source->content.size());
    e.checksum = RotateAddChecksum(0, source->content.data(), source->content.size());
    if (!noData) e.blob = AddBlob(source->content, method, download);
  } else if (e.kind & entry::kUninstallerEntry) {
    // An uninstaller entry's content is its encoded texts; the program itself goes into
    // package_.uninstallerImage in Read.
    std::string data = EncodeUninstallerTexts(ctx.uninstallerTexts);
    e.size = static_cast<uint32_t>(data.size());
    e.checksum = RotateAddChecksum(0, data.data(), data.size());
    e.blob = AddBlob(data, method, download);
  } else if (e.kind & entry::kPatchEntry) {
    Node p = n.Get("patch");
    p.Keys({"data", "base", "baseList", "result", "from"});
    const Source* result = p.Has("result") ? &sources_.Load(p.Get("result")) : nullptr;
    const Source* from = p.Has("from") ? &sources_.Load(p.Get("from")) : nullptr;
    // Prepared 'data' is stored uncompressed. Without it, 'result' is needed so that the patch can
    // be computed once the base is known.
    if (p.Has("data")) {
      if (from) p.Get("from").Fail("'from' is the base's content for a patch computed here; a prepared 'data' needs none");
      e.blob = AddBlob(sources_.Load(p.Get("data")).content, Compression::kStored, download);
    } else if (!result) {
      p.Fail("give the prepared patch as 'data', or the rebuilt file as 'result' to compute the patch");
    }
    uint16_t list = p.Has("baseList") ? p.Get("baseList").U16() : e.listNumber;
    // The base is resolved only after all lists are read, because it may name a later entry or
    // another language's list. result is passed only for patches still to be computed. The 'base'
    // Node points into the manifest JSON, which must still exist at that point.
    pendingBases_.push_back({ctx.language, position, p.Get("base"), list, p.Has("data") ? nullptr : result, from, download});
    if (result) {
      const Source& r = *result;
      if (r.content.size() > 0xFFFFFFFFu) p.Get("result").Fail("a file is larger than 4 GB");
      e.size = static_cast<uint32_t>(r.content.size());
      e.checksum = RotateAddChecksum(0, r.content.data(), r.content.size());
    } else if (!n.Has("size") || !n.Has("checksum")) {
      p.Fail("give the rebuilt file as 'result', or the entry's 'size' and 'checksum'");
    }
  } else if (!noData) {
    n.Fail("missing field 'source' (the file's content)");
  }
  if (n.Has("size") || n.Has("checksum")) {
    // Entries with content get both values from it. Manual values are allowed only for entries
    // without content, and for patches built from prepared 'data' without a 'result'.
    if (e.blob >= 0 && !(e.kind & entry::kPatchEntry))
      n.Fail("'size' and 'checksum' are computed from the content; give them only for entries without one");
    if ((e.kind & entry::kPatchEntry) && n.Get("patch").Has("result"))
      n.Fail("'size' and 'checksum' are computed from the patch's 'result'");
    if (n.Has("size")) e.size = n.Get("size").U32();
    if (n.Has("checksum")) e.checksum = n.Get("checksum").U32();
  }

  // lastUtf8Path_ keeps the UTF-8 path for base lookups, while strings[0] holds it in the
  // language's code page; an encoding error names '.path' or '.source'.
  if (n.Has("path")) {
    lastUtf8Path_ = PackagePath(n.Get("path").String());
    e.strings[0] = enc.Encode(lastUtf8Path_, "manifest " + n.path() + ".path");
  } else {
    std::string path = n.Has("source") ? SourceLoader::PathOf(n.Get("source")) : std::string();
    // When there is no source, or PathOf yields an empty path, an explicit 'path' is required.
    if (path.empty()) n.Fail("missing field 'path' (the file's place below its destination folder)");
    lastUtf8Path_ = DefaultPackagePath(path);
    if (lastUtf8Path_.empty()) n.Get("source").Fail("no file name to install the file under; give a 'path'");
    e.strings[0] = enc.Encode(lastUtf8Path_, "manifest " + n.path() + ".source");
  }

  if (n.Has("times")) {
    Node t = n.Get("times");
    // "source" copies the source file's last write time into all three times. In the object form
    // only lastWrite is required, and the other two default to it.
    if (t.IsString() && t.String() == "source") {
      if (!source || !source->lastWriteTime) t.Fail("\"source\" times need a source file on disk");
      e.times = {*source->lastWriteTime, *source->lastWriteTime, *source->lastWriteTime};
    } else {
      t.Keys({"creation", "lastAccess", "lastWrite"});
      e.times.lastWrite = ReadFileTime(t.Get("lastWrite"));
      e.times.creation = t.Has("creation") ? ReadFileTime(t.Get("creation")) : e.times.lastWrite;
      e.times.lastAccess = t.Has("lastAccess") ? ReadFileTime(t.Get("lastAccess")) : e.times.lastWrite;
    }
    // Any 'times' sets hasFileTimes, while that flag given alone through 'flags' is refused.
    e.flags |= entry_flag::kHasFileTimes;
  } else if (e.flags & entry_flag::kHasFileTimes) {
    n.Fail("the flag hasFileTimes needs 'times'");
  }
  return e;
}

void ManifestReader::ResolvePatchBases() {
  // Resizing to the language count lets lists that were never read, or that held no entries, be
  // looked up without going out of range.
  utf8Paths_.resize(package_.languages.size());
  sourcesOf_.resize(package_.languages.size());
  for (const PendingBase& p : pendingBases_) {
    FileEntry& patch = package_.languages[p.language].files[p.entry];
    if (p.list >= package_.languages.size()) p.base.Fail("there is no file list " + std::to_string(p.list));
    const std::vector<FileEntry>& list = package_.languages[p.list].files;
    const std::vector<std::string>& paths = utf8Paths_.at(p.list);
    size_t found = list.size();
    // A string that neither starts with "0x" nor is all digits is taken as a path. Anything else
    // (numbers, "3", "0x3") is an entry index read by U32.
    if (p.base.IsString() && p.base.String().rfind("0x", 0) != 0 &&
        p.base.String().find_first_not_of("0123456789") != std::string::npos) {
      // By path, compared without regard to case as the installer compares names.
      std::string wanted = p.base.String();
      // Both sides are lower-cased byte by byte, with '/' taken as '\', so "bin/App.exe" finds
      // "bin\app.exe". The first match wins, and found stays at list.size() when nothing matches.
      for (char& c : wanted)
        if (c == '/') c = '\\';
      auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return s;
      };
      for (size_t i = 0; i < paths.size() && found == list.size(); ++i)
        if (lower(paths[i]) == lower(wanted)) found = i;
      if (found == list.size()) p.base.Fail("no entry '" + p.base.String() + "' in file list " + std::to_string(p.list));
    } else {
      found = p.base.U32();
      if (found >= list.size()) p.base.Fail("file list " + std::to_string(p.list) + " has no entry " + std::to_string(found));
    }
    const FileEntry& base = list[found];
    // This compares with the patch's own list and position as kept in PendingBase, since
    // patch.position is overwritten below.
    if (p.list == p.language && found == p.entry) p.base.Fail("a patch cannot be its own base");
    // Patches, the uninstaller, and folder-only or in-source-folder entries cannot serve as bases.
    if (base.kind & (entry::kPatchEntry | entry::kUninstallerEntry) ||
        base.flags & (entry_flag::kFolderOnly | entry_flag::kInSourceFolder))
      p.base.Fail("the base of a patch must be an ordinary file entry");
    // From here on, the patch entry's position and listNumber name its base, not the patch itself.
    patch.position = static_cast<uint32_t>(found);
    patch.listNumber = p.list;
    if (p.result) {
      // The patch is computed from the base's content: its own source, or 'from'.
      const Source* old = p.from ? p.from : sourcesOf_.at(p.list).at(found);
      if (!old)
        p.base.Fail("the base entry carries no content in the manifest; give the base's content as the patch's 'from'");
      patch.blob = AddBlob(EncodePatch(old->content, p.result->content), Compression::kStored, p.download);
    }
  }
}

}  // namespace builder

/*
 * Reports the data section of a setup file and the continuation volumes found beside it, and
 * checks each file entry's data against the stream they make together. ShowDataSection prints the
 * section's fields and compares the data size with the bytes the setup file really holds. It then
 * looks for volumes numbered 1, 2, ... until one is missing, reads each one's data-size field and
 * adds them up into the stream length. Finally, every entry that reads the stream is checked to
 * end inside it; in a preview package, shortfalls are shown as plain lines, not counted as
 * problems.
 */
#include "inspect_data.h"

#include <strings.h>

#include <filesystem>
#include <fstream>

#include "builder/builder.h"
#include "common/bytes.h"
#include "package/file_list.h"

namespace fs = std::filesystem;

namespace inspect {

namespace {

// The file named like `wanted` in its folder, compared without regard to case as Windows
// does; empty when there is none.
std::string FindBeside(const std::string& wanted) {
  // A name that exists exactly as given wins; only otherwise is the folder scanned, and the first
  // case-insensitive match in directory order is returned. When the folder cannot be read, the
  // error code ends the loop and the result is empty.
  std::error_code ec;
  if (fs::is_regular_file(wanted, ec)) return wanted;
  fs::path p(wanted);
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::string name = p.filename().string();
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (strcasecmp(entry.path().filename().string().c_str(), name.c_str()) == 0 && entry.is_regular_file(ec))
      return entry.path().string();
  }
  return "";
}

// fileSize counts the whole volume file; dataSize is the value of its data-size field.
struct Volume {
  std::string path;
  uint64_t fileSize;
  uint32_t dataSize;
};

// Entries whose data is read from the data stream.
bool ReadsStream(const FileSummary& f) {
  return !(f.flags & (entry_flag::kFolderOnly | entry_flag::kInSourceFolder | entry_flag::kCopyFromSource | entry_flag::kDownload)) && f.dataLength > 0;
}

}  // namespace

void ShowDataSection(const PackageFile& package, const std::string& setupPath, bool preview, const FileLists& lists,
                     Report& out) {
  if (!package.hasDataSection) {
    out.Problem("there is no data section: " + package.walkProblem);
    return;
  }
  out.Field("record at offset", Fmt("%llu", static_cast<unsigned long long>(package.dataSectionOffset)));
  out.Field("data start", Fmt("%llu (the data-size field; the data follows it)", static_cast<unsigned long long>(package.dataStart)));
  out.Field("data size", Fmt("%u bytes", package.dataSize));
  if (package.dataSectionLength != package.dataSize)
    out.Line(Fmt("its record header's length field says %u; the installer reads the data size instead",
                 package.dataSectionLength));
  // The data begin right after the 4-byte data-size field that dataStart points to.
  const uint64_t dataBegin = package.dataStart + 4;
  const uint64_t present = package.fileSize - dataBegin;
  if (present < package.dataSize) {
    std::string what = Fmt("the setup file holds %llu of the data section's %u bytes",
                           static_cast<unsigned long long>(present), package.dataSize);
    if (preview) out.Line(what + " (a preview package needs none)");
    else out.Problem(what);
  } else if (present > package.dataSize) {
    out.Line(Fmt("%llu byte(s) follow the data, not read by the installer",
                 static_cast<unsigned long long>(present - package.dataSize)));
  }

  std::vector<Volume> volumes;
  // Volume numbers must run on without a gap: the first missing number ends the search, so a
  // volume 3 lying beside a missing volume 2 is never counted.
  for (unsigned n = 1;; ++n) {
    std::string path = FindBeside(builder::VolumeName(setupPath, n));
    if (path.empty()) break;
    std::error_code ec;
    Volume v = {path, fs::file_size(path, ec), 0};
    std::ifstream in(path, std::ios::binary);
    uint8_t size[data_section::kData];
    if (ec || v.fileSize < data_section::kData || !in.read(reinterpret_cast<char*>(size), data_section::kData)) {
      out.Problem(Fmt("volume %u (%s) is too short for its data-size field", n, path.c_str()));
      break;
    }
    v.dataSize = ReadU32(size + data_section::kDataSize);
    volumes.push_back(v);
  }
  // Stream offsets run on from the setup file. With 1000 data bytes in the setup file and 500 in
  // volume 1, volume 1 covers offsets 1000 to 1499 and volume 2 starts at 1500.
  uint64_t stream = package.dataSize;
  if (volumes.empty()) {
    out.Field("volumes", "none beside the setup file");
  } else {
    out.Line("volumes");
    Report::Indent in(out);
    for (size_t i = 0; i < volumes.size(); ++i) {
      const Volume& v = volumes[i];
      out.Field(fs::path(v.path).filename().string(),
                Fmt("%u bytes of data from stream offset %llu", v.dataSize, static_cast<unsigned long long>(stream)));
      // The 4 bytes taken off are the volume's own data-size field, which comes before its data.
      if (v.fileSize - 4 < v.dataSize)
        out.Problem(Fmt("volume %zu holds %llu of its %u data bytes", i + 1, static_cast<unsigned long long>(v.fileSize - 4),
                        v.dataSize));
      else if (v.fileSize - 4 > v.dataSize)
        out.Line(Fmt("%llu byte(s) follow its data", static_cast<unsigned long long>(v.fileSize - 4 - v.dataSize)));
      stream += v.dataSize;
    }
  }
  out.Field("data stream", Fmt("%llu bytes", static_cast<unsigned long long>(stream)));

  for (const auto& list : lists) {
    for (size_t i = 0; i < list.second.size(); ++i) {
      const FileSummary& f = list.second[i];
      // Offset and length are added in 64 bits, so an offset near the 32-bit limit cannot wrap
      // round and pass the check.
      if (!ReadsStream(f) || static_cast<uint64_t>(f.dataOffset) + f.dataLength <= stream) continue;
      std::string what = Fmt("language %d, file entry %zu (", list.first, i) + Quote(f.path) +
                         Fmt("): its data at offset %u, %u bytes, runs past the %llu bytes of the data stream found",
                             f.dataOffset, f.dataLength, static_cast<unsigned long long>(stream));
      if (preview) out.Line(what + " (a preview package needs none)");
      else out.Problem(what);
    }
  }
}

}  // namespace inspect

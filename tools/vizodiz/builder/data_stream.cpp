/*
 * Places each blob's encoded data in the package's data stream and makes sure the installer can
 * read that stream forward. LayOutData encodes every blob, then walks each language's file list in
 * order. For each entry it either reuses an earlier copy of the blob or appends a new one, and it
 * sets the entry's dataOffset and dataLength. Downloaded blobs get offsets past the end of the
 * stream instead. When volumes are used, CheckReadingOrder then replays each list, including the
 * base data that a patch reads, and throws if a read would go back to an earlier volume.
 */
#include "builder/data_stream.h"

#include <map>

#include "builder/builder.h"
#include "builder/compression.h"
#include "package/format.h"

namespace builder {

uint64_t VolumeOf(uint64_t offset, uint64_t maxVolumeSize) {
  // Example: with 1000-byte volumes, offset 2500 lies in volume 2. A maxVolumeSize of 0 means
  // there are no volumes, so every offset is in volume 0.
  return maxVolumeSize == 0 ? 0 : offset / maxVolumeSize;
}

static std::string Describe(size_t language, size_t index, const FileEntry& e) {
  return "language " + std::to_string(language) + ", file " + std::to_string(index) + " ('" + e.strings[0] + "')";
}

// Follows each list as the installer reads it and refuses a read that starts in a volume
// before the one the stream has reached.
static void CheckReadingOrder(const Package& p, uint64_t maxVolumeSize) {
  for (size_t l = 0; l < p.languages.size(); ++l) {
    uint64_t volume = 0;
    const std::vector<FileEntry>& files = p.languages[l].files;
    auto read = [&](const FileEntry& e, size_t index, const std::string& what) {
      uint64_t first = VolumeOf(e.dataOffset, maxVolumeSize);
      if (first < volume)
        throw BuildError(Describe(l, index, files[index]) + ": " + what + " starts in volume " +
                         std::to_string(first) + ", but the installer has already moved on to volume " +
                         std::to_string(volume) + "; reorder the files or use larger volumes");
      // The stream stays at the volume of the read's last byte. Example: offset 900 and length 300
      // with 1000-byte volumes leave it at volume 1, so the next read may not start before byte
      // 1000.
      volume = VolumeOf(e.dataOffset + e.dataLength - 1, maxVolumeSize);
    };
    for (size_t i = 0; i < files.size(); ++i) {
      const FileEntry& e = files[i];
      if (e.blob < 0) continue;
      // A patch reads its base file's data before its own, unless that base is downloaded or
      // copied from the source.
      if (e.kind & entry::kPatchEntry) {
        // listNumber and position are checked with at(), so a bad reference throws
        // std::out_of_range, which BuildPackage reports through e.what().
        const FileEntry& base = p.languages.at(e.listNumber).files.at(e.position);
        if (base.blob >= 0 && !p.blobs[base.blob].download && !(base.flags & entry_flag::kCopyFromSource))
          read(base, i, "the data of its base file");
      }
      if (!p.blobs[e.blob].download) read(e, i, "its data");
    }
  }
}

StreamLayout LayOutData(Package* p, uint64_t maxVolumeSize) {
  for (Blob& b : p->blobs) {
    // A stored blob goes into the stream as its raw content, with no method byte. Every other blob
    // gets the method byte followed by the stream.
    b.encoded = b.method == Compression::kStored ? b.content : EncodeFileData(b.method, b.content);
    // Only an empty stored content can end up empty here, because EncodeFileData always writes at
    // least the method byte.
    if (b.encoded.empty()) throw BuildError("empty patch data");
  }
  StreamLayout layout;
  std::vector<std::vector<uint64_t>> copies(p->blobs.size());
  std::map<int, uint64_t> downloadOffsets;
  std::vector<int> downloadOrder;
  for (Language& lang : p->languages) {
    uint64_t readEnd = 0;  // where this list's previous read ended
    for (FileEntry& e : lang.files) {
      if (e.blob < 0) continue;
      const Blob& b = p->blobs[e.blob];
      e.dataLength = static_cast<uint32_t>(b.encoded.size());
      if (b.download) {
        // At this point only the order in which downloaded blobs are first seen is recorded. Each
        // one gets its offset once, after all the lists have been walked.
        if (!downloadOffsets.count(e.blob)) {
          downloadOffsets[e.blob] = 0;
          downloadOrder.push_back(e.blob);
        }
        continue;
      }
      uint64_t offset = UINT64_MAX;
      // Without volumes, the first earlier copy is reused, because the whole stream is one file.
      // With volumes, only a copy that starts at or after readEnd keeps the list reading forward.
      // Example: a copy at 100 when the list last read up to 500 is skipped, and a new copy is
      // appended.
      for (uint64_t c : copies[e.blob])
        if (maxVolumeSize == 0 || c >= readEnd) {
          offset = c;
          break;
        }
      if (offset == UINT64_MAX) {
        offset = layout.size;
        copies[e.blob].push_back(offset);
        layout.pieces.push_back(e.blob);
        layout.size += b.encoded.size();
        // Offsets are stored as u32, so the stream may not grow past 4 GB.
        if (layout.size > 0xFFFFFFFFull) throw BuildError("the file data is larger than 4 GB");
      }
      e.dataOffset = static_cast<uint32_t>(offset);
      // readEnd moves to the end of this entry's data, whether that data was shared or newly
      // appended.
      readEnd = offset + b.encoded.size();
    }
  }
  // Downloaded data: numbered after the stream, so no two pieces of data share a number.
  uint64_t next = layout.size;
  for (int blob : downloadOrder) {
    downloadOffsets[blob] = next;
    next += p->blobs[blob].encoded.size();
    if (next > 0xFFFFFFFFull) throw BuildError("the file data is larger than 4 GB");
    layout.downloads.push_back(blob);
  }
  for (Language& lang : p->languages)
    for (FileEntry& e : lang.files)
      if (e.blob >= 0 && p->blobs[e.blob].download) e.dataOffset = static_cast<uint32_t>(downloadOffsets[e.blob]);
  for (int blob : downloadOrder) p->blobs[blob].offset = static_cast<uint32_t>(downloadOffsets[blob]);
  // Without volumes there is only one file, so no read can fall back to an earlier volume.
  if (maxVolumeSize) CheckReadingOrder(*p, maxVolumeSize);
  return layout;
}

}  // namespace builder

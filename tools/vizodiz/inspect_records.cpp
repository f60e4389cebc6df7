/*
 * Finds the package signature in a fixed window of the file, then walks the record headers after
 * it. The walk stops at the data section record, at the end of the file or at a length that runs
 * past it. Each non-empty record takes its language from the count of language blocks before it.
 * Known records have their payload read and, if compressed, unpacked through UnpackEnvelope, and
 * any failure is kept in the record's problem. A last pass marks each record that a later one of
 * the same kind and language replaces.
 */
#include "inspect_records.h"

#include <algorithm>
#include <map>
#include <utility>

#include "inspect_output.h"
#include "package/decompress.h"
#include "package/format.h"
#include "string_bytes.h"

namespace inspect {

namespace {

bool ReadAt(std::istream& file, uint64_t offset, size_t n, std::string* out) {
  out->assign(n, '\0');
  // clear() resets the end-of-file and fail flags left by an earlier short read, so that the seek
  // and read can work. A read of n bytes succeeds only if all n arrive; n 0 always succeeds.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  if (n) file.read(&(*out)[0], static_cast<std::streamsize>(n));
  return static_cast<size_t>(file.gcount()) == n || n == 0;
}

bool IsKnown(uint16_t type) {
  switch (type) {
    case kRecordSetupHeader:
    case kRecordPictureTable:
    case kRecordBackgroundPicture:
    case kRecordTitleText:
    case kRecordFileList:
    case kRecordPreview:
    case kRecordTitleStyle:
    case kRecordLanguageBlock:
    case kRecordUninstallerImage:
    case kRecordIniList:
    case kRecordRegistryList:
    case kRecordFileEditList:
    case kRecordScreenSizes:
    case kRecordUninstallData:
    case kRecordRegistrationValues: return true;
    default: return false;
  }
}

// A record that the loader keeps once: a later one of the same kind (for per-language
// records: of the same language) replaces it.
bool KeptOnce(uint16_t type) {
  switch (type) {
    case kRecordSetupHeader:
    case kRecordPictureTable:
    case kRecordTitleText:
    case kRecordTitleStyle:
    case kRecordUninstallerImage:
    case kRecordPreview: return true;
    // Per-language kinds are also kept once, but once per language.
    default: return IsPerLanguage(type);
  }
}

void ReadContent(std::istream& file, RecordInfo* r) {
  std::string payload;
  if (!ReadAt(file, r->offset + kRecordHeaderSize, r->length, &payload)) {
    r->problem = "its payload cannot be read";
    return;
  }
  // The preview record is read straight from the file, whatever its flags say.
  bool compressed = (r->flags & kRecordCompressed) && r->type != kRecordPreview;
  if (!compressed) {
    r->content = std::move(payload);
    r->decoded = true;
    return;
  }
  // Method -1 means the payload is too short to hold the method byte. The declared size is still
  // taken whenever the bytes before the method byte are all present.
  r->method = payload.size() >= envelope::kStream ? static_cast<uint8_t>(payload[envelope::kMethod]) : -1;
  if (payload.size() >= envelope::kMethod) r->contentSize = ReadU32(payload, envelope::kUncompressedSize);
  // On failure, content may hold part of the output, but decoded stays false, so the display
  // treats the record as unreadable.
  r->decoded = UnpackEnvelope(payload, &r->content, &r->problem);
}

}  // namespace

bool IsPerLanguage(uint16_t type) {
  return type == kRecordFileList || type == kRecordIniList || type == kRecordRegistryList ||
         type == kRecordFileEditList || type == kRecordUninstallData || type == kRecordRegistrationValues;
}

bool UnpackEnvelope(const std::string& payload, std::string* content, std::string* problem) {
  // Cleared so that the content always grows from empty, whatever the string held before.
  content->clear();
  if (payload.size() < envelope::kStream) {
    *problem = Fmt("its compression envelope holds %zu byte(s), fewer than the %u of its size and method", payload.size(),
                   envelope::kStream);
    return false;
  }
  const uint32_t declared = ReadU32(payload, envelope::kUncompressedSize);
  const uint8_t method = static_cast<uint8_t>(payload[envelope::kMethod]);
  int library = 0;
  Decompressor* d = DecompressBegin(method, &library);
  // When there is no decompressor, a known method means the library failed to start, and any other
  // method byte is simply unknown.
  if (!d) {
    *problem = method == kMethodZlib || method == kMethodBzip2
                   ? Fmt("the decompressor cannot start (library result %d)", library)
                   : Fmt("unknown compression method %u", method);
    return false;
  }
  const uint8_t* in = reinterpret_cast<const uint8_t*>(payload.data()) + envelope::kStream;
  uint32_t inLeft = static_cast<uint32_t>(payload.size() - envelope::kStream);
  // The content grows as the stream gives it, never beyond its declared size: a damaged size
  // field costs no more memory than the stream really holds.
  constexpr uint32_t kChunk = 1 << 20;
  bool ended = false, overflow = false;
  int stalls = 0;
  while (!ended && problem->empty()) {
    // Room is the rest of the declared size, capped at 1 MiB. For example, a declared 3,000,000
    // bytes fill in steps of 1,048,576, 1,048,576 and 902,848.
    uint32_t room = static_cast<uint32_t>(std::min<uint64_t>(declared - content->size(), kChunk));
    uint8_t spare;
    size_t old = content->size();
    uint8_t* out = &spare;
    if (room) {
      content->resize(old + room);
      out = reinterpret_cast<uint8_t*>(&(*content)[old]);
    } else {
      room = 1;  // the declared size is reached: any further byte is one too many
    }
    uint32_t produced = 0, before = inLeft;
    DecompressResult r = DecompressStep(d, &in, &inLeft, out, room, &produced, inLeft == 0, &library);
    // Once the declared size is reached, output goes to a single spare byte; any byte written
    // there means the stream is longer than declared.
    if (out == &spare) {
      overflow = produced > 0;
    } else {
      // Shrinks back to what the step really produced.
      content->resize(old + produced);
    }
    if (overflow) {
      *problem = Fmt("its stream holds more than the declared %u bytes", declared);
    } else if (r == kDecompressEnd) {
      ended = true;
    } else if (r == kDecompressFailed || r == kDecompressNoMemory) {
      *problem = Fmt("its %s stream is damaged (library result %d)", method == kMethodZlib ? "zlib" : "bzip2", library);
    } else if (produced == 0 && inLeft == before && ++stalls > 2) {
      *problem = "its stream ends before its end mark";
    }
  }
  DecompressEnd(d);
  // A stream can end cleanly and still give fewer bytes than declared.
  if (problem->empty() && content->size() != declared)
    *problem = Fmt("its stream gives %zu bytes, not the declared %u", content->size(), declared);
  return problem->empty();
}

bool ReadPackage(std::istream& file, uint64_t size, PackageFile* out, std::string* error) {
  *out = PackageFile();
  out->fileSize = size;
  // The window is clamped to the file. A file no longer than kSignatureSearchStart gets no window
  // and is refused.
  const uint64_t windowEnd = std::min<uint64_t>(size, kSignatureSearchStart + static_cast<uint64_t>(kSignatureSearchLength));
  std::string window;
  bool found = false;
  if (windowEnd > kSignatureSearchStart &&
      ReadAt(file, kSignatureSearchStart, static_cast<size_t>(windowEnd - kSignatureSearchStart), &window)) {
    static const char kSignature[] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};
    size_t at = window.find(std::string(kSignature, sizeof kSignature));
    if (at != std::string::npos) {
      found = true;
      out->signatureOffset = kSignatureSearchStart + at;
      // An unreadable program part leaves program empty instead of failing the read.
      if (!ReadAt(file, 0, static_cast<size_t>(out->signatureOffset), &out->program)) out->program.clear();
    }
  }
  if (!found) {
    *error = Fmt("not a setup package: no package signature between offsets %u and %u", kSignatureSearchStart,
                 kSignatureSearchStart + kSignatureSearchLength);
    return false;
  }

  // The records start right after the signature.
  uint64_t pos = out->signatureOffset + kSignatureSize;
  int languageCounter = -1;
  for (;;) {
    if (pos + kRecordHeaderSize > size) {
      // pos at or past the end means the file ends between records; otherwise only part of a
      // header fits.
      out->walkProblem = pos >= size ? Fmt("the file ends at offset %llu, before the data section",
                                           static_cast<unsigned long long>(size))
                                     : Fmt("the record header at offset %llu is cut off by the end of the file",
                                           static_cast<unsigned long long>(pos));
      break;
    }
    std::string header;
    if (!ReadAt(file, pos, kRecordHeaderSize, &header)) {
      out->walkProblem = Fmt("the record header at offset %llu cannot be read", static_cast<unsigned long long>(pos));
      break;
    }
    RecordInfo r;
    r.offset = pos;
    r.type = ReadU16(header, record_header::kType);
    r.flags = ReadU16(header, record_header::kFlags);
    r.length = ReadU32(header, record_header::kLength);
    r.contentSize = r.length;
    // The data section ends the walk. Only the first data_section::kData bytes of its payload are
    // read, for the data size they hold.
    if (r.type == kRecordDataSection) {
      out->dataSectionOffset = pos;
      out->dataSectionLength = r.length;
      out->dataStart = pos + kRecordHeaderSize;
      std::string sizeField;
      if (out->dataStart + data_section::kData > size ||
          !ReadAt(file, out->dataStart, data_section::kData, &sizeField)) {
        out->walkProblem = Fmt("the data section's size field at offset %llu is cut off by the end of the file",
                               static_cast<unsigned long long>(out->dataStart));
        break;
      }
      out->dataSize = ReadU32(sizeField, data_section::kDataSize);
      out->hasDataSection = true;
      break;
    }
    // The sum is taken in 64 bits, so a large u32 length cannot wrap back inside the file.
    const uint64_t next = pos + kRecordHeaderSize + r.length;
    if (next > size) {
      r.problem = Fmt("its length of %u bytes runs past the end of the file at offset %llu", r.length,
                      static_cast<unsigned long long>(size));
      // The damaged record is still listed with its problem, but the walk cannot go past it.
      out->records.push_back(r);
      out->walkProblem = Fmt("the records end at the damaged record at offset %llu", static_cast<unsigned long long>(pos));
      break;
    }
    if (r.length != 0) {  // empty records are skipped by the loader, language blocks included
      if (r.type == kRecordLanguageBlock) {
        // A block that would be numbered kMaxLanguages or higher gets a problem and no number, so
        // per-language records after it still go to the last accepted block.
        if (languageCounter + 1 >= kMaxLanguages)
          r.problem = Fmt("a language block beyond the %d that the installer holds", kMaxLanguages);
        else
          r.language = ++languageCounter;
      } else if (IsPerLanguage(r.type)) {
        if (languageCounter < 0) r.problem = "it comes before any language block";
        else r.language = languageCounter;
      }
      if (IsKnown(r.type) && r.problem.empty()) ReadContent(file, &r);
      else if (r.flags & kRecordCompressed) {
        std::string front;
        r.method = -1;
        if (r.length >= envelope::kStream && ReadAt(file, pos + kRecordHeaderSize, envelope::kStream, &front)) {
          r.contentSize = ReadU32(front, envelope::kUncompressedSize);
          r.method = static_cast<uint8_t>(front[envelope::kMethod]);
        }
      }
    }
    out->records.push_back(std::move(r));
    pos = next;
  }
  // This is the number of accepted language blocks; -1 when there are none gives 0.
  out->languageCount = languageCounter + 1;

  // Maps each (type, language) pair to its latest kept record. Kinds that are not per-language
  // have language -1, so each of them has one key. Empty records and records with problems neither
  // replace others nor get replaced.
  std::map<std::pair<uint16_t, int>, size_t> last;
  for (size_t i = 0; i < out->records.size(); ++i) {
    RecordInfo& r = out->records[i];
    if (r.length == 0 || !KeptOnce(r.type) || !r.problem.empty()) continue;
    auto key = std::make_pair(r.type, r.language);
    auto it = last.find(key);
    if (it != last.end()) out->records[it->second].replaced = true;
    last[key] = i;
  }
  return true;
}

}  // namespace inspect

/*
 * Assembles and writes the setup file and any extra outputs. The stub, optionally branded with an
 * icon and version resource, is padded so the package signature falls inside the window the
 * installer searches, then followed by the encoded records, a data-section record and the data
 * stream. When a volume size is set, the stream is cut across the setup file and numbered volume
 * files, each volume opening with a u32 count of its bytes; blobs marked for download become
 * separate <offset>.bin files. Every output is first written under a temporary name and renamed
 * only once all of them are complete. A PE checksum is computed over the setup file's bytes as
 * they are written and patched in at the end.
 */
#include "builder/package_writer.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "builder/branding.h"
#include "builder/bytes.h"
#include "builder/pe_image.h"
#include "package/format.h"
#include "builder/records.h"

namespace fs = std::filesystem;

namespace builder {

static std::string SignatureBytes() {
  ByteWriter w;
  w.U16(kSignatureHead);
  w.U32(kSignatureTail);
  return w.Take();
}

// Record order: setup header, picture table, screen sizes with their backgrounds, title text and
// style, uninstaller image, preview, then each language block followed by its own lists. Empty
// content is dropped, so an encoder that returns nothing writes no record.
std::string EncodeRecords(const Package& p) {
  std::string out;
  auto add = [&](uint16_t type, const std::string& content) {
    if (content.empty()) return;  // the loader skips empty records anyway
    out += EncodeRecord(type, p.CompressionOf(type), content);
  };
  add(kRecordSetupHeader, EncodeSetupHeader(p.header));
  if (!p.pictures.empty()) add(kRecordPictureTable, EncodePictureTable(p.pictures));
  if (!p.backgrounds.empty()) {
    // The table first: entry j describes the (j+1)-th background record after it.
    add(kRecordScreenSizes, EncodeScreenSizes(p.backgrounds));
    for (const BackgroundPicture& b : p.backgrounds) add(kRecordBackgroundPicture, b.bmp);
  }
  add(kRecordTitleText, EncodeTitleText(p.titleText));
  if (p.titleStyle) add(kRecordTitleStyle, EncodeTitleStyle(*p.titleStyle));
  if (p.uninstallerImage) add(kRecordUninstallerImage, *p.uninstallerImage);
  if (p.preview) {
    // Read straight from the file by the loader: never compressed.
    std::string content = EncodePreview(*p.preview);
    // The preview record bypasses CompressionOf and is always written with method 0.
    out += RecordHeader(kRecordPreview, 0, static_cast<uint32_t>(content.size())) + content;
  }
  // Each language's records follow its language block.
  for (const Language& l : p.languages) {
    add(kRecordLanguageBlock, EncodeLanguageBlock(l.block));
    add(kRecordFileList, EncodeFileList(l.files));
    if (!l.ini.empty()) add(kRecordIniList, EncodeIniList(l.ini));
    if (!l.registry.empty()) add(kRecordRegistryList, EncodeRegistryList(l.registry));
    if (!l.edits.empty()) add(kRecordFileEditList, EncodeFileEditList(l.edits));
    if (l.uninstallData) add(kRecordUninstallData, EncodeUninstallData(*l.uninstallData));
    if (!l.registrationValues.empty()) add(kRecordRegistrationValues, EncodeRegistrationValues(l.registrationValues));
  }
  return out;
}

// Refuses a stub that already holds the signature past kSignatureSearchStart, because the
// installer would find that one first. A shorter stub is zero-padded up to kSignatureSearchStart
// so the signature lands inside the search window, and the stub plus the signature must end by
// kSignatureSearchEnd.
std::string PrepareStub(const std::string& stub, const std::string& stubPath) {
  const std::string signature = SignatureBytes();
  size_t found = stub.find(signature, kSignatureSearchStart);
  if (found != std::string::npos)
    throw BuildError("the stub '" + stubPath + "' already holds a package signature (at offset " +
                     std::to_string(found) + "): is it a setup file rather than the installer stub?");
  std::string padded = stub;
  if (padded.size() < kSignatureSearchStart) padded.resize(kSignatureSearchStart, '\0');
  if (padded.size() + signature.size() > kSignatureSearchEnd)
    throw BuildError("the stub '" + stubPath + "' is too large (" + std::to_string(stub.size()) +
                     " bytes): the installer finds a package only within its first " +
                     std::to_string(kSignatureSearchEnd) + " bytes");
  return padded + signature;
}

namespace {

// The files of one build. Each is written under a temporary name beside its final one; only
// when everything is written are they renamed into place, so a failed build leaves neither
// partial files nor damaged earlier outputs behind.
class OutputFiles {
 public:
  // Runs on every exit. After Commit both lists are empty and nothing is removed; otherwise the
  // temporaries are removed, then the download folder if this build created it. The error_code
  // overloads mean failures here are ignored rather than thrown.
  ~OutputFiles() {
    std::error_code ec;
    for (auto it = temporary_.rbegin(); it != temporary_.rend(); ++it) fs::remove(*it, ec);
    if (!createdFolder_.empty()) fs::remove(createdFolder_, ec);
  }
  std::ofstream Open(const std::string& path) {
    std::string temp = path + ".vizodiz-part";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw BuildError("cannot create '" + temp + "': " + strerror(errno));
    // temporary_ and final_ grow together, so index i in one matches index i in the other during
    // Commit.
    temporary_.push_back(temp);
    final_.push_back(path);
    return out;
  }
  void CreatedFolder(const std::string& folder) { createdFolder_ = folder; }
  // Renames in the order the files were opened. If one rename fails, the files already renamed
  // stay in place, and the destructor removes the remaining temporaries.
  void Commit() {
    for (size_t i = 0; i < final_.size(); ++i) {
      std::error_code ec;
      fs::rename(temporary_[i], final_[i], ec);
      if (ec) throw BuildError("cannot rename '" + temporary_[i] + "' to '" + final_[i] + "': " + ec.message());
    }
    temporary_.clear();
    createdFolder_.clear();
  }
  const std::vector<std::string>& files() const { return final_; }

 private:
  std::vector<std::string> temporary_, final_;
  std::string createdFolder_;
};

void Write(std::ofstream& out, const std::string& bytes, const std::string& path) {
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw BuildError("cannot write '" + path + "': " + strerror(errno));
}

// Checked after close as well, because buffered bytes are flushed only then and a failing flush
// shows up only at this point.
void Close(std::ofstream& out, const std::string& path) {
  out.close();
  if (!out) throw BuildError("cannot write '" + path + "': " + strerror(errno));
}

std::string ReadStub(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError("cannot open the stub '" + path + "': " + strerror(errno));
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw BuildError("cannot read the stub '" + path + "'");
  return buf.str();
}

// True only when both paths exist and refer to the same file, which also catches two different
// spellings of one path.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// Keeps only the low 32 bits of v.
std::string Le32(uint64_t v) {
  ByteWriter w;
  w.U32(static_cast<uint32_t>(v));
  return w.Take();
}

}  // namespace

void WritePackage(const Package& p, const StreamLayout& layout, const BuildOptions& options,
                  BuildResult* result) {
  const std::string& outPath = options.outputPath;
  const std::string stubPath = options.stubPath.empty() ? DefaultStubPath() : options.stubPath;
  // A volume size of 0 means no limit. For example, with 250 data bytes and a cap of 100, the
  // setup file takes 100 bytes and volumes = (150 + 99) / 100 = 2, holding 100 and 50 bytes.
  const uint64_t cap = options.maxVolumeSize ? options.maxVolumeSize : UINT64_MAX;
  const uint64_t inSetup = std::min(layout.size, cap);
  const uint64_t volumes = layout.size > inSetup ? (layout.size - inSetup + cap - 1) / cap : 0;

  std::vector<std::string> names = {outPath};
  for (uint64_t v = 1; v <= volumes; ++v) names.push_back(VolumeName(outPath, static_cast<unsigned>(v)));
  // Refuses any output that is the stub itself, and any volume name that repeats an earlier name.
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameFile(names[i], stubPath)) throw BuildError("'" + names[i] + "' is the stub itself");
    for (size_t j = 0; j < i; ++j)
      if (names[i] == names[j]) throw BuildError("the setup file '" + outPath + "' would be overwritten by its own volume");
  }

  const std::string stub = ReadStub(stubPath);
  // A branded setup file gets its checksum, when the stub has one, over the whole file.
  size_t checksumOffset = 0;
  std::string image = stub;
  if (p.branding) {
    try {
      image = BrandImage(stub, *p.branding, fs::path(outPath).filename().string());
      const size_t field = ReadPeHeaders(stub).ChecksumOffset();  // inside the optional header, which was read
      if (stub.compare(field, 4, std::string(4, '\0')) != 0) checksumOffset = field;
    } catch (const BuildError& e) {
      throw BuildError("the stub '" + stubPath + "' cannot take the setup icon and version resource: " + e.what());
    }
    // Branding adds bytes; if they contain the signature past the search start, the installer
    // would stop there instead of at the real package.
    size_t found = image.find(SignatureBytes(), kSignatureSearchStart);
    if (found != std::string::npos)
      throw BuildError("the setup icon or version texts hold the bytes of the package signature (at offset " +
                       std::to_string(found) + " of the setup file), where the installer would take them for its package");
  }
  std::string head = PrepareStub(image, stubPath) + EncodeRecords(p);
  // Ends the head with the data-section record, which announces the inSetup bytes that stay in the
  // setup file, followed by that size again as a u32.
  head += RecordHeader(kRecordDataSection, 0, static_cast<uint32_t>(inSetup)) + Le32(inSetup);
  // The installer addresses its own file with 32-bit offsets.
  if (head.size() + inSetup > 0xFFFFFFFFull)
    throw BuildError("the setup file would be larger than 4 GB; use --volume-size to move data into volumes");

  OutputFiles outputs;
  size_t volume = 0;
  uint64_t room = inSetup;  // data bytes the current file still takes
  PeChecksum checksum;      // of the setup file
  // Only bytes written while volume is 0 feed the checksum, so it covers exactly the setup file.
  auto write = [&](std::ofstream& file, const std::string& bytes) {
    if (volume == 0) checksum.Add(bytes);
    Write(file, bytes, names[volume]);
  };
  // The setup file's checksum field, once all of it is written.
  auto finishSetupFile = [&](std::ofstream& file) {
    if (!checksumOffset) return;
    file.seekp(static_cast<std::streamoff>(checksumOffset));
    Write(file, Le32(checksum.Value()), names[0]);
  };
  std::ofstream out = outputs.Open(names[0]);
  write(out, head);
  // Blobs go in layout order, and one blob may straddle files. With room 30 and an 80-byte blob,
  // 30 bytes end the current file and the next 50 open volume 1.
  for (int blob : layout.pieces) {
    const std::string& data = p.blobs[blob].encoded;
    size_t at = 0;
    while (at < data.size()) {
      if (room == 0) {  // the next volume: u32 size, then its part of the stream
        if (volume == 0) finishSetupFile(out);
        Close(out, names[volume]);
        ++volume;
        // before counts the data bytes in all earlier files. In the 250/100 example, volume 2 has
        // before = 100 + 1 × 100 = 200 and room = min(100, 50) = 50.
        uint64_t before = inSetup + (volume - 1) * cap;
        room = std::min(cap, layout.size - before);
        out = outputs.Open(names[volume]);
        write(out, Le32(room));
      }
      size_t n = static_cast<size_t>(std::min<uint64_t>(room, data.size() - at));
      write(out, data.substr(at, n));
      at += n;
      room -= n;
    }
  }
  // When no volume was opened, the setup file is still open here; otherwise its checksum was
  // already written at the first switch.
  if (volume == 0) finishSetupFile(out);
  Close(out, names[volume]);

  std::string folder;
  if (!layout.downloads.empty()) {
    folder = options.downloadFolder;
    // Defaults to <stem>-download beside the setup file. Only a folder created here is registered,
    // so a failed build removes it but leaves an existing folder alone.
    if (folder.empty()) folder = (fs::path(outPath).parent_path() / (fs::path(outPath).stem().string() + "-download")).string();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      if (!fs::create_directories(folder, ec)) throw BuildError("cannot create the folder '" + folder + "': " + ec.message());
      outputs.CreatedFolder(folder);
    }
    for (int blob : layout.downloads) {
      // Each download file is named by its blob's offset, which the installer appends to
      // downloadPrefix.
      std::string path = (fs::path(folder) / (std::to_string(p.blobs[blob].offset) + ".bin")).string();
      std::ofstream d = outputs.Open(path);
      Write(d, p.blobs[blob].encoded, path);
      Close(d, path);
    }
  }
  // Renames happen only after every output, download files included, has been written and closed.
  outputs.Commit();
  if (result) {
    result->files = outputs.files();
    result->dataSize = layout.size;
    result->fileEntries = 0;
    for (const Language& l : p.languages) result->fileEntries += static_cast<uint32_t>(l.files.size());
    if (!layout.downloads.empty()) {
      result->downloadFolder = folder;
      result->downloadPrefix = p.header.downloadPrefix.value_or("");
      result->warnings = DownloadPrefixWarnings(result->downloadPrefix);
    }
  }
}

std::vector<std::string> DownloadPrefixWarnings(const std::string& prefix) {
  std::vector<std::string> warnings;
  auto startsWith = [&](const char* scheme) {
    size_t n = strlen(scheme);
    if (prefix.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(prefix[i])) != scheme[i]) return false;
    return true;
  };
  if (startsWith("http://"))
    warnings.push_back("'downloadPrefix' is plain http://: the downloaded data travel unencrypted and anyone on the way "
                       "can change them; publish them over https://");
  else if (!startsWith("https://") && !startsWith("file://"))
    warnings.push_back("'downloadPrefix' (" + prefix + ") is neither https://, http:// nor file://: the installer "
                       "cannot fetch the downloaded data from it");
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\')
    warnings.push_back("'downloadPrefix' does not end in '/': the offset is appended to its last part (" + prefix +
                       "123.bin)");
  return warnings;
}

}  // namespace builder

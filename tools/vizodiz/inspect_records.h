// The records of a setup file, walked the way the installer's loader walks them: the
// signature searched in the same window, every record header checked against the file, each
// payload read and decompressed on its own so that one damaged record does not hide the others.
#pragma once
#include <stdint.h>

#include <istream>
#include <string>
#include <vector>

namespace inspect {

struct RecordInfo {
  uint64_t offset = 0;  // of the record header in the file
  uint16_t type = 0;
  uint16_t flags = 0;
  uint32_t length = 0;
  int method = 0;            // 0 stored, else the envelope's method byte (-1: no envelope)
  uint32_t contentSize = 0;  // the uncompressed size of an envelope, else the length
  int language = -1;         // the language block that a per-language record belongs to
  bool replaced = false;     // a later record of the same kind (and language) takes its place
  bool decoded = false;      // content holds the record's content
  std::string content;
  std::string problem;  // why the content could not be read
};

struct PackageFile {
  uint64_t fileSize = 0;
  uint64_t signatureOffset = 0;
  std::string program;  // the bytes before the signature: the installer program (and any padding)
  std::vector<RecordInfo> records;  // in file order, the data section excluded
  int languageCount = 0;
  bool hasDataSection = false;
  uint64_t dataSectionOffset = 0;  // of its record header
  uint32_t dataSectionLength = 0;  // its header's length field, which the installer does not read
  uint64_t dataStart = 0;          // of its data-size field
  uint32_t dataSize = 0;
  std::string walkProblem;  // why the walk stopped before the data section
};

// Reads the package of a setup file of size bytes. False when the file holds no package
// signature where the installer looks for it (then *error says so); damage found after the
// signature is recorded in the records and in walkProblem instead.
bool ReadPackage(std::istream& file, uint64_t size, PackageFile* out, std::string* error);

// Decompresses a compression envelope (u32 uncompressed size, method byte, stream) into
// *content. False with *problem when the envelope is damaged or its stream does not give
// exactly the declared size.
bool UnpackEnvelope(const std::string& payload, std::string* content, std::string* problem);

// True for the record types whose records belong to the language block before them.
bool IsPerLanguage(uint16_t type);

}  // namespace inspect

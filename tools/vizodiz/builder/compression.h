// Compression of record payloads and file data, in the two forms a package uses.
#pragma once
#include <string>

#include "builder/model.h"

namespace builder {

// A complete zlib-format (method kZlib) or bzip2 (method kBzip2) stream of the content.
std::string CompressStream(Compression method, const std::string& content);

// File data in the data stream: the method byte, then the stream. An empty content is the
// method byte alone.
std::string EncodeFileData(Compression method, const std::string& content);

// A record payload: the content itself when stored, else the compression envelope
// (u32 uncompressed size, method byte, stream).
std::string EncodePayload(Compression method, const std::string& content);

const char* CompressionName(Compression method);

}  // namespace builder

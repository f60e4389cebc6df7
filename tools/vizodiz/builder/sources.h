// File contents named by the manifest: a path (relative to the manifest's folder), or the
// content itself as {"text": "..."} (UTF-8, stored as is) or {"base64": "..."}.
#pragma once
#include <stdint.h>

#include <map>
#include <optional>
#include <string>

#include "builder/json_reader.h"

namespace builder {

struct Source {
  std::string content;
  std::string label;                     // the path, or "inline text" / "inline data"
  std::optional<uint64_t> lastWriteTime;  // FILETIME, for files on disk
};

class SourceLoader {
 public:
  explicit SourceLoader(std::string folder) : folder_(std::move(folder)) {}
  // Reads the source; a file named twice is read once.
  const Source& Load(const Node& node);
  // The path of a path source as the manifest wrote it, empty for inline content.
  static std::string PathOf(const Node& node);

 private:
  std::string folder_;
  std::map<std::string, Source> files_;
  std::map<std::string, Source> inline_;
};

std::string DecodeBase64(const std::string& text, const Node& where);

}  // namespace builder

/*
 * Turns a manifest node into file content and caches the result, so the same file or the same
 * inline content is read or decoded only once. A path is resolved against folder_ and keyed by its
 * lexically normalised form. Inline text and base64 are keyed by a prefix plus the string as
 * written. Load hands back a reference into files_ or inline_; std::map references stay valid
 * across later inserts, so earlier results remain usable. DecodeBase64 decodes inline data, and
 * LastWrite records a file's modification time as a FILETIME.
 */
#include "builder/sources.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace builder {

// Collects 6 bits for each character and emits a byte whenever 8 or more bits are held, keeping
// the leftover bits. For "QQ==": 16 then 16 gives 12 bits, so (1040 >> 4) & 0xFF = 65 ('A') is
// emitted and 4 bits remain, which are dropped. Whitespace is skipped. Any data character after an
// '=' fails.
std::string DecodeBase64(const std::string& text, const Node& where) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    int v = value(c);
    if (v < 0 || padding) where.Fail("invalid base64 data");
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // Six or more leftover bits mean the final group has a single character, which cannot form a
  // byte.
  if (padding > 2 || bits >= 6) where.Fail("invalid base64 data");
  return out;
}

std::string SourceLoader::PathOf(const Node& node) {
  if (node.IsString()) return node.String();
  if (node.IsObject() && node.Has("path")) return node.Get("path").String();
  return std::string();
}

// FILETIME of a file's last modification (100 ns units since 1601-01-01).
static std::optional<uint64_t> LastWrite(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  // The 100 ns intervals from 1601-01-01 to 1970-01-01, so an mtime of 0 becomes
  // 116444736000000000.
  const uint64_t kEpochDifference = 116444736000000000ull;
  return kEpochDifference + static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000ull +
         static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
}

// An object must have exactly one of the three keys. Inline content is cached under "t:" or "b:"
// plus the string, so the same string given as text and as base64 gets separate entries. A
// relative path is joined to folder_, and "a/./b" and "a/b" share one entry.
const Source& SourceLoader::Load(const Node& node) {
  if (node.IsObject()) {
    node.Keys({"path", "text", "base64"});
    int given = node.Has("path") + node.Has("text") + node.Has("base64");
    if (given != 1) node.Fail("give exactly one of 'path', 'text' or 'base64'");
    if (!node.Has("path")) {
      bool text = node.Has("text");
      std::string key = (text ? "t:" : "b:") + node.Get(text ? "text" : "base64").String();
      auto it = inline_.find(key);
      if (it != inline_.end()) return it->second;
      Source s;
      s.content = text ? node.Get("text").String() : DecodeBase64(node.Get("base64").String(), node.Get("base64"));
      s.label = text ? "inline text" : "inline data";
      return inline_.emplace(key, std::move(s)).first->second;
    }
  } else if (!node.IsString()) {
    node.Fail("expected a file path or an object with 'path', 'text' or 'base64'");
  }
  std::string given = PathOf(node);
  if (given.empty()) node.Fail("empty file path");
  fs::path p(given);
  if (p.is_relative()) p = fs::path(folder_) / p;
  std::string key = p.lexically_normal().string();
  auto it = files_.find(key);
  if (it != files_.end()) return it->second;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) node.Fail("'" + p.string() + "' is not a readable file");
  std::ifstream in(p, std::ios::binary);
  if (!in) node.Fail("cannot open '" + p.string() + "'");
  std::ostringstream buf;
  buf << in.rdbuf();
  // Reaching end of file is normal here; only a failure before the end is reported.
  if (!in.good() && !in.eof()) node.Fail("cannot read '" + p.string() + "'");
  Source s;
  s.content = buf.str();
  s.label = p.string();
  s.lastWriteTime = LastWrite(p.string());
  return files_.emplace(key, std::move(s)).first->second;
}

}  // namespace builder

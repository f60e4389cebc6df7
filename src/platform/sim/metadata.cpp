#include "platform/sim/metadata.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/sim/machine.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

struct Entry {
  bool hasAttributes = false;
  uint32_t attributes = 0;
  bool hasCreation = false;
  uint64_t creation = 0;
};

struct Store {
  uint64_t machineId = 0;
  std::string machineFolder;
  std::map<std::string, Entry> entries;  // by path relative to the machine folder
};

// A file's name on the host holds the bytes of its Windows name, which need not be UTF-8 (an
// installer names its files in the ANSI code page): in the JSON file every byte stands for the
// character of the same number (0xE9 'é' as U+00E9), which gives back exactly those bytes.
std::string JsonKeyOf(const std::string& key) {
  std::string out;
  out.reserve(key.size());
  for (unsigned char c : key) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The bytes a key of the JSON file stands for; a character beyond U+00FF (a file edited by hand)
// keeps its UTF-8 bytes.
std::string KeyOfJson(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      out += static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Store& Loaded() {
  static Store store;
  const std::string& folder = Current().folder;
  if (store.machineId != Current().id) {
    store = Store{Current().id, folder, {}};
    std::ifstream in(fs::path(folder) / "file-attributes.json");
    nlohmann::json j;
    if (!folder.empty() && in && (in >> j) && j.is_object()) {
      for (auto& [key, value] : j.items()) {
        Entry e;
        if (value.contains("attributes")) e.hasAttributes = true, e.attributes = value["attributes"];
        if (value.contains("created")) e.hasCreation = true, e.creation = value["created"];
        store.entries[KeyOfJson(key)] = e;
      }
    }
  }
  return store;
}

std::string KeyOf(const std::string& hostPath) {
  const std::string& folder = Current().folder;
  // A path made of the folder and plain names below it: the rest of the text is the key.
  if (!folder.empty() && folder.back() != '/' && hostPath.size() > folder.size() + 1 &&
      hostPath.compare(0, folder.size(), folder) == 0 && hostPath[folder.size()] == '/' &&
      hostPath.find("//", folder.size()) == std::string::npos && hostPath.find("/.", folder.size()) == std::string::npos &&
      hostPath.back() != '/')
    return hostPath.substr(folder.size() + 1);
  std::string rel = folder.empty() ? hostPath : fs::path(hostPath).lexically_relative(folder).string();
  return rel.empty() ? hostPath : rel;
}

void Save(Store& store) {
  if (store.machineFolder.empty()) return;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, e] : store.entries) {
    nlohmann::json v = nlohmann::json::object();
    if (e.hasAttributes) v["attributes"] = e.attributes;
    if (e.hasCreation) v["created"] = e.creation;
    j[JsonKeyOf(key)] = v;
  }
  std::ofstream(fs::path(store.machineFolder) / "file-attributes.json") << j.dump(1) << "\n";
}

}  // namespace

uint32_t StoredAttributes(const std::string& hostPath, bool isDirectory) {
  Store& s = Loaded();
  auto it = s.entries.find(KeyOf(hostPath));
  uint32_t base = isDirectory ? plat::kAttributeDirectory : 0;
  if (it == s.entries.end() || !it->second.hasAttributes) return isDirectory ? base : plat::kAttributeArchive;
  uint32_t a = it->second.attributes | base;
  return a == 0 ? plat::kAttributeNormal : a;
}

void StoreAttributes(const std::string& hostPath, uint32_t attributes) {
  Store& s = Loaded();
  Entry& e = s.entries[KeyOf(hostPath)];
  e.hasAttributes = true;
  e.attributes = attributes & ~(plat::kAttributeDirectory | plat::kAttributeNormal);
  Save(s);
}

bool StoredCreationTime(const std::string& hostPath, uint64_t* fileTime) {
  Store& s = Loaded();
  auto it = s.entries.find(KeyOf(hostPath));
  if (it == s.entries.end() || !it->second.hasCreation) return false;
  *fileTime = it->second.creation;
  return true;
}

void StoreCreationTime(const std::string& hostPath, uint64_t fileTime) {
  Store& s = Loaded();
  Entry& e = s.entries[KeyOf(hostPath)];
  e.hasCreation = true;
  e.creation = fileTime;
  Save(s);
}

void MoveFileMetadata(const std::string& fromHostPath, const std::string& toHostPath) {
  Store& s = Loaded();
  std::string from = KeyOf(fromHostPath), to = KeyOf(toHostPath);
  auto it = s.entries.find(from);
  bool had = it != s.entries.end();
  bool hadTarget = s.entries.erase(to) > 0;
  if (had) {
    s.entries[to] = it->second;
    s.entries.erase(from);
  }
  if (had || hadTarget) Save(s);
}

void ForgetFile(const std::string& hostPath) {
  Store& s = Loaded();
  if (s.entries.erase(KeyOf(hostPath))) Save(s);
}

void ResetMetadata() { Loaded() = Store{}; }

}  // namespace sim

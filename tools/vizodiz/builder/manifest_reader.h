// The manifest reader's shared state; its parts live in manifest_*.cpp.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/json_reader.h"
#include "builder/model.h"
#include "builder/sources.h"
#include "builder/text_encoding.h"

namespace builder {

class ManifestReader {
 public:
  ManifestReader(const nlohmann::json& manifest, const std::string& folder, const std::string& defaultUninstaller);
  Package Read();
  std::vector<std::string> RegistrationValues(const std::vector<FileEntry>& files, const TextEncoder& enc) const;

 private:
  // manifest_settings.cpp: everything outside the languages.
  void ReadCompression();
  void ReadHeader();
  void ReadPictures();
  void ReadTitle();
  void ReadPreview();
  void ReadBranding();
  LogFont ReadLogFont(const Node& n, LogFont font) const;
  PageRecord ReadPage(const Node& n, PageRecord page) const;
  std::vector<ControlRecord> ReadControls(const Node& n) const;

  // manifest_language.cpp
  void ReadLanguages();
  Language ReadLanguage(const Node& lang, size_t index);
  std::optional<Node> LanguageField(const Node& lang, const char* key) const;
  void ReadStringGroups(const std::optional<Node>& n, const TextEncoder& enc, const std::string& product,
                        LanguageBlock* block) const;
  std::string GroupText(const Node& n, const TextEncoder& enc) const;
  std::vector<IniEntry> ReadIniList(const Node& n, const TextEncoder& enc) const;
  std::vector<RegistryEntry> ReadRegistryList(const Node& n, const TextEncoder& enc) const;
  std::vector<FileEdit> ReadFileEdits(const Node& n, const TextEncoder& enc);
  UninstallData ReadUninstallData(const Node& n, const TextEncoder& enc) const;

  // manifest_files.cpp
  struct FileListContext {
    size_t language;
    const TextEncoder* encoder;
    std::vector<std::string> uninstallerTexts;  // in the language's code page
  };
  std::vector<FileEntry> ReadFileList(const Node& n, const FileListContext& ctx);
  FileEntry ReadFileEntry(const Node& n, size_t position, const FileListContext& ctx);
  int AddBlob(const std::string& content, Compression method, bool download);
  void ResolvePatchBases();

  Node root_;
  mutable SourceLoader sources_;  // a cache of the files read
  Package package_;
  std::unique_ptr<TextEncoder> encoder_;  // for the records shared by all languages
  std::string codePage_;
  std::string defaultUninstaller_;  // a path on this machine, or empty
  std::string product_;  // UTF-8
  Compression fileCompression_ = Compression::kZlib;
  std::multimap<size_t, int> blobsByHash_;
  struct PendingBase {
    size_t language, entry;
    Node base;
    uint16_t list;
    // A patch to compute: the rebuilt file, and the base's content when given as 'from'.
    const Source* result;
    const Source* from;
    bool download;
  };
  std::vector<PendingBase> pendingBases_;
  std::vector<std::vector<std::string>> utf8Paths_;  // string 0 of every entry, per language, as given
  std::string lastUtf8Path_;
  std::vector<std::vector<const Source*>> sourcesOf_;  // each entry's 'source', per language (null: none)
  const Source* lastSource_ = nullptr;
};

}  // namespace builder

// The package as the builder holds it between reading the manifest and writing the file:
// every number resolved, every text already in its 8-bit code page, every picture and file
// content loaded. The record encoders turn it into bytes.
#pragma once
#include <stdint.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "builder/branding.h"
#include "package/format.h"

namespace builder {

// How a record's payload or a file's data is stored.
enum class Compression : uint8_t { kStored = 0, kZlib = kMethodZlib, kBzip2 = kMethodBzip2 };

using Text = std::optional<std::string>;  // absent texts are written as offset 0

struct LogFont {
  int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  std::string face;  // at most 31 bytes
};

struct ControlRecord {
  uint16_t type = 0, id = 0;
  uint32_t style = 0, exStyle = 0, flags = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PageRecord {
  uint32_t flags = 0;
  uint32_t background = 0xFFFFFFFF, textColour = 0xFFFFFFFF, editBackground = 0xFFFFFFFF;
  int32_t sidePanelWidth = 0;
  uint32_t sidePanelColour = 0xFFFFFFFF, sidePanelPicture = 0;
  int32_t bannerHeight = 0;
  uint32_t bannerColour = 0xFFFFFFFF, bannerTextColour = 0xFFFFFFFF, bannerPicture = 0;
  std::vector<ControlRecord> pageControls, bannerControls;
};

constexpr int kPackagePageTypes = 13;  // page types 0-12; the closing page 13 is built in

struct SetupHeader {
  uint32_t displayFlags = 0, topColour = 0, bottomColour = 0;
  int32_t wizardWidth = 0, wizardHeight = 0;
  uint32_t frameFlags = 0;
  LogFont dialogFont;
  uint32_t buttonBarColour = 0xFFFFFFFF;
  int32_t buttonBarHeight = 0;
  std::vector<ControlRecord> buttonBarControls;
  uint32_t installedRootKey = 0;
  Text installedKey, requiredPath, downloadPrefix;
  std::array<std::optional<PageRecord>, kPackagePageTypes> pages;
};

struct TitleStyle {
  uint32_t shadowColour = 0, textColour = 0, alignment = 0;
  LogFont font;
};

struct LanguageBlock {
  uint32_t flags = 0, flags2 = 0;
  Text productName, languageName, defaultFolder;
  int32_t folderRootIndex = 0;
  Text folderKey, folderValue, folderIniFile, folderIniSection, folderIniKey;
  std::vector<uint8_t> pageOrder;  // without the closing 0xFF; at most 13 page types
  std::array<std::optional<std::vector<std::string>>, kStringGroupCount> groups;
};

struct FileTimes {
  uint64_t creation = 0, lastAccess = 0, lastWrite = 0;  // FILETIME values
};

struct FileEntry {
  uint16_t kind = 0, iconIndex = 0;
  uint32_t flags = 0, flags2 = 0, destination = 0;
  uint32_t checksum = 0, size = 0, dataOffset = 0, dataLength = 0;
  uint32_t position = 0;  // in a patch entry: the base entry's position
  uint16_t listNumber = 0;  // in a patch entry: the base entry's list
  uint32_t versionMS = 0, versionLS = 0, versionLanguage = 0;  // written with the compare flags
  FileTimes times;  // written with the file-times flag
  std::array<std::string, entry::kMaxStringCount> strings;  // string 9 only for destination kind 8
  int blob = -1;  // index into Package::blobs of the data this entry carries, -1 for none
};

struct IniEntry {
  uint8_t flags = 0;
  std::string file, section, key, value;
};

struct RegistryEntry {
  uint32_t root = 0;
  uint8_t flags = 0;
  std::string subkey, name, data;
};

struct FileEdit {
  uint32_t offset = 0, reserved = 0;
  uint8_t flags = 0;
  std::string file, text, pattern;
};

struct UninstallKey {
  uint32_t root = 0;  // a predefined root key value such as 0x80000002
  std::string key;
};

// Copied verbatim behind the installer's own log records; each part is one record.
struct UninstallData {
  std::optional<std::array<uint32_t, 3>> options;  // record 4666
  std::optional<std::vector<UninstallKey>> keys;   // record 4663
  std::optional<std::vector<std::string>> folders; // record 4665
};

struct Language {
  LanguageBlock block;
  std::vector<FileEntry> files;
  std::vector<IniEntry> ini;
  std::vector<RegistryEntry> registry;
  std::vector<FileEdit> edits;
  std::optional<UninstallData> uninstallData;
  std::vector<std::string> registrationValues;  // "Name=Value" texts; empty: no record
};

// One piece of file data: compressed into the data stream (method byte + stream), or placed
// verbatim (a prepared patch), in the data stream or in a separate download file.
struct Blob {
  std::string content;
  Compression method = Compression::kZlib;  // kStored: the content is placed as it is
  bool download = false;
  // Filled when the data stream is laid out.
  std::string encoded;
  uint32_t offset = 0;  // of a downloaded blob
};

struct BackgroundPicture {
  std::string bmp;  // a complete BMP file
  int32_t width = 0, height = 0;
};

struct Preview {
  uint16_t page = 0xFFFF, language = 0;
};

struct Package {
  SetupHeader header;
  std::vector<std::optional<std::string>> pictures;  // packed bitmaps for picture numbers 1..N
  std::vector<BackgroundPicture> backgrounds;
  std::string titleText;
  std::optional<TitleStyle> titleStyle;
  std::optional<std::string> uninstallerImage;
  std::optional<Preview> preview;
  std::optional<Branding> branding;  // the setup file's icon and version resource; none: the stub's own
  std::vector<Language> languages;
  std::vector<Blob> blobs;
  std::map<uint16_t, Compression> recordCompression;  // by record type
  Compression defaultRecordCompression = Compression::kZlib;

  Compression CompressionOf(uint16_t type) const {
    auto it = recordCompression.find(type);
    return it == recordCompression.end() ? defaultRecordCompression : it->second;
  }
};

}  // namespace builder

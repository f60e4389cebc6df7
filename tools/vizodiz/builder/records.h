// The record encoders: each turns one part of the package model into the content of one
// package record (before compression). EncodeRecord frames a content as a record.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "builder/model.h"

namespace builder {

// Record framing: u16 type, u16 flags, u32 payload length, then the payload (compression
// envelope when compressed).
std::string RecordHeader(uint16_t type, uint16_t flags, uint32_t length);
std::string EncodeRecord(uint16_t type, Compression method, const std::string& content);

// Settings (setup header 5173 with its page and control records, language block 5182).
std::string EncodeLogFont(const LogFont& font);
std::string EncodeControls(const std::vector<ControlRecord>& controls);
std::string EncodeSetupHeader(const SetupHeader& header);
std::string EncodeLanguageBlock(const LanguageBlock& block);

// Pictures and title (5174, 5188, 5176, 5181) and the preview record (5179).
std::string EncodePictureTable(const std::vector<std::optional<std::string>>& pictures);
std::string EncodeScreenSizes(const std::vector<BackgroundPicture>& backgrounds);
std::string EncodeTitleText(const std::string& title);
std::string EncodeTitleStyle(const TitleStyle& style);
std::string EncodePreview(const Preview& preview);

// File list (5178).
std::string EncodeFileEntry(const FileEntry& entry);
std::string EncodeFileList(const std::vector<FileEntry>& entries);

// The scrambled lists (5184, 5185, 5186), already scrambled.
void Scramble(std::string* payload, uint8_t constant);
std::string EncodeIniList(const std::vector<IniEntry>& entries);
std::string EncodeRegistryList(const std::vector<RegistryEntry>& entries);
std::string EncodeFileEditList(const std::vector<FileEdit>& entries);

// The uninstall data block (5189), and the data of the uninstaller entry: the log's text
// record 4660 with its texts, then a terminator with flags 0.
std::string EncodeUninstallData(const UninstallData& data);
std::string EncodeRegistrationValues(const std::vector<std::string>& values);
std::string EncodeUninstallerTexts(const std::vector<std::string>& texts);

}  // namespace builder

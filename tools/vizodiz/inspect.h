// The decoders of `vizodiz info`: one per kind of record content. Each prints what it finds
// into the report and reports damage there (counted) instead of reading outside the content;
// `what` names the content in those reports (for example "INI list of language 1").
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "inspect_output.h"

namespace inspect {

// Which picture numbers (1..N) of the picture table name a picture; empty without a table.
struct PictureNumbers {
  bool table = false;
  std::vector<bool> present;  // present[n - 1] for picture number n
  std::string Describe(uint32_t number) const;
};

// Setup header (record 5173) with its button bar, page records and control records.
void ShowSetupHeader(const std::string& header, const PictureNumbers& pictures, Report& out);
// One page record at offset inside data (the setup header, or the built-in closing page).
void ShowPageRecord(const std::string& data, uint32_t offset, const PictureNumbers& pictures, Report& out);
// A LOGFONTA of 60 bytes at offset.
std::string DescribeLogFont(const std::string& data, uint32_t offset, const std::string& what, Report& out);

// Picture table (5174), screen-size table (5188), one background picture (5175), title style
// (5181), preview record (5179).
PictureNumbers ShowPictureTable(const std::string& table, Report& out);
void ShowScreenSizes(const std::string& table, Report& out);
std::string DescribeBackgroundPicture(const std::string& bmp);  // throws Damage
void ShowTitleStyle(const std::string& style, Report& out);
void ShowPreview(const std::string& preview, int languageCount, Report& out);

// The installer program before the package: its icon, its version resource and whether the
// file is signed (the certificate table that its headers point to). fileSize: of the whole file.
void ShowSetupProgram(const std::string& program, uint64_t fileSize, Report& out);

// Bit t is set when page type t has a page record (the closing page always has one); all
// bits are set when the setup header cannot be read.
uint32_t PagesWithRecords(const std::string& header);

// Language block (5182). computedFolder: the installation folder the installer computed for
// it, when known. pages: PagesWithRecords of the setup header.
void ShowLanguageBlock(const std::string& block, const std::string* computedFolder, uint32_t pages, Report& out);

// File list (5178). Returns what the data section check needs of each entry.
struct FileSummary {
  std::string path;
  uint32_t flags = 0;
  uint16_t kind = 0;
  uint32_t dataOffset = 0, dataLength = 0;
};
std::vector<FileSummary> ShowFileList(const std::string& list, const std::string& what, Report& out);

// The scrambled lists: each byte XORed with the low byte of (its position + the list's constant).
std::string Unscramble(std::string payload, uint8_t constant);
void ShowIniList(const std::string& scrambled, const std::string& what, Report& out);
void ShowRegistryList(const std::string& scrambled, const std::string& what, Report& out);
void ShowFileEditList(const std::string& scrambled, const std::string& what, Report& out);

// Uninstall data block (5189): log records copied behind the installer's own.
void ShowUninstallData(const std::string& block, const std::string& what, Report& out);
void ShowRegistrationValues(const std::string& block, const std::string& what, Report& out);
// One record of an uninstall log other than texts, files and shortcuts (registry keys,
// folders, options, or a kind the installer does not know); throws Damage.
void ShowLogRecord(uint16_t type, const std::string& payload, Report& out);
// Uninstaller image (5183).
void ShowUninstallerImage(const std::string& image, Report& out);

// An installed uninstaller: true when the file ends in a log terminator record.
bool EndsInLogTerminator(const std::string& file);
// The uninstaller's image and every record of the log at its end; damage goes to the report.
void ShowUninstallLog(const std::string& file, const std::string& name, Report& out);

}  // namespace inspect

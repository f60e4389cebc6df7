// Reading shell link files: what the simulated machine writes reads back field by field; parts
// that Windows' shell writes and the machine does not (a target id list, a description, a
// relative path, UTF-16 strings) are stepped over; a file cut anywhere or pointing past its end
// is refused without a byte read outside it.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/shell_link_file.h"

namespace {

using sim::ShellLinkFile;
namespace sl = sim::shell_link;

ShellLinkFile FullLink() {
  ShellLinkFile link;
  link.attributes = 0x20;
  link.creationTime = 0x01D9000000000001ull;
  link.accessTime = 0x01D9000000000002ull;
  link.writeTime = 0x01D9000000000003ull;
  link.size = 58;
  link.iconIndex = -2;
  link.showCommand = 7;
  link.hasLinkInfo = true;
  link.driveType = 3;
  link.driveSerial = 0x1234ABCD;
  link.volumeLabel = "System";
  link.localBasePath = "C:\\Program Files\\Example Tool\\ExampleTool.exe";
  link.hasWorkingFolder = true;
  link.workingFolder = "C:\\Program Files\\Example Tool";
  link.hasArguments = true;
  link.arguments = "/welcome --x";
  link.hasIconLocation = true;
  link.iconLocation = "C:\\Program Files\\Example Tool\\ExampleTool.exe";
  return link;
}

std::string Encoded(const ShellLinkFile& link) {
  std::string bytes;
  EXPECT_TRUE(sim::EncodeShellLinkFile(link, &bytes));
  return bytes;
}

void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

void SetU32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

TEST(ShellLinkFile, WhatIsWrittenReadsBack) {
  ShellLinkFile bare;  // no link info and no strings
  bare.showCommand = 3;
  ShellLinkFile emptyStrings = FullLink();
  emptyStrings.arguments = "";
  emptyStrings.workingFolder = "";
  for (const ShellLinkFile& link : {FullLink(), bare, emptyStrings}) {
    ShellLinkFile read;
    ASSERT_TRUE(sim::DecodeShellLinkFile(Encoded(link), &read));
    EXPECT_EQ(read.attributes, link.attributes);
    EXPECT_EQ(read.creationTime, link.creationTime);
    EXPECT_EQ(read.accessTime, link.accessTime);
    EXPECT_EQ(read.writeTime, link.writeTime);
    EXPECT_EQ(read.size, link.size);
    EXPECT_EQ(read.iconIndex, link.iconIndex);
    EXPECT_EQ(read.showCommand, link.showCommand);
    EXPECT_EQ(read.hasLinkInfo, link.hasLinkInfo);
    EXPECT_EQ(read.localBasePath, link.localBasePath);
    EXPECT_EQ(read.hasWorkingFolder, link.hasWorkingFolder);
    EXPECT_EQ(read.workingFolder, link.workingFolder);
    EXPECT_EQ(read.hasArguments, link.hasArguments);
    EXPECT_EQ(read.arguments, link.arguments);
    EXPECT_EQ(read.hasIconLocation, link.hasIconLocation);
    EXPECT_EQ(read.iconLocation, link.iconLocation);
  }
}

// The shell writes a target id list before the link info, may add a description and a relative
// path before the working folder, and writes its strings in UTF-16.
TEST(ShellLinkFile, PartsTheShellAddsAreSteppedOver) {
  ShellLinkFile link;
  link.hasLinkInfo = true;
  link.localBasePath = "C:\\Tool\\tool.exe";
  std::string info = Encoded(link).substr(sl::kHeaderSize);
  info.resize(info.size() - 4);  // without the terminal block

  std::string bytes = Encoded(ShellLinkFile{}).substr(0, sl::kHeaderSize);
  SetU32(bytes, sl::kLinkFlags,
         sl::kHasLinkTargetIdList | sl::kHasLinkInfo | sl::kHasName | sl::kHasRelativePath | sl::kHasWorkingDir |
             sl::kHasArguments | sl::kIsUnicode);
  PutU16(bytes, 6);
  bytes += std::string("\x04\x00\x1F\x50\x00\x00", 6);  // an id list of 6 bytes
  bytes += info;
  auto unicode = [&](const std::string& text) {
    PutU16(bytes, static_cast<uint32_t>(text.size()));
    for (char c : text) PutU16(bytes, static_cast<unsigned char>(c));
  };
  unicode("A description");
  unicode("..\\Tool\\tool.exe");
  unicode("C:\\Tool");
  unicode("-v");
  bytes += std::string(4, '\0');

  ShellLinkFile read;
  ASSERT_TRUE(sim::DecodeShellLinkFile(bytes, &read));
  EXPECT_EQ(read.localBasePath, "C:\\Tool\\tool.exe");
  EXPECT_EQ(read.workingFolder, "C:\\Tool");
  EXPECT_EQ(read.arguments, "-v");
  EXPECT_FALSE(read.hasIconLocation);

  // Cut anywhere, the same file is refused (AddressSanitizer sees any read past the copy).
  for (size_t size = 0; size + 4 < bytes.size(); ++size) {
    std::string cut = bytes.substr(0, size);
    EXPECT_FALSE(sim::DecodeShellLinkFile(cut, &read)) << size;
  }
}

TEST(ShellLinkFile, DamagedFilesAreRefused) {
  std::string full = Encoded(FullLink());
  const size_t info = sl::kHeaderSize;
  const uint32_t infoSize = static_cast<uint8_t>(full[info]) | static_cast<uint8_t>(full[info + 1]) << 8;
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"a header size other than 0x4C", 0, 0x4D},
      {"another class id", sl::kClsid, 0x00021402},
      {"a link info larger than the file", info, 0x7FFFFFF0},
      {"a link info smaller than its header", info, 8},
      {"a local base path offset past the link info", info + 16, 0x1000},
      {"a local base path offset at the link info's end", info + 16, infoSize},
  };
  for (const Case& c : cases) {
    std::string bytes = full;
    SetU32(bytes, c.at, c.value);
    ShellLinkFile read;
    EXPECT_FALSE(sim::DecodeShellLinkFile(bytes, &read)) << c.what;
  }
  // Every cut of a complete file but the terminal block is refused.
  for (size_t size = 0; size + 4 < full.size(); ++size) {
    ShellLinkFile read;
    EXPECT_FALSE(sim::DecodeShellLinkFile(full.substr(0, size), &read)) << size;
  }
}

}  // namespace

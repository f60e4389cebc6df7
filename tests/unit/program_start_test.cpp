// The win32 programs' own start hands WinMain the command line after the program's name.
#include "platform/win32/program_start.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramStart, WinMainGetsTheCommandLineAfterTheProgramName) {
  const struct { const char* commandLine; const char* arguments; } cases[] = {
      {"setup.exe /Q /D=C:\\App", "/Q /D=C:\\App"},
      {"\"C:\\Program Files\\setup.exe\" /Q", "/Q"},
      {"C:\\\"Program Files\"\\setup.exe /L=2", "/L=2"},       // quotes around part of the name
      {"\"C:\\My Setup\\setup.exe\"/Q", ""},     // the name runs to a blank outside quotes
      {"\"C:\\My Setup\\setup.exe\" /Q", "/Q"},
      {"setup.exe \t  /A", "/A"},                                // every blank after the name goes
      {"setup.exe", ""},
      {"\"C:\\unterminated setup.exe /Q", ""},                   // an open quote takes the rest
      {"", ""},
      {"setup.exe /D=\"C:\\Program Files\\App\"", "/D=\"C:\\Program Files\\App\""},
  };
  for (const auto& c : cases) {
    std::string line = c.commandLine;
    EXPECT_STREQ(ArgumentsAfterProgramName(line.data()), c.arguments) << c.commandLine;
  }
}

}  // namespace

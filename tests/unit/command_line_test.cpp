#include <gtest/gtest.h>

#include <string>

#include "common/run_state.h"
#include "startup/command_line.h"

namespace {

struct Case {
  const char* line;
  bool a, del, f, h, r;
  bool runAtEnd;
  unsigned resume;
  const char* setupPath;  // expected setup program path ("" when untouched)
};

// Each line is parsed from a clean state.
const Case kCases[] = {
    {"", false, false, false, false, false, true, 0, ""},
    {"   ", false, false, false, false, false, true, 0, ""},
    {"/A", true, false, false, false, false, true, 0, ""},
    {"-a", true, false, false, false, false, true, 0, ""},
    {"/A/H", true, false, false, true, false, true, 0, ""},
    {"/A-H", true, false, false, true, false, true, 0, ""},
    {"/A foo /H", true, false, false, false, false, true, 0, ""},
    {"foo /A", false, false, false, false, false, true, 0, ""},
    {"/Axyz /F", true, false, true, false, false, true, 0, ""},
    {"-b12", false, false, false, false, false, true, 12, ""},
    {"/B123", false, false, false, false, false, true, 12, ""},
    {"/B7", false, false, false, false, false, true, 7, ""},
    {"/B07", false, false, false, false, false, true, 7, ""},
    {"/Bx", false, false, false, false, false, true, 0, ""},
    {"/B0", false, false, false, false, false, true, 0, ""},
    {"/B", false, false, false, false, false, true, 0, ""},
    {"/B5/N", false, false, false, false, false, false, 5, ""},
    {"/DEL", false, true, false, false, false, true, 0, ""},
    {"/Delete", false, true, false, false, false, true, 0, ""},
    {"/del/h", false, true, false, true, false, true, 0, ""},
    {"/Dx", false, false, false, false, false, true, 0, ""},
    {"/DE", false, false, false, false, false, true, 0, ""},
    {"/D", false, false, false, false, false, true, 0, ""},
    {"/R", false, false, false, false, true, true, 0, ""},
    {"/r /F", false, false, true, false, true, true, 0, ""},
    {"/R1", false, false, false, false, false, true, 0, ""},
    {"/R1/H", false, false, false, true, false, true, 0, ""},
    {"/N", false, false, false, false, false, false, 0, ""},
    {"/X /A", true, false, false, false, false, true, 0, ""},
    {"/S\"C:\\My Setup\\setup.exe\" /DEL", false, true, false, false, false, true, 0, "C:\\My Setup\\setup.exe"},
    {"/S C:\\dist\\setup.exe /H", false, false, false, true, false, true, 0, "C:\\dist\\setup.exe"},
    {"/SC:\\a/b.exe /H", false, false, false, true, false, true, 0, "C:\\a/b.exe"},
    {"/S\"unterminated path", false, false, false, false, false, true, 0, "unterminated path"},
    {"/S\"\" /A", true, false, false, false, false, true, 0, ""},
    // A lone option character at the end names no option.
    {"/A /", true, false, false, false, false, true, 0, ""},
    {"-", false, false, false, false, false, true, 0, ""},
};

// Test names show the command line itself.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.line << '"'; }

class CommandLineTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(CommandLineTest, SetsTheOptionsOfTheLine) {
  const Case& c = GetParam();
  std::string line = c.line;
  ParseCommandLine(line.c_str());
  EXPECT_EQ(g_options.onlyIfNotInstalled, c.a);
  EXPECT_EQ(g_options.temporaryCopy, c.del);
  EXPECT_EQ(g_options.registerPresentFiles, c.f);
  EXPECT_EQ(g_options.noRelaunch, c.h);
  EXPECT_EQ(g_options.acceptDataErrors, c.r);
  EXPECT_EQ(g_run.runAtEnd, c.runAtEnd);
  EXPECT_EQ(g_options.resumeNumber, c.resume);
  EXPECT_STREQ(g_text.setupProgramPath, c.setupPath);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, ::testing::ValuesIn(kCases));

TEST(CommandLine, NullTextChangesNothing) {
  ResetRunState();
  strcpy(g_text.setupProgramPath, "C:\\setup.exe");
  ParseCommandLine(nullptr);
  EXPECT_TRUE(g_run.runAtEnd);
  EXPECT_STREQ(g_text.setupProgramPath, "C:\\setup.exe");
}

TEST(CommandLine, SOptionReplacesTheProgramPath) {
  ResetRunState();
  strcpy(g_text.setupProgramPath, "D:\\setup.exe");
  ParseCommandLine("/S\"E:\\other setup.exe\"");
  EXPECT_STREQ(g_text.setupProgramPath, "E:\\other setup.exe");
}

TEST(ReadToken, StopsAtCapacityAndSkipsTheRest) {
  char out[8];
  memset(out, 'x', sizeof out);
  const char* text = "  \"abcdefghij\" next";
  const char* after = ReadToken(text, out, sizeof out);
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_STREQ(after, " next");

  after = ReadToken("abcdefghijkl tail", out, sizeof out);
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_STREQ(after, " tail");

  after = ReadToken("   ", out, sizeof out);
  EXPECT_STREQ(out, "");
  EXPECT_STREQ(after, "");
}

TEST(ReadToken, LongSetupPathIsCutTo259Characters) {
  ResetRunState();
  std::string path(400, 'p');
  std::string line = "/S" + path + " /H";
  ParseCommandLine(line.c_str());
  EXPECT_EQ(strlen(g_text.setupProgramPath), 259u);
  EXPECT_TRUE(g_options.noRelaunch);
}

}  // namespace

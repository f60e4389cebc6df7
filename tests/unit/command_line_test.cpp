/*
 * Drives ParseCommandLine with table rows and compares the global option, run and text state it
 * leaves behind; ReadToken, the word reader used for paths, is also tested on its own. Every case
 * first calls ResetRunState, because the parser only sets fields and would otherwise see the
 * previous case's results. The tables fix the grammar: options start with '/' or '-', letters
 * match in either case, several may follow one another without blanks, and parsing stops at the
 * first word that is not an option.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/run_state.h"
#include "startup/command_line.h"

namespace {

// One command line and the state expected after parsing it from a fresh reset.
struct Case {
  const char* line;
  // Expected flags, named for their option letters: a for /A, del for /DEL, f for /F, h for /H, r
  // for /R.
  bool a, del, f, h, r;
  // True after a reset; in these rows only /N clears it.
  bool runAtEnd;
  // Expected number from /B, which reads at most two digits: "/B123" gives 12, "/B07" gives 7, and
  // a missing or non-digit number leaves 0.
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

// Resets the globals before every row so each line is parsed from the same starting state.
class CommandLineTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(CommandLineTest, SetsTheOptionsOfTheLine) {
  const Case& c = GetParam();
  std::string line = c.line;
  ParseCommandLine(line.c_str());
  // Each option letter maps to its own g_options field, checked one by one here.
  EXPECT_EQ(g_options.onlyIfNotInstalled, c.a);
  EXPECT_EQ(g_options.temporaryCopy, c.del);
  EXPECT_EQ(g_options.registerPresentFiles, c.f);
  EXPECT_EQ(g_options.noRelaunch, c.h);
  EXPECT_EQ(g_options.acceptDataErrors, c.r);
  // runAtEnd lives in g_run, not g_options, so /N is checked there.
  EXPECT_EQ(g_run.runAtEnd, c.runAtEnd);
  EXPECT_EQ(g_options.resumeNumber, c.resume);
  EXPECT_STREQ(g_text.setupProgramPath, c.setupPath);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, ::testing::ValuesIn(kCases));

// A null command line must be accepted without touching any state, including a path set before the
// call.
TEST(CommandLine, NullTextChangesNothing) {
  ResetRunState();
  // The path is seeded after the reset so the test can see that nothing overwrites it.
  strcpy(g_text.setupProgramPath, "C:\\setup.exe");
  ParseCommandLine(nullptr);
  EXPECT_TRUE(g_run.runAtEnd);
  EXPECT_STREQ(g_text.setupProgramPath, "C:\\setup.exe");
}

// /S overwrites a path already present instead of keeping or appending to it, and the quoted form
// keeps the blank inside the name.
TEST(CommandLine, SOptionReplacesTheProgramPath) {
  ResetRunState();
  strcpy(g_text.setupProgramPath, "D:\\setup.exe");
  ParseCommandLine("/S\"E:\\other setup.exe\"");
  EXPECT_STREQ(g_text.setupProgramPath, "E:\\other setup.exe");
}

// ReadToken skips leading blanks, copies one word or quoted string into out, cuts it to capacity −
// 1 characters plus the terminator, and returns a pointer just past the whole word, so the tail of
// a long word is skipped instead of being read as the next word.
TEST(ReadToken, StopsAtCapacityAndSkipsTheRest) {
  char out[8];
  // Filling out with 'x' makes a missing terminator show up as extra characters.
  memset(out, 'x', sizeof out);
  const char* text = "  \"abcdefghij\" next";
  const char* after = ReadToken(text, out, sizeof out);
  // Eight bytes hold seven characters and the terminator, so the quoted "abcdefghij" becomes
  // "abcdefg".
  EXPECT_STREQ(out, "abcdefg");
  // The returned pointer lands after the closing quote, at the blank before "next".
  EXPECT_STREQ(after, " next");

  after = ReadToken("abcdefghijkl tail", out, sizeof out);
  EXPECT_STREQ(out, "abcdefg");
  EXPECT_STREQ(after, " tail");

  // Blank input gives an empty word and a pointer at the end of the text.
  after = ReadToken("   ", out, sizeof out);
  EXPECT_STREQ(out, "");
  EXPECT_STREQ(after, "");
}

// The setup path is cut to 259 characters and parsing resumes after the skipped tail, so the later
// /H is still seen.
TEST(ReadToken, LongSetupPathIsCutTo259Characters) {
  ResetRunState();
  std::string path(400, 'p');
  std::string line = "/S" + path + " /H";
  ParseCommandLine(line.c_str());
  EXPECT_EQ(strlen(g_text.setupProgramPath), 259u);
  EXPECT_TRUE(g_options.noRelaunch);
}

// The options of an unattended installation. The existing options keep their meaning beside
// them: /DEL is still D followed by E and L, and /LOG= is told from /L= by its letters.
struct QuietCase {
  // One line using the unattended-installation options, and the state expected after it.
  const char* line;
  bool quiet;
  // Language from /L=: 2, 3 and 16 are taken; 0, 123, an empty value, "x" and "2x" leave 0 and set
  // badOption.
  unsigned language;
  // Log path from /LOG=: unquoted it ends at the first blank, quoted at its closing quote, and '-'
  // or '/' inside it belong to the path.
  const char* log;
  // Folder from /D=: unquoted it runs to the end of the line with trailing blanks dropped, so a
  // later " /H" becomes part of the folder; quoted it ends at the quote and parsing goes on.
  const char* folder;
  // Set by an empty, blank or malformed value for /L=, /LOG= or /D=; /LOGFILE= and /L2 are passed
  // over without setting it.
  bool bad;
  bool del;
  bool h;
};

const QuietCase kQuietCases[] = {
    {R"(/Q)", true, 0, "", "", false, false, false},
    {R"(-q /H)", true, 0, "", "", false, false, true},
    {R"(/Quiet)", true, 0, "", "", false, false, false},
    {R"(/L=2)", false, 2, "", "", false, false, false},
    {R"(/l=16/Q)", true, 16, "", "", false, false, false},
    {R"(/L=0)", false, 0, "", "", true, false, false},
    {R"(/L=)", false, 0, "", "", true, false, false},
    {R"(/L=x)", false, 0, "", "", true, false, false},
    {R"(/L=2x)", false, 0, "", "", true, false, false},
    {R"(/L=123)", false, 0, "", "", true, false, false},
    {R"(/L2 /Q)", true, 0, "", "", false, false, false},  // an L without '=' is ignored
    {R"(/LOG=C:\logs\setup.log /Q)", true, 0, R"(C:\logs\setup.log)", "", false, false, false},
    {R"(/log="C:\My Logs\setup.log" /Q)", true, 0, R"(C:\My Logs\setup.log)", "", false, false, false},
    {R"(/LOG=a-b/c.log /H)", false, 0, "a-b/c.log", "", false, false, true},
    {R"(/LOG= /Q)", true, 0, "", "", true, false, false},
    {R"(/LOG="" /Q)", true, 0, "", "", true, false, false},
    {R"(/LOGFILE=x.log /Q)", true, 0, "", "", false, false, false},
    {R"(/L=3 /LOG=x.log)", false, 3, "x.log", "", false, false, false},
    {R"(/D=C:\Program Files\Demo)", false, 0, "", R"(C:\Program Files\Demo)", false, false, false},
    {R"(/Q /D=C:\Program Files\Demo /H  )", true, 0, "", R"(C:\Program Files\Demo /H)", false, false, false},
    {R"(/D="C:\Program Files\Demo" /H /Q)", true, 0, "", R"(C:\Program Files\Demo)", false, false, true},
    {R"(/d=D:\Apps\x-y/z)", false, 0, "", R"(D:\Apps\x-y/z)", false, false, false},
    {R"(/D=)", false, 0, "", "", true, false, false},
    {R"(/D="" /Q)", true, 0, "", "", true, false, false},
    {R"(/D=   )", false, 0, "", "", true, false, false},
    {R"(/DEL /D=C:\Demo)", false, 0, "", R"(C:\Demo)", false, true, false},
    {R"(/Delete /Q)", true, 0, "", "", false, true, false},
    {R"(/D="C:\My Apps\Demo" /DEL)", false, 0, "", R"(C:\My Apps\Demo)", false, true, false},
};

void PrintTo(const QuietCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

// Same reset-first fixture as CommandLineTest, for the quiet-option rows.
class QuietOptionsTest : public ::testing::TestWithParam<QuietCase> {
 protected:
  void SetUp() override { ResetRunState(); }
};

TEST_P(QuietOptionsTest, SetsTheOptionsOfTheLine) {
  const QuietCase& c = GetParam();
  ParseCommandLine(c.line);
  EXPECT_EQ(g_options.quiet, c.quiet);
  EXPECT_EQ(g_options.language, c.language);
  // Text values are read from g_text, flags and numbers from g_options.
  EXPECT_STREQ(g_text.logPath, c.log);
  EXPECT_STREQ(g_text.givenFolder, c.folder);
  EXPECT_EQ(g_options.badOption, c.bad);
  EXPECT_EQ(g_options.temporaryCopy, c.del);
  EXPECT_EQ(g_options.noRelaunch, c.h);
}

INSTANTIATE_TEST_SUITE_P(Lines, QuietOptionsTest, ::testing::ValuesIn(kQuietCases));

// A path that does not fit is refused whole, never cut to another folder or file.
TEST(QuietOptions, TooLongPathsAreRefusedNotCut) {
  // Both the unquoted and the quoted form of each path option are tried.
  for (const char* option : {"/D=", "/LOG=", "/D=\"", "/LOG=\""}) {
    ResetRunState();
    // "C:\" plus 300 letters makes 303 characters, past the 259 that fit.
    std::string line = std::string(option) + "C:\\" + std::string(300, 'p');
    ParseCommandLine(line.c_str());
    EXPECT_TRUE(g_options.badOption) << option;
    // Neither buffer may keep a cut-down prefix of the refused path.
    EXPECT_STREQ(g_text.givenFolder, "") << option;
    EXPECT_STREQ(g_text.logPath, "") << option;
  }
  ResetRunState();
  // The longest folder that fits must still be accepted whole.
  std::string fits = "/D=C:\\" + std::string(256, 'p');  // 259 characters
  ParseCommandLine(fits.c_str());
  EXPECT_FALSE(g_options.badOption);
  EXPECT_EQ(strlen(g_text.givenFolder), 259u);
}

}  // namespace

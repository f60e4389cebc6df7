// What `vizodiz info` shows of the program in front of the package: icon, version texts and
// certificate table, and how it takes a program it cannot read.
#include <gtest/gtest.h>

#include "builder/branding.h"
#include "builder/pe_stub.h"
#include "inspect.h"

namespace {

std::string Show(const std::string& program, uint64_t fileSize) {
  inspect::Report out;
  inspect::ShowSetupProgram(program, fileSize, out);
  EXPECT_EQ(out.problems(), 0) << "the program is not part of the package";
  return out.text();
}

TEST(SetupProgram, ShowsIconVersionAndSignature) {
  builder::Branding b;
  b.productName = "Shown Tool";
  b.publisher = "Shown Ltd";
  b.version = "7.8";
  b.versionNumbers[0] = 7;
  b.versionNumbers[1] = 8;
  b.icon = pestub::IcoFile({{24, 24, 4}});
  std::string program = builder::BrandImage(pestub::Build(pestub::StubResources()), b, "shown.exe");
  std::string text = Show(program, program.size() + 100);
  for (const char* line : {"icon                      group 800, 1 image(s)\n", "\n  24x24, 4 bits per pixel\n",
                           "file version              7.8.0.0\n", "CompanyName               \"Shown Ltd\"\n",
                           "FileDescription           \"Shown Tool Setup\"\n", "OriginalFilename          \"shown.exe\"\n",
                           "signature                 none\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // The certificate table: after the package, inside the program, past the end of the file.
  pestub::Options o;
  o.signedImage = true;
  std::string signedProgram = pestub::Build(pestub::StubResources(), o);
  size_t table = signedProgram.size() - 8;  // the stand-in puts its 8-byte table at the end
  struct Case {
    std::string program;
    uint64_t fileSize;
    const char* shown;
  };
  const Case cases[] = {
      {signedProgram.substr(0, table), signedProgram.size(), "after the package"},
      {signedProgram, signedProgram.size(), "inside the program, before the package"},
      {signedProgram.substr(0, table), table + 4, "running past the end of the file"},
  };
  for (const Case& c : cases) {
    std::string shown = Show(c.program, c.fileSize);
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
  }
}

TEST(SetupProgram, UnreadableProgramsAreSaidSo) {
  std::string damaged = pestub::Build(pestub::StubResources());
  pestub::Layout layout;
  pestub::Build(pestub::StubResources(), {}, &layout);
  damaged[layout.resourceOffset + 14] = '\x7F';  // more entries than the directory holds
  EXPECT_NE(Show(damaged, damaged.size()).find("its resources cannot be read: the resource directory is damaged"),
            std::string::npos);
  EXPECT_NE(Show(std::string(1012, 'M'), 2000).find("not a Windows program"), std::string::npos);
  EXPECT_NE(Show("MZ", 2000).find("not a Windows program"), std::string::npos);
}

}  // namespace

// `vizodiz info` on a package built by the builder with every record stored as it is, so that
// damage reaches the decoders rather than the decompressor: each byte from the signature on is
// changed in turn, and the file is cut at every length. Every copy must be inspected to the end
// without an exception escaping (and, in the sanitizer build, without a read outside the
// record); every cut copy must be reported as damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "builder/build_fixture.h"
#include "inspect_package.h"
#include "inspect_records.h"

using namespace inspect;

namespace {

class InspectDamage : public BuildTest {
 protected:
  // Inspects a copy of the setup file held in memory; a copy without a package is one problem.
  Report Inspect(const std::string& bytes) {
    Report r;
    std::istringstream in(bytes);
    PackageFile package;
    std::string error;
    if (!ReadPackage(in, bytes.size(), &package, &error)) {
      r.Problem(error);
      return r;
    }
    LoaderVerdict loader;
    loader.loaded = true;
    InspectPackage(package, Path("elsewhere/setup.exe"), loader, r);
    return r;
  }
};

nlohmann::json Manifest() {
  return nlohmann::json::parse(R"({
    "product": "Damage Test",
    "uninstaller": { "text": "MZ uninstaller" },
    "compression": { "records": "stored" },
    "display": { "flags": ["background"] },
    "pictures": [ { "path": "picture.bmp" } ],
    "backgrounds": [ { "source": { "path": "picture.bmp" }, "width": 800, "height": 600 } ],
    "title": { "text": "Damage Test", "textColour": "#FFFFFF" },
    "files": [
      { "source": { "text": "one" }, "path": "a\\one.txt", "flags": ["compareVersion", "hasFileTimes"],
        "version": "1.2.3.4", "times": { "lastWrite": "2024-01-02T03:04:05Z" },
        "startMenu": { "folders": ["Damage"], "name": "One.lnk" } },
      { "path": "data", "destination": "folder", "destinationFolder": "#AppData#\\Damage", "flags": ["folderOnly"] },
      { "path": "uninstall.exe", "uninstaller": true }
    ],
    "ini": [ { "file": "t.ini", "section": "S", "key": "K", "value": "V", "onlyIfAbsent": true } ],
    "registry": [ { "root": "HKCU", "key": "Software\\Damage", "name": "N", "data": ":hex:01,02" },
                  { "root": "HKLM", "key": "Software\\Old", "delete": true } ],
    "fileEdits": [ { "file": "a\\one.txt", "text": "X", "after": "on" } ],
    "uninstallData": { "options": [2, 0, 0], "registryKeys": [ { "root": "HKCU", "key": "Software\\Damage" } ],
                       "folders": ["#AppData#\\Damage"] },
    "languages": [ { "name": "One" }, { "name": "Two", "files": [ { "source": { "text": "two" }, "path": "two.txt" } ] } ]
  })");
}

}  // namespace

TEST_F(InspectDamage, EveryChangedByteAndEveryCutIsHandled) {
  Put("picture.bmp", TinyBmp(3, 2));
  ASSERT_EQ(Build(Manifest()), "");
  std::ifstream in(setup(), std::ios::binary);
  std::string sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t start = stubBytes().size();  // the signature follows the stub
  ASSERT_GT(sound.size(), start + 1000);

  Report whole = Inspect(sound);
  ASSERT_EQ(whole.problems(), 0) << whole.text();
  for (const char* part : {"picture 1 at offset", "chosen", "[0] \"a\\one.txt\"", "[0] \"t.ini\" [\"S\"] \"K\" = \"V\"",
                           "binary 01 02", "write \"X\" after the first \"on\"", "registry keys to remove: 1",
                           "[0] \"two.txt\""})
    EXPECT_NE(whole.text().find(part), std::string::npos) << part << " missing in:\n" << whole.text();

  for (size_t cut = start; cut < sound.size(); ++cut) {
    Report r;
    ASSERT_NO_THROW(r = Inspect(sound.substr(0, cut))) << "cut at " << cut;
    ASSERT_GT(r.problems(), 0) << "the copy cut at " << cut << " bytes passes as sound";
  }
  for (size_t at = start; at < sound.size(); ++at) {
    std::string copy = sound;
    copy[at] = static_cast<char>(copy[at] ^ 0xA5);
    Report r;
    ASSERT_NO_THROW(r = Inspect(copy)) << "byte " << at << " changed";
  }
}

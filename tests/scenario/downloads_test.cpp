// Files whose data are downloaded: a package built with files marked "download", its data files
// published on a web server that the test runs on 127.0.0.1 (or on a drive of the machine, for
// a "file://" prefix), installed on a simulated machine. A good server gives the same files as
// the package would; every fault stops the installation with status 16 and the address, or asks
// about a data error; the download folder under the temporary folder is gone after the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/files.h"
#include "platform/folders.h"
#include "scenario/web_server.h"
#include "scenario/noise.h"
#include "scenario/wizard_run.h"

using nlohmann::json;
using Behaviour = TestWebServer::Behaviour;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kFailed[] = "The installation could not be completed:\n\n";

const std::string kBig = Noise(60000, 1);
const std::string kShared = "the same data for two files";

json File(const std::string& path, const std::string& content, bool download) {
  json f = {{"source", {{"text", content}}}, {"path", path}};
  if (download) f["flags"] = {"download"};
  return f;
}

// One file from the package, one large downloaded file, and two downloaded files that share
// one data file.
json Manifest(const std::string& prefix, const std::string& big = kBig) {
  return json{{"product", "Tool"},
              {"defaultFolder", kFolder},
              {"downloadPrefix", prefix},
              {"files",
               {File("a.txt", "from the package", false), File("big.bin", big, true),
                File("one.txt", kShared, true), File("two.txt", kShared, true)}},
              {"pageOrder", {"welcome", "progress", "finish"}}};
}

std::string InFolder(const std::string& name) { return std::string(kFolder) + "\\" + name; }
bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// No download folder ("zuvozu" and a number) is left in the machine's temporary folder.
bool DownloadFolderLeft() {
  char temp[plat::kMaxPath];
  plat::TempFolder(temp, sizeof temp);
  return plat::FindFirstExists((std::string(temp) + "zuvozu*").c_str());
}

class Downloads : public WizardTest {
 public:  // the cases of a table reach the published files through the fixture
  // Builds the package for the prefix; the data files stay in the build's download folder.
  void BuildFor(const std::string& prefix) {
    ASSERT_EQ(Build(Manifest(prefix)), "");
    setupBytes_ = testpkg::ReadFile(setup());
    for (const auto& file : std::filesystem::directory_iterator(Path("out/setup-download"))) {
      std::string name = file.path().filename().string();
      published_[name] = testpkg::ReadFile(file.path().string());
      // The shared data file is the smallest one.
      if (published_[name].size() < kShared.size() + 10) sharedName_ = name;
      else if (published_[name].size() > kBig.size()) bigName_ = name;
    }
    ASSERT_EQ(published_.size(), 2u) << "two files share one data file";
  }
  void Publish(TestWebServer& server, Behaviour behaviour = Behaviour::kServe) {
    for (const auto& [name, content] : published_) server.Serve("/data/" + name, content, behaviour);
  }
  WizardRun RunIt(const std::vector<std::string>& script = {}, void (*edit)(json&) = nullptr) {
    NewMachine("10", edit);
    if (prepare_) prepare_(machine());
    return RunSetup(setupBytes_, script);
  }
  void ExpectInstalled(const WizardRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.Transcript();
    EXPECT_EQ(machine().ReadFile(InFolder("a.txt")), "from the package");
    EXPECT_EQ(machine().ReadFile(InFolder("big.bin")), kBig);
    EXPECT_EQ(machine().ReadFile(InFolder("one.txt")), kShared);
    EXPECT_EQ(machine().ReadFile(InFolder("two.txt")), kShared);
    EXPECT_FALSE(DownloadFolderLeft());
  }
  // The run stopped at the first download with status 16 naming the address: nothing of the
  // package was installed yet (the downloads come first), no download folder is left.
  void ExpectStoppedAt(const WizardRun& run, const std::string& url) {
    EXPECT_EQ(run.exitCode, 16) << run.Transcript();
    EXPECT_EQ(run.FinishText(), std::string(kFailed) + "Cannot open the following file:\n" + url);
    EXPECT_FALSE(Exists(InFolder("a.txt")));
    EXPECT_FALSE(Exists(InFolder("big.bin")));
    EXPECT_FALSE(DownloadFolderLeft());
  }

  std::string setupBytes_, bigName_, sharedName_;
  std::map<std::string, std::string> published_;
  std::function<void(TestMachine&)> prepare_;
};

TEST_F(Downloads, AGoodServerGivesTheFilesAndEachDataFileIsFetchedOnce) {
  TestWebServer server;
  BuildFor(server.Url("/data/"));
  Publish(server);
  WizardRun run = RunIt();
  ExpectInstalled(run);
  EXPECT_EQ(server.Requests("/data/" + bigName_), 1);
  EXPECT_EQ(server.Requests("/data/" + sharedName_), 1) << "two entries share one data file";
}

TEST_F(Downloads, RedirectionsAreFollowedUpToFive) {
  struct Case {
    const char* name;
    int redirections;
    bool relative;
    int status;
  };
  const std::vector<Case> cases = {
      {"one, to an absolute address", 1, false, 0},
      {"five, to addresses relative to the server", 5, true, 0},
      {"six are too many", 6, false, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWebServer server;
    BuildFor(server.Url("/data/"));
    for (const auto& [name, content] : published_) {
      for (int i = 0; i < c.redirections; ++i) {
        std::string from = i == 0 ? "/data/" + name : "/hop" + std::to_string(i) + "/" + name;
        std::string to = i + 1 == c.redirections ? "/moved/" + name : "/hop" + std::to_string(i + 1) + "/" + name;
        server.Redirect(from, c.relative ? to : server.Url(to));
      }
      server.Serve("/moved/" + name, content);
    }
    WizardRun run = RunIt();
    if (c.status == 0) ExpectInstalled(run);
    else ExpectStoppedAt(run, server.Url("/data/" + bigName_));
  }
}

// Every way the data do not arrive whole stops the installation with status 16 and the address.
TEST_F(Downloads, AFailedTransferStopsWithTheAddress) {
  struct Case {
    const char* name;
    std::function<void(Downloads&, TestWebServer&)> publish;
  };
  const std::vector<Case> cases = {
      {"the file is missing (404)", [](Downloads& t, TestWebServer& s) { s.Serve("/data/" + t.sharedName_, kShared); }},
      {"the server fails (500)",
       [](Downloads& t, TestWebServer& s) {
         t.Publish(s);
         s.Fail("/data/" + t.bigName_, 500);
       }},
      {"the server closes the connection halfway", [](Downloads& t, TestWebServer& s) { t.Publish(s, Behaviour::kCloseHalfway); }},
      {"the published file is shorter than the entry's data",
       [](Downloads& t, TestWebServer& s) {
         t.Publish(s);
         const std::string& big = t.published_[t.bigName_];
         s.Serve("/data/" + t.bigName_, big.substr(0, big.size() - 1));
       }},
      {"the published file is longer than the entry's data",
       [](Downloads& t, TestWebServer& s) {
         t.Publish(s);
         s.Serve("/data/" + t.bigName_, t.published_[t.bigName_] + "x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWebServer server;
    BuildFor(server.Url("/data/"));
    c.publish(*this, server);
    WizardRun run = RunIt();
    ExpectStoppedAt(run, server.Url("/data/" + bigName_));
  }
}

TEST_F(Downloads, ARefusedConnectionStopsWithTheAddress) {
  int port;
  {
    TestWebServer gone;  // a port that was free a moment ago, and nobody listens on now
    port = gone.port();
  }
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port) + "/data/";
  BuildFor(prefix);
  WizardRun run = RunIt();
  ExpectStoppedAt(run, prefix + bigName_);
}

// https: the system's certificate checks are on, so a server whose certificate nobody vouches
// for (one it made for itself) is refused before any data arrive.
TEST_F(Downloads, AnUntrustedCertificateIsRefused) {
  const std::string certificate = Path("server-certificate.pem"), key = Path("server-key.pem");
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1"
                           " -days 2 -keyout '" + key + "' -out '" + certificate + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  TestWebServer server(certificate, key);
  BuildFor(server.Url("/data/"));
  Publish(server);
  WizardRun run = RunIt();
  ExpectStoppedAt(run, server.Url("/data/" + bigName_));
  EXPECT_EQ(server.Requests("/data/" + bigName_), 0) << "no request is sent over a refused connection";
}

// A data file that holds other sound data of the same length: the file's checksum differs, and
// the user is asked as for damaged package data.
TEST_F(Downloads, DifferentContentAsksAboutTheDataError) {
  // Noise does not compress: other noise of the same size gives data of the same length.
  const std::string otherBig = Noise(kBig.size(), 2);
  builder::BuildOptions other;
  other.outputPath = Put("other/setup.exe", "");
  ASSERT_EQ(Build(Manifest("https://example.com/", otherBig), other), "");
  const std::string question =
      "Data error in the following file:\nC:\\Apps\\Tool\\big.bin\n\nDo you want to continue anyway?";
  for (const char* answer : {"answer yes", "answer no"}) {
    SCOPED_TRACE(answer);
    TestWebServer server;
    BuildFor(server.Url("/data/"));
    Publish(server);
    const std::string changed = testpkg::ReadFile(Path("other/setup-download/" + bigName_));
    ASSERT_EQ(changed.size(), published_[bigName_].size());
    server.Serve("/data/" + bigName_, changed);
    prepare_ = [](TestMachine& m) { m.WriteFile(InFolder("old.txt"), "the folder exists"); };
    WizardRun run = RunIt({"next", answer});
    EXPECT_EQ(run.MessageTexts(), std::vector<std::string>{question}) << run.Transcript();
    if (std::string(answer) == "answer yes") {
      EXPECT_EQ(run.exitCode, 0) << run.Transcript();
      EXPECT_EQ(machine().ReadFile(InFolder("big.bin")), otherBig) << "kept as downloaded";
      EXPECT_EQ(machine().ReadFile(InFolder("two.txt")), kShared) << "the installation went on";
    } else {
      EXPECT_EQ(run.exitCode, 21) << run.Transcript();
      EXPECT_FALSE(Exists(InFolder("big.bin")));
      EXPECT_FALSE(Exists(InFolder("one.txt")));
    }
    EXPECT_FALSE(DownloadFolderLeft());
  }
}

// A "file://" prefix names a folder on a drive of the machine: its data files are copied. The
// machine's network client is not needed for them.
TEST_F(Downloads, LocalAddressesAreCopied) {
  struct Case {
    const char* name;
    std::string prefix;
    bool clientMissing;
    int status;
  };
  const std::vector<Case> cases = {
      {"forward slashes", "file://C:/Published/", false, 0},
      {"any case, backslashes, the network client missing", "FILE:///c:\\Published\\", true, 0},
      {"no drive letter", "file://Published/", false, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildFor(c.prefix);
    prepare_ = [this](TestMachine& m) {
      for (const auto& [name, content] : published_) m.WriteFile("C:\\Published\\" + name, content);
    };
    WizardRun run = RunIt({}, c.clientMissing ? +[](json& m) { m["missing_libraries"] = {"WININET.DLL"}; } : nullptr);
    if (c.status == 0) ExpectInstalled(run);
    else ExpectStoppedAt(run, c.prefix + bigName_);
    EXPECT_EQ(machine().ReadFile("C:\\Published\\" + bigName_), published_[bigName_]) << "the source stays";
  }
}

TEST_F(Downloads, WithoutTheNetworkClientEveryDownloadFails) {
  TestWebServer server;
  BuildFor(server.Url("/data/"));
  Publish(server);
  WizardRun run = RunIt({}, [](json& m) { m["missing_functions"] = {"InternetReadFile"}; });
  ExpectStoppedAt(run, server.Url("/data/" + bigName_));
  EXPECT_EQ(server.Requests("/data/" + bigName_), 0);
}

// Cancel while a slow server sends the first data file: the transfer ends at once, nothing is
// installed, the partial data file and the download folder are gone, and the run says it was
// cancelled rather than naming the address.
TEST_F(Downloads, CancelDuringATransferStopsIt) {
  TestWebServer server;
  BuildFor(server.Url("/data/"));
  Publish(server, Behaviour::kSlow);
  const auto started = std::chrono::steady_clock::now();
  WizardRun run = RunIt({"next", "cancel", "answer yes"});
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(run.Pages(), (std::vector<std::string>{"Welcome", "Installing", "closing"})) << run.Transcript();
  for (const Screen& s : run.Screens())
    if (s.Page() == "Installing") {
      EXPECT_EQ(s.Text(1047), "Please wait while the files are downloaded.");
      EXPECT_EQ(s.Text(1001), "The files are being downloaded.");
    }
  EXPECT_EQ(run.exitCode, 15) << run.Transcript();
  EXPECT_EQ(server.Requests("/data/" + bigName_), 1) << "the transfer had begun";
  // The whole file takes the slow server 235 blocks of 10 ms. (The simulated user presses
  // Cancel once the installer looks into an empty queue twice: after a block that does not
  // move the progress bar, as most of these small blocks do not.)
  EXPECT_LT(seconds, 1.0) << "the transfer was not waited for";
  EXPECT_FALSE(Exists(InFolder("a.txt")));
  EXPECT_FALSE(Exists(InFolder("big.bin")));
  EXPECT_FALSE(DownloadFolderLeft());
}

// A patch is applied to its base's content: when the base's data are downloaded, the download
// phase fetches them for the patch entry, even where the base entry itself is not installed
// (here: install-if-absent, and the file is there); the patch's own data may be downloaded too.
// Either way the patched file gets its new content, and each data file is fetched once.
TEST_F(Downloads, APatchEntryIsBuiltFromItsDownloadedBase) {
  std::string changed = kBig;
  changed.replace(1000, 5, "HELLO");
  changed.insert(30000, "an inserted line\r\n");
  for (bool patchDownloaded : {false, true}) {
    SCOPED_TRACE(patchDownloaded ? "the patch downloaded too" : "the patch in the package");
    TestWebServer server;
    json base = File("base.txt", kBig, true);
    base["flags"] = {"download", "onlyIfAbsent"};
    json patched = {{"path", "patched.txt"}, {"patch", {{"base", "base.txt"}, {"result", {{"text", changed}}}}}};
    if (patchDownloaded) patched["flags"] = {"download"};
    json manifest = Manifest(server.Url("/data/"));
    manifest["files"] = {base, patched};
    std::filesystem::remove_all(Path("out/setup-download"));
    ASSERT_EQ(Build(manifest), "");
    std::vector<std::string> bins;
    for (const auto& file : std::filesystem::directory_iterator(Path("out/setup-download"))) {
      bins.push_back(file.path().filename().string());
      server.Serve("/data/" + bins.back(), testpkg::ReadFile(file.path().string()));
    }
    ASSERT_EQ(bins.size(), patchDownloaded ? 2u : 1u);
    prepare_ = [](TestMachine& m) { m.WriteFile(InFolder("base.txt"), "installed before"); };
    setupBytes_ = testpkg::ReadFile(setup());
    WizardRun run = RunIt();
    EXPECT_EQ(run.exitCode, 0) << run.Transcript();
    EXPECT_EQ(machine().ReadFile(InFolder("patched.txt")), changed);
    EXPECT_EQ(machine().ReadFile(InFolder("base.txt")), "installed before");
    for (const std::string& bin : bins) EXPECT_EQ(server.Requests("/data/" + bin), 1) << bin;
    EXPECT_FALSE(DownloadFolderLeft());
  }
}

// The download folder is "zuvozu" with the first number free; one left by an earlier run stays.
TEST_F(Downloads, TheDownloadFolderTakesTheFirstFreeNumber) {
  TestWebServer server;
  BuildFor(server.Url("/data/"));
  Publish(server);
  prepare_ = [](TestMachine& m) { m.WriteFile("C:\\Users\\User\\AppData\\Local\\Temp\\zuvozu1\\9.bin", "earlier run"); };
  WizardRun run = RunIt();
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  EXPECT_EQ(machine().ReadFile("C:\\Users\\User\\AppData\\Local\\Temp\\zuvozu1\\9.bin"), "earlier run");
  EXPECT_FALSE(FolderExists("C:\\Users\\User\\AppData\\Local\\Temp\\zuvozu2"));
}

// The builder tells the publisher where the data files belong, and warns about plain http.
TEST_F(Downloads, TheBuilderNamesTheAddressAndWarnsAboutPlainHttp) {
  struct Case {
    std::string prefix;
    std::vector<std::string> warningStarts;
  };
  const std::vector<Case> cases = {
      {"https://example.com/data/", {}},
      {"http://example.com/data/", {"'downloadPrefix' is plain http://"}},
      {"HTTP://example.com/data", {"'downloadPrefix' is plain http://", "'downloadPrefix' does not end in '/'"}},
      {"file://C:/Published/", {}},
      {"ftp://example.com/", {"'downloadPrefix' (ftp://example.com/) is neither"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    builder::BuildOptions options;
    options.stubPath = stub();
    options.outputPath = setup();
    builder::BuildResult result;
    std::string error;
    ASSERT_TRUE(builder::BuildPackage(Manifest(c.prefix), Path(""), options, &error, &result)) << error;
    EXPECT_EQ(result.downloadPrefix, c.prefix);
    EXPECT_EQ(result.downloadFolder, Path("out/setup-download"));
    ASSERT_EQ(result.warnings.size(), c.warningStarts.size());
    for (size_t i = 0; i < c.warningStarts.size(); ++i)
      EXPECT_EQ(result.warnings[i].rfind(c.warningStarts[i], 0), 0u) << result.warnings[i];
  }
}

}  // namespace

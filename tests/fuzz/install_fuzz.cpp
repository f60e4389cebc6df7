// Fuzz target: any bytes as a setup package, run as a whole installation through WinMain on a
// simulated Windows 10 machine with the default user (who accepts the licence and presses Next
// to the end, answering Yes). Whatever the installer makes of the package (a refusal, a wizard,
// an installation that fills the small drive) must not crash, hang, leak or read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "startup/installer_session.h"
#include "startup/win_main.h"

namespace fs = std::filesystem;

namespace {

constexpr char kProgram[] = "C:\\Users\\User\\Downloads\\setup.exe";
// Drive C is small and fills up early, so that a large entry ends quickly with a full disk.
constexpr uint64_t kCapacity = 8ull << 20;
constexpr int64_t kFillsAfter = 1 << 20;

struct MachineFolders {
  std::string pristine;  // a fresh machine, never run on
  std::string current;   // the copy each input runs on
};

// The machines live in memory (/dev/shm) where there is one, else in the temporary folder.
const MachineFolders& Folders() {
  static MachineFolders folders = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vizodiz-install-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    MachineFolders f{pattern + "/pristine", pattern + "/machine"};
    std::string error;
    if (!sim::CreateMachine(f.pristine, "10", &error)) {
      fprintf(stderr, "install_fuzz: %s\n", error.c_str());
      abort();
    }
    nlohmann::json j;
    std::ifstream(fs::path(f.pristine) / "machine.json") >> j;
    for (auto& d : j["drives"]) {
      if (d["letter"] != "C") continue;
      d["capacity"] = kCapacity;
      d["fills_after"] = kFillsAfter;
    }
    // No network client: the download name prefix of an input is any address, and the fuzzer
    // must not reach servers (local "file://" copies stay on the machine and are still run).
    j["missing_libraries"].push_back("wininet.dll");
    std::ofstream(fs::path(f.pristine) / "machine.json") << j.dump(2);
    static std::string root = pattern;
    atexit([] {
      std::error_code ec;
      fs::remove_all(root, ec);
    });
    return f;
  }();
  return folders;
}

// A clean machine for every input: the pristine one copied afresh, with the setup program (a
// small image in front of the input, as the loader's target has it) in the user's downloads.
void OpenFreshMachine(const uint8_t* data, size_t size) {
  const MachineFolders& f = Folders();
  std::error_code ec;
  fs::remove_all(f.current, ec);
  fs::copy(f.pristine, f.current, fs::copy_options::recursive, ec);
  if (ec) abort();
  std::string error;
  if (!sim::OpenMachine(f.current, &error)) {
    fprintf(stderr, "install_fuzz: %s\n", error.c_str());
    abort();
  }
  sim::WindowsPath windows;
  if (sim::ParseWindowsPath(kProgram, &windows)) abort();
  fs::path host;
  for (const sim::Drive& d : sim::Current().drives)
    if (d.letter == windows.drive) host = d.folder;
  for (const std::string& name : windows.names) host /= name;
  fs::create_directories(host.parent_path());
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  std::string image(1012, 'M');  // the signature search begins at offset 1012
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  sim::Current().programPath = kProgram;
  sim::SetUserActions({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OpenFreshMachine(data, size);
  char commandLine[1] = "";
  try {
    WinMain(nullptr, nullptr, commandLine, 1);
  } catch (const sim::UserGaveUp&) {
    // The default user gave up at a question that keeps coming back: the run ends there, as
    // `vizodiz run` ends its process. The installer is not made to be unwound, so what it held
    // is given back here as the end of its process would: the global state by the reset, open
    // files and memory blocks by the machine.
    ResetInstallerState();
    sim::EndProgram();
    return 0;
  }
  // A run that ended by itself left no file open: a handle it forgot would be lost for good.
  if (sim::OpenFileCount() != 0) {
    fprintf(stderr, "install_fuzz: the installer left %zu file(s) open\n", sim::OpenFileCount());
    abort();
  }
  return 0;
}

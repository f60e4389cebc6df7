#include "own_programs.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "package/format.h"
#include "platform/files.h"
#include "platform/sim/machine.h"
#include "platform/sim/own_programs.h"
#include "platform/sim/pe_resources.h"
#include "platform/sim/paths.h"

namespace {

std::string g_toolPath;

// Runs the tool with argv and collects what it prints (stdout and stderr together). The exit
// status of the child, or -1 when it could not be started.
int RunTool(const std::vector<std::string>& argv, std::string* output) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  fflush(stdout);
  fflush(stderr);
  pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return -1;
  }
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The installer's exit code as the child's transcript states it ("exit code: -2"): a process
// exit status keeps only its low 8 bits.
bool ExitCodeInTranscript(const std::string& output, uint32_t* exitCode) {
  static const char kLine[] = "\nexit code: ";
  size_t at = output.rfind(kLine);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  long code = strtol(output.c_str() + at + strlen(kLine), &end, 10);
  if (end == output.c_str() + at + strlen(kLine)) return false;
  *exitCode = static_cast<uint32_t>(code);
  return true;
}

// A setup program or an uninstaller runs when the machine has a folder the child can open.
bool RecogniseSetupProgram(const std::string& program) {
  return !g_toolPath.empty() && !sim::Current().folder.empty() &&
         (CarriesSetupPackage(program) || IsOurUninstaller(program));
}

bool RunSetupProgram(const std::string& program, const std::string& arguments, uint32_t* exitCode) {
  const sim::Machine& machine = sim::Current();
  if (g_toolPath.empty() || machine.folder.empty()) return false;
  sim::HostPath host;
  if (sim::ResolvePath(program, &host) != 0 || !host.exists) return false;
  std::vector<std::string> argv = {g_toolPath, "run", host.host, "--machine", machine.folder, "--"};
  for (const std::string& word : SplitArguments(arguments)) argv.push_back(word);
  std::string output;
  int status = RunTool(argv, &output);
  if (status < 0) return false;
  // What the program did is in the machine's events; its own words are shown only when it did
  // not get as far as an exit code (a refused command line, a machine it could not open).
  uint32_t stated = 0;
  if (ExitCodeInTranscript(output, &stated)) {
    *exitCode = stated;
    return true;
  }
  fprintf(stderr, "%s %s did not run to its end:\n%s", program.c_str(), arguments.c_str(), output.c_str());
  *exitCode = static_cast<uint32_t>(status);
  return true;
}

}  // namespace

bool CarriesSetupPackage(const std::string& program) {
  plat::FileHandle file = plat::FileOpen(program.c_str(), plat::kGenericRead, plat::kShareRead, plat::kOpenExistingDisposition);
  if (file == plat::InvalidFile()) return false;
  std::vector<uint8_t> bytes(kSignatureSearchEnd);
  uint32_t done = 0;
  plat::FileRead(file, bytes.data(), kSignatureSearchEnd, &done);
  plat::FileClose(file);
  for (uint32_t i = kSignatureSearchStart; i + kSignatureSize <= done; ++i) {
    uint16_t head = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
    uint32_t tail = static_cast<uint32_t>(bytes[i + 2]) | static_cast<uint32_t>(bytes[i + 3]) << 8 |
                    static_cast<uint32_t>(bytes[i + 4]) << 16 | static_cast<uint32_t>(bytes[i + 5]) << 24;
    if (head == kSignatureHead && tail == kSignatureTail) return true;
  }
  return false;
}

bool IsOurUninstaller(const std::string& program) {
  plat::FileHandle file = plat::FileOpen(program.c_str(), plat::kGenericRead, plat::kShareRead, plat::kOpenExistingDisposition);
  if (file == plat::InvalidFile()) return false;
  auto readAt = [file](uint64_t offset, void* buffer, uint32_t size) {
    uint32_t done = 0;
    uint64_t at = 0;
    return plat::FileSeek(file, static_cast<int64_t>(offset), plat::kFileBegin, &at) &&
           plat::FileRead(file, buffer, size, &done) && done == size;
  };
  uint64_t size = 0;
  bool ours = plat::FileSeek(file, 0, plat::kFileEnd, &size) && size >= 8;
  if (ours) {
    uint8_t tail[8];  // the terminator's header: type 0x7F7F, flags, length 0
    ours = readAt(size - 8, tail, sizeof tail) && (tail[0] | tail[1] << 8) == uninstall_log::kTerminator &&
           (tail[4] | tail[5] | tail[6] | tail[7]) == 0;
  }
  ours = ours && sim::FindResourceById(readAt, size, sim::kDialogResource, 109) == sim::ResourceLookup::kFound;
  plat::FileClose(file);
  return ours;
}

void UseOwnProgramRunner(const std::string& toolPath) {
  g_toolPath = toolPath;
  if (g_toolPath.empty()) {
    const char* variable = getenv("VIZODIZ_TOOL");
    if (variable) g_toolPath = variable;
  }
  sim::SetOwnPrograms(g_toolPath.empty() ? sim::OwnPrograms{} : sim::OwnPrograms{RecogniseSetupProgram, RunSetupProgram});
}

std::string RunningExecutable() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::vector<std::string> SplitArguments(const std::string& arguments) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : arguments) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

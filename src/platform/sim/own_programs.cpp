#include "platform/sim/own_programs.h"

#include "platform/sim/metadata.h"

namespace sim {

namespace {
OwnPrograms g_ownPrograms = {};
}  // namespace

void SetOwnPrograms(OwnPrograms programs) { g_ownPrograms = programs; }

bool IsOwnProgram(const std::string& program) {
  return g_ownPrograms.recognise && g_ownPrograms.run && g_ownPrograms.recognise(program);
}

uint32_t RunOwnProgram(const std::string& program, const std::string& arguments) {
  uint32_t exitCode = kOwnProgramNotRun;
  if (!g_ownPrograms.run || !g_ownPrograms.run(program, arguments, &exitCode)) return kOwnProgramNotRun;
  // The program ran in a process of its own and changed the machine: what this process keeps
  // of the machine's files is read again (the registry notices by itself that its file changed).
  ResetMetadata();
  return exitCode;
}

}  // namespace sim

// The installer's entry point and run sequence. In the win32 build this is the program's
// WinMain; the host tool calls it to run an installer on the simulated machine.
#pragma once
#include "platform/types.h"

extern "C" int VZ_WINAPI WinMain(plat::InstanceHandle instance, plat::InstanceHandle previous,
                                 char* commandLine, int showCommand);

// Exit codes of a run besides the install status.
constexpr int kExitFailed = -1;
constexpr int kExitRestart = -2;

// A setup file loaded on a simulated machine the way the installer loads it, for tests that
// drive the engine's steps one by one rather than through the wizard.
#pragma once
#include <string>

#include "package/loader.h"
#include "scenario/sim_machine.h"

// Puts the setup file on the machine as C:\setup.exe and loads it from a clean run state, with
// folder as the installation folder.
LoadError LoadSetupOnMachine(TestMachine& machine, const std::string& setupBytes, const char* folder);

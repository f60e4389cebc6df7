// The current machine's registry as the platform layer works on it: loaded from registry.reg,
// written back after every change, with the machine's registry faults and its 32-bit view.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/sim/registry_tree.h"

namespace sim {

// The tree of the current machine. It is read again when registry.reg or machine.json changed
// on disk, or another machine was opened. Throws std::runtime_error for a registry.reg or a
// "registry_faults" list that cannot be read: the machine is set up wrongly.
RegistryTree& LoadedRegistry();
// Changes whenever LoadedRegistry starts over with another machine.
uint64_t RegistryMachineGeneration();
// Writes the tree to registry.reg (through a new file, so a crash leaves the old one whole).
// False when that fails; the change is then dropped and the tree read again on the next call.
bool SaveRegistry();

// True when the key is a registry fault of machine.json or lies below one.
bool RegistryFaulted(const std::vector<std::string>& path);
// True when a fault lies at or below the key.
bool RegistryFaultWithin(const std::vector<std::string>& path);

// The machine's family and word size, as far as the registry cares.
bool RegistryNtFamily();
bool RegistryHas32BitView();  // a 64-bit NT machine

// The key a 32-bit program reaches at that path: on a 64-bit NT machine HKEY_LOCAL_MACHINE's
// SOFTWARE key is its WOW6432Node key unless view is plat::kKeyWow64_64Key.
std::vector<std::string> RegistryView(std::vector<std::string> path, uint32_t view);

}  // namespace sim

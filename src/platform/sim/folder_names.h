// The names in the host folders of the simulated drives, by their case-folded form, so that a
// name that is not there is known without reading the whole folder each time. The kernel tells
// of every change to a folder that is kept (inotify), whoever made it, so the names never go stale.
#pragma once
#include <string>

namespace sim {

// The entry of folder whose name equals name without regard to case (of several such names,
// made outside the machine, the first in byte order); empty when there is none.
std::string FindNameIgnoringCase(const std::string& folder, const std::string& name);

// Forgets every folder (a machine opened afterwards starts with none).
void ForgetFolderNames();

}  // namespace sim

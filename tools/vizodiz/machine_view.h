#pragma once
#include <string>

// Each language's installation folder and every file entry's destination for the package
// file on the simulated machine (created as Windows 10 when missing).
std::string DescribeOnMachine(const std::string& file, const std::string& machineFolder);

// Our own programs on the simulated machine: a program the installer starts that carries a
// setup package, or is our uninstaller, runs for real, as a child process `vizodiz run PROGRAM --machine FOLDER --
// ARGUMENTS` on the same machine (one process cannot host a second installer run: its state is
// global). The child's transcript is printed indented; its exit code is the program's.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// True when the file (a Windows path on the current machine) carries the package signature
// where the installer looks for it: from offset 1012, wholly within its first 2,000,000 bytes.
bool CarriesSetupPackage(const std::string& program);

// True when the file (a Windows path on the current machine) is our uninstaller as installed:
// a PE file with dialog resource 109 whose file ends with an uninstall log's terminator record.
bool IsOurUninstaller(const std::string& program);

// Makes the machine run our own programs with the vizodiz tool at toolPath; an empty path
// takes the environment variable VIZODIZ_TOOL (the tests set it). Without either, our own
// programs are only recorded as started, like any other.
void UseOwnProgramRunner(const std::string& toolPath);
// The running executable's path: the tool uses itself.
std::string RunningExecutable();

// Splits an arguments text at the blanks outside double quotes, keeping the quotes: the tool's
// run command joins the words with one blank again, so the child gets the text as written.
std::vector<std::string> SplitArguments(const std::string& arguments);

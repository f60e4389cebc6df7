// vizodiz: run installers on a simulated Windows machine (and, as they arrive, build,
// inspect and extract setup packages).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"

static const char kUsage[] =
    "usage:\n"
    "  vizodiz build MANIFEST.json -o setup.exe [--stub STUB] [--volume-size BYTES]\n"
    "      writes a setup package from a manifest and appends it to the installer stub\n"
    "  vizodiz info setup.exe [--machine DIR]\n"
    "      shows what a setup package holds: records, settings, pages, texts, files, lists, data;\n"
    "      exits with 1 when a part is damaged or missing; with --machine, also each language's\n"
    "      installation folder and every file's destination on that simulated machine.\n"
    "      Given an installed uninstaller instead, shows its uninstall log record by record\n"
    "  vizodiz extract setup.exe DIR [--language N]\n"
    "      decompresses the files of a language into DIR, checking each one's size and checksum\n"
    "  vizodiz run FILE --machine DIR [--at WINDOWS_PATH] [--user SCRIPT] [-- ARGS...]\n"
    "      runs the installer FILE on the simulated machine DIR and exits with its exit code\n"
    "      (an exit code below 0 shows as 256 + code)\n"
    "  vizodiz machine new DIR [--windows VERSION]\n"
    "      creates a simulated machine; VERSION is one of 95 98 me nt4 2000 xp vista 7 10 (default 10)\n"
    "  vizodiz restart --machine DIR\n"
    "      starts the simulated machine's Windows again: carries out the renames and deletions\n"
    "      left for the next start, and lists the run-once commands it would start\n";

int main(int argc, char** argv) {
  if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
    fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "build") return BuildCommand(args);
    if (command == "info") return InfoCommand(args);
    if (command == "extract") return ExtractCommand(args);
    if (command == "run") return RunCommand(args);
    if (command == "machine") return MachineCommand(args);
    if (command == "restart") return RestartCommand(args);
  } catch (const std::exception& e) {
    fprintf(stderr, "vizodiz %s: %s\n", command.c_str(), e.what());
    return 2;
  }
  fprintf(stderr, "vizodiz: unknown command '%s'\n%s", command.c_str(), kUsage);
  return 2;
}

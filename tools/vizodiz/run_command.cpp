#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "commands.h"
#include "machine_changes.h"
#include "own_programs.h"
#include "package_session.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/programs.h"
#include "platform/sim/window_manager.h"
#include "platform/types.h"
#include "startup/win_main.h"
#include "uninstall/uninstaller_program.h"

namespace fs = std::filesystem;

// The installer's command line from the words after "--": a word with a blank is quoted, unless
// it brings its own quotes (as a program started on the machine passes them on).
static std::string JoinArguments(const std::vector<std::string>& args, size_t from) {
  std::string line;
  for (size_t i = from; i < args.size(); ++i) {
    if (!line.empty()) line += ' ';
    bool quote = args[i].find(' ') != std::string::npos && args[i].find('"') == std::string::npos;
    line += quote ? "\"" + args[i] + "\"" : args[i];
  }
  return line;
}

static std::string Text(const nlohmann::ordered_json& event, const char* key) {
  auto it = event.find(key);
  return it != event.end() && it->is_string() ? it->get<std::string>() : std::string();
}

static void PrintIndented(const std::string& text, const char* indent) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    printf("%s%s\n", indent, text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// What happened on the machine, readably: each screen the user saw (a window shown and then at
// once replaced, as while a page is being built, is left out), each action of the user, each
// question with its answer; other events as they were recorded.
static void PrintTranscript(const std::vector<nlohmann::ordered_json>& events, size_t from) {
  const nlohmann::ordered_json* shown = nullptr;
  // A message box that comes back at once with the same answer is counted, not printed again.
  const nlohmann::ordered_json* lastBox = nullptr;
  int repeats = 0;
  auto flushRepeats = [&repeats]() {
    if (repeats) printf("    (the same message box and answer %d more time%s)\n", repeats, repeats == 1 ? "" : "s");
    repeats = 0;
  };
  auto flush = [&shown]() {
    if (!shown) return;
    printf("  screen:\n");
    PrintIndented(Text(*shown, "screen"), "    | ");
    shown = nullptr;
  };
  for (size_t e = from; e < events.size(); ++e) {
    const nlohmann::ordered_json& event = events[e];
    std::string name = Text(event, "event");
    if (name == "window_shown" && event.contains("screen")) {
      flushRepeats();
      lastBox = nullptr;
      shown = &event;
      continue;
    }
    flush();
    if (name == "message_box" && lastBox && Text(*lastBox, "caption") == Text(event, "caption") &&
        Text(*lastBox, "text") == Text(event, "text") && Text(*lastBox, "answer") == Text(event, "answer")) {
      ++repeats;
      continue;
    }
    flushRepeats();
    lastBox = name == "message_box" ? &event : nullptr;
    if (name == "action") {
      std::string refused = Text(event, "not_done");
      printf("  user (%s): %s%s\n", Text(event, "by").c_str(), Text(event, "action").c_str(),
             refused.empty() ? "" : (" -- not done: " + refused).c_str());
      if (event.contains("screen")) PrintIndented(Text(event, "screen"), "    | ");
    } else if (name == "message_box") {
      printf("  message box \"%s\":\n", Text(event, "caption").c_str());
      PrintIndented(Text(event, "text"), "    | ");
      printf("    answer: %s\n", Text(event, "answer").c_str());
    } else if (name == "folder_browser") {
      printf("  folder browser \"%s\", starting at %s: %s\n", Text(event, "title").c_str(),
             Text(event, "initial").c_str(), Text(event, "answer").c_str());
    } else if (name == "shortcut_created") {
      std::string arguments = Text(event, "arguments");
      printf("  shortcut %s -> %s%s\n", Text(event, "path").c_str(), Text(event, "target").c_str(),
             arguments.empty() ? "" : (" " + arguments).c_str());
    } else {
      printf("  %s\n", event.dump().c_str());
    }
  }
  flushRepeats();
  flush();
}

int RunCommand(const std::vector<std::string>& args) {
  std::string file, machine, at, user;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i] == "--") {
      ++i;
      break;
    }
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--machine") machine = value();
    else if (a == "--at") at = value();
    else if (a == "--user") user = value();
    else if (!a.empty() && a[0] == '-') throw UsageError("unknown option '" + a + "'");
    else if (file.empty()) file = a;
    else throw UsageError("unexpected '" + a + "'");
  }
  if (file.empty()) throw UsageError("no program given");
  if (machine.empty()) throw UsageError("no machine given (--machine DIR)");
  if (!fs::is_regular_file(file)) throw std::runtime_error("no file " + file);

  std::string error;
  OpenOrCreateMachine(machine);
  if (!user.empty() && !sim::LoadUserScript(user, &error)) throw std::runtime_error(error);
  sim::Machine& m = sim::Current();
  m.programPath = PlaceProgramOnMachine(file, at);
  std::string commandLine = JoinArguments(args, i);
  size_t eventsBefore = sim::ReadEvents().size();
  MachineSnapshot before = TakeSnapshot();

  printf("running %s%s%s on Windows %u.%u (%s)\n", m.programPath.c_str(), commandLine.empty() ? "" : " ",
         commandLine.c_str(), m.major, m.minor, machine.c_str());
  // A question that keeps coming back ends the run where it is asked: what happened is shown, and
  // the tool ends with the reason.
  sim::SetGiveUpHook([&](const std::string& reason) {
    PrintTranscript(sim::ReadEvents(), eventsBefore);
    PrintChanges(before, TakeSnapshot());
    fflush(stdout);
    fprintf(stderr, "vizodiz run: %s\n", reason.c_str());
    exit(2);
  });
  // An installed uninstaller runs the uninstaller program's code; anything else is a setup program.
  int code = IsOurUninstaller(m.programPath) ? RunUninstallerProgram(commandLine.c_str())
                                             : WinMain(nullptr, nullptr, commandLine.data(), plat::kSwShowNormal);
  sim::SetGiveUpHook(nullptr);
  sim::EndStartedPrograms();
  std::vector<nlohmann::ordered_json> events = sim::ReadEvents();
  PrintTranscript(events, eventsBefore);
  PrintChanges(before, TakeSnapshot());
  printf("exit code: %d\n", code);
  fflush(stdout);
  return code & 0xFF;
}

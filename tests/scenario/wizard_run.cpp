/*
 * Reads back whole installer runs on a simulated machine. ParseScreen turns one window description
 * from the machine's event log into a Screen of a title and controls keyed by id, and WizardRun's
 * queries filter, parse and print the events one run left behind. WizardTest owns the machine: Run
 * builds a manifest into a setup file, and RunSetup writes those bytes to kProgram, hands the
 * script to the simulator and calls WinMain, keeping only the events added during that call. A
 * later run on the same machine reopens it first, because each run stands for a new process.
 */
#include "scenario/wizard_run.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/window_manager.h"
#include "startup/installer_session.h"
#include "startup/win_main.h"

// If id is missing, Text, Enabled and Checked record a non-fatal failure that quotes the raw
// description, then return a neutral value so the test goes on.
std::string Screen::Text(int id) const {
  auto it = controls.find(id);
  if (it == controls.end()) {
    ADD_FAILURE() << "the screen shows no control " << id << ":\n" << raw;
    return "";
  }
  return it->second.text;
}

bool Screen::Enabled(int id) const {
  auto it = controls.find(id);
  if (it == controls.end()) {
    ADD_FAILURE() << "the screen shows no control " << id << ":\n" << raw;
    return false;
  }
  return !it->second.disabled;
}

bool Screen::Checked(int id) const {
  auto it = controls.find(id);
  if (it == controls.end()) {
    ADD_FAILURE() << "the screen shows no control " << id << ":\n" << raw;
    return false;
  }
  return it->second.checked;
}

// A screen with neither control 100 nor a banner, such as the restart question or a message box,
// gives "".
std::string Screen::Page() const {
  if (Has(100) && !Has(1046)) return "closing";
  auto it = controls.find(1046);
  return it == controls.end() ? "" : it->second.text;
}

Screen ParseScreen(const std::string& description) {
  Screen s;
  s.raw = description;
  // Alternation is tried left to right, so "default button" is captured whole before the catch-all
  // \S+ could take just "default". For example, a line of the form `  button 1 "&Next >"
  // (disabled)` gives kind "button", id 1, text "&Next >" and disabled.
  static const std::regex header(R"((^|\n) *(window|rich text|text|edit|button|default button|check box|radio button|group box|\S+) (?:(\d+) )?")");
  // The end of a quoted text: the quote, the marks that may follow it, the end of the line.
  static const std::regex closing(R"x("( \[[x -]\])?( \(read-only\))?( \(disabled\))?(\n|$))x");
  auto begin = description.cbegin();
  std::smatch m;
  while (std::regex_search(begin, description.cend(), m, header)) {
    std::string kind = m[2];
    auto textStart = m[0].second;
    std::smatch end;
    // If no opening quote has a matching end, parsing stops and the screen keeps what was read so
    // far.
    if (!std::regex_search(textStart, description.cend(), end, closing)) break;
    // The text runs up to the first quote that is followed only by the optional marks and a line
    // end. A quote inside a text stays part of it, and so can line breaks.
    std::string text(textStart, end[0].first);
    // Lines other than window that carry no id are read past but not stored.
    if (kind == "window") {
      s.title = text;
    } else if (m[3].matched) {
      ScreenControl c;
      c.kind = kind;
      c.text = text;
      // Only "[x]" counts as checked; "[ ]" and "[-]" give false.
      c.checked = end[1].str() == " [x]";
      c.readOnly = end[2].matched;
      c.disabled = end[3].matched;
      // If an id appears twice, the later control replaces the earlier one.
      s.controls[std::stoi(m[3])] = c;
    }
    begin = end[4].first;  // the line break starts the next header
  }
  return s;
}

std::string WizardRun::FinishText() const {
  for (const Screen& s : Screens())
    if (s.Page() == "Installation Complete") return s.Text(1000);
  return "(no finish page)";
}

// A window_shown screen is held and replaced by any later window_shown screen. It is kept only
// when some other event follows or the log ends. For example, shown A, shown B, then a look action
// with screen C gives [B, C].
std::vector<Screen> WizardRun::Screens() const {
  std::vector<Screen> out;
  const nlohmann::ordered_json* shown = nullptr;
  for (const auto& e : events) {
    std::string name = e["event"];
    if (name == "window_shown" && e.contains("screen")) {
      shown = &e;
      continue;
    }
    if (shown) out.push_back(ParseScreen((*shown)["screen"]));
    shown = nullptr;
    if (name == "action" && e.contains("screen")) out.push_back(ParseScreen(e["screen"]));
  }
  if (shown) out.push_back(ParseScreen((*shown)["screen"]));
  return out;
}

// Takes every action event that carries a screen, whoever did it.
std::vector<Screen> WizardRun::Looks() const {
  std::vector<Screen> out;
  for (const auto& e : events)
    if (e["event"] == "action" && e.contains("screen")) out.push_back(ParseScreen(e["screen"]));
  return out;
}

// Built from Screens, so a look on a page repeats that page's title, as in {Welcome, Welcome,
// ...}.
std::vector<std::string> WizardRun::Pages() const {
  std::vector<std::string> out;
  for (const Screen& s : Screens()) out.push_back(s.Page());
  return out;
}

std::vector<nlohmann::ordered_json> WizardRun::Named(const std::string& event) const {
  std::vector<nlohmann::ordered_json> out;
  for (const auto& e : events)
    if (e["event"] == event) out.push_back(e);
  return out;
}

std::vector<std::string> WizardRun::MessageTexts() const {
  std::vector<std::string> out;
  for (const auto& e : Named("message_box")) out.push_back(e["text"]);
  return out;
}

// One entry per action event done by the script, in log order, with "" when the event has no
// not_done field.
std::vector<std::string> WizardRun::ScriptRefusals() const {
  std::vector<std::string> out;
  for (const auto& e : Named("action"))
    if (e["by"] == "script") out.push_back(e.value("not_done", std::string()));
  return out;
}

std::string WizardRun::Transcript() const {
  std::ostringstream out;
  out << "exit code " << exitCode << "\n";
  for (const auto& e : events) {
    if (e.contains("screen")) {
      out << e["event"].get<std::string>() << (e.contains("action") ? " " + e["action"].get<std::string>() : "")
          << ":\n" << e["screen"].get<std::string>();
    } else {
      out << e.dump() << "\n";
    }
  }
  return out.str();
}

// The old machine is destroyed before the new one is built, and ranOnMachine_ is cleared so the
// first run on it does not reopen it.
TestMachine& WizardTest::NewMachine(const std::string& preset, void (*edit)(nlohmann::json&)) {
  machine_.reset();
  machine_ = std::make_unique<TestMachine>(preset, edit);
  ranOnMachine_ = false;
  return *machine_;
}

TestMachine& WizardTest::machine() {
  if (!machine_) NewMachine();
  return *machine_;
}

// If Build fails, the failure is recorded and the returned run has exit code 0 and no events.
WizardRun WizardTest::Run(const nlohmann::json& manifest, const std::vector<std::string>& script,
                          const std::string& commandLine) {
  WizardRun run;
  std::string error = Build(manifest);
  EXPECT_EQ(error, "") << manifest.dump(2);
  if (!error.empty()) return run;
  std::ifstream in(setup(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return RunSetup(bytes, script, commandLine);
}

WizardRun WizardTest::RunSetup(const std::string& bytes, const std::vector<std::string>& script,
                               const std::string& commandLine) {
  WizardRun run;
  TestMachine& m = machine();
  if (ranOnMachine_) {
    // A new process on the same machine: the windows and classes of the last run are gone.
    std::string error;
    EXPECT_TRUE(sim::OpenMachine(m.folder(), &error)) << error;
  }
  ranOnMachine_ = true;
  m.WriteFile(kProgram, bytes);
  sim::Current().programPath = kProgram;
  // Each line is checked on its own so a bad line names itself in the failure; the script is still
  // handed over as it is.
  for (const std::string& line : script) {
    std::string action, error;
    EXPECT_TRUE(sim::ReadUserAction(line, &action, &error)) << line << ": " << error;
  }
  sim::SetUserActions(script);
  ResetInstallerState();  // each run is a new process
  // Events logged before this run are counted so that only this run's events are kept.
  size_t before = m.Events().size();
  // A copy is made because WinMain takes a writable command line.
  std::string line = commandLine;
  run.exitCode = WinMain(nullptr, nullptr, line.data(), 1);
  std::vector<nlohmann::ordered_json> all = m.Events();
  run.events.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  return run;
}

// True only when ResolvePath returns 0 and the resolved host path exists as a directory.
bool WizardTest::FolderExists(const std::string& windowsPath) {
  sim::HostPath p;
  return sim::ResolvePath(windowsPath, &p) == 0 && p.exists && p.isDirectory;
}

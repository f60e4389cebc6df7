// Whole runs of the installer on a simulated machine: a package built from a manifest, put on
// the machine, run through WinMain with a user script, and what the user saw read back from
// the machine's events (the screens, the message boxes, the folder browsers, the actions).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "builder/build_fixture.h"
#include "scenario/sim_machine.h"

// One control of a screen, as the window description shows it.
struct ScreenControl {
  std::string kind;  // "button", "default button", "radio button", "edit", "rich text", "text", ...
  std::string text;
  bool disabled = false;
  bool readOnly = false;
  bool checked = false;
};

// A screen the user saw: the top-level window's title and its visible controls by id.
struct Screen {
  std::string title;
  std::map<int, ScreenControl> controls;
  std::string raw;

  bool Has(int id) const { return controls.count(id) != 0; }
  // The control's text; empty (and a test failure) when the screen does not show it.
  std::string Text(int id) const;
  bool Enabled(int id) const;
  bool Checked(int id) const;
  // The page title in the banner (control 1046), or "closing" for the closing page.
  std::string Page() const;
};

Screen ParseScreen(const std::string& description);

struct WizardRun {
  int exitCode = 0;
  std::vector<nlohmann::ordered_json> events;

  // Every screen the user saw: the last window shown before the user acted or a message box
  // came up (a window shown and at once replaced while a page is built is left out), and the
  // screens of "look" actions, in order.
  std::vector<Screen> Screens() const;
  // The screens of the script's "look" actions only.
  std::vector<Screen> Looks() const;
  // The finish page's main text (control 1000 on the page "Installation Complete"), or
  // "(no finish page)".
  std::string FinishText() const;
  // The banner titles of the screens in order ("closing" for the closing page).
  std::vector<std::string> Pages() const;
  std::vector<nlohmann::ordered_json> Named(const std::string& event) const;
  // The texts of the message boxes, in order.
  std::vector<std::string> MessageTexts() const;
  // The reason a script action was not carried out, by its position among the script's actions
  // ("" when it was done).
  std::vector<std::string> ScriptRefusals() const;
  // Everything that happened, readably, for failure messages.
  std::string Transcript() const;
};

class WizardTest : public BuildTest {
 protected:
  static constexpr const char* kProgram = "C:\\Users\\User\\Downloads\\setup.exe";

  // A machine of the preset, optionally edited before it is opened; replaces an earlier one.
  TestMachine& NewMachine(const std::string& preset = "10", void (*edit)(nlohmann::json&) = nullptr);
  TestMachine& machine();
  // Builds the manifest (the test fails when that fails), puts the setup file on the machine
  // (a new Windows 10 machine unless NewMachine made one) and runs it with the script.
  WizardRun Run(const nlohmann::json& manifest, const std::vector<std::string>& script,
                const std::string& commandLine = "");
  // Puts an already built setup file (its bytes, perhaps damaged on purpose) on the machine and
  // runs it with the script.
  WizardRun RunSetup(const std::string& setupBytes, const std::vector<std::string>& script,
                     const std::string& commandLine = "");
  // A folder exists on the machine.
  bool FolderExists(const std::string& windowsPath);

 private:
  std::unique_ptr<TestMachine> machine_;
  bool ranOnMachine_ = false;  // a later run on the same machine is a new process
};

// A fresh simulated machine in a temporary folder, removed again at the end of the test.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

class TestMachine {
 public:
  // preset: a Windows version name; edit may change machine.json before it is opened.
  explicit TestMachine(const std::string& preset = "10",
                       void (*edit)(nlohmann::json&) = nullptr);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  const std::string& folder() const { return folder_; }
  // Writes a file on the machine by its Windows path (folders are created as needed).
  void WriteFile(const std::string& windowsPath, const std::string& content);
  // The content of a file on the machine; throws when it is missing.
  std::string ReadFile(const std::string& windowsPath);
  std::vector<nlohmann::ordered_json> Events();

 private:
  std::string folder_;
};

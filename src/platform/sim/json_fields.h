// Reading the simulated machine's JSON (machine.json): a value together with its place in the
// file, so that every refusal names the field and the form it expects
// ("machine.json: drives[1].letter: expected one letter A-Z, got \"CC\""). The manifest reader of
// the builder works the same way.
#pragma once
#include <stdint.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sim {

class JsonField {
 public:
  // `file` starts every message ("machine.json"); `path` is the field's place ("drives[1].letter").
  JsonField(const nlohmann::json& value, std::string file, std::string path = "")
      : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  const nlohmann::json& json() const { return *value_; }

  // Throw std::runtime_error: "FILE: PATH: MESSAGE", and "FILE: PATH: expected WHAT, got VALUE".
  [[noreturn]] void Fail(const std::string& message) const;
  [[noreturn]] void Expected(const std::string& what) const;

  bool IsNull() const { return value_->is_null(); }
  bool IsString() const { return value_->is_string(); }

  // Objects. Keys refuses a value that is no object and any key not in the list, so that a
  // misspelt field is reported.
  void Keys(std::initializer_list<const char*> allowed) const;
  bool Has(const char* key) const;  // present and not null
  JsonField Get(const char* key) const;  // fails when absent or null
  std::vector<std::string> MemberNames() const;
  JsonField Member(const std::string& key) const;

  // Arrays.
  size_t Size() const;
  JsonField At(size_t i) const;

  // Scalars. `what` describes the expected form in the message ("a Windows path").
  std::string String(const std::string& what = "a text") const;
  bool Bool() const;
  // A JSON whole number within [min, max]; `what` replaces "a whole number from MIN to MAX".
  int64_t Integer(int64_t min, int64_t max, const std::string& what = "") const;

 private:
  const nlohmann::json* value_;
  std::string file_;
  std::string path_;
};

}  // namespace sim

// Reading the manifest: a JSON value together with its place in the manifest, so that every
// refusal names the field ("languages[1].files[3].path: ...").
#pragma once
#include <stdint.h>

#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "builder/builder.h"

namespace builder {

class TextEncoder;

// Names for the bits of a flags field.
using FlagNames = std::map<std::string, uint32_t>;

class Node {
 public:
  Node(const nlohmann::json& value, std::string path) : value_(&value), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  const nlohmann::json& json() const { return *value_; }
  [[noreturn]] void Fail(const std::string& message) const;

  bool IsNull() const { return value_->is_null(); }
  bool IsString() const { return value_->is_string(); }
  bool IsObject() const { return value_->is_object(); }
  bool IsArray() const { return value_->is_array(); }

  // Objects. Keys refuses any key not in the list, so a misspelt field is reported.
  void Keys(std::initializer_list<const char*> allowed) const;
  bool Has(const char* key) const;  // present and not null
  Node Get(const char* key) const;  // fails when absent
  Node Member(const std::string& key) const;
  std::vector<std::string> MemberNames() const;

  // Arrays.
  size_t Size() const;
  Node At(size_t i) const;

  // Scalars. Numbers may be JSON integers or strings holding a decimal or 0x-hexadecimal
  // number; each reader checks the range of its field.
  std::string String() const;
  bool Bool() const;
  int64_t Integer(int64_t min, int64_t max) const;
  uint8_t U8() const { return static_cast<uint8_t>(Integer(0, 0xFF)); }
  uint16_t U16() const { return static_cast<uint16_t>(Integer(0, 0xFFFF)); }
  uint32_t U32() const { return static_cast<uint32_t>(Integer(0, 0xFFFFFFFFll)); }
  int32_t I32() const { return static_cast<int32_t>(Integer(INT32_MIN, INT32_MAX)); }
  // A COLORREF: "#RRGGBB", "default" (0xFFFFFFFF), -1, or a number 0x00BBGGRR.
  uint32_t Colour() const;
  // A number, a name from `names`, or an array of numbers and names, OR'ed together.
  uint32_t Flags(const FlagNames& names) const;
  // One name from `names` or a number within [0, max].
  uint32_t Choice(const FlagNames& names, uint32_t max) const;
  // A text converted to the package's code page.
  std::string Text(const TextEncoder& encoder) const;

  // Optional members, with a default when absent or null.
  std::string StringOr(const char* key, const std::string& fallback) const;
  bool BoolOr(const char* key, bool fallback) const;

 private:
  const nlohmann::json* value_;
  std::string path_;
};

}  // namespace builder

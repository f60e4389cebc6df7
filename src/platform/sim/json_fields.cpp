/*
 * Reads JSON by pairing a pointer to a value with the file name and the dotted path to that value.
 * Every accessor checks the type first and throws a runtime_error that names the location. Member
 * appends ".key" and At appends "[i]", so a fault deep in the file reports its full path. Only a
 * pointer is held, so the json passed in must outlive every JsonField derived from it.
 */
#include "platform/sim/json_fields.h"

#include <stdexcept>

namespace sim {

void JsonField::Fail(const std::string& message) const {
  // With an empty path the message is just "FILE: MESSAGE".
  throw std::runtime_error(file_ + ": " + (path_.empty() ? std::string() : path_ + ": ") + message);
}

void JsonField::Expected(const std::string& what) const {
  std::string got = value_->dump();
  // A longer dump is cut to 57 characters plus "...", so the shown value is at most 60 characters.
  if (got.size() > 60) got = got.substr(0, 57) + "...";
  Fail("expected " + what + ", got " + got);
}

void JsonField::Keys(std::initializer_list<const char*> allowed) const {
  if (!value_->is_object()) Expected("an object");
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool known = false;
    for (const char* k : allowed) known = known || it.key() == k;
    if (known) continue;
    std::string list;
    for (const char* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
    // The first unknown key, in the object's iteration order, is reported, with that key added to
    // the path.
    Member(it.key()).Fail("unknown field (known fields here: " + list + ")");
  }
}

bool JsonField::Has(const char* key) const {
  if (!value_->is_object()) Expected("an object");
  auto it = value_->find(key);
  return it != value_->end() && !it->is_null();
}

JsonField JsonField::Get(const char* key) const {
  if (!Has(key)) Fail(std::string("missing field '") + key + "'");
  return Member(key);
}

std::vector<std::string> JsonField::MemberNames() const {
  if (!value_->is_object()) Expected("an object");
  std::vector<std::string> names;
  for (auto it = value_->begin(); it != value_->end(); ++it) names.push_back(it.key());
  return names;
}

JsonField JsonField::Member(const std::string& key) const {
  if (!value_->is_object()) Expected("an object");
  // at throws the library's own exception for an absent key, not the runtime_error that Get gives.
  return JsonField(value_->at(key), file_, path_.empty() ? key : path_ + "." + key);
}

size_t JsonField::Size() const {
  if (!value_->is_array()) Expected("a list");
  return value_->size();
}

JsonField JsonField::At(size_t i) const {
  if (!value_->is_array()) Expected("a list");
  return JsonField(value_->at(i), file_, path_ + "[" + std::to_string(i) + "]");
}

std::string JsonField::String(const std::string& what) const {
  if (!value_->is_string()) Expected(what);
  return value_->get<std::string>();
}

bool JsonField::Bool() const {
  if (!value_->is_boolean()) Expected("true or false");
  return value_->get<bool>();
}

int64_t JsonField::Integer(int64_t min, int64_t max, const std::string& what) const {
  // For example, Integer(0, 25) describes the expectation as "a whole number from 0 to 25". A
  // float such as 1.0 is refused, because it is not stored as an integer.
  std::string expected = what.empty() ? "a whole number from " + std::to_string(min) + " to " + std::to_string(max) : what;
  if (!value_->is_number_integer()) Expected(expected);
  // An unsigned value above INT64_MAX would wrap when read as int64_t, so it is refused before the
  // range check.
  if (value_->is_number_unsigned() && value_->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) Expected(expected);
  int64_t v = value_->get<int64_t>();
  if (v < min || v > max) Expected(expected);
  return v;
}

}  // namespace sim

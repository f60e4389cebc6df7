/*
 * Wraps a pointer to an nlohmann::json value together with the path that reached it, so that each
 * accessor checks the value's type or range and, on refusal, throws a BuildError that names the
 * field. Member and At build child nodes by extending the path ("a.b", "a[3]"). The scalar readers
 * build on one another: U32 and the other fixed-width readers go through Integer, and Flags and
 * Choice go through OneFlag. A Node only points at its value, so the JSON it was made from must
 * outlive it.
 */
#include "builder/json_reader.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>

#include <algorithm>

#include "builder/text_encoding.h"

namespace builder {

// An empty path (the root) gives "manifest: message"; otherwise the path sits between them, as in
// "manifest languages[0].files[2]: message".
void Node::Fail(const std::string& message) const {
  throw BuildError("manifest" + (path_.empty() ? std::string() : " " + path_) + ": " + message);
}

// Every key of the object is checked; the first unknown one fails, and the message lists the
// allowed names joined by ", " in the order given.
void Node::Keys(std::initializer_list<const char*> allowed) const {
  if (!IsObject()) Fail("expected an object");
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool known = std::any_of(allowed.begin(), allowed.end(),
                             [&](const char* k) { return it.key() == k; });
    if (known) continue;
    std::string list;
    for (const char* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
    Fail("unknown field '" + it.key() + "' (known fields: " + list + ")");
  }
}

// A key holding JSON null counts as absent, so Get and the ...Or readers treat an explicit null
// like a missing field.
bool Node::Has(const char* key) const {
  if (!IsObject()) Fail("expected an object");
  auto it = value_->find(key);
  return it != value_->end() && !it->is_null();
}

Node Node::Get(const char* key) const {
  if (!Has(key)) Fail(std::string("missing field '") + key + "'");
  return Member(key);
}

// There is no presence or null check here: an absent key makes json::at throw nlohmann's own
// exception rather than a BuildError. Children of the root get a bare path ("product"), deeper
// ones a dotted path.
Node Node::Member(const std::string& key) const {
  if (!IsObject()) Fail("expected an object");
  return Node(value_->at(key), path_.empty() ? key : path_ + "." + key);
}

std::vector<std::string> Node::MemberNames() const {
  if (!IsObject()) Fail("expected an object");
  std::vector<std::string> names;
  for (auto it = value_->begin(); it != value_->end(); ++it) names.push_back(it.key());
  return names;
}

size_t Node::Size() const {
  if (!IsArray()) Fail("expected an array");
  return value_->size();
}

Node Node::At(size_t i) const {
  if (!IsArray()) Fail("expected an array");
  return Node(value_->at(i), path_ + "[" + std::to_string(i) + "]");
}

std::string Node::String() const {
  if (!IsString()) Fail("expected a text");
  return value_->get<std::string>();
}

bool Node::Bool() const {
  if (!value_->is_boolean()) Fail("expected true or false");
  return value_->get<bool>();
}

// JSON integers above INT64_MAX are refused before the cast, and strings go through the parser
// below; every path then ends in the [min, max] check.
int64_t Node::Integer(int64_t min, int64_t max) const {
  int64_t v = 0;
  if (value_->is_number_integer()) {
    if (value_->is_number_unsigned()) {
      uint64_t u = value_->get<uint64_t>();
      if (u > static_cast<uint64_t>(INT64_MAX)) Fail("number out of range");
      v = static_cast<int64_t>(u);
    } else {
      v = value_->get<int64_t>();
    }
  } else if (IsString()) {
    // The sign is stripped first so that strtoull never sees it. "0x" needs at least one digit
    // after it (size > 2), so "0x" alone is parsed as decimal and refused. The isxdigit test
    // rejects the leading spaces and '+' that strtoull would accept. Example: "-0x10" gives -16.
    std::string s = value_->get<std::string>();
    bool negative = !s.empty() && s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const char* start = digits.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    unsigned long long u = strtoull(start, &end, hex ? 16 : 10);
    if (*start == '\0' || *end != '\0' || errno || !isxdigit(static_cast<unsigned char>(*start)) ||
        u > static_cast<unsigned long long>(INT64_MAX))
      Fail("expected a number, not \"" + s + "\"");
    v = negative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
  } else {
    Fail("expected a number");
  }
  if (v < min || v > max)
    Fail("number " + std::to_string(v) + " out of range (" + std::to_string(min) + " to " +
         std::to_string(max) + ")");
  return v;
}

uint32_t Node::Colour() const {
  if (IsString()) {
    std::string s = String();
    // Example: "#112233" reads as 0x112233, then its red and blue bytes are swapped into COLORREF
    // order, giving 0x00332211.
    if (s == "default") return 0xFFFFFFFF;
    if (s.size() == 7 && s[0] == '#' &&
        std::all_of(s.begin() + 1, s.end(), [](char c) { return isxdigit(static_cast<unsigned char>(c)); })) {
      uint32_t rgb = static_cast<uint32_t>(strtoul(s.c_str() + 1, nullptr, 16));
      return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
  }
  // Any other string that does not start with "0x", including a malformed "#...", reaches the Fail
  // below, so decimal strings are not accepted as colours.
  if (value_->is_number_integer() && value_->get<int64_t>() == -1) return 0xFFFFFFFF;
  if (value_->is_number_integer() || (IsString() && String().rfind("0x", 0) == 0)) return U32();
  Fail("expected a colour: \"#RRGGBB\", \"default\", -1 or a number 0x00BBGGRR");
}

// A known name wins. A string starting with a digit is parsed as a number by U32, so "16" and
// "0x10" both give 16. Any other string, including the empty one, fails with the known names
// listed.
static uint32_t OneFlag(const Node& n, const FlagNames& names) {
  if (n.IsString()) {
    auto it = names.find(n.String());
    if (it != names.end()) return it->second;
    char c = n.String().empty() ? 'x' : n.String()[0];
    if (!isdigit(static_cast<unsigned char>(c))) {
      std::string list;
      for (const auto& kv : names) list += (list.empty() ? "" : ", ") + kv.first;
      n.Fail("unknown name '" + n.String() + "' (known: " + list + ")");
    }
  }
  return n.U32();
}

uint32_t Node::Flags(const FlagNames& names) const {
  if (!IsArray()) return OneFlag(*this, names);
  uint32_t v = 0;
  for (size_t i = 0; i < Size(); ++i) v |= OneFlag(At(i), names);
  return v;
}

// An array is refused, so a choice is never the OR of several names.
uint32_t Node::Choice(const FlagNames& names, uint32_t max) const {
  if (IsArray()) Fail("expected one value");
  uint32_t v = OneFlag(*this, names);
  if (v > max) Fail("value " + std::to_string(v) + " out of range (0 to " + std::to_string(max) + ")");
  return v;
}

std::string Node::Text(const TextEncoder& encoder) const {
  return encoder.Encode(String(), "manifest " + path_);
}

std::string Node::StringOr(const char* key, const std::string& fallback) const {
  return Has(key) ? Get(key).String() : fallback;
}

bool Node::BoolOr(const char* key, bool fallback) const {
  return Has(key) ? Get(key).Bool() : fallback;
}

}  // namespace builder

// The INI, registry and file edit lists: unscrambled, then decoded entry by entry.
#include <ctype.h>
#include <strings.h>

#include "inspect.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/format.h"

namespace inspect {

namespace {

// Runs decode for each entry of a list (u16 count, entries); damage ends the list, since the
// entries that follow a damaged one cannot be found.
template <typename Decode>
void ForEachEntry(const std::string& list, const std::string& what, Report& out, Decode decode) {
  Reader r(list);
  uint16_t count;
  try {
    count = r.U16("entry count");
  } catch (const Damage& d) {
    out.Problem(what + ": " + d.what());
    return;
  }
  out.Field("entries", Fmt("%u", count));
  for (uint32_t i = 0; i < count; ++i) {
    size_t start = r.position();
    try {
      if (r.AtEnd()) throw Damage(Fmt("the list ends after %u of its %u entries", i, count));
      decode(r, i);
    } catch (const Damage& d) {
      out.Problem(Fmt("%s at entry %u (offset %zu): %s", what.c_str(), i, start, d.what()));
      return;
    }
  }
  if (!r.AtEnd()) out.Line(Fmt("%zu byte(s) after the last entry, not read by the installer", r.left()));
}

// The number a DWORD entry writes: leading white space, an optional sign, then decimal digits
// up to the first other character; no digits give 0.
uint32_t DwordValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t v = 0;
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i) v = v * 10 + static_cast<uint32_t>(text[i] - '0');
  return negative ? 0u - v : v;
}

int HexDigit(char c) {
  c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of ":hex:" data (the text after the prefix), item by item: one or two characters
// make a byte (a character that is no hexadecimal digit counts as 0 first, and is ignored
// second), then spaces and commas are skipped.
std::string HexData(const std::string& text) {
  std::string bytes;
  size_t i = 0;
  while (i < text.size()) {
    int first = HexDigit(text[i++]);
    int value = first < 0 ? 0 : first;
    if (i < text.size() && text[i] != ',') {
      int second = HexDigit(text[i++]);
      if (second >= 0) value = value * 16 + second;
    }
    bytes += static_cast<char>(value);
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
  }
  return bytes;
}

std::string OtherFlags(uint8_t flags, uint8_t known) {
  return flags & ~known ? Fmt(" [other flags 0x%02X]", flags & ~known) : "";
}

}  // namespace

std::string Unscramble(std::string payload, uint8_t constant) {
  for (size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<char>(static_cast<uint8_t>(payload[i]) ^ static_cast<uint8_t>(i + constant));
  return payload;
}

void ShowIniList(const std::string& scrambled, const std::string& what, Report& out) {
  std::string list = Unscramble(scrambled, scramble::kIniList);
  ForEachEntry(list, what, out, [&](Reader& r, uint32_t i) {
    uint8_t flags = r.U8("flags");
    std::string file = r.Text("file"), section = r.Text("section"), key = r.Text("key"), value = r.Text("value");
    out.Line(Fmt("[%u] ", i) + Quote(file) + " [" + Quote(section) + "] " + Quote(key) + " = " + Quote(value) +
             (flags & lists::kOnlyIfAbsent ? " (only if absent or empty)" : "") + OtherFlags(flags, lists::kOnlyIfAbsent));
  });
}

void ShowRegistryList(const std::string& scrambled, const std::string& what, Report& out) {
  std::string list = Unscramble(scrambled, scramble::kRegistryList);
  ForEachEntry(list, what, out, [&](Reader& r, uint32_t i) {
    uint32_t root = r.U32("root key index");
    uint8_t flags = r.U8("flags");
    std::string subkey = r.Text("subkey"), name = r.Text("value name"), data = r.Text("data");
    // Index 4 falls back to the current user only for the remembered folder.
    std::string key =
        RootIndexName(root == rootkey::kIndexMachineOrUser ? rootkey::kIndexLocalMachine : root) + "\\" + Plain(subkey);
    if ((root == rootkey::kIndexLocalMachine || root == rootkey::kIndexMachineOrUser) && subkey.size() >= 10 && strncasecmp(subkey.c_str(), "Software64", 10) == 0)
      key += " (the 64-bit view of Software" + Plain(subkey.substr(10)) + ")";
    std::string line = Fmt("[%u] ", i);
    if (flags & lists::kRegistryDelete) {
      line += name.empty() ? "delete the key " + key + " with all its subkeys" : "delete the value " + Quote(name) + " of " + key;
    } else {
      line += key + ", " + (name.empty() ? std::string("default value") : "value " + Quote(name)) + " = ";
      if (flags & lists::kRegistryDword) {
        uint32_t v = DwordValue(data);
        line += Fmt("DWORD %u (0x%08X)", v, v);
        if (data != Fmt("%u", v)) line += " from " + Quote(data);
      } else if (data.size() >= 5 && strncasecmp(data.c_str(), ":hex:", 5) == 0) {
        std::string bytes = HexData(data.substr(5));
        line += bytes.empty() ? std::string("binary, empty") : "binary " + HexBytes(bytes);
      } else {
        line += "text " + Quote(data);
      }
      if (flags & lists::kOnlyIfAbsent) line += " (only if absent or empty)";
    }
    out.Line(line + OtherFlags(flags, lists::kOnlyIfAbsent | lists::kRegistryDword | lists::kRegistryDelete));
  });
}

void ShowFileEditList(const std::string& scrambled, const std::string& what, Report& out) {
  std::string list = Unscramble(scrambled, scramble::kFileEditList);
  ForEachEntry(list, what, out, [&](Reader& r, uint32_t i) {
    uint32_t offset = r.U32("offset");
    uint32_t patternLength = r.U32("pattern length");
    uint32_t reserved = r.U32("reserved field");
    uint8_t flags = r.U8("flags");
    std::string file = r.Text("file"), text = r.Text("text");
    std::string pattern = r.Raw(patternLength, "pattern");
    std::string line = Fmt("[%u] ", i) + Quote(file) + ": ";
    if (flags & lists::kEditAppend) {
      line += "append " + Quote(text) + (flags & lists::kEditLineBreak ? " after a line break" : "") + ", creating the file if needed";
    } else if (offset == lists::kEditAfterPattern) {
      line += "write " + Quote(text) + " after the first " + Quote(pattern);
      if (patternLength == 0) line += " (an empty pattern: nothing is written)";
      else if (patternLength > 16384) line += " (a pattern longer than 16384 bytes: nothing is written)";
    } else {
      line += "write " + Quote(text) + Fmt(" at byte %u", offset);
      // Positions are 32-bit: a text that would end at the last one or beyond is not written.
      if (text.find('#') == std::string::npos && uint64_t{offset} + text.size() >= 0xFFFFFFFFull)
        line += " (it would end past the last 32-bit position: nothing is written)";
    }
    if (text.empty()) line += " (an empty text: the entry is skipped)";
    if (patternLength && (flags & lists::kEditAppend || offset != lists::kEditAfterPattern))
      line += Fmt(" [a pattern of %u byte(s), not used]", patternLength);
    if ((flags & lists::kEditLineBreak) && !(flags & lists::kEditAppend)) line += " [line-break flag without append, not used]";
    if (reserved) line += Fmt(" [reserved field 0x%08X]", reserved);
    out.Line(line + OtherFlags(flags, lists::kEditAppend | lists::kEditLineBreak));
  });
}

}  // namespace inspect

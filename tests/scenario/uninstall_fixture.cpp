#include "scenario/uninstall_fixture.h"

#include <cstdint>
#include <vector>

#include "package/format.h"
#include "scenario/pe_fixture.h"

std::string UninstallerImage() {
  // The resource is dialog 109, as in our uninstaller program, so the simulated machine runs it
  // as one when an installer starts it. Its bytes look like terminators.
  pe_fixture::Options options;
  options.resourceType = 5;  // RT_DIALOG
  options.resourceName = 109;
  std::vector<uint8_t> image = pe_fixture::BuildPe(std::vector<uint8_t>(0x100, 0x7F), 0x0409, options);
  return std::string(image.begin(), image.end());
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// One series of registry calls through the platform layer, printed call by call. Built twice:
// as registry_probe.exe over the real registry (run under Wine), and as registry_probe_sim
// over a fresh simulated 32-bit NT machine. wine_registry compares what the two print, and
// what `wine reg query` finds afterwards with the registry.reg the simulated machine wrote.
//
//   registry_probe.exe
//   registry_probe_sim MACHINE_FOLDER DUMP_FILE
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "platform/registry.h"
#include "platform/system.h"

#if defined(VIZODIZ_SIM)
#include <fstream>
#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/registry_tree.h"
#endif

namespace {

using plat::RegistryKey;
using plat::RootKey;

// The probe's key below each root; Dump in the simulated build starts from it.
const char kRoot[] = "Software\\Vizodiz Probe";

// A platform result code printed as unsigned, 0 meaning success.
void Say(const char* what, uint32_t result) { printf("%s: %u\n", what, result); }

// The size counts the terminating NUL, so strlen + 1 bytes are stored.
uint32_t Text(RegistryKey key, const char* name, uint32_t type, const char* text) {
  return plat::RegistrySetValue(key, name, type, text, static_cast<uint32_t>(strlen(text) + 1));
}

// Three reads of one value: size only with a null buffer, then a buffer one byte short to show the
// result and size reported then, then a full 64-byte read whose bytes are printed only on success.
void Query(RegistryKey key, const char* name) {
  uint32_t type = 0, size = 0;
  uint32_t r = plat::RegistryQueryValue(key, name, &type, nullptr, &size);
  printf("size of %s: %u type %u size %u\n", name, r, type, size);
  unsigned char data[64];
  memset(data, 0, sizeof data);
  // A size of 0 (for example a missing value) stays 0 instead of wrapping to 0xFFFFFFFF.
  uint32_t small = size > 0 ? size - 1 : 0;
  r = plat::RegistryQueryValue(key, name, &type, data, &small);
  printf("query %s with a byte less: %u size %u\n", name, r, small);
  size = sizeof data;
  r = plat::RegistryQueryValue(key, name, &type, data, &size);
  printf("query %s: %u type %u size %u data", name, r, type, size);
  for (uint32_t i = 0; r == 0 && i < size; ++i) printf(" %02x", data[i]);
  printf("\n");
}

// Creates below HKEY_LOCAL_MACHINE with full access and prints whether the key was new. The key
// starts null, and that is what is returned unless the call sets it.
RegistryKey Create(const char* subkey) {
  RegistryKey key = nullptr;
  bool created = false;
  uint32_t r = plat::RegistryCreateKey(RootKey(plat::kHkeyLocalMachine), subkey, plat::kKeyAllAccess, &key, &created);
  printf("create %s: %u %s\n", subkey, r, created ? "new" : "existing");
  return key;
}

void Run() {
  char path[128];
  RegistryKey settings = Create("Software\\Vizodiz Probe\\Settings");
  // The same path in other letter case, opened and closed at once, to show whether both sides
  // report it as existing.
  plat::RegistryCloseKey(Create("SOFTWARE\\vizodiz probe\\SETTINGS"));

  const unsigned char blob[] = {0x01, 0x02, 0xff, 0x00, 0x7f};
  const unsigned char count[] = {42, 0, 0, 0};
  const unsigned char flags[] = {0x78, 0x56, 0x34, 0xf2};
  // A null name sets the key's default value.
  Say("set default", Text(settings, nullptr, plat::kRegSz, "Probe default"));
  Say("set InstallDir", Text(settings, "InstallDir", plat::kRegSz, "C:\\Program Files\\Vizodiz \"Probe\""));
  // Windows compares value names without regard to case, so this write goes to the InstallDir
  // value; the later query of "installdir" shows which data remains.
  Say("set INSTALLDIR", Text(settings, "INSTALLDIR", plat::kRegSz, "C:\\Program Files\\Vizodiz \"Probe\" 2"));
  Say("set Count", plat::RegistrySetValue(settings, "Count", plat::kRegDword, count, sizeof count));
  // Read little-endian, the bytes give 0xf2345678, above 2^31, which Dump's unsigned 32-bit
  // conversion prints without a sign.
  Say("set Flags", plat::RegistrySetValue(settings, "Flags", plat::kRegDword, flags, sizeof flags));
  Say("set Blob", plat::RegistrySetValue(settings, "Blob", plat::kRegBinary, blob, sizeof blob));
  // Zero bytes with null data: an empty binary value.
  Say("set Empty", plat::RegistrySetValue(settings, "Empty", plat::kRegBinary, nullptr, 0));
  Say("set Expand", Text(settings, "Expand", plat::kRegExpandSz, "%ProgramFiles%\\Probe"));
  // Nine bytes: the eight characters written plus the literal's own terminating NUL, ending the
  // list with a double NUL.
  Say("set List", plat::RegistrySetValue(settings, "List", plat::kRegMultiSz, "one\0two\0", 9));
  Say("set Temp", Text(settings, "Temp", plat::kRegSz, "to be deleted"));
  Query(settings, "installdir");
  Query(settings, "Count");
  Query(settings, "Blob");
  Query(settings, nullptr);
  Query(settings, "Missing");
  // Deleted once by another letter case and once by the stored name, so the second call's result
  // is printed too.
  Say("delete value Temp", plat::RegistryDeleteValue(settings, "TEMP"));
  Say("delete value Temp again", plat::RegistryDeleteValue(settings, "Temp"));
  Query(settings, "Temp");
  plat::RegistryCloseKey(settings);

  // A key with a subkey is not deleted on NT; its subkey first, then the key.
  plat::RegistryCloseKey(Create("Software\\Vizodiz Probe\\Old\\Child"));
  RegistryKey root = nullptr;
  Say("open root", plat::RegistryOpenKey(RootKey(plat::kHkeyLocalMachine), kRoot, plat::kKeyAllAccess, &root));
  // Flag 0 with a subkey present; the next two calls remove the child first, then the key.
  Say("delete Old with its subkey", plat::RegistryDeleteKey(root, "Old", 0));
  Say("delete Old\\Child", plat::RegistryDeleteKey(root, "old\\child", 0));
  Say("delete Old", plat::RegistryDeleteKey(root, "Old", 0));
  Say("delete Old again", plat::RegistryDeleteKey(root, "Old", 0));
  // An empty subkey name under the root itself.
  Say("delete a root key", plat::RegistryDeleteKey(RootKey(plat::kHkeyLocalMachine), "", 0));

  // A handle whose key another handle deletes.
  RegistryKey gone = Create("Software\\Vizodiz Probe\\Gone");
  // Deleted through root while gone is still open; the following write shows what a stale handle
  // returns.
  Say("delete Gone", plat::RegistryDeleteKey(root, "Gone", 0));
  Say("set through the deleted key", Text(gone, "x", plat::kRegSz, "x"));
  plat::RegistryCloseKey(gone);

  // A key opened for reading is not written to.
  RegistryKey reader = nullptr;
  snprintf(path, sizeof path, "%s\\Settings", kRoot);
  Say("open for reading", plat::RegistryOpenKey(RootKey(plat::kHkeyLocalMachine), path, plat::kKeyRead, &reader));
  Say("set through the reader", Text(reader, "Denied", plat::kRegSz, "no"));
  plat::RegistryCloseKey(reader);

  // A subkey path beginning with a backslash.
  Say("open with a leading backslash",
      plat::RegistryOpenKey(RootKey(plat::kHkeyLocalMachine), "\\Software", plat::kKeyRead, &reader));
  Say("open a missing key",
      plat::RegistryOpenKey(RootKey(plat::kHkeyLocalMachine), "Software\\Vizodiz Probe\\No\\Such", plat::kKeyRead, &reader));

  // Created out of alphabetical order and in mixed case, so the enumeration order shows how names
  // are sorted.
  for (const char* name : {"Enum\\Bravo", "Enum\\alpha", "Enum\\Charlie"}) {
    snprintf(path, sizeof path, "%s\\%s", kRoot, name);
    plat::RegistryCloseKey(Create(path));
  }
  RegistryKey list = nullptr;
  snprintf(path, sizeof path, "%s\\Enum", kRoot);
  Say("open Enum", plat::RegistryOpenKey(RootKey(plat::kHkeyLocalMachine), path, plat::kKeyRead, &list));
  char name[16];
  uint32_t r;
  // Enumerates by index until the call returns nonzero; that final code is printed next.
  for (uint32_t i = 0; (r = plat::RegistryEnumKey(list, i, name, sizeof name)) == 0; ++i) printf("subkey %u: %s\n", i, name);
  Say("after the last subkey", r);
  // Seven bytes hold "alpha" or "Bravo" with their terminator but not "Charlie", whichever index
  // it has.
  Say("a name buffer too small", plat::RegistryEnumKey(list, 2, name, 7));
  plat::RegistryCloseKey(list);
  plat::RegistryCloseKey(root);

  RegistryKey user = nullptr;
  bool created = false;
  // Below HKEY_CURRENT_USER with write access only; Dump later reads it under the HKCU label.
  Say("create the user's key", plat::RegistryCreateKey(RootKey(plat::kHkeyCurrentUser), "Software\\Vizodiz Probe\\User",
                                                       plat::kKeyWrite, &user, &created));
  Say("set Name", Text(user, "Name", plat::kRegSz, "user value"));
  plat::RegistryCloseKey(user);
  fflush(stdout);
}

#if defined(VIZODIZ_SIM)

// The values below a key as `reg query KEY /s` shows them, one line each, with the key's name
// relative to the probe's root: "LABEL\SUBKEY" for a key, "LABEL\SUBKEY<tab>NAME<tab>TYPE<tab>DATA"
// for a value.
void Dump(const sim::RegistryNode& node, const std::string& name, std::ofstream& out) {
  // The starting call's name is just the root label ("HKLM" or "HKCU"), which has no backslash, so
  // only subkeys get a key line.
  if (name.find('\\') != std::string::npos) out << name << "\n";
  for (const sim::RegistryValue& v : node.values) {
    const std::string& d = v.data;
    std::string type, data;
    char hex[4];
    switch (v.type) {
      // String data up to its first NUL, dropping the terminator.
      case plat::kRegSz: type = "REG_SZ"; data = d.substr(0, d.find('\0')); break;
      case plat::kRegExpandSz: type = "REG_EXPAND_SZ"; data = d.substr(0, d.find('\0')); break;
      case plat::kRegMultiSz:
        type = "REG_MULTI_SZ";
        // Stops at an empty string or the end. "one\0two\0\0" prints as one\0two, with the two
        // characters backslash and zero between the parts.
        for (size_t start = 0; start < d.size() && d[start];) {
          size_t end = d.find('\0', start);
          if (end == std::string::npos) end = d.size();
          data += (start ? "\\0" : "") + d.substr(start, end - start);
          start = end + 1;
        }
        break;
      case plat::kRegDword: {
        type = "REG_DWORD";
        uint32_t n = 0;
        // Little-endian: bytes are taken from the last to the first, so 78 56 34 f2 gives
        // 0xf2345678.
        for (size_t i = d.size(); i-- > 0;) n = n * 256 + static_cast<unsigned char>(d[i]);
        char buf[16];
        snprintf(buf, sizeof buf, "0x%x", n);
        data = buf;
        break;
      }
      default:
        // Binary and any other type as uppercase hex pairs; unknown types are shown as "type N".
        type = v.type == plat::kRegBinary ? "REG_BINARY" : "type " + std::to_string(v.type);
        for (char c : d) {
          snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
          data += hex;
        }
    }
    out << name << "\t" << (v.name.empty() ? "(Default)" : v.name) << "\t" << type << "\t" << data << "\n";
  }
  // Recurses with the stored name (not the folded map key) so the printed path keeps its letter
  // case; order follows the map's folded keys.
  for (const auto& [folded, sub] : node.subkeys) Dump(*sub, name + "\\" + sub->name, out);
}

#endif

}  // namespace

#if defined(VIZODIZ_SIM)

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: registry_probe_sim MACHINE_FOLDER DUMP_FILE\n");
    return 2;
  }
  std::string error;
  // A fresh machine is created and then opened; either failing ends the run with its error.
  if (!sim::CreateMachine(argv[1], "vista", &error) || !sim::OpenMachine(argv[1], &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Run();
  // What the machine keeps is registry.reg: read it afresh.
  std::ifstream in(std::string(argv[1]) + "/registry.reg", std::ios::binary);
  // The whole file, read in binary mode, so the dump reflects what the machine saved rather than
  // its state in memory.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  sim::RegistryTree tree;
  if (!sim::ParseRegistryText(text, &tree, &error)) {
    fprintf(stderr, "registry.reg: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[2]);
  const struct {
    const char* label;
    const char* root;
  } roots[] = {{"HKLM", "HKEY_LOCAL_MACHINE"}, {"HKCU", "HKEY_CURRENT_USER"}};
  // A root without the probe's key writes nothing for that label.
  for (const auto& r : roots)
    if (const sim::RegistryNode* node = tree.Find({r.root, "Software", "Vizodiz Probe"})) Dump(*node, r.label, out);
  // Nonzero when writing the dump file failed.
  return out ? 0 : 1;
}

#else

int main() {
  // The platform layer is started before any registry call.
  plat::StartPlatform();
  Run();
  return 0;
}

#endif

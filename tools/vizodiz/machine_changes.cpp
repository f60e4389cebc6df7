/*
 * Takes snapshots of the simulated machine and prints what changed between two of them.
 * TakeSnapshot records three things: each file on every drive (size, modification time, and for
 * .lnk files the link text), every registry key and value as text, and the system font table.
 * PrintChanges compares a before and an after snapshot by their map keys and prints the groups
 * that differ. Fonts are compared by sim::SameName, not by exact text. File operations waiting for
 * the next start of Windows are read from the live machine at print time, not from either
 * snapshot.
 */
#include "machine_changes.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/registry_state.h"
#include "platform/sim/restart.h"
#include "platform/sim/shell_link_file.h"
#include "string_bytes.h"

namespace fs = std::filesystem;

namespace {

// A shell link's target and arguments, as the summary shows them.
std::string LinkText(const fs::path& file) {
  // The result is "link to" plus the local base path, or "(no local path)" when that path is
  // empty; arguments are added only when the link flags them and they are not empty.
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  sim::ShellLinkFile link;
  if (!sim::DecodeShellLinkFile(bytes, &link)) return "not a shell link that can be read";
  std::string text = "link to " + (link.localBasePath.empty() ? std::string("(no local path)") : link.localBasePath);
  if (link.hasArguments && !link.arguments.empty()) text += " " + link.arguments;
  return text;
}

// The test ignores case, so "Readme.LNK" counts as a link file; a path shorter than four
// characters never does.
bool IsLinkFile(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return extension == ".lnk";
}

// A drive whose folder is not a directory is skipped. Every regular file under each remaining
// drive's folder gets an entry keyed by its Windows path. A walk error stops only that drive's
// walk, and the snapshot keeps what it had already recorded.
void SnapshotFiles(MachineSnapshot* s) {
  for (const sim::Drive& drive : sim::Current().drives) {
    fs::path root(drive.folder);  // the machine folder is already part of it
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      // The walk's paths begin with root's: no link needs resolving to name the file below it.
      std::string relative = it->path().lexically_relative(root).string();
      // Forward slashes become backslashes so the keys read as Windows paths and match between the
      // two snapshots.
      for (char& c : relative)
        if (c == '/') c = '\\';
      auto modified = fs::last_write_time(it->path(), ec).time_since_epoch();
      // For example, drive 'C' with the relative path "Windows\win.ini" gives the key
      // "C:\Windows\win.ini"; the time is stored in nanoseconds since the clock's epoch.
      s->files[std::string(1, drive.letter) + ":\\" + relative] = {
          static_cast<uint64_t>(it->file_size(ec)),
          static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(modified).count()),
          IsLinkFile(relative) ? LinkText(it->path()) : std::string()};
    }
  }
}

// A value as the summary shows it: a text quoted, a DWORD in hexadecimal, other data as bytes.
std::string ValueText(const sim::RegistryValue& v) {
  // Sixteen bytes hold the longest piece written here: "dword:%08x" is 14 characters plus the
  // terminating NUL.
  char buffer[16];
  // A string value is quoted only when its data ends in a NUL, which is dropped; without the NUL
  // it falls through to the hex form.
  if ((v.type == plat::kRegSz || v.type == plat::kRegExpandSz) && !v.data.empty() && v.data.back() == '\0')
    return "\"" + v.data.substr(0, v.data.size() - 1) + "\"";
  if (v.type == plat::kRegDword && v.data.size() == 4) {
    uint32_t d = ReadU32(v.data, 0);
    snprintf(buffer, sizeof buffer, "dword:%08x", d);
    return buffer;
  }
  // Any other data, and a DWORD whose size is not 4, prints as "hex(type):" followed by
  // comma-separated bytes, e.g. bytes 01 and FF give "hex(3):01,ff" for type 3.
  std::string text = "hex(" + std::to_string(v.type) + "):";
  for (size_t i = 0; i < v.data.size(); ++i) {
    snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", static_cast<uint8_t>(v.data[i]));
    text += buffer;
  }
  return text;
}

// Every key (as "(key)") and every value ("KEY\name"; the default value as "KEY\@").
void SnapshotKey(const sim::RegistryNode& node, const std::string& name, MachineSnapshot* s) {
  // The "(key)" marker is what lets PrintChanges tell created keys from values set.
  s->registry[name] = "(key)";
  for (const sim::RegistryValue& v : node.values)
    s->registry[name + "\\" + (v.name.empty() ? "@" : v.name)] = ValueText(v);
  // Child paths are built from child->name, not from the folded map key, so keys keep the case
  // they were created with.
  for (const auto& [folded, child] : node.subkeys) SnapshotKey(*child, name + "\\" + child->name, s);
}

void SnapshotRegistry(MachineSnapshot* s) {
  // Names start at the top node's children, so the top node gets no entry of its own.
  for (const auto& [folded, root] : sim::LoadedRegistry().top().subkeys) SnapshotKey(*root, root->name, s);
}

// Each flag word carries a leading blank so the text can be printed right after "bytes". The
// attributes are queried from the live machine, so they describe the file as it is now. An
// unreadable file gives an empty text.
std::string Attributes(const std::string& path) {
  uint32_t a = plat::FileAttributes(path.c_str());
  if (a == plat::kInvalidAttributes) return "";
  std::string text;
  if (a & plat::kAttributeReadOnly) text += " read-only";
  if (a & plat::kAttributeHidden) text += " hidden";
  if (a & plat::kAttributeSystem) text += " system";
  return text;
}

}  // namespace

// Call once before a run and once after, then pass both to PrintChanges.
MachineSnapshot TakeSnapshot() {
  MachineSnapshot s;
  SnapshotFiles(&s);
  SnapshotRegistry(&s);
  s.fonts = sim::Current().fonts;
  return s;
}

// Counts for files written, keys created and values set are always printed, even when zero;
// removals, fonts and pending operations appear only when there are some. Each name list is in map
// order, that is, sorted by path or name.
void PrintChanges(const MachineSnapshot& before, const MachineSnapshot& after) {
  std::vector<std::string> written, removed, keysAdded, valuesAdded, valuesChanged, deleted;
  for (const auto& [path, state] : after.files) {
    auto it = before.files.find(path);
    // A file that is new, or whose size or time differs, counts as written; a rewrite that keeps
    // both size and time is not noticed.
    if (it == before.files.end() || it->second.size != state.size || it->second.modified != state.modified)
      written.push_back(path);
  }
  for (const auto& [path, state] : before.files)
    if (!after.files.count(path)) removed.push_back(path);
  for (const auto& [name, value] : after.registry) {
    auto it = before.registry.find(name);
    // A key that existed before holds "(key)" in both snapshots, so it never lands among changed
    // values; only new keys are counted as created.
    if (it == before.registry.end())
      (value == "(key)" ? keysAdded : valuesAdded).push_back(name);
    else if (it->second != value)
      valuesChanged.push_back(name);
  }
  // This list mixes keys and values, since both live in the same map.
  for (const auto& [name, value] : before.registry)
    if (!after.registry.count(name)) deleted.push_back(name);

  printf("what the run changed on the machine:\n");
  printf("  files written: %zu\n", written.size());
  for (const std::string& path : written) {
    const MachineSnapshot::FileState& file = after.files.at(path);
    printf("    %s (%llu bytes%s)%s%s\n", path.c_str(), static_cast<unsigned long long>(file.size),
           Attributes(path).c_str(), file.link.empty() ? "" : ": ", file.link.c_str());
  }
  if (!removed.empty()) printf("  files removed: %zu\n", removed.size());
  for (const std::string& path : removed) printf("    %s\n", path.c_str());
  printf("  registry keys created: %zu\n", keysAdded.size());
  for (const std::string& name : keysAdded) printf("    %s\n", name.c_str());
  printf("  registry values set: %zu\n", valuesAdded.size() + valuesChanged.size());
  for (const std::string& name : valuesAdded) printf("    %s = %s\n", name.c_str(), after.registry.at(name).c_str());
  for (const std::string& name : valuesChanged)
    printf("    %s = %s (was %s)\n", name.c_str(), after.registry.at(name).c_str(), before.registry.at(name).c_str());
  if (!deleted.empty()) printf("  registry keys and values removed: %zu\n", deleted.size());
  for (const std::string& name : deleted) printf("    %s\n", name.c_str());
  // Each font is checked against every entry of the other table, so a font listed twice and absent
  // from the other table is reported twice.
  auto missingFrom = [](const std::vector<std::string>& fonts, const std::vector<std::string>& table) {
    std::vector<std::string> missing;
    for (const std::string& font : fonts) {
      bool found = false;
      for (const std::string& other : table) found = found || sim::SameName(font, other);
      if (!found) missing.push_back(font);
    }
    return missing;
  };
  std::vector<std::string> fontsAdded = missingFrom(after.fonts, before.fonts);
  std::vector<std::string> fontsRemoved = missingFrom(before.fonts, after.fonts);
  if (!fontsAdded.empty()) printf("  fonts added to the system: %zu\n", fontsAdded.size());
  for (const std::string& font : fontsAdded) printf("    %s\n", font.c_str());
  if (!fontsRemoved.empty()) printf("  fonts removed from the system: %zu\n", fontsRemoved.size());
  for (const std::string& font : fontsRemoved) printf("    %s\n", font.c_str());
  // Pending renames are counted from the machine as it is now, not from the snapshots.
  auto pending = sim::PendingRenames();
  if (!pending.empty())
    printf("  waiting for the next start of Windows: %zu file operations (vizodiz restart carries them out)\n",
           pending.size());
}

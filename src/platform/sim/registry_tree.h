// The simulated registry in memory, and its REGEDIT4 text. Key and value names are matched
// without regard to case and keep the case they were created with.
#pragma once
#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct RegistryValue {
  std::string name;  // empty for the key's default value
  uint32_t type;
  std::string data;  // the bytes as given to RegSetValueExA
};

struct RegistryNode {
  std::string name;
  std::vector<RegistryValue> values;  // in the order they were first set
  std::map<std::string, std::unique_ptr<RegistryNode>> subkeys;  // by FoldedName

  RegistryNode* Subkey(const std::string& name) const;
  RegistryNode* AddSubkey(const std::string& name);  // the existing one when there is one
  bool RemoveSubkey(const std::string& name);
  RegistryValue* Value(const std::string& name);
  void SetValue(const std::string& name, uint32_t type, const std::string& data);
  bool RemoveValue(const std::string& name);
};

// The four root keys a program can name (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, HKEY_USERS) are the subkeys of the tree's top node; they always exist.
class RegistryTree {
 public:
  RegistryTree();
  RegistryNode& top() { return top_; }
  // The key at a path of names (the root's name first); null when it does not exist.
  RegistryNode* Find(const std::vector<std::string>& path);
  // The key at a path, created with its missing parents. The root must exist.
  RegistryNode* Create(const std::vector<std::string>& path);

 private:
  RegistryNode top_;
};

// The name's upper-case form, as keys and values are compared (ASCII letters only).
std::string FoldedName(const std::string& name);
bool IsRootName(const std::string& name);

// Splits "HKEY_LOCAL_MACHINE\SOFTWARE\x" at its backslashes; false for an empty name.
bool SplitKeyName(const std::string& fullName, std::vector<std::string>* path);
std::string JoinKeyName(const std::vector<std::string>& path);

// Reads REGEDIT4 text into a tree. False with "line N: reason" for text it cannot read
// exactly; nothing is guessed, so that writing the tree back never loses a value.
bool ParseRegistryText(const std::string& text, RegistryTree* tree, std::string* error);
// Applies a registry file to a tree as the registry editor imports it: REGEDIT4 text, or that of
// a "Windows Registry Editor Version 5.00" file already brought into the ANSI code page, whose
// hex(1), hex(2) and hex(7) data is UTF-16LE and is stored here in the ANSI code page as well.
// "[-KEY]" deletes a key with its subkeys (the values that follow it are ignored), "name"=- and
// @=- delete a value. False with "line N: reason" for text it cannot read; what came before that
// line has been applied.
bool ImportRegistryText(const std::string& text, RegistryTree* tree, std::string* error);
// The REGEDIT4 text of a tree: every key in name order, each value in its own form.
std::string FormatRegistryText(RegistryTree& tree);

}  // namespace sim

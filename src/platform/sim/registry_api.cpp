// The registry functions on the simulated machine. A key handle holds the key's full name and
// is looked up again on every call, so a handle whose key was deleted fails cleanly
// (ERROR_KEY_DELETED) and a closed or unknown handle is ERROR_INVALID_HANDLE.
#include <cstring>
#include <map>

#include "platform/registry.h"
#include "platform/sim/registry_state.h"

namespace plat {

namespace {

constexpr uint32_t kErrorBadPathname = 161;
constexpr uint32_t kErrorNoAccess = 998;
constexpr uint32_t kErrorRegistryIoFailed = 1016;
constexpr uint32_t kErrorKeyDeleted = 1018;

// Standard and generic rights as a key's access mask knows them.
constexpr uint32_t kKeyCreateLink = 0x20;
constexpr uint32_t kDelete = 0x10000;
constexpr uint32_t kWriteDac = 0x40000;
constexpr uint32_t kWriteOwner = 0x80000;
constexpr uint32_t kMaximumAllowed = 0x02000000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericExecute = 0x20000000;
constexpr uint32_t kGenericWriteRight = 0x40000000;
constexpr uint32_t kGenericReadRight = 0x80000000u;
constexpr uint32_t kWriteRights = kKeySetValue | kKeyCreateSubKey | kKeyCreateLink | kDelete | kWriteDac | kWriteOwner;
constexpr uint32_t kViewFlags = kKeyWow64_64Key | kKeyWow64_32Key;

struct SimKey {
  std::vector<std::string> path;  // the key's full name, root first
  uint32_t access;                // with generic rights mapped to the key's own
  uint32_t view;                  // the view it was opened in; its subkeys are opened in it too
  bool deleted;                   // deleted by a registry call since it was opened
};

// Handles count up from here and are never reused, so a stale handle never reaches another key.
constexpr uintptr_t kFirstHandle = 0x1000;
std::map<uintptr_t, SimKey> g_keys;
uintptr_t g_nextHandle = kFirstHandle;
uint64_t g_keysGeneration = 0;

uint32_t MappedAccess(uint32_t access) {
  uint32_t a = access & ~kViewFlags;
  if (a & (kMaximumAllowed | kGenericAll)) a |= kKeyAllAccess;
  if (a & (kGenericReadRight | kGenericExecute)) a |= kKeyRead;
  if (a & kGenericWriteRight) a |= kKeyWrite;
  return a;
}

// The view flags of an access mask; both at once are refused where there are two views.
uint32_t ViewOf(uint32_t access, uint32_t* view) {
  *view = access & kViewFlags;
  if (*view != kViewFlags) return 0;
  *view = 0;
  return sim::RegistryHas32BitView() ? kErrorInvalidParameter : 0;
}

uint32_t Resolve(RegistryKey key, SimKey* out) {
  uint64_t generation = sim::RegistryMachineGeneration();
  if (generation != g_keysGeneration) {  // another machine: the old handles mean nothing here
    g_keys.clear();
    g_keysGeneration = generation;
  }
  uintptr_t h = reinterpret_cast<uintptr_t>(key);
  const char* root = nullptr;
  switch (h) {
    case kHkeyClassesRoot: root = "HKEY_CLASSES_ROOT"; break;
    case kHkeyCurrentUser: root = "HKEY_CURRENT_USER"; break;
    case kHkeyLocalMachine: root = "HKEY_LOCAL_MACHINE"; break;
    case kHkeyUsers: root = "HKEY_USERS"; break;
    default: break;
  }
  if (root) {
    *out = SimKey{{root}, kKeyAllAccess, 0, false};
    return 0;
  }
  auto it = g_keys.find(h);
  if (it == g_keys.end()) return kErrorInvalidHandle;
  *out = it->second;
  return out->deleted ? kErrorKeyDeleted : 0;
}

// An open key and its node, when the handle has the rights asked for (the 9x family has no
// access checks).
uint32_t KeyOf(RegistryKey key, uint32_t rights, SimKey* open, sim::RegistryNode** node) {
  uint32_t r = Resolve(key, open);
  if (r) return r;
  if (sim::RegistryNtFamily() && (open->access & rights) != rights) return kErrorAccessDenied;
  *node = sim::LoadedRegistry().Find(open->path);
  return *node ? 0 : kErrorKeyDeleted;
}

// The full name of a subkey of an open key, in the view asked for or else the key's own.
uint32_t SubkeyPath(const SimKey& parent, const char* subkey, uint32_t view, std::vector<std::string>* path) {
  if (subkey && subkey[0] == '\\') return kErrorBadPathname;
  *path = parent.path;
  for (const char* p = subkey; p && *p;) {
    const char* end = strchr(p, '\\');
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (n) path->emplace_back(p, n);
    p += n + (end ? 1 : 0);
  }
  *path = sim::RegistryView(*path, view ? view : parent.view);
  return 0;
}

RegistryKey NewHandle(const std::vector<std::string>& path, uint32_t access, uint32_t view) {
  uintptr_t h = g_nextHandle;
  g_nextHandle += 4;
  g_keys[h] = SimKey{path, access, view, false};
  return reinterpret_cast<RegistryKey>(h);
}

// registry.reg cannot hold a key or value name with a line break or another control character.
bool StorableName(const char* name) {
  for (; name && *name; ++name)
    if (static_cast<unsigned char>(*name) < 0x20) return false;
  return true;
}

bool Below(const std::vector<std::string>& path, const std::vector<std::string>& key) {
  if (key.size() > path.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (sim::FoldedName(path[i]) != sim::FoldedName(key[i])) return false;
  return true;
}

uint32_t Saved() { return sim::SaveRegistry() ? 0 : kErrorRegistryIoFailed; }

}  // namespace

uint32_t RegistryOpenKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key) {
  if (!key) return kErrorInvalidParameter;
  *key = nullptr;
  SimKey p;
  sim::RegistryNode* parentNode;
  uint32_t view = 0;
  std::vector<std::string> path;
  uint32_t r = KeyOf(parent, 0, &p, &parentNode);
  if (!r) r = ViewOf(access, &view);
  if (!r) r = SubkeyPath(p, subkey, view, &path);
  if (r) return r;
  if (!sim::LoadedRegistry().Find(path)) return kErrorFileNotFound;
  uint32_t rights = MappedAccess(access);
  if ((rights & kWriteRights) && sim::RegistryFaulted(path)) return kErrorAccessDenied;
  *key = NewHandle(path, rights, view ? view : p.view);
  return 0;
}

uint32_t RegistryCreateKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key, bool* created) {
  if (!key) return kErrorInvalidParameter;
  *key = nullptr;
  if (created) *created = false;
  SimKey p;
  sim::RegistryNode* parentNode;
  uint32_t view = 0;
  std::vector<std::string> path;
  uint32_t r = KeyOf(parent, 0, &p, &parentNode);
  if (!r) r = ViewOf(access, &view);
  if (!r) r = SubkeyPath(p, subkey, view, &path);
  if (r) return r;
  uint32_t rights = MappedAccess(access);
  sim::RegistryTree& tree = sim::LoadedRegistry();
  if (tree.Find(path)) {
    if ((rights & kWriteRights) && sim::RegistryFaulted(path)) return kErrorAccessDenied;
  } else {
    for (const std::string& name : path)
      if (!StorableName(name.c_str())) return kErrorInvalidParameter;
    if (sim::RegistryFaulted(path)) return kErrorAccessDenied;
    tree.Create(path);
    if ((r = Saved())) return r;
    if (created) *created = true;
  }
  *key = NewHandle(path, rights, view ? view : p.view);
  return 0;
}

void RegistryCloseKey(RegistryKey key) { g_keys.erase(reinterpret_cast<uintptr_t>(key)); }

uint32_t RegistryQueryValue(RegistryKey key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  if (data && !size) return kErrorInvalidParameter;
  SimKey k;
  sim::RegistryNode* node;
  uint32_t r = KeyOf(key, kKeyQueryValue, &k, &node);
  if (r) return r;
  const sim::RegistryValue* v = node->Value(name ? name : "");
  if (!v) return kErrorFileNotFound;
  uint32_t needed = static_cast<uint32_t>(v->data.size());
  if (type) *type = v->type;
  if (data && *size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  if (data) memcpy(data, v->data.data(), needed);
  if (size) *size = needed;
  return 0;
}

uint32_t RegistrySetValue(RegistryKey key, const char* name, uint32_t type, const void* data, uint32_t size) {
  SimKey k;
  sim::RegistryNode* node;
  uint32_t r = KeyOf(key, kKeySetValue, &k, &node);
  if (r) return r;
  if (!data && size) return kErrorNoAccess;
  if (!StorableName(name)) return kErrorInvalidParameter;
  if (sim::RegistryFaulted(k.path)) return kErrorAccessDenied;
  node->SetValue(name ? name : "", type, size ? std::string(static_cast<const char*>(data), size) : std::string());
  return Saved();
}

uint32_t RegistryDeleteValue(RegistryKey key, const char* name) {
  SimKey k;
  sim::RegistryNode* node;
  uint32_t r = KeyOf(key, kKeySetValue, &k, &node);
  if (r) return r;
  if (sim::RegistryFaulted(k.path)) return kErrorAccessDenied;
  if (!node->RemoveValue(name ? name : "")) return kErrorFileNotFound;
  return Saved();
}

uint32_t RegistryDeleteKey(RegistryKey parent, const char* subkey, uint32_t view) {
  if (!subkey) return kErrorInvalidParameter;
  SimKey p;
  sim::RegistryNode* parentNode;
  std::vector<std::string> path;
  uint32_t r = KeyOf(parent, 0, &p, &parentNode);
  if (!r) r = ViewOf(view, &view);
  if (!r) r = SubkeyPath(p, subkey, view, &path);
  if (r) return r;
  if (path.size() == 1) return kErrorAccessDenied;  // a root key
  sim::RegistryTree& tree = sim::LoadedRegistry();
  sim::RegistryNode* node = tree.Find(path);
  if (!node) return kErrorFileNotFound;
  // The NT family deletes only a key without subkeys; the 9x family takes the whole tree.
  if (sim::RegistryNtFamily() && !node->subkeys.empty()) return kErrorAccessDenied;
  if (sim::RegistryFaultWithin(path)) return kErrorAccessDenied;
  tree.Find(std::vector<std::string>(path.begin(), path.end() - 1))->RemoveSubkey(path.back());
  if ((r = Saved())) return r;
  for (auto& [h, open] : g_keys)
    if (Below(open.path, path)) open.deleted = true;
  return 0;
}

uint32_t RegistryEnumKey(RegistryKey key, uint32_t index, char* name, uint32_t capacity) {
  if (!name) return kErrorInvalidParameter;
  SimKey k;
  sim::RegistryNode* node;
  uint32_t r = KeyOf(key, kKeyEnumerateSubKeys, &k, &node);
  if (r) return r;
  if (index >= node->subkeys.size()) return kErrorNoMoreItems;
  auto it = node->subkeys.begin();
  std::advance(it, index);
  const std::string& n = it->second->name;
  if (n.size() + 1 > capacity) return kErrorMoreData;
  memcpy(name, n.c_str(), n.size() + 1);
  return 0;
}

}  // namespace plat

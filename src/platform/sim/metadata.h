// What a simulated file has besides its bytes: its attributes and creation time, kept in the
// machine folder's file-attributes.json (the host file system cannot hold them).
#pragma once
#include <cstdint>
#include <string>

namespace sim {

// hostPath: the file's path on the host. Attributes of a file without a record: archive (0x20),
// or directory (0x10) for a folder.
uint32_t StoredAttributes(const std::string& hostPath, bool isDirectory);
void StoreAttributes(const std::string& hostPath, uint32_t attributes);
bool StoredCreationTime(const std::string& hostPath, uint64_t* fileTime);
void StoreCreationTime(const std::string& hostPath, uint64_t fileTime);
// A renamed file takes what was kept for it to its new name.
void MoveFileMetadata(const std::string& fromHostPath, const std::string& toHostPath);
// A deleted file forgets what was kept for it.
void ForgetFile(const std::string& hostPath);
// Drops what is kept in memory (a machine opened afterwards loads its own).
void ResetMetadata();

}  // namespace sim

// The system's reference counts of shared files.
#pragma once

// Raises the count of the file at path under the system's SharedDLLs key, when the system has that key.
void IncrementSharedCount(const char* path);

// The system's reference counts of shared files.
#pragma once
#include <stdint.h>

// Raises the count of the file at path under the system's SharedDLLs key, when the system has that key.
void IncrementSharedCount(const char* path);
// Lowers the count of the file at path by one: the count that is left. At 0 (also when the system
// keeps no count for the file) the file is no longer used by anyone and its value is deleted.
uint32_t DecrementSharedCount(const char* path);

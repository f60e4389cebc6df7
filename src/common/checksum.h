// The rotate-and-add checksum used for file contents and for the program's path hash:
// for every byte b, sum = rotate-left(sum, 1) + b, in 32-bit arithmetic.
#pragma once
#include <stddef.h>
#include <stdint.h>

uint32_t RotateAddChecksum(uint32_t sum, const void* data, size_t size);

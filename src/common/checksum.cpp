/*
 * Continues sum over each byte, so a file can be summed block by block in successive calls.
 */
#include "common/checksum.h"

uint32_t RotateAddChecksum(uint32_t sum, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) sum = ((sum << 1) | (sum >> 31)) + p[i];
  return sum;
}

// The helpers GCC calls for 64-bit / and % in 32-bit code, linked into the programs in place of
// libgcc's (int64_division.h). Compiled without link-time optimisation: the calls to them are
// made by the code generator after it, so they must be ordinary functions in an object.
#include "platform/win32/int64_division.h"

extern "C" {

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
  uint64_t remainder;
  return DivideUnsigned64(dividend, divisor, &remainder);
}

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
  uint64_t remainder;
  DivideUnsigned64(dividend, divisor, &remainder);
  return remainder;
}

int64_t __divdi3(int64_t dividend, int64_t divisor) {
  int64_t remainder;
  return DivideSigned64(dividend, divisor, &remainder);
}

int64_t __moddi3(int64_t dividend, int64_t divisor) {
  int64_t remainder;
  DivideSigned64(dividend, divisor, &remainder);
  return remainder;
}

}

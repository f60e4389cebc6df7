/* The installer only decompresses bzip2 streams, so its library leaves out the compressor
   (compress.c, blocksort.c). The library's compression entry still names the block
   compressor; it is never called, and reaching it counts as a broken invariant. */
#include "bzlib_private.h"

void BZ2_compressBlock(EState* s, Bool is_last_block) {
  (void)s;
  (void)is_last_block;
  bz_internal_error(1001);
}

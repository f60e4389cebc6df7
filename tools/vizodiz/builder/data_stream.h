// Laying out the data stream: which file data goes where, and the data offset and length of
// every file entry.
#pragma once
#include <stdint.h>

#include <vector>

#include "builder/model.h"

namespace builder {

struct StreamLayout {
  std::vector<int> pieces;   // blob indexes, in stream order (a blob may appear more than once)
  uint64_t size = 0;         // bytes of the data stream
  std::vector<int> downloads;  // blobs published as separate download files, by their offsets
};

// Encodes every blob and places the data of each file list in list order, so that the
// installer only ever reads forward through the stream (and its volumes). Identical data is
// stored once where that keeps every list reading forward; with volumes (maxVolumeSize > 0)
// a copy is shared only when it lies after the data the list read before it. Downloaded data
// is numbered after the end of the stream. Throws BuildError when a file list would need to
// go back to an earlier volume (a patch whose base data lies in an earlier volume) or when the
// stream outgrows the 32-bit offsets.
StreamLayout LayOutData(Package* package, uint64_t maxVolumeSize);

// The volume that holds stream byte `offset` (0: the setup file).
uint64_t VolumeOf(uint64_t offset, uint64_t maxVolumeSize);

}  // namespace builder

// Packs bytes into the game's compressed container, the inverse of DecompressContainer.
//
// Each block of the input is coded with literals, short and long runs and short and long
// references chosen for the fewest bytes; a block that does not get smaller is stored as it is.
// A reference never reaches bytes of its own copy (its offset is at least its count) and never
// leaves its block, so any decoder that follows the format unpacks the same bytes.
#ifndef ZZ_FILES_PACK_H
#define ZZ_FILES_PACK_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zz {

struct PackOptions {
  int block_size = 32767;   // bytes per block, 1 to 32767
  int chain_depth = 128;    // earlier places tried per position when looking for a match
  bool store_only = false;  // every block stored, nothing compressed
};

// The compressed payload of one block (the bytes after its length word). May be longer than
// the block itself; PackContainer then stores the block instead.
std::vector<uint8_t> CompressBlock(const uint8_t* data, size_t size, const PackOptions& options);

// A whole container: header, block records and the terminating zero length.
std::vector<uint8_t> PackContainer(const uint8_t* data, size_t size, const PackOptions& options);
inline std::vector<uint8_t> PackContainer(const std::vector<uint8_t>& data,
                                          const PackOptions& options = {}) {
  return PackContainer(data.data(), data.size(), options);
}

}  // namespace zz

#endif  // ZZ_FILES_PACK_H

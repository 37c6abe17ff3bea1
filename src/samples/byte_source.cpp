/*
 * Wraps a caller-owned memory block as a ByteSource; the source points at `bytes` itself, so that
 * struct must outlive it.
 */
#include "samples/byte_source.h"

#include <cstring>

ByteSource memoryByteSource(MemoryBytes& bytes) {
  // readBytes keeps every read inside the block.
  auto read = [](void* context, std::uint64_t offset, void* buffer, std::size_t count) -> std::size_t {
    std::memcpy(buffer, static_cast<const MemoryBytes*>(context)->data + offset, count);
    return count;
  };
  return ByteSource{bytes.size, read, &bytes};
}

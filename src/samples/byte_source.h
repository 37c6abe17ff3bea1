// The bytes of a file being decoded, read at 64-bit offsets: from disk, or from memory (the fuzzer).
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteSource {
  std::uint64_t size = 0;  // bytes present; nothing is read at or beyond it
  // Bytes actually read into buffer; short at the end or on an error.
  std::size_t (*readAt)(void* context, std::uint64_t offset, void* buffer, std::size_t bytes) = nullptr;
  void* context = nullptr;
};

inline std::size_t readBytes(const ByteSource& source, std::uint64_t offset, void* buffer, std::size_t bytes) {
  if (offset >= source.size) return 0;
  const std::uint64_t left = source.size - offset;
  return source.readAt(source.context, offset, buffer, bytes < left ? bytes : static_cast<std::size_t>(left));
}

// A block of memory the caller keeps alive while the source is read.
struct MemoryBytes {
  const std::uint8_t* data;
  std::size_t size;
};
ByteSource memoryByteSource(MemoryBytes& bytes);

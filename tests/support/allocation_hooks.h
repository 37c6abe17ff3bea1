// Replaces the global allocation functions of one test program, so a test can count the heap calls
// made while it watches, or make the n-th one fail. Include it in exactly one file of a program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_hooks {
inline std::atomic<bool> counting{false};
inline std::atomic<int> count{0};
// The allocation that fails: the n-th from now, counting from 1; 0 fails none.
inline std::atomic<long> failing{0};

inline void* allocate(std::size_t size, std::size_t alignment = 0) {
  if (counting.load(std::memory_order_relaxed)) count.fetch_add(1);
  if (failing.load(std::memory_order_relaxed) > 0 && failing.fetch_sub(1) == 1) return nullptr;
  if (alignment == 0) return std::malloc(size ? size : 1);
  // aligned_alloc wants a whole number of alignments.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
}  // namespace allocation_hooks

// Every form is replaced, so that what one form allocates another may free (sanitizers check).
// GCC pairs the inlined replacement new with free() and warns, though both sides are ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* memory = allocation_hooks::allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocation_hooks::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocation_hooks::allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* memory = allocation_hooks::allocate(size, static_cast<std::size_t>(alignment))) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocation_hooks::allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocation_hooks::allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }

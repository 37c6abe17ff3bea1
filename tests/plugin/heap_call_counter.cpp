#include "heap_call_counter.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// glibc's own heap under its internal names, so the replacements below forward
// without looking anything up (a lookup could itself allocate).
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* memory, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;
void __libc_free(void* memory) noexcept;
}

namespace {

// The executable's own thread-locals live in the static TLS block that every thread
// gets before it runs, so reading them here never calls back into the heap.
thread_local bool insideAudioCallback = false;
thread_local long long audioHeapCalls = 0;

void countHeapCall() {
  if (insideAudioCallback) ++audioHeapCalls;
}

bool isPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

AudioCallbackScope::AudioCallbackScope() { insideAudioCallback = true; }
AudioCallbackScope::~AudioCallbackScope() { insideAudioCallback = false; }

long long audioHeapCallsOfThisThread() { return audioHeapCalls; }

// The dynamic linker, libstdc++'s operator new and the plug-in all bind to these.
extern "C" {

void* malloc(std::size_t size) noexcept {
  countHeapCall();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  countHeapCall();
  return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
  countHeapCall();
  return __libc_realloc(memory, size);
}

void free(void* memory) noexcept {
  if (memory) countHeapCall();
  __libc_free(memory);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  countHeapCall();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  countHeapCall();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) noexcept {
  countHeapCall();
  if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *memory = block;
  return 0;
}

void* valloc(std::size_t size) noexcept {
  countHeapCall();
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
  countHeapCall();
  return __libc_pvalloc(size);
}

}  // extern "C"

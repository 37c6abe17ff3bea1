// A host that runs out of memory while creating the plug-in gets no instance, never an exception
// through its call.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/effect_record.h"
#include "host/plugin_instance.h"

namespace {

// The allocation that fails: the n-th from now, counting from 1; 0 fails none.
std::atomic<long> failingAllocation{0};

}  // namespace

// GCC pairs the inlined replacement new with free() and warns, though both sides are ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (failingAllocation.load(std::memory_order_relaxed) > 0 && failingAllocation.fetch_sub(1) == 1)
    throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

TEST(InstanceMemory, EveryFailedAllocationDuringCreationLeavesNullOrAWholeInstance) {
  bool sawNull = false;
  for (long n = 1;; ++n) {
    failingAllocation = n;
    PluginInstance* instance = nullptr;
    AEffect* effect = nullptr;
    EXPECT_NO_THROW({
      instance = createInstance(nullptr);
      if (instance) effect = createEffectRecord(*instance);
    }) << "allocation " << n;
    const bool failureHit = failingAllocation.exchange(0) == 0;
    sawNull = sawNull || instance == nullptr || effect == nullptr;
    if (instance && effect) {
      EXPECT_EQ(effect->numParams, kParameterCount);
    }
    delete effect;
    destroyInstance(instance);
    if (!failureHit) break;  // creation made fewer than n allocations: every one has failed once
  }
  EXPECT_TRUE(sawNull) << "the instance's own allocation failing gives null";
}

}  // namespace

// A host that runs out of memory while creating the plug-in gets no instance, never an exception
// through its call.
#include <gtest/gtest.h>

#include "allocation_hooks.h"
#include "host/effect_record.h"
#include "host/plugin_instance.h"

namespace {

TEST(InstanceMemory, EveryFailedAllocationDuringCreationLeavesNullOrAWholeInstance) {
  for (long n = 1;; ++n) {
    allocation_hooks::failing = n;
    PluginInstance* instance = nullptr;
    AEffect* effect = nullptr;
    EXPECT_NO_THROW({
      instance = createInstance(nullptr);
      if (instance) effect = createEffectRecord(*instance);
    }) << "allocation " << n;
    const bool failureHit = allocation_hooks::failing.exchange(0) == 0;
    if (n == 1) {
      EXPECT_EQ(instance, nullptr) << "the instance's own allocation comes first";
    } else if (instance && effect) {
      EXPECT_EQ(effect->numParams, kParameterCount);
    }
    delete effect;
    destroyInstance(instance);
    if (!failureHit) break;  // creation made fewer than n allocations: every one has failed once
  }
}

}  // namespace

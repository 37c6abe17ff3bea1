// A host that runs out of memory while creating the plug-in gets no instance, never an exception
// through its call; a state restore that runs out of memory on any of its threads leaves each pad
// either as it was or as the state says.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "allocation_hooks.h"
#include "host/effect_record.h"
#include "host/kit_selection.h"
#include "host/plugin_instance.h"
#include "host/state_chunk.h"
#include "samples/edit_restore.h"
#include "samples/pad_edits.h"
#include "samples/sample_edits.h"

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

TEST(InstanceMemory, ARestoreThatRunsOutOfMemoryAnywhereChangesEachPadWhollyOrNotAtAll) {
  struct InstanceDeleter {
    void operator()(PluginInstance* instance) const { destroyInstance(instance); }
  };
  using InstancePtr = std::unique_ptr<PluginInstance, InstanceDeleter>;
  // Every pad with a ring and a sub edit, whose carriers the restore's threads fill together.
  PadEditRecords pads[kPadCount];
  const SampleEdit chain[] = {{kEditRing, 0, 0.5f, 0.0f}, {kEditSub, 0, 0.5f, 0.0f}, {kEditReverse, 0, 0.0f, 0.0f}};
  InstancePtr expected(createInstance(nullptr));
  for (int pad = 0; pad < kPadCount; ++pad) {
    pads[pad].present = true;
    pads[pad].count = 3;
    std::copy(std::begin(chain), std::end(chain), pads[pad].edits);
    for (const SampleEdit& edit : chain) ASSERT_TRUE(pushPadEdit(expected->engine, pad, edit));
  }
  InstancePtr instance(createInstance(nullptr));
  std::vector<std::vector<float>> original;
  for (const PadChannel& channel : instance->engine.pads) original.push_back(channel.sample.left);
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    for (int pad = 0; pad < kPadCount; ++pad) ASSERT_TRUE(resetPadEdits(instance->engine, pad));
    allocation_hooks::failing = n;
    int changed = 0;
    EXPECT_NO_THROW(changed = restorePadEdits(instance->engine, pads));
    const bool failureHit = allocation_hooks::failing.exchange(0) == 0;
    int restored = 0;
    for (int pad = 0; pad < kPadCount; ++pad) {
      const PadSample& sample = instance->engine.pads[pad].sample;
      if (sample.editCount == 0) {
        EXPECT_EQ(sample.left, original[pad]) << "pad " << pad;
        continue;
      }
      ++restored;
      EXPECT_EQ(sample.editCount, 3) << "pad " << pad;
      EXPECT_EQ(sample.left, expected->engine.pads[pad].sample.left) << "pad " << pad;
      EXPECT_EQ(sample.right, expected->engine.pads[pad].sample.right) << "pad " << pad;
    }
    EXPECT_EQ(restored, changed);
    if (!failureHit) {
      EXPECT_EQ(changed, kPadCount);
      break;  // the restore made fewer than n allocations: every one has failed once
    }
  }
}

// A project's kit change, its chains replayed as the sounds are made, out of memory anywhere:
// every pad's working sound is its pristine one with its chain applied, the chain the project's or
// none. (A sound that could not be made leaves the pads after it on another stretch of the noise, as
// any kit change does.)
TEST(InstanceMemory, AKitChangeWithEditsThatRunsOutOfMemoryLeavesEveryPadWhole) {
  struct InstanceDeleter {
    void operator()(PluginInstance* instance) const { destroyInstance(instance); }
  };
  using InstancePtr = std::unique_ptr<PluginInstance, InstanceDeleter>;
  const SampleEdit chain[] = {{kEditRing, 0, 0.5f, 0.0f}, {kEditSub, 0, 0.5f, 0.0f}, {kEditReverse, 0, 0.0f, 0.0f}};
  InstancePtr instance(createInstance(nullptr)), expected(createInstance(nullptr));
  std::string project, factory;
  buildStateChunk(*instance, factory);
  selectKit(*expected, 12);
  for (int pad = 0; pad < kPadCount; ++pad)
    for (const SampleEdit& edit : chain) ASSERT_TRUE(pushPadEdit(expected->engine, pad, edit));
  buildStateChunk(*expected, project);
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(applyStateChunk(*instance, factory.data(), factory.size()));
    allocation_hooks::failing = n;
    EXPECT_NO_THROW(applyStateChunk(*instance, project.data(), project.size()));
    const bool failureHit = allocation_hooks::failing.exchange(0) == 0;
    int whole = 0;
    for (int pad = 0; pad < kPadCount; ++pad) {
      SCOPED_TRACE(pad);
      const PadSample& sample = instance->engine.pads[pad].sample;
      ASSERT_TRUE(sample.editCount == 0 || sample.editCount == 3);
      std::vector<float> left = sample.pristineLeft, right = sample.pristineRight;
      for (int i = 0; i < sample.editCount; ++i) applySampleEdit(left, right, sample.sampleRate, chain[i]);
      EXPECT_EQ(sample.left, left);
      EXPECT_EQ(sample.right, right);
      const PadSample& saved = expected->engine.pads[pad].sample;
      whole += sample.editCount == 3 && sample.left == saved.left && sample.pristineLeft == saved.pristineLeft;
    }
    if (!failureHit) {
      EXPECT_EQ(whole, kPadCount);
      break;  // the restore made fewer than n allocations: every one has failed once
    }
  }
}

}  // namespace

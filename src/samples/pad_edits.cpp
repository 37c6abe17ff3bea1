#include "samples/pad_edits.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "engine/pad_edit_guard.h"
#include "resilience/shield_guard.h"
#include "samples/edit_sines.h"
#include "samples/sample_edits.h"

namespace {

// The restore's threads, the caller's included: sixteen chains, the longest a sixth of them all.
constexpr int kReplayThreads = 6;

struct EditChain {
  SampleEdit edits[kMaxSampleEdits] = {};
  int count = 0;
};

struct WorkingBuffers {
  std::vector<float> left;
  std::vector<float> right;
};

bool isPad(int pad) { return pad >= 0 && pad < kPadCount; }

EditChain chainOf(const PadSample& sample) {
  EditChain chain;
  chain.count = std::clamp(sample.editCount, 0, kMaxSampleEdits);
  std::copy_n(sample.editList, chain.count, chain.edits);
  return chain;
}

std::size_t framesOf(const PadSample& sample) {
  return std::max(sample.pristineLeft.size(), sample.pristineRight.size());
}

void requireCarriers(CarrierSines& carriers, const PadSample& sample, const EditChain& chain) {
  for (int i = 0; i < chain.count; ++i)
    requireCarrierSines(carriers, chain.edits[i], sample.sampleRate, framesOf(sample));
}

// The pristine buffers with the chain applied; `carriers` holds what the chain requires once
// `carriersReady` has returned, which is called before the first record that reads them.
template <typename CarriersReady>
WorkingBuffers replayWith(const PadSample& sample, const EditChain& chain, const CarrierSines& carriers,
                          CarriersReady carriersReady, ResynthSines& resynth) {
  WorkingBuffers working{sample.pristineLeft, sample.pristineRight};
  const SampleEdit* const end = chain.edits + chain.count;
  const SampleEdit* const reading = std::find_if(chain.edits, end, takesCarrierSines);
  applySampleEdits(working.left, working.right, sample.sampleRate, chain.edits, static_cast<int>(reading - chain.edits),
                   carriers, resynth);
  if (reading == end) return working;
  carriersReady();
  applySampleEdits(working.left, working.right, sample.sampleRate, reading, static_cast<int>(end - reading), carriers,
                   resynth);
  return working;
}

WorkingBuffers replay(const PadSample& sample, const EditChain& chain) {
  CarrierSines carriers;
  requireCarriers(carriers, sample, chain);
  carriers.prepare();
  for (int part = 0; part < carriers.partCount(); ++part) carriers.fillPart(part);
  ResynthSines resynth;
  return replayWith(sample, chain, carriers, [] {}, resynth);
}

// The swap under the guard; the old buffers leave in `working`, to be freed after it.
bool commit(Engine& engine, int pad, std::unique_lock<std::mutex> held, WorkingBuffers& working,
            const EditChain& chain) {
  PadEditGuard guard(engine, pad, std::move(held));
  if (!guard.acquired()) return false;
  PadChannel& channel = engine.pads[pad];
  channel.playing.store(false);
  channel.pendingTrigger.store(false);
  channel.sample.left.swap(working.left);
  channel.sample.right.swap(working.right);
  std::copy_n(chain.edits, chain.count, channel.sample.editList);
  channel.sample.editCount = chain.count;
  return true;
}

// Runs `build` (which fills the chain and the buffers from the pad's sample) under sampleMutex,
// then commits. Allocation failures refuse the operation like any other refusal.
template <typename Build>
bool changePadEdits(Engine& engine, int pad, Build build) {
  if (!isPad(pad)) return false;
  try {
    std::unique_lock<std::mutex> lock;
    if (!lockSampleMutex(engine, lock)) return false;
    EditChain chain;
    WorkingBuffers working;
    if (!build(engine.pads[pad].sample, chain, working)) return false;
    return commit(engine, pad, std::move(lock), working, chain);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// task(index, thread) for every index below `count`, on up to kReplayThreads threads with the
// caller's floating-point mode; a thread that cannot start leaves its share to the others. `task`
// must not throw.
template <typename Task>
void runConcurrently(int count, Task task) {
  std::atomic<int> next{0};
  const unsigned int floatingPointMode = _mm_getcsr();
  auto work = [&](int thread) {
    for (int index = next.fetch_add(1); index < count; index = next.fetch_add(1)) task(index, thread);
  };
  const int cores = static_cast<int>(std::thread::hardware_concurrency());  // 0 when unknown
  const int helpers = std::min({kReplayThreads - 1, count - 1, cores - 1});
  std::thread started[kReplayThreads - 1];
  int running = 0;
  for (; running < helpers; ++running) {
    try {
      started[running] = std::thread([&work, floatingPointMode, thread = running + 1] {
        _mm_setcsr(floatingPointMode);
        work(thread);
      });
    } catch (...) {  // no thread (system_error) or no memory for its state (bad_alloc)
      break;
    }
  }
  work(0);
  for (int i = 0; i < running; ++i) started[i].join();
}

struct RestoreJob {
  int pad = 0;
  EditChain chain;
  std::uint32_t generation = 0;  // the pad's, when the result was computed from it
  bool computed = false;
  WorkingBuffers working;
};

std::vector<RestoreJob> restoreJobs(Engine& engine, const PadEditRecords (&pads)[kPadCount]) {
  std::vector<RestoreJob> jobs;
  for (int pad = 0; pad < kPadCount; ++pad) {
    const PadEditRecords& records = pads[pad];
    if (!records.present) continue;
    RestoreJob job;
    job.pad = pad;
    for (int i = 0; i < records.count && job.chain.count < kMaxSampleEdits; ++i)
      if (isSampleEditRecord(records.edits[i])) job.chain.edits[job.chain.count++] = records.edits[i];
    // Without edits the working buffers are the pristine ones already.
    if (job.chain.count == 0 && engine.pads[pad].sample.editCount == 0) continue;
    job.generation = engine.pads[pad].sampleGeneration.load();
    jobs.push_back(job);
  }
  return jobs;
}

// Thrown to a thread waiting for carriers that a faulted thread will never finish.
struct CarriersAbandoned {};

// One job's replay as the shield runs it.
template <typename CarriersReady>
struct ShieldedReplay {
  RestoreJob& job;
  const PadSample& sample;
  const CarrierSines& carriers;
  CarriersReady& carriersReady;
  ResynthSines& resynth;
  bool threw = false;
  void run() {
    job.working = replayWith(sample, job.chain, carriers, carriersReady, resynth);
    job.computed = true;
  }
};

// Every job's result from the pads as they stand; sampleMutex is held throughout by the caller.
void computeJobs(const Engine& engine, std::vector<RestoreJob>& jobs) {
  CarrierSines carriers;
  for (const RestoreJob& job : jobs) requireCarriers(carriers, engine.pads[job.pad].sample, job.chain);
  carriers.prepare();
  // The longest sounds first, so that no thread is left with one at the end.
  std::vector<RestoreJob*> order;
  for (RestoreJob& job : jobs) order.push_back(&job);
  std::stable_sort(order.begin(), order.end(), [&engine](const RestoreJob* a, const RestoreJob* b) {
    return framesOf(engine.pads[a->pad].sample) > framesOf(engine.pads[b->pad].sample);
  });
  // The carriers are filled by the threads whose chains come to read them first, each taking
  // the parts nobody has taken yet, then waiting for those still being filled.
  const int parts = carriers.partCount();
  std::atomic<int> nextPart{0}, filled{0};
  std::atomic<bool> abandoned{false};
  auto carriersReady = [&] {
    for (int part = nextPart.fetch_add(1); part < parts; part = nextPart.fetch_add(1)) {
      carriers.fillPart(part);
      filled.fetch_add(1);
    }
    while (filled.load() < parts) {
      if (abandoned.load()) throw CarriersAbandoned{};
      std::this_thread::yield();
    }
  };
  ResynthSines resynth[kReplayThreads];
  runConcurrently(static_cast<int>(order.size()), [&](int index, int thread) {
    RestoreJob& job = *order[static_cast<std::size_t>(index)];
    // The helper threads run outside the host's shield: a fault, or memory running out, leaves
    // the job to be computed again alone on the caller's thread, inside it.
    ShieldedReplay<decltype(carriersReady)> replay{job, engine.pads[job.pad].sample, carriers, carriersReady,
                                                   resynth[thread]};
    ShieldFault fault;
    if (!runShielded(replay, fault)) abandoned.store(true);
  });
}

}  // namespace

bool pushPadEdit(Engine& engine, int pad, const SampleEdit& edit) {
  if (!isSampleEditRecord(edit)) return false;
  return changePadEdits(engine, pad, [&edit](const PadSample& sample, EditChain& chain, WorkingBuffers& working) {
    chain = chainOf(sample);
    if (chain.count >= kMaxSampleEdits) return false;
    chain.edits[chain.count++] = edit;
    working = WorkingBuffers{sample.left, sample.right};
    applySampleEdit(working.left, working.right, sample.sampleRate, edit);
    return true;
  });
}

bool undoPadEdit(Engine& engine, int pad) {
  return changePadEdits(engine, pad, [](const PadSample& sample, EditChain& chain, WorkingBuffers& working) {
    chain = chainOf(sample);
    if (chain.count == 0) return false;
    --chain.count;
    working = replay(sample, chain);
    return true;
  });
}

bool resetPadEdits(Engine& engine, int pad) {
  return changePadEdits(engine, pad, [](const PadSample& sample, EditChain& chain, WorkingBuffers& working) {
    chain.count = 0;
    working = replay(sample, chain);
    return true;
  });
}

int restorePadEdits(Engine& engine, const PadEditRecords (&pads)[kPadCount]) {
  int changed = 0;
  try {
    std::unique_lock<std::mutex> lock;
    if (!lockSampleMutex(engine, lock)) return 0;
    std::vector<RestoreJob> jobs = restoreJobs(engine, pads);
    computeJobs(engine, jobs);
    for (RestoreJob& job : jobs) {
      if (!lock.owns_lock() && !lockSampleMutex(engine, lock)) break;
      const PadSample& sample = engine.pads[job.pad].sample;
      if (!job.computed || engine.pads[job.pad].sampleGeneration.load() != job.generation) {
        if (job.chain.count == 0 && sample.editCount == 0) continue;
        try {
          job.working = replay(sample, job.chain);
        } catch (const std::bad_alloc&) {
          continue;
        }
      }
      if (commit(engine, job.pad, std::move(lock), job.working, job.chain)) ++changed;
    }
  } catch (const std::bad_alloc&) {
    // Before any pad changed: the restore is refused.
  }
  return changed;
}

int copyPadEdits(Engine& engine, int pad, SampleEdit (&edits)[kMaxSampleEdits]) {
  if (!isPad(pad)) return 0;
  std::unique_lock<std::mutex> lock;
  // Without the mutex only after a fault, whose holder runs no more: the list is read as it stands
  // rather than lost from the saved state.
  lockSampleMutex(engine, lock);
  const EditChain chain = chainOf(engine.pads[pad].sample);
  std::copy_n(chain.edits, chain.count, edits);
  return chain.count;
}

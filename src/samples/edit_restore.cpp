#include "samples/edit_restore.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

#include "engine/pad_edit_guard.h"
#include "resilience/shield_guard.h"
#include "samples/edit_chain.h"
#include "samples/edit_sines.h"
#include "samples/sample_edits.h"

using namespace edit_chain;

namespace {

// The restore's threads, the caller's included: sixteen chains, the longest a sixth of them all.
constexpr int kReplayThreads = 6;
// A thread is started for this many frames times records at least, a few hundred microseconds of
// replay: below that, starting it costs more than it saves.
constexpr std::size_t kFrameEditsPerHelper = std::size_t{1} << 17;

// The helpers worth starting for chains of `frameEdits` in all, at most `jobs` of them.
int helpersFor(std::size_t frameEdits, int jobs) {
  const std::size_t worth = frameEdits / kFrameEditsPerHelper;
  return jobs <= 0 ? 0 : static_cast<int>(std::min(worth, static_cast<std::size_t>(jobs)));
}

// task(index, thread) for every index below `count`, on the caller's thread and up to `helpers`
// others (at most kReplayThreads - 1) with the caller's floating-point mode; the caller runs
// callerFirst() before it joins in. A thread that cannot start leaves its share to the others.
// Neither `task` nor `callerFirst` may throw.
template <typename Task, typename CallerFirst>
void runConcurrently(int count, int helpers, Task task, CallerFirst callerFirst) {
  std::atomic<int> next{0};
  const unsigned int floatingPointMode = _mm_getcsr();
  auto work = [&](int thread) {
    for (int index = next.fetch_add(1); index < count; index = next.fetch_add(1)) task(index, thread);
  };
  const int cores = static_cast<int>(std::thread::hardware_concurrency());  // 0 when unknown
  helpers = std::min({kReplayThreads - 1, helpers, cores - 1});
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
  callerFirst();
  work(0);
  for (int i = 0; i < running; ++i) started[i].join();
}

struct RestoreJob {
  int pad = 0;
  EditChain chain;
  PristineSound source;
  std::uint32_t generation = 0;  // the pad's, when the result was computed from it
  bool computed = false;
  bool copied = false;  // `working` holds the source's copy to replay over, not yet made
  WorkingBuffers working;
};

// The records isSampleEditRecord accepts, at most a chain's worth.
EditChain listedChain(const PadEditRecords& records) {
  EditChain chain;
  for (int i = 0; i < records.count && chain.count < kMaxSampleEdits; ++i)
    if (isSampleEditRecord(records.edits[i])) chain.edits[chain.count++] = records.edits[i];
  return chain;
}

RestoreJob jobFor(int pad, const PadEditRecords& records) {
  RestoreJob job;
  job.pad = pad;
  job.chain = listedChain(records);
  return job;
}

std::vector<RestoreJob> restoreJobs(Engine& engine, const PadEditRecords (&pads)[kPadCount]) {
  std::vector<RestoreJob> jobs;
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (!pads[pad].present) continue;
    const PadSample& sample = engine.pads[pad].sample;
    RestoreJob job = jobFor(pad, pads[pad]);
    // The working buffers are the chain's replay already.
    if (sameChain(job.chain, chainOf(sample))) continue;
    job.source = pristineOf(sample);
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
  const CarrierSines& carriers;
  CarriersReady& carriersReady;
  ResynthSines& resynth;
  bool threw = false;
  void run() {
    if (!job.copied) job.working = WorkingBuffers{*job.source.left, *job.source.right};
    applyChain(job.working, job.source.sampleRate, job.chain, carriers, carriersReady, resynth);
    job.computed = true;
  }
};

// The jobs in `order` replayed, first to last, on the caller's thread and up to `helpers` others:
// `ready(job)` comes before each (it may wait; false leaves the job uncomputed) and callerFirst()
// runs on the caller's thread before it joins in. `carriers` holds what every chain requires.
template <typename Ready, typename CallerFirst>
void replayJobs(const std::vector<RestoreJob*>& order, int helpers, CarrierSines& carriers, Ready ready,
                CallerFirst callerFirst) {
  carriers.prepare();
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
  runConcurrently(
      static_cast<int>(order.size()), helpers,
      [&](int index, int thread) {
        RestoreJob& job = *order[static_cast<std::size_t>(index)];
        if (!ready(job)) return;
        // The helper threads run outside the host's shield: a fault, or memory running out, leaves
        // the job to be computed again alone on the caller's thread, inside it.
        ShieldedReplay<decltype(carriersReady)> replay{job, carriers, carriersReady, resynth[thread]};
        ShieldFault fault;
        if (runShielded(replay, fault)) return;
        if (fault.code == kStackOverflowCode) restoreStackGuard();
        abandoned.store(true);
      },
      callerFirst);
}

// Every job's result from the pads as they stand; sampleMutex is held throughout by the caller.
void computeJobs(std::vector<RestoreJob>& jobs) {
  CarrierSines carriers;
  std::size_t frameEdits = 0;
  for (const RestoreJob& job : jobs) {
    requireCarriers(carriers, job.source.sampleRate, job.source.frames(), job.chain);
    frameEdits += job.source.frames() * static_cast<std::size_t>(job.chain.count);
  }
  // The longest sounds first, so that no thread is left with one at the end.
  std::vector<RestoreJob*> order;
  for (RestoreJob& job : jobs) order.push_back(&job);
  std::stable_sort(order.begin(), order.end(),
                   [](const RestoreJob* a, const RestoreJob* b) { return a->source.frames() > b->source.frames(); });
  const int helpers = helpersFor(frameEdits, static_cast<int>(order.size()) - 1);
  replayJobs(order, helpers, carriers, [](RestoreJob&) { return true; }, [] {});
}

// The caller's part of a kit change with edits: the sounds, made in `order`, each announced to the
// threads waiting to replay its chain as soon as it is there.
struct ShieldedMaking {
  PadSoundSource& source;
  const int (&order)[kPadCount];
  std::vector<PreparedSample>& sounds;
  bool (&madeWell)[kPadCount];
  std::atomic<int>& made;  // how many of `order` are made
  bool threw = false;
  void run() {
    for (int position = made.load(); position < kPadCount; ++position) {
      const int pad = order[position];
      madeWell[pad] = source.make(pad, sounds[static_cast<std::size_t>(pad)]);
      made.store(position + 1);
      made.notify_all();
    }
  }
};

// Makes and installs the sounds as installSoundsWithEdits says, as far as it can without a fault;
// the pads left (the one that faulted and those to be made after it) are not `dealtWith`, for the
// caller to make again.
void makeWithEdits(const PadEditRecords (&pads)[kPadCount], PadSoundSource& source, bool (&dealtWith)[kPadCount]) {
  std::vector<PreparedSample> sounds(kPadCount);
  std::vector<RestoreJob> jobs;
  CarrierSines carriers;
  const int sampleRate = source.sampleRate();
  std::size_t frames[kPadCount];
  std::size_t frameEdits[kPadCount] = {};
  std::size_t allFrameEdits = 0;
  for (int pad = 0; pad < kPadCount; ++pad) {
    frames[pad] = source.frames(pad);
    if (!pads[pad].present) continue;
    RestoreJob job = jobFor(pad, pads[pad]);
    if (job.chain.count == 0) continue;
    requireCarriers(carriers, sampleRate, frames[pad], job.chain);
    frameEdits[pad] = frames[pad] * static_cast<std::size_t>(job.chain.count);
    allFrameEdits += frameEdits[pad];
    jobs.push_back(job);
  }
  // The longest replays first, so that none is left to run on after the last sound is made; the
  // sounds come in the same order.
  int order[kPadCount];
  std::iota(std::begin(order), std::end(order), 0);
  std::stable_sort(std::begin(order), std::end(order), [&](int a, int b) { return frameEdits[a] > frameEdits[b]; });
  int positionOf[kPadCount];
  for (int position = 0; position < kPadCount; ++position) positionOf[order[position]] = position;
  RestoreJob* jobOf[kPadCount] = {};
  for (RestoreJob& job : jobs) jobOf[job.pad] = &job;
  std::vector<RestoreJob*> jobOrder;
  for (int pad : order)
    if (jobOf[pad]) jobOrder.push_back(jobOf[pad]);
  bool madeWell[kPadCount] = {};
  std::atomic<int> made{0};
  int faultedAt = kPadCount;
  // A chain is replayed over the sound it was required for: a sound of another rate or length
  // (it could only come from a source that broke its word) is left for restorePadEdits. The
  // sound's working copy is replayed over in place.
  auto soundMade = [&](RestoreJob& job) {
    for (int seen = made.load(); seen <= positionOf[job.pad]; seen = made.load()) made.wait(seen);
    PreparedSample& sound = sounds[static_cast<std::size_t>(job.pad)];
    job.source = {&sound.pristineLeft, &sound.pristineRight, sound.sampleRate};
    if (!madeWell[job.pad] || sound.sampleRate != sampleRate || job.source.frames() > frames[job.pad]) return false;
    job.working.left.swap(sound.left);
    job.working.right.swap(sound.right);
    job.copied = true;
    return true;
  };
  auto makeSounds = [&] {
    ShieldedMaking making{source, order, sounds, madeWell, made};
    ShieldFault fault;
    if (runShielded(making, fault)) return;
    if (fault.code == kStackOverflowCode) restoreStackGuard();
    faultedAt = made.load();
    made.store(kPadCount);  // nobody waits for a sound that will not come
    made.notify_all();
  };
  // The caller makes the sounds meanwhile, so every job may have a helper of its own.
  replayJobs(jobOrder, helpersFor(allFrameEdits, static_cast<int>(jobOrder.size())), carriers, soundMade, makeSounds);
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (positionOf[pad] >= faultedAt) continue;
    if (!madeWell[pad]) {
      dealtWith[pad] = true;  // it keeps the sound it has
      continue;
    }
    PreparedSample& sound = sounds[static_cast<std::size_t>(pad)];
    RestoreJob* job = jobOf[pad];
    if (job && job->computed) {
      sound.left.swap(job->working.left);
      sound.right.swap(job->working.right);
      std::copy_n(job->chain.edits, job->chain.count, sound.editList);
      sound.editCount = job->chain.count;
    } else if (job && job->copied) {
      // Its copy went to a replay that did not finish: back to the pristine frames, in its own room.
      job->working.left.assign(sound.pristineLeft.begin(), sound.pristineLeft.end());
      job->working.right.assign(sound.pristineRight.begin(), sound.pristineRight.end());
      sound.left.swap(job->working.left);
      sound.right.swap(job->working.right);
    }
    source.install(pad, sound);
    dealtWith[pad] = true;
  }
}

}  // namespace

int restorePadEdits(Engine& engine, const PadEditRecords (&pads)[kPadCount]) {
  int changed = 0;
  try {
    std::unique_lock<std::mutex> lock;
    if (!lockSampleMutex(engine, lock)) return 0;
    std::vector<RestoreJob> jobs = restoreJobs(engine, pads);
    computeJobs(jobs);
    for (RestoreJob& job : jobs) {
      if (!lock.owns_lock() && !lockSampleMutex(engine, lock)) break;
      const PadSample& sample = engine.pads[job.pad].sample;
      if (!job.computed || engine.pads[job.pad].sampleGeneration.load() != job.generation) {
        if (sameChain(job.chain, chainOf(sample))) continue;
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

void installSoundsWithEdits(const PadEditRecords (&pads)[kPadCount], PadSoundSource& source) {
  bool dealtWith[kPadCount] = {};
  try {
    makeWithEdits(pads, source, dealtWith);
  } catch (const std::bad_alloc&) {
    // No room to work in: the pads not yet installed are made as a plain kit change makes them.
  }
  // A fault here is the host shield's, as in any kit change.
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (dealtWith[pad]) continue;
    PreparedSample sound;
    if (source.make(pad, sound)) source.install(pad, sound);
  }
}

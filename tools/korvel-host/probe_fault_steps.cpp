// Probe steps that fault on purpose, as a careless host would: a bad pointer where the plug-in
// expects a buffer, a host stack that runs out inside a call, two threads at once. The
// plug-in must survive each and answer 0; without a shield in the binary the host dies.
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host_callback.h"
#include "probe_steps.h"

namespace {

// Inside the first page, which no process maps.
void* const kBadPointer = reinterpret_cast<void*>(0x10);

struct Request {
  VstInt32 opcode = 0;
  VstInt32 index = 0;
};

bool parseRequest(const ProbeArguments& arguments, size_t first, Request& request) {
  long long opcode = 0, index = 0;
  if (!probeInteger(arguments, first, opcode) ||
      (arguments.size() > first + 1 && !probeInteger(arguments, first + 1, index)))
    return false;
  request = {static_cast<VstInt32>(opcode), static_cast<VstInt32>(index)};
  return true;
}

std::string badPointerStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  Request request;
  if (!parseRequest(arguments, 0, request)) {
    failed = true;
    return {};
  }
  return std::to_string(dispatch(context.plugin, request.opcode, request.index, 0, kBadPointer));
}

// A careless host's time callback: a large frame on whatever stack the audio thread has left.
// Each answer is counted in and out, so a call the plug-in's guard cut short shows.
constexpr size_t kHungryFrameBytes = 32 * 1024;
std::atomic<int> hungryCallsOpen{0};

// A leaf, so its frame is the deepest the callback reaches and the system's stack probe is what
// finds the end of the stack, with the whole frame above it left to report the fault.
__attribute__((noinline)) void touchLargeFrame() {
  volatile char frame[kHungryFrameBytes];
  frame[0] = 0;
  frame[kHungryFrameBytes - 1] = frame[0];
}

VstIntPtr hungryHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
  if (opcode != audioMasterGetTime) return hostCallback(effect, opcode, index, value, ptr, opt);
  hungryCallsOpen.fetch_add(1);
  VstIntPtr answer = hostCallback(effect, opcode, index, value, ptr, opt);
  touchLargeFrame();
  hungryCallsOpen.fetch_sub(1);
  return answer;
}

struct StackDescent {
  AEffect* effect;
  float left[16], right[16];
  bool overflowed = false;
};

// Each level takes a little more host stack than the last and renders a block, so the first
// page never touched before is always the deepest one the time callback reaches: the overflow
// happens inside the plug-in's guarded call, with room above it to report the fault.
__attribute__((noinline)) void descend(StackDescent& descent, int depth) {
  volatile char frame[64];
  frame[0] = static_cast<char>(depth);
  float* outputs[] = {descent.left, descent.right, nullptr};
  descent.effect->processReplacing(descent.effect, nullptr, outputs, 16);
  if (hungryCallsOpen.exchange(0) != 0) {
    descent.overflowed = true;
    return;
  }
  descend(descent, depth + 1);
  descent.left[0] = frame[0];  // keeps the frame alive past the call
}

// COUNT fresh instances, one after another on one new thread: the second overflow finds what the
// first left of the thread's guard page.
std::string exhaustStackStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long count = 0;
  if (!probeInteger(arguments, 0, count) || count < 1 || count > 8) {
    failed = true;
    return {};
  }
  std::string answer;
  std::thread([&] {
    for (long long run = 0; run < count; ++run) {
      StackDescent descent{context.plugin.module.entry(hungryHostCallback), {}, {}};
      if (!descent.effect) break;
      descent.effect->dispatcher(descent.effect, effOpen, 0, 0, nullptr, 0.0f);
      descend(descent, 0);
      descent.effect->dispatcher(descent.effect, effClose, 0, 0, nullptr, 0.0f);
      answer += std::string(run ? " " : "") + (descent.overflowed ? "overflowed" : "none");
    }
  }).join();
  return answer;
}

std::string faultTogetherStep(ProbeContext& context, const ProbeArguments& arguments, bool& failed) {
  long long threads = 0;
  Request request;
  if (!probeInteger(arguments, 0, threads) || threads < 1 || threads > 16 || !parseRequest(arguments, 1, request)) {
    failed = true;
    return {};
  }
  std::vector<VstIntPtr> answers(static_cast<size_t>(threads), -1);
  std::atomic<long long> ready{0};
  std::vector<std::thread> workers;
  for (long long index = 0; index < threads; ++index)
    workers.emplace_back([&, index] {
      ready.fetch_add(1);
      while (ready.load() < threads) std::this_thread::yield();
      answers[static_cast<size_t>(index)] = dispatch(context.plugin, request.opcode, request.index, 0, kBadPointer);
    });
  std::string answer;
  for (size_t index = 0; index < workers.size(); ++index) {
    workers[index].join();
    answer += (index ? " " : "") + std::to_string(answers[index]);
  }
  return answer;
}

const ProbeStep kFaultSteps[] = {
    {"badPointer", "badPointer OPCODE [INDEX]  (ptr 0x10, which no process maps; prints the answer)", badPointerStep},
    {"exhaustStack", "exhaustStack COUNT  (on one new thread, COUNT fresh instances each render on ever deeper "
                     "host stack, with a time callback of a 32 KiB frame, until the plug-in cuts the callback "
                     "short; prints overflowed or none per instance)", exhaustStackStep},
    {"faultTogether", "faultTogether THREADS OPCODE [INDEX]  (each thread makes the request with ptr 0x10 at once; "
                      "prints the answers)", faultTogetherStep},
};

}  // namespace

ProbeStepTable faultProbeSteps() { return {kFaultSteps, std::size(kFaultSteps)}; }

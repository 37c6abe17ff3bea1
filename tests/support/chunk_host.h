// An instance reached through its effect record, with the state chunk and the renders a save and
// reload are judged by.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bit_hash.h"
#include "engine/render_loop.h"
#include "host/effect_record.h"
#include "host/plugin_instance.h"

class ChunkHost {
 public:
  ChunkHost() : instance_(createInstance(nullptr)), effect_(createEffectRecord(*instance_)) {}
  ~ChunkHost() {
    destroyInstance(instance_);
    delete effect_;
  }
  ChunkHost(const ChunkHost&) = delete;
  ChunkHost& operator=(const ChunkHost&) = delete;

  PluginInstance& instance() { return *instance_; }
  AEffect* effect() { return effect_; }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, 0.0f);
  }

  void setSampleRate(float rate) { effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, rate); }

  std::string getChunk() {
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
    EXPECT_GT(size, 0);
    EXPECT_EQ(data, instance_->chunkText.c_str());
    return size > 0 && data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
  }
  // Handed over in a buffer of exactly its length, as a host reading its project file would.
  VstIntPtr setChunk(const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());
    return dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data());
  }

  // Every output's bits over `seconds` with the transport running at 120 BPM.
  std::uint64_t renderHash(double seconds, float* peak = nullptr) {
    constexpr int kBlock = 512;
    std::vector<std::vector<float>> buffers(kMaxOutputs, std::vector<float>(kBlock));
    float* pointers[kMaxOutputs];
    for (int c = 0; c < kMaxOutputs; ++c) pointers[c] = buffers[c].data();
    BitHash hash;
    float loudest = 0.0f;
    for (int done = 0; done < static_cast<int>(seconds * 44100.0); done += kBlock) {
      renderBlock(instance_->engine, pointers, kMaxOutputs, kBlock, BlockTransport{true, 120.0});
      for (const auto& channel : buffers)
        for (float x : channel) {
          hash.add(x);
          loudest = std::max(loudest, std::abs(x));
        }
    }
    if (peak) *peak = loudest;
    return hash.value;
  }

 private:
  PluginInstance* instance_;
  AEffect* effect_;
};

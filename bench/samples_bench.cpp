// Files onto pads: a 16 s section of a 10-minute recording, slicing a 16 s loop at its attacks,
// and scanning a library of 2000 files in 40 folders. The files are written once per run into a
// temporary folder; the first read of the long file comes from the disk, the rest from its cache.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_noise.h"
#include "samples/sample_library.h"
#include "samples/slicing.h"
#include "samples/user_folder_scan.h"
#include "samples/wave_reader.h"
#include "temporary_folder.h"

namespace {

constexpr int kRate = 48000;

void put(std::FILE* file, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

// 24-bit stereo noise whose level swells and falls over the file, so its sections differ.
void writeLongRecording(const std::filesystem::path& path, int seconds) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const auto frames = static_cast<std::uint32_t>(seconds * kRate);
  const std::uint32_t dataBytes = frames * 6;
  std::fputs("RIFF", file);
  put(file, 36 + dataBytes, 4);
  std::fputs("WAVEfmt ", file);
  for (std::uint32_t value : {16u, 1u | 2u << 16, static_cast<std::uint32_t>(kRate), kRate * 6u, 6u | 24u << 16}) put(file, value, 4);
  std::fputs("data", file);
  put(file, dataBytes, 4);
  const std::vector<float> noise = benchNoise(kRate, 7);
  std::vector<unsigned char> second(static_cast<std::size_t>(kRate) * 6);
  for (int s = 0; s < seconds; ++s) {
    const double level = 0.5 + 0.45 * std::sin(s * 0.05);
    for (int i = 0; i < kRate; ++i) {
      const auto code = static_cast<std::uint32_t>(static_cast<std::int32_t>(noise[static_cast<std::size_t>(i)] * level * 8388607.0));
      for (int channel = 0; channel < 2; ++channel)
        for (int b = 0; b < 3; ++b) second[static_cast<std::size_t>(i * 6 + channel * 3 + b)] = static_cast<unsigned char>(code >> (8 * b));
    }
    std::fwrite(second.data(), 1, second.size(), file);
  }
  std::fclose(file);
}

struct BenchFiles {
  TemporaryFolder folder;
  std::filesystem::path longRecording = folder.path() / "ten minutes.wav";
  std::filesystem::path library = folder.path() / "library";
  std::filesystem::path userFolder = folder.path() / "user";
  BenchFiles() {
    writeLongRecording(longRecording, 600);
    for (int category = 0; category < 40; ++category)
      for (int file = 0; file < 50; ++file) {
        const std::string name = std::to_string(category) + "_Category/Sample " + std::to_string(file) + ".wav";
        folder.touch("library/" + name);
        // The user's own folders in four groups: never more than 20 wait to be read.
        folder.touch("user/Group " + std::to_string(category / 10) + "/" + name);
      }
  }
};

BenchFiles& benchFiles() {
  static BenchFiles files;
  return files;
}

void loadSectionOfLongFile(benchmark::State& state) {
  WaveSection section;
  section.startSeconds = state.range(0) < 0 ? -1.0f : static_cast<float>(state.range(0));
  for (auto _ : state) {
    PadSample sample;
    if (loadWaveFile(sample, benchFiles().longRecording, section) != WaveStatus::loaded) state.SkipWithError("no load");
    benchmark::DoNotOptimize(sample.left.data());
  }
  state.SetLabel(section.startSeconds < 0 ? "liveliest 16 s of 10 min, 24-bit stereo 48 kHz" : "16 s from 5:00");
}
BENCHMARK(loadSectionOfLongFile)->Arg(-1)->Arg(300)->Unit(benchmark::kMillisecond);

void sliceLoopAtAttacks(benchmark::State& state) {
  PadSample loop;
  const std::vector<float> noise = benchNoise(16 * kRate, 3);
  for (std::size_t i = 0; i < noise.size(); ++i) {
    // A hit every eighth of a second, decaying.
    const double sinceHit = static_cast<double>(i % (kRate / 8)) / kRate;
    loop.left.push_back(static_cast<float>(noise[i] * std::exp(-40.0 * sinceHit)));
  }
  loop.right = loop.left;
  loop.sampleRate = kRate;
  for (auto _ : state) {
    detectTransients(loop);
    benchmark::DoNotOptimize(loop.slices);
  }
  state.SetLabel("16 s stereo at 48 kHz");
}
BENCHMARK(sliceLoopAtAttacks)->Unit(benchmark::kMillisecond);

void scanLibraryOf2000Files(benchmark::State& state) {
  for (auto _ : state) {
    auto library = std::make_unique<SampleLibrary>();
    scanLibraryRoots(*library, {benchFiles().library});
    if (library->folderList.size() != 2000) state.SkipWithError("not 2000 files");
  }
  state.SetLabel("40 categories of 50 files");
}
BENCHMARK(scanLibraryOf2000Files)->Unit(benchmark::kMillisecond);

void scanUserFolderOf2000Files(benchmark::State& state) {
  for (auto _ : state) {
    auto library = std::make_unique<SampleLibrary>();
    scanUserFolder(*library, benchFiles().userFolder, UserScanLimits{1000, 60000});
    if (library->folderList.size() != 2000) state.SkipWithError("not 2000 files");
  }
  state.SetLabel("a user's folder, 4 groups of 10 folders of 50 files");
}
BENCHMARK(scanUserFolderOf2000Files)->Unit(benchmark::kMillisecond);

}  // namespace

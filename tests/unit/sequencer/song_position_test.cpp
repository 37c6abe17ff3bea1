// The clock under a host that gives its song position: starts anywhere, loops, random block sizes
// and positions that run ahead of or behind the block's tempo.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clock_fixture.h"

namespace {

// A host's transport: the position of each block's first sample, counted from an anchor so that
// no rounding builds up; a loop jumps back to its start where the position reaches its end, the
// block being cut there as hosts cut it.
struct HostSong {
  double tempo = 128.0;
  double rate = 44100.0;
  double startBeats = 0.0;
  double loopStart = 0.0, loopEnd = 0.0;  // quarter notes; no loop while equal
  double drift = 1.0;                     // the position moves this much faster than the tempo says
  int minBlock = 512, maxBlock = 512;
};

class SongPosition : public ClockFixture {
 protected:
  static double samplesPerBeat(const HostSong& song) { return 60.0 * song.rate / song.tempo; }

  std::vector<PadHit> play(const HostSong& song, std::uint32_t samples) {
    std::vector<PadHit> hits;
    double anchor = song.startBeats;
    std::int64_t sinceAnchor = 0;
    std::uint32_t blockRandom = 12345;
    const bool looping = song.loopEnd > song.loopStart;
    for (std::uint32_t done = 0; done < samples;) {
      const double position = anchor + static_cast<double>(sinceAnchor) * song.drift / samplesPerBeat(song);
      blockRandom = blockRandom * 1664525u + 1013904223u;
      const auto span = static_cast<std::uint32_t>(song.maxBlock - song.minBlock + 1);
      std::uint32_t frames = static_cast<std::uint32_t>(song.minBlock) + (blockRandom >> 8) % span;
      if (looping && position < song.loopEnd)
        frames = std::min(
            frames, static_cast<std::uint32_t>(std::ceil((song.loopEnd - position) * samplesPerBeat(song) - 1e-6)));
      frames = std::min(frames, samples - done);
      startClockBlock(instance->engine, BlockTransport{true, song.tempo, true, position}, static_cast<int>(frames));
      const std::vector<PadHit> block = run(frames);
      hits.insert(hits.end(), block.begin(), block.end());
      done += frames;
      sinceAnchor += frames;
      if (looping && position < song.loopEnd &&
          anchor + static_cast<double>(sinceAnchor) / samplesPerBeat(song) >= song.loopEnd - 1e-9) {
        anchor = song.loopStart;
        sinceAnchor = 0;
      }
    }
    return hits;
  }

  // Hits from `from` up to `to`, with their samples counted from `from`.
  static std::vector<PadHit> window(const std::vector<PadHit>& hits, std::uint32_t from, std::uint32_t to) {
    std::vector<PadHit> selected;
    for (PadHit hit : hits)
      if (hit.sample >= from && hit.sample < to) {
        hit.sample -= from;
        selected.push_back(hit);
      }
    return selected;
  }
};

TEST_F(SongPosition, KickOnsetsLandOnTheSampleNearestEachBeatAtEveryRateAndTempo) {
  struct Case {
    double rate, tempo;
  };
  for (const Case c : {Case{44100.0, 128.0}, Case{48000.0, 128.0}, Case{96000.0, 93.7}}) {
    SetUp();
    instance->engine.mix.hostRate = static_cast<float>(c.rate);
    HostSong song;
    song.tempo = c.tempo;
    song.rate = c.rate;
    const double beat = samplesPerBeat(song);
    const std::vector<PadHit> kicks = hitsOf(play(song, static_cast<std::uint32_t>(64 * 4 * beat)), 0);
    ASSERT_EQ(kicks.size(), 64u * 4u);
    for (std::size_t k = 0; k < kicks.size(); ++k)
      ASSERT_LE(std::fabs(kicks[k].sample - static_cast<double>(k) * beat), 0.5 + 1e-6)
          << "beat " << k << " at " << c.rate << " Hz, " << c.tempo << " BPM";
  }
}

TEST_F(SongPosition, StartingAtBarFiveSoundsAsTheSameBarsOfAStraightRender) {
  const HostSong straight;
  const std::vector<PadHit> whole = play(straight, 12 * 82688);  // bars of 82687.5 samples at 128 BPM
  SetUp();
  HostSong fromBarFive;
  fromBarFive.startBeats = 16.0;
  const std::vector<PadHit> started = play(fromBarFive, 8 * 82688);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front().sample, 0u) << "the downbeat of bar 5 sounds on the first sample";
  EXPECT_EQ(started, window(whole, 330750, 330750 + 8 * 82688));
}

TEST_F(SongPosition, RandomBlockSizesPlayTheSameHitsAsFixedBlocks) {
  setSwing(0.6f);
  pattern().lanes[4].bars[0].steps[5].late = 0.3f;
  const std::vector<PadHit> fixed = play(HostSong{}, 16 * 82688);
  SetUp();
  setSwing(0.6f);
  pattern().lanes[4].bars[0].steps[5].late = 0.3f;
  HostSong random;
  random.minBlock = 1;
  random.maxBlock = 4096;
  EXPECT_EQ(play(random, 16 * 82688), fixed);
}

TEST_F(SongPosition, EveryPassOfALoopPlaysTheLoopedBarsOfAStraightRender) {
  const std::vector<PadHit> whole = play(HostSong{}, 5 * 82688);
  SetUp();
  HostSong looped;
  looped.loopStart = 8.0;  // bars 3 and 4: 165375 samples at 128 BPM
  looped.loopEnd = 16.0;
  looped.minBlock = 1;
  looped.maxBlock = 4096;
  const std::vector<PadHit> hits = play(looped, 165375 + 8 * 165375);
  const std::vector<PadHit> bars3and4 = window(whole, 165375, 330750);
  ASSERT_FALSE(bars3and4.empty());
  for (std::uint32_t pass = 0; pass < 8; ++pass)
    EXPECT_EQ(window(hits, 165375 * (pass + 1), 165375 * (pass + 2)), bars3and4) << "pass " << pass + 1;
}

TEST_F(SongPosition, APositionNamesTheStepItLandsOnAndOnlyAStepStartingThereSounds) {
  struct Case {
    double beats;
    int step;                // where the clock stands
    std::uint32_t firstHat;  // sample of the first hat (every step of groove 0 has one)
  };
  // Sixteenths of 5167.97 samples at 128 BPM.
  const Case cases[] = {{16.0, 0, 0},
                        {0.1, 0, 3101},          // 0.15 beat before step 1: a start inside a step waits
                        {0.25 - 1e-7, 1, 0},     // a hair before step 1 counts as its start
                        {-0.5, 14, 0},           // a host's count-in before the song's start
                        {4.0 * 7 + 1.0, 4, 0}};  // bar 8 beat 2
  for (const Case& c : cases) {
    SetUp();
    startClockBlock(instance->engine, BlockTransport{true, 128.0, true, c.beats}, 512);
    EXPECT_EQ(clock().playStep, c.step) << c.beats;
    SetUp();
    HostSong song;
    song.startBeats = c.beats;
    const std::vector<PadHit> hats = hitsOf(play(song, 5200), 4);
    ASSERT_FALSE(hats.empty()) << c.beats;
    EXPECT_EQ(hats.front().sample, c.firstHat) << c.beats;
  }
}

TEST_F(SongPosition, ThePositionNamesTheBarOfTheChainAndEnablingABarWaitsForTheNextBar) {
  for (int bar = 0; bar < kBarCount; ++bar) pattern().barEnabled[bar] = bar == 0 || bar == 2 || bar == 5;
  struct Case {
    double beats;
    int bar;
  };
  for (const Case c : {Case{4.0, 2}, Case{8.0, 5}, Case{12.0, 0}, Case{22.0, 5}}) {
    HostSong song;
    song.startBeats = c.beats;
    startClockBlock(instance->engine, BlockTransport{false, 128.0}, 0);  // stopped, then started there
    play(song, 1);
    EXPECT_EQ(pattern().playingBar, c.bar) << "song bar " << c.beats / 4.0;
    EXPECT_EQ(clock().shownBar, c.bar);
  }
  HostSong song;
  song.startBeats = 4.5;
  startClockBlock(instance->engine, BlockTransport{false, 128.0}, 0);
  play(song, 512);
  pattern().barEnabled[1] = true;  // chain 0, 1, 2, 5: song bar 1 would now name bar 1
  play(song, 512);
  EXPECT_EQ(pattern().playingBar, 2);
}

// A host's tempo ramp moves its position away from what the block's tempo says: steps the clock's
// count had not reached sound late, none sounds twice, and no step is lost.
TEST_F(SongPosition, APositionRunningAheadOrBehindTheTempoPlaysEveryStepOnce) {
  for (double drift : {1.1, 0.9}) {  // up to 455 samples a block, under half a step of 5168
    SetUp();
    for (StepCell& hat : pattern().lanes[4].bars[0].steps) hat.ratchet = 1;
    HostSong song;
    song.drift = drift;
    song.maxBlock = song.minBlock = 4096;
    const std::uint32_t samples = 100 * 4096;
    const std::vector<PadHit> hats = hitsOf(play(song, samples), 4);
    // Step k starts where the host's position reaches k sixteenths.
    const double samplesPerStep = samplesPerBeat(song) / 4.0 / drift;
    ASSERT_EQ(hats.size(), static_cast<std::size_t>(std::ceil(samples / samplesPerStep))) << drift;
    for (std::size_t k = 0; k < hats.size(); ++k)
      ASSERT_LE(std::fabs(hats[k].sample - static_cast<double>(k) * samplesPerStep),
                4096 * std::fabs(1.0 - 1.0 / drift) + 1.0)
          << "drift " << drift << " step " << k;
  }
}

}  // namespace

// The state chunk through the dispatcher: the text a new instance writes, the format's edge cases,
// damaged and hostile texts, and a non-default state that must come back bit for bit.
#include "host/state_chunk.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "chunk_host.h"
#include "comma_locale.h"
#include "engine/eq_addressing.h"
#include "engine/pad_strikes.h"
#include "samples/pad_edits.h"
#include "host/pad_files.h"
#include "host/kit_selection.h"
#include "host/parameters.h"
#include "samples/sample_edits.h"
#include "wave_fixtures.h"

namespace {

const std::string kHeader = "KORVELVESKO_V1:";
const std::string kDefaultEqGroup = "4:80.0,0.00,0.70,1,500.0,0.00,1.40,0,3000.0,0.00,1.40,0,10000.0,0.00,0.70,2,;";

std::size_t countOf(const std::string& text, char c) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), c)); }

// Everything a reader may change, as the writer sees it.
std::string stateOf(ChunkHost& host) { return host.getChunk(); }

// The non-default state of a working session: a kit, a pad stepped to another kit's sound, a dozen
// parameters, EQ bands added, moved and retuned, three sample edits, an edited groove and the
// settings the parameters do not carry.
void makeSession(ChunkHost& host) {
  PluginInstance& instance = host.instance();
  Engine& engine = instance.engine;
  host.dispatch(effSetProgram, 0, 12, nullptr);
  synthesizePad(instance, 7, 40);
  const std::pair<int, float> parameters[] = {
      {kParamMstrVol, 0.7f}, {kParamMagic, 0.35f}, {kParamSwing, 0.2f}, {kParamSCRatio, 0.9f},
      {padParameterIndex(kPadVol, 0), 0.8f}, {padParameterIndex(kPadPan, 1), 0.3f},
      {padParameterIndex(kPadPtch, 4), 0.6f}, {padParameterIndex(kPadCut, 2), 0.7f},
      {padParameterIndex(kPadRes, 2), 0.4f}, {padParameterIndex(kPadDec, 5), 0.5f},
      {padParameterIndex(kPadChok, 6), 0.18749999f}, {padParameterIndex(kPadDuck, 8), 0.9f},
  };
  for (auto [index, value] : parameters) host.effect()->setParameter(host.effect(), index, value);
  addEqBand(engine, -1, 2500.0f, 4.5f, 2.0f);
  setEqGain(engine, 1, 1, 6.25f);
  removeEqBand(engine, 1, 0);  // the later bands move down
  setEqFreq(engine, 2, 1, 1234.567f);
  pushPadEdit(engine, 0, {kEditFold, 0, 0.5f, 0.0f});
  pushPadEdit(engine, 1, {kEditCrush, 8, 2.0f, 0.0f});
  pushPadEdit(engine, 3, {kEditResynth, 1, 0.5f, 0.0f});
  StepCell& cell = writableBar(engine.patterns[0].lanes[3], 0).steps[6];
  cell.velocity = 0.77f;
  cell.ratchet = 3;
  writableBar(engine.patterns[0].lanes[0], 0).steps[0].velocity = 0.0f;
  engine.patterns[0].barEnabled[1] = true;
  for (Lane& lane : engine.patterns[5].lanes) lane.chain = false;
  engine.sequencer.division.repeatDivision = 2;
  engine.noteRepeat.repeatPads[9] = false;
  engine.delay.delayType = 2;
  engine.delay.feedback = 0.6f;
  engine.mix.outputMode = 0;
  instance.editor.eqMaster = true;
}

}  // namespace

TEST(StateChunk, ANewInstanceWritesTheFactoryState) {
  ChunkHost host;
  const std::string text = host.getChunk();
  EXPECT_EQ(text.rfind(kHeader + "0:0.85000,0.00000,0.54000,0.00000,0.00000,0.00000,1.00000,1.00000,", 0), 0u) << text;
  const std::size_t eq = text.find("|EQ2:");
  ASSERT_NE(eq, std::string::npos);
  EXPECT_EQ(countOf(text.substr(0, eq), ','), 292u);
  std::string eqSection = "|EQ2:0;";
  for (int group = 0; group < 17; ++group) eqSection += kDefaultEqGroup;
  EXPECT_EQ(text.substr(eq, eqSection.size()), eqSection);
  const std::string rest = "|SFX1:0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0|SEQ1:0,0,3,0,0,1,65535"
                           "|DLY1:0,3,0.42000,1,0.30000,0.50000,0.35000|OUT1:2|KIT1:|SMP1:|PAT1:";
  EXPECT_EQ(text.substr(eq + eqSection.size()), rest);
  // The kit's voices, as the kit sets them: pad 1's Vol is 0.9 / 1.5.
  EXPECT_NE(text.find(",0.59999996,0.59999996,"), std::string::npos);
}

TEST(StateChunk, TheFormatsEdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    VstIntPtr result;
  };
  const Case cases[] = {
      {"kit 400 is ignored, the list is read", kHeader + "400:0.5", 1},
      {"no kit number: nothing is read", kHeader + "x", 1},
      {"a group of count 0", kHeader + "x|EQ2:1;0:;", 1},
      {"band type 9", kHeader + "x|EQ2:0;1:200.0,3.00,2.00,9,;", 1},
      {"a lowercase header", "korvelvesko_v1:0:0.5", 0},
      {"another header", "KORVELVESKO_V2:0:0.5", 0},
      {"the header cut short", "KORVELVESKO_V", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkHost host;
    const std::string before = stateOf(host);
    EXPECT_EQ(host.setChunk(c.text), c.result);
    PluginInstance& instance = host.instance();
    const std::string after = stateOf(host);
    if (c.text == kHeader + "400:0.5") {
      EXPECT_EQ(instance.currentKit, 0);
      EXPECT_EQ(instance.params[0], 0.5f);
      EXPECT_EQ(after.substr(after.find(",")), before.substr(before.find(",")));
    } else if (c.text.find("0:;") != std::string::npos) {
      EXPECT_TRUE(instance.editor.eqMaster.load());
      EXPECT_EQ(getEqBandCount(instance.engine, -1), 1);
      EXPECT_EQ(getEqFreq(instance.engine, -1, 0), 80.0f) << "the band keeps its values";
    } else if (c.text.find(",9,") != std::string::npos) {
      EXPECT_EQ(getEqBandCount(instance.engine, -1), 1);
      EXPECT_EQ(getEqType(instance.engine, -1, 0), EqNotch);
      EXPECT_EQ(getEqFreq(instance.engine, -1, 0), 200.0f);
      EXPECT_EQ(getEqGain(instance.engine, -1, 0), 3.0f);
      EXPECT_EQ(getEqQ(instance.engine, -1, 0), 2.0f);
    } else {
      EXPECT_EQ(after, before);
    }
  }
}

TEST(StateChunk, NullOrEmptyChunksAreRefused) {
  ChunkHost host;
  char text[] = "KORVELVESKO_V1:3:";
  EXPECT_EQ(host.dispatch(effSetChunk, 0, 17, nullptr), 0);
  EXPECT_EQ(host.dispatch(effSetChunk, 0, 0, text), 0);
  EXPECT_EQ(host.dispatch(effSetChunk, 0, -5, text), 0);
  EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, nullptr), 0);
  EXPECT_EQ(host.instance().currentKit, 0);
  EXPECT_FALSE(applyStateChunk(host.instance(), text, 15, ChunkForm::Vault)) << "the vault needs 16 bytes";
  EXPECT_TRUE(applyStateChunk(host.instance(), text, 16, ChunkForm::Vault));
}

TEST(StateChunk, SteppedValuesComeBackOnTheirStep) {
  ChunkHost saved;
  const int chok = padParameterIndex(kPadChok, 0);
  saved.effect()->setParameter(saved.effect(), chok, 0.18749999f);  // choke group 2, just below 3
  saved.effect()->setParameter(saved.effect(), kParamMagic, 0.25f);
  const std::string text = saved.getChunk();
  EXPECT_NE(text.find(",0.18749999,"), std::string::npos) << "0.18750 would read back as group 3";
  EXPECT_NE(text.find("0.85000,0.25000,"), std::string::npos) << "values that survive five decimals keep them";
  ChunkHost loaded;
  ASSERT_EQ(loaded.setChunk(text), 1);
  EXPECT_EQ(loaded.instance().params[chok], 0.18749999f);
  EXPECT_EQ(loaded.instance().engine.pads[0].chokeGroup, 2);
}

TEST(StateChunk, ACommaLocaleChangesNeitherTheTextNorItsReading) {
  ChunkHost host;
  makeSession(host);
  const std::string text = host.getChunk();
  if (!selectCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be installed here";
  EXPECT_EQ(host.getChunk(), text);
  ChunkHost loaded;
  ASSERT_EQ(loaded.setChunk(text), 1);
  EXPECT_EQ(loaded.getChunk(), text);
  std::setlocale(LC_NUMERIC, "C");
}

// A kit, parameters, EQ, edits, a groove and settings: the reloaded instance writes the same text
// and plays the same samples, bit for bit, on every output.
TEST(StateChunk, ASavedSessionReloadsBitIdentically) {
  ChunkHost saved;
  makeSession(saved);
  const std::string text = saved.getChunk();
  ChunkHost loaded;
  ASSERT_EQ(loaded.setChunk(text), 1);
  EXPECT_EQ(loaded.getChunk(), text);
  float peak = 0.0f;
  EXPECT_EQ(loaded.renderHash(4.0, &peak), saved.renderHash(4.0));
  EXPECT_GT(peak, 0.1f);
  EXPECT_EQ(loaded.instance().engine.pads[0].chokeGroup, saved.instance().engine.pads[0].chokeGroup);
  EXPECT_EQ(loaded.instance().engine.pads[4].chokeGroup, 1) << "the hats keep their choke group";
  EXPECT_NE(text.find("|KIT1:7:40,|"), std::string::npos) << "pad 7 keeps its own kit";
  EXPECT_EQ(loaded.instance().engine.pads[7].sample.left, saved.instance().engine.pads[7].sample.left);
}

// Each pad takes the first kit listed for it; pads and kits out of range are skipped.
TEST(StateChunk, PadKitsAreReadWithinTheirRanges) {
  ChunkHost host;
  std::string text = host.getChunk();
  const std::string marker = "|KIT1:";
  text.insert(text.find(marker) + marker.size(), "3:40,3:41,-1:5,16:5,4:320,5:-2,6:7");
  ASSERT_EQ(host.setChunk(text), 1);
  ChunkHost alone;
  synthesizePad(alone.instance(), 3, 40);
  EXPECT_EQ(host.instance().engine.pads[3].sample.left, alone.instance().engine.pads[3].sample.left);
  for (int pad = 0; pad < kPadCount; ++pad) EXPECT_EQ(host.instance().padKit[pad], pad == 3 ? 40 : 0) << pad;
  EXPECT_NE(host.getChunk().find("|KIT1:3:40,|"), std::string::npos);
}

// A session whose sounds were made at 44.1 kHz, then played at another rate: the rate change makes
// the kit's sounds again at it, so the project reopened at that rate (kit made at the rate, in either
// order of rate and chunk) plays the same samples. Settings, edits and a file stay what they were,
// and a pad's sound from another kit is made again as that pad alone.
TEST(StateChunk, ASessionReloadsBitIdenticallyAfterTheRateChanges) {
  for (const float rate : {48000.0f, 96000.0f}) {
    SCOPED_TRACE(rate);
    ChunkHost saved;
    makeSession(saved);
    PluginInstance& instance = saved.instance();
    ASSERT_EQ(loadFileIntoPad(instance, 2, waveFixture("pcm16_stereo.wav"), -1.0f, LoadSlicing::none),
              WaveStatus::loaded);
    ASSERT_TRUE(pushPadEdit(instance.engine, 7, SampleEdit{kEditReverse, 0, 0.0f, 0.0f}));
    const std::string text = saved.getChunk();
    const std::vector<float> file = instance.engine.pads[2].sample.left;
    saved.setSampleRate(rate);
    EXPECT_EQ(saved.getChunk(), text);
    EXPECT_EQ(instance.engine.pads[2].sample.left, file);
    for (const int pad : {0, 7, 15}) EXPECT_EQ(instance.engine.pads[pad].sample.sampleRate, static_cast<int>(rate));
    EXPECT_EQ(instance.engine.pads[0].sample.editCount, 1);

    ChunkHost alone;
    alone.setSampleRate(rate);
    synthesizePad(alone.instance(), 7, 40);
    ASSERT_TRUE(pushPadEdit(alone.instance().engine, 7, SampleEdit{kEditReverse, 0, 0.0f, 0.0f}));
    EXPECT_EQ(instance.engine.pads[7].sample.left, alone.instance().engine.pads[7].sample.left);

    ChunkHost rateFirst, chunkFirst;
    rateFirst.setSampleRate(rate);
    ASSERT_EQ(rateFirst.setChunk(text), 1);
    ASSERT_EQ(chunkFirst.setChunk(text), 1);
    chunkFirst.setSampleRate(rate);
    // The rate once more, as a host sets it when it starts playing: it settles every glide.
    for (ChunkHost* host : {&saved, &rateFirst, &chunkFirst}) host->setSampleRate(rate);
    const std::uint64_t expected = saved.renderHash(3.0);
    float peak = 0.0f;
    EXPECT_EQ(rateFirst.renderHash(3.0, &peak), expected);
    EXPECT_EQ(chunkFirst.renderHash(3.0), expected);
    EXPECT_GT(peak, 0.1f);
  }
}

// A pad's own file comes back with the project, with the edits made on it and its parameters; a file
// gone missing leaves the kit sound and keeps its record for the next save.
TEST(StateChunk, FilesOnPadsComeBackWithTheProject) {
  ChunkHost saved;
  // Loaded as korvel-host loads it: no audition strike, which no project holds.
  ASSERT_EQ(loadFileIntoPad(saved.instance(), 2, waveFixture("pcm16_stereo.wav"), -1.0f, LoadSlicing::none),
            WaveStatus::loaded);
  ASSERT_TRUE(pushPadEdit(saved.instance().engine, 2, SampleEdit{kEditReverse, 0, 0.0f, 0.0f}));
  applyParameter(saved.instance(), padParameterIndex(kPadVol, 2), 0.7f, false);
  const std::string text = saved.getChunk();
  ChunkHost loaded;
  ASSERT_EQ(loaded.setChunk(text), 1);
  EXPECT_EQ(loaded.getChunk(), text);
  EXPECT_EQ(loaded.instance().engine.pads[2].sample.left, saved.instance().engine.pads[2].sample.left);
  VoiceStart hit;
  hit.velocity = 1.0f;
  hit.hostRate = 44100.0f;
  for (ChunkHost* host : {&saved, &loaded}) triggerPad(host->instance().engine, 2, hit, 0.0f, 0.0);
  float peak = 0.0f;
  EXPECT_EQ(loaded.renderHash(2.0, &peak), saved.renderHash(2.0));
  EXPECT_GT(peak, 0.1f);

  std::string moved = text;
  const std::string name = "pcm16_stereo.wav";
  moved.replace(moved.find(name), name.size(), "pcm16_stereX.wav");
  ChunkHost missing;
  ASSERT_EQ(missing.setChunk(moved), 1);
  EXPECT_EQ(missing.instance().engine.pads[2].sample.name.rfind("MISSING: ", 0), 0u);
  EXPECT_NE(missing.getChunk().find("pcm16_stereX.wav"), std::string::npos) << "the path is kept for the next save";
}

TEST(StateChunk, ATextWithoutTheAddedSectionsLeavesWhatItDoesNotHold) {
  ChunkHost saved;
  const std::string factory = saved.getChunk();
  const std::string olderText = factory.substr(0, factory.find("|SEQ1:"));
  ChunkHost host;
  makeSession(host);
  ASSERT_EQ(host.setChunk(olderText), 1);
  Engine& engine = host.instance().engine;
  EXPECT_EQ(engine.patterns[0].lanes[3].bars[0].steps[6].velocity, 0.77f);
  EXPECT_EQ(engine.delay.delayType, 2);
  EXPECT_EQ(engine.mix.outputMode, 0);
  EXPECT_EQ(engine.pads[1].sample.editCount, 0) << "the edit section was there: back to the kit's sound";
  ASSERT_EQ(host.setChunk(olderText + "|PAT1:"), 1);
  EXPECT_EQ(engine.patterns[0].lanes[3].bars[0].steps[6].velocity, 0.0f) << "an empty section is the factory groove";
  EXPECT_TRUE(engine.patterns[5].lanes[0].chain.load());
}

TEST(StateChunk, TheVaultFormIsTheChunkWithoutItsSampleEdits) {
  ChunkHost host;
  makeSession(host);
  const std::string project = host.getChunk();
  std::string vault;
  buildStateChunk(host.instance(), vault, ChunkForm::Vault);
  const std::size_t edits = project.find("|SFX1:");
  const std::size_t after = project.find('|', edits + 1);
  EXPECT_EQ(vault, project.substr(0, edits) + project.substr(after));
  ChunkHost recovered;
  pushPadEdit(recovered.instance().engine, 2, {kEditReverse, 0, 0, 0});
  ASSERT_TRUE(applyStateChunk(recovered.instance(), vault.data(), vault.size(), ChunkForm::Vault));
  EXPECT_EQ(recovered.instance().currentKit, 12);
  EXPECT_EQ(recovered.instance().engine.pads[1].sample.editCount, 0) << "no edits come from the vault";
}

TEST(StateChunk, HostileNumbersNeverReachTheEngine) {
  ChunkHost host;
  PluginInstance& instance = host.instance();
  const std::string text = kHeader + "x|EQ2:0;2:inf,nan,inf,2,1e39,-1e39,0,1,;" +
                           "|SFX1:3,4,0,10000000,0,3,8,nan,0,-3,0,0.5,0/40,1,0,0,0/1,99999999999,0,0,0";
  ASSERT_EQ(host.setChunk(text), 1);
  EXPECT_EQ(getEqFreq(instance.engine, -1, 0), 20000.0f);
  EXPECT_EQ(getEqGain(instance.engine, -1, 0), -18.0f) << "NaN falls to the lower limit";
  EXPECT_EQ(getEqQ(instance.engine, -1, 0), 20.0f);
  EXPECT_EQ(getEqFreq(instance.engine, -1, 1), 500.0f) << "1e39 is no float: the band stays";
  const PadSample& folded = instance.engine.pads[0].sample;
  ASSERT_EQ(folded.editCount, 1) << "the fold of 1e7 is kept, the NaN crush and the type -3 are not";
  EXPECT_EQ(folded.editList[0].amount, 1e7f);
  for (float x : folded.left) ASSERT_TRUE(x >= -1.0f && x <= 1.0f);
  EXPECT_EQ(instance.engine.pads[1].sample.editCount, 1) << "a count of 40 reads what is there";
  EXPECT_EQ(instance.engine.pads[2].sample.editCount, 0) << "a mode beyond int ends the records";
  const std::string params = kHeader + "0:nan,inf,-inf,1e39,";
  ASSERT_EQ(host.setChunk(params), 1);
  EXPECT_EQ(instance.params[0], 0.85f) << "NaN changes nothing";
  EXPECT_EQ(instance.params[1], 1.0f);
  EXPECT_EQ(instance.params[2], 0.0f);
  EXPECT_EQ(instance.params[3], 0.0f) << "no number reads as 0";
  EXPECT_EQ(host.setChunk(kHeader + "99999999999999999999:0.5"), 1);
  EXPECT_EQ(instance.params[0], 0.85f) << "a kit number beyond int is no number";
}

// Every cut of a full text is read within its bytes; what it holds is applied, nothing else.
TEST(StateChunk, CutTextsAreReadWithinTheirLength) {
  ChunkHost saved;
  makeSession(saved);
  const std::string text = saved.getChunk();
  ChunkHost host;
  for (std::size_t length = 15; length < text.size(); length += 331) {
    ASSERT_EQ(host.setChunk(text.substr(0, length)), 1) << length;
    const std::string after = host.getChunk();
    ASSERT_EQ(after.rfind(kHeader, 0), 0u);
  }
  ASSERT_EQ(host.setChunk(text), 1);
  EXPECT_EQ(host.getChunk(), text);
}

// Each field of a step cell is saved on its own, and a factory cell put back is no record at all.
TEST(StateChunk, EveryFieldOfAStepCellIsSaved) {
  using Edit = void (*)(StepCell&);
  const Edit edits[] = {
      [](StepCell& c) { c.velocity = 0.5f; },      [](StepCell& c) { c.ratchet = 4; },
      [](StepCell& c) { c.reverse = true; },       [](StepCell& c) { c.cutoff = -0.25f; },
      [](StepCell& c) { c.resonance = 0.125f; },   [](StepCell& c) { c.pitch = -7.0f; },
      [](StepCell& c) { c.pan = 0.75f; },          [](StepCell& c) { c.gate = 1.5f; },
      [](StepCell& c) { c.late = -0.0f; },         [](StepCell& c) { c.delaySend = 0.3f; },
      [](StepCell& c) { c.delaySendShown = 0.3f; }, [](StepCell& c) { c.muted = true; },
      [](StepCell& c) { c.triplet = true; },
  };
  for (std::size_t field = 0; field < std::size(edits); ++field) {
    SCOPED_TRACE(field);
    ChunkHost saved;
    StepCell& cell = writableBar(saved.instance().engine.patterns[63].lanes[15], 7).steps[15];
    edits[field](cell);
    const std::string text = saved.getChunk();
    EXPECT_NE(text.find("|PAT1:C63,15,7,15,"), std::string::npos) << text.substr(text.find("|PAT1:"));
    ChunkHost loaded;
    StepCell& other = writableBar(loaded.instance().engine.patterns[2].lanes[0], 0).steps[0];
    other.velocity = 0.99f;  // not in the text: back to the factory groove's 0.9
    ASSERT_EQ(loaded.setChunk(text), 1);
    EXPECT_EQ(loaded.getChunk(), text);
    EXPECT_EQ(other.velocity, 0.9f);
  }
  ChunkHost host;
  StepCell& kick = writableBar(host.instance().engine.patterns[0].lanes[0], 0).steps[0];
  kick.velocity = 0.5f;
  kick.velocity = 0.95f;
  const std::string text = host.getChunk();
  EXPECT_EQ(text.substr(text.find("|PAT1:")), "|PAT1:");
}

/*
 * Checks the names and flags fillOutputProperties reports for output pins, after the tests set pad
 * names on the instance directly.
 */
#include "host/output_pins.h"

#include <string>

#include "instance_fixture.h"

namespace {

class OutputPinsTest : public InstanceFixture {
 protected:
  std::pair<std::string, std::string> labels(int index) {
    VstPinProperties properties;
    fillOutputProperties(*instance, index, properties);
    EXPECT_EQ(properties.flags, kVstPinIsActive | kVstPinIsStereo);
    return {properties.label, properties.shortLabel};
  }
};

TEST_F(OutputPinsTest, MasterPairThenOnePairPerPadNamedAfterItsSound) {
  instance->engine.pads[0].sample = PadSample{};  // an empty pad is still named "Empty"
  instance->engine.pads[1].sample.name = "SD: Test Snare";
  instance->engine.pads[2].sample.name.clear();
  struct Case {
    int index;
    const char* label;
    const char* shortLabel;
  };
  // Index / 2 gives the pair and an odd index the right side: 7 is pair 3, outputs 7/8, which
  // belongs to pad 2. Pin 31 is matched only up to the bracket, as its pad keeps the name it
  // already had.
  for (Case c : {Case{0, "Out 1/2 (Master Mix) L", "Out 1/2"}, Case{1, "Out 1/2 (Master Mix) R", "Out 1/2"},
                 Case{3, "Out 3/4 (Empty) R", "3/4"}, Case{4, "Out 5/6 (SD: Test Snare) L", "5/6"},
                 Case{7, "Out 7/8 (Pad 3) R", "7/8"}, Case{31, "Out 31/32 (", "31/32"}}) {
    auto [label, shortLabel] = labels(c.index);
    EXPECT_EQ(label.rfind(c.label, 0), 0u) << c.index << ": " << label;
    EXPECT_EQ(shortLabel, c.shortLabel) << c.index;
  }
}

TEST_F(OutputPinsTest, LongNamesAreCutToTheHostsBuffers) {
  instance->engine.pads[0].sample.name = std::string(200, 'x');
  auto [label, shortLabel] = labels(2);
  // 63 characters and the terminator fill a 64-byte label.
  EXPECT_EQ(label.size(), 63u);
  EXPECT_EQ(label.rfind("Out 3/4 (xxx", 0), 0u);
}

}  // namespace

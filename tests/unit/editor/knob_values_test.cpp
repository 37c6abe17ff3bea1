// Knob value texts: one row per format and edge, each through the knob the panel draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "comma_locale.h"
#include "editor/knob_table.h"

namespace {

// Checks the text shown for a knob's normalized value. A parameter id is looked up in the list
// built for this pad, and the knob found there goes to formatKnobValue, so the table's ranges and
// formats are tested along with the formatter. Pad parameters are numbered as a base plus the pad,
// which makes 22 the volume of pad 2. The remaining tests cover unknown formats, the locale and
// the order of the list.
constexpr int kSelectedPad = 2;

// The knob of the panel showing `id` for pad 2.
KnobSpec knobFor(int id) {
  KnobSpec knobs[kKnobListLength];
  int count = buildKnobList(kSelectedPad, knobs);
  for (int i = 0; i < count; ++i)
    if (knobs[i].id == id) return knobs[i];
  // Records a failure without stopping, so the other rows of the table are still checked.
  ADD_FAILURE() << "no knob for parameter " << id;
  return {};
}

struct ValueCase {
  int id;
  float value;
  const char* text;
};

// Expected to read as the low end of a knob's range: 0% for parameter 2, -36.0 dB for 22.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Some rows pin a curve or a threshold. For 102, 0.5 gives 632 Hz, the geometric middle of 20 and
// 20000. For 214, 0.062 x 16 is 0.992 and still OFF, while 0.0625 x 16 is exactly 1 and gives GRP
// 1. For 2, 1.7 is held to 100%.
const ValueCase kCases[] = {
    {0, 0.85f, "85%"},          {1, 0.004f, "0%"},          {2, 1.0f, "100%"},         {2, 1.7f, "100%"},
    {2, kNaN, "0%"},            {22, 0.857143f, "0.0 dB"},  {22, 1.0f, "+6.0 dB"},     {22, 0.0f, "-36.0 dB"},
    {22, kNaN, "-36.0 dB"},     {38, 0.5f, "C"},            {38, 0.0f, "L100"},        {38, 0.75f, "R50"},
    {54, 0.5f, "0 st"},         {54, 0.75f, "+12 st"},      {54, 0.0f, "-24 st"},      {70, 0.5f, "0 ct"},
    {70, 0.26f, "-48 ct"},      {86, 0.0f, "10 ms"},      {86, 0.5f, "1010 ms"},     {150, 0.0f, "0.1 ms"},
    {150, 0.09f, "8.2 ms"},     {150, 1.0f, "1000 ms"},     {166, 0.0f, "5.0 ms"},     {166, 0.2f, "125 ms"},
    {198, 1.0f, "3005 ms"},     {102, 0.0f, "20 Hz"},       {102, 0.5f, "632 Hz"},     {102, 1.0f, "20.0 kHz"},
    {118, 1.0f, "98%"},         {182, 0.5f, "50%"},         {214, 0.0f, "OFF"},        {214, 0.062f, "OFF"},
    {214, 0.0625f, "GRP 1"},    {214, 1.0f, "GRP 16"},      {246, 0.3f, "30%"},        {13, 0.55f, "-18.0 dB"},
    {13, 1.0f, "0.0 dB"},       {14, 0.0f, "1.0:1"},        {14, 1.0f, "20.0:1"},      {14, 0.263158f, "6.0:1"},
};

TEST(KnobValues, EveryFormatAndItsEdges) {
  for (const ValueCase& row : kCases)
    EXPECT_EQ(formatKnobValue(knobFor(row.id), row.value), row.text) << "parameter " << row.id << " at " << row.value;
}

TEST(KnobValues, AnUnknownFormatReadsAsAnInteger) {
  KnobSpec knob{.id = 0, .format = 42, .min = 0, .max = 10};
  // 0.26 of the range 0 to 10 is 2.6, which must round to 3; cutting it off would give 2.
  EXPECT_EQ(formatKnobValue(knob, 0.26f), "3");
  knob.format = 5;
  EXPECT_EQ(formatKnobValue(knob, 0.26f), "3");
}

TEST(KnobValues, TextsKeepTheirDecimalPointUnderACommaLocale) {
  if (!selectCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be installed here";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  EXPECT_STREQ(probe, "0,5") << "the locale does not use a comma, so this test proves nothing";
  EXPECT_EQ(formatKnobValue(knobFor(22), 1.0f), "+6.0 dB");
  EXPECT_EQ(formatKnobValue(knobFor(14), 0.0f), "1.0:1");
  EXPECT_EQ(formatKnobValue(knobFor(102), 1.0f), "20.0 kHz");
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(KnobList, RibbonFirstThenTheSelectedPadsStrip) {
  KnobSpec knobs[kKnobListLength];
  ASSERT_EQ(buildKnobList(kSelectedPad, knobs), kKnobListLength);
  EXPECT_EQ(knobs[0].id, 1);
  EXPECT_EQ(knobs[2].id, 0);
  EXPECT_TRUE(knobs[2].accent);
  EXPECT_EQ(knobs[3].id, 20 + kSelectedPad);
  EXPECT_STREQ(knobs[3].label, "VOLUME");
  EXPECT_EQ(knobs[8].id, 212 + kSelectedPad);  // CHOKE
  EXPECT_EQ(knobs[16].id, 13);
  EXPECT_EQ(knobs[17].id, 14);
  // A pad index from a chunk or the audio side is held to the pads that exist.
  buildKnobList(99, knobs);
  // 99 is held to pad 15, and -4 below to pad 0, so the volume ids become 35 and 20.
  EXPECT_EQ(knobs[3].id, 20 + 15);
  buildKnobList(-4, knobs);
  EXPECT_EQ(knobs[3].id, 20);
}

}  // namespace

// Numbers typed in display units become normalised values, applied with host notification.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/parameters.h"
#include "hosted_effect.h"

namespace {

// A number as the user types it, in the unit of the parameter, and the stored value it must
// become. Volume is in decibels over a span of 42 from -36 to 6, so -6 gives 30 / 42. Cutoff is
// logarithmic from 20 Hz to 20 kHz: 2000 Hz is two of three decades, so 2/3. Numbers beyond either
// end take the limit.
struct TypedCase {
  int index;
  double typed;
  float normalised;
};

// Puts the pad cases on index 3, so a conversion that worked only for the first pad would fail.
constexpr int pad3(int kind) { return padParameterIndex(kind, 3); }

constexpr TypedCase kTypedCases[] = {
    {kParamMstrVol, 50, 0.5f},     {kParamMstrVol, 150, 1.0f},     {kParamMstrVol, -5, 0.0f},
    {kParamMagic, 25, 0.25f},      {kParamSwing, 54, 0.54f},       {kParamSCThres, -18, 0.55f},
    {kParamSCThres, -50, 0.0f},    {kParamSCThres, 5, 1.0f},       {kParamSCRatio, 0.5, 0.0f},
    {kParamSCRatio, 10.5, 0.5f},   {kParamSCRatio, 25, 1.0f},      {pad3(kPadVol), -6, 30.0f / 42.0f},
    {pad3(kPadVol), 6, 1.0f},      {pad3(kPadVol), -40, 0.0f},     {pad3(kPadPan), -60, 0.2f},
    {pad3(kPadPan), 150, 1.0f},    {pad3(kPadFine), 50, 0.75f},    {pad3(kPadPtch), 12, 0.75f},
    {pad3(kPadPtch), -30, 0.0f},   {pad3(kPadGate), 2500, 1.0f},   {pad3(kPadGate), 5, 0.0f},
    {pad3(kPadGate), 1010, 0.5f},  {pad3(kPadCut), 20000, 1.0f},   {pad3(kPadCut), 2000, 2.0f / 3.0f},
    {pad3(kPadCut), 10, 0.0f},     {pad3(kPadRes), 49, 0.5f},      {pad3(kPadRes), 200, 1.0f},
    {pad3(kPadAtk), 250.1, 0.5f},  {pad3(kPadAtk), 0, 0.0f},       {pad3(kPadDec), 755, 0.5f},
    {pad3(kPadRel), 3005, 1.0f},   {pad3(kPadRel), 9000, 1.0f},    {pad3(kPadSus), 30, 0.3f},
    {pad3(kPadDuck), 65, 0.65f},   {pad3(kPadChok), 15, 0.9375f},  {pad3(kPadChok), 20, 1.0f},
};

}  // namespace

TEST_F(HostedEffectFixture, TypedNumbersBecomeNormalisedValues) {
  for (const TypedCase& c : kTypedCases) {
    recordedAutomation().clear();
    // Starts each case from a value that no case expects, so a call that stores nothing is caught.
    // It also comes after the list is cleared, yet one notification is expected below: setting
    // through the host entry adds none.
    effect->setParameter(effect, c.index, 0.123f);
    EXPECT_TRUE(applyTypedValue(*instance, c.index, c.typed)) << "index " << c.index << " typed " << c.typed;
    EXPECT_NEAR(effect->getParameter(effect, c.index), c.normalised, 1e-6)
        << "index " << c.index << " typed " << c.typed;
    ASSERT_EQ(recordedAutomation().size(), 1u);
    EXPECT_EQ(recordedAutomation()[0].index, c.index);
    // The host is told the normalised value, not the typed number.
    EXPECT_NEAR(recordedAutomation()[0].opt, c.normalised, 1e-6);
  }
}

TEST_F(HostedEffectFixture, TypedVolumeReachesThePad) {
  ASSERT_TRUE(applyTypedValue(*instance, padParameterIndex(kPadVol, 0), -6.0));
  EXPECT_NEAR(instance->params[20], 0.7142857f, 1e-6);
  // The pad's gain is 1.5 times the stored value, about 1.071 here.
  EXPECT_NEAR(instance->engine.pads[0].volume, 1.5 * 30.0 / 42.0, 1e-6);
  ASSERT_TRUE(applyTypedValue(*instance, padParameterIndex(kPadGate, 0), 2500.0));
  EXPECT_EQ(instance->params[84], 1.0f);
  // 2500 ms is cut to the longest gate, 2010 ms, which the engine holds in seconds.
  EXPECT_FLOAT_EQ(instance->engine.pads[0].gate, 2.01f);
}

TEST_F(HostedEffectFixture, ParametersWithoutATypedUnitRefuseNumbers) {
  // Global parameters without typed entry, then the first index past the end and a negative one.
  // Reading those last two gives 0 both times, so the comparison below holds for them as well.
  std::vector<int> refused = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 292, -1};
  for (int kind : {kPadFltM, kPadBus, kPadMute, kPadSolo})
    for (int pad : {0, 15}) refused.push_back(padParameterIndex(kind, pad));
  for (int index : refused) {
    float before = effect->getParameter(effect, index);
    EXPECT_FALSE(applyTypedValue(*instance, index, 5.0)) << "index " << index;
    EXPECT_EQ(effect->getParameter(effect, index), before) << "index " << index;
  }
  EXPECT_TRUE(recordedAutomation().empty());
}

// Infinity is refused here, whereas a finite number that is too large is limited. The value,
// already in place before both calls, must survive them.
TEST_F(HostedEffectFixture, NonFiniteTypedNumbersChangeNothing) {
  const int vol = padParameterIndex(kPadVol, 1);
  float before = instance->params[vol];
  EXPECT_FALSE(applyTypedValue(*instance, vol, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(applyTypedValue(*instance, vol, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(instance->params[vol], before);
  EXPECT_TRUE(recordedAutomation().empty());
}

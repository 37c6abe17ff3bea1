// Names, labels and display texts as a host reads them through the dispatcher.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include "comma_locale.h"
#include "shared/decimal_text.h"
#include "host/parameters.h"
#include "hosted_effect.h"

namespace {

// One expected text. The index counts over all parameters, so 36 is the pan of the first pad, and
// the value is normalised from 0 to 1. Values close to a switch point show where a text changes:
// pan 0.504 is 0.8 percent to the right and still reads C, while 0.506 is 1.2 percent and reads
// +1. Choke 0.99 is 15.84 of 16 and reads 15.
struct DisplayCase {
  int index;
  float value;
  const char* text;
};

// Pad parameters are shown on pad 1 unless the index says otherwise.
constexpr DisplayCase kDisplayCases[] = {
    {kParamMstrVol, 0.85f, "85"},     {kParamMstrVol, 1.0f, "100"},  {kParamMagic, 0.0f, "0"},
    {kParamSwing, 0.54f, "54"},       {kParamPattern, 0.0f, "1"},    {kParamPattern, 0.5f, "9"},
    {kParamPattern, 1.0f, "16"},      {kParamBarPage, 1.0f, "8"},    {kParamChnLen, 0.0f, "1"},
    {kParamChainOn, 1.0f, "ON"},      {kParamChainOn, 0.5f, "OFF"},  {kParamGlblSw, 0.51f, "ON"},
    {kParamRndBar, 0.0f, "OFF"},      {kParamRepDiv, 0.0f, "1/2"},   {kParamRepDiv, 0.5f, "1/16"},
    {kParamRepDiv, 1.0f, "1/256"},    {kParamRepTrip, 1.0f, "ON"},   {kParamRepDot, 0.0f, "OFF"},
    {kParamRepSend, 0.125f, "12"},  // printf rounds an exact half to even
    {kParamSCThres, 0.55f, "-18.0"},  {kParamSCThres, 0.0f, "-40.0"}, {kParamSCThres, 1.0f, "0.0"},
    {kParamSCRatio, 0.5f, "10.5"},    {kParamSCRatio, 0.0f, "1.0"},  {kParamSCRatio, 1.0f, "20.0"},
    {kParamSCAtk, 0.0f, "0.5"},       {kParamSCAtk, 1.0f, "50.5"},   {kParamSCRel, 0.0f, "10"},
    {kParamSCRel, 1.0f, "500"},       {kParamSelPad, 0.0f, "Pad 01"}, {kParamSelPad, 1.0f, "Pad 16"},
    {kParamRsv18, 0.25f, "0.25"},     {kParamRsv19, 1.0f, "1.00"},
    {20, 1.0f, "100"},                {20, 0.9f, "90"},              {35, 0.5f, "50"},
    {36, 0.5f, "C"},                  {36, 0.2f, "-60"},             {36, 0.8f, "+60"},
    {36, 0.504f, "C"},                {36, 0.506f, "+1"},            {52, 0.5f, "+0"},
    {52, 1.0f, "+24"},                {52, 0.0f, "-24"},             {52, 0.51f, "+0"},
    {68, 0.5f, "+0"},                 {68, 0.0f, "-100"},            {68, 1.0f, "+100"},
    {84, 0.5f, "1010"},               {84, 1.0f, "2010"},            {84, 0.0f, "10"},
    {100, 1.0f, "20.0k"},             {100, 0.0f, "20"},             {100, 0.5f, "632"},
    {116, 1.0f, "98"},                {116, 0.5f, "49"},             {132, 0.0f, "LP"},
    {132, 0.5f, "BP"},                {132, 0.7f, "HP"},             {132, 1.0f, "OFF"},
    {148, 0.02f, "0.5"},              {148, 1.0f, "1000.1"},         {164, 0.35f, "372"},
    {164, 1.0f, "3005"},              {180, 0.5f, "50"},             {196, 0.1f, "35"},
    {212, 0.99f, "15"},               {212, 1.0f, "16"},             {212, 0.05f, "OFF"},
    {228, 1.0f, "31/32"},             {228, 0.0f, "1/2"},            {244, 0.65f, "65"},
    {260, 0.5f, "ON"},                {260, 0.51f, "MUTE"},          {276, 0.5f, "OFF"},
    {276, 0.51f, "SOLO"},             {291, 1.0f, "SOLO"},
};

class ParameterTexts : public HostedEffectFixture {
 protected:
  // Sets each value through the effect and asks for the text through the dispatcher, so the text
  // comes from what was stored. The checks are all EXPECT, which lets the table run to its end and
  // returns control to a caller that has a locale to restore.
  void expectDisplayTable() {
    for (const DisplayCase& c : kDisplayCases) {
      effect->setParameter(effect, c.index, c.value);
      std::string text;
      EXPECT_EQ(textRequest(effGetParamDisplay, c.index, text), 1);
      EXPECT_EQ(text, c.text) << "index " << c.index << " value " << c.value;
      EXPECT_TRUE(tailUntouched);
    }
  }
};

}  // namespace

TEST_F(ParameterTexts, DisplaysFollowTheStoredValue) { expectDisplayTable(); }

TEST_F(ParameterTexts, DisplaysKeepTheDecimalPointInACommaLocale) {
  if (!selectCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be installed here";
  char probe[16];
  // Proves that printf really writes a comma under this locale. If it still wrote a point, the
  // table would pass whether or not the display code depends on the locale.
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  EXPECT_STREQ(probe, "0,5") << "the locale does not use a comma, so this test proves nothing";
  expectDisplayTable();
  // The locale belongs to the whole process. Left as it was, it would put commas into the printf
  // output of tests that run later.
  std::setlocale(LC_NUMERIC, "C");
}

TEST_F(ParameterTexts, GlobalNamesAndLabels) {
  struct NameCase {
    int index;
    const char* name;
    const char* label;
  };
  // Covers the global parameters 0 to 19 in index order. The unit is a separate text from the
  // number: index 13 displays -18.0 and its label adds dB.
  const NameCase cases[] = {
      {0, "MstrVol", "%"},  {1, "Magic", "%"},    {2, "Swing", "%"},    {3, "Pattern", ""},  {4, "BarPage", ""},
      {5, "ChnLen", ""},    {6, "ChainOn", ""},   {7, "GlblSw", ""},    {8, "RndBar", ""},   {9, "RepDiv", ""},
      {10, "RepTrip", ""},  {11, "RepDot", ""},   {12, "RepSend", "%"}, {13, "SCThres", "dB"}, {14, "SCRatio", ":1"},
      {15, "SCAtk", "ms"},  {16, "SCRel", "ms"},  {17, "SelPad", ""},   {18, "Rsv18", ""},   {19, "Rsv19", ""},
  };
  for (const NameCase& c : cases) {
    std::string name, label;
    EXPECT_EQ(textRequest(effGetParamName, c.index, name), 1);
    EXPECT_EQ(textRequest(effGetParamLabel, c.index, label), 1);
    EXPECT_EQ(name, c.name) << "index " << c.index;
    EXPECT_EQ(label, c.label) << "index " << c.index;
  }
}

TEST_F(ParameterTexts, PadNamesAndLabelsFollowKindAndPad) {
  // Both arrays run in kind order and are indexed by the kind number, so a new or moved kind has
  // to change here in both.
  const char* kinds[] = {"Vol", "Pan", "Ptch", "Fine", "Gate", "Cut", "Res", "FltM", "Atk",
                         "Dec", "Sus", "Rel",  "Chok", "Bus",  "Duck", "Mute", "Solo"};
  const char* labels[] = {"%", "%", "st", "ct", "ms", "Hz", "%", "", "ms", "ms", "%", "ms", "", "", "%", "", ""};
  for (int kind = 0; kind < kPadParameterKinds; ++kind) {
    // The first pad, the last one with a leading zero and the last of all: P01, P09 and P16.
    for (int pad : {0, 8, 15}) {
      char expected[16];
      std::snprintf(expected, sizeof expected, "P%02d%s", pad + 1, kinds[kind]);
      std::string name, label;
      textRequest(effGetParamName, padParameterIndex(kind, pad), name);
      textRequest(effGetParamLabel, padParameterIndex(kind, pad), label);
      EXPECT_EQ(name, expected);
      EXPECT_EQ(label, labels[kind]) << name;
    }
  }
  // Index 291 is 20 + 16 * 16 + 15, the last kind on the last pad; index 20 is the first kind on
  // the first pad. The literal numbers check the layout without going through padParameterIndex.
  std::string last;
  textRequest(effGetParamName, 291, last);
  EXPECT_EQ(last, "P16Solo");
  std::string first;
  textRequest(effGetParamName, 20, first);
  EXPECT_EQ(first, "P01Vol");
}

// Seven characters and the terminator fill a host buffer of eight bytes. The set drops duplicates,
// so its final size equals the parameter count only if no two names are the same.
TEST_F(ParameterTexts, AllNamesAreDistinctAndFitTheHostBuffer) {
  std::set<std::string> names;
  for (int index = 0; index < kParameterCount; ++index) {
    std::string name;
    textRequest(effGetParamName, index, name);
    EXPECT_FALSE(name.empty()) << index;
    EXPECT_LE(name.size(), 7u) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kParameterCount));
}

TEST_F(ParameterTexts, EveryDisplayFitsSevenCharactersAcrossTheRange) {
  for (int index = 0; index < kParameterCount; ++index) {
    // Steps of 1/200 include both ends and the middle of the range exactly.
    for (int step = 0; step <= 200; ++step) {
      // The buffer is larger than the limit, so a text that is too long shows up as such and is
      // not cut to a passing length.
      char text[32];
      parameterDisplayOf(index, static_cast<float>(step) / 200.0f, text, sizeof text);
      EXPECT_GT(std::string(text).size(), 0u) << index;
      EXPECT_LE(std::string(text).size(), 7u) << index << " shows " << text;
    }
  }
}

// 7.0 counts as 1 and gives the last filter text, -3.0 counts as 0 and gives the first division.
// NaN has no nearer end and shows the text of 0, which for the bus is 1/2.
TEST(ParameterDisplayOf, ValuesOutsideTheRangeShowTheirLimit) {
  char text[8];
  parameterDisplayOf(padParameterIndex(kPadFltM, 0), 7.0f, text, sizeof text);
  EXPECT_STREQ(text, "OFF");
  parameterDisplayOf(kParamRepDiv, -3.0f, text, sizeof text);
  EXPECT_STREQ(text, "1/2");
  parameterDisplayOf(padParameterIndex(kPadBus, 0), std::numeric_limits<float>::quiet_NaN(), text, sizeof text);
  EXPECT_STREQ(text, "1/2");
}

TEST_F(ParameterTexts, IndexesPastTheLastAreRefusedWithoutWriting) {
  for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
    for (VstInt32 index : {292, -1}) {
      // A fresh buffer for each request. Even an empty text would write its terminator over the
      // first mark, so one byte is enough to detect a write.
      char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
      EXPECT_EQ(effect->dispatcher(effect, opcode, index, 0, buffer, 0.0f), 0);
      EXPECT_EQ(buffer[0], '#') << "opcode " << opcode << " index " << index;
    }
    // Index 0 is valid here, so the refusal can come only from the null buffer.
    EXPECT_EQ(effect->dispatcher(effect, opcode, 0, 0, nullptr, 0.0f), 0);
  }
}

// The size counts the terminator: 4 bytes hold Mst, 3 bytes hold the first two characters of
// 20.0k, and 1 byte holds only the terminator.
TEST(ParameterTextCut, ShorterBuffersGetACutTerminatedText) {
  char text[8];
  parameterName(0, text, 4);
  EXPECT_STREQ(text, "Mst");
  parameterName(291, text, 1);
  EXPECT_STREQ(text, "");
  parameterDisplayOf(100, 1.0f, text, 3);
  EXPECT_STREQ(text, "20");
  char wide[32];
  parameterName(padParameterIndex(kPadSolo, 9), wide, sizeof wide);
  EXPECT_STREQ(wide, "P10Solo");
}

TEST(DecimalText, MatchesPrintfInTheCLocale) {
  // Chosen for rounding and signs. With no decimals the exact halves 0.5 and 2.5 go to the even
  // digits 0 and 2, while 1.5 goes to 2. As a double 0.35 lies just below its decimal value, so
  // one decimal gives 0.3. Both -0.0 and -0.3 keep their minus sign as -0.
  const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.25, 0.35, 12.5, -17.9999995, 19999.99, 1e-9, -0.3};
  for (double value : values) {
    for (int decimals : {0, 1, 2, 5}) {
      char expected[64], actual[64], expectedSigned[64], actualSigned[64];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
      std::snprintf(expectedSigned, sizeof expectedSigned, "%+.*f", decimals, value);
      formatFixed(value, decimals, actual, sizeof actual);
      formatSignedFixed(value, decimals, actualSigned, sizeof actualSigned);
      EXPECT_STREQ(actual, expected) << value << " with " << decimals;
      EXPECT_STREQ(actualSigned, expectedSigned) << value << " with " << decimals;
    }
  }
  char cut[4];
  // The result is the number of characters that fitted, 3, and not the 6 of the full text 1234.5
  // that snprintf would return.
  EXPECT_EQ(formatFixed(1234.5, 1, cut, sizeof cut), 3u);
  EXPECT_STREQ(cut, "123");
}

// The meaningful text colours on light and dark backgrounds: exactly the classic colours where
// the background is light, readable ones of the same hue where it is dark.
#include "display/text_colour.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/case_name.h"

// Found by GoogleTest beside Rgb, so a failure shows the colour as #rrggbb.
inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << "#" << std::hex << (c.Red << 16 | c.Green << 8 | c.Blue);
}

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGrey{0x80, 0x80, 0x80};
constexpr Rgb kOlive{0x80, 0x80, 0x00};
constexpr Rgb kMaroon{0x80, 0x00, 0x00};
constexpr Rgb kClassicColours[] = {kBlack, kRed, kGrey, kOlive, kMaroon};

TEST(ContrastRatio, MatchesTheGuidelinesFigures) {
  EXPECT_DOUBLE_EQ(ContrastRatio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(kGrey, kGrey), 1.0);
  EXPECT_NEAR(ContrastRatio(kRed, kWhite), 4.00, 0.005);
  EXPECT_NEAR(ContrastRatio(kGrey, kWhite), 3.95, 0.005);
  EXPECT_NEAR(ContrastRatio(Rgb{0x76, 0x76, 0x76}, kWhite), 4.54, 0.005);
}

struct BackgroundCase {
  const char* Name;
  Rgb Background;
  Rgb SchemeText;
};

// Bases and window backgrounds of the schemes people use, and the edges of the divide.
// clang-format off
constexpr BackgroundCase kLightBackgrounds[] = {
  {"White",            {0xff, 0xff, 0xff}, {0x00, 0x00, 0x00}},
  {"FusionWindow",     {0xef, 0xef, 0xef}, {0x00, 0x00, 0x00}},
  {"LightestGreyOnSide",{0x76, 0x76, 0x76}, {0x00, 0x00, 0x00}},
};
constexpr BackgroundCase kDarkBackgrounds[] = {
  {"DarkerBase",       {0x3d, 0x3d, 0x3d}, {0xff, 0xff, 0xff}},
  {"DarkerWindow",     {0x22, 0x20, 0x20}, {0xff, 0xff, 0xff}},
  {"AdwaitaDarkBase",  {0x2d, 0x2d, 0x2d}, {0xee, 0xee, 0xec}},
  {"AdwaitaDarkWindow",{0x35, 0x35, 0x35}, {0xee, 0xee, 0xec}},
  {"Black",            {0x00, 0x00, 0x00}, {0xff, 0xff, 0xff}},
  {"NavyBlue",         {0x10, 0x18, 0x40}, {0xd0, 0xd0, 0xff}},
};
// clang-format on

class LightBackground : public testing::TestWithParam<BackgroundCase> {};

TEST_P(LightBackground, KeepsEveryClassicColourExactly) {
  const BackgroundCase& c = GetParam();
  ASSERT_TRUE(IsLightBackground(c.Background));
  // Where the classic colour already reads at 3:1 or better it stays, bit for bit.
  for (Rgb classic : kClassicColours) {
    if (ContrastRatio(classic, c.Background) < 3.0) continue;
    EXPECT_EQ(ReadableTextColour(classic, c.Background, c.SchemeText), classic);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, LightBackground, testing::ValuesIn(kLightBackgrounds),
                         CaseName<BackgroundCase>);

TEST(LightBackground, WhiteAndFusionKeepAllFive) {
  for (Rgb background : {kWhite, Rgb{0xef, 0xef, 0xef}}) {
    for (Rgb classic : kClassicColours) {
      EXPECT_EQ(ReadableTextColour(classic, background, kBlack), classic);
    }
  }
}

// A light grey on which red and grey fade: they darken, keeping their hue, until they read.
TEST(LightBackground, DarkensAColourThatFades) {
  const Rgb background{0xc0, 0xc0, 0xc0};
  const Rgb red = ReadableTextColour(kRed, background, kBlack);
  EXPECT_GE(ContrastRatio(red, background), kReadableContrast);
  EXPECT_EQ(red.Green, 0);
  EXPECT_EQ(red.Blue, 0);
  const Rgb grey = ReadableTextColour(kGrey, background, kBlack);
  EXPECT_GE(ContrastRatio(grey, background), kReadableContrast);
  EXPECT_TRUE(grey.Red == grey.Green && grey.Green == grey.Blue);
}

// Where the classic colour is kept and where it darkens, on either side of 3:1: red reads at
// 3.0004:1 on #dfdfdf and stays, at 2.97:1 on #dedede and darkens. Each darkened colour is the
// first of the even steps towards black that reads at 4.5:1, exactly.
struct DarkeningCase {
  const char* Name;
  Rgb Classic, Background, Shown;
};
// clang-format off
constexpr DarkeningCase kDarkeningCases[] = {
  // Name                 Classic  Background          Shown
  {"RedJustAtThreeToOne",  kRed,   {0xdf, 0xdf, 0xdf}, kRed},
  {"RedJustBelow",         kRed,   {0xde, 0xde, 0xde}, {0xc7, 0x00, 0x00}},
  {"RedOnSilver",          kRed,   {0xc0, 0xc0, 0xc0}, {0xa3, 0x00, 0x00}},
  {"GreyOnSilver",         kGrey,  {0xc0, 0xc0, 0xc0}, {0x4e, 0x4e, 0x4e}},
};
// clang-format on

class Darkening : public testing::TestWithParam<DarkeningCase> {};

TEST_P(Darkening, GivesTheFirstReadableStep) {
  const DarkeningCase& c = GetParam();
  ASSERT_TRUE(IsLightBackground(c.Background));
  EXPECT_EQ(ReadableTextColour(c.Classic, c.Background, kBlack), c.Shown);
}

INSTANTIATE_TEST_SUITE_P(LightBackground, Darkening, testing::ValuesIn(kDarkeningCases),
                         CaseName<DarkeningCase>);

class DarkBackground : public testing::TestWithParam<BackgroundCase> {};

TEST_P(DarkBackground, EveryColourReadsAndKeepsItsHue) {
  const BackgroundCase& c = GetParam();
  ASSERT_FALSE(IsLightBackground(c.Background));
  const Rgb result = ReadableTextColour(kBlack, c.Background, c.SchemeText);
  const Rgb error = ReadableTextColour(kRed, c.Background, c.SchemeText);
  const Rgb stale = ReadableTextColour(kGrey, c.Background, c.SchemeText);
  const Rgb olive = ReadableTextColour(kOlive, c.Background, c.SchemeText);
  const Rgb maroon = ReadableTextColour(kMaroon, c.Background, c.SchemeText);
  for (Rgb shown : {result, error, stale, olive, maroon}) {
    EXPECT_GE(ContrastRatio(shown, c.Background), kReadableContrast);
  }
  EXPECT_EQ(result, c.SchemeText);
  // Lightened towards white: red stays pure red over white, grey stays grey, olive keeps
  // equal red and green over less blue, maroon more red than green and blue.
  EXPECT_EQ(error.Red, 255);
  EXPECT_EQ(error.Green, error.Blue);
  EXPECT_LT(error.Green, 255);
  EXPECT_TRUE(stale.Red == stale.Green && stale.Green == stale.Blue);
  EXPECT_EQ(olive.Red, olive.Green);
  EXPECT_LT(olive.Blue, olive.Green);
  EXPECT_GT(maroon.Red, maroon.Green);
  EXPECT_EQ(maroon.Green, maroon.Blue);
  // A stale result still reads dimmer than a fresh one.
  EXPECT_LT(RelativeLuminance(stale), RelativeLuminance(result));
}

INSTANTIATE_TEST_SUITE_P(Schemes, DarkBackground, testing::ValuesIn(kDarkBackgrounds),
                         CaseName<BackgroundCase>);

// Just on the dark side of the divide only white reaches 4.5:1: every role still reads.
TEST(DarkBackground, AtTheDivideEveryColourStillReads) {
  const Rgb background{0x75, 0x75, 0x75};
  ASSERT_FALSE(IsLightBackground(background));
  for (Rgb classic : kClassicColours) {
    EXPECT_GE(ContrastRatio(ReadableTextColour(classic, background, kWhite), background),
              kReadableContrast);
  }
}

// A scheme whose own text colour is too dim for its base: plain text becomes white.
TEST(DarkBackground, PlainTextTooDimBecomesWhite) {
  EXPECT_EQ(ReadableTextColour(kBlack, Rgb{0x3d, 0x3d, 0x3d}, Rgb{0x70, 0x70, 0x70}), kWhite);
}

// A public page's stricter rule: on a light background every colour below 4.5:1 is darkened
// just until it reaches it (the exact first step, so a skipped or extra step shows); what
// already reads stays; on a dark background it is the window's rule.
struct AccessibleCase {
  const char* Name;
  Rgb Classic;
  Rgb Background;
  Rgb Shown;
};
// clang-format off
constexpr AccessibleCase kAccessibleCases[] = {
  {"RedOnWhite",        kRed,    kWhite,             {0xeb, 0x00, 0x00}},
  {"GreyOnWhite",       kGrey,   kWhite,             {0x76, 0x76, 0x76}},
  {"OliveOnPageGrey",   kOlive,  {0xf0, 0xf0, 0xf0}, {0x70, 0x70, 0x00}},
  {"BlackStaysBlack",   kBlack,  kWhite,             kBlack},
  {"MaroonReadsAlready",kMaroon, kWhite,             kMaroon},
};
// clang-format on

class AccessibleColour : public testing::TestWithParam<AccessibleCase> {};

TEST_P(AccessibleColour, DarkensJustToReadableOnLight) {
  const AccessibleCase& c = GetParam();
  const Rgb shown = AccessibleTextColour(c.Classic, c.Background, kBlack);
  EXPECT_EQ(shown, c.Shown);
  EXPECT_GE(ContrastRatio(shown, c.Background), kReadableContrast);
}

INSTANTIATE_TEST_SUITE_P(Page, AccessibleColour, testing::ValuesIn(kAccessibleCases),
                         CaseName<AccessibleCase>);

TEST(AccessibleColour, FollowsTheWindowsRuleOnDark) {
  for (const BackgroundCase& c : kDarkBackgrounds) {
    for (Rgb classic : kClassicColours) {
      EXPECT_EQ(AccessibleTextColour(classic, c.Background, c.SchemeText),
                ReadableTextColour(classic, c.Background, c.SchemeText))
          << c.Name;
    }
  }
}

}  // namespace

// Contrast as the web's accessibility guidelines measure it, and the one rule that keeps the
// windows' meaningful colours readable on dark colour schemes.
#include "display/text_colour.h"

#include <cmath>

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Below this a classic colour on a light background is no longer kept as it is.
constexpr double kClassicMinimumContrast = 3.0;

double LinearChannel(std::uint8_t value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t MixChannel(std::uint8_t from, std::uint8_t to, int step, int steps) {
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * double(step) / steps));
}

// The first of `steps` even steps from `from` towards `to` that reaches kReadableContrast
// against background; `to` itself, the last step, always does for the caller's choice of `to`.
Rgb MixUntilReadable(Rgb from, Rgb to, Rgb background) {
  constexpr int kSteps = 64;
  for (int step = 0; step < kSteps; ++step) {
    const Rgb mixed{MixChannel(from.Red, to.Red, step, kSteps),
                    MixChannel(from.Green, to.Green, step, kSteps),
                    MixChannel(from.Blue, to.Blue, step, kSteps)};
    if (ContrastRatio(mixed, background) >= kReadableContrast) return mixed;
  }
  return to;
}

}  // namespace

double RelativeLuminance(Rgb colour) {
  return 0.2126 * LinearChannel(colour.Red) + 0.7152 * LinearChannel(colour.Green) +
         0.0722 * LinearChannel(colour.Blue);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

bool IsLightBackground(Rgb background) {
  return ContrastRatio(kBlack, background) >= ContrastRatio(kWhite, background);
}

// Black or white reaches at least 4.58:1 on every background of its side of the divide, so
// the mixing always ends readable.
Rgb ReadableTextColour(Rgb classic, Rgb background, Rgb schemeText) {
  if (IsLightBackground(background)) {
    if (ContrastRatio(classic, background) >= kClassicMinimumContrast) return classic;
    return MixUntilReadable(classic, kBlack, background);
  }
  if (classic == kBlack) {
    return ContrastRatio(schemeText, background) >= kReadableContrast ? schemeText : kWhite;
  }
  return MixUntilReadable(classic, kWhite, background);
}

Rgb AccessibleTextColour(Rgb classic, Rgb background, Rgb schemeText) {
  if (IsLightBackground(background)) return MixUntilReadable(classic, kBlack, background);
  return ReadableTextColour(classic, background, schemeText);
}

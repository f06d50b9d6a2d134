// The colours that carry meaning in the windows (a result, an error, a stale result, the help
// text, the maker's address) on whatever background the desktop's colour scheme gives them.
#pragma once

#include <cstdint>

struct Rgb {
  std::uint8_t Red = 0, Green = 0, Blue = 0;
  bool operator==(const Rgb&) const = default;
};

// Relative luminance of an sRGB colour: 0 for black, 1 for white.
double RelativeLuminance(Rgb colour);

// (L1 + 0.05) / (L2 + 0.05), the lighter colour's luminance over the darker one's: 1 to 21.
double ContrastRatio(Rgb a, Rgb b);

// What a text must reach against its background to be read with ease.
inline constexpr double kReadableContrast = 4.5;

// A background on which black reads at least as well as white.
bool IsLightBackground(Rgb background);

// The colour for a text whose colour on the classic light scheme is `classic`, drawn on
// `background`. On a light background the classic colour stays exactly as it is, unless it
// falls below 3:1 there (red on white is 4:1, and that is how the result line has always
// looked); it is then darkened until it reaches kReadableContrast. On a dark background black
// (plain text) becomes the scheme's own text colour `schemeText` (white where that does not
// reach kReadableContrast) and every other colour is lightened towards white, keeping its hue,
// just until it reaches kReadableContrast, so that a stale grey still reads dimmer than a result.
Rgb ReadableTextColour(Rgb classic, Rgb background, Rgb schemeText);

// The stricter rule of a public page, which is held to the web's accessibility guidelines: the
// same as ReadableTextColour on a dark background, but on a light one a classic colour below
// kReadableContrast (red on white) is darkened, keeping its hue, just until it reaches it.
Rgb AccessibleTextColour(Rgb classic, Rgb background, Rgb schemeText);

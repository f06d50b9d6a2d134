// Prints docs/accuracy.md: the largest and the median error of the engine's functions per range,
// measured through Engine::Evaluate against MPFR. With --bounds it prints instead the measured
// rows that tests/fidelity/function_accuracy_test.cpp keeps.
// Usage: accuracy_table [--bounds] [multiplier]   (the multiplier scales every sample count)
#include "testkit/accuracy_cases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "testkit/host_long_double.h"

namespace {

// The largest errors measured with the C library's expl, logl, sinl, cosl and atanl beneath
// the engine, before it had functions of its own: the same cases, seed and sample counts.
constexpr std::pair<std::string_view, std::string_view> kWithCLibrary[] = {
    {"ExpSmall",        "1.03 ulp"},
    {"ExpWide",         "1.00 ulp"},
    {"LnNearOne",       "0.84 ulp"},
    {"LnWide",          "0.78 ulp"},
    {"LogNearOne",      "1.49 ulp"},
    {"LogWide",         "1.46 ulp"},
    {"GolSmall",        "2.66 ulp"},
    {"GolWide",         "1.18e+03 ulp"},
    {"GolNearBounds",   "1.23e+03 ulp"},
    {"SinSmall",        "0.93 ulp"},
    {"SinWide",         "1.20 ulp"},
    {"SinHuge",         "0.99 ulp"},
    {"CosSmall",        "0.90 ulp"},
    {"CosWide",         "0.97 ulp"},
    {"CosHuge",         "0.99 ulp"},
    {"TanSmall",        "2.05 ulp"},
    {"TanWide",         "2.42 ulp"},
    {"AtanSmall",       "0.56 ulp"},
    {"AtanWide",        "0.59 ulp"},
    {"SinhSmall",       "2.95e+03 ulp"},
    {"SinhTiny",        "6.18e+05 ulp"},
    {"SinhVeryTiny",    "1.84e+19 ulp"},
    {"SinhWide",        "1.60 ulp"},
    {"CoshSmall",       "1.59 ulp"},
    {"CoshWide",        "1.63 ulp"},
    {"TanhSmall",       "2.78e+04 ulp"},
    {"TanhTiny",        "6.46e+05 ulp"},
    {"TanhVeryTiny",    "1.84e+19 ulp"},
    {"TanhWide",        "271 ulp"},
    {"PowerHalf",       "94.9 ulp"},
    {"PowerTenth",      "31.5 ulp"},
    {"PowerNegative",   "11.5 ulp"},
    {"PowerTen",        "10.1 ulp"},
    {"PowerLarge",      "2.24e+03 ulp"},
    {"PowerWide",       "2.54e+03 ulp"},
    {"PowerCubeNeg",    "1.24 ulp"},
    {"PowerLargeNeg",   "13.7 ulp"},
    {"PowerInverseNeg", "3.91 ulp"},
    {"AsinAll",         "2.17e-15"},
    {"AsinNearOne",     "2.63e-16"},
    {"AcosAll",         "2.17e-15"},
    {"AcosNearOne",     "2.63e-16"},
    {"SinDegrees",      "5.27e+03 ulp"},
    {"TanDegrees",      "359 ulp"},
};

// Looks the id up by walking the table from the top, so the first of two equal ids would win. The
// view returned points at a string literal, which lives as long as the program, so the caller may
// keep it.
std::string_view WithCLibrary(const std::string& id) {
  // The match is exact, letter case included: "SinSmall" finds "0.93 ulp", while a case renamed
  // without its row here finds nothing.
  for (const auto& [caseId, maximum] : kWithCLibrary)
    if (caseId == id) return maximum;
  // A case without a row is no error; the report goes on with the next one.
  return "";
}

// The unit picks the notation: an absolute error prints like 2.17e-15; an error in ulp prints with
// two decimals below 10 and three significant digits from there on. So 2.051 gives "2.05 ulp",
// 94.93 gives "94.9 ulp" and 1180 gives "1.18e+03 ulp". These are the forms of the strings in
// kWithCLibrary, so the columns of a row compare at sight.
std::string Format(double error, ErrorUnit unit) {
  // Room enough for any error that is not negative: three digits, an exponent and " ulp" take
  // fewer than 20 characters.
  char text[32];
  if (unit == ErrorUnit::kAbsolute)
    std::snprintf(text, sizeof text, "%.2e", error);
  else if (error < 10)
    std::snprintf(text, sizeof text, "%.2f ulp", error);
  else
    std::snprintf(text, sizeof text, "%.3g ulp", error);
  return text;
}

// The text opens right after the parenthesis, so the page starts with its heading, and it ends
// with a blank line, so the table starts a block of its own. It is fixed and printed before
// anything is measured: its sentence that every argument gave a value holds for a run that exits
// with 0. As an example of the spacing, an exact value of 1 has e = 1, so one ulp there is 2^-63.
constexpr const char* kPreface = R"(# Accuracy of the functions

Measured by `accuracy_table` (`tools/accuracy.cpp`, built with the tests or with
`-DVELKARO_TOOLS=ON`), which writes this page. Each function is evaluated as a user would type
it, through `Engine::Evaluate`, with the argument as the last result `$` (so the argument is
exactly the sampled Ext80 value) and the engine in radian mode unless the row says degrees.
The reference is MPFR's value of the same function at the same argument, computed at 256 bits;
for the power rule the exponent is the Ext80 value the engine reads from the literal.

- Error in ulp: |result - exact| divided by the spacing of Ext80 values at the exact value
  (2^(e-64) for 2^(e-1) <= |exact| < 2^e). A correctly rounded result is within 0.5 ulp.
- ASIN and ACOS: absolute error |result - exact|.
- Arguments are drawn with a fixed seed: evenly over the range, or evenly on a logarithmic
  scale where the row says so (with either sign where it says ±). Every sampled argument gave a
  value (status 1).

)";

// The newline straight after the opening parenthesis gives a blank line after the last row;
// without it Markdown would read the first sentence as one more row. The figures in this text are
// not taken from the run, so a change to the engine's rules means editing them by hand. The raw
// string ends at the first closing parenthesis followed directly by a double quote, so the prose
// must not contain that pair.
constexpr const char* kNotes = R"(
The last column is the largest error of the same case, seed and samples when the engine took
e^x, ln x, sine, cosine and arc tangent from the C library's `expl`, `logl`, `sinl`, `cosl`
and `atanl` (each within about 1 ulp, not always the nearest value).

## The functions underneath are correctly rounded

e^x, ln x, sine, cosine and arc tangent are the engine's own, written in integer arithmetic
alone (`engine/number/exp_ln.cpp`, `engine/number/sin_cos_atan.cpp`), so that every
processor and both back ends give the same bits. Each computes about 120 bits first and proves that the 64-bit
rounding is settled; where it is not (a result within about 2^-120 of a rounding midpoint),
it computes again with 384 bits. The result is the correctly rounded value to nearest-even,
denormals included, for every argument: sine and cosine below 2^63 (from there on both give
0, as the engine's rule says), e^x and ln x and arc tangent everywhere.

The tests in `tests/fidelity/` hold them to MPFR's correctly rounded value, bit for bit and
fault for fault, on at least a million random arguments each over the whole domain (random bit
patterns of every exponent, and evenly over the ranges that matter), plus the hard ranges:
arguments near 0 and in the denormals, e^x near its overflow and underflow thresholds and near
0, ln near 1 and at every power of two, sine and cosine near multiples of pi/2 up to 2^63
(including, in each binade, the arguments closest to one, found from the continued fraction of
2/pi) and just below 2^63, arc tangent near 0, near ±1 and at the largest values; and, with the
first attempt switched off, the 384-bit path alone on further samples. No sampled argument is
misrounded.

So the table above measures the composition alone: where a row still shows more than 0.5 ulp,
the rule that builds the function from these is the cause.

## Where the large errors come from

- `LOG` is `ln x / ln 10` with `ln 10` rounded: two roundings, up to about 1.5 ulp.
- `GOL` is `exp(x * ln 10)`: the product is rounded before the exponential, and the rounding
  error of about |x ln 10| * 2^-64 grows into a relative error of the same size. Near the
  bounds (|x| near 666) that is over a thousand ulp, about 2^-54 relative.
- The power rule with a positive base is `exp(ln L * R)`: the same growth with |R ln L| (up to
  2000, the rule's limit), so whole powers are not exact either (`2^10` is 1024 + 1 ulp,
  `10^3` is 1000 - 3 ulp, so `INT(10^3)` gives 999), however exact e^x and ln x are. A base
  below zero multiplies |R| times, one rounding per step.
- `TAN` divides a rounded sine by a rounded cosine: three roundings, up to about 2 ulp.
- `SINH` and `TANH` take `e - 1/e` with `e = exp x`: for small |x| the subtraction cancels
  the leading bits, so the relative error is about 2^-64 / |x|; below about 2^-64 both give 0.
- `ASIN` and `ACOS` sum a 17-term series whose coefficients have 15 decimals: up to about
  2e-15 absolute (2^-48.7), where a correctly rounded result would be within 2^-64.
- In degree mode the argument is multiplied by pi/180 rounded to 64 bits before the sine, so
  near the sine's zeros (multiples of 180 degrees) and the tangent's poles (odd multiples of
  90) the error in ulp grows without bound; `SIN(180)` is about -5.0e-20, not 0.

## Sine and cosine reduce their argument exactly, unlike FSIN and FCOS

`SIN`, `COS`, `TAN`, `REAL` and `IMAG` do not use the processor's `FSIN` and `FCOS`
instructions, which reduce the argument by a 66-bit approximation of pi: that holds only for
small arguments away from multiples of pi. The engine reduces with as many bits of 2/pi as
the argument needs. Against MPFR (18 digits, as the result line shows them):

| evaluated | with FSIN / FCOS | the engine and the exact value |
|---|---|---|
| `SIN(1E15)`, radians | 0.858272132476373384 | 0.858272793170235836 |
| `SIN(PI)`, radians | -5.42101086242752217e-20 | -5.01655761266833202e-20 |
| `COS(90)`, degrees | -2.71050543121376109e-20 | -2.50827880633416601e-20 |
| `TAN(90)`, degrees | -3.68934881474191032e19 | -3.98679762981171071e19 |

`SIN(1E15)` with the instructions is wrong from the 7th digit on. `PI` and 90 degrees in
radians are rounded, so `SIN(PI)` and `COS(90)` are the tiny sine and cosine of what the
rounding left over. The instructions miss them by about 4e-21: nothing beside a value near 1,
but the tiny results are wrong from their second digit on, and so is `TAN(90)`, which divides
by one of them. From 2^63 on, as with the instructions, both give 0 (and `TAN` reports "TAN").
)";

}  // namespace

// Both modes run the same measurements and differ only in what they print. The report goes to
// stdout and complaints go to stderr, so stdout can be redirected straight into the page.
int main(int argc, char** argv) {
  bool bounds = false;
  int multiplier = 1;
  for (int i = 1; i < argc; ++i) {
    // The arguments may come in any order, and the last number wins. Whatever is not --bounds goes
    // through atoi, which gives 0 for text without a number, and the lower limit of 1 then
    // applies: "5" gives 5, while "0", "-3" and "abc" give 1.
    if (std::strcmp(argv[i], "--bounds") == 0)
      bounds = true;
    else
      multiplier = std::max(1, std::atoi(argv[i]));
  }
  // In bounds mode nothing but the rows may appear, as they are meant to be copied into a test's
  // source.
  if (!bounds) {
    std::printf("%s", kPreface);
    // The heading, the separator below it and the row format in the loop must keep the same eight
    // columns in the same order.
    std::printf(
        "| function | evaluated | range | samples | max error | median error | worst argument "
        "| max error with the C library |\n");
    std::printf("|---|---|---|---:|---:|---:|---|---:|\n");
  }
  // Summed over the cases instead of stopping at the first, so one run reports every case that
  // fails.
  int failures = 0;
  for (const AccuracyCase& c : AccuracyCases()) {
    const AccuracyResult r = MeasureAccuracy(c, multiplier);
    failures += r.failures;
    if (bounds) {
      // Maximum first, then median, as an entry of a C++ initializer: 0.50012 and 0.25 for
      // ExpSmall print as {"ExpSmall", {0.5001, 0.25}}. The unit is not printed, so the reader of
      // the row must know it from the case.
      std::printf("  {\"%s\", {%.4g, %.4g}},\n", c.id.c_str(), r.maximum, r.median);
    } else {
      // 21 significant digits are enough to give back a 64-bit significand exactly, so the worst
      // argument can be typed in again to repeat the result. The strings Format returns live until
      // the whole printf call ends, which keeps their c_str pointers valid. The view from
      // WithCLibrary is copied into a string because a view by itself does not promise the closing
      // zero that %s needs.
      std::printf("| %s | `%s` | %s | %d | %s | %s | %.21Lg | %s |\n", c.function.c_str(),
                  c.text.c_str(), c.range.c_str(), r.samples, Format(r.maximum, c.unit).c_str(),
                  Format(r.median, c.unit).c_str(), AsLongDouble(r.worstArgument),
                  std::string(WithCLibrary(c.id)).c_str());
    }
    // The row above is printed even when evaluations failed; this message tells how many and
    // quotes the first alone.
    if (r.failures > 0)
      std::fprintf(stderr, "%s: %d evaluations gave no value, the first: %s\n", c.id.c_str(),
                   r.failures, r.firstFailure.c_str());
    // Redirected output is usually buffered in blocks; without the flush, finished rows would wait
    // in memory while later cases are measured.
    std::fflush(stdout);
  }
  if (!bounds) std::printf("%s", kNotes);
  // The status is 1 and not the count, since many systems keep only the low eight bits and 256
  // failures would then look like success. Only evaluations without a value count: a large error
  // does not change the status.
  return failures == 0 ? 0 : 1;
}

// The command line's value text, written from the engine's own 21 digits, against the C
// library's "%.21Lg" of the same bits on this machine: every class of encoding, and the
// places where the layout changes (10^-5, 10^21) or the rounding carries into a new digit.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "cli/output_line.h"
#include "engine/number/ext80_bits.h"
#include "testkit/host_long_double.h"
#include "testkit/mpfr_reference.h"

namespace {

std::string ValueField(Ext80 value) {
  LineReport report;
  report.Status = 1;
  report.Value = value;
  const std::string json = JsonLine(report);
  const std::string key = "\"value\":\"";
  const std::size_t start = json.find(key) + key.size();
  return json.substr(start, json.find('"', start) - start);
}

std::string CLibraryText(Ext80 value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", AsLongDouble(value));
  return buffer;
}

// Bits of every kind the processor writes or refuses, weighted towards finite values; the C
// library reads pseudo-denormals by rules of its own, and the engine never makes one.
Ext80 AnyEncoding(Ext80Sampler& s) {
  const bool negative = s.Coin();
  switch (s.Uniform(0, 9)) {
    case 0: return s.Subnormal();
    case 1: {  // NaNs, infinities, unnormals, pseudo-infinities and pseudo-zeros
      const std::uint16_t exponents[] = {0x7FFF, 0x7FFF,
                                         static_cast<std::uint16_t>(s.Uniform(1, 0x7FFE))};
      const std::uint64_t significands[] = {kExt80IntegerBit, s.Bits() >> s.Uniform(0, 1), 0,
                                            s.Bits() >> 1};
      return MakeExt80(exponents[s.Uniform(0, 2)] | (negative ? 0x8000 : 0),
                       significands[s.Uniform(0, 3)]);
    }
    case 2: return negative ? -Ext80{0} : Ext80{0};
    case 3:  // around the layouts' borders
      return s.LogUniform(1e-6L, 1e-3L) * (negative ? -1 : 1);
    case 4: return s.LogUniform(1e19L, 1e23L) * (negative ? -1 : 1);
    case 5: {  // integers and short decimals, where trailing zeros are dropped
      const Ext80 whole = static_cast<Ext80>(s.Bits() >> s.Uniform(0, 63));
      return whole / static_cast<Ext80>(std::uint64_t{1} << s.Uniform(0, 20));
    }
    default: return s.Normal(1, 0x7FFE);
  }
}

// Whether the host's long double is the x87 format, whose C library reads every encoding as the
// processor does; elsewhere (ARM64) it holds every canonical Ext80 exactly, but the encodings
// only the x87 unit has (unnormals, pseudo-infinities, pseudo-not-a-numbers) have no reading
// there to compare with.
constexpr bool kHostIsX87 = std::numeric_limits<long double>::digits == 64;

bool Canonical(Ext80 value) {
  const bool integerBit = (SignificandOf(value) & kExt80IntegerBit) != 0;
  return BiasedExponentOf(value) == 0 ? !integerBit : integerBit;
}

TEST(ValueText, WritesWhatTheCLibraryWrites) {
  Ext80Sampler sampler(SeedOf("ValueText"));
  int mismatches = 0, compared = 0;
  for (int i = 0; i < 100000; ++i) {
    const Ext80 value = AnyEncoding(sampler);
    if (!kHostIsX87 && !Canonical(value)) continue;
    ++compared;
    const std::string got = ValueField(value), want = CLibraryText(value);
    if (got != want && ++mismatches <= 5)
      ADD_FAILURE() << Describe(value) << ": got " << got << ", want " << want;
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared;
  EXPECT_GT(compared, 90000);
}

TEST(ValueText, BordersOfTheLayouts) {
  const char* const texts[] = {"1e-5",
                               "9.99999999999999999999e-5",
                               "1e-4",
                               "0.000123",
                               "99999999999999999999.9",
                               "999999999999999999999",
                               "9.999999999999999999995e20",
                               "1e21",
                               "123456789012345678901234",
                               "0.5",
                               "1",
                               "1.18973149535723176502e4932"};
  for (const char* text : texts) {
    const Ext80 value = std::strtold(text, nullptr);
    EXPECT_EQ(ValueField(value), CLibraryText(value)) << text;
  }
}

}  // namespace

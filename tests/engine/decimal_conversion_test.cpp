// DecimalToExt80 and Ext80ToDecimalDigits on fixed cases whose answers were checked against
// correctly rounded references, and their fast paths against their exact ones. No reference
// library is needed, so these run on every machine the engine is built for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/number/decimal_conversion.h"
#include "engine/number/internal/decimal_conversion.h"

namespace {

using decimal_conversion_internal::DecimalToExt80Careful;
using decimal_conversion_internal::Ext80ToDecimalDigitsCareful;

struct ReadCase {
  const char* digits;
  std::int32_t exponent;
  Ext80Bits want;
};

// clang-format off
// Rows 4 and 5 are ties (2^64 + 1 and + 3) that go to the even neighbour; row 6 carries into 1;
// then the largest number and a hair past its halfway point to infinity, the smallest normal,
// the smallest denormal, half of it (a tie: to even, 0) and a hair more; then the empty and
// zero texts and exponents far past either end.
constexpr ReadCase kReadCases[] = {
  // digits                                         exponent     sign+exponent, significand
  {"1",                                                        0, {0x3FFF, 0x8000000000000000}},
  {"1",                                                       -1, {0x3FFB, 0xCCCCCCCCCCCCCCCD}},
  {"5",                                                       -1, {0x3FFE, 0x8000000000000000}},
  {"18446744073709551617",                                     0, {0x403F, 0x8000000000000000}},
  {"18446744073709551619",                                     0, {0x403F, 0x8000000000000002}},
  {"9999999999999999999999999",                              -25, {0x3FFF, 0x8000000000000000}},
  {"123456789012345678901234567890123456789012345",          -44, {0x3FFF, 0x9E06521462CFDB8D}},
  {"118973149535723176502",                                 4912, {0x7FFE, 0xFFFFFFFFFFFFFFFF}},
  {"118973149535723176508",                                 4912, {0x7FFF, 0x8000000000000000}},
  {"336210314311209350626",                                -4952, {0x0001, 0x8000000000000000}},
  {"364519953188247460253",                                -4971, {0x0000, 0x0000000000000001}},
  {"182259976594123730126",                                -4971, {0x0000, 0x0000000000000000}},
  {"182259976594123730127",                                -4971, {0x0000, 0x0000000000000001}},
  {"",                                                         0, {0x0000, 0x0000000000000000}},
  {"000",                                                  99999, {0x0000, 0x0000000000000000}},
  {"1",                                               2147483647, {0x7FFF, 0x8000000000000000}},
  {"1",                                              -2147483647, {0x0000, 0x0000000000000000}},
};
// clang-format on

TEST(DecimalToExt80, FixedCases) {
  for (const ReadCase& c : kReadCases) {
    EXPECT_EQ(DecimalToExt80(c.digits, c.exponent), c.want) << c.digits << "e" << c.exponent;
    EXPECT_EQ(DecimalToExt80Careful(c.digits, c.exponent), c.want)
        << c.digits << "e" << c.exponent;
  }
}

struct WriteCase {
  Ext80Bits value;
  int count;
  const char* digits;
  int exponent;
};

// clang-format off
// 2.5, 3.5, 0.125 and 0.375 are ties that go to the even digit; 9.5 carries into a new digit.
constexpr WriteCase kWriteCases[] = {
  // value                     count  digits                                   exponent
  {{0x4000, 0xC90FDAA22168C235}, 21, "314159265358979323851",                        0},  // pi
  {{0x3FFB, 0xCCCCCCCCCCCCCCCD}, 18, "100000000000000000",                          -1},
  {{0x0000, 0x0000000000000001}, 21, "364519953188247460253",                    -4951},
  {{0x7FFE, 0xFFFFFFFFFFFFFFFF}, 21, "118973149535723176502",                     4932},
  {{0x4000, 0xA000000000000000},  1, "2",                                            0},  // 2.5
  {{0x4000, 0xE000000000000000},  1, "4",                                            0},  // 3.5
  {{0x3FFC, 0x8000000000000000},  2, "12",                                          -1},  // 0.125
  {{0x3FFD, 0xC000000000000000},  2, "38",                                          -1},  // 0.375
  {{0x4002, 0x9800000000000000},  1, "1",                                            1},  // 9.5
  {{0x3FFF, 0x8000000000000000}, 40, "1000000000000000000000000000000000000000",     0},
  {{0x403F, 0x8000000000000001}, 20, "18446744073709551618",                        19},
};
// clang-format on

TEST(Ext80ToDecimalDigits, FixedCases) {
  for (const WriteCase& c : kWriteCases) {
    char quick[kMaxDecimalDigits], exact[kMaxDecimalDigits];
    const int quickExponent = Ext80ToDecimalDigits(c.value, c.count, quick);
    const int exactExponent = Ext80ToDecimalDigitsCareful(c.value, c.count, exact);
    EXPECT_EQ(std::string(quick, c.count), c.digits) << c.digits;
    EXPECT_EQ(std::string(exact, c.count), c.digits) << c.digits;
    EXPECT_EQ(quickExponent, c.exponent) << c.digits;
    EXPECT_EQ(exactExponent, c.exponent) << c.digits;
  }
}

// A fixed sequence of random numbers, the same on every machine.
struct Shuffle {
  std::uint64_t state = 0x9E3779B97F4A7C15;
  std::uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

TEST(DecimalToExt80, FastPathAgreesWithTheExactOne) {
  Shuffle r;
  int mismatches = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string digits(1 + r.Next() % (i % 2 ? 19 : 60), '0');
    for (char& d : digits) d = static_cast<char>('0' + r.Next() % 10);
    const auto exponent = static_cast<std::int32_t>(r.Next() % 9960) - 4980;
    const Ext80Bits quick = DecimalToExt80(digits, exponent);
    if (!(quick == DecimalToExt80Careful(digits, exponent)) && ++mismatches <= 5)
      ADD_FAILURE() << digits << "e" << exponent;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Ext80ToDecimalDigits, FastPathAgreesWithTheExactOneAndReadsBack) {
  Shuffle r;
  int mismatches = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto biased = static_cast<std::uint16_t>(r.Next() % 0x7FFF);
    const std::uint64_t significand = biased == 0 ? r.Next() >> 1 : r.Next() | kExt80IntegerBit;
    if (significand == 0) continue;
    const Ext80Bits value{biased, significand};
    const int count = i % 2 ? 21 : 18;
    char quick[21], exact[21];
    const int exponent = Ext80ToDecimalDigits(value, count, quick);
    const bool same = exponent == Ext80ToDecimalDigitsCareful(value, count, exact) &&
                      std::memcmp(quick, exact, count) == 0;
    // 21 digits tell every Ext80 from its neighbours.
    const bool readsBack =
        count != 21 || DecimalToExt80(std::string_view(quick, 21), exponent - 20) == value;
    if ((!same || !readsBack) && ++mismatches <= 5)
      ADD_FAILURE() << std::hex << biased << " " << significand << " to " << std::dec << count;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

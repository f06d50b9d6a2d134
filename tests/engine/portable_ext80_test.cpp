// PortableExt80 against the x87 unit: hand-picked edge cases with their results and fault flags
// written out (checked on every target, and against the unit itself on x86-64), and millions of
// random bit patterns compared bit for bit and flag for flag on x86-64.
#include "engine/number/portable_ext80.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "tests/support/case_name.h"
#include "testkit/x87_reference.h"

namespace {

using portable_ext80::tRaisedFaults;

// Invalid, zero divide, overflow, underflow and inexact: every flag but the denormal operand.
constexpr unsigned kComparedFlags = 0x3D;

// The cast matches the argument to %llX, whatever type std::uint64_t is on the host. The text
// takes 21 characters and its terminator.
std::string Show(Ext80Bits x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent,
                static_cast<unsigned long long>(x.Significand));
  return text;
}

// The flags are masked as in Same, so a message does not show a difference that was not compared.
std::string Show(const Outcome& o) {
  char flags[16];
  std::snprintf(flags, sizeof flags, " flags %02X", o.Flags & kComparedFlags);
  return Show(o.Bits) + flags;
}

// Compares bit patterns and not values: as numbers, +0 and -0 would be equal and a not-a-number
// would differ from itself. This way the sign of zero and the payload of a not-a-number count as
// well.
testing::AssertionResult Same(const Outcome& got, const Outcome& want) {
  if (got.Bits == want.Bits && (got.Flags & kComparedFlags) == (want.Flags & kComparedFlags))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "got " << Show(got) << ", want " << Show(want);
}

// clang-format off
constexpr Ext80Bits kOne          {0x3FFF, 0x8000000000000000};
// The format stores its leading 1 explicitly in bit 63, so the significand of 2 is that of 1 and
// only the exponent grows by one.
constexpr Ext80Bits kTwo          {0x4000, 0x8000000000000000};
constexpr Ext80Bits kMinusOne     {0xBFFF, 0x8000000000000000};
constexpr Ext80Bits kZero         {0x0000, 0x0000000000000000};
constexpr Ext80Bits kMinusZero    {0x8000, 0x0000000000000000};
constexpr Ext80Bits kInfinity     {0x7FFF, 0x8000000000000000};
constexpr Ext80Bits kMinusInf     {0xFFFF, 0x8000000000000000};
// 0x7FFE is the highest exponent of a finite number; 0x7FFF is kept for infinities and
// not-a-numbers.
constexpr Ext80Bits kLargest      {0x7FFE, 0xFFFFFFFFFFFFFFFF};
constexpr Ext80Bits kSmallest     {0x0001, 0x8000000000000000};  // the smallest normal
constexpr Ext80Bits kTiniest      {0x0000, 0x0000000000000001};  // the smallest denormal
constexpr Ext80Bits kPseudoDenorm {0x0000, 0x8000000000000000};  // the value of kSmallest
// A nonzero exponent with the integer bit clear. The x87 unit takes such an encoding for an
// invalid operand in arithmetic, not for the value 0.5.
constexpr Ext80Bits kUnnormal     {0x3FFF, 0x4000000000000000};
// An infinity whose integer bit is missing, equally invalid as an operand.
constexpr Ext80Bits kPseudoInf    {0x7FFF, 0x0000000000000000};
// Bit 62 marks it as quiet; the low bit is a payload that shows which operand a result came from.
constexpr Ext80Bits kQuietNaN     {0x7FFF, 0xC000000000000001};
// Its significand is larger than that of kQuietNaN by one, which decides the choice when both are
// operands. The negative sign makes the winner visible.
constexpr Ext80Bits kBigQuietNaN  {0xFFFF, 0xC000000000000002};
// Bit 62 is clear, which makes it signalling. Bit 61 has to be set, because without any fraction
// bit the pattern would be infinity.
constexpr Ext80Bits kSignalNaN    {0x7FFF, 0xA000000000000000};
// kSignalNaN with bit 62 set and the rest kept: 0xA0 becomes 0xE0 in the top byte.
constexpr Ext80Bits kQuietedSNaN  {0x7FFF, 0xE000000000000000};

// Short names, so that the flags of a row fit in one column of the table and can be joined with
// "|".
constexpr unsigned IE = kFaultInvalid, ZE = kFaultZeroDivide, OE = kFaultOverflow,
                   UE = kFaultUnderflow, PE = kFaultInexact;
// clang-format on

struct EdgeCase {
  std::string name;
  Operation op;
  // Operations with one operand carry kZero in b. As an example of a pair, 0x3FBF is 64 below
  // 0x3FFF, so {0x3FBF, 0x8000000000000000} is 2^-64, half a unit in the last place of 1. Added to
  // 1 it is a tie and goes to the even neighbour, which is 1 itself.
  Ext80Bits a, b;
  // Arithmetic gives a full number here. Comparisons and kToInt32 leave the sign and exponent at 0
  // and put their answer into the significand: 0 or 1, or the 32 bits of the integer. 0x80000000
  // is both the true result for -2^31 and the answer to an invalid conversion, so only the flag IE
  // tells them apart.
  Outcome want;
};

// clang-format off
const EdgeCase kEdgeCases[] = {
  // name                     op                          a              b                                 result                                       flags
  {"HalfUlpTiesToEven",       Operation::kAdd,            kOne,          {0x3FBF, 0x8000000000000000},   {{0x3FFF, 0x8000000000000000}, PE}},
  {"HalfUlpTiesUpToEven",     Operation::kAdd,            {0x3FFF, 0x8000000000000001}, {0x3FBF, 0x8000000000000000}, {{0x3FFF, 0x8000000000000002}, PE}},
  {"ThreeQuartersUlpRoundsUp",Operation::kAdd,            kOne,          {0x3FBF, 0xC000000000000000},   {{0x3FFF, 0x8000000000000001}, PE}},
  {"SumCarriesOut",           Operation::kAdd,            {0x3FFF, 0xFFFFFFFFFFFFFFFF}, {0x3FBF, 0x8000000000000000}, {{0x4000, 0x8000000000000000}, PE}},
  {"LargestPlusLargest",      Operation::kAdd,            kLargest,      kLargest,                       {kInfinity,                               OE | PE}},
  {"InfinityMinusInfinity",   Operation::kSubtract,       kInfinity,     kInfinity,                      {kExt80Indefinite,                        IE}},
  {"InfinityPlusInfinity",    Operation::kAdd,            kMinusInf,     kMinusInf,                      {kMinusInf,                               0}},
  {"ExactCancellation",       Operation::kSubtract,       kTwo,          kTwo,                           {kZero,                                   0}},
  {"NegativeZeros",           Operation::kAdd,            kMinusZero,    kMinusZero,                     {kMinusZero,                              0}},
  {"ZerosOfBothSigns",        Operation::kAdd,            kMinusZero,    kZero,                          {kZero,                                   0}},
  {"ZeroMinusZero",           Operation::kSubtract,       kMinusZero,    kZero,                          {kMinusZero,                              0}},
  {"IntoDenormalsExactly",    Operation::kSubtract,       kSmallest,     kTiniest,                       {{0x0000, 0x7FFFFFFFFFFFFFFF}, 0}},
  {"PseudoDenormalCanonical", Operation::kAdd,            kPseudoDenorm, kZero,                          {kSmallest,                               0}},
  {"UnnormalIsInvalid",       Operation::kAdd,            kUnnormal,     kOne,                           {kExt80Indefinite,                        IE}},
  {"PseudoInfinityInvalid",   Operation::kMultiply,       kPseudoInf,    kOne,                           {kExt80Indefinite,                        IE}},
  {"SignallingNaNQuieted",    Operation::kAdd,            kSignalNaN,    kOne,                           {kQuietedSNaN,                            IE}},
  {"QuietNaNBeatsSignalling", Operation::kMultiply,       kSignalNaN,    kQuietNaN,                      {kQuietNaN,                               IE}},
  {"EqualNaNsPositiveWins",   Operation::kAdd,            {0xFFFF, 0xC000000000000001}, kQuietNaN,     {kQuietNaN,                               0}},
  {"LargerQuietNaNWins",      Operation::kSubtract,       kQuietNaN,     kBigQuietNaN,                   {kBigQuietNaN,                            0}},
  {"ZeroTimesInfinity",       Operation::kMultiply,       kZero,         kMinusInf,                      {kExt80Indefinite,                        IE}},
  {"ProductSignOfZero",       Operation::kMultiply,       kMinusOne,     kZero,                          {kMinusZero,                              0}},
  {"HalfOfSmallestExact",     Operation::kMultiply,       kSmallest,     {0x3FFE, 0x8000000000000000},   {{0x0000, 0x4000000000000000}, 0}},
  {"TinyRoundsToSmallest",    Operation::kMultiply,       kSmallest,     {0x3FFE, 0xFFFFFFFFFFFFFFFF},   {kSmallest,                               UE | PE}},
  {"BelowTiniestToZero",      Operation::kMultiply,       kTiniest,      {0x3FFD, 0x8000000000000000},   {kZero,                                   UE | PE}},
  {"HalfTiniestTiesToZero",   Operation::kMultiply,       kTiniest,      {0x3FFE, 0x8000000000000000},   {kZero,                                   UE | PE}},
  {"OverflowByProduct",       Operation::kMultiply,       kLargest,      kTwo,                           {kInfinity,                               OE | PE}},
  {"OneByZero",               Operation::kDivide,         kOne,          kMinusZero,                     {kMinusInf,                               ZE}},
  {"ZeroByZero",              Operation::kDivide,         kZero,         kZero,                          {kExt80Indefinite,                        IE}},
  {"InfinityByZero",          Operation::kDivide,         kInfinity,     kZero,                          {kInfinity,                               0}},
  {"InfinityByInfinity",      Operation::kDivide,         kInfinity,     kMinusInf,                      {kExt80Indefinite,                        IE}},
  {"OneByThree",              Operation::kDivide,         kOne,          {0x4000, 0xC000000000000000},   {{0x3FFD, 0xAAAAAAAAAAAAAAAB}, PE}},
  {"DenormalByTwo",           Operation::kDivide,         kTiniest,      kTwo,                           {kZero,                                   UE | PE}},
  {"SqrtTwo",                 Operation::kSquareRoot,     kTwo,          kZero,                          {{0x3FFF, 0xB504F333F9DE6484}, PE}},
  {"SqrtOfFour",              Operation::kSquareRoot,     {0x4001, 0x8000000000000000}, kZero,          {kTwo,                                    0}},
  {"SqrtMinusZero",           Operation::kSquareRoot,     kMinusZero,    kZero,                          {kMinusZero,                              0}},
  {"SqrtMinusOne",            Operation::kSquareRoot,     kMinusOne,     kZero,                          {kExt80Indefinite,                        IE}},
  {"SqrtTiniest",             Operation::kSquareRoot,     kTiniest,      kZero,                          {{0x1FE0, 0xB504F333F9DE6484}, PE}},
  {"EqualZeros",              Operation::kEqual,          kMinusZero,    kZero,                          {{0, 1},                                  0}},
  {"PseudoDenormalEqual",     Operation::kEqual,          kPseudoDenorm, kSmallest,                      {{0, 1},                                  0}},
  {"QuietNaNEqualQuiet",      Operation::kEqual,          kQuietNaN,     kQuietNaN,                      {{0, 0},                                  0}},
  {"QuietNaNNotEqual",        Operation::kNotEqual,       kQuietNaN,     kOne,                           {{0, 1},                                  0}},
  {"SignalNaNEqualInvalid",   Operation::kEqual,          kSignalNaN,    kOne,                           {{0, 0},                                  IE}},
  {"UnnormalEqualInvalid",    Operation::kEqual,          kUnnormal,     kUnnormal,                      {{0, 0},                                  IE}},
  {"QuietNaNLessInvalid",     Operation::kLess,           kQuietNaN,     kOne,                           {{0, 0},                                  IE}},
  {"QuietNaNAtLeastInvalid",  Operation::kGreaterEqual,   kOne,          kQuietNaN,                      {{0, 0},                                  IE}},
  {"DenormalBelowSmallest",   Operation::kLess,           kTiniest,      kSmallest,                     {{0, 1},                                  0}},
  {"MinusInfLessLargest",     Operation::kLessEqual,      kMinusInf,     {0xFFFE, 0xFFFFFFFFFFFFFFFF},   {{0, 1},                                  0}},
  {"NegativesReversed",       Operation::kGreater,        kMinusOne,     {0xC000, 0x8000000000000000},   {{0, 1},                                  0}},
  {"TruncNegativeHalf",       Operation::kTrunc,          {0xBFFE, 0x8000000000000000}, kZero,          {kMinusZero,                              PE}},
  {"TruncTwoAndAHalf",        Operation::kTrunc,          {0x4000, 0xA000000000000000}, kZero,          {kTwo,                                    PE}},
  {"TruncWholeUnchanged",     Operation::kTrunc,          {0x403E, 0xFFFFFFFFFFFFFFFF}, kZero,          {{0x403E, 0xFFFFFFFFFFFFFFFF}, 0}},
  {"TruncPseudoDenormal",     Operation::kTrunc,          kPseudoDenorm, kZero,                          {kZero,                                   PE}},
  {"TruncSignalNaN",          Operation::kTrunc,          kSignalNaN,    kZero,                          {kQuietedSNaN,                            IE}},
  {"TruncUnnormal",           Operation::kTrunc,          kUnnormal,     kZero,                          {kExt80Indefinite,                        IE}},
  {"IntJustBelowTop",         Operation::kToInt32,        {0x401D, 0xFFFFFFFFE6666666}, kZero,          {{0, 0x7FFFFFFF},                         PE}},
  {"IntTwoToThe31",           Operation::kToInt32,        {0x401E, 0x8000000000000000}, kZero,          {{0, 0x80000000},                         IE}},
  {"IntMostNegative",         Operation::kToInt32,        {0xC01E, 0x8000000000000000}, kZero,          {{0, 0x80000000},                         0}},
  {"IntBelowMostNegative",    Operation::kToInt32,        {0xC01E, 0x8000000100000000}, kZero,          {{0, 0x80000000},                         IE}},
  {"IntNegativeFraction",     Operation::kToInt32,        {0xC000, 0xE000000000000000}, kZero,          {{0, 0xFFFFFFFD},                         PE}},
  {"IntOfQuietNaN",           Operation::kToInt32,        kQuietNaN,     kZero,                          {{0, 0x80000000},                         IE}},
  {"IntOfDenormal",           Operation::kToInt32,        kTiniest,      kZero,                          {{0, 0},                                  PE}},
  {"NegateSignalNaN",         Operation::kNegate,         kSignalNaN,    kZero,                          {{0xFFFF, 0xA000000000000000}, 0}},
  {"AbsUnnormal",             Operation::kAbs,            {0xBFFF, 0x4000000000000000}, kZero,          {kUnnormal,                               0}},
};
// clang-format on

class PortableExt80Edges : public testing::TestWithParam<EdgeCase> {};

// The expected results are written out, so targets without the x87 unit test something too. Where
// the unit exists, it has to confirm each row, and a mistake in the table is then not mistaken for
// one in the portable code.
TEST_P(PortableExt80Edges, GivesTheX87Result) {
  const EdgeCase& c = GetParam();
  EXPECT_TRUE(Same(Portable(c.op, c.a, c.b), c.want));
#if VELKARO_HAS_X87_REFERENCE
  EXPECT_TRUE(Same(X87(c.op, c.a, c.b), c.want)) << "the table itself is wrong";
#endif
}

// One row traced: in TinyRoundsToSmallest the smallest normal is multiplied by 1 - 2^-64. As a
// denormal the product is 0x7FFFFFFFFFFFFFFF and a half, a tie that rounds to the even
// 0x8000000000000000, so the result is the smallest normal. UE is still expected, because with an
// unlimited exponent range the product would fit 64 bits exactly and remain below that number.
INSTANTIATE_TEST_SUITE_P(Table, PortableExt80Edges, testing::ValuesIn(kEdgeCases),
                         CaseName<EdgeCase>);

// Integers convert exactly, at compile time as at run time.
TEST(PortableExt80, ConvertsIntegersExactly) {
  // clang-format off
  static_assert(PortableExt80(0).Bits()                                    == kZero);
  // The sign goes into the top bit of the exponent word; the significand holds the magnitude and
  // not a two's complement.
  static_assert(PortableExt80(-1).Bits()                                   == kMinusOne);
  // The magnitude 2^63 does not fit into std::int64_t, so a conversion that negated the signed
  // value first would overflow. 0x403E is 16446, and less 16383 that gives the exponent 63.
  static_assert(PortableExt80(std::numeric_limits<std::int64_t>::min()).Bits()
                                                == Ext80Bits{0xC03E, 0x8000000000000000});
  // All 64 bits are ones. They fill the significand exactly, so even the largest unsigned value
  // needs no rounding.
  static_assert(PortableExt80(std::numeric_limits<std::uint64_t>::max()).Bits()
                                                == Ext80Bits{0x403E, 0xFFFFFFFFFFFFFFFF});
  // 2000000000 is 0x77359400, with its highest bit at place 30, hence 0x401D without the sign.
  // Moved up until that bit reaches bit 63, it reads 0xEE6B280000000000.
  static_assert(PortableExt80(std::int32_t{-2000000000}).Bits()
                                                == Ext80Bits{0xC01D, 0xEE6B280000000000});
  // clang-format on
  std::mt19937_64 rng(14);
  // The generator has a fixed seed, so each run converts the same hundred thousand integers.
  for (int i = 0; i < 100000; ++i) {
    // Without the random shift nearly all values would have about 63 bits; with it, the lengths
    // from one bit to 64 come up alike. An unshifted draw with its top bit set is negative
    // already.
    const auto n = static_cast<std::int64_t>(rng() >> (rng() % 64));
    const std::int64_t v = (i & 1) ? -n : n;
    // Cleared in each round, so that the check below sees only what this one conversion raised.
    tRaisedFaults = 0;
    const Ext80Bits got = PortableExt80(v).Bits();
#if VELKARO_HAS_X87_REFERENCE
    ASSERT_EQ(got, X87FromInt64(v).Bits) << v;
#endif
    // An integer of up to 64 bits always fits the significand, so not even the inexact flag may
    // appear.
    ASSERT_EQ(tRaisedFaults, 0u);
    // Back through the exact integer: nothing lost (zero has no exponent to shift by).
    if (v != 0) {
      // Undoes the normalisation. For v = 5 the exponent is 2 and the significand
      // 0xA000000000000000; the shift is 63 - 2 = 61, and the significand moved down by 61 is
      // binary 101, which is 5 again.
      const int shift = 63 - ((got.SignExponent & 0x7FFF) - 16383);
      const std::uint64_t magnitude = got.Significand >> shift;
      // The negation is done in unsigned arithmetic, where it is defined even for the most
      // negative value.
      ASSERT_EQ(magnitude,
                v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v))
          << v;
    }
  }
}

// Literal tables are written as long double: the host's format converts to the same bits.
TEST(PortableExt80, ReadsTheHostsLongDouble) {
  // clang-format off
  static_assert(PortableExt80(0.1L).Bits()       == Ext80Bits{0x3FFB, 0xCCCCCCCCCCCCCCCD});
  // 2.5 is 1.25 times 2^1: 0x4000 with the sign bit gives 0xC000, and 1.25 is 0xA000000000000000.
  static_assert(PortableExt80(-2.5L).Bits()      == Ext80Bits{0xC000, 0xA000000000000000});
  // The repeating pattern AAAA goes on past the 64th bit, so the last digit is rounded up to B.
  static_assert(PortableExt80(1.0L / 3).Bits()   == Ext80Bits{0x3FFD, 0xAAAAAAAAAAAAAAAB});
  // A conversion that asked whether the value is below zero would lose this sign, as -0 is not
  // less than 0.
  static_assert(PortableExt80(-0.0L).Bits()      == kMinusZero);
  static_assert(PortableExt80(std::numeric_limits<long double>::infinity()).Bits() == kInfinity);
  // clang-format on
}

#if VELKARO_HAS_X87_REFERENCE

// Random operands drawn so that most pairs land where rounding and the special cases live.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : Rng(seed) {}

  std::uint64_t Bits() { return Rng(); }
  // The result runs from 0 to n - 1, and n must not be zero. The slight preference of the
  // remainder for small numbers does not matter here.
  unsigned Below(unsigned n) { return static_cast<unsigned>(Rng() % n); }

  // Whatever the branch, the integer bit comes out set; Operand clears it where it wants a
  // denormal or an invalid encoding. The shifts stay at 63 or less, because shifting a 64-bit
  // value by 64 is undefined.
  std::uint64_t Significand() {
    switch (Below(8)) {
      case 0: return kExt80IntegerBit | (Bits() >> Below(64));  // few low bits
      case 1: return ~std::uint64_t{0} << Below(64);            // trailing zeros
      case 2: return kExt80IntegerBit | (Bits() << Below(64));  // trailing zeros, random top
      // The shift binds tighter than "|". By 0 or 1 place the result is all ones, which carries
      // over into the next exponent when rounded up; by 2 places bit 62 is clear, giving
      // 0xBFFFFFFFFFFFFFFF.
      case 3: return ~std::uint64_t{0} >> Below(3) | kExt80IntegerBit;  // all ones
      default: return Bits() | kExt80IntegerBit;
    }
  }

  // Sixteen equally likely draws choose the class of number. Seven of them fall to ordinary values
  // near 1, and the others go to the ends of the exponent range and to special encodings, which
  // evenly random bits would rarely hit.
  Ext80Bits Operand() {
    const std::uint16_t sign = Below(2) ? 0x8000 : 0;
    std::uint16_t exponent;
    std::uint64_t significand = Significand();
    switch (Below(16)) {
      // Below stops at 0x7FFE, so no infinity arises here; an exponent of 0 makes a
      // pseudo-denormal, as the integer bit is set.
      case 0: exponent = static_cast<std::uint16_t>(Below(0x7FFF)); break;       // anywhere
      case 1: exponent = static_cast<std::uint16_t>(0x7FFE - Below(70)); break;  // near overflow
      case 2:
      // Reaches 140 places above the lowest exponent, more than two widths of the significand, so
      // differences of such numbers can fall into the denormals.
      case 3: exponent = static_cast<std::uint16_t>(1 + Below(140)); break;  // near underflow
      case 4:
        // A denormal: exponent 0 and no integer bit. The shift spreads the leading bit over all
        // places down to the tiniest number, and may leave a zero.
        exponent = 0;
        significand &= ~kExt80IntegerBit;
        significand >>= Below(64);
        break;
      case 5: exponent = 0; break;  // a pseudo-denormal
      case 6:
        exponent = 0;
        significand = 0;
        break;
      case 7:  // infinity or a not-a-number, quiet or signalling; now and then a pseudo one
        exponent = 0x7FFF;
        // A third become infinities. Of the rest one in eight loses its integer bit and turns into
        // an invalid encoding; the others are not-a-numbers, with bit 62 of the random significand
        // deciding between quiet and signalling.
        if (Below(3) == 0)
          significand = kExt80IntegerBit;
        else if (Below(8) == 0)
          significand &= ~kExt80IntegerBit;
        break;
      case 8:
        // An unnormal: the exponent is at least 1 while the integer bit is cleared in the next
        // step. With exponent 0 it would be a legal denormal.
        exponent = static_cast<std::uint16_t>(1 + Below(0x7FFE));
        significand &= ~kExt80IntegerBit;
        break;
      // From 2^-40 to 2^39, so two such numbers often overlap within 64 bits, and their products
      // and quotients stay far from overflow and underflow.
      default: exponent = static_cast<std::uint16_t>(0x3FFF - 40 + Below(80)); break;
    }
    return {static_cast<std::uint16_t>(sign | exponent), significand};
  }

  // A second operand close to the first: cancellation, exact halfway sums, equal values.
  Ext80Bits Partner(Ext80Bits a) {
    // The sign is drawn anew and not taken from the first operand, so both addition and
    // subtraction meet cancelling pairs.
    const std::uint16_t sign = Below(2) ? 0x8000 : 0;
    const int exponent = (a.SignExponent & 0x7FFF);
    switch (Below(4)) {
      case 0: {  // the same value give or take a few units in the last place
        // The unsigned sum may wrap or drop below the integer bit while the exponent stays:
        // 0x8000000000000000 less 1 is 0x7FFFFFFFFFFFFFFF, an unnormal. Such pairs are welcome, as
        // the two sides must agree on them too.
        const std::uint64_t s = a.Significand + (Bits() % 9) - 4;
        return {static_cast<std::uint16_t>(sign | exponent), s};
      }
      case 1: {  // 64 to 66 places lower: the sum is a tie or near one
        // The last place of a number lies 63 below its leading bit. A partner 64 lower with only
        // the integer bit set is therefore exactly half a unit, a tie; 65 or 66 lower it is a
        // quarter or an eighth.
        const int e = exponent - 64 - static_cast<int>(Below(3));
        // Below exponent 1 the partner would no longer be normal and the distance would not hold,
        // so an independent operand is drawn instead.
        if (e < 1) return Operand();
        return {static_cast<std::uint16_t>(sign | e), Below(2) ? kExt80IntegerBit : Significand()};
      }
      case 2: {  // a few places either way
        const int e = exponent + static_cast<int>(Below(9)) - 4;
        // Both ends are allowed: exponent 0 gives a pseudo-denormal, and 0x7FFF an infinity or a
        // not-a-number. Beyond them the exponent would spill into the sign bit.
        if (e < 0 || e > 0x7FFF) return Operand();
        return {static_cast<std::uint16_t>(sign | e), Significand()};
      }
      default: return Operand();
    }
  }

 private:
  // Each draw moves this state on, so an added or reordered call changes the operands that come
  // after it.
  std::mt19937_64 Rng;
};

struct RandomRun {
  const char* name;
  Operation op;
  // How many operand pairs are tried. Negate and Abs get the fewest.
  int count;
};

class PortableExt80Random : public testing::TestWithParam<RandomRun> {};

TEST_P(PortableExt80Random, MatchesTheX87Unit) {
  const RandomRun& run = GetParam();
  // The seed depends on the operation, so each run has operands of its own, the same ones every
  // time and regardless of which other runs are selected.
  OperandSource source(0x5EED0000u + static_cast<unsigned>(run.op));
  int failures = 0;
  // Ten mismatches end the run; one mistake could otherwise print a message for a large share of
  // two million pairs.
  for (int i = 0; i < run.count && failures < 10; ++i) {
    const Ext80Bits a = source.Operand();
    // Half of the second operands are made close to the first. They are drawn for operations with
    // one operand too, where b has no part in the result.
    const Ext80Bits b = source.Below(2) ? source.Partner(a) : source.Operand();
    const Outcome want = X87(run.op, a, b);
    const Outcome got = Portable(run.op, a, b);
    // Both operands are printed as bits, so a failing pair can be copied into kEdgeCases as it
    // stands.
    if (!Same(got, want)) {
      ++failures;
      ADD_FAILURE() << Show(a) << " , " << Show(b) << ": " << Same(got, want).message();
    }
  }
}

// clang-format off
const RandomRun kRandomRuns[] = {
  {"Add",          Operation::kAdd,          2000000},
  {"Subtract",     Operation::kSubtract,     2000000},
  {"Multiply",     Operation::kMultiply,     2000000},
  {"Divide",       Operation::kDivide,       2000000},
  {"SquareRoot",   Operation::kSquareRoot,   1000000},
  {"Trunc",        Operation::kTrunc,        1000000},
  {"ToInt32",      Operation::kToInt32,      1000000},
  {"Equal",        Operation::kEqual,        1000000},
  {"NotEqual",     Operation::kNotEqual,     1000000},
  {"Less",         Operation::kLess,         1000000},
  {"LessEqual",    Operation::kLessEqual,    1000000},
  {"Greater",      Operation::kGreater,      1000000},
  {"GreaterEqual", Operation::kGreaterEqual, 1000000},
  {"Negate",       Operation::kNegate,       100000},
  {"Abs",          Operation::kAbs,          100000},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Operations, PortableExt80Random, testing::ValuesIn(kRandomRuns),
                         CaseName<RandomRun>);

#endif

}  // namespace

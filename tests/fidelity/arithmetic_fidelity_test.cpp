// The engine's + - * / and SQRT, bit for bit against MPFR's correctly rounded results in the
// 80-bit format, over random operands of every exponent, subnormal results, overflow and
// exact ties. The operands reach the engine through lent cells, so nothing rounds them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <utility>

#include "tests/support/case_name.h"
#include "testkit/mpfr_reference.h"

namespace {

enum class Op { kAdd, kSubtract, kMultiply, kDivide, kSquareRoot };

using Operands = std::pair<Ext80, Ext80>;

struct ArithmeticCase {
  std::string name;
  Op op;
  int count;
  std::function<Operands(Ext80Sampler&)> make;
};

constexpr int kMaxBiased = 0x7FFE;

int Clamp(int biased) { return std::min(std::max(biased, 1), kMaxBiased); }

Operands AnyExponents(Ext80Sampler& s) {
  return {s.Normal(1, kMaxBiased), s.Normal(1, kMaxBiased)};
}

// Exponents at most 70 apart: every bit of the smaller operand takes part in the rounding.
Operands NearExponents(Ext80Sampler& s) {
  const int biased = s.Uniform(1, kMaxBiased);
  return {s.WithBiasedExponent(biased, s.Coin()),
          s.WithBiasedExponent(Clamp(biased + s.Uniform(-70, 70)), s.Coin())};
}

// Subnormal operands, or a subnormal beside a value near the smallest normal.
Operands SmallOperands(Ext80Sampler& s) {
  const Ext80 a = s.Subnormal();
  const Ext80 b = s.Coin() ? s.Subnormal() : s.Normal(1, 70);
  return s.Coin() ? Operands{a, b} : Operands{b, a};
}

// A sum whose exact value lies halfway between two neighbours: the smaller operand is an odd
// multiple of half the larger one's last place.
Operands AdditionTie(Ext80Sampler& s) {
  const int biased = s.Uniform(66, kMaxBiased);
  const Ext80 a = s.WithBiasedExponent(biased, s.Coin());
  const int bits = s.Uniform(1, 64);
  const std::uint64_t odd = (s.Bits() >> (64 - bits)) | 1;
  const int shift = std::countl_zero(odd);
  // odd * 2^(e - 64) with e the exponent of a: biased exponent of the result's leading bit.
  const int leading = biased - 64 + (63 - shift);
  if (leading < 1) return AdditionTie(s);
  const Ext80 b =
      MakeExt80(static_cast<std::uint16_t>(leading | (s.Coin() ? 0x8000 : 0)), odd << shift);
  return s.Coin() ? Operands{a, b} : Operands{b, a};
}

// A product of exactly 65 significant bits ending in 1, the halfway case of multiplication:
// an odd m-bit number times an odd (66 - m)-bit number.
Operands ProductTie(Ext80Sampler& s) {
  for (;;) {
    const int m = s.Uniform(2, 64);
    const std::uint64_t a = (s.Bits() >> (64 - m)) | 1 | (std::uint64_t{1} << (m - 1));
    const int n = 66 - m;
    const std::uint64_t b =
        ((n == 64 ? s.Bits() : s.Bits() >> (64 - n)) | 1) | (std::uint64_t{1} << (n - 1));
    const UInt128 product = static_cast<UInt128>(a) * b;
    if ((product >> 64) != 1) continue;  // 64 bits: exact, not a tie
    // Scale both so the product lands anywhere in the normal range.
    const int productBiased = s.Uniform(1, kMaxBiased);
    const int biasedA =
        s.Uniform(std::max(1, productBiased - 16000), std::min(kMaxBiased, productBiased + 16000));
    const int biasedB = productBiased - biasedA + 16383 - 1;
    if (biasedB < 1 || biasedB > kMaxBiased) continue;
    const Ext80 x = MakeExt80(static_cast<std::uint16_t>(biasedA | (s.Coin() ? 0x8000 : 0)),
                              a << std::countl_zero(a));
    const Ext80 y = MakeExt80(static_cast<std::uint16_t>(biasedB | (s.Coin() ? 0x8000 : 0)),
                              b << std::countl_zero(b));
    return {x, y};
  }
}

// Operands whose product (or quotient) lands near the ends of the range: subnormal results,
// results that round up to the smallest normal, and overflow.
Operands EdgeOfRange(Ext80Sampler& s, bool quotient) {
  const int target = s.Coin() ? s.Uniform(-70, 3) : s.Uniform(kMaxBiased - 2, kMaxBiased + 1);
  for (;;) {
    const int biasedA = s.Uniform(1, kMaxBiased);
    const int biasedB = quotient ? biasedA - target + 16383 : target - biasedA + 16383;
    if (biasedB < 1 || biasedB > kMaxBiased) continue;
    return {s.WithBiasedExponent(biasedA, s.Coin()), s.WithBiasedExponent(biasedB, s.Coin())};
  }
}

Operands PositiveAny(Ext80Sampler& s) {
  const Ext80 x = s.Uniform(0, 4) == 0 ? s.Subnormal() : s.Normal(1, kMaxBiased);
  return {Abs(x), 0};
}

// A square root close to halfway between two neighbours: the square, rounded to 64 bits, of a
// 65-bit midpoint.
Operands SquareRootNearTie(Ext80Sampler& s) {
  Mpfr midpoint(65), square(64);
  SetExact(midpoint.get(), Abs(s.Normal(8200, 24500)));  // squares stay in range
  mpfr_nextabove(midpoint.get());  // at 65 bits: halfway to the next Ext80
  mpfr_sqr(square.get(), midpoint.get(), MPFR_RNDN);
  return {ToExt80(square.get()), 0};
}

Operands PerfectSquare(Ext80Sampler& s) {
  const std::uint64_t root = s.Bits() >> 32 | 1;
  const Ext80 r =
      MakeExt80(static_cast<std::uint16_t>(s.Uniform(8300, 24400)), root << std::countl_zero(root));
  return {r * r, 0};
}

std::string TextOf(Op op) {
  switch (op) {
    case Op::kAdd: return "A1+A2";
    case Op::kSubtract: return "A1-A2";
    case Op::kMultiply: return "A1*A2";
    case Op::kDivide: return "A1/A2";
    case Op::kSquareRoot: break;
  }
  return "SQRT(A1)";
}

// The correctly rounded Ext80 of a op b; infinite when the result overflows.
Ext80 Reference(Op op, Ext80 a, Ext80 b) {
  const Ext80ExponentRange range;
  Mpfr x(64), y(64), r(64);
  SetExact(x.get(), a);
  SetExact(y.get(), b);
  int t = 0;
  switch (op) {
    case Op::kAdd: t = mpfr_add(r.get(), x.get(), y.get(), MPFR_RNDN); break;
    case Op::kSubtract: t = mpfr_sub(r.get(), x.get(), y.get(), MPFR_RNDN); break;
    case Op::kMultiply: t = mpfr_mul(r.get(), x.get(), y.get(), MPFR_RNDN); break;
    case Op::kDivide: t = mpfr_div(r.get(), x.get(), y.get(), MPFR_RNDN); break;
    case Op::kSquareRoot: t = mpfr_sqrt(r.get(), x.get(), MPFR_RNDN); break;
  }
  return RoundToExt80(r.get(), t);
}

class Arithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, MatchesCorrectRounding) {
  const ArithmeticCase& c = GetParam();
  SetUpFloatingPointUnit();
  Ext80Sampler sampler(SeedOf(c.name));
  CellRecord first, second;
  CellTable cells{};
  cells[CellSlot('A', 1)] = &first;
  cells[CellSlot('A', 2)] = &second;
  Engine engine;
  engine.LendCells(&cells, 0, 0);
  const std::string text = TextOf(c.op);

  int mismatches = 0, overflows = 0, subnormals = 0;
  for (int i = 0; i < c.count; ++i) {
    const auto [a, b] = c.make(sampler);
    first.Value = a;
    second.Value = b;
    const Ext80 expected = Reference(c.op, a, b);
    const Evaluation got = EvaluateText(engine, text);
    bool ok;
    if (IsInfinity(expected)) {
      ++overflows;
      ok = got.fault && got.faultKind == FloatingPointFault::kOverflow;
    } else {
      subnormals += expected != 0 && BiasedExponentOf(expected) == 0;
      ok = !got.fault && got.status == 2 && SameBits(got.value, expected);
    }
    if (!ok && ++mismatches <= 5)
      ADD_FAILURE() << text << " with A1 = " << Describe(a) << ", A2 = " << Describe(b) << ": got "
                    << (got.fault ? "a fault" : Describe(got.value)) << " (status " << got.status
                    << "), want " << Describe(expected);
  }
  EXPECT_EQ(mismatches, 0) << "of " << c.count;
  RecordProperty("overflows", overflows);
  RecordProperty("subnormal_results", subnormals);
}

// 200,000 operand pairs per operation, spread over the kinds of operands where faults hide.
INSTANTIATE_TEST_SUITE_P(
    Operations, Arithmetic,
    testing::Values(ArithmeticCase{"AddAnyExponents", Op::kAdd, 40000, AnyExponents},
                    ArithmeticCase{"AddNearExponents", Op::kAdd, 80000, NearExponents},
                    ArithmeticCase{"AddSmall", Op::kAdd, 40000, SmallOperands},
                    ArithmeticCase{"AddTies", Op::kAdd, 40000, AdditionTie},
                    ArithmeticCase{"SubtractAnyExponents", Op::kSubtract, 40000, AnyExponents},
                    ArithmeticCase{"SubtractNearExponents", Op::kSubtract, 80000, NearExponents},
                    ArithmeticCase{"SubtractSmall", Op::kSubtract, 40000, SmallOperands},
                    ArithmeticCase{"SubtractTies", Op::kSubtract, 40000, AdditionTie},
                    ArithmeticCase{"MultiplyAnyExponents", Op::kMultiply, 50000, AnyExponents},
                    ArithmeticCase{"MultiplyEdgeOfRange", Op::kMultiply, 60000,
                                   [](Ext80Sampler& s) { return EdgeOfRange(s, false); }},
                    ArithmeticCase{"MultiplySmall", Op::kMultiply, 30000, SmallOperands},
                    ArithmeticCase{"MultiplyTies", Op::kMultiply, 60000, ProductTie},
                    ArithmeticCase{"DivideAnyExponents", Op::kDivide, 60000, AnyExponents},
                    ArithmeticCase{"DivideEdgeOfRange", Op::kDivide, 80000,
                                   [](Ext80Sampler& s) { return EdgeOfRange(s, true); }},
                    ArithmeticCase{"DivideSmall", Op::kDivide, 60000, SmallOperands},
                    ArithmeticCase{"SquareRootAny", Op::kSquareRoot, 100000, PositiveAny},
                    ArithmeticCase{"SquareRootNearTies", Op::kSquareRoot, 80000, SquareRootNearTie},
                    ArithmeticCase{"SquareRootExact", Op::kSquareRoot, 20000, PerfectSquare}),
    CaseName<ArithmeticCase>);

}  // namespace

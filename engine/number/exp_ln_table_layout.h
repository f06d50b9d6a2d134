// How the tables of e^x and ln x are laid out and which reciprocals ln reduces by: shared by
// engine/exp_ln.cpp, the generator of the tables and the test that checks them.
#pragma once

#include <cstdint>

struct Limbs128 {
  std::uint64_t High, Low;
};

// A reciprocal c = C / 2^bits near 1/m for a range of m, and -ln c * 2^128 (two's complement).
struct LnStep {
  std::uint64_t Reciprocal;
  Limbs128 MinusLn;
};

inline constexpr int kLn2Limbs = 8;    // ln 2 to 512 bits: the careful path needs 448
inline constexpr int kExp2Steps = 64;  // 2^(j/4096) = 2^(j1/64) * 2^(j2/4096)

// ln reduces m in [sqrt(2)/2, sqrt(2)) in two steps, both exact in 128-bit integers:
// 1 + t1 = c1 * m with c1 = C1 / 2^12 chosen by m's first 8 fraction bits (index
// floor(m * 256)), then 1 + t2 = c2 * (1 + t1) with c2 = C2 / 2^24 chosen by floor(t1 * 2^16)
// and never too small, so that 0 <= t2 < 2^-15.98. The second step alone serves ln(1 + u) for
// 2^-16 <= |u| < 2^-9, which is why its -ln c2 is kept to 2^-135.
inline constexpr int kLnFirstBits = 12;
inline constexpr int kLnFirstLow = 181;   // floor(sqrt(2)/2 * 256)
inline constexpr int kLnFirstHigh = 362;  // floor(sqrt(2) * 256)
inline constexpr int kLnFirstCount = kLnFirstHigh - kLnFirstLow + 1;
inline constexpr int kLnSecondBits = 24;
inline constexpr int kLnSecondScale = 135;

// C1 = round(2^12 / m_i) at the middle m_i = (i + 1/2) / 256 of its range.
constexpr std::uint64_t LnFirstReciprocal(int i) {
  return ((std::uint64_t{1} << 22) / (2 * static_cast<std::uint64_t>(i) + 1) + 1) / 2;
}

// C2 = ceil(2^24 / (1 + i / 2^16)).
constexpr std::uint64_t LnSecondReciprocal(int i) {
  const std::uint64_t denominator = (std::uint64_t{1} << 16) + static_cast<std::int64_t>(i);
  return ((std::uint64_t{1} << 40) + denominator - 1) / denominator;
}

// t1 * 2^76 = C1 * (m * 2^64) - 2^76, and the second step's index floor(t1 * 2^16).
__extension__ typedef __int128 LnInt128;
__extension__ typedef unsigned __int128 LnUInt128;
constexpr LnInt128 LnFirstRemainder(std::uint64_t c1, LnUInt128 m64) {
  return static_cast<LnInt128>(c1 * m64) - (static_cast<LnInt128>(1) << 76);
}
constexpr int LnSecondIndex(LnInt128 t1) { return static_cast<int>(t1 >> 60); }

// The second step's index over every m (t1 is monotonic in m on each first-step range): its
// least value, or with `highest` its greatest.
constexpr int LnSecondIndexBound(bool highest) {
  int bound = 0;
  for (int i = kLnFirstLow; i <= kLnFirstHigh; ++i) {
    const LnUInt128 ends[2] = {static_cast<LnUInt128>(i) << 56,
                               (static_cast<LnUInt128>(i + 1) << 56) - 1};
    for (const LnUInt128 m : ends) {
      const int index = LnSecondIndex(LnFirstRemainder(LnFirstReciprocal(i), m));
      if (highest ? index > bound : index < bound) bound = index;
    }
  }
  return bound;
}
inline constexpr int kLnSecondLow = LnSecondIndexBound(false);
inline constexpr int kLnSecondHigh = LnSecondIndexBound(true);
inline constexpr int kLnSecondCount = kLnSecondHigh - kLnSecondLow + 1;

// The greatest t2 * 2^100 over every index and t1 in its range, or -1 if one falls below 0.
constexpr LnInt128 LnSecondRemainderBound() {
  LnInt128 bound = 0;
  for (int i = kLnSecondLow; i <= kLnSecondHigh; ++i) {
    const LnInt128 start = (static_cast<LnInt128>(1) << 76) + (static_cast<LnInt128>(i) << 60);
    const LnInt128 c2 = static_cast<LnInt128>(LnSecondReciprocal(i));
    const LnInt128 one = static_cast<LnInt128>(1) << 100;
    if (start * c2 - one < 0) return -1;
    const LnInt128 t2 = (start + (static_cast<LnInt128>(1) << 60) - 1) * c2 - one;
    if (t2 > bound) bound = t2;
  }
  return bound;
}

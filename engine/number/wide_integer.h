// The wide integers of the number library, which computes in integers so that every processor
// gives the same bits: the 128-bit types and their helpers, and numbers of N 64-bit limbs with
// carries, products, shifts and long division.
#pragma once

#include <bit>
#include <cstdint>

#if !defined(__SIZEOF_INT128__)
#error "The number library needs a compiler with unsigned __int128"
#endif

namespace wide_integer {

// GCC and Clang have them on every 64-bit target; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 S128;

constexpr U128 Make128(std::uint64_t high, std::uint64_t low) { return (U128{high} << 64) | low; }

// 128 for zero.
constexpr int LeadingZeros(U128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// floor(a * b / 2^128) less at most 2: the product of the low halves, and the low halves of the
// middle two, are dropped, which only ever carry 1 each into the result.
[[gnu::always_inline]] constexpr U128 MultiplyHigh(U128 a, U128 b) {
  const auto a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const auto b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  const U128 p01 = U128{a0} * b1, p10 = U128{a1} * b0;
  const U128 middle = U128{static_cast<std::uint64_t>(p01)} + static_cast<std::uint64_t>(p10);
  return U128{a1} * b1 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
}

// The exact products of 128 by 64 and of 128 by 128 bits.
struct Product192 {  // High * 2^64 + Low
  U128 High;
  std::uint64_t Low;
};

constexpr Product192 MultiplyFull(U128 a, std::uint64_t b) {
  const U128 low = U128{static_cast<std::uint64_t>(a)} * b;
  const U128 high = (a >> 64) * b + (low >> 64);
  return {high, static_cast<std::uint64_t>(low)};
}

struct Product256 {  // High * 2^128 + Low
  U128 High, Low;
};

constexpr Product256 MultiplyFull(U128 a, U128 b) {
  const auto a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const auto b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  const U128 p00 = U128{a0} * b0, p01 = U128{a0} * b1, p10 = U128{a1} * b0;
  const U128 middle =
      (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  return {U128{a1} * b1 + (p01 >> 64) + (p10 >> 64) + (middle >> 64),
          (middle << 64) | static_cast<std::uint64_t>(p00)};
}

// floor((high 2^64 + low) / d) for high < d, so that the quotient fits 64 bits. The x86-64's
// divide instruction does exactly this; elsewhere the compiler's 128-bit division gives the same.
inline std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t d) {
#if defined(__x86_64__)
  std::uint64_t quotient, remainder;
  __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(d));
  return quotient;
#else
  return static_cast<std::uint64_t>(((U128{high} << 64) | low) / d);
#endif
}

// N limbs, the most significant first: read as the fraction sum Limb[i] 2^(-64(i+1)) below 1,
// or, by a user that says so, with integer limbs on top or in two's complement. Two limbs, the
// fast precision of the elementary functions, compute as one U128, where the compiler's carries
// beat the limb loops.
template <int N>
struct Limbs {
  std::uint64_t Limb[N];
};

[[gnu::always_inline]] inline U128 ToU128(const Limbs<2>& a) {
  return Make128(a.Limb[0], a.Limb[1]);
}
[[gnu::always_inline]] inline Limbs<2> FromU128(U128 v) {
  return {{static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)}};
}

template <int N>
[[gnu::always_inline]] inline Limbs<N> Zero() {
  Limbs<N> f;
  for (int i = 0; i < N; ++i) f.Limb[i] = 0;
  return f;
}

template <int N>
[[gnu::always_inline]] inline bool IsZero(const Limbs<N>& a) {
  std::uint64_t any = 0;
  for (int i = 0; i < N; ++i) any |= a.Limb[i];
  return any == 0;
}

// 128 bits in the two leading limbs, the others zero.
template <int N>
[[gnu::always_inline]] inline Limbs<N> FromLeading128(U128 v) {
  Limbs<N> f = Zero<N>();
  f.Limb[0] = static_cast<std::uint64_t>(v >> 64);
  f.Limb[1] = static_cast<std::uint64_t>(v);
  return f;
}

// a += b, giving the carry out.
template <int N>
[[gnu::always_inline]] inline std::uint64_t Add(Limbs<N>& a, const Limbs<N>& b) {
  if constexpr (N == 2) {
    const U128 s = ToU128(a) + ToU128(b);
    const std::uint64_t carry = s < ToU128(b) ? 1 : 0;
    a = FromU128(s);
    return carry;
  }
  std::uint64_t carry = 0;
  for (int i = N - 1; i >= 0; --i) {
    const U128 s = U128{a.Limb[i]} + b.Limb[i] + carry;
    a.Limb[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  return carry;
}

// a -= b, giving the borrow out.
template <int N>
[[gnu::always_inline]] inline std::uint64_t Sub(Limbs<N>& a, const Limbs<N>& b) {
  if constexpr (N == 2) {
    const std::uint64_t borrow = ToU128(a) < ToU128(b) ? 1 : 0;
    a = FromU128(ToU128(a) - ToU128(b));
    return borrow;
  }
  std::uint64_t borrow = 0;
  for (int i = N - 1; i >= 0; --i) {
    const U128 d = U128{a.Limb[i]} - b.Limb[i] - borrow;
    a.Limb[i] = static_cast<std::uint64_t>(d);
    borrow = static_cast<std::uint64_t>(d >> 64) & 1;
  }
  return borrow;
}

template <int N>
[[gnu::always_inline]] inline Limbs<N> Sum(Limbs<N> a, const Limbs<N>& b) {
  Add(a, b);
  return a;
}

template <int N>
[[gnu::always_inline]] inline Limbs<N> Difference(Limbs<N> a, const Limbs<N>& b) {
  Sub(a, b);
  return a;
}

// The whole product of two N-limb numbers.
template <int N>
[[gnu::always_inline]] inline Limbs<2 * N> FullProduct(const Limbs<N>& a, const Limbs<N>& b) {
  Limbs<2 * N> p = Zero<2 * N>();
  for (int i = N - 1; i >= 0; --i) {
    std::uint64_t carry = 0;
    for (int j = N - 1; j >= 0; --j) {
      const U128 t = U128{a.Limb[i]} * b.Limb[j] + p.Limb[i + j + 1] + carry;
      p.Limb[i + j + 1] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p.Limb[i] = carry;
  }
  return p;
}

// The product of two fractions truncated to N limbs: below the exact one by less than one unit
// of the last limb.
template <int N>
[[gnu::always_inline]] inline Limbs<N> Mul(const Limbs<N>& a, const Limbs<N>& b) {
  const Limbs<2 * N> p = FullProduct(a, b);
  Limbs<N> f;
  for (int i = 0; i < N; ++i) f.Limb[i] = p.Limb[i];
  return f;
}

// Two limbs' product from three 64-bit products (MultiplyHigh): below the exact one by less than
// two units.
[[gnu::always_inline]] inline Limbs<2> Mul(const Limbs<2>& a, const Limbs<2>& b) {
  return FromU128(MultiplyHigh(ToU128(a), ToU128(b)));
}

// Unsigned a * k, one limb longer.
template <int N>
[[gnu::always_inline]] inline Limbs<N + 1> MultiplySmall(const Limbs<N>& a, std::uint64_t k) {
  Limbs<N + 1> product;
  std::uint64_t carry = 0;
  for (int i = N - 1; i >= 0; --i) {
    const U128 t = U128{a.Limb[i]} * k + carry;
    product.Limb[i + 1] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  product.Limb[0] = carry;
  return product;
}

// Shifts that drop what falls off; ShiftRight keeps a lost bit in the last place when asked
// (sticky), so that rounding still sees the value was above a tie.
template <int N>
[[gnu::always_inline]] inline Limbs<N> ShiftRight(const Limbs<N>& a, int bits,
                                                  bool sticky = false) {
  if (bits <= 0) return a;
  if constexpr (N == 2) {  // in one wide register, without loops
    if (bits >= 128) return FromU128(sticky && ToU128(a) != 0 ? 1 : 0);
    const U128 v = ToU128(a), shifted = v >> bits;
    return FromU128(sticky && (shifted << bits) != v ? shifted | 1 : shifted);
  }
  Limbs<N> f = Zero<N>();
  const int limbs = bits / 64, rest = bits % 64;
  std::uint64_t lost = 0;
  for (int i = N - 1; i >= 0; --i) {
    const int from = i - limbs;
    if (from < 0) break;
    f.Limb[i] = rest == 0 ? a.Limb[from]
                          : (a.Limb[from] >> rest) |
                                (from > 0 ? a.Limb[from - 1] << (64 - rest) : 0);
  }
  if (sticky) {
    for (int i = 0; i < N; ++i) {
      const int kept = i + limbs;  // a.Limb[i] lands in limb i + limbs
      if (kept >= N)
        lost |= a.Limb[i];
      else if (kept == N - 1 && rest != 0)
        lost |= a.Limb[i] << (64 - rest);
    }
    if (lost != 0) f.Limb[N - 1] |= 1;
  }
  return f;
}

// a / 2^bits for a two's-complement a, rounded toward minus infinity; bits >= 0.
template <int N>
inline Limbs<N> ShiftRightSigned(const Limbs<N>& a, int bits) {
  Limbs<N> out;
  const std::uint64_t fill = (a.Limb[0] >> 63) != 0 ? ~std::uint64_t{0} : 0;
  // Limb k counted from the least significant one; beyond the top, the sign.
  const auto fromBottom = [&](int k) { return k < N ? a.Limb[N - 1 - k] : fill; };
  for (int i = 0; i < N; ++i) {
    const int source = i * 64 + bits;
    const int k = source / 64, offset = source % 64;
    const std::uint64_t low = fromBottom(k), high = fromBottom(k + 1);
    out.Limb[N - 1 - i] = offset == 0 ? low : (low >> offset) | (high << (64 - offset));
  }
  return out;
}

template <int N>
[[gnu::always_inline]] inline Limbs<N> ShiftLeft(const Limbs<N>& a, int bits) {
  if (bits <= 0) return a;
  if constexpr (N == 2) return FromU128(bits >= 128 ? 0 : ToU128(a) << bits);
  Limbs<N> f = Zero<N>();
  const int limbs = bits / 64, rest = bits % 64;
  for (int i = 0; i < N; ++i) {
    const int from = i + limbs;
    if (from >= N) break;
    f.Limb[i] = rest == 0 ? a.Limb[from]
                          : (a.Limb[from] << rest) |
                                (from + 1 < N ? a.Limb[from + 1] >> (64 - rest) : 0);
  }
  return f;
}

// 64 N for zero.
template <int N>
[[gnu::always_inline]] inline int LeadingZeros(const Limbs<N>& a) {
  if constexpr (N == 2) {
    if (a.Limb[0] != 0) return std::countl_zero(a.Limb[0]);
    return a.Limb[1] != 0 ? 64 + std::countl_zero(a.Limb[1]) : 128;
  }
  for (int i = 0; i < N; ++i)
    if (a.Limb[i] != 0) return 64 * i + std::countl_zero(a.Limb[i]);
  return 64 * N;
}

// floor(a 2^(64N) / b) for a < b with the top bit of b set: long division by 64-bit digits,
// each estimated from the two leading limbs and corrected at most twice.
template <int N>
[[gnu::always_inline]] inline Limbs<N> Div(const Limbs<N>& a, const Limbs<N>& b) {
  std::uint64_t v[N], r[N + 1];  // least significant first
  for (int i = 0; i < N; ++i) {
    v[i] = b.Limb[N - 1 - i];
    r[i] = a.Limb[N - 1 - i];
  }
  r[N] = 0;
  Limbs<N> q;
  for (int k = 0; k < N; ++k) {
    for (int i = N; i > 0; --i) r[i] = r[i - 1];
    r[0] = 0;
    // r[N] <= v[N-1] as r < v 2^64; at equality the digit is the largest one.
    std::uint64_t digit =
        r[N] >= v[N - 1] ? ~std::uint64_t{0} : DivideWide(r[N], r[N - 1], v[N - 1]);
    std::uint64_t carry = 0, borrow = 0;
    for (int i = 0; i < N; ++i) {
      const U128 p = U128{digit} * v[i] + carry;
      carry = static_cast<std::uint64_t>(p >> 64);
      const U128 d = U128{r[i]} - static_cast<std::uint64_t>(p) - borrow;
      r[i] = static_cast<std::uint64_t>(d);
      borrow = static_cast<std::uint64_t>(d >> 64) & 1;
    }
    const U128 d = U128{r[N]} - carry - borrow;
    r[N] = static_cast<std::uint64_t>(d);
    bool negative = (d >> 64) != 0;
    while (negative) {
      --digit;
      std::uint64_t c = 0;
      for (int i = 0; i < N; ++i) {
        const U128 s = U128{r[i]} + v[i] + c;
        r[i] = static_cast<std::uint64_t>(s);
        c = static_cast<std::uint64_t>(s >> 64);
      }
      const U128 s = U128{r[N]} + c;
      r[N] = static_cast<std::uint64_t>(s);
      if ((s >> 64) != 0) negative = false;
    }
    q.Limb[k] = digit;
  }
  return q;
}

}  // namespace wide_integer

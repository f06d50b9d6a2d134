// Writes engine/number/decimal_powers.h: the powers 10^(28a) the decimal conversions scale
// by, each as the 128 leading bits of its exact value (rounded down) and a binary exponent,
// from GMP's exact integers. Run by hand when the table's range changes; a test checks every row.
#include <gmp.h>

#include <cstdio>

namespace {

// 5^27 < 2^63, so 10^b for b < 28 is exact in one 64-bit word; the rows reach past both ends
// of the 80-bit range (about 10^-4951 to 10^4932) by the digits a conversion adds.
constexpr int kPowerStep = 28;
constexpr int kFirstPowerRow = -179;
constexpr int kLastPowerRow = 178;

}  // namespace

int main() {
  std::printf(
      "// The powers of ten the decimal conversions scale by, written by tools/decimal_powers.cpp "
      "from\n"
      "// exact integers: row a holds 10^(%d*a) as Significand * 2^Exponent, the 128-bit "
      "significand\n"
      "// rounded down, its top bit set. 10^b for 0 <= b < %d is exact in 64 bits and needs no "
      "row.\n",
      kPowerStep, kPowerStep);
  std::printf("#pragma once\n\n#include <cstdint>\n\n");
  std::printf("struct PowerOfTen {\n  std::uint64_t High, Low;\n  std::int32_t Exponent;\n};\n\n");
  std::printf("inline constexpr int kPowerStep = %d;\n", kPowerStep);
  std::printf("inline constexpr int kFirstPowerRow = %d;  // 10^%d\n", kFirstPowerRow,
              kPowerStep * kFirstPowerRow);
  std::printf("inline constexpr int kLastPowerRow = %d;   // 10^%d\n\n", kLastPowerRow,
              kPowerStep * kLastPowerRow);
  std::printf("// clang-format off\n");
  std::printf("inline constexpr PowerOfTen kPowersOfTen[kLastPowerRow - kFirstPowerRow + 1] = {\n");
  std::printf("  // significand: high 64 bits, low 64 bits     exponent\n");
  mpz_t power, t;
  mpz_inits(power, t, nullptr);
  for (int a = kFirstPowerRow; a <= kLastPowerRow; ++a) {
    const int k = kPowerStep * a;
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(k < 0 ? -k : k));
    const long length = static_cast<long>(mpz_sizeinbase(power, 2));
    long exponent;
    if (k >= 0) {  // the top 128 bits of the integer, or the integer moved up to them
      exponent = length - 128;
      if (exponent >= 0) {
        mpz_fdiv_q_2exp(t, power, static_cast<unsigned long>(exponent));
      } else {
        mpz_mul_2exp(t, power, static_cast<unsigned long>(-exponent));
      }
    } else {  // floor(2^(length + 127) / 10^-k) lies in [2^127, 2^128)
      exponent = -(length + 127);
      mpz_set_ui(t, 1);
      mpz_mul_2exp(t, t, static_cast<unsigned long>(length + 127));
      mpz_fdiv_q(t, t, power);
    }
    mpz_t high;
    mpz_init(high);
    mpz_fdiv_q_2exp(high, t, 64);
    const unsigned long long hi = mpz_get_ui(high);
    const unsigned long long lo = mpz_get_ui(t);  // the low 64 bits
    mpz_clear(high);
    std::printf("  {0x%016llX, 0x%016llX, %6ld},  // 10^%d\n", hi, lo, exponent, k);
  }
  mpz_clears(power, t, nullptr);
  std::printf("};\n// clang-format on\n");
}

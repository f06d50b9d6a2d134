// Writes engine/number/exp_ln_tables.h: the constants and tables behind e^x and ln x, each
// rounded to nearest from MPFR at 600 bits. Run by hand after changing a table's layout:
//   exp_ln_tables > engine/number/exp_ln_tables.h
#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>

#include "engine/number/exp_ln_table_layout.h"

namespace {

// Working precision in bits for each MPFR value here. It is far wider than a 128-bit table entry,
// so the roundings on the way to an entry fall hundreds of bits below its last bit.
constexpr mpfr_prec_t kPrecision = 600;

// round(v * 2^shift) as a two's-complement integer of `limbs` 64-bit limbs, most significant first.
void Limbs(mpfr_srcptr v, long shift, int limbs, std::uint64_t* out) {
  // Scaling by a power of two only moves the exponent, so the one rounding in this function is the
  // conversion to an integer below.
  mpfr_t scaled;
  mpfr_init2(scaled, kPrecision);
  mpfr_mul_2si(scaled, v, shift, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, scaled, MPFR_RNDN);
  // With two limbs, -1 becomes 2^128 - 1, all bits set. The limb loop needs this step because
  // mpz_getlimbn reads the magnitude and ignores the sign.
  if (mpz_sgn(z) < 0) {  // two's complement within the limbs
    mpz_t modulus;
    mpz_init(modulus);
    mpz_ui_pow_ui(modulus, 2, 64ul * limbs);
    mpz_add(z, z, modulus);
    mpz_clear(modulus);
  }
  // The lowest limb comes off first, so the array fills from its end. Small values get leading
  // zero limbs, and bits beyond the given limbs are dropped, so the caller's shift must make the
  // value fit.
  for (int i = limbs - 1; i >= 0; --i) {
    out[i] = mpz_getlimbn(z, 0);
    mpz_fdiv_q_2exp(z, z, 64);
  }
  mpz_clear(z);
  mpfr_clear(scaled);
}

void PrintPair(const char* prefix, mpfr_srcptr v, long shift, const char* suffix) {
  std::uint64_t l[2];
  Limbs(v, shift, 2, l);
  std::printf("%s0x%016llX, 0x%016llX%s", prefix, static_cast<unsigned long long>(l[0]),
              static_cast<unsigned long long>(l[1]), suffix);
}

}  // namespace

// Prints the whole header to stdout in order; v keeps ln 2 until its reciprocal is taken, while w
// is scratch for the rest.
int main() {
  mpfr_t v, w;
  mpfr_init2(v, kPrecision);
  mpfr_init2(w, kPrecision);

  std::printf(
      "// The constants and tables of e^x and ln x, rounded to nearest from MPFR at 600 bits.\n"
      "// Written by tools/exp_ln_tables.cpp; the fidelity tests check every entry again.\n"
      "#pragma once\n\n#include \"exp_ln_table_layout.h\"\n\n");

  mpfr_const_log2(v, MPFR_RNDN);
  std::uint64_t ln2[kLn2Limbs];
  // ln 2 is about 0.693, so scaling by the full width still fits and sets the top bit.
  Limbs(v, 64 * kLn2Limbs, kLn2Limbs, ln2);
  std::printf("// ln 2 * 2^%d, most significant limb first.\n", 64 * kLn2Limbs);
  std::printf("inline constexpr std::uint64_t kLn2[kLn2Limbs] = {\n");
  for (int i = 0; i < kLn2Limbs; ++i)
    std::printf("%s0x%016llX,%s", i % 4 == 0 ? "    " : " ",
                static_cast<unsigned long long>(ln2[i]), i % 4 == 3 ? "\n" : "");
  std::printf("};\n\n");

  mpfr_ui_div(w, 1, v, MPFR_RNDN);
  std::uint64_t inverse[1];
  // 1 / ln 2 is about 1.443, so at 2^62 it stays below 2^63.
  Limbs(w, 62, 1, inverse);
  std::printf("// 2^62 / ln 2.\ninline constexpr std::uint64_t kInverseLn2 = 0x%016llX;\n\n",
              static_cast<unsigned long long>(inverse[0]));

  mpfr_sqrt_ui(w, 2, MPFR_RNDN);
  mpfr_mul_2si(w, w, 63, MPFR_RNDN);
  // Rounded up, not to nearest: an integer significand is at least sqrt 2 * 2^63 exactly when it
  // is at least this ceiling.
  mpfr_ceil(w, w);
  std::printf("// The least significand at or above sqrt 2 * 2^63.\n");
  std::printf("inline constexpr std::uint64_t kSqrt2Significand = 0x%016llX;\n\n",
              static_cast<unsigned long long>(mpfr_get_ui(w, MPFR_RNDN)));

  std::printf("// 2^(i/%d) * 2^127, then 2^(i/%d) * 2^127: {high, low} halves.\n", kExp2Steps,
              kExp2Steps * kExp2Steps);
  const char* names[2] = {"kExp2Coarse", "kExp2Fine"};
  for (int table = 0; table < 2; ++table) {
    std::printf("inline constexpr Limbs128 %s[kExp2Steps] = {\n", names[table]);
    for (int i = 0; i < kExp2Steps; ++i) {
      mpfr_set_ui(w, i, MPFR_RNDN);
      // Exponents stay below 1, so powers lie in [1, 2) and fill 128 bits at 2^127; i = 0 gives
      // exactly 2^127.
      mpfr_div_ui(w, w, table == 0 ? kExp2Steps : kExp2Steps * kExp2Steps, MPFR_RNDN);
      mpfr_ui_pow(w, 2, w, MPFR_RNDN);
      PrintPair("    {", w, 127, "},\n");
    }
    std::printf("};\n\n");
  }

  std::printf(
      "// The reductions of ln: {C, -ln(C / 2^bits) as {high, low}} per index, the first step's\n"
      "// logarithms times 2^128 (indices from kLnFirstLow), the second's times 2^135 (from\n"
      "// kLnSecondLow).\n");
  std::printf("inline constexpr LnStep kLnFirstStep[kLnFirstCount] = {\n");
  // Row i lands at index i - kLnFirstLow.
  for (int i = kLnFirstLow; i <= kLnFirstHigh; ++i) {
    const std::uint64_t c = LnFirstReciprocal(i);
    mpfr_set_ui(w, c, MPFR_RNDN);
    mpfr_div_2si(w, w, kLnFirstBits, MPFR_RNDN);
    mpfr_log(w, w, MPFR_RNDN);
    // A C above 2^kLnFirstBits gives a negative value here, printed modulo 2^128.
    mpfr_neg(w, w, MPFR_RNDN);
    std::printf("    {0x%04llX, ", static_cast<unsigned long long>(c));
    PrintPair("{", w, 128, "}},\n");
  }
  std::printf("};\n\n");
  std::printf("inline constexpr LnStep kLnSecondStep[kLnSecondCount] = {\n");
  for (int i = kLnSecondLow; i <= kLnSecondHigh; ++i) {
    const std::uint64_t c = LnSecondReciprocal(i);
    mpfr_set_ui(w, c, MPFR_RNDN);
    mpfr_div_2si(w, w, kLnSecondBits, MPFR_RNDN);
    mpfr_log(w, w, MPFR_RNDN);
    mpfr_neg(w, w, MPFR_RNDN);
    std::printf("    {0x%07llX, ", static_cast<unsigned long long>(c));
    PrintPair("{", w, kLnSecondScale, "}},\n");
  }
  std::printf("};\n");

  mpfr_clear(w);
  mpfr_clear(v);
  return 0;
}

// e^x and ln x on bit fields beside the C library's expl and logl, on the same arguments: the
// engine's own functions must not be slower than the ones its native build used to call.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/number/elementary.h"

namespace {

struct Arguments {
  std::vector<Ext80Bits> bits;
  std::vector<long double> values;
};

// k * 2^-shift for k uniform in [low, high] * 2^shift: every bit of the significand random.
Arguments Uniform(double low, double high, int shift, bool logarithmic) {
  std::mt19937_64 rng(14);
  Arguments a;
  const auto lowK = static_cast<std::int64_t>(std::ldexp(low, shift));
  const auto span = static_cast<std::uint64_t>(std::ldexp(high - low, shift));
  for (int i = 0; i < 4096; ++i) {
    std::int64_t k = 0;
    while (k == 0) k = static_cast<std::int64_t>(rng() % span) + lowK;
    long double v = std::ldexp(static_cast<long double>(k), -shift);
    if (logarithmic) v = std::exp(v);
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(v), &exponent);  // [1/2, 1)
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    a.bits.push_back(
        {static_cast<std::uint16_t>((v < 0 ? 0x8000 : 0) | (exponent - 1 + 16383)), significand});
    a.values.push_back(std::ldexp(static_cast<long double>(significand), exponent - 64) *
                       (v < 0 ? -1 : 1));
  }
  return a;
}

const Arguments& ExpModerate() {
  static const Arguments a = Uniform(-50, 50, 57, false);
  return a;
}
const Arguments& ExpWide() {
  static const Arguments a = Uniform(-11000, 11000, 49, false);
  return a;
}
const Arguments& LnWide() {  // e^-50 to e^50
  static const Arguments a = Uniform(-50, 50, 57, true);
  return a;
}
const Arguments& LnNearOne() {  // within 1% of 1
  static const Arguments a = Uniform(-0.01, 0.01, 62, true);
  return a;
}

template <RoundedResult (*F)(Ext80Bits), const Arguments& (*A)()>
void Ours(benchmark::State& state) {
  const Arguments& a = A();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(a.bits[i]));
    i = (i + 1) % a.bits.size();
  }
}

template <long double (*F)(long double), const Arguments& (*A)()>
void Library(benchmark::State& state) {
  const Arguments& a = A();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(a.values[i]));
    i = (i + 1) % a.values.size();
  }
}

long double LibraryExp(long double x) { return expl(x); }
long double LibraryLn(long double x) { return logl(x); }

BENCHMARK(Ours<ExpBits, ExpModerate>)->Name("BM_ExpBits_Moderate");
BENCHMARK(Library<LibraryExp, ExpModerate>)->Name("BM_Expl_Moderate");
BENCHMARK(Ours<ExpBits, ExpWide>)->Name("BM_ExpBits_Wide");
BENCHMARK(Library<LibraryExp, ExpWide>)->Name("BM_Expl_Wide");
BENCHMARK(Ours<LnBits, LnWide>)->Name("BM_LnBits_Wide");
BENCHMARK(Library<LibraryLn, LnWide>)->Name("BM_Logl_Wide");
BENCHMARK(Ours<LnBits, LnNearOne>)->Name("BM_LnBits_NearOne");
BENCHMARK(Library<LibraryLn, LnNearOne>)->Name("BM_Logl_NearOne");

}  // namespace

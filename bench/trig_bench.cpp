// The engine's integer sine, cosine and arc tangent beside the C library's long double ones, on
// the same arguments spread evenly over (-2^e, 2^e): typical ones (e = 3) and large ones.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/number/elementary.h"

namespace {

struct Arguments {
  std::vector<long double> values;
  std::vector<Ext80Bits> bits;
};

const Arguments& ArgumentsUpTo(long double limit) {
  static std::vector<std::pair<long double, Arguments>> made;
  for (const auto& [l, a] : made)
    if (l == limit) return a;
  Arguments a;
  std::mt19937_64 rng(7);
  for (int i = 0; i < 1024; ++i) {
    const long double x = limit * std::uniform_real_distribution<double>(-1, 1)(rng);
    a.values.push_back(x);
    Ext80Bits b;
    std::memcpy(&b.Significand, &x, 8);
    std::memcpy(&b.SignExponent, reinterpret_cast<const char*>(&x) + 8, 2);
    a.bits.push_back(b);
  }
  made.emplace_back(limit, a);
  return made.back().second;
}

template <long double (*F)(long double)>
void BM_Library(benchmark::State& state) {
  const Arguments& a = ArgumentsUpTo(std::ldexp(1.0L, static_cast<int>(state.range(0))));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(a.values[i]));
    i = (i + 1) & 1023;
  }
}

template <RoundedResult (*F)(Ext80Bits)>
void BM_Engine(benchmark::State& state) {
  const Arguments& a = ArgumentsUpTo(std::ldexp(1.0L, static_cast<int>(state.range(0))));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(a.bits[i]));
    i = (i + 1) & 1023;
  }
}

long double LibrarySin(long double x) { return sinl(x); }
long double LibraryCos(long double x) { return cosl(x); }
long double LibraryAtan(long double x) { return atanl(x); }

// The argument is e: -10 for small angles, 3 for |x| < 8, 62 for the long reduction, 40 for the
// arc tangent's far range.
BENCHMARK(BM_Library<LibrarySin>)->Arg(-10)->Arg(3)->Arg(62);
BENCHMARK(BM_Engine<SinBits>)->Arg(-10)->Arg(3)->Arg(62);
BENCHMARK(BM_Library<LibraryCos>)->Arg(3)->Arg(62);
BENCHMARK(BM_Engine<CosBits>)->Arg(3)->Arg(62);
BENCHMARK(BM_Library<LibraryAtan>)->Arg(3)->Arg(40);
BENCHMARK(BM_Engine<ArcTanBits>)->Arg(3)->Arg(40);

}  // namespace

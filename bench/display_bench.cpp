// The result line and the other work around one Enter: formatting in every layout, adding to
// a full history and the largest one a file may bring, and the code-page conversion of a line.
#include <benchmark/benchmark.h>

#include <vector>

#include "history/history.h"
#include "display/result_display.h"
#include "engine/short_string.h"
#include "text/cp1252.h"

namespace {

void BM_FormatValueText(benchmark::State& state) {
  const auto layout = static_cast<DisplayLayout>(state.range(0));
  NumberSettings settings;
  settings.CurrencySymbol = "€";
  const Ext80 values[] = {1234.5L, -0.000123456789L, 3.14159265358979323846L, 1e300L, 0};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatValueText(values[i], layout, 18, 2, settings));
    if (++i == std::size(values)) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatValueText)->DenseRange(0, 4)->ArgName("layout");

// The 18 digits alone, over random finite values of the whole exponent range.
void BM_ToDecimalForm(benchmark::State& state) {
  std::vector<Ext80> values;
  std::uint64_t bits = 0x9E3779B97F4A7C15;
  for (int i = 0; i < 1024; ++i) {
    bits = bits * 6364136223846793005 + 1442695040888963407;
    const auto exponent = static_cast<std::uint16_t>(1 + (bits >> 17) % 0x7FFE);
    values.push_back(MakeExt80(exponent, bits | (std::uint64_t{1} << 63)));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ToDecimalForm(values[i]));
    i = (i + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToDecimalForm);

void BM_HistoryAddToFullList(benchmark::State& state) {
  HistoryList items;
  for (int i = 0; i < 36; ++i) items.push_back("sin(" + std::to_string(i) + ")*12.5+3;note");
  int n = 0;
  for (auto _ : state) {
    AddToHistory(items, "cos(" + std::to_string(n++ % 1000) + ")");
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HistoryAddToFullList);

// The largest history a file may bring (kHistoryItemLimit items), every item as long as the
// part of it that is compared (255 characters) and as long as the entry, alike up to its last
// characters: the cost of an Enter's history step at its worst.
void BM_HistoryAddToLargestFile(benchmark::State& state) {
  auto text = [](char kind, int n) {
    std::string item(Text255::kCapacity, 'x');
    const std::string tail = kind + std::to_string(n);
    item.replace(item.size() - tail.size(), tail.size(), tail);
    return item;
  };
  HistoryList items;
  for (int i = 0; i < static_cast<int>(kHistoryItemLimit); ++i) items.push_back(text('i', i));
  int n = 0;
  for (auto _ : state) {
    AddToHistory(items, text('n', n++));
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HistoryAddToLargestFile)->Unit(benchmark::kMicrosecond);

void BM_Utf8ToCp1252(benchmark::State& state) {
  const std::string line = "45°30'15\"+SQRT(10,22+3,6774)*½-(2é3)²;Größe in €";
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToCp1252(line));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_Utf8ToCp1252);

}  // namespace

BENCHMARK_MAIN();

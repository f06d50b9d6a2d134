// The functions as the engine computes them stay within the errors measured for docs/accuracy.md
// (largest and median error per function and range, with a margin), and every sampled argument
// gives a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "accuracy_cases.h"

namespace {

struct Measured {
  double maximum;
  double median;
};

// clang-format off
// The errors measured on this platform (accuracy_table --bounds; the same arguments as the
// test draws), in the case's unit: ulp, or absolute for the arc sine and arc cosine.
const std::map<std::string, Measured> kMeasured = {
  {"ExpSmall", {1.029, 0.2564}},
  {"ExpWide", {0.9952, 0.2564}},
  {"LnNearOne", {0.8706, 0.2579}},
  {"LnWide", {0.8609, 0.2541}},
  {"LogNearOne", {1.555, 0.3168}},
  {"LogWide", {1.502, 0.3092}},
  {"GolSmall", {2.657, 0.3446}},
  {"GolWide", {1183, 143.6}},
  {"GolNearBounds", {1235, 350.1}},
  {"SinSmall", {0.9332, 0.2494}},
  {"SinWide", {1.203, 0.2557}},
  {"SinHuge", {0.9855, 0.255}},
  {"CosSmall", {0.9027, 0.2511}},
  {"CosWide", {0.9728, 0.2538}},
  {"CosHuge", {0.9924, 0.2506}},
  {"TanSmall", {2.05, 0.3443}},
  {"TanWide", {2.425, 0.3462}},
  {"AtanSmall", {0.5299, 0.2502}},
  {"AtanWide", {0.5311, 0.2314}},
  {"SinhSmall", {2954, 0.7158}},
  {"SinhTiny", {6.178e+05, 584}},
  {"SinhVeryTiny", {1.844e+19, 4.772e+14}},
  {"SinhWide", {1.604, 0.2775}},
  {"CoshSmall", {1.585, 0.2695}},
  {"CoshWide", {1.628, 0.2818}},
  {"TanhSmall", {2.785e+04, 0.7524}},
  {"TanhTiny", {6.459e+05, 659.4}},
  {"TanhVeryTiny", {1.844e+19, 5.751e+14}},
  {"TanhWide", {271.3, 0.005486}},
  {"PowerHalf", {102.3, 11.51}},
  {"PowerTenth", {32.79, 2.993}},
  {"PowerNegative", {11.98, 1.804}},
  {"PowerTen", {10.15, 0.9928}},
  {"PowerLarge", {2410, 317.1}},
  {"PowerWide", {2591, 227.5}},
  {"PowerCubeNeg", {1.239, 0.3038}},
  {"PowerLargeNeg", {13.75, 1.984}},
  {"PowerInverseNeg", {3.905, 0.535}},
  {"AsinAll", {2.17e-15, 3.543e-16}},
  {"AsinNearOne", {2.634e-16, 1.351e-16}},
  {"AcosAll", {2.17e-15, 3.588e-16}},
  {"AcosNearOne", {2.634e-16, 1.36e-16}},
  {"SinDegrees", {5270, 0.5826}},
  {"TanDegrees", {358.8, 0.5982}},
};
// clang-format on

// The margin over a measured error: twice it, and for errors in ulp at least one ulp more.
double Bound(double measured, ErrorUnit unit) {
  return unit == ErrorUnit::kUlp ? std::max(2 * measured, measured + 1) : 2 * measured;
}

class FunctionAccuracy : public testing::TestWithParam<AccuracyCase> {};

TEST_P(FunctionAccuracy, StaysWithinMeasuredBounds) {
  const AccuracyCase& c = GetParam();
  const auto measured = kMeasured.find(c.id);
  ASSERT_NE(measured, kMeasured.end()) << "nothing measured for " << c.id;
  const AccuracyResult r = MeasureAccuracy(c);
  EXPECT_EQ(r.failures, 0) << r.firstFailure;
  EXPECT_LE(r.maximum, Bound(measured->second.maximum, c.unit))
      << c.text << " over " << c.range << ", worst at $ = " << Describe(r.worstArgument);
  EXPECT_LE(r.median, Bound(measured->second.median, c.unit)) << c.text << " over " << c.range;
}

INSTANTIATE_TEST_SUITE_P(Functions, FunctionAccuracy, testing::ValuesIn(AccuracyCases()),
                         [](const testing::TestParamInfo<AccuracyCase>& c) { return c.param.id; });

}  // namespace

// The functions as the engine computes them stay within the errors measured for docs/accuracy.md
// (largest and median error per function and range, with a margin), and every sampled argument
// gives a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "testkit/accuracy_cases.h"

namespace {

struct Measured {
  double maximum;
  double median;
};

// clang-format off
// The errors measured on this platform (accuracy_table --bounds; the same arguments as the
// test draws), in the case's unit: ulp, or absolute for the arc sine and arc cosine.
const std::map<std::string, Measured> kMeasured = {
  {"ExpSmall", {0.5, 0.251}},
  {"ExpWide", {0.5, 0.2505}},
  {"LnNearOne", {0.5, 0.2513}},
  {"LnWide", {0.5, 0.2492}},
  {"LogNearOne", {1.488, 0.3159}},
  {"LogWide", {1.486, 0.3086}},
  {"GolSmall", {2.564, 0.3313}},
  {"GolWide", {1183, 143.5}},
  {"GolNearBounds", {1235, 350.1}},
  {"SinSmall", {0.5, 0.2467}},
  {"SinWide", {0.5, 0.2525}},
  {"SinHuge", {0.5, 0.252}},
  {"CosSmall", {0.5, 0.249}},
  {"CosWide", {0.5, 0.2511}},
  {"CosHuge", {0.5, 0.2485}},
  {"TanSmall", {1.691, 0.3396}},
  {"TanWide", {1.741, 0.3388}},
  {"AtanSmall", {0.5, 0.2502}},
  {"AtanWide", {0.5, 0.2314}},
  {"SinhSmall", {2954, 0.6768}},
  {"SinhTiny", {6.178e+05, 583.8}},
  {"SinhVeryTiny", {1.844e+19, 4.772e+14}},
  {"SinhWide", {1.415, 0.271}},
  {"CoshSmall", {1.261, 0.264}},
  {"CoshWide", {1.402, 0.2748}},
  {"TanhSmall", {2.785e+04, 0.7196}},
  {"TanhTiny", {6.459e+05, 659.4}},
  {"TanhVeryTiny", {1.844e+19, 5.751e+14}},
  {"TanhWide", {271.3, 0.005486}},
  {"PowerHalf", {63.87, 10.49}},
  {"PowerTenth", {26.89, 2.643}},
  {"PowerNegative", {10.11, 1.636}},
  {"PowerTen", {9.098, 0.9023}},
  {"PowerLarge", {1920, 272.7}},
  {"PowerWide", {2202, 209.5}},
  {"PowerCubeNeg", {1.239, 0.3038}},
  {"PowerLargeNeg", {13.75, 1.984}},
  {"PowerInverseNeg", {3.905, 0.535}},
  {"AsinAll", {2.17e-15, 3.543e-16}},
  {"AsinNearOne", {2.634e-16, 1.351e-16}},
  {"AcosAll", {2.17e-15, 3.588e-16}},
  {"AcosNearOne", {2.634e-16, 1.36e-16}},
  {"SinDegrees", {5270, 0.5817}},
  {"TanDegrees", {356.8, 0.5982}},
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

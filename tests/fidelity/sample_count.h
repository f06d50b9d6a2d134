// The random sample counts of the sweeps of e^x, ln x, sine, cosine and arc tangent:
// VELKARO_TRIG_SAMPLES scales them down where every step is many times slower (the ARM64 build
// under qemu sets it through CTest, tests/fidelity/CMakeLists.txt); it never raises a count nor
// turns a case off.
#pragma once

#include <cstdlib>

inline long SampleCount(long full) {
  if (const char* text = std::getenv("VELKARO_TRIG_SAMPLES")) {
    const long count = std::strtol(text, nullptr, 10);
    if (count > 0 && count < full) return count;
  }
  return full;
}

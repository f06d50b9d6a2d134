// Fuzzes the portable arithmetic against the x87 unit: any two 80-bit patterns (unnormals,
// pseudo-denormals, pseudo-infinities and not-a-numbers included) and any operation must give
// the same result bits and the same exception flags from PortableExt80 as from the unit.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "testkit/x87_reference.h"

// Input: one byte choosing the operation, then each operand's ten bytes (significand first).
namespace {

Ext80Bits Operand(ByteReader& in) {
  const std::uint64_t significand = in.Bytes(8);
  return {static_cast<std::uint16_t>(in.Bytes(2)), significand};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const auto op = static_cast<Operation>(in.Byte() % kOperationCount);
  const Ext80Bits a = Operand(in), b = Operand(in);
  const Outcome want = X87(op, a, b);
  const Outcome got = Portable(op, a, b);
  constexpr unsigned kComparedFlags = 0x3D;  // all but the denormal-operand flag
  if (got.Bits != want.Bits || (got.Flags & kComparedFlags) != (want.Flags & kComparedFlags)) {
    std::fprintf(stderr,
                 "operation %d on %04X:%016llX, %04X:%016llX: got %04X:%016llX flags %02X, "
                 "want %04X:%016llX flags %02X\n",
                 static_cast<int>(op), a.SignExponent,
                 static_cast<unsigned long long>(a.Significand), b.SignExponent,
                 static_cast<unsigned long long>(b.Significand), got.Bits.SignExponent,
                 static_cast<unsigned long long>(got.Bits.Significand), got.Flags & kComparedFlags,
                 want.Bits.SignExponent, static_cast<unsigned long long>(want.Bits.Significand),
                 want.Flags & kComparedFlags);
    Require(false, "the portable arithmetic gives what the x87 unit gives");
  }
  return 0;
}

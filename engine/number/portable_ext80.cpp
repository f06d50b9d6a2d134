// PortableExt80's slow paths: zeros, denormals, pseudo-denormals, infinities, not-a-numbers and
// the encodings the x87 unit refuses, each answered as the unit answers it.
#include "portable_ext80.h"

namespace portable_ext80 {
namespace {

enum class Kind { kZero, kFinite, kInfinity, kQuietNaN, kSignallingNaN, kUnsupported };

struct Operand {
  Kind Class;
  Finite Number;  // kFinite: normalized, with an exponent below 1 for a denormal
  Ext80Bits Bits;
};

Operand Classify(Ext80Bits bits) {
  const bool negative = (bits.SignExponent & 0x8000) != 0;
  const std::int32_t biased = bits.SignExponent & kExt80ExponentMask;
  const std::uint64_t significand = bits.Significand;
  const bool integerBit = (significand & kExt80IntegerBit) != 0;
  Operand operand{Kind::kFinite, {negative, biased, significand}, bits};
  if (biased == 0x7FFF) {
    if (!integerBit)
      operand.Class = Kind::kUnsupported;  // pseudo-infinity or pseudo-NaN
    else if (significand == kExt80IntegerBit)
      operand.Class = Kind::kInfinity;
    else
      operand.Class = (significand & kExt80QuietBit) ? Kind::kQuietNaN : Kind::kSignallingNaN;
  } else if (biased == 0) {
    // A denormal, or a pseudo-denormal with its integer bit set: both weigh 2^(1 - bias - 63).
    if (significand == 0) {
      operand.Class = Kind::kZero;
    } else {
      const int zeros = std::countl_zero(significand);
      operand.Number = {negative, 1 - zeros, significand << zeros};
    }
  } else if (!integerBit) {
    operand.Class = Kind::kUnsupported;  // an unnormal
  }
  return operand;
}

bool IsNaN(const Operand& x) {
  return x.Class == Kind::kQuietNaN || x.Class == Kind::kSignallingNaN;
}

Ext80Bits Quieted(Ext80Bits bits) { return {bits.SignExponent, bits.Significand | kExt80QuietBit}; }

Ext80Bits Invalid(unsigned& faults) {
  faults |= kFaultInvalid;
  return kExt80Indefinite;
}

// The result when an operand is an unsupported encoding or a not-a-number: invalid for the
// first and for a signalling one; of two not-a-numbers a quiet one wins over a signalling one,
// then the larger significand, then the positive one.
bool SpecialOperands(const Operand& a, const Operand& b, Ext80Bits& result, unsigned& faults) {
  if (a.Class == Kind::kUnsupported || b.Class == Kind::kUnsupported) {
    result = Invalid(faults);
    return true;
  }
  if (!IsNaN(a) && !IsNaN(b)) return false;
  if (a.Class == Kind::kSignallingNaN || b.Class == Kind::kSignallingNaN) faults |= kFaultInvalid;
  if (!IsNaN(b)) {
    result = Quieted(a.Bits);
  } else if (!IsNaN(a)) {
    result = Quieted(b.Bits);
  } else if (a.Class != b.Class) {
    result = Quieted(a.Class == Kind::kQuietNaN ? a.Bits : b.Bits);
  } else {
    const bool takeB = b.Bits.Significand != a.Bits.Significand
                           ? b.Bits.Significand > a.Bits.Significand
                           : b.Bits.SignExponent < a.Bits.SignExponent;
    result = Quieted(takeB ? b.Bits : a.Bits);
  }
  return true;
}

Ext80Bits Infinity(bool negative) {
  return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | 0x7FFF), kExt80IntegerBit};
}

Ext80Bits Zero(bool negative) { return {static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0}; }

// A finite operand as a result: the same value in its canonical encoding.
Ext80Bits Canonical(const Finite& x, unsigned& faults) {
  return Round(x.Negative, x.Exponent, x.Significand, 0, faults);
}

}  // namespace

Ext80Bits AddSlowly(Ext80Bits a, Ext80Bits b, bool subtract, unsigned& faults) {
  Operand x = Classify(a), y = Classify(b);
  Ext80Bits result;
  if (SpecialOperands(x, y, result, faults)) return result;
  y.Number.Negative ^= subtract;
  if (x.Class == Kind::kInfinity || y.Class == Kind::kInfinity) {
    if (x.Class == y.Class && x.Number.Negative != y.Number.Negative) return Invalid(faults);
    return Infinity(x.Class == Kind::kInfinity ? x.Number.Negative : y.Number.Negative);
  }
  if (x.Class == Kind::kZero && y.Class == Kind::kZero)
    return Zero(x.Number.Negative && y.Number.Negative);  // -0 only from two negative zeros
  if (x.Class == Kind::kZero) return Canonical(y.Number, faults);
  if (y.Class == Kind::kZero) return Canonical(x.Number, faults);
  return AddFinite(x.Number, y.Number, faults);
}

Ext80Bits MultiplySlowly(Ext80Bits a, Ext80Bits b, unsigned& faults) {
  const Operand x = Classify(a), y = Classify(b);
  Ext80Bits result;
  if (SpecialOperands(x, y, result, faults)) return result;
  const bool negative = x.Number.Negative != y.Number.Negative;
  if (x.Class == Kind::kInfinity || y.Class == Kind::kInfinity) {
    if (x.Class == Kind::kZero || y.Class == Kind::kZero) return Invalid(faults);
    return Infinity(negative);
  }
  if (x.Class == Kind::kZero || y.Class == Kind::kZero) return Zero(negative);
  return MultiplyFinite(x.Number, y.Number, faults);
}

Ext80Bits DivideSlowly(Ext80Bits a, Ext80Bits b, unsigned& faults) {
  const Operand x = Classify(a), y = Classify(b);
  Ext80Bits result;
  if (SpecialOperands(x, y, result, faults)) return result;
  const bool negative = x.Number.Negative != y.Number.Negative;
  if (x.Class == Kind::kInfinity) {
    if (y.Class == Kind::kInfinity) return Invalid(faults);
    return Infinity(negative);
  }
  if (y.Class == Kind::kInfinity) return Zero(negative);
  if (y.Class == Kind::kZero) {
    if (x.Class == Kind::kZero) return Invalid(faults);
    faults |= kFaultZeroDivide;
    return Infinity(negative);
  }
  if (x.Class == Kind::kZero) return Zero(negative);
  return DivideFinite(x.Number, y.Number, faults);
}

Ext80Bits SquareRootSlowly(Ext80Bits a, unsigned& faults) {
  const Operand x = Classify(a);
  Ext80Bits result;
  if (SpecialOperands(x, x, result, faults)) return result;
  if (x.Class == Kind::kZero) return a;  // -0 keeps its sign
  if (x.Number.Negative) return Invalid(faults);
  if (x.Class == Kind::kInfinity) return a;
  return SquareRootFinite(x.Number, faults);
}

Order CompareSlowly(Ext80Bits a, Ext80Bits b, bool signalling) {
  const Operand x = Classify(a), y = Classify(b);
  if (x.Class == Kind::kUnsupported || y.Class == Kind::kUnsupported ||
      x.Class == Kind::kSignallingNaN || y.Class == Kind::kSignallingNaN ||
      (signalling && (IsNaN(x) || IsNaN(y)))) {
    Raise(kFaultInvalid);
  }
  if (x.Class == Kind::kUnsupported || y.Class == Kind::kUnsupported || IsNaN(x) || IsNaN(y))
    return Order::kUnordered;
  // Zeros of either sign are equal; everything else orders by value on one signed scale.
  auto rank = [](const Operand& v) -> int {
    if (v.Class == Kind::kZero) return 0;
    return v.Number.Negative ? -1 : 1;
  };
  const int rankX = rank(x), rankY = rank(y);
  if (rankX != rankY) return rankX < rankY ? Order::kLess : Order::kGreater;
  if (rankX == 0) return Order::kEqual;
  auto magnitude = [](const Operand& v) -> U128 {
    if (v.Class == Kind::kInfinity) return ~U128{0};
    // Exponents of denormals go below 1: offset them so the key stays unsigned.
    return (U128(static_cast<std::uint32_t>(v.Number.Exponent + 128)) << 64) | v.Number.Significand;
  };
  const U128 keyX = magnitude(x), keyY = magnitude(y);
  if (keyX == keyY) return Order::kEqual;
  return (keyX < keyY) != (rankX < 0) ? Order::kLess : Order::kGreater;
}

}  // namespace portable_ext80

using namespace portable_ext80;

PortableExt80 Trunc(PortableExt80 a) {
  const Operand x = Classify(a.Bits());
  unsigned faults = 0;
  Ext80Bits result = a.Bits();
  if (SpecialOperands(x, x, result, faults)) {
  } else if (x.Class == Kind::kFinite) {
    const std::int32_t unbiased = x.Number.Exponent - kExt80Bias;
    if (unbiased < 0) {
      result = Zero(x.Number.Negative);
      faults |= kFaultInexact;
    } else if (unbiased < 63) {
      const std::uint64_t fraction = ~std::uint64_t{0} >> (unbiased + 1);
      if (x.Number.Significand & fraction) faults |= kFaultInexact;
      result = {a.SignExponentBits(), x.Number.Significand & ~fraction};
    }
  }
  if (faults != 0) Raise(faults);
  return PortableExt80(result);
}

std::int32_t ToInt32(PortableExt80 a) {
  // Out of range, and anything not a number, gives the integer indefinite.
  constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
  const Operand x = Classify(a.Bits());
  if (x.Class == Kind::kZero) return 0;
  if (x.Class != Kind::kFinite) {
    Raise(kFaultInvalid);
    return kIndefinite;
  }
  const std::int32_t unbiased = x.Number.Exponent - kExt80Bias;
  if (unbiased < 0) {
    Raise(kFaultInexact);
    return 0;
  }
  const std::uint64_t magnitude =
      unbiased >= 32 ? ~std::uint64_t{0} : x.Number.Significand >> (63 - unbiased);
  const std::uint64_t limit =
      x.Number.Negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (magnitude > limit) {
    Raise(kFaultInvalid);
    return kIndefinite;
  }
  if (x.Number.Significand << 1 << unbiased) Raise(kFaultInexact);
  return x.Number.Negative ? static_cast<std::int32_t>(0 - magnitude)
                           : static_cast<std::int32_t>(magnitude);
}

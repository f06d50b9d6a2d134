// PortableExt80's slow paths: zeros, denormals, pseudo-denormals, infinities, not-a-numbers and
// the encodings the x87 unit refuses, each answered as the unit answers it.
#include "engine/number/portable_ext80.h"

namespace portable_ext80 {
namespace {

// An operand as its class, its value (a denormal's exponent below 1, the significand
// normalized; the sign alone for the others) and its own bits.
struct Operand {
  Ext80Class Class;
  Finite Number;
  Ext80Bits Bits;
};

Operand Classify(Ext80Bits bits) {
  const DecodedExt80 fields = DecodeExt80(bits);
  return {fields.Class, {fields.Negative, fields.Exponent + kExt80Bias, fields.Significand}, bits};
}

// Numbers the cores compute with; zeros, infinities and not-a-numbers each have their rule, and
// everything else is an encoding the x87 unit refuses.
constexpr bool IsFinite(const Operand& x) { return IsNonzeroNumber(x.Class); }
constexpr bool IsUnsupported(const Operand& x) {
  return x.Class == Ext80Class::kUnnormal || x.Class == Ext80Class::kPseudoNaN;
}

bool IsNaN(const Operand& x) {
  return x.Class == Ext80Class::kQuietNaN || x.Class == Ext80Class::kSignallingNaN;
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
  if (IsUnsupported(a) || IsUnsupported(b)) {
    result = Invalid(faults);
    return true;
  }
  if (!IsNaN(a) && !IsNaN(b)) return false;
  if (a.Class == Ext80Class::kSignallingNaN || b.Class == Ext80Class::kSignallingNaN)
    faults |= kFaultInvalid;
  if (!IsNaN(b)) {
    result = Quieted(a.Bits);
  } else if (!IsNaN(a)) {
    result = Quieted(b.Bits);
  } else if (a.Class != b.Class) {
    result = Quieted(a.Class == Ext80Class::kQuietNaN ? a.Bits : b.Bits);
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
  if (x.Class == Ext80Class::kInfinity || y.Class == Ext80Class::kInfinity) {
    if (x.Class == y.Class && x.Number.Negative != y.Number.Negative) return Invalid(faults);
    return Infinity(x.Class == Ext80Class::kInfinity ? x.Number.Negative : y.Number.Negative);
  }
  if (x.Class == Ext80Class::kZero && y.Class == Ext80Class::kZero)
    return Zero(x.Number.Negative && y.Number.Negative);  // -0 only from two negative zeros
  if (x.Class == Ext80Class::kZero) return Canonical(y.Number, faults);
  if (y.Class == Ext80Class::kZero) return Canonical(x.Number, faults);
  return AddFinite(x.Number, y.Number, faults);
}

Ext80Bits MultiplySlowly(Ext80Bits a, Ext80Bits b, unsigned& faults) {
  const Operand x = Classify(a), y = Classify(b);
  Ext80Bits result;
  if (SpecialOperands(x, y, result, faults)) return result;
  const bool negative = x.Number.Negative != y.Number.Negative;
  if (x.Class == Ext80Class::kInfinity || y.Class == Ext80Class::kInfinity) {
    if (x.Class == Ext80Class::kZero || y.Class == Ext80Class::kZero) return Invalid(faults);
    return Infinity(negative);
  }
  if (x.Class == Ext80Class::kZero || y.Class == Ext80Class::kZero) return Zero(negative);
  return MultiplyFinite(x.Number, y.Number, faults);
}

Ext80Bits DivideSlowly(Ext80Bits a, Ext80Bits b, unsigned& faults) {
  const Operand x = Classify(a), y = Classify(b);
  Ext80Bits result;
  if (SpecialOperands(x, y, result, faults)) return result;
  const bool negative = x.Number.Negative != y.Number.Negative;
  if (x.Class == Ext80Class::kInfinity) {
    if (y.Class == Ext80Class::kInfinity) return Invalid(faults);
    return Infinity(negative);
  }
  if (y.Class == Ext80Class::kInfinity) return Zero(negative);
  if (y.Class == Ext80Class::kZero) {
    if (x.Class == Ext80Class::kZero) return Invalid(faults);
    faults |= kFaultZeroDivide;
    return Infinity(negative);
  }
  if (x.Class == Ext80Class::kZero) return Zero(negative);
  return DivideFinite(x.Number, y.Number, faults);
}

Ext80Bits SquareRootSlowly(Ext80Bits a, unsigned& faults) {
  const Operand x = Classify(a);
  Ext80Bits result;
  if (SpecialOperands(x, x, result, faults)) return result;
  if (x.Class == Ext80Class::kZero) return a;  // -0 keeps its sign
  if (x.Number.Negative) return Invalid(faults);
  if (x.Class == Ext80Class::kInfinity) return a;
  return SquareRootFinite(x.Number, faults);
}

Order CompareSlowly(Ext80Bits a, Ext80Bits b, bool signalling) {
  const Operand x = Classify(a), y = Classify(b);
  if (IsUnsupported(x) || IsUnsupported(y) ||
      x.Class == Ext80Class::kSignallingNaN || y.Class == Ext80Class::kSignallingNaN ||
      (signalling && (IsNaN(x) || IsNaN(y)))) {
    Raise(kFaultInvalid);
  }
  if (IsUnsupported(x) || IsUnsupported(y) || IsNaN(x) || IsNaN(y))
    return Order::kUnordered;
  // Zeros of either sign are equal; everything else orders by value on one signed scale.
  auto rank = [](const Operand& v) -> int {
    if (v.Class == Ext80Class::kZero) return 0;
    return v.Number.Negative ? -1 : 1;
  };
  const int rankX = rank(x), rankY = rank(y);
  if (rankX != rankY) return rankX < rankY ? Order::kLess : Order::kGreater;
  if (rankX == 0) return Order::kEqual;
  auto magnitude = [](const Operand& v) -> U128 {
    if (v.Class == Ext80Class::kInfinity) return ~U128{0};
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
  } else if (IsFinite(x)) {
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
  if (x.Class == Ext80Class::kZero) return 0;
  if (!IsFinite(x)) {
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

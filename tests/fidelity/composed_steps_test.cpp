// The composed operations bit for bit: the sequence of steps each is defined by (the lexer's
// angles, the operators, the functions) computed again by an independent model, every step rounded to the 64-bit significand
// (step_model.h: MPFR at 64 bits, constants computed from their definitions), and compared with
// what Evaluate gives, with tolerance 0, over random arguments and a table of chosen ones, in
// degree and radian mode. The chosen arguments are those where plausible other formulas give
// other bits: a test below proves that each such formula is told apart by at least one of them.
// Where a rule reports a math error, the value it leaves is checked too: "1/((...)-v)" with v
// the model's value must add "/0".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/fidelity/step_model.h"

namespace {

using M = StepModel;

// ---------------------------------------------------------------------------------------------
// The constants, each from its definition.

struct Constants {
  Ext80 One = M::Integer(1), Two = M::Integer(2), Three = M::Integer(3);
  Ext80 Hundred = M::Integer(100), Thousand = M::Integer(1000);
  Ext80 Half = M::Nearest("0.5");
  Ext80 Hundredth = M::Nearest("0.01");
  Ext80 Thousandth = M::Nearest("0.001");
  // Half plus 1E-13, so a value short of a half by less than that still rounds up.
  // 1.49999999999995 plus this bias is 2.00000000000005 and truncates to 2, while 1.4999999999998
  // gives 1.9999999999999 and truncates to 1.
  Ext80 WholeBias = M::Nearest("0.5000000000001");
  // Half a cent plus 1E-15. RoundScaled adds it before multiplying by 100, so it is stated in the
  // unit of the argument and not in cents.
  Ext80 CentsBias = M::Nearest("0.005000000000001");
  Ext80 ThousandthsBias = M::Nearest("0.000500000000001");
  // Phi takes a left operand smaller than this in magnitude as zero, and reports a math error when
  // the right one is that small too.
  Ext80 PhiThreshold = M::Nearest("1e-20");
  // The value Qar gives for equal operands, where it would otherwise divide by zero. It is an
  // ordinary result and comes with no math error.
  Ext80 TenTo2000 = M::Nearest("1e2000");
  Ext80 ProductLimit = M::Nearest("1e1000");
  Ext80 PowerLimit = M::Integer(2000);
  Ext80 IntLimit = M::Nearest("2e9");
  Ext80 SqrLimit = M::Nearest("1e2400");
  Ext80 ExpLimit = M::Integer(2000);
  Ext80 HalfPi = M::PiOver(2);
  Ext80 Pi = M::PiOver(1);
  Ext80 DegToRad = M::PiOver(180);
  // These need a StepModel object to compute, so the constructor body fills them in. It may use
  // Sixty, declared further down, because all default initializers have run before the body
  // starts.
  Ext80 Sqrt2, Ln10, GolLimit, OneSixtieth, One3600th;
  Ext80 ArcSineSeries[17];
  // Beside them: the constants of the other formulas the tests tell apart.
  Ext80 RadToDeg = M::Nearest("57.295779513082320876798154814105170332405472466564");
  // Typed with far more digits than 64 bits hold, so that Nearest makes the only rounding. The
  // alternative formula for LOG multiplies by it where the defined step divides by Ln10.
  Ext80 Log10OfE = M::Nearest("0.43429448190325182765112891891660508229439700580366");
  Ext80 Sixty = M::Integer(60), Hundred80 = M::Integer(180);

  Constants() {
    StepModel m;
    Sqrt2 = m.Sqrt(Two);                        // the extended square root of 2
    Ln10 = m.Ln(M::Integer(10));                // the extended logarithm of 10
    GolLimit = m.Div(M::Integer(2000), Three);  // 2000/3, the nearest Ext80
    OneSixtieth = m.Div(One, Sixty);            // 1/60 and 1/3600, the nearest Ext80s
    One3600th = m.Div(One, M::Integer(3600));
    // Coefficients c[0] to c[16] of the series ChebyshevSum adds up, kept as strings so that each
    // decimal is rounded once, straight to Ext80, and never passes through a double. As a check,
    // for x = 1/sqrt 2 the sum is c[0]/2 + c[1] + ... + c[16], about 0.7853981634, which is pi/4.
    static const char* const kSeries[17] = {
        "1.486666493287103", "0.038853033716523", "0.002885441422084", "0.000288421833448",
        "0.000033223671928", "0.000004158477878", "0.000000549650453", "0.000000075500784",
        "0.000000010671938", "0.00000000154218",  "0.000000000226811", "0.000000000033839",
        "0.000000000005109", "0.000000000000779", "0.00000000000012",  "0.000000000000019",
        "0.000000000000003"};
    for (int k = 0; k < 17; ++k) ArcSineSeries[k] = M::Nearest(kSeries[k]);
  }
};

// Built on the first call and kept for the rest of the program, so references into it stay valid.
// The constructor must work with its own members and not call K(), since that would enter the
// initialization of the static a second time.
const Constants& K() {
  static const Constants constants;
  return constants;
}

// Zero counts as positive, so the factor is 1 or -1 and never wipes out the value it multiplies.
Ext80 SignOf(Ext80 x) { return M::GreaterEqual(x, 0) ? K().One : M::Negate(K().One); }

// ---------------------------------------------------------------------------------------------
// The defined steps. Each gives the value its rule leaves: the result, or, where a rule reports a
// math error and computes nothing, the value the evaluation carries (the right operand of an
// operator, the argument of a function).

using Formula = std::function<Ext80(StepModel&, const std::vector<Ext80>&, Ext80 angleFactor)>;

// The operators.
Ext80 Percent(M& m, Ext80 l, Ext80 r) { return m.Mul(m.Mul(l, r), K().Hundredth); }

// Takes the fraction of the quotient and scales it back by the right operand, so the result has
// the sign of the left one. For -7 RMOD 3 the quotient is -2.333..., the fraction -0.333... and
// the result about -1. The rounding of the quotient stays in the result, so 8 RMOD 7 need not be
// exactly 1.
Ext80 Rmod(M& m, Ext80 l, Ext80 r) {
  if (M::IsZero(r)) {
    m.ReportMathError("/0");
    return r;
  }
  const Ext80 q = m.Div(l, r);
  return m.Mul(m.Sub(q, m.Trunc(q)), r);
}

// The angle of the point (l, r) from the arctangent of r / l alone, without looking at the
// quadrant: -1 PHI 1 gives -45 degrees, not 135. The factor af is the number of radians in one
// unit of angle, pi/180 in degree mode and 1 in radian mode, so multiplying by it leads into
// radians and dividing by it leads out.
Ext80 Phi(M& m, Ext80 l, Ext80 r, Ext80 af) {
  if (M::GreaterEqual(M::Abs(l), K().PhiThreshold)) return m.Div(m.ArcTan(m.Div(r, l)), af);
  // From here on l is too small to divide by. Only the sign of r then matters, and it picks plus
  // or minus a right angle.
  if (M::Less(M::Abs(r), K().PhiThreshold)) {
    m.ReportMathError("/0");
    return r;
  }
  // r cannot be zero here, because the check above has taken everything below the threshold. In
  // degree mode 0 PHI 5 gives 90 and 0 PHI -5 gives -90.
  return M::Greater(r, 0) ? m.Div(K().HalfPi, af) : m.Div(K().HalfPi, M::Negate(af));
}

// l is the length and r the angle: 2 REAL 60 is the cosine of 60 degrees times 2, about 1. The
// angle is turned into radians and rounded before the cosine sees it, which is what the
// alternatives for REAL and IMAG vary.
Ext80 Real(M& m, Ext80 l, Ext80 r, Ext80 af) { return m.Mul(m.Cos(m.Mul(r, af)), l); }
Ext80 Imag(M& m, Ext80 l, Ext80 r, Ext80 af) { return m.Mul(m.Sin(m.Mul(r, af)), l); }
// Both squares are formed in full, with no scaling first. 1E2000 DIAG 1E2000 works because 1E4000
// still fits an Ext80, but the square of 1E2500 lies beyond the largest one although the length
// itself would fit.
Ext80 Diag(M& m, Ext80 l, Ext80 r) { return m.Sqrt(m.Add(m.Mul(l, l), m.Mul(r, r))); }

// Product over sum: 3 PAR 6 is 18 / 9 = 2. When the rounded sum is zero, as for 3 and -3, nothing
// is divided and the right operand is what remains.
Ext80 Par(M& m, Ext80 l, Ext80 r) {
  const Ext80 sum = m.Add(l, r);
  if (M::IsZero(sum)) {
    m.ReportMathError("PAR");
    return r;
  }
  return m.Div(m.Mul(l, r), m.Add(l, r));
}

// Product over difference: 6 QAR 3 is 18 / 3 = 6. The order matters, since exchanging the operands
// changes the sign of the result.
Ext80 Qar(M& m, Ext80 l, Ext80 r) {
  const Ext80 difference = m.Sub(l, r);
  if (M::IsZero(difference)) return K().TenTo2000;
  return m.Div(m.Mul(l, r), m.Sub(l, r));
}

// Rule 7, with the loop of step 3 given as a parameter for the other ways of multiplying.
using Product = std::function<Ext80(M&, Ext80 base, long n)>;

// Multiplies by the base n times, rounding after each factor and testing the limit each time.
// Beyond 1E1000 in magnitude it reports the error and keeps the product reached so far, so
// (-10)^1002 stops by the 1001st factor at the latest and never reaches 1E1002.
Ext80 RepeatedProduct(M& m, Ext80 base, long n) {
  Ext80 value = K().One;
  for (long i = 1; i <= n; ++i) {
    value = m.Mul(value, base);
    if (M::Greater(M::Abs(value), K().ProductLimit)) {
      m.ReportMathError("^");
      break;
    }
  }
  return value;
}

// A positive base goes through exp(r * ln l), a zero or negative one through whole-number
// multiplication. The way of multiplying is passed in, so that an alternative can replace the loop
// and keep every check around it.
Ext80 PowerWith(M& m, Ext80 l, Ext80 r, const Product& product) {
  if (M::Greater(l, 0)) {
    // The limit applies to the exponent of e, not to r: 10^5000 gives t of about 11513, above
    // 2000, and is refused with r left as the value. The largest accepted result is therefore
    // about e^2000, near 1E868.
    const Ext80 t = m.Mul(m.Ln(l), r);
    if (M::Less(t, M::Negate(K().PowerLimit)) || M::Greater(t, K().PowerLimit)) {
      m.ReportMathError("^");
      return r;
    }
    return m.Exp(t);
  }
  // Tested before anything else for such a base, so 0^0 and (-5)^0 are both 1.
  if (M::IsZero(r)) return K().One;
  // A zero or negative base needs a whole exponent of at most 2000 in magnitude. The second test
  // refuses even (-1)^2001, and it guarantees that the exponent fits the long handed to the
  // product.
  if (!M::IsZero(m.Sub(r, m.Trunc(r))) || M::Greater(M::Abs(r), K().PowerLimit)) {
    m.ReportMathError("^");
    return r;
  }
  const bool negative = M::Less(r, 0);
  // The product counts upwards, so a negative exponent is made positive here and the result
  // inverted at the end: (-2)^-2 becomes 1 / 4. The inversion also happens after the loop has
  // reported its limit, so (-10)^-1001 leaves a tiny value beside the error. For 0^-1 it divides
  // by zero.
  if (negative) r = m.Sub(0, r);
  Mpfr n(64);
  SetExact(n.get(), r);
  const Ext80 value = product(m, l, mpfr_get_si(n.get(), MPFR_RNDZ));
  return negative ? m.Div(K().One, value) : value;
}

Ext80 Power(M& m, Ext80 l, Ext80 r) { return PowerWith(m, l, r, RepeatedProduct); }

// The functions.
Ext80 RoundWhole(M& m, Ext80 x) {
  // Rounds the magnitude and puts the sign back afterwards, so halves go away from zero on both
  // sides: 2.5 gives 3 and -2.5 gives -3.
  return m.Mul(m.Trunc(m.Add(M::Abs(x), K().WholeBias)), SignOf(x));
}

Ext80 RoundScaled(M& m, Ext80 x, Ext80 bias, Ext80 scale, Ext80 unit) {
  // The bias is added before scaling, and both steps round. For -1.005 in cents: 1.005 +
  // 0.005000000000001 = 1.010000000000001, times 100 is 101.0000000000001, truncated to 101.
  const Ext80 scaled = m.Mul(m.Add(M::Abs(x), bias), scale);
  // The sign goes on while the number is still whole, which is exact. The last step multiplies by
  // the rounded 0.01 or 0.001 instead of dividing by 100 or 1000, and this can change the last
  // bit.
  return m.Mul(m.Mul(m.Trunc(scaled), SignOf(x)), unit);
}

Ext80 RoundCents(M& m, Ext80 x) {
  return RoundScaled(m, x, K().CentsBias, K().Hundred, K().Hundredth);
}
Ext80 RoundThousandths(M& m, Ext80 x) {
  return RoundScaled(m, x, K().ThousandthsBias, K().Thousand, K().Thousandth);
}

enum class Kind { kSinh, kCosh, kTanh };

// All three functions come from one exponential and its reciprocal. For tiny x the exponential
// rounds to 1, so sinh and tanh lose digits and finally give 0. That loss is part of the defined
// steps, and the model must reproduce it.
Ext80 Hyperbolic(M& m, Kind kind, Ext80 x) {
  const Ext80 e = m.Exp(x);
  // For a very negative x, such as -20000, the exponential is below the smallest subnormal and
  // rounds to 0, which the reciprocal below could not take. The value left is 0, not the argument.
  if (M::IsZero(e)) {
    m.ReportMathError("EXP");
    return 0;
  }
  const Ext80 r = m.Div(K().One, e);
  switch (kind) {
    case Kind::kSinh: return m.Mul(m.Sub(e, r), K().Half);
    case Kind::kCosh: return m.Mul(m.Add(e, r), K().Half);
    case Kind::kTanh: break;
  }
  // The factors of one half in sinh and cosh cancel, so neither is applied.
  return m.Div(m.Sub(e, r), m.Add(e, r));
}

// Clenshaw's recurrence as ChebyshevSum specifies it; the alternative groups the step otherwise.
Ext80 ChebyshevSum(M& m, Ext80 t, bool otherGrouping = false) {
  const Ext80* c = K().ArcSineSeries;
  // t must lie between -1 and 1, as both calls in ArcSine arrange. Doubling it is exact, so it
  // adds no rounding to the recurrence.
  const Ext80 u = m.Mul(K().Two, t);
  Ext80 b = c[16], b1 = 0, b2 = 0;
  for (int k = 15; k >= 0; --k) {
    // The shift must come first: after it b1 and b2 hold the previous two values, and b is free
    // for the new one.
    b2 = b1;
    b1 = b;
    // Both forms are u * b1 - b2 + c[k] in exact arithmetic. The defined one takes c[k] - b2 first
    // and adds the product to it, the other subtracts b2 from the product first, and the roundings
    // differ.
    b = otherGrouping ? m.Add(m.Sub(m.Mul(u, b1), b2), c[k]) : m.Add(m.Mul(u, b1), m.Sub(c[k], b2));
  }
  // Half the difference of the last value and the one two steps before it gives c[0]/2 plus the
  // sum of c[k] * T_k(t), so the first coefficient counts half.
  return m.Mul(m.Sub(b, b2), K().Half);
}

Ext80 ArcSine(M& m, Ext80 x, bool otherGrouping = false) {
  const Ext80 s = SignOf(x);
  // y is twice the square of x and chooses the branch: up to 1 means |x| is at most 1/sqrt 2, up
  // to 2 means |x| is at most 1. 0.7071 gives 0.99998 and takes the first branch, 0.7072 gives
  // 1.00026 and takes the second.
  const Ext80 y = m.Mul(m.Mul(x, K().Two), x);
  if (M::LessEqual(y, K().One))
    return m.Mul(ChebyshevSum(m, m.Sub(m.Mul(K().Two, y), K().One), otherGrouping),
                 m.Mul(x, K().Sqrt2));
  if (M::LessEqual(y, K().Two)) {
    // Uses asin |x| = pi/2 - asin sqrt(1 - x*x): for the smaller angle, twice the square is 2 - y,
    // which turns the series argument 2y - 1 into 3 - 2y. At |x| = 1 the square root is 0 and the
    // result is exactly HalfPi with the sign of x.
    const Ext80 c = ChebyshevSum(m, m.Sub(K().Three, m.Mul(K().Two, y)), otherGrouping);
    return m.Mul(s, m.Sub(K().HalfPi, m.Mul(m.Sqrt(m.Sub(K().Two, y)), c)));
  }
  // Outside the domain the value left is a right angle with the sign of x, not the argument. Asin
  // and Acos go on computing with it.
  m.ReportMathError("ASIN");
  return m.Mul(s, K().HalfPi);
}

// The conversion is applied after a reported error too, so ASIN(2) leaves 90 in degree mode and
// 1.57... in radian mode.
Ext80 Asin(M& m, Ext80 x, Ext80 af) { return m.Div(ArcSine(m, x), af); }
// The subtraction is done in radians, before the one division. After an error ACOS(2) leaves 0,
// and ACOS(-2) leaves about 180 in degree mode.
Ext80 Acos(M& m, Ext80 x, Ext80 af) { return m.Div(m.Sub(K().HalfPi, ArcSine(m, x)), af); }

Ext80 Tan(M& m, Ext80 x, Ext80 af) {
  const Ext80 t = m.Mul(x, af);
  const Ext80 c = m.Cos(t);
  if (M::IsZero(c)) {
    m.ReportMathError("TAN");
    // The argument is handed back as it was given, not converted to radians.
    return x;
  }
  return m.Div(m.Sin(t), c);
}

Ext80 Log(M& m, Ext80 x) {
  // Written as "not greater" so that zero and negative arguments take the same way out.
  if (!M::Greater(x, 0)) {
    m.ReportMathError("Log0");
    return x;
  }
  return m.Div(m.Ln(x), K().Ln10);
}

Ext80 Gol(M& m, Ext80 x) {
  // The limit is on the decimal exponent, about 666.67 on either side, so GOL(700) is refused
  // although 1E700 would fit an Ext80. Accepted arguments are turned into a power of e with the
  // rounded Ln10.
  if (!(M::GreaterEqual(x, M::Negate(K().GolLimit)) && M::LessEqual(x, K().GolLimit))) {
    m.ReportMathError("EXP");
    return x;
  }
  return m.Exp(m.Mul(x, K().Ln10));
}

// The lexer: an angle in degrees, minutes and seconds, each part added as it is read; in radian
// mode the sum is turned into radians with DegToRad.
Ext80 Angle(M& m, long degrees, long minutes, long seconds, Ext80 af) {
  // A negative part means it was not written, and its step is then left out. 45 degrees 30 minutes
  // 15 seconds becomes 45 + 0.5 = 45.5 and then about 45.5041667, rounded after each product and
  // each sum.
  Ext80 v = M::Integer(degrees);
  if (minutes >= 0) v = m.Add(v, m.Mul(M::Integer(minutes), K().OneSixtieth));
  if (seconds >= 0) v = m.Add(v, m.Mul(M::Integer(seconds), K().One3600th));
  // A factor of 1 is how radian mode is recognized. In degree mode the sum stays in degrees.
  return M::Equal(af, K().One) ? m.Mul(v, K().DegToRad) : v;
}

// ---------------------------------------------------------------------------------------------
// Arguments: a literal as the user types it and the value it stands for, read by the model.

struct Arg {
  // What goes into the expression, with parentheses around a negative number where the place calls
  // for them. Value is always read from the bare literal, since parentheses are no part of a
  // number.
  std::string Text;
  Ext80 Value;
};

Arg FromText(const std::string& text) { return {text, M::Nearest(text.c_str())}; }

// 23 significant digits read back to the same Ext80; a negative one in parentheses.
Arg FromValue(Ext80 x) {
  Mpfr v(64);
  SetExact(v.get(), x);
  char text[64];
  // One digit before the point and 22 after it. With sign, point and a four-digit exponent the
  // text needs about 30 characters, well inside the buffer.
  mpfr_snprintf(text, sizeof text, "%.22Re", v.get());
  Arg arg = FromText(text);
  // Added only after FromText has read the bare literal. The parentheses tie the minus sign to the
  // operand, which matters beside operators such as ^.
  if (text[0] == '-') arg.Text = "(" + arg.Text + ")";
  return arg;
}

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : Rng(seed) {}
  // Public, because the argument generator of ASIN and ACOS takes raw bits from it. A seed fixes
  // its sequence, but the distributions drawn from it may give other numbers with another standard
  // library.
  std::mt19937_64 Rng;

  // Both bounds can be drawn, so Int(0, 20) == 0 is true once in 21 draws on average.
  long Int(long low, long high) { return std::uniform_int_distribution<long>(low, high)(Rng); }
  bool Coin() { return (Rng() & 1) != 0; }

  // A decimal literal of 1 to maxDigits digits whose value lies between 10^low and 10^high,
  // with a point where one may stand: the numbers people type.
  Arg Decimal(int maxDigits, int low, int high, bool negative = false) {
    const int digits = static_cast<int>(Int(1, maxDigits));
    // The first digit is 1 to 9, so the literal really has the number of digits drawn and its size
    // follows from the exponent alone.
    std::string mantissa(1, static_cast<char>('1' + Int(0, 8)));
    for (int k = 1; k < digits; ++k) mantissa += static_cast<char>('0' + Int(0, 9));
    // The mantissa is read as a whole number, so its extra digits are taken off the drawn power of
    // ten. With mantissa 1234 and 1 drawn, the exponent is 1 - 3 = -2 and the point goes after 4 -
    // 2 = 2 digits: 12.34.
    const long exponent = Int(low, high) - (digits - 1);  // the value is about 10^(low..high)
    std::string text;
    // True when the point falls behind at least one digit and not past the last. An exponent of 0
    // puts it at the very end, and the bare point is then dropped. Anything else is written with
    // E, such as 5E-3.
    if (exponent <= 0 && -exponent < digits) {
      const std::size_t point = static_cast<std::size_t>(digits + exponent);
      text = mantissa.substr(0, point) + "." + mantissa.substr(point);
      if (text.back() == '.') text.pop_back();
    } else {
      text = mantissa + "E" + std::to_string(exponent);
    }
    if (!negative) return FromText(text);
    Arg arg = FromText("-" + text);
    arg.Text = "(-" + text + ")";
    return arg;
  }
  // Draws the sign with the given probability and passes it to the overload above as a bool. The
  // type of the last argument picks the overload: true fixes a negative sign, 0.3 makes about
  // three in ten negative, and an int would be ambiguous.
  Arg Decimal(int maxDigits, int low, int high, double negativeShare) {
    return Decimal(maxDigits, low, high,
                   std::uniform_real_distribution<>(0, 1)(Rng) < negativeShare);
  }

  // Any Ext80 of 64 random bits between 10^low and 10^high (by its binary exponent).
  Arg Wide(double low, double high, bool negative) {
    // The factor is the binary logarithm of 10. The bounds must keep 16383 + e between 1 and
    // 32766: the widest in use, 4900 either way, gives e up to 16277 and biased exponents from 106
    // to 32660.
    const long e = Int(static_cast<long>(low * 3.3219280948873623),
                       static_cast<long>(high * 3.3219280948873623));
    // The top bit is set because a normal Ext80 stores its leading 1 explicitly.
    const std::uint64_t significand = Rng() | (std::uint64_t{1} << 63);
    return FromValue(
        MakeExt80(static_cast<std::uint16_t>((16383 + e) | (negative ? 0x8000 : 0)), significand));
  }
  Arg Wide(double low, double high) { return Wide(low, high, Coin()); }
};

// A part of an angle as the model holds it: a whole number, or -1 where the part is not written.
long DmsPart(Ext80 x) {
  Mpfr v(64);
  SetExact(v.get(), x);
  return mpfr_get_si(v.get(), MPFR_RNDZ);
}

// ---------------------------------------------------------------------------------------------
// The operations: how each is written, the steps it is defined by, and the other formulas that the
// chosen arguments must tell apart from it.

struct Alternative {
  std::string Name;
  Formula Compute;
};

// One row of the table behind all tests here. Random draws arguments, Write turns them into the
// expression for the engine, and Defined computes the expected value from the same arguments. The
// alternatives run on the model alone and are never compared with the engine.
struct Operation {
  std::string Name;
  std::function<std::string(const std::vector<Arg>&)> Write;
  Formula Defined;
  std::function<std::vector<Arg>(Draw&)> Random;
  std::vector<Alternative> Alternatives;
  bool Angles = false;  // computed in both angle modes
};

std::function<std::string(const std::vector<Arg>&)> Infix(const std::string& op) {
  // The word is captured by value, because the function returned outlives the parameter.
  return [op](const std::vector<Arg>& a) { return a[0].Text + " " + op + " " + a[1].Text; };
}
std::function<std::string(const std::vector<Arg>&)> Call(const std::string& word) {
  return [word](const std::vector<Arg>& a) { return word + "(" + a[0].Text + ")"; };
}

// Turning an angle into radians and back, as other programs do it: times pi then over 180, or
// over the nearest Ext80 to 180/pi; in radian mode there is nothing to turn.
bool Degrees(Ext80 af) { return !M::Equal(af, K().One); }
Ext80 ToRadiansOtherwise(M& m, Ext80 x, Ext80 af, bool overRadToDeg) {
  // In radian mode the alternative equals the defined step, so only rows in degree mode can tell
  // the two apart.
  if (!Degrees(af)) return x;
  return overRadToDeg ? m.Div(x, K().RadToDeg) : m.Div(m.Mul(x, K().Pi), K().Hundred80);
}
Ext80 FromRadiansOtherwise(M& m, Ext80 x, Ext80 af) {
  return Degrees(af) ? m.Mul(x, K().RadToDeg) : x;
}

std::vector<Operation> Operations() {
  std::vector<Operation> ops;
  // The lambdas below capture k by reference and outlive this function. That holds because k
  // refers to the static object inside K(), not to a local one.
  const auto& k = K();

  ops.push_back(
      {"Percent",
       Infix("%"),
       [](M& m, const std::vector<Ext80>& a, Ext80) { return Percent(m, a[0], a[1]); },
       [](Draw& d) {
         // Half the draws look like numbers people type, the other half use all 64 bits and a wide
         // range of sizes. Short decimals alone would often give exact products and hide a
         // difference in rounding.
         if (d.Coin()) return std::vector<Arg>{d.Decimal(9, -2, 7, 0.3), d.Decimal(4, -1, 3, 0.3)};
         return std::vector<Arg>{d.Wide(-300, 300), d.Wide(-300, 300)};
       },
       {{"DividedBy100", [&k](M& m, const std::vector<Ext80>& a,
                              Ext80) { return m.Div(m.Mul(a[0], a[1]), k.Hundred); }},
        {"PercentOfRightFirst", [&k](M& m, const std::vector<Ext80>& a,
                                     Ext80) { return m.Mul(a[0], m.Mul(a[1], k.Hundredth)); }},
        {"PercentOfLeftFirst", [&k](M& m, const std::vector<Ext80>& a, Ext80) {
           return m.Mul(m.Mul(a[0], k.Hundredth), a[1]);
         }}}});

  ops.push_back({"Rmod",
                 Infix("RMOD"),
                 [](M& m, const std::vector<Ext80>& a, Ext80) { return Rmod(m, a[0], a[1]); },
                 [](Draw& d) {
                   // About one draw in 21 divides by zero, so the error and the value it leaves
                   // are covered without crowding out the ordinary results.
                   if (d.Int(0, 20) == 0)
                     return std::vector<Arg>{d.Decimal(5, -2, 4, 0.5), FromText("0")};
                   if (d.Coin())
                     return std::vector<Arg>{d.Decimal(9, -2, 7, 0.3), d.Decimal(5, -2, 3, 0.3)};
                   // Quotients reach about 1E60 here. From 2^63 on an Ext80 has no bits left for a
                   // fraction, so the defined steps then give 0.
                   return std::vector<Arg>{d.Wide(-30, 30), d.Wide(-30, 30)};
                 },
                 {{"LeftLessWholeQuotientTimesRight",
                   [](M& m, const std::vector<Ext80>& a, Ext80) {
                     // The usual remainder. For 8 and 7 it is 8 - 1 * 7, exactly 1, while the
                     // defined steps keep the rounding error of 8 / 7.
                     const Ext80 q = m.Div(a[0], a[1]);
                     return m.Sub(a[0], m.Mul(m.Trunc(q), a[1]));
                   }},
                  {"EachPartTimesRight", [](M& m, const std::vector<Ext80>& a, Ext80) {
                     const Ext80 q = m.Div(a[0], a[1]);
                     return m.Sub(m.Mul(q, a[1]), m.Mul(m.Trunc(q), a[1]));
                   }}}});

  ops.push_back({"Phi",
                 Infix("PHI"),
                 [](M& m, const std::vector<Ext80>& a, Ext80 af) { return Phi(m, a[0], a[1], af); },
                 [](Draw& d) {
                   switch (d.Int(0, 9)) {
                     // Keeps the left operand under PhiThreshold: the upper bound becomes the
                     // binary exponent -68, so values stay below 2^-67, about 6.8E-21. The right
                     // operand reaches from 1E-40 to 1E5, which covers both the right angles and
                     // the math error.
                     case 0: return std::vector<Arg>{d.Wide(-40, -20.5), d.Wide(-40, 5)};
                     case 1:
                     case 2:
                     case 3:
                       return std::vector<Arg>{d.Decimal(6, -2, 4, 0.3), d.Decimal(6, -2, 4, 0.3)};
                     default: return std::vector<Arg>{d.Wide(-19, 30), d.Wide(-30, 30)};
                   }
                 },
                 {{"TimesRadToDeg",
                   [](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     // Where the alternative has nothing of its own to say it falls back on the
                     // defined steps, so a difference in Outcome can come only from the formula
                     // being tested. The other alternatives with a guard work the same way.
                     if (!M::GreaterEqual(M::Abs(a[0]), K().PhiThreshold))
                       return Phi(m, a[0], a[1], af);
                     return FromRadiansOtherwise(m, m.ArcTan(m.Div(a[1], a[0])), af);
                   }},
                  {"QuadrantResolved",
                   [](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     // Only a negative left operand needs the half turn. For -8 PHI 7 this gives
                     // about 138.8 degrees where the defined steps give about -41.2.
                     if (!M::Less(a[0], M::Negate(K().PhiThreshold))) return Phi(m, a[0], a[1], af);
                     const Ext80 t = m.ArcTan(m.Div(a[1], a[0]));
                     return m.Div(M::GreaterEqual(a[1], 0) ? m.Add(t, K().Pi) : m.Sub(t, K().Pi),
                                  af);
                   }}},
                 true});

  for (const bool imag : {false, true}) {
    ops.push_back({imag ? "Imag" : "Real",
                   Infix(imag ? "IMAG" : "REAL"),
                   [imag](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     // The flag is captured by value, since the loop variable is gone by the time
                     // the function runs.
                     return imag ? Imag(m, a[0], a[1], af) : Real(m, a[0], a[1], af);
                   },
                   [](Draw& d) {
                     if (d.Coin())
                       return std::vector<Arg>{d.Decimal(6, -2, 4, 0.3), d.Decimal(6, -1, 4, 0.3)};
                     return std::vector<Arg>{d.Wide(-50, 50), d.Wide(-10, 21)};
                   },
                   {{"AngleTimesPiOver180",
                     [imag](M& m, const std::vector<Ext80>& a, Ext80 af) {
                       const Ext80 t = ToRadiansOtherwise(m, a[1], af, false);
                       return m.Mul(imag ? m.Sin(t) : m.Cos(t), a[0]);
                     }},
                    {"AngleOverRadToDeg",
                     [imag](M& m, const std::vector<Ext80>& a, Ext80 af) {
                       const Ext80 t = ToRadiansOtherwise(m, a[1], af, true);
                       return m.Mul(imag ? m.Sin(t) : m.Cos(t), a[0]);
                     }}},
                   true});
  }

  ops.push_back({"Diag",
                 Infix("DIAG"),
                 [](M& m, const std::vector<Ext80>& a, Ext80) { return Diag(m, a[0], a[1]); },
                 [](Draw& d) {
                   if (d.Coin())
                     return std::vector<Arg>{d.Decimal(6, -2, 5, 0.3), d.Decimal(6, -2, 5, 0.3)};
                   // Exponents stop at 1000 so that the squares stay near 1E2000 and the draws
                   // give values, not overflows.
                   return std::vector<Arg>{d.Wide(-1000, 1000), d.Wide(-1000, 1000)};
                 },
                 {{"HypotRoundedOnce", [](M& m, const std::vector<Ext80>& a,
                                          Ext80) { return m.Binary(mpfr_hypot, a[0], a[1]); }},
                  {"ScaledByTheLarger", [](M& m, const std::vector<Ext80>& a, Ext80) {
                     Ext80 big = M::Abs(a[0]), small = M::Abs(a[1]);
                     if (M::Less(big, small)) std::swap(big, small);
                     // Both operands are zero here, and dividing one by the other would be 0 / 0.
                     if (M::IsZero(big)) return big;
                     const Ext80 q = m.Div(small, big);
                     return m.Mul(big, m.Sqrt(m.Add(K().One, m.Mul(q, q))));
                   }}}});

  ops.push_back({"Par",
                 Infix("PAR"),
                 [](M& m, const std::vector<Ext80>& a, Ext80) { return Par(m, a[0], a[1]); },
                 [](Draw& d) {
                   if (d.Int(0, 20) == 0) {
                     // Must be a draw that cannot be negative: its text then has no parentheses,
                     // so a minus sign can be put in front and the result still reads as a number.
                     // The sum is exactly zero and takes the error path.
                     const Arg l = d.Decimal(6, -2, 5);
                     return std::vector<Arg>{l, FromText("-" + l.Text)};
                   }
                   if (d.Coin())
                     return std::vector<Arg>{d.Decimal(6, -2, 5, 0.2), d.Decimal(6, -2, 5, 0.2)};
                   return std::vector<Arg>{d.Wide(-100, 100), d.Wide(-100, 100)};
                 },
                 {{"ReciprocalOfReciprocals",
                   [&k](M& m, const std::vector<Ext80>& a, Ext80) {
                     if (M::IsZero(m.Add(a[0], a[1]))) return Par(m, a[0], a[1]);
                     return m.Div(k.One, m.Add(m.Div(k.One, a[0]), m.Div(k.One, a[1])));
                   }},
                  {"LeftTimesShare", [](M& m, const std::vector<Ext80>& a, Ext80) {
                     if (M::IsZero(m.Add(a[0], a[1]))) return Par(m, a[0], a[1]);
                     return m.Mul(a[0], m.Div(a[1], m.Add(a[0], a[1])));
                   }}}});

  ops.push_back({"Qar",
                 Infix("QAR"),
                 [](M& m, const std::vector<Ext80>& a, Ext80) { return Qar(m, a[0], a[1]); },
                 [](Draw& d) {
                   if (d.Int(0, 20) == 0) {
                     const Arg l = d.Decimal(6, -2, 5, 0.3);
                     // The same argument twice makes the difference exactly zero and reaches the
                     // fixed result of 1E2000.
                     return std::vector<Arg>{l, l};
                   }
                   if (d.Coin())
                     return std::vector<Arg>{d.Decimal(6, -2, 5, 0.2), d.Decimal(6, -2, 5, 0.2)};
                   return std::vector<Arg>{d.Wide(-100, 100), d.Wide(-100, 100)};
                 },
                 {{"ReciprocalOfDifference",
                   [&k](M& m, const std::vector<Ext80>& a, Ext80) {
                     if (M::IsZero(m.Sub(a[0], a[1]))) return Qar(m, a[0], a[1]);
                     // 1/r - 1/l equals (l - r) / (l * r), so the reciprocals stand in the
                     // opposite order to the operands.
                     return m.Div(k.One, m.Sub(m.Div(k.One, a[1]), m.Div(k.One, a[0])));
                   }},
                  {"LeftTimesShare", [](M& m, const std::vector<Ext80>& a, Ext80) {
                     if (M::IsZero(m.Sub(a[0], a[1]))) return Qar(m, a[0], a[1]);
                     return m.Mul(a[0], m.Div(a[1], m.Sub(a[0], a[1])));
                   }}}});

  ops.push_back(
      {"Power",
       [](const std::vector<Arg>& a) { return a[0].Text + "^" + a[1].Text; },
       [](M& m, const std::vector<Ext80>& a, Ext80) { return Power(m, a[0], a[1]); },
       [](Draw& d) {
         // The cases cover both ways of computing a power: positive bases of several sizes,
         // negative bases with whole exponents inside and beyond the limit of 2000, negative bases
         // with mostly fractional exponents, which are errors, and a zero base. Zero gets no
         // negative exponent here.
         switch (d.Int(0, 7)) {
           case 0: return std::vector<Arg>{d.Wide(-30, 30, false), d.Decimal(5, -3, 2, 0.4)};
           case 1: return std::vector<Arg>{d.Decimal(4, -1, 1), d.Decimal(6, -2, 3, 0.4)};
           case 2:
             return std::vector<Arg>{d.Decimal(3, -1, 1, true),
                                     FromText(std::to_string(d.Int(-40, 40)))};
           case 3:
             return std::vector<Arg>{d.Decimal(2, 0, 1, true),
                                     FromText(std::to_string(d.Int(-2100, 2100)))};
           case 4:
             return std::vector<Arg>{d.Wide(-3, 3, true),
                                     FromText(std::to_string(d.Int(-300, 300)))};
           case 5: return std::vector<Arg>{d.Decimal(3, -1, 1, true), d.Decimal(4, -2, 1, 0.5)};
           case 6: return std::vector<Arg>{FromText("0"), FromText(std::to_string(d.Int(0, 20)))};
           default: return std::vector<Arg>{d.Wide(-4000, 4000, false), d.Wide(-4, 1)};
         }
       },
       {{"PowRoundedOnce",
         [](M& m, const std::vector<Ext80>& a, Ext80) {
           // The trial runs on a model of its own, so whatever it reports does not mix with the
           // outcome of m. MPFR's single rounding is used only where the defined steps give a
           // value.
           M check;
           Power(check, a[0], a[1]);
           if (!check.Errors.empty() || check.Fault) return Power(m, a[0], a[1]);
           return m.Binary(mpfr_pow, a[0], a[1]);
         }},
        {"SquareAndMultiply", [](M& m, const std::vector<Ext80>& a, Ext80) {
           return PowerWith(m, a[0], a[1], [](M& mm, Ext80 base, long n) {
             Ext80 value = K().One, square = base;
             for (; n > 0; n >>= 1) {
               if (n & 1) value = mm.Mul(value, square);
               // The square after the last bit is not needed, and skipping it avoids an overflow
               // that would have nothing to do with the result.
               if (n > 1) square = mm.Mul(square, square);
             }
             // The limit is tested once at the end, so beyond it this leaves the complete power,
             // where the defined loop stops at the first product that is too large.
             if (M::Greater(M::Abs(value), K().ProductLimit)) mm.ReportMathError("^");
             return value;
           });
         }}}});

  ops.push_back({"Round",
                 Call("ROUND"),
                 [](M& m, const std::vector<Ext80>& a, Ext80) { return RoundWhole(m, a[0]); },
                 [](Draw& d) {
                   if (d.Int(0, 3) == 0) {  // a whole number and a half, less about the bias
                     // With 11 nines after the 4 the text falls short of the half by 1E-12, more
                     // than the bias makes up. With 13 nines it is 1E-14 short and rounds up, so
                     // the draws lie on both sides of the boundary.
                     std::string text = std::to_string(d.Int(0, 99999)) + ".4" +
                                        std::string(static_cast<std::size_t>(d.Int(11, 13)), '9');
                     for (long n = d.Int(0, 3); n > 0; --n) text += std::to_string(d.Int(0, 9));
                     return std::vector<Arg>{d.Coin() ? FromText(text) : FromText("-" + text)};
                   }
                   if (d.Coin()) return std::vector<Arg>{d.Decimal(15, -3, 12, 0.4)};
                   return std::vector<Arg>{d.Wide(-5, 18)};
                 },
                 {{"NoBias",
                   [](M& m, const std::vector<Ext80>& a, Ext80) {
                     return m.Mul(m.Trunc(m.Add(M::Abs(a[0]), K().Half)), SignOf(a[0]));
                   }},
                  {"BiasWithoutTheSign", [](M& m, const std::vector<Ext80>& a, Ext80) {
                     // Without splitting off the sign, -2.5 becomes -1.9999999999999 and truncates
                     // to -1 instead of -3.
                     return m.Trunc(m.Add(a[0], K().WholeBias));
                   }}}});

  for (const bool thousandths : {false, true}) {
    // Copied into locals so that the alternatives can capture them by value and keep them after
    // this pass of the loop.
    const Ext80 bias = thousandths ? k.ThousandthsBias : k.CentsBias;
    const Ext80 scale = thousandths ? k.Thousand : k.Hundred;
    const Ext80 unit = thousandths ? k.Thousandth : k.Hundredth;
    // RNDG and RND2 are two words for the same steps. Each gets its own entry, so both are run
    // through the engine.
    for (const char* word : thousandths ? std::vector<const char*>{"RND3"}
                                        : std::vector<const char*>{"RNDG", "RND2"}) {
      ops.push_back({word,
                     Call(word),
                     [thousandths](M& m, const std::vector<Ext80>& a, Ext80) {
                       return thousandths ? RoundThousandths(m, a[0]) : RoundCents(m, a[0]);
                     },
                     [](Draw& d) {
                       if (d.Int(0, 3) > 0) return std::vector<Arg>{d.Decimal(13, -4, 10, 0.4)};
                       return std::vector<Arg>{d.Wide(-5, 15)};
                     },
                     {{"DividedByTheScale",
                       [=](M& m, const std::vector<Ext80>& a, Ext80) {
                         const Ext80 scaled = m.Mul(m.Add(M::Abs(a[0]), bias), scale);
                         // Dividing by 1000 gives the Ext80 nearest to the quotient in one
                         // rounding. Multiplying by 0.001 rounds on top of the error already in
                         // that constant, and even RND3(6) shows the difference.
                         return m.Div(m.Mul(m.Trunc(scaled), SignOf(a[0])), scale);
                       }},
                      {"ScaledBeforeTheBias", [=](M& m, const std::vector<Ext80>& a, Ext80) {
                         // A separate model prepares the constant, so this extra step leaves no
                         // trace in the errors or the fault of m.
                         M other;
                         const Ext80 scaledBias = other.Mul(bias, scale);
                         const Ext80 scaled = m.Add(m.Mul(M::Abs(a[0]), scale), scaledBias);
                         return m.Mul(m.Mul(m.Trunc(scaled), SignOf(a[0])), unit);
                       }}}});
    }
  }

  for (const Kind kind : {Kind::kSinh, Kind::kCosh, Kind::kTanh}) {
    const char* word = kind == Kind::kSinh ? "SINH" : kind == Kind::kCosh ? "COSH" : "TANH";
    std::vector<Alternative> alternatives{
        {"ExpOfMinusX", [kind](M& m, const std::vector<Ext80>& a, Ext80) {
           const Ext80 e = m.Exp(a[0]);
           if (M::IsZero(e)) return Hyperbolic(m, kind, a[0]);
           // Exp of -x is rounded directly, while the defined reciprocal also carries over the
           // rounding of the first exponential.
           const Ext80 r = m.Exp(M::Negate(a[0]));
           if (kind == Kind::kSinh) return m.Mul(m.Sub(e, r), K().Half);
           if (kind == Kind::kCosh) return m.Mul(m.Add(e, r), K().Half);
           return m.Div(m.Sub(e, r), m.Add(e, r));
         }}};
    // The quotient (e*e - 1) / (e*e + 1) is a form of tanh alone, so only that operation gets this
    // second alternative.
    if (kind == Kind::kTanh) {
      alternatives.push_back({"FromTheSquare", [](M& m, const std::vector<Ext80>& a, Ext80) {
                                const Ext80 e = m.Exp(a[0]);
                                if (M::IsZero(e)) return Hyperbolic(m, Kind::kTanh, a[0]);
                                const Ext80 e2 = m.Mul(e, e);
                                return m.Div(m.Sub(e2, K().One), m.Add(e2, K().One));
                              }});
    }
    ops.push_back(
        {word, Call(word),
         [kind](M& m, const std::vector<Ext80>& a, Ext80) { return Hyperbolic(m, kind, a[0]); },
         [](Draw& d) {
           switch (d.Int(0, 9)) {
             case 0: return std::vector<Arg>{d.Decimal(5, 4, 4, true)};  // 1e4..1e5 below
             case 1:
             case 2:
             case 3: return std::vector<Arg>{d.Decimal(6, -3, 2, 0.5)};
             // The upper bound becomes the binary exponent 13, so values run up to 16384. That
             // passes 11356, beyond which the exponential overflows, so a few draws also reach
             // that end.
             default: return std::vector<Arg>{d.Wide(-25, 4.05)};
           }
         },
         alternatives});
  }

  ops.push_back({"Log",
                 Call("LOG"),
                 [](M& m, const std::vector<Ext80>& a, Ext80) { return Log(m, a[0]); },
                 [](Draw& d) {
                   switch (d.Int(0, 9)) {
                     case 0: return std::vector<Arg>{d.Decimal(4, -3, 3, true)};
                     case 1:
                     case 2:
                     case 3: return std::vector<Arg>{d.Decimal(8, -5, 8)};
                     default: return std::vector<Arg>{d.Wide(-4900, 4900, false)};
                   }
                 },
                 {{"TimesLog10OfE",
                   [](M& m, const std::vector<Ext80>& a, Ext80) {
                     if (!M::Greater(a[0], 0)) return Log(m, a[0]);
                     return m.Mul(m.Ln(a[0]), K().Log10OfE);
                   }},
                  {"Log10RoundedOnce", [](M& m, const std::vector<Ext80>& a, Ext80) {
                     if (!M::Greater(a[0], 0)) return Log(m, a[0]);
                     return m.Unary(mpfr_log10, a[0]);
                   }}}});

  ops.push_back({"Gol",
                 Call("GOL"),
                 [](M& m, const std::vector<Ext80>& a, Ext80) { return Gol(m, a[0]); },
                 [](Draw& d) {
                   switch (d.Int(0, 9)) {
                     // Draws from 100 to just under 10000, on both sides of the limit at 666.67.
                     case 0: return std::vector<Arg>{d.Decimal(6, 2, 3, 0.5)};
                     case 1:
                     case 2:
                     case 3: return std::vector<Arg>{d.Decimal(6, -3, 2, 0.5)};
                     default: return std::vector<Arg>{d.Wide(-20, 2.8)};
                   }
                 },
                 {{"TenToTheXRoundedOnce", [](M& m, const std::vector<Ext80>& a, Ext80) {
                     M check;
                     Gol(check, a[0]);
                     if (!check.Errors.empty()) return Gol(m, a[0]);
                     return m.Unary(mpfr_exp10, a[0]);
                   }}}});

  ops.push_back({"Tan",
                 Call("TAN"),
                 [](M& m, const std::vector<Ext80>& a, Ext80 af) { return Tan(m, a[0], af); },
                 [](Draw& d) {
                   if (d.Coin()) return std::vector<Arg>{d.Decimal(6, -2, 5, 0.4)};
                   return std::vector<Arg>{d.Wide(-10, 20)};
                 },
                 {{"TanRoundedOnce",
                   [](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     const Ext80 t = m.Mul(a[0], af);
                     // The tangent is taken from the defined steps when the cosine is zero, so
                     // that both report the same error.
                     if (M::IsZero(m.Cos(t))) return Tan(m, a[0], af);
                     return m.Unary(mpfr_tan, t);
                   }},
                  {"AngleOverRadToDeg",
                   [](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     const Ext80 t = ToRadiansOtherwise(m, a[0], af, true);
                     if (M::IsZero(m.Cos(t))) return Tan(m, a[0], af);
                     return m.Div(m.Sin(t), m.Cos(t));
                   }}},
                 true});

  // Shared by ASIN and ACOS, whose domain is the same.
  const auto arcSineArguments = [](Draw& d) {
    switch (d.Int(0, 9)) {
      case 0: return std::vector<Arg>{d.Decimal(3, 0, 1, 0.5)};  // mostly beyond 1
      case 1:
      case 2: return std::vector<Arg>{d.Decimal(6, -1, -1, 0.5)};
      default: {
        // 64 random bits below 1 in magnitude, more of them near 1 and near 1/sqrt 2.
        const long e = d.Int(-20, 0);
        // e is uniform over 21 values. The 13 from -12 to 0 keep the biased exponent 16382, which
        // means magnitudes from 0.5 up to 1, where the branches of ArcSine meet. The other 8 lower
        // it by 1 to 8, down to about 2^-9.
        const std::uint64_t significand = d.Rng() | (std::uint64_t{1} << 63);
        return std::vector<Arg>{FromValue(MakeExt80(
            static_cast<std::uint16_t>((16382 + (e < -12 ? e + 12 : 0)) | (d.Coin() ? 0x8000 : 0)),
            significand))};
      }
    }
  };
  ops.push_back(
      {"Asin",
       Call("ASIN"),
       [](M& m, const std::vector<Ext80>& a, Ext80 af) { return Asin(m, a[0], af); },
       arcSineArguments,
       {{"OtherClenshawGrouping", [](M& m, const std::vector<Ext80>& a,
                                     Ext80 af) { return m.Div(ArcSine(m, a[0], true), af); }},
        {"AsinRoundedOnce",
         [](M& m, const std::vector<Ext80>& a, Ext80 af) {
           // Beyond 1 there is no arcsine to round, so the defined steps supply the error and the
           // value.
           if (M::Greater(M::Abs(a[0]), K().One)) return Asin(m, a[0], af);
           return m.Div(m.Unary(mpfr_asin, a[0]), af);
         }}},
       true});
  ops.push_back({"Acos",
                 Call("ACOS"),
                 [](M& m, const std::vector<Ext80>& a, Ext80 af) { return Acos(m, a[0], af); },
                 arcSineArguments,
                 {{"OtherClenshawGrouping",
                   [](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     return m.Div(m.Sub(K().HalfPi, ArcSine(m, a[0], true)), af);
                   }},
                  {"RightAngleLessAsin",
                   [](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     // Converts both angles first and subtracts in the unit of the result, with
                     // one division more and the rounding in another place than the defined Acos.
                     return m.Sub(m.Div(K().HalfPi, af), m.Div(ArcSine(m, a[0]), af));
                   }}},
                 true});

  // The angle functions on their own: degree mode is one multiplication or division more.
  for (const bool cosine : {false, true}) {
    ops.push_back({cosine ? "Cos" : "Sin",
                   Call(cosine ? "COS" : "SIN"),
                   [cosine](M& m, const std::vector<Ext80>& a, Ext80 af) {
                     const Ext80 t = m.Mul(a[0], af);
                     return cosine ? m.Cos(t) : m.Sin(t);
                   },
                   [](Draw& d) {
                     if (d.Coin()) return std::vector<Arg>{d.Decimal(6, -2, 5, 0.4)};
                     return std::vector<Arg>{d.Wide(-10, 21)};
                   },
                   {{"AngleTimesPiOver180",
                     [cosine](M& m, const std::vector<Ext80>& a, Ext80 af) {
                       const Ext80 t = ToRadiansOtherwise(m, a[0], af, false);
                       return cosine ? m.Cos(t) : m.Sin(t);
                     }},
                    {"AngleOverRadToDeg",
                     [cosine](M& m, const std::vector<Ext80>& a, Ext80 af) {
                       const Ext80 t = ToRadiansOtherwise(m, a[0], af, true);
                       return cosine ? m.Cos(t) : m.Sin(t);
                     }}},
                   true});
  }
  ops.push_back(
      {"Atan",
       Call("ATAN"),
       [](M& m, const std::vector<Ext80>& a, Ext80 af) { return m.Div(m.ArcTan(a[0]), af); },
       [](Draw& d) {
         if (d.Coin()) return std::vector<Arg>{d.Decimal(6, -3, 3, 0.4)};
         return std::vector<Arg>{d.Wide(-20, 20)};
       },
       {{"TimesRadToDeg", [](M& m, const std::vector<Ext80>& a,
                             Ext80 af) { return FromRadiansOtherwise(m, m.ArcTan(a[0]), af); }}},
       true});
  // ARC turns degrees into radians whatever the angle mode, so it uses DegToRad and not the angle
  // factor, and one mode is enough. DEG below is its inverse in the same way.
  ops.push_back({"Arc",
                 Call("ARC"),
                 [&k](M& m, const std::vector<Ext80>& a, Ext80) { return m.Mul(a[0], k.DegToRad); },
                 [](Draw& d) {
                   if (d.Coin()) return std::vector<Arg>{d.Decimal(6, -2, 5, 0.4)};
                   return std::vector<Arg>{d.Wide(-300, 300)};
                 },
                 {{"TimesPiOver180", [&k](M& m, const std::vector<Ext80>& a, Ext80) {
                     return m.Div(m.Mul(a[0], k.Pi), k.Hundred80);
                   }}}});
  ops.push_back({"Deg",
                 Call("DEG"),
                 [&k](M& m, const std::vector<Ext80>& a, Ext80) { return m.Div(a[0], k.DegToRad); },
                 [](Draw& d) {
                   if (d.Coin()) return std::vector<Arg>{d.Decimal(6, -3, 2, 0.4)};
                   return std::vector<Arg>{d.Wide(-300, 300)};
                 },
                 {{"TimesRadToDeg", [&k](M& m, const std::vector<Ext80>& a, Ext80) {
                     return m.Mul(a[0], k.RadToDeg);
                   }}}});

  // Degrees, minutes and seconds as the lexer folds them, in both modes.
  ops.push_back(
      {"DegreesMinutesSeconds",
       [](const std::vector<Arg>& a) {
         // The degree sign as the single byte of Latin-1, not the two bytes it has in UTF-8.
         std::string text = a[0].Text + "\xB0";
         if (a[1].Text != "-") text += a[1].Text + "'";
         if (a[2].Text != "-") text += a[2].Text + "\"";
         return text;
       },
       [](M& m, const std::vector<Ext80>& a, Ext80 af) {
         return Angle(m, DmsPart(a[0]), DmsPart(a[1]), DmsPart(a[2]), af);
       },
       [](Draw& d) {
         // One part in four is left out, marked by the text "-" and the value -1. Write tests the
         // text and DmsPart passes on the number, so the two must go together. 60 can be drawn,
         // since 10 degrees 60 minutes is accepted as 11 degrees.
         const auto part = [&d](long high) {
           return d.Int(0, 3) == 0 ? Arg{"-", M::Integer(-1)}
                                   : FromText(std::to_string(d.Int(0, high)));
         };
         return std::vector<Arg>{FromText(std::to_string(d.Int(0, 3600))), part(60), part(60)};
       },
       {{"MinutesOverSixty",
         [](M& m, const std::vector<Ext80>& a, Ext80 af) {
           Ext80 v = a[0];
           if (DmsPart(a[1]) >= 0) v = m.Add(v, m.Div(a[1], K().Sixty));
           if (DmsPart(a[2]) >= 0) v = m.Add(v, m.Div(a[2], M::Integer(3600)));
           return Degrees(af) ? v : m.Mul(v, K().DegToRad);
         }},
        {"MinutesAndSecondsSummedFirst",
         [](M& m, const std::vector<Ext80>& a, Ext80 af) {
           // Adds the small parts to each other before the degrees. The sum is the same in exact
           // arithmetic but is rounded at other places.
           Ext80 parts = 0;
           if (DmsPart(a[1]) >= 0) parts = m.Mul(a[1], K().OneSixtieth);
           if (DmsPart(a[2]) >= 0) parts = m.Add(parts, m.Mul(a[2], K().One3600th));
           const Ext80 v = m.Add(a[0], parts);
           return Degrees(af) ? v : m.Mul(v, K().DegToRad);
         }}},
       true});
  return ops;
}

const std::vector<Operation>& AllOperations() {
  // Built once and never changed, so the references Find hands out stay valid.
  static const std::vector<Operation> ops = Operations();
  return ops;
}

const Operation& Find(const std::string& name) {
  for (const Operation& op : AllOperations())
    if (op.Name == name) return op;
  // The failure is recorded without stopping the test, so a misspelled name still needs an
  // operation to return. The first one stands in, and the test fails in any case.
  ADD_FAILURE() << "no operation " << name;
  return AllOperations().front();
}

std::vector<Ext80> ValuesOf(const std::vector<Arg>& args) {
  std::vector<Ext80> values;
  for (const Arg& a : args) values.push_back(a.Value);
  return values;
}

// What a formula leaves: a fault, or the value with the math errors reported on the way.
struct Outcome {
  bool Fault = false;
  std::string Errors;
  Ext80 Value = 0;
  bool operator==(const Outcome& o) const {
    // After a fault no value is compared. Otherwise the error text and all bits of the value must
    // agree.
    return Fault == o.Fault && (Fault || (Errors == o.Errors && SameBits(Value, o.Value)));
  }
};

Outcome RunFormula(const Formula& f, const std::vector<Arg>& args, bool radians) {
  // A fresh model for each run, so that errors or a fault from one formula cannot appear in the
  // outcome of the next.
  StepModel m;
  Outcome o;
  o.Value = f(m, ValuesOf(args), radians ? K().One : K().DegToRad);
  o.Fault = m.Fault;
  o.Errors = m.Errors;
  return o;
}

// Evaluate against the model, as the window calls it; empty when they agree, else what differs.
std::string Mismatch(const Operation& op, const std::vector<Arg>& args, bool radians) {
  const Outcome want = RunFormula(op.Defined, args, radians);
  const std::string text = op.Write(args);
  Engine engine;
  // Must name the same mode as the factor RunFormula chose above, or the engine and the model
  // would compute different angles.
  engine.SetAngleMode(radians ? AngleMode::kRadians : AngleMode::kDegrees);
  engine.SetLastResult(99);
  const Evaluation got = EvaluateText(engine, text);
  const std::string mode = !op.Angles ? "" : radians ? " (radians)" : " (degrees)";
  const std::string where = text + mode;
  if (want.Fault) {
    // Where the model faults only the fault itself is compared, not the value or error text that
    // may come with it.
    if (got.fault) return "";
    return where + ": want a fault, got status " + std::to_string(got.status) + " " +
           Describe(got.value) + got.error;
  }
  if (got.fault) return where + ": got a fault, want " + Describe(want.Value) + want.Errors;
  if (want.Errors.empty()) {
    // Success takes three things at once: status 1, no error text and the same bits. A right value
    // beside an error would still be reported.
    if (got.status == 1 && got.error.empty() && SameBits(got.value, want.Value)) return "";
    return where + ": got status " + std::to_string(got.status) + " " + Describe(got.value) +
           got.error + ", want " + Describe(want.Value);
  }
  // With a math error the status must be 9 and the texts must match exactly, so several errors in
  // one evaluation must also come in the same order.
  if (got.status != 9 || got.error != want.Errors)
    return where + ": got status " + std::to_string(got.status) + got.error + ", want 9" +
           want.Errors;
  // The value the failing rule leaves: subtracting the model's value must leave 0 to divide by.
  const std::string carried = "1/((" + text + ")-" + FromValue(want.Value).Text + ")";
  const Evaluation then = EvaluateText(engine, carried);
  if (!then.fault && then.error == want.Errors + " /0") return "";
  return carried + mode + ": got " + then.error + (then.fault ? " and a fault" : "") + ", want" +
         want.Errors + " /0 (the rule leaves " + Describe(want.Value) + ")";
}

// The random arguments per operation and angle mode.
constexpr long kSampleCount = 2000;

class RandomArguments : public testing::TestWithParam<std::string> {};

TEST_P(RandomArguments, GiveTheDefinedStepsBitForBit) {
  SetUpFloatingPointUnit();
  const Operation& op = Find(GetParam());
  for (const bool radians : {false, true}) {
    if (radians && !op.Angles) continue;
    // The seed comes from the name and the mode, so each operation draws its own repeatable
    // sequence, unaffected by tests run before it or by a filter.
    Draw draw(SeedOf(op.Name + (radians ? "/radians" : "/degrees")));
    long mismatches = 0, errors = 0, faults = 0;
    std::string first;
    const long count = kSampleCount;
    for (long i = 0; i < count; ++i) {
      const std::vector<Arg> args = op.Random(draw);
      // Computed here only to count errors and faults. Mismatch runs the model again for its own
      // comparison.
      const Outcome want = RunFormula(op.Defined, args, radians);
      errors += !want.Errors.empty();
      faults += want.Fault;
      const std::string mismatch = Mismatch(op, args, radians);
      if (mismatch.empty()) continue;
      // All mismatches are counted but only the first three are spelled out, which keeps the
      // message readable.
      if (++mismatches <= 3) first += "\n  " + mismatch;
    }
    EXPECT_EQ(mismatches, 0) << "of " << count << first;
    // The draws reach the values, not only the errors and faults.
    EXPECT_LT(errors + faults, count / 2) << errors << " math errors, " << faults << " faults";
  }
}

// The names become the last part of the test names, so they must be distinct and consist of
// letters, digits or underscores, as GoogleTest requires.
std::vector<std::string> OperationNames() {
  std::vector<std::string> names;
  for (const Operation& op : AllOperations()) names.push_back(op.Name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Operations, RandomArguments, testing::ValuesIn(OperationNames()),
                         [](const testing::TestParamInfo<std::string>& name) {
                           return name.param;
                         });

// ---------------------------------------------------------------------------------------------
// Chosen arguments: each row in one angle mode, named by what it tells apart.

struct Chosen {
  // Must equal the Name of an entry in AllOperations. Find records a failure for any other text.
  std::string Operation;
  std::vector<std::string> Args;  // literals as typed; "-" for a missing part of an angle
  bool Radians = false;
};

std::vector<Arg> ArgsOf(const Chosen& c) {
  std::vector<Arg> args;
  for (const std::string& text : c.Args) {
    // Tested before the general minus sign, which a lone "-" would also match, because it holds no
    // number to read. The value -1 is what DmsPart hands to Angle as a part not written.
    if (text == "-") {
      args.push_back({"-", M::Integer(-1)});
    } else if (text[0] == '-') {
      Arg a = FromText(text);
      // Set after the value has been read from the bare text, in the same form that FromValue and
      // Decimal give negative arguments.
      a.Text = "(" + text + ")";
      args.push_back(a);
    } else {
      args.push_back(FromText(text));
    }
  }
  return args;
}

// clang-format off
const Chosen kChosen[] = {
  // Found by DISABLED_FindArguments: each tells the alternative named beside it apart.
  {"Percent", {"3", "5"}},  // DividedBy100
  {"Percent", {"6", "7"}},  // PercentOfRightFirst
  {"Percent", {"-5", "7"}},  // PercentOfLeftFirst
  {"Rmod", {"8", "7"}},  // LeftLessWholeQuotientTimesRight
  {"Rmod", {"7", "-5"}},  // EachPartTimesRight
  {"Rmod", {"39", "7"}},  // EachPartTimesRight
  {"Phi", {"1", "85"}},  // TimesRadToDeg
  {"Phi", {"-8", "7"}},  // QuadrantResolved
  {"Phi", {"-9", "5"}, true},  // QuadrantResolved
  {"Real", {"4", "59"}},  // AngleTimesPiOver180
  {"Real", {"8", "7"}},  // AngleOverRadToDeg
  {"Imag", {"9", "6"}},  // AngleTimesPiOver180
  {"Imag", {"6", "7"}},  // AngleOverRadToDeg
  {"Diag", {"9.6", "7"}},  // HypotRoundedOnce
  {"Diag", {"5", "-2"}},  // ScaledByTheLarger
  {"Par", {"6", "8"}},  // ReciprocalOfReciprocals
  {"Par", {"7", "8"}},  // LeftTimesShare
  {"Qar", {"3", "7"}},  // ReciprocalOfDifference
  {"Qar", {"5", "2"}},  // LeftTimesShare
  {"Power", {"8", "3"}},  // PowRoundedOnce
  {"Power", {"-9", "39"}},  // SquareAndMultiply
  {"Power", {"-5", "36"}},  // SquareAndMultiply
  {"Round", {"27.49999999999992"}},  // NoBias
  {"Round", {"-9.49999999999997"}},  // NoBias
  {"RNDG", {"5.8"}},  // DividedByTheScale
  {"RNDG", {"2435701.975"}},  // ScaledBeforeTheBias
  {"RND2", {"1.6"}},  // DividedByTheScale
  {"RND2", {"-587887.395"}},  // ScaledBeforeTheBias
  {"RND3", {"6"}},  // DividedByTheScale
  {"RND3", {"354916.1555"}},  // ScaledBeforeTheBias
  {"SINH", {"-6"}},  // ExpOfMinusX
  {"COSH", {"-2"}},  // ExpOfMinusX
  {"TANH", {"2E-3"}},  // ExpOfMinusX
  {"TANH", {"5"}},  // FromTheSquare
  {"Log", {"34"}},  // TimesLog10OfE
  {"Log", {"3"}},  // Log10RoundedOnce
  {"Gol", {"8"}},  // TenToTheXRoundedOnce
  {"Tan", {"24"}},  // TanRoundedOnce
  {"Tan", {"2"}, true},  // TanRoundedOnce
  {"Tan", {"7"}},  // AngleOverRadToDeg
  {"Asin", {"4E-1"}},  // OtherClenshawGrouping
  {"Asin", {"8E-1"}, true},  // AsinRoundedOnce
  {"Acos", {"86E-2"}},  // OtherClenshawGrouping
  {"Acos", {"6E-1"}},  // RightAngleLessAsin
  {"Sin", {"3"}},  // AngleTimesPiOver180
  {"Sin", {"7"}},  // AngleOverRadToDeg
  {"Cos", {"60"}},  // AngleTimesPiOver180
  {"Cos", {"7"}},  // AngleOverRadToDeg
  {"Atan", {"35"}},  // TimesRadToDeg
  {"Arc", {"6"}},  // TimesPiOver180
  {"Deg", {"83"}},  // TimesRadToDeg
  {"DegreesMinutesSeconds", {"0", "23", "-"}},  // MinutesOverSixty
  {"DegreesMinutesSeconds", {"4", "29", "-"}, true},  // MinutesOverSixty
  {"DegreesMinutesSeconds", {"4", "3", "9"}},  // MinutesAndSecondsSummedFirst
  {"DegreesMinutesSeconds", {"1", "38", "1"}, true},  // MinutesAndSecondsSummedFirst

  // The documented examples and edges, with the values failing rules leave.
  {"Percent", {"200", "5"}},
  {"Rmod", {"14.235", "3"}}, {"Rmod", {"-7", "3"}}, {"Rmod", {"1", "0"}},
  {"Phi", {"1", "1"}}, {"Phi", {"0", "5"}}, {"Phi", {"0", "-5"}}, {"Phi", {"0", "5"}, true},
  {"Phi", {"0", "0"}}, {"Phi", {"1E-21", "1"}}, {"Phi", {"-1", "1"}},
  {"Real", {"2", "60"}}, {"Imag", {"2", "30"}}, {"Imag", {"2", "1E30"}, true},
  {"Diag", {"3", "4"}}, {"Diag", {"1E2000", "1E2000"}}, {"Diag", {"1E2500", "1"}},
  {"Par", {"3", "6"}}, {"Par", {"3", "-3"}}, {"Qar", {"6", "3"}}, {"Qar", {"5", "5"}},
  {"Power", {"0", "0"}}, {"Power", {"-5", "0"}}, {"Power", {"-2", "3"}}, {"Power", {"-2", "-2"}},
  {"Power", {"-8", "0.3333333333333333333"}}, {"Power", {"-10", "999"}},
  {"Power", {"-10", "1001"}}, {"Power", {"-10", "1002"}}, {"Power", {"-10", "-1001"}},
  {"Power", {"-1E1001", "3"}}, {"Power", {"-1", "2001"}}, {"Power", {"10", "5000"}},
  {"Power", {"10", "-5000"}}, {"Power", {"2", "-1"}}, {"Power", {"0", "-1"}},
  {"Power", {"1E10", "1E4931"}},
  {"Round", {"2.5"}}, {"Round", {"-2.5"}}, {"Round", {"1.49999999999995"}},
  {"Round", {"1.4999999999998"}}, {"Round", {"-0"}},
  {"RNDG", {"1.005"}}, {"RNDG", {"-1.005"}}, {"RNDG", {"-13866.07194"}}, {"RND2", {"1.005"}},
  {"RND3", {"2.0005"}}, {"RNDG", {"1E4931"}},
  {"SINH", {"0"}}, {"COSH", {"0"}}, {"TANH", {"1000"}}, {"SINH", {"1"}}, {"SINH", {"1E-10"}},
  {"SINH", {"-20000"}}, {"COSH", {"-20000"}}, {"TANH", {"-20000"}}, {"SINH", {"12000"}},
  {"SINH", {"-11400"}},
  {"Log", {"100"}}, {"Log", {"0"}}, {"Log", {"-5"}}, {"Gol", {"2.5"}}, {"Gol", {"700"}},
  {"Gol", {"-700"}}, {"Gol", {"666.6666666666666666"}},
  {"Tan", {"90"}}, {"Tan", {"270"}}, {"Tan", {"45"}}, {"Tan", {"1E19"}, true},
  {"Tan", {"1E19"}},
  {"Asin", {"0.5"}}, {"Asin", {"1"}}, {"Asin", {"-1"}, true}, {"Asin", {"0.7071"}, true},
  {"Asin", {"0.7072"}, true}, {"Asin", {"1.5"}}, {"Asin", {"2"}}, {"Asin", {"-2"}},
  {"Asin", {"2"}, true}, {"Acos", {"0"}}, {"Acos", {"-1"}, true}, {"Acos", {"1.5"}},
  {"Acos", {"2"}}, {"Acos", {"-2"}}, {"Acos", {"-2"}, true},
  {"Sin", {"30"}}, {"Sin", {"1E15"}, true}, {"Cos", {"-1E19"}, true}, {"Atan", {"1"}},
  {"Arc", {"180"}}, {"Deg", {"3.14159265358979323846"}}, {"Deg", {"1E4931"}},
  {"DegreesMinutesSeconds", {"45", "30", "15"}},
  {"DegreesMinutesSeconds", {"45", "30", "15"}, true},
  {"DegreesMinutesSeconds", {"45", "-", "30"}}, {"DegreesMinutesSeconds", {"10", "60", "-"}},
};
// clang-format on

TEST(ChosenArguments, GiveTheDefinedStepsBitForBit) {
  SetUpFloatingPointUnit();
  for (const Chosen& c : kChosen) {
    // An empty string means agreement, so comparing with "" prints the whole description when a
    // row fails.
    const std::string mismatch = Mismatch(Find(c.Operation), ArgsOf(c), c.Radians);
    EXPECT_EQ(mismatch, "") << c.Operation;
  }
}

// Every other formula set beside an operation gives other bits for at least one chosen row: the
// table keeps its power to tell them apart.
TEST(ChosenArguments, TellEveryAlternativeApart) {
  for (const Operation& op : AllOperations())
    for (const Alternative& alternative : op.Alternatives) {
      int told = 0;
      for (const Chosen& c : kChosen) {
        if (c.Operation != op.Name) continue;
        const std::vector<Arg> args = ArgsOf(c);
        // Compares model with model, so this test says nothing about the engine. A row also counts
        // when the alternative reports another error or a fault, not only when its bits differ.
        told += !(RunFormula(op.Defined, args, c.Radians) ==
                  RunFormula(alternative.Compute, args, c.Radians));
      }
      EXPECT_GT(told, 0) << op.Name << ": no chosen row tells " << alternative.Name << " apart";
    }
}

// The constants the model computes from their definitions are the engine's bit patterns.
TEST(StepModel, ConstantsAreTheEnginesBitPatterns) {
  // The biased exponent 0x3FFF stands for 2^0, so the significand alone gives 1.5707.... For
  // DegToRad 0x3FF9 stands for 2^-6, and 1.117... times 0.015625 is 0.01745.... A wrong constant
  // shows up here first, before it spoils results elsewhere.
  EXPECT_TRUE(SameBits(K().HalfPi, MakeExt80(0x3FFF, 0xC90FDAA22168C235)));
  EXPECT_TRUE(SameBits(K().DegToRad, MakeExt80(0x3FF9, 0x8EFA351294E9C8AE)));
  EXPECT_TRUE(SameBits(K().Sqrt2, MakeExt80(0x3FFF, 0xB504F333F9DE6484)));
  EXPECT_TRUE(SameBits(K().TenTo2000, MakeExt80(0x59F2, 0xE7B64E4DE2FC4251)));
}

// Run by hand (--gtest_also_run_disabled_tests --gtest_filter=*FindArguments*) to print, for
// each alternative and angle mode, the two shortest of the random arguments that tell it apart.
TEST(ChosenArguments, DISABLED_FindArguments) {
  for (const Operation& op : AllOperations())
    for (const Alternative& alternative : op.Alternatives)
      for (const bool radians : {false, true}) {
        if (radians && !op.Angles) continue;
        Draw draw(SeedOf(op.Name + alternative.Name));
        std::vector<std::string> rows;
        for (int i = 0; i < 100000; ++i) {
          const std::vector<Arg> args = op.Random(draw);
          const Outcome want = RunFormula(op.Defined, args, radians);
          // Only arguments with a proper value are wanted. Rows for errors are chosen by hand in
          // the table.
          if (want.Fault || !want.Errors.empty()) continue;
          if (RunFormula(alternative.Compute, args, radians) == want) continue;
          std::string row = "{\"" + op.Name + "\", {";
          for (std::size_t k = 0; k < args.size(); ++k) {
            std::string t = args[k].Text;
            // The table holds bare literals, and ArgsOf puts the parentheses round negative ones
            // again.
            if (t.size() > 2 && t.front() == '(') t = t.substr(1, t.size() - 2);
            row += (k ? ", \"" : "\"") + t + "\"";
          }
          // Written in the form of a row of kChosen, with the alternative as the comment behind
          // it, so the output can be pasted into the table.
          row += std::string("}") + (radians ? ", true" : "") + "},  // " + alternative.Name;
          rows.push_back(row);
        }
        // Shorter rows come first. The stable sort keeps rows of equal length in the order they
        // were drawn, so repeated runs print the same choice.
        std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
          return a.size() < b.size();
        });
        for (std::size_t k = 0; k < rows.size() && k < 2; ++k) std::printf("%s\n", rows[k].c_str());
        if (rows.empty())
          std::printf("// %s %s: none\n", op.Name.c_str(), alternative.Name.c_str());
      }
}

}  // namespace

// The text of the result line: the value's 18 significant decimal digits, rounded once more
// for the chosen precision and decimals, written in the general, exponent, fixed, number or
// currency layout with the locale's separators.
#include "display/result_display.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "engine/number/decimal_conversion.h"
#include "text/utf8.h"

namespace {

constexpr int kSignificantDigits = 18;
constexpr std::size_t kResultLineLength = 255;  // characters the result line holds
constexpr std::uint16_t kExponentAllOnes = 0x7FFF;

// clang-format off
// ORDER: indexed by the currency order codes of NumberSettings. "$" is the currency symbol,
// "*" the number layout without its sign; every other character is itself.
constexpr std::string_view kPositiveTemplates[4] = {
  /* 0 */ "$*",   /* 1 */ "*$",   /* 2 */ "$ *",  /* 3 */ "* $",
};
constexpr std::string_view kNegativeTemplates[16] = {
  /*  0 */ "($*)",  /*  1 */ "-$*",   /*  2 */ "$-*",   /*  3 */ "$*-",
  /*  4 */ "(*$)",  /*  5 */ "-*$",   /*  6 */ "*-$",   /*  7 */ "*$-",
  /*  8 */ "-* $",  /*  9 */ "-$ *",  /* 10 */ "* $-",  /* 11 */ "$ *-",
  /* 12 */ "$ -*",  /* 13 */ "*- $",  /* 14 */ "($ *)", /* 15 */ "(* $)",
};
// clang-format on

void DropTrailingZeros(DecimalForm& form) {
  while (form.Count > 0 && form.Digits[form.Count - 1] == '0') --form.Count;
}

// Keeps the first k digits (k < 18), rounding half away from zero on the decimal digits. A carry
// out of the first digit leaves "1" one place higher; with k = 0 that is how 0.6 becomes 1.
// A value that rounds to nothing keeps its sign and exponent, so -0.4 can still show "-0".
void RoundToDigits(DecimalForm& form, int k) {
  const char next = k < form.Count ? form.Digits[k] : '0';
  form.Count = static_cast<std::uint8_t>(std::min<int>(form.Count, k));
  if (next >= '5') {
    int i = k - 1;
    while (i >= 0 && form.Digits[i] == '9') --i;
    if (i < 0) {
      form.Digits[0] = '1';
      form.Count = 1;
      ++form.Exponent;
    } else {
      ++form.Digits[i];
      form.Count = static_cast<std::uint8_t>(i + 1);
    }
  }
  DropTrailingZeros(form);
}

// Writes the digit string from left to right; once it is used up, every further digit is 0.
class DigitReader {
 public:
  explicit DigitReader(const DecimalForm& form) : Form(form) {}
  char Next() { return Position < Form.Count ? Form.Digits[Position++] : '0'; }
  bool AnyLeft() const { return Position < Form.Count; }
  std::string_view Rest() {
    const std::string_view rest(Form.Digits + Position, Form.Count - Position);
    Position = Form.Count;
    return rest;
  }

 private:
  const DecimalForm& Form;
  int Position = 0;
};

void AppendMagnitude(std::string& out, int value, int minimumWidth) {
  const std::string magnitude = std::to_string(std::abs(value));
  if (static_cast<int>(magnitude.size()) < minimumWidth)
    out.append(minimumWidth - magnitude.size(), '0');
  out += magnitude;
}

// The layouts below write the sign themselves, except the currency layout's "*" part.

void WriteGeneral(std::string& out, const DecimalForm& form, int precision,
                  const NumberSettings& settings) {
  const int e = form.Exponent;
  DigitReader reader(form);
  if (form.Negative) out += '-';
  if (e > precision || e < -3) {
    out += reader.Next();
    if (reader.AnyLeft()) (out += settings.DecimalSeparator) += reader.Rest();
    out += 'E';
    if (e - 1 < 0) out += '-';
    AppendMagnitude(out, e - 1, 0);
  } else if (e <= 0) {
    out += '0';
    if (form.Count > 0) {
      out += settings.DecimalSeparator;
      out.append(-e, '0');
      out += reader.Rest();
    }
  } else {
    for (int i = 0; i < e; ++i) out += reader.Next();
    if (reader.AnyLeft()) (out += settings.DecimalSeparator) += reader.Rest();
  }
}

// The exponent is padded to `digits` characters only for 0..3: the window passes 4 and so
// shows E+3, while a caller asking for 3 gets E+003.
void WriteExponent(std::string& out, const DecimalForm& form, int precision, int digits,
                   const NumberSettings& settings) {
  DigitReader reader(form);
  if (form.Negative) out += '-';
  out += reader.Next();
  out += settings.DecimalSeparator;
  for (int i = 1; i < precision; ++i) out += reader.Next();
  const int power = form.Count == 0 ? 0 : form.Exponent - 1;
  out += 'E';
  out += power < 0 ? '-' : '+';
  AppendMagnitude(out, power, digits >= 0 && digits <= 3 ? digits : 0);
}

// Fixed and number layouts without the sign; e is at most 18 here (larger ones go general).
void WriteFixedUnsigned(std::string& out, const DecimalForm& form, int digits, bool grouped,
                        const NumberSettings& settings) {
  const int e = form.Exponent;
  DigitReader reader(form);
  if (e <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < e; ++i) {
      if (grouped && i > 0 && (e - i) % 3 == 0) out += settings.ThousandsSeparator;
      out += reader.Next();
    }
  }
  const int decimals = std::min(digits, kSignificantDigits);
  if (decimals > 0) {
    out += settings.DecimalSeparator;
    int written = 0;
    if (e < 0) {
      written = std::min(-e, decimals);
      out.append(written, '0');
    }
    for (; written < decimals; ++written) out += reader.Next();
  }
}

void WriteCurrency(std::string& out, const DecimalForm& form, int digits,
                   const NumberSettings& settings) {
  std::string number;
  WriteFixedUnsigned(number, form, digits, true, settings);
  for (char c : CurrencyTemplate(settings, form.Negative)) {
    if (c == '$')
      out += settings.CurrencySymbol;
    else if (c == '*')
      out += number;
    else
      out += c;
  }
}

}  // namespace

std::string_view CurrencyTemplate(const NumberSettings& settings, bool negative) {
  return negative ? kNegativeTemplates[std::clamp(settings.NegativeCurrencyOrder, 0, 15)]
                  : kPositiveTemplates[std::clamp(settings.PositiveCurrencyOrder, 0, 3)];
}

DecimalForm ToDecimalForm(Ext80 value) {
  DecimalForm form;
  const int biased = BiasedExponentOf(value);
  const std::uint64_t significand = SignificandOf(value);
  if (biased == 0) return form;  // zero, denormals and pseudo-denormals alike
  if (biased == kExponentAllOnes) {
    // Only the top 16 significand bits decide, so 8000 0000 0000 0001 counts as infinite too.
    if ((significand >> 48) == 0x8000) {
      form.Exponent = DecimalForm::kInfinity;
      form.Negative = SignBitOf(value);
    } else {
      form.Exponent = DecimalForm::kNotANumber;
    }
    return form;
  }
  // An unnormal (integer bit clear) still denotes significand * 2^(biased - 16446) and shows as
  // that value; what lands below 2^-16382 is the zero form, like every other value down there.
  if ((significand >> 63) == 0 && (significand == 0 || std::countl_zero(significand) >= biased))
    return form;
  const int power = Ext80ToDecimalDigits({static_cast<std::uint16_t>(biased), significand},
                                         kSignificantDigits, form.Digits);
  form.Count = kSignificantDigits;
  form.Exponent = static_cast<std::int16_t>(power + 1);
  form.Negative = SignBitOf(value);
  DropTrailingZeros(form);
  return form;
}

void SwapCommasAndDots(std::string& text) {
  for (char& c : text) {
    if (c == ',') c = '.';
    else if (c == '.') c = ',';
  }
}

std::string FormatValueText(Ext80 value, DisplayLayout format, std::int32_t precision,
                            std::int32_t digits, const NumberSettings& settings) {
  std::string out;
  FormatValueText(out, value, format, precision, digits, settings);
  return out;
}

void FormatValueText(std::string& out, Ext80 value, DisplayLayout format, std::int32_t precision,
                     std::int32_t digits, const NumberSettings& settings) {
  out.clear();
  // A layout made from a byte beyond the five is general through and through, unlimited
  // decimals included.
  if (format > DisplayLayout::kCurrency) format = DisplayLayout::kGeneral;
  precision = std::clamp(precision, 2, kSignificantDigits);

  DecimalForm form = ToDecimalForm(value);
  if (form.Exponent == DecimalForm::kInfinity) {
    out = "INF";
    return;
  }
  if (form.Exponent == DecimalForm::kNotANumber) {
    out = "NAN";
    return;
  }

  // 64-bit, so that an exponent of 4933 plus any digit count cannot overflow.
  const bool limitedDecimals = format >= DisplayLayout::kFixed;
  const std::int64_t k =
      limitedDecimals ? std::int64_t{form.Exponent} + digits : std::int64_t{precision};
  if (k < 0) {
    form = DecimalForm{};
  } else if (const std::int64_t kept = std::min<std::int64_t>(k, precision);
             kept < kSignificantDigits) {
    RoundToDigits(form, static_cast<int>(kept));
  }

  DisplayLayout layout = format;
  if (limitedDecimals && form.Exponent > precision) layout = DisplayLayout::kGeneral;

  switch (layout) {
    case DisplayLayout::kExponent:
      WriteExponent(out, form, precision, digits, settings);
      break;
    case DisplayLayout::kFixed:
    case DisplayLayout::kNumber:
      if (form.Negative) out += '-';
      WriteFixedUnsigned(out, form, digits, layout == DisplayLayout::kNumber, settings);
      break;
    case DisplayLayout::kCurrency:
      WriteCurrency(out, form, digits, settings);
      break;
    case DisplayLayout::kGeneral:
      WriteGeneral(out, form, precision, settings);
      break;
  }
  // A text of no more bytes than the line has characters needs no cut (and no count).
  if (out.size() > kResultLineLength)
    out.resize(FirstUtf8Characters(out, kResultLineLength).size());
}

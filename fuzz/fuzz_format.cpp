// Fuzzes FormatValueText: every 80-bit pattern (unnormals, pseudo-denormals, pseudo-infinities
// and not-a-numbers included), every format number, precision and digit count around the valid
// ones, and any well-formed settings. The text is at most 255 characters of valid UTF-8. With
// settings a user may give (separators and a symbol of up to 12 characters that pass the
// display library's rules), nothing is cut: the text is, character for character, the text of
// plain settings with the separators and symbol put in, so every digit of the number is there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/number_settings.h"
#include "display/result_display.h"
#include "fuzz/fuzz_support.h"

// Input: ten bytes of the value's bit pattern (significand first), then one byte each for the
// format, precision, digit count and the two currency orders, then the decimal separator, the
// thousands separator and the currency symbol as code points (three bytes each; the symbol
// takes a length byte first, up to one character more than a user may give).
namespace {

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Any code point but a surrogate; small inputs give the common separators.
std::uint32_t CodePoint(ByteReader& in) {
  std::uint32_t cp = static_cast<std::uint32_t>(in.Bytes(3)) % 0x110000;
  if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;
  return cp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  const std::uint64_t significand = in.Bytes(8);
  const auto signExponent = static_cast<std::uint16_t>(in.Bytes(2));
  const Ext80 value = MakeExt80(signExponent, significand);
  const auto format = static_cast<DisplayLayout>(in.Byte() % 7);  // 5 and 6 name no layout
  const int precision = in.Byte() % 31 - 5;
  const int digits = in.Byte() % 31 - 5;

  NumberSettings settings;
  settings.PositiveCurrencyOrder = in.Byte() % 22 - 1;
  settings.NegativeCurrencyOrder = in.Byte() % 22 - 1;
  settings.DecimalSeparator.clear();
  AppendUtf8(settings.DecimalSeparator, CodePoint(in));
  settings.ThousandsSeparator.clear();
  AppendUtf8(settings.ThousandsSeparator, CodePoint(in));
  YieldThousandsSeparator(settings);
  const int symbolLength = in.Byte() % (kCurrencySymbolMaxCharacters + 2);
  for (int k = 0; k < symbolLength; ++k) AppendUtf8(settings.CurrencySymbol, CodePoint(in));

  const std::string text = FormatValueText(value, format, precision, digits, settings);
  const long characters = CountUtf8CodePoints(text);
  Require(characters >= 0, "the text is valid UTF-8");
  Require(characters <= 255, "the text has at most 255 characters");
  Require(FormatValueText(value, format, precision, digits, settings) == text,
          "the same value and settings give the same text");

  const bool userSettings = SeparatorProblem(settings.DecimalSeparator) == nullptr &&
                            SeparatorProblem(settings.ThousandsSeparator) == nullptr &&
                            (settings.CurrencySymbol.empty() ||
                             CurrencySymbolProblem(settings.CurrencySymbol) == nullptr);
  if (userSettings) {
    // In the plain text "." is only ever the decimal separator, "," the thousands separator
    // and "$" the symbol: no digit, sign, "E" or parenthesis is one of them.
    // Assigned as characters: GCC 12 warns falsely (-Wrestrict) about a literal copied in here.
    NumberSettings plain = settings;
    plain.DecimalSeparator.assign(1, '.');
    plain.ThousandsSeparator.assign(1, ',');
    plain.CurrencySymbol.assign(settings.CurrencySymbol.empty() ? 0 : 1, '$');
    std::string expected;
    for (const char c : FormatValueText(value, format, precision, digits, plain)) {
      if (c == '.') expected += settings.DecimalSeparator;
      else if (c == ',') expected += settings.ThousandsSeparator;
      else if (c == '$') expected += settings.CurrencySymbol;
      else expected += c;
    }
    Require(text == expected, "a user's separators and symbol cut nothing of the number");
  }
  return 0;
}

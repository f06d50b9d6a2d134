// The result line for a terminal and the JSON object of one input.
#include "cli/output_line.h"

#include <cstdio>

#include "engine/number/decimal_conversion.h"
#include "text/utf8.h"

namespace {

// Broken bytes become U+FFFD first, so that the escaping walks well-formed characters only.
std::string JsonString(std::string_view raw) {
  const std::string text = ReplaceInvalidUtf8(raw);
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = NextUtf8Character(text, i);
    if (c.Code == '"' || c.Code == '\\') {
      out += '\\';
      out += static_cast<char>(c.Code);
    } else if (IsControlCharacter(c.Code)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c.Code));
      out += escape;
    } else {
      out.append(text, i, c.Length);
    }
    i += c.Length;
  }
  return out + '"';
}

// 21 significant digits, enough to give back the 80-bit value exactly, in the C library's
// "%.21Lg" form: the shortest of them without trailing zeros, scientific below 10^-4 and from
// 10^21 on, the exponent signed and of two digits at least. Encodings the processor refuses
// as operands (unnormals, pseudo-zeros, pseudo-infinities) are "nan", as the C library has them.
std::string ValueText(Ext80 value) {
  constexpr int kDigits = 21;
  const int biased = BiasedExponentOf(value);
  const std::uint64_t significand = SignificandOf(value);
  std::string text = SignBitOf(value) ? "-" : "";
  if (biased == kExt80ExponentMask) return text + (significand == kExt80IntegerBit ? "inf" : "nan");
  if (biased != 0 && (significand & kExt80IntegerBit) == 0) return text + "nan";
  if (significand == 0) return text + '0';

  char digits[kDigits];
  const int power =
      Ext80ToDecimalDigits({static_cast<std::uint16_t>(biased), significand}, kDigits, digits);
  int count = kDigits;
  while (count > 1 && digits[count - 1] == '0') --count;
  const std::string_view d(digits, count);
  if (power < -4 || power >= kDigits) {
    text += d[0];
    if (count > 1) (text += '.') += d.substr(1);
    text += power < 0 ? "e-" : "e+";
    const int magnitude = power < 0 ? -power : power;
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  } else if (power < 0) {
    ((text += "0.").append(-power - 1, '0')) += d;
  } else if (count <= power + 1) {
    (text += d).append(power + 1 - count, '0');
  } else {
    ((text += d.substr(0, power + 1)) += '.') += d.substr(power + 1);
  }
  return text;
}

std::string BitsText(Ext80 value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04X%016llX", SignExponentOf(value),
                static_cast<unsigned long long>(SignificandOf(value)));
  return buffer;
}

const char* FaultName(FloatingPointFault::Kind kind) {
  switch (kind) {
    case FloatingPointFault::kOverflow: return "overflow";
    case FloatingPointFault::kZeroDivide: return "zero-divide";
    case FloatingPointFault::kInvalid: break;
  }
  return "invalid";
}

}  // namespace

std::string JsonLine(const LineReport& report) {
  std::string json = "{\"input\":" + JsonString(report.Input);
  if (report.Status && report.Value) {
    json += ",\"status\":" + std::to_string(*report.Status) +
            ",\"value\":" + JsonString(ValueText(*report.Value)) +
            ",\"bits\":" + JsonString(BitsText(*report.Value));
  } else {
    json += ",\"status\":null,\"value\":null,\"bits\":null";
  }
  json += ",\"error\":" + JsonString(report.Error);
  json += ",\"rest\":" + JsonString(report.Rest);
  json += ",\"text\":" + JsonString(report.Text);
  if (report.Fault) json += ",\"fault\":" + JsonString(FaultName(*report.Fault));
  if (report.CellsMissing) json += ",\"cells_missing\":" + std::to_string(*report.CellsMissing);
  return json + '}';
}

std::string TerminalText(std::string_view text) {
  std::string out;
  TerminalText(text, out);
  return out;
}

void TerminalText(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A run of printable ASCII, most result lines whole, goes over as it is.
    std::size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F) ++plain;
    if (plain > i) {
      out.append(text, i, plain - i);
      i = plain;
      continue;
    }
    const Utf8Character c = NextUtf8Character(text, i);
    if (c.Length == 0 || IsControlCharacter(c.Code)) {
      out += '?';
      i += c.Length == 0 ? 1 : c.Length;
    } else {
      out.append(text, i, c.Length);
      i += c.Length;
    }
  }
}

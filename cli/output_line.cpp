// The result line for a terminal and the JSON object of one input.
#include "cli/output_line.h"

#include <charconv>
#include <cstdio>

#include "text/utf8.h"

namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = NextUtf8Character(text, i);
    if (c.Length == 0) {
      out += "\uFFFD";
      ++i;
      continue;
    }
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

// 21 significant digits: enough to give back the 80-bit value exactly.
std::string ValueText(Ext80 value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 21);
  return std::string(buffer, result.ptr);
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
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = NextUtf8Character(text, i);
    if (c.Length == 0 || IsControlCharacter(c.Code)) {
      out += '?';
      i += c.Length == 0 ? 1 : c.Length;
    } else {
      out.append(text, i, c.Length);
      i += c.Length;
    }
  }
  return out;
}

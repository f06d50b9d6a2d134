// Reading the result line's own number layouts back into a plain number for the entry line.
#include "display/paste.h"

#include <cstddef>
#include <optional>

#include "display/entry_limits.h"
#include "display/result_display.h"
#include "engine/characters.h"
#include "engine/evaluate.h"
#include "text/cp1252.h"

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : Text(text) {}

  bool AtEnd() const { return Position == Text.size(); }

  // Takes the literal when the text goes on with it; an empty literal is always there.
  bool Take(std::string_view literal) {
    if (!Text.substr(Position).starts_with(literal)) return false;
    Position += literal.size();
    return true;
  }

  std::string_view Digits() {
    const std::size_t start = Position;
    while (Position < Text.size() && IsDigit(Text[Position])) ++Position;
    return Text.substr(start, Position - start);
  }

  // number -> digits { thousands digits } [ decimal digits ] [ "E" [ "+" | "-" ] digits ]
  // Grouping marks stand between groups of three digits after a first group of one to three.
  bool UnsignedNumber(const NumberSettings& settings, bool grouped, std::string& plain) {
    const std::string_view first = Digits();
    if (first.empty()) return false;
    plain += first;
    if (grouped && Text.substr(Position).starts_with(settings.ThousandsSeparator)) {
      if (first.size() > 3) return false;
      while (Take(settings.ThousandsSeparator)) {
        const std::string_view group = Digits();
        if (group.size() != 3) return false;
        plain += group;
      }
    }
    if (Take(settings.DecimalSeparator)) {
      const std::string_view fraction = Digits();
      if (fraction.empty()) return false;
      (plain += '.') += fraction;
    }
    if (Take("E")) {
      plain += 'E';
      if (Take("-")) {
        plain += '-';
      } else {
        Take("+");
      }
      const std::string_view exponent = Digits();
      if (exponent.empty()) return false;
      plain += exponent;
    }
    return true;
  }

 private:
  std::string_view Text;
  std::size_t Position = 0;
};

// [ "-" ] number: the general, exponent, fixed and number layouts.
std::optional<std::string> SignedNumber(std::string_view text, const NumberSettings& settings,
                                        bool grouped) {
  Reader reader(text);
  std::string plain;
  if (reader.Take("-")) plain += '-';
  if (!reader.UnsignedNumber(settings, grouped, plain) || !reader.AtEnd()) return std::nullopt;
  return plain;
}

std::optional<std::string> CurrencyAmount(std::string_view text, const NumberSettings& settings,
                                          std::string_view pattern, bool negative) {
  Reader reader(text);
  std::string plain = negative ? "-" : "";
  for (char c : pattern) {
    const bool matched = c == '$'   ? reader.Take(settings.CurrencySymbol)
                         : c == '*' ? reader.UnsignedNumber(settings, true, plain)
                                    : reader.Take(std::string_view(&c, 1));
    if (!matched) return std::nullopt;
  }
  if (!reader.AtEnd()) return std::nullopt;
  return plain;
}

std::optional<std::string> PlainNumber(std::string_view text, const NumberSettings& settings,
                                       DisplayLayout layout) {
  const bool grouped = layout == DisplayLayout::kNumber || layout == DisplayLayout::kCurrency;
  if (auto plain = SignedNumber(text, settings, grouped)) return plain;
  if (layout != DisplayLayout::kCurrency) return std::nullopt;
  if (auto plain = CurrencyAmount(text, settings, CurrencyTemplate(settings, false), false))
    return plain;
  return CurrencyAmount(text, settings, CurrencyTemplate(settings, true), true);
}

// Whether the text, entered as it is, would end in "Err ...". A floating-point fault is an
// outcome of its own, not a text the language refuses.
bool IsErrorAsItStands(std::string_view pasted) {
  Text255 expression(std::string_view(Utf8ToCp1252(pasted)).substr(0, kEntryReadLength));
  TrimText(expression);
  if (expression.empty()) return false;
  Engine engine;
  EvalStatus status = 0;
  bool cellsReady = true;
  try {
    engine.Evaluate(expression.Ref(), status, cellsReady);
  } catch (const FloatingPointFault&) {
    return false;
  }
  return status != 1;
}

}  // namespace

std::string PastedEntryText(std::string_view pasted, const NumberSettings& settings,
                            DisplayLayout layout, bool swapCommas) {
  std::string text(TrimPastedWhitespace(pasted));
  // The exchange was the last step in writing the result line, so it is the first undone.
  if (swapCommas) SwapCommasAndDots(text);
  if (const auto plain = PlainNumber(text, settings, layout); plain && IsErrorAsItStands(pasted)) {
    return *plain;
  }
  return std::string(pasted);
}

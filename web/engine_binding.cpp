// The web page's calculator: one session (the engine and the window's state: display controls,
// number settings, history) behind the few calls the page makes, each handing one event to the
// session as the window's handlers do, texts in UTF-8 both ways.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>

#include "text/cp1252.h"
#include "display/entry_limits.h"
#include "engine/evaluate.h"
#include "engine/number/floating_point.h"
#include "display/help_text.h"
#include "history/history.h"
#include "display/number_settings.h"
#include "display/paste.h"
#include "display/res_digits.h"
#include "session/session.h"
#include "display/text_colour.h"

namespace {

using emscripten::val;

// "#rrggbb" both ways; anything else reads as black.
Rgb FromHex(const std::string& hex) {
  unsigned value = 0;
  if (hex.size() == 7 && hex[0] == '#') {
    for (std::size_t i = 1; i < hex.size(); ++i) {
      const char c = hex[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return {};
      value = value * 16 + static_cast<unsigned>(digit);
    }
  }
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

std::string ToHex(Rgb colour) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex = "#";
  for (const std::uint8_t part : {colour.Red, colour.Green, colour.Blue}) {
    hex += kDigits[part >> 4];
    hex += kDigits[part & 15];
  }
  return hex;
}

// The colour a text of the classic light scheme takes on the page's background: the page's
// stricter rule (text_colour.h), 4.5:1 in both schemes with the classic hues.
std::string ReadableColour(const std::string& classic, const std::string& background,
                           const std::string& schemeText) {
  return ToHex(AccessibleTextColour(FromHex(classic), FromHex(background), FromHex(schemeText)));
}

const char* ColourName(ResultColour colour) {
  switch (colour) {
    case ResultColour::kBlack: return "black";
    case ResultColour::kRed: return "red";
    case ResultColour::kUnchanged: break;
  }
  return "unchanged";
}

class WebCalculator {
 public:
  WebCalculator() : Calc(UserNumberSettings()) { SetUpFloatingPointUnit(); }

  // The number settings of a locale (a BCP 47 tag such as "de-CH"; "" for the browser's own);
  // false, the settings unchanged, when the browser does not know it.
  bool SetLocale(const std::string& name) {
    const std::optional<NumberSettings> settings = ReadNumberSettings(name);
    if (settings) Calc.SetNumberSettings(*settings);
    return settings.has_value();
  }

  val NumberSettingsNow() const {
    const NumberSettings& numbers = Calc.Numbers();
    val settings = val::object();
    settings.set("decimalSeparator", numbers.DecimalSeparator);
    settings.set("thousandsSeparator", numbers.ThousandsSeparator);
    settings.set("currencySymbol", numbers.CurrencySymbol);
    settings.set("positiveCurrencyOrder", numbers.PositiveCurrencyOrder);
    settings.set("negativeCurrencyOrder", numbers.NegativeCurrencyOrder);
    return settings;
  }

  // The angle selector: item 0 degrees, item 1 radians.
  void SetRadians(bool radians) {
    Calc.SetAngleMode(radians ? AngleMode::kRadians : AngleMode::kDegrees);
  }

  // One Enter over the entry line's text with the controls as the page shows them (the display
  // selector's item index, -1 for none); what the page is to show afterwards.
  val Enter(const std::string& entry, int displayItem, const std::string& digitsText,
            bool swapCommas) {
    Calc.SetDisplayItem(SelectedLayout(displayItem));
    Calc.SetDigitsText(digitsText);
    Calc.SetSwapCommas(swapCommas);
    const EnterOutcome outcome = Calc.Enter(Utf8ToCp1252(entry));
    if (outcome.Added.Inserted) Added.push_back(outcome.Trimmed);
    val result = val::object();
    result.set("evaluated", outcome.Evaluated);
    result.set("fault", outcome.Fault ? val(FaultMessage(*outcome.Fault)) : val::null());
    result.set("resultText", outcome.ResultText);
    result.set("colour", std::string(ColourName(outcome.Colour)));
    result.set("digitsText", Calc.DigitsText());
    result.set("selectFirstDisplayItem", outcome.SelectFirstDisplayItem);
    result.set("enteredHistory", outcome.Added.Inserted);
    return result;
  }

  // The history, top first.
  val History() const {
    val items = val::array();
    for (const std::string& item : Calc.History()) items.call<void>("push", Cp1252ToUtf8(item));
    return items;
  }

  // The history as the page kept it, within what a history file may hold.
  void SetHistory(val items) { Calc.SetHistory(FromArray(items)); }

  // Saving, as the window saves: the additions since the last save (oldest first, by the same
  // rule as each Enter) applied onto what the storage holds now, so that another tab's entries
  // saved meanwhile stay. The merged list becomes this page's history; the page stores it.
  val MergeIntoStored(val stored) {
    HistoryList items = FromArray(stored);
    for (const std::string& added : Added) AddToHistory(items, added);
    Added.clear();
    Calc.SetHistory(std::move(items));
    return History();
  }

  // What a paste into the entry line puts there: a result copied from the result line goes in
  // as its plain number.
  std::string PastedText(const std::string& pasted, bool swapCommas) const {
    return PastedEntryText(pasted, Calc.Numbers(), Calc.Format().DisplayMode, swapCommas);
  }

 private:
  // Items longer than the window ever writes are dropped, as no entry line could hold them.
  static HistoryList FromArray(val items) {
    HistoryList list;
    const auto count = items["length"].as<std::size_t>();
    for (std::size_t i = 0; i < count && list.size() < kHistoryItemLimit; ++i) {
      std::string item = Utf8ToCp1252(items[i].as<std::string>());
      if (item.size() <= kEntryReadLength) list.push_back(std::move(item));
    }
    return list;
  }

  Session Calc;
  HistoryList Added;  // entered since the last save, oldest first
};

}  // namespace

EMSCRIPTEN_BINDINGS(velkaro) {
  emscripten::class_<WebCalculator>("Calculator")
      .constructor<>()
      .function("setLocale", &WebCalculator::SetLocale)
      .function("numberSettings", &WebCalculator::NumberSettingsNow)
      .function("setRadians", &WebCalculator::SetRadians)
      .function("enter", &WebCalculator::Enter)
      .function("history", &WebCalculator::History)
      .function("setHistory", &WebCalculator::SetHistory)
      .function("mergeIntoStored", &WebCalculator::MergeIntoStored)
      .function("pastedText", &WebCalculator::PastedText);
  emscripten::function("helpText", &HelpText);
  emscripten::function("readableColour", &ReadableColour);
  // The lengths the page's entry line and digits box hold, as the window's.
  emscripten::constant("entryLineLength", static_cast<int>(kEntryLineLength));
  emscripten::constant("digitsBoxLength", static_cast<int>(kDigitsBoxLength));
  // The longest item the window writes into its history: a longer stored one is dropped.
  emscripten::constant("historyItemLength", static_cast<int>(kEntryReadLength));
}

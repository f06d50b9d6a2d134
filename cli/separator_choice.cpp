// The separator a CSV file settles: the commas of the other readings weighed, then the four
// readings against each other.
#include "cli/separator_choice.h"

#include <cstring>
#include <tuple>

#include "engine/characters.h"

namespace {

// A comma with a digit on either side: one that could be a decimal mark ("3,20"), unlike the
// comma of ",5" or "3,", which no spreadsheet writes for a number.
bool CommaBetweenDigits(std::string_view text) {
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == ',' && IsDigit(text[i - 1]) && IsDigit(text[i + 1])) return true;
  return false;
}

const char* SeparatorName(char separator) {
  switch (separator) {
    case ',': return "comma";
    case ';': return "semicolon";
    case '\t': return "tab";
    default: return "none";
  }
}

}  // namespace

std::optional<char> ParseCellSeparator(std::string_view name) {
  if (name == "comma" || name == ",") return ',';
  if (name == "semicolon" || name == ";") return ';';
  if (name == "tab" || name == "\t") return '\t';
  return std::nullopt;
}

void CommaEvidence::Count(const CsvField& field) {
  const std::string_view text = field.Text;
  // The choice asks only whether each kind is there: once all are, nothing more to learn.
  if (CommaNumbers > 0 && CommaTexts > 0 && NumbersBetweenCommas > 0) return;
  if (!field.Overflow && CommaBetweenDigits(text) && HasCellNumberShape(text, Decimal, Thousands)) {
    if (CommaNumbers++ == 0) {
      FirstCommaNumberLine = field.RecordLine;
      FirstCommaNumberLength = static_cast<std::uint8_t>(ShownLength(text));
      std::memcpy(FirstCommaNumber, text.data(), FirstCommaNumberLength);
    }
    return;
  }
  ++CommaTexts;
  if (field.Overflow || NumbersBetweenCommas > 0) return;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view part = TrimFieldPadding(text.substr(start, comma - start));
    if (!part.empty() && !HasCellNumberShape(part, Decimal, Thousands)) return;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  ++NumbersBetweenCommas;
}

std::variant<std::size_t, CellsError> ChooseSeparator(
    const std::array<SeparatorReading, 4>& readings) {
  const auto take = [&](const SeparatorReading& reading) -> std::variant<std::size_t, CellsError> {
    return static_cast<std::size_t>(&reading - readings.data());
  };
  const SeparatorReading& comma = readings[2];
  const SeparatorReading& none = readings[3];
  // Tab or semicolon, where the file has one outside quotes: one that reads without a
  // malformed quote before one that does not (whose reason then tells what is wrong), one
  // that splits the lines alike before one that does not, one that splits them more often.
  const SeparatorReading* other = nullptr;
  const auto rank = [](const SeparatorReading& reading) {
    return std::tuple(!reading.Csv.Failed(), reading.Csv.Consistent(), reading.Csv.Separators);
  };
  for (const SeparatorReading* reading : {&readings[0], &readings[1]}) {
    if (reading->Csv.Separators == 0) continue;
    if (other == nullptr || rank(*reading) > rank(*other)) other = reading;
  }
  const SeparatorReading& alternative = other != nullptr ? *other : none;
  if (comma.Csv.Separators == 0) return take(alternative);  // no comma outside quotes

  const auto ambiguous = [&]() -> std::variant<std::size_t, CellsError> {
    const CommaEvidence& commas = alternative.Commas;
    std::string where;
    if (commas.CommaNumbers > 0)
      where = " (line " + std::to_string(commas.FirstCommaNumberLine) + ": \"" +
              std::string(commas.FirstCommaNumber, commas.FirstCommaNumberLength) + "\")";
    if (other == nullptr)
      return CellsError{"the comma may separate fields or be a decimal mark" + where +
                        ", and the file does not settle which: say --separator comma, or "
                        "--separator semicolon for a single column"};
    return CellsError{std::string("the comma and the ") + SeparatorName(other->Csv.Separator) +
                      " may each be the separator" + where +
                      ", and the file does not settle which: say --separator comma or "
                      "--separator " +
                      SeparatorName(other->Csv.Separator)};
  };

  if (other == nullptr) {
    // The comma against one field a line. A quoted field beside a comma shows the comma
    // separating fields; so does a malformed quote in either reading, which only the comma's
    // quoting can explain or which is the comma reading's own.
    if (none.Csv.Failed() || comma.Csv.Failed() || comma.Csv.QuotedInRows > 0) return take(comma);
    // No comma that could be a decimal mark, or a line of numbers between commas: a separator.
    if (none.Commas.CommaNumbers == 0 || none.Commas.NumbersBetweenCommas > 0) return take(comma);
    // Every comma could be a decimal mark, and splitting at them makes lines of different
    // lengths: one column of decimal commas.
    if (none.Commas.CommaTexts == 0 && !comma.Csv.Consistent()) return take(none);
    return ambiguous();
  }
  // The comma against a tab or semicolon that the file uses.
  if (other->Csv.StrayQuotes > 0 && comma.Csv.StrayQuotes == 0 && !comma.Csv.Failed() &&
      comma.Csv.QuotedInRows > 0)
    return take(comma);  // quotes inside the other's fields are quoted fields between commas
  if (other->Csv.Failed() || comma.Csv.Failed()) return take(*other);
  if (other->Commas.CommaTexts == 0) return take(*other);  // commas only as decimal marks
  if (other->Csv.Consistent()) return take(*other);
  if (comma.Csv.Consistent()) {
    if (other->Commas.CommaNumbers == 0) return take(comma);
    return ambiguous();
  }
  return take(*other);
}

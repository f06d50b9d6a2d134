// Fuzzes the history file's reading and writing: any bytes parse into items without line ends
// or NULs, items written and read back come back unchanged, and adding an entry keeps the list
// within its limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "history/history.h"
#include "engine/short_string.h"
#include "fuzz/fuzz_support.h"

namespace {

bool HasLineEndOrNul(const std::string& item) {
  return item.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// Items of the input cut at each LF, with every CR and NUL taken out: what a list the window
// builds can hold, empty items included.
HistoryList ItemsOf(std::string_view bytes) {
  HistoryList items(1);
  for (char c : bytes) {
    if (c == '\n')
      items.emplace_back();
    else if (c != '\r' && c != '\0')
      items.back() += c;
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const HistoryList parsed = ParseHistory(bytes);
  for (const std::string& item : parsed)
    Require(!HasLineEndOrNul(item), "a parsed item holds no line end and no NUL");
  Require(ParseHistory(SerializeHistory(parsed)) == parsed, "parsed items survive a round trip");

  const HistoryList made = ItemsOf(bytes);
  Require(ParseHistory(SerializeHistory(made)) == made, "any items survive a round trip");

  // Adding the last item to a list of at most 36: it is then on the list (at the top, unless an
  // item already equal to it after upper-casing a..z kept it out), and the list stays at 36.
  HistoryList list(made.begin(),
                   made.begin() + std::min<std::size_t>(made.size(), kHistoryAddLimit));
  const std::string entry = made.back();
  AddToHistory(list, entry);
  Require(list.size() <= kHistoryAddLimit, "the list holds at most 36 items");
  const Text255 key = UpperCopy(Text255(entry));
  bool found = false;
  for (const std::string& item : list) found = found || UpperCopy(Text255(item)) == key;
  Require(found, "the added entry, or an item equal to it, is on the list");
  return 0;
}

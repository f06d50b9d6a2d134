// Fuzzes the history file's loading and closing on files around the load bounds (1 MiB, 1024
// lines): a file is read whole or not at all, closing never replaces one it could not read,
// it never writes one that the next run would refuse, and a list exactly at the bounds is
// written whole.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "history/history.h"
#include "fuzz/fuzz_support.h"

namespace {

// One file for the whole run, in memory where the system offers it (each input writes up to a
// few MiB), removed at exit.
const std::string& FilePath() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                          std::string("/fuzz-history-XXXXXX");
    Require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder");
    static const std::string folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
    return folder + "/Velkaro2.SAV";
  }();
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file around the bounds, shaped by the input: its first byte picks the shape, its second how
// far from the bound, and the rest gives the bytes. entry is what closing will add.
std::string FileAroundBounds(ByteReader& in, const std::string& entry) {
  const int shape = in.Byte() % 5;
  const int delta = static_cast<std::int8_t>(in.Byte());
  std::string_view pattern = in.Rest();
  if (pattern.empty()) pattern = "1+2\r\n";
  std::string line;
  for (char c : pattern.substr(0, 300))
    if (c != '\r' && c != '\n' && c != '\0') line += c;
  static constexpr std::string_view kEnds[] = {"\r\n", "\n", "\r"};

  std::string bytes;
  switch (shape) {
    case 0:  // the input itself
      bytes = pattern;
      break;
    case 1: {  // the input repeated up to the byte bound, give or take 128 bytes
      const std::size_t size = kHistoryByteLimit + static_cast<std::size_t>(delta);
      while (bytes.size() < size) bytes += pattern;
      bytes.resize(size);
      break;
    }
    case 2:    // the item bound, give or take 4 lines
    case 3: {  // both bounds: lines long enough to fill 1 MiB, give or take a few bytes each
      const std::size_t lines = kHistoryItemLimit + static_cast<std::size_t>(delta % 5);
      if (shape == 3) line.resize(kHistoryByteLimit / kHistoryItemLimit - 2 + delta % 3, '+');
      for (std::size_t i = 0; i < lines; ++i) bytes += line + std::string(kEnds[i % 3]);
      break;
    }
    case 4: {  // lines that, with the entry on top, make a list of exactly 1 MiB, or a byte more
               // or less: up to 1024 lines, the first one grown until the sum is right
      const auto steps = static_cast<std::uint8_t>(delta);
      const std::size_t lines = std::min(kHistoryItemLimit, std::size_t{1} + steps * 5u);
      const long off = (steps & 3) == 0 ? -1 : (steps & 3) == 2 ? 1 : 0;
      HistoryList items(lines, line);
      for (int pass = 0; pass < 2; ++pass) {  // the second for an entry that matched the first
        HistoryList after = items;
        AddToHistory(after, entry);
        const long missing = static_cast<long>(kHistoryByteLimit) + off -
                             static_cast<long>(SerializeHistory(after).size());
        items[0].resize(
            static_cast<std::size_t>(std::max(0L, static_cast<long>(items[0].size()) + missing)),
            '+');
      }
      bytes = SerializeHistory(items);
      break;
    }
  }
  return bytes;
}

void CheckFileAroundBounds(ByteReader& in, const std::string& entry) {
  const std::string bytes = FileAroundBounds(in, entry);
  const std::string& path = FilePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(out.good(), "the file is written");
  }

  const HistoryList all = ParseHistory(bytes, kHistoryItemLimit);  // one beyond is enough
  const LoadStatus expected = bytes.size() > kHistoryByteLimit ? LoadStatus::kTooLarge
                              : all.size() > kHistoryItemLimit ? LoadStatus::kTooManyItems
                                                               : LoadStatus::kLoaded;
  const LoadedHistory loaded = LoadHistory(path);
  Require(loaded.Status == expected, "a file is refused exactly when beyond a bound");
  Require(loaded.Status == LoadStatus::kLoaded ? loaded.Items == all : loaded.Items.empty(),
          "a file is read whole or not at all");

  const CloseOutcome outcome = SaveAdditions({entry}, {path});
  if (loaded.Status != LoadStatus::kLoaded) {
    Require(outcome.Result == SaveResult::kNotRead, "closing refuses a file it could not read");
    Require(ReadFile(path) == bytes, "a file that could not be read stays as it was");
    return;
  }
  Require(outcome.Result == SaveResult::kSaved, "closing saves a file it could read");
  const LoadedHistory saved = LoadHistory(path);
  Require(saved.Status == LoadStatus::kLoaded, "closing writes only files it can read again");
  HistoryList list = loaded.Items;
  AddToHistory(list, entry);
  Require(saved.Items.size() <= list.size() &&
              std::equal(saved.Items.begin(), saved.Items.end(), list.begin()),
          "closing writes the list with the entry, losing at most its oldest items");
  // Both bounds are inclusive: a list of exactly 1 MiB or 1024 items is written whole.
  if (SerializeHistory(list).size() <= kHistoryByteLimit && list.size() <= kHistoryItemLimit)
    Require(saved.Items == list, "a list within the bounds is written whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  // The entry a window adds before closing: the input's first line, as the entry line holds it.
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  std::string entry(whole.substr(
      0, std::min(whole.find_first_of(std::string_view("\r\n\0", 3)), std::size_t{253})));
  CheckFileAroundBounds(in, entry);
  return 0;
}

// The CLI's line loop: lines read from a stream, evaluated and made into output lines through
// buffers kept from line to line, which must neither allocate once grown nor carry anything of
// one line into the next.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/line_reader.h"
#include "cli/line_result.h"
#include "testkit/alloc_counter.h"

namespace {

// Each kind of line the loop meets: results long and short, blanks inside and around, a
// comment, an error of each kind, a fault, a line too long and a blank one. The error paths
// build their texts anew; a line that gives a value, and a blank one, must not allocate.
struct LoopLine {
  std::string Text;
  bool AllocationFree;
};
const std::vector<LoopLine> kLines = {
    {"  (0.5783-716)/(sqrt((sqrt(18*5.22770)))/sqrt(0.5547+888))  ", true},
    {"2+3", true},
    {"SQRT(10,22+3,6774);a comment that is long enough", true},
    {"1/0", false},
    {"(1", false},
    {"1E4932*10", false},
    {"$*2", true},
    {"", true},
    {"   ", true},
    {std::string(300, '1'), false},
    {"PI*1E300", true},
    {"\xC3\xA9+1", false},
};

// The lines in a file, as standard input would bring them, rounds times over.
int StreamOf(int rounds) {
  std::FILE* file = std::tmpfile();
  for (int round = 0; round < rounds; ++round)
    for (const LoopLine& line : kLines) std::fprintf(file, "%s\n", line.Text.c_str());
  std::fflush(file);
  const int fd = dup(fileno(file));
  std::fclose(file);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

TEST(LineLoop, AllocatesNothingOnceItsBuffersHaveGrown) {
  const int fd = StreamOf(3);
  StreamInput input(fd);
  Session calc(NumberSettings{}, HistoryUse::kNone);
  LineResult result;
  InputLine line;
  // The first round grows every buffer to its longest line.
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    ASSERT_TRUE(input.Read(line));
    result.Enter(calc, line, false);
  }
  for (int round = 0; round < 2; ++round) {
    for (const LoopLine& expected : kLines) {
      const std::size_t before = AllocationCount();
      ASSERT_TRUE(input.Read(line));
      result.Enter(calc, line, false);
      const std::size_t made = AllocationCount() - before;
      if (expected.AllocationFree) {
        EXPECT_EQ(made, 0u) << expected.Text;
      }
    }
  }
  EXPECT_FALSE(input.Read(line));
  close(fd);
}

// A loop that keeps its buffers prints what one that starts afresh at every line prints.
TEST(LineLoop, KeptBuffersCarryNothingIntoTheNextLine) {
  for (const bool json : {false, true}) {
    Session kept(NumberSettings{}, HistoryUse::kNone), fresh(NumberSettings{}, HistoryUse::kNone);
    LineResult keptResult;
    InputLine keptLine;
    const int fd = StreamOf(2);
    StreamInput input(fd);
    for (int round = 0; round < 2; ++round) {
      for (const LoopLine& expected : kLines) {
        const std::string& text = expected.Text;
        ASSERT_TRUE(input.Read(keptLine));
        const bool keptGood = keptResult.Enter(kept, keptLine, json);
        LineResult freshResult;
        const bool freshGood = freshResult.Enter(fresh, GatherLine(text), json);
        EXPECT_EQ(keptResult.Printed(), freshResult.Printed()) << text;
        EXPECT_EQ(keptGood, freshGood) << text;
        EXPECT_EQ(keptResult.Evaluated(), freshResult.Evaluated()) << text;
      }
    }
    close(fd);
  }
}

}  // namespace

// velkaro2-cli run as a user runs it: arguments and standard input in, lines and an exit
// status out; failing streams; the prompt on a terminal of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/root_home.h"
#include "cli_command.h"

extern char** environ;

namespace {

struct CliRun {
  int ExitCode = -1;
  std::string Out, Err;
  long PeakKiB = 0;  // the program's own peak resident memory, as last seen while it ran
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// The process's high-water resident memory since it started the program (VmHWM); the
// resource usage of a spawned child would also count the parent's memory it began with.
long PeakKiB(pid_t pid) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (status == nullptr) return 0;
  long kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

// How the program's standard streams are wired, beyond a pipe for each.
enum class Streams {
  kPipes,
  kOutputClosed,      // no standard output at all
  kOutputReaderGone,  // a pipe whose reader has gone before the first line
  kOutputDiskFull,    // /dev/full
  kInputDirectory,    // standard input opened on a folder
  kInputClosed,
  kInputWriteOnly,
};

// Runs the CLI with arguments and standard input (input written repeat times, so a large
// stream need not be held here), started through a launcher command when one is given.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "",
              Streams streams = Streams::kPipes, std::size_t repeat = 1,
              const std::vector<std::string>& launcher = {}) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  // An open on a standard stream's number replaces the pipe given above.
  switch (streams) {
    case Streams::kOutputClosed: posix_spawn_file_actions_addclose(&actions, 1); break;
    case Streams::kOutputDiskFull:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case Streams::kInputDirectory:
      posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY | O_DIRECTORY, 0);
      break;
    case Streams::kInputClosed: posix_spawn_file_actions_addclose(&actions, 0); break;
    case Streams::kInputWriteOnly:
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_WRONLY, 0);
      break;
    case Streams::kPipes:
    case Streams::kOutputReaderGone: break;
  }
  std::vector<char*> argv;
  for (const std::string& word : launcher) argv.push_back(const_cast<char*>(word.c_str()));
  for (const char* word : kCliCommand) argv.push_back(const_cast<char*>(word));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (streams == Streams::kOutputReaderGone) close(out[0]);  // before a single line is typed
  // Ignoring SIGPIPE here is inherited by the program: it must restore the default itself.
  signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    for (std::size_t round = 0; round < repeat; ++round) {
      std::size_t done = 0;
      while (done < input.size()) {
        const ssize_t n = write(in[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      if (done < input.size()) break;
    }
    close(in[1]);
  });
  CliRun run;
  std::thread errReader([&] { run.Err = ReadAll(err[0]); });
  if (streams != Streams::kOutputReaderGone) {
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
      run.Out.append(buffer, n);
      run.PeakKiB = std::max(run.PeakKiB, PeakKiB(pid));
    }
    close(out[0]);
  }
  errReader.join();
  writer.join();
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Settings that make the output independent of the machine's locale.
const std::vector<std::string> kUsSettings = {
    "--decimal-separator", ".", "--thousands-separator", ",", "--currency-symbol", "$",
    "--currency-order",    "0", "--negative-currency-order", "0"};
const std::vector<std::string> kGermanSettings = {
    "--decimal-separator", ",", "--thousands-separator", ".", "--currency-symbol", "DM",
    "--currency-order",    "3", "--negative-currency-order", "8"};

std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

TEST(CliJson, PrintsOneObjectPerExpression) {
  const CliRun r = RunCli(With(kUsSettings, {"--json", "PI", "(1", "2,5e1;x", "?"}));
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out,
            "{\"input\":\"PI\",\"status\":1,\"value\":\"3.14159265358979323851\","
            "\"bits\":\"4000C90FDAA22168C235\",\"error\":\"\",\"rest\":\"\","
            "\"text\":\"3.14159265358979324\"}\n"
            "{\"input\":\"(1\",\"status\":0,\"value\":\"0\",\"bits\":\"00000000000000000000\","
            "\"error\":\" parentheses\",\"rest\":\"(1\",\"text\":\"Err parentheses\"}\n"
            "{\"input\":\"2,5e1;x\",\"status\":1,\"value\":\"25\",\"bits\":\"4003C800000000000000\","
            "\"error\":\"\",\"rest\":\"X\",\"text\":\"25\"}\n"
            "{\"input\":\"?\",\"status\":0,\"value\":\"0\",\"bits\":\"00000000000000000000\","
            "\"error\":\" ? parentheses\",\"rest\":\"?\",\"text\":\"Err ? parentheses\"}\n");
}

TEST(CliJson, FaultHasNoStatusAndTheNextInputGoesOn) {
  const CliRun r = RunCli({"--json"}, "1E4000*1E4000\n0^-1\n2+2\n");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out,
            "{\"input\":\"1E4000*1E4000\",\"status\":null,\"value\":null,\"bits\":null,"
            "\"error\":\"\",\"rest\":\"1E4000*1E4000\","
            "\"text\":\"Überlauf bei Fließkommaoperation.\",\"fault\":\"overflow\"}\n"
            "{\"input\":\"0^-1\",\"status\":null,\"value\":null,\"bits\":null,\"error\":\"\","
            "\"rest\":\"0^-1\",\"text\":\"Fließkommadivision durch Null.\","
            "\"fault\":\"zero-divide\"}\n"
            "{\"input\":\"2+2\",\"status\":1,\"value\":\"4\",\"bits\":\"40018000000000000000\","
            "\"error\":\"\",\"rest\":\"\",\"text\":\"4\"}\n");
}

TEST(CliJson, ControlCharactersAreEscaped) {
  const CliRun r = RunCli({"--json", "1\x01+\"2"});
  EXPECT_NE(r.Out.find("\"input\":\"1\\u0001+\\\"2\""), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("\"error\":\" \\u0001\""), std::string::npos) << r.Out;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Each output line read by a real JSON parser: one object with the keys in their order, valid
// UTF-8 (the parser checks it), and no control character left raw, not even DEL or a C1
// control, which JSON itself would let through.
std::vector<nlohmann::ordered_json> ParseJsonLines(const std::string& out) {
  std::vector<nlohmann::ordered_json> objects;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto b = static_cast<unsigned char>(line[i]);
      const bool c1 = b == 0xC2 && i + 1 < line.size() &&
                      static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(line[i + 1]) <= 0x9F;
      EXPECT_FALSE(b < 0x20 || b == 0x7F || c1) << "raw control character in " << line;
    }
    try {
      objects.push_back(nlohmann::ordered_json::parse(line));
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << e.what() << " in the line " << line;
      objects.emplace_back();
      continue;
    }
    std::vector<std::string> keys;
    for (const auto& item : objects.back().items()) keys.push_back(item.key());
    std::vector<std::string> expected = {"input", "status", "value", "bits",
                                         "error", "rest",   "text"};
    if (objects.back().contains("fault")) expected.push_back("fault");
    EXPECT_EQ(keys, expected) << line;
  }
  EXPECT_EQ(start, out.size()) << "the output ends inside a line";
  return objects;
}

TEST(CliJson, HostileInputGivesValidJsonLines) {
  const std::vector<std::string> lines = {
      "1\xFF+1",                                 //  0 broken UTF-8
      "",                                        //  1 blank
      " \t ",                                    //  2 blanks only
      "1\x1B[2J",                                //  3 an escape sequence
      std::string("1\0" "2", 3),                 //  4 NUL
      "1\u0081",                                 //  5 a C1 control from the code page
      "\"\\",                                    //  6 what JSON escapes itself
      "2;" + Repeat("é", 600),                   //  7 too long, two bytes a character
      std::string(999, '1') + "é",               //  8 too long, a character across the cut
      "\xE2\x82",                                //  9 a character cut short
      "1E4000*1E4000",                           // 10 a floating-point fault
      std::string(4095, ' ') + "1+1;é",          // 11 across the old 4096-byte cut
  };
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  const CliRun r = RunCli(With(kUsSettings, {"--json", "--currency-symbol", "€", "--display",
                                             "cu", "--digits", "2"}),
                          input);
  const auto objects = ParseJsonLines(r.Out);
  ASSERT_EQ(objects.size(), lines.size()) << r.Out;
  EXPECT_EQ(objects[0]["input"], "1\uFFFD+1");
  EXPECT_EQ(objects[0]["rest"], "1?+1");
  for (const int blank : {1, 2}) {
    EXPECT_EQ(objects[blank]["input"], "");
    EXPECT_TRUE(objects[blank]["status"].is_null());
    EXPECT_EQ(objects[blank]["error"], "input is empty");
    EXPECT_EQ(objects[blank]["text"], "");
  }
  EXPECT_EQ(objects[3]["error"], " \x1B");
  EXPECT_EQ(objects[4]["text"], std::string("Err \0", 5));
  EXPECT_EQ(objects[5]["error"], " \u0081");
  EXPECT_EQ(objects[6]["input"], "\"\\");
  for (const int tooLong : {7, 8}) {
    EXPECT_TRUE(objects[tooLong]["status"].is_null());
    EXPECT_EQ(objects[tooLong]["error"], "input longer than 250 characters");
    EXPECT_EQ(objects[tooLong]["text"], "Err input longer than 250 characters");
  }
  EXPECT_EQ(objects[7]["input"], "2;" + Repeat("é", 248));  // the first 250 characters
  EXPECT_EQ(objects[8]["input"], std::string(250, '1'));
  EXPECT_EQ(objects[9]["input"], "\uFFFD\uFFFD");
  EXPECT_EQ(objects[10]["fault"], "overflow");
  EXPECT_EQ(objects[11]["input"], "1+1;é");
  EXPECT_EQ(objects[11]["text"], "€2.00");
  EXPECT_EQ(r.ExitCode, 1);
}

TEST(CliJson, BlankLinesAloneLeaveTheStatusAtZero) {
  const CliRun r = RunCli({"--json"}, "\n  \n");
  EXPECT_EQ(ParseJsonLines(r.Out).size(), 2u);
  EXPECT_EQ(r.ExitCode, 0);
}

struct LinesCase {
  std::string Name;
  std::vector<std::string> Args;
  std::string Input;
  std::string Output;
  int ExitCode;
};

class CliLines : public testing::TestWithParam<LinesCase> {};

TEST_P(CliLines, PrintTheResultLine) {
  const LinesCase& c = GetParam();
  const CliRun r = RunCli(With(kUsSettings, c.Args), c.Input);
  EXPECT_EQ(r.Out, c.Output);
  EXPECT_EQ(r.ExitCode, c.ExitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliLines,
    testing::Values(
        LinesCase{"LastResultCarries", {}, "2\n$*3\n,+1\n", "2\n6\n7\n", 0},
        LinesCase{"FailureKeepsLastResult", {}, "5\n(\n$\n", "5\nErr parentheses\n5\n", 1},
        LinesCase{"EmptyLinesStayEmpty", {}, "1\n\n   \n2\n", "1\n\n\n2\n", 0},
        LinesCase{"CrLfLineEnds", {}, "1+1\r\n2+2\r\n", "2\n4\n", 0},
        LinesCase{"LastLineWithoutLineEnd", {}, "1+1\n2+2", "2\n4\n", 0},
        LinesCase{"CellReference", {}, "A1\n", "=== Error ===\n", 1},
        LinesCase{"MathError", {}, "1/0\n", "Err /0\n", 1},
        LinesCase{"FaultText", {}, "SINH(12000)\n", "Überlauf bei Fließkommaoperation.\n", 1},
        LinesCase{"RadianMode", {"--rad"}, "ACOS(-1)\n", "3.14159265358979324\n", 0},
        LinesCase{"DegreeSignArrivesAsItsByte", {}, "45°30'\n", "45.5\n", 0},
        LinesCase{"AccentedOperatorBytes", {}, "3é4\n1è1\n", "5\n45\n", 0},
        LinesCase{"EuroSignIsUnknown", {}, "€\n", "Err € parentheses\n", 1},
        LinesCase{"NonCodePageCharacter", {}, "漢\n", "Err ? parentheses\n", 1},
        LinesCase{"InvalidUtf8", {}, "1\xFF\n", "Err ?\n", 1},
        LinesCase{"SwapCommas", {"--swap", "--display", "nu", "--digits", "2"}, "1234.5\n",
                  "1.234,50\n", 0},
        LinesCase{"HexDigits", {"--display", "fx", "--digits", "$A"}, "1/4\n",
                  "0.2500000000\n", 0},
        LinesCase{"DigitsAboveEighteenCountAsEighteen", {"--display", "fx", "--digits", "99"},
                  "1/4\n", "0.250000000000000000\n", 0},
        LinesCase{"NarrowNoBreakSpaceSeparates",
                  {"--thousands-separator", "\u202F", "--decimal-separator", ",", "--display",
                   "nu", "--digits", "1"},
                  "1234567.25\n", "1\u202F234\u202F567,3\n", 0},
        LinesCase{"TwelveCharacterSymbol",
                  {"--currency-symbol", "ABCDEFGHIJK€", "--display", "cu", "--digits", "0"},
                  "5\n", "ABCDEFGHIJK€5\n", 0}),
    CaseName<LinesCase>);

// Control characters of the shown text reach the terminal as "?": an input cannot send escape
// sequences or move the cursor through an error text that echoes it.
INSTANTIATE_TEST_SUITE_P(
    ControlCharacters, CliLines,
    testing::Values(
        LinesCase{"Escape", {}, "1\x1B[31m\n", "Err ?\n", 1},
        LinesCase{"CarriageReturn", {}, "1\r2\n", "Err ?\n", 1},
        LinesCase{"Backspace", {}, "1\b2\n", "Err ?\n", 1},
        LinesCase{"Delete", {}, "1\x7F" "2\n", "Err ?\n", 1},
        LinesCase{"NulByte", {}, std::string("1\0" "2\n", 4), "Err ?\n", 1},
        LinesCase{"C1ControlFromTheCodePage", {}, "1\u0081\n", "Err ?\n", 1},
        LinesCase{"EscapeAsArgument", {"--", "1\x1B]0;title\x07"}, "", "Err ?\n", 1}),
    CaseName<LinesCase>);

// Lines around the entry line's 250 characters, measured in the code page after trimming, the
// same whether they come as an argument or on standard input, and the next line read as usual.
struct LongLineCase {
  std::string Name;
  std::string Line;
  std::string Output;  // of the line alone
};

class CliLongLines : public testing::TestWithParam<LongLineCase> {};

TEST_P(CliLongLines, RefusedWholeOrEvaluatedWhole) {
  const LongLineCase& c = GetParam();
  const CliRun stream = RunCli(kUsSettings, c.Line + "\n2\n");
  EXPECT_EQ(stream.Out, c.Output + "\n2\n");
  const CliRun argument = RunCli(With(kUsSettings, {"--", c.Line, "2"}));
  EXPECT_EQ(argument.Out, stream.Out);
  const int exitCode = c.Output.starts_with("Err") ? 1 : 0;
  EXPECT_EQ(stream.ExitCode, exitCode);
  EXPECT_EQ(argument.ExitCode, exitCode);
}

const std::string kRefused = "Err input longer than 250 characters";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliLongLines,
    testing::Values(
        LongLineCase{"Exactly250", "1;" + std::string(248, 'x'), "1"},
        LongLineCase{"Exactly251", "1;" + std::string(249, 'x'), kRefused},
        // Two-byte characters are one character each in the code page.
        LongLineCase{"TwoByte250", "2;" + Repeat("é", 248), "2"},
        LongLineCase{"TwoByte251", "2;" + Repeat("é", 249), kRefused},
        // Four-byte characters become one "?" each: 994 bytes still fit.
        LongLineCase{"FourByte250", "3;" + Repeat("😀", 248), "3"},
        LongLineCase{"FourByte251", "3;" + Repeat("😀", 249), kRefused},
        LongLineCase{"BrokenBytes250", "4;" + std::string(248, '\xFF'), "4"},
        LongLineCase{"BrokenBytes251", "4;" + std::string(249, '\xFF'), kRefused},
        LongLineCase{"BlanksAroundDoNotCount",
                     std::string(5000, ' ') + "1/0" + std::string(5000, '\t'), "Err /0"},
        LongLineCase{"BlanksInsideCount", "1+1" + std::string(5000, ' ') + "*1000", kRefused},
        LongLineCase{"TailBeyond4096Bytes",
                     "1+1" + std::string(5000, ' ') + ";" + std::string(5000, 'x'), kRefused},
        LongLineCase{"HundredKilobytes", std::string(100000, '9'), kRefused}),
    CaseName<LongLineCase>);

TEST(CliLimits, HugeLineIsRefusedWithoutHoldingIt) {
  // The short lines after it keep the program writing, and so measurable, while it runs.
  const std::string shortLines = Repeat("2\n", 50000);
  const CliRun r = RunCli({}, std::string(10 * 1024 * 1024, '1') + "\n" + shortLines);
  EXPECT_EQ(r.Out, kRefused + "\n" + shortLines);
  EXPECT_EQ(r.ExitCode, 1);
#if !defined(VELKARO_SANITIZED) && !defined(VELKARO_EMULATED)
  EXPECT_GT(r.PeakKiB, 0) << "no memory reading";
  EXPECT_LT(r.PeakKiB, 8 * 1024) << "memory grew with the line";
#endif
}

TEST(CliLimits, StreamsAHundredMegabytesInBoundedMemory) {
  // 100-byte lines whose comment is never lexed: a million results, a line each.
  const std::string line = "123456789*987654321+1;" + std::string(77, 'x') + "\n";
  std::string block;
  for (int i = 0; i < 1000; ++i) block += line;
#ifdef VELKARO_EMULATED
  // Memory is not measured under the emulator, and 100 MB would take it most of a minute.
  const std::size_t blocks = 100, lines = blocks * 1000;
#else
  const std::size_t blocks = 1000, lines = blocks * 1000;  // 100 MB in all
#endif
  const CliRun r = RunCli({}, block, Streams::kPipes, blocks);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(static_cast<std::size_t>(std::count(r.Out.begin(), r.Out.end(), '\n')), lines);
  EXPECT_EQ(r.Out.substr(0, 21), "121932631112635270\n12");
#if !defined(VELKARO_SANITIZED) && !defined(VELKARO_EMULATED)
  EXPECT_GT(r.PeakKiB, 0) << "no memory reading";
  EXPECT_LT(r.PeakKiB, 8 * 1024) << "memory grew with the input";
#endif
}

// Input that cannot be read, output that cannot be written: a message naming the reason and
// status 1, except for a reader that has gone away, which ends the program as it ends `cat`.
struct StreamCase {
  std::string Name;
  Streams Setup;
  int ExitCode;
  std::string Err;
};

class CliStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(CliStreams, ReportTheFailure) {
  const StreamCase& c = GetParam();
  const CliRun r = RunCli({}, "1\n2\n", c.Setup);
  EXPECT_EQ(r.ExitCode, c.ExitCode);
  EXPECT_EQ(r.Err, c.Err);
  EXPECT_EQ(r.Out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliStreams,
    testing::Values(
        StreamCase{"InputIsAFolder", Streams::kInputDirectory, 1,
                   "velkaro2-cli: cannot read the input: Is a directory\n"},
        StreamCase{"InputClosed", Streams::kInputClosed, 1,
                   "velkaro2-cli: cannot read the input: Bad file descriptor\n"},
        StreamCase{"InputWriteOnly", Streams::kInputWriteOnly, 1,
                   "velkaro2-cli: cannot read the input: Bad file descriptor\n"},
        StreamCase{"OutputClosed", Streams::kOutputClosed, 1,
                   "velkaro2-cli: cannot write the output: Bad file descriptor\n"},
        StreamCase{"DiskFull", Streams::kOutputDiskFull, 1,
                   "velkaro2-cli: cannot write the output: No space left on device\n"},
        StreamCase{"ReaderGone", Streams::kOutputReaderGone, 128 + SIGPIPE, ""}),
    CaseName<StreamCase>);

// The help and the version are output like any other: a failed write is named, status 1.
TEST(CliStreams, HelpAndVersionReportAFailedWrite) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--version"}, {"-V"}}) {
    const CliRun r = RunCli(args, "", Streams::kOutputDiskFull);
    EXPECT_EQ(r.ExitCode, 1) << args[0];
    EXPECT_EQ(r.Err, "velkaro2-cli: cannot write the output: No space left on device\n") << args[0];
  }
  const CliRun closed = RunCli({"--version"}, "", Streams::kOutputClosed);
  EXPECT_EQ(closed.ExitCode, 1);
  EXPECT_EQ(closed.Err, "velkaro2-cli: cannot write the output: Bad file descriptor\n");
}

TEST(CliStreams, ExpressionsNeedNoInput) {
  const CliRun r = RunCli({"1+1"}, "", Streams::kInputClosed);
  EXPECT_EQ(r.Out, "2\n");
  EXPECT_EQ(r.ExitCode, 0);
}

struct UsageCase {
  std::string Name;
  std::vector<std::string> Args;
  std::string Message;  // the first line on standard error, after "velkaro2-cli: "
};

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ErrorsExitWithTwo) {
  const UsageCase& c = GetParam();
  const CliRun r = RunCli(c.Args);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "velkaro2-cli: " + c.Message + "\nTry 'velkaro2-cli --help'.\n");
}

const std::string kNumberLike = "cannot be a digit, a blank, a sign, \"E\" or \"e\"";
const std::string kDigitsRule =
    "--digits takes what the digits box takes: at most two characters, a number or \"$\" and "
    "a hexadecimal digit";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    testing::Values(
        UsageCase{"UnknownOption", {"--frobnicate"}, "unknown option --frobnicate"},
        UsageCase{"MissingValue", {"--digits"}, "option --digits needs a value"},
        UsageCase{"UnknownDisplay", {"--display", "hex", "1"}, "unknown display mode 'hex'"},
        UsageCase{"OrderOutOfRange", {"--negative-currency-order", "16", "1"},
                  "--negative-currency-order takes a number from 0 to 15"},
        UsageCase{"UnknownLocale", {"--locale", "xx_YY.nothing", "1"},
                  "cannot load locale 'xx_YY.nothing'"},
        UsageCase{"ControlCharactersInTheMessage", {"--display", "\x1B[2J", "1"},
                  "unknown display mode '?[2J'"}),
    CaseName<UsageCase>);

// Option values that would make a result line unreadable or break the output's lines.
INSTANTIATE_TEST_SUITE_P(
    Values, CliUsage,
    testing::Values(
        UsageCase{"SeparatorTooLong", {"--decimal-separator", "ab", "1"},
                  "--decimal-separator must be one character"},
        UsageCase{"SeparatorEmpty", {"--thousands-separator", "", "1"},
                  "--thousands-separator must be one character"},
        UsageCase{"DecimalSeparatorDigit", {"--decimal-separator", "5", "1"},
                  "--decimal-separator " + kNumberLike},
        UsageCase{"ThousandsSeparatorE", {"--thousands-separator", "E", "1"},
                  "--thousands-separator " + kNumberLike},
        UsageCase{"SeparatorSmallE", {"--decimal-separator", "e", "1"},
                  "--decimal-separator " + kNumberLike},
        UsageCase{"SeparatorBlank", {"--thousands-separator", " ", "1"},
                  "--thousands-separator " + kNumberLike},
        UsageCase{"SeparatorMinus", {"--decimal-separator", "-", "1"},
                  "--decimal-separator " + kNumberLike},
        UsageCase{"SeparatorNewline", {"--decimal-separator", "\n", "1"},
                  "--decimal-separator cannot be a control character"},
        UsageCase{"SeparatorBrokenUtf8", {"--decimal-separator", "\xFF", "1"},
                  "--decimal-separator must be one character"},
        UsageCase{"EqualSeparators",
                  {"--decimal-separator", ",", "--thousands-separator", ",", "1"},
                  "the thousands separator must differ from the decimal separator"},
        UsageCase{"SymbolEmpty", {"--currency-symbol", "", "1"},
                  "--currency-symbol must have 1 to 12 characters"},
        UsageCase{"SymbolThirteen", {"--currency-symbol", "ABCDEFGHIJKL€", "1"},
                  "--currency-symbol must have 1 to 12 characters"},
        UsageCase{"Symbol300", {"--currency-symbol", std::string(300, 'x'), "1"},
                  "--currency-symbol must have 1 to 12 characters"},
        UsageCase{"SymbolNewline", {"--currency-symbol", "$\n", "1"},
                  "--currency-symbol cannot contain a control character"},
        UsageCase{"SymbolBrokenUtf8", {"--currency-symbol", "\xFF", "1"},
                  "--currency-symbol must be UTF-8 text"},
        UsageCase{"DigitsLetters", {"--digits", "abc", "1"}, kDigitsRule},
        UsageCase{"DigitsTrailingLetter", {"--digits", "1X", "1"}, kDigitsRule},
        UsageCase{"DigitsThreeCharacters", {"--digits", "$12", "1"}, kDigitsRule},
        UsageCase{"DigitsDollarAlone", {"--digits", "$", "1"}, kDigitsRule},
        UsageCase{"DigitsDecimalPoint", {"--digits", "2.5", "1"}, kDigitsRule}),
    CaseName<UsageCase>);

TEST(CliUsage, HelpExplainsAndSucceeds) {
  const CliRun r = RunCli({"--help"});
  EXPECT_EQ(r.ExitCode, 0);
  for (const char* word : {"Usage:", "--json", "--rad", "--display", "--digits", "--swap",
                           "--locale", "--currency-order", "--version", "Ctrl-C",
                           "velkaro2-cli.history", "Exit status"})
    EXPECT_NE(r.Out.find(word), std::string::npos) << word;
}

TEST(CliUsage, ArgumentsAfterDoubleDashAreExpressions) {
  const CliRun r = RunCli({"--", "--2", "-2", "-h"});
  EXPECT_EQ(r.Out, "Err parentheses\n-2\nErr H\n");
}

// Exactly "-h" and "-V" are short options; every other argument with one "-" is an expression.
TEST(CliUsage, ShortOptionsAndExpressionsWithAMinus) {
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.Out, "velkaro2-cli " VELKARO_VERSION "\n");
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(RunCli({"-V"}).Out, version.Out);
  const CliRun help = RunCli({"-h"});
  EXPECT_EQ(help.Out, RunCli({"--help"}).Out);
  EXPECT_EQ(help.ExitCode, 0);
  const CliRun expressions = RunCli(With(kUsSettings, {"-2^2", "-PI", "-v", "-1"}));
  EXPECT_EQ(expressions.Out, "4\n-3.14159265358979324\nErr V\n-1\n");
}

// What the window shows for the display modes, with the two sets of settings used throughout.
struct ShowCase {
  std::string Name;
  std::string Value;
  std::string Digits;
  std::vector<std::string> Lines;  // "--", "ex", "fx", "nu", "cu"
};

class CliShows : public testing::TestWithParam<ShowCase> {};

TEST_P(CliShows, WhatTheWindowShows) {
  const ShowCase& c = GetParam();
  const std::vector<std::string> settings =
      c.Name.starts_with("German") ? kGermanSettings : kUsSettings;
  const char* modes[] = {"--", "ex", "fx", "nu", "cu"};
  for (int mode = 0; mode < 5; ++mode) {
    const CliRun r = RunCli(With(settings, {"--display", modes[mode], "--digits", c.Digits, c.Value}));
    EXPECT_EQ(r.Out, c.Lines[mode] + "\n") << modes[mode];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliShows,
    testing::Values(
        ShowCase{"Value18", "1234.5", "18",
                 {"1234.5", "1.23450000000000000E+3", "1234.500000000000000000",
                  "1,234.500000000000000000", "$1,234.500000000000000000"}},
        ShowCase{"Value2", "1234.5", "2", {"1.2E3", "1.23E+3", "1234.50", "1,234.50", "$1,234.50"}},
        ShowCase{"Negative2", "-1234.5", "2",
                 {"-1.2E3", "-1.23E+3", "-1234.50", "-1,234.50", "($1,234.50)"}},
        ShowCase{"Eighth", "0.125", "2", {"0.13", "1.25E-1", "0.13", "0.13", "$0.13"}},
        ShowCase{"Small", "0.00001", "18",
                 {"1E-5", "1.00000000000000000E-5", "0.000010000000000000",
                  "0.000010000000000000", "$0.000010000000000000"}},
        ShowCase{"Large", "1E20", "2", {"1E20", "1.00E+20", "1E20", "1E20", "1E20"}},
        ShowCase{"Zero", "0", "2", {"0", "0.00E+0", "0.00", "0.00", "$0.00"}},
        ShowCase{"German", "1234.5", "2",
                 {"1,2E3", "1,23E+3", "1234,50", "1.234,50", "1.234,50 DM"}},
        ShowCase{"GermanNegative", "-1234.5", "2",
                 {"-1,2E3", "-1,23E+3", "-1234,50", "-1.234,50", "-1.234,50 DM"}}),
    CaseName<ShowCase>);

TEST(CliLocale, TakesTheNamedLocalesSettings) {
  const CliRun r = RunCli({"--locale", "de_DE.UTF-8", "--display", "cu", "--digits", "2", "-1234.5"});
  EXPECT_EQ(r.Out, "-1.234,50 €\n");
}


// The interactive prompt, on a pseudo-terminal of its own as in a terminal window. These tests
// need the line editor (libedit2, from scripts/install-deps.sh): without it they fail.

// Keys typed at the prompt, and what the terminal must show afterwards before the next keys
// are typed (nothing: the program must end).
struct Keys {
  std::string Typed;
  std::string Awaited;
  std::function<void()> Then = {};  // done once it is shown, before the next keys
};

struct TerminalRun {
  int ExitCode = -1;
  std::string Screen;  // everything the terminal showed
};

// How a prompt's run ends besides its keys, and the limits it runs under.
struct PromptEnd {
  int Signal = 0;          // sent after the last step (the steps then need not end the program)
  off_t FileSizeLimit = 0;  // RLIMIT_FSIZE in bytes (a disk that fills up), 0 for none
  std::string RootHome = {};  // a folder lent to root as its home (root_home.h), "" for none
  std::vector<std::string> Environment = {};  // more variables for the program
};

// The program and its environment, made before fork (after it, only exec): this process's
// environment without the variables named in `dropped` or set again in `more`, then `added`
// and `more`.
struct ChildImage {
  std::vector<std::string> Environment;
  std::vector<char*> Envp, Argv;

  ChildImage(std::vector<std::string_view> dropped, const std::string& added,
             const std::vector<std::string>& more = {}) {
    for (const std::string& variable : more)
      dropped.push_back(std::string_view(variable).substr(0, variable.find('=') + 1));
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view v(*variable);
      if (std::none_of(dropped.begin(), dropped.end(),
                       [&](std::string_view name) { return v.starts_with(name); }))
        Environment.emplace_back(v);
    }
    Environment.push_back(added);
    Environment.insert(Environment.end(), more.begin(), more.end());
    for (std::string& variable : Environment) Envp.push_back(variable.data());
    Envp.push_back(nullptr);
    for (const char* word : kCliCommand) Argv.push_back(const_cast<char*>(word));
    Argv.push_back(nullptr);
  }
};

TerminalRun RunAtPrompt(const std::vector<Keys>& steps, PromptEnd end = {}) {
  // No colour, and the editor's plainest output.
  ChildImage image({"TERM="}, "TERM=dumb", end.Environment);
  std::vector<char*>& envp = image.Envp;
  std::vector<char*>& argv = image.Argv;

  TerminalRun run;
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = 80;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
  if (pid == 0) {
    if (end.FileSizeLimit > 0) {
      // As on a full disk, a write past the limit fails: the program itself turns off the
      // signal the limit raises, which would otherwise kill it.
      const rlimit limit{static_cast<rlim_t>(end.FileSizeLimit),
                         static_cast<rlim_t>(end.FileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    char programByDescriptor[32];
    if (!end.RootHome.empty()) {
      // The lent home hides root's real one, and the program may be built below it (a clone in
      // /root): it is opened first and started through its descriptor.
      const int program = open(argv[argv.size() - 2], O_RDONLY);
      if (program < 0) _exit(126);
      std::snprintf(programByDescriptor, sizeof programByDescriptor, "/proc/self/fd/%d", program);
      argv[argv.size() - 2] = programByDescriptor;
      if (!LendRootHome(end.RootHome).empty()) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  EXPECT_GT(pid, 0) << "forkpty";
  if (pid <= 0) return run;

  // Reads until the screen shows `text` after position `from` and the line editor has the
  // terminal (out of line mode: the prompt appears a moment before, and keys typed in that
  // moment would reach the terminal's line mode, not the editor); with `text` empty, until the
  // program ends. False after ten seconds without it.
  auto await = [&](const std::string& text, std::size_t from) {
    for (int waited = 0; waited < 10000;) {
      termios mode {};
      if (!text.empty() && run.Screen.find(text, from) != std::string::npos &&
          tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) == 0)
        return true;
      pollfd ready{terminal, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) {
        waited += 10;
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n <= 0) return text.empty();  // EIO: the program has ended and closed its side
      run.Screen.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  };
  bool inStep = await("> ", 0);
  EXPECT_TRUE(inStep) << "no first prompt; the screen shows:\n" << run.Screen;
  for (const Keys& keys : steps) {
    if (!inStep) break;
    const std::size_t from = run.Screen.size();
    EXPECT_EQ(write(terminal, keys.Typed.data(), keys.Typed.size()),
              static_cast<ssize_t>(keys.Typed.size()));
    inStep = await(keys.Awaited, from);
    EXPECT_TRUE(inStep) << "after typing " << testing::PrintToString(keys.Typed)
                        << " the screen shows:\n" << run.Screen;
    if (inStep && keys.Then) keys.Then();
  }
  if (!inStep) {
    kill(pid, SIGKILL);
  } else if (end.Signal != 0) {
    kill(pid, end.Signal);
    if (end.Signal == SIGHUP) close(terminal);  // the terminal is gone, as when its window closes
    else await("", run.Screen.size());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (end.Signal != SIGHUP) close(terminal);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Each test gets a state folder of its own, named by XDG_STATE_HOME.
class CliPrompt : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "velkaro-cli-state-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    StateHome = pattern;
    if (const char* earlier = std::getenv("XDG_STATE_HOME")) EarlierLines = earlier;
    setenv("XDG_STATE_HOME", StateHome.c_str(), 1);
  }
  void TearDown() override {
    if (EarlierLines) setenv("XDG_STATE_HOME", EarlierLines->c_str(), 1);
    else unsetenv("XDG_STATE_HOME");
    std::filesystem::remove_all(StateHome);
  }
  std::string Folder() const { return StateHome + "/velkaro2"; }
  std::string HistoryFile() const { return Folder() + "/velkaro2-cli.history"; }

  std::vector<std::string> HistoryLines() const {
    std::ifstream file(HistoryFile());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  static unsigned ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }

  std::string StateHome;
  std::optional<std::string> EarlierLines;
};

TEST_F(CliPrompt, CtrlCAbandonsTheLineAndCtrlDEnds) {
  const TerminalRun run = RunAtPrompt({{"12", "12"},          // typed, not yet entered
                                       {"\x03", "> "},        // abandoned: a fresh prompt
                                       {"2+2\r", "4\r\n> "},  // the next line alone counts
                                       {"(", "("},
                                       {"\x03", "> "},
                                       {"\x03", "> "},        // on an empty line too
                                       {"\x04", ""}});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  EXPECT_EQ(run.Screen.find("Err"), std::string::npos) << run.Screen;
  EXPECT_EQ(run.Screen.find("122+2"), std::string::npos) << run.Screen;
}

TEST_F(CliPrompt, HistoryIsKeptPrivatelyBetweenRuns) {
  const TerminalRun first = RunAtPrompt({{"1+1\r", "2\r\n> "},
                                         {"   \r", "\r\n> "},  // blank: not worth keeping
                                         {"3*3\r", "9\r\n> "},
                                         {"\x04", ""}});
  EXPECT_EQ(first.ExitCode, 0) << first.Screen;
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(ModeOf(HistoryFile()), 0600u);
  const std::vector<std::string> lines = HistoryLines();
  ASSERT_EQ(lines.size(), 3u);  // the editor's header line, then the two lines typed
  EXPECT_EQ(lines[1], "1+1");
  EXPECT_EQ(lines[2], "3*3");

  // Ctrl-P twice recalls the older line of the run before.
  const TerminalRun second =
      RunAtPrompt({{"\x10\x10", "1+1"}, {"\r", "2\r\n> "}, {"\x04", ""}});
  EXPECT_EQ(second.ExitCode, 0) << second.Screen;
}

TEST_F(CliPrompt, HistoryKeepsTheLast500Lines) {
  ASSERT_TRUE(std::filesystem::create_directories(Folder()));
  {
    std::ofstream file(HistoryFile());
    file << "_HiStOrY_V2_\n";
    for (int i = 0; i < 600; ++i) file << "1+" << i << "\n";
  }
  chmod(HistoryFile().c_str(), 0644);
  const TerminalRun run = RunAtPrompt({{"2+2\r", "4\r\n> "}, {"\x04", ""}});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  const std::vector<std::string> lines = HistoryLines();
  ASSERT_EQ(lines.size(), 501u);
  EXPECT_EQ(lines[1], "1+101");
  EXPECT_EQ(lines[499], "1+599");
  EXPECT_EQ(lines[500], "2+2");
  EXPECT_EQ(ModeOf(HistoryFile()), 0644u);  // the user's choice of mode stays
}

// A history that cannot be read whole (here a FIFO, which would also block a plain read) is
// named on the screen and left as it is, never replaced by this run's lines.
TEST_F(CliPrompt, UnreadableHistoryIsLeftAlone) {
  ASSERT_TRUE(std::filesystem::create_directories(Folder()));
  ASSERT_EQ(mkfifo(HistoryFile().c_str(), 0600), 0);
  const TerminalRun run = RunAtPrompt({{"1+1\r", "2\r\n> "}, {"\x04", ""}});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  EXPECT_NE(run.Screen.find("cannot read the prompt history " + HistoryFile() +
                            ": not a regular file"),
            std::string::npos)
      << run.Screen;
  EXPECT_TRUE(std::filesystem::is_fifo(HistoryFile()));
}

// Each line is in the file once it is entered: killing the prompt, or ending it as a logout
// or a closed terminal does, loses nothing typed before. SIGHUP and SIGTERM end it quietly.
struct EndCase {
  const char* Name;
  int Signal;
};

class CliPromptEnd : public CliPrompt, public testing::WithParamInterface<EndCase> {};

TEST_P(CliPromptEnd, EnteredLinesAreKept) {
  const TerminalRun run =
      RunAtPrompt({{"1+1\r", "2\r\n> "}, {"2 * 3\r", "6\r\n> "}, {"4+", "4+"}},
                  {.Signal = GetParam().Signal});
  EXPECT_EQ(run.ExitCode, 128 + GetParam().Signal) << run.Screen;
  EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"_HiStOrY_V2_", "1+1", "2\\040*\\0403"}))
      << "the line being typed (4+) is the only one lost";
  EXPECT_EQ(run.Screen.find("velkaro2-cli:"), std::string::npos) << run.Screen;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"velkaro2-cli.history"});
}

INSTANTIATE_TEST_SUITE_P(Cli, CliPromptEnd,
                         testing::Values(EndCase{"Kill", SIGKILL}, EndCase{"Term", SIGTERM},
                                         EndCase{"Hangup", SIGHUP}),
                         [](const auto& p) { return std::string(p.param.Name); });

// Each line entered is made to last on the disk after its append, before the next prompt: seen
// at the system's door, with the C library's fdatasync wrapped by a preloaded record
// (tests/support/sync_calls.cpp) that notes the file's size at each call.
TEST_F(CliPrompt, EachLineIsSyncedAfterItsAppend) {
  const std::string log = StateHome + "/sync-calls";
#ifdef VELKARO_EMULATED
  // Preloaded into the program the emulator runs, not into the emulator, a host program.
  std::vector<std::string> environment = {
      "QEMU_SET_ENV=LD_PRELOAD=" + std::string(kSyncCallsLibrary), "VELKARO_SYNC_CALLS=" + log};
#else
  std::vector<std::string> environment = {"LD_PRELOAD=" + std::string(kSyncCallsLibrary),
                                          "VELKARO_SYNC_CALLS=" + log};
#endif
#ifdef VELKARO_SANITIZED
  // The sanitizers' run-time library wants to be loaded first; the record does not mind.
  const char* options = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") +
                        ":verify_asan_link_order=0");
#endif
  const TerminalRun run = RunAtPrompt({{"1+1\r", "2\r\n> "}, {"2*3\r", "6\r\n> "}, {"\x04", ""}},
                                      {.Environment = environment});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  std::ifstream calls(log);
  std::vector<std::string> synced;  // "<call> <size>" for the history file
  for (std::string call, path, size; calls >> call;) {
    if (call == "rename") {
      calls >> path >> size;  // from, to
      if (size == HistoryFile()) synced.push_back("rename");
      continue;
    }
    calls >> path >> size;
    if (path == HistoryFile()) synced.push_back(call + " " + size);
  }
  // "_HiStOrY_V2_\n1+1\n" is 17 bytes, then "2*3" as "2*3\n".
  EXPECT_EQ(synced, (std::vector<std::string>{"fdatasync 17", "fdatasync 21"}));
  EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"_HiStOrY_V2_", "1+1", "2*3"}));
}

// An empty file (what a prompt killed while the line editor rewrote it used to leave) is an
// empty history, not a broken one.
TEST_F(CliPrompt, EmptyHistoryFileIsAnEmptyHistory) {
  ASSERT_TRUE(std::filesystem::create_directories(Folder()));
  { std::ofstream file(HistoryFile()); }
  const TerminalRun run = RunAtPrompt({{"1+1\r", "2\r\n> "}, {"\x04", ""}});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  EXPECT_EQ(run.Screen.find("velkaro2-cli:"), std::string::npos) << run.Screen;
  EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"_HiStOrY_V2_", "1+1"}));
}

// A disk that fills up: the line that does not fit is taken back whole, the file stays as it
// was, and the prompt says so once.
TEST_F(CliPrompt, FullDiskIsNamedAndCutsNoLine) {
  ASSERT_TRUE(std::filesystem::create_directories(Folder()));
  const std::string before = "_HiStOrY_V2_\n1+1\n";
  { std::ofstream(HistoryFile()) << before; }
  const TerminalRun run = RunAtPrompt(
      {{"123456789+1\r", "123456790\r\n> "}, {"2+2\r", "4\r\n> "}, {"\x04", ""}},
      {.FileSizeLimit = static_cast<off_t>(before.size() + 5)});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  const std::string warning =
      "velkaro2-cli: cannot save the prompt history to " + HistoryFile() + ": File too large";
  const std::size_t first = run.Screen.find(warning);
  EXPECT_NE(first, std::string::npos) << run.Screen;
  EXPECT_EQ(run.Screen.find(warning, first + 1), std::string::npos) << "named once";
  std::ifstream file(HistoryFile(), std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(after, before + "2+2\n");  // the short line still fitted
}

// Another user's state folder or link: root keeps no prompt history there and writes through
// nothing (a planted link could name /etc/sudoers.d/zz).
TEST_F(CliPrompt, AnotherUsersFolderOrLinkIsNotUsed) {
  ASSERT_EQ(geteuid(), 0u)
      << "runs as root, as CI does: only root can give a folder or a link to another user";
  const std::string victim = StateHome + "/victim";
  ASSERT_TRUE(std::filesystem::create_directories(Folder()));
  ASSERT_EQ(chown(Folder().c_str(), 65534, 65534), 0);
  std::filesystem::create_symlink(victim, HistoryFile());
  TerminalRun run = RunAtPrompt({{"1+1\r", "2\r\n> "}, {"\x04", ""}});
  EXPECT_NE(run.Screen.find("velkaro2-cli: the prompt history is not kept: the folder " + Folder() +
                            " belongs to another user or others may write into it"),
            std::string::npos)
      << run.Screen;
  EXPECT_FALSE(std::filesystem::exists(victim));

  ASSERT_EQ(chown(Folder().c_str(), 0, 0), 0);  // root's own folder now, the link still theirs
  ASSERT_EQ(lchown(HistoryFile().c_str(), 65534, 65534), 0);
  run = RunAtPrompt({{"1+1\r", "2\r\n> "}, {"\x04", ""}});
  EXPECT_NE(run.Screen.find("velkaro2-cli: the prompt history is not kept: " + HistoryFile() +
                            " is a link of another user's"),
            std::string::npos)
      << run.Screen;
  EXPECT_FALSE(std::filesystem::exists(victim));
  EXPECT_TRUE(std::filesystem::is_symlink(HistoryFile()));
}

// A state folder that others may write into from some moment of the run on: that line and
// every later one stay out of the file, and the prompt says why once.
TEST_F(CliPrompt, FolderOpenedToOthersStopsTheAppendsAndSaysSoOnce) {
  const TerminalRun run =
      RunAtPrompt({{"1+1\r", "2\r\n> ", [&] { ASSERT_EQ(chmod(Folder().c_str(), 0777), 0); }},
                   {"2+2\r", "4\r\n> "},
                   {"3+3\r", "6\r\n> "},
                   {"\x04", ""}});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  const std::string warning = "velkaro2-cli: the prompt history is not kept: the folder " +
                              Folder() + " belongs to another user or others may write into it";
  const std::size_t first = run.Screen.find(warning);
  EXPECT_NE(first, std::string::npos) << run.Screen;
  EXPECT_EQ(run.Screen.find(warning, first + 1), std::string::npos) << "said once:\n" << run.Screen;
  EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"_HiStOrY_V2_", "1+1"}));
}

// Only a line the entry line can hold is kept: 250 characters are, 251 never are.
TEST_F(CliPrompt, LinesOverTheEntryLinesLengthAreNotKept) {
  const std::string longest = std::string(249, '0') + "1";
  const std::string tooLong = std::string(250, '0') + "2";
  const TerminalRun run = RunAtPrompt({{longest + "\r", "\n1\r\n> "},
                                       {tooLong + "\r", "Err input longer than 250 characters"},
                                       {"\x04", ""}});
  EXPECT_EQ(run.ExitCode, 1) << run.Screen;
  EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"_HiStOrY_V2_", longest}));
}

// An environment variable set for one test and put back after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : Name(name) {
    if (const char* earlier = std::getenv(name)) Earlier = earlier;
    setenv(name, value.c_str(), 1);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (Earlier) setenv(Name, Earlier->c_str(), 1);
    else unsetenv(Name);
  }

 private:
  const char* Name;
  std::optional<std::string> Earlier;
};

// sudo -E: root runs the prompt with the user's HOME and XDG_STATE_HOME. The lines go to root's
// own state folder (from the password database; here a folder lent as root's home), and
// nothing is made in the user's folders, which the user could not remove afterwards.
TEST_F(CliPrompt, SudoKeepsRootsLinesOutOfTheUsersFolders) {
  ASSERT_EQ(geteuid(), 0u) << "only root can give a folder to another user and lend itself a home";
  const std::string home = StateHome + "/home";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  for (const std::string& folder : {StateHome, home}) {
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  }
  std::string pattern = testing::TempDir() + "velkaro-cli-root-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string lent = pattern;
  const ScopedVariable homeVariable("HOME", home);
  const ScopedVariable sudo("SUDO_UID", "65534");

  const TerminalRun run =
      RunAtPrompt({{"1+1\r", "2\r\n> "}, {"\x04", ""}}, {.RootHome = lent});
  EXPECT_EQ(run.ExitCode, 0) << run.Screen;
  EXPECT_EQ(run.Screen.find("velkaro2-cli:"), std::string::npos) << run.Screen;
  EXPECT_FALSE(std::filesystem::exists(Folder()));
  EXPECT_FALSE(std::filesystem::exists(home + "/.local"));
  const std::string roots = lent + "/.local/state/velkaro2";
  std::ifstream file(roots + "/velkaro2-cli.history");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "_HiStOrY_V2_\n1+1\n");
  EXPECT_EQ(ModeOf(roots), 0700u);
  EXPECT_EQ(ModeOf(roots + "/velkaro2-cli.history"), 0600u);
  std::filesystem::remove_all(lent);
}

// The prompt on a terminal of its own, with the results going to a pipe (results > file) or to
// the terminal too; the keys are typed at once, Enter and Ctrl-D, as the terminal queues them.
struct SplitRun {
  int ExitCode = -1;
  std::string Out;     // what reached the pipe
  std::string Screen;  // what the terminal showed
};

SplitRun RunAtPromptWithOutput(const std::vector<Keys>& steps, bool outputToTheTerminal) {
  // A terminal that shows colour, and no NO_COLOR.
  ChildImage image({"TERM=", "NO_COLOR="}, "TERM=xterm");
  std::vector<char*>& envp = image.Envp;
  std::vector<char*>& argv = image.Argv;

  SplitRun run;
  int terminal = -1, side = -1, out[2];
  EXPECT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(side, TIOCSCTTY, 0);
    dup2(side, 0);
    dup2(outputToTheTerminal ? side : out[1], 1);
    dup2(side, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(side);
  close(out[1]);
  // Reads both sides until `done` holds or the program has ended, ten seconds at most; a side
  // that has closed (the terminal gives EIO once the program has gone) is read no more.
  pollfd sides[2] = {{out[0], POLLIN, 0}, {terminal, POLLIN, 0}};
  std::string* texts[2] = {&run.Out, &run.Screen};
  const auto pump = [&](const auto& done) {
    for (int waited = 0; waited < 10000 && run.ExitCode == -1;) {
      if (done()) return true;
      if (poll(sides, 2, 10) <= 0) {
        waited += 10;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
          run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        continue;
      }
      for (int i = 0; i < 2; ++i) {
        if (sides[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(sides[i].fd, buffer, sizeof buffer);
        if (n > 0) texts[i]->append(buffer, static_cast<std::size_t>(n));
        else sides[i].fd = -1;
      }
    }
    return done();
  };
  // Where the program edits the line itself, each key waits for the editor to have the
  // terminal (out of line mode) and for what the step before awaited.
  const auto editing = [&] {
    termios mode {};
    return tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
  };
  for (const Keys& keys : steps) {
    if (outputToTheTerminal) {
      EXPECT_TRUE(pump(editing)) << run.Screen;
    }
    EXPECT_EQ(write(terminal, keys.Typed.data(), keys.Typed.size()),
              static_cast<ssize_t>(keys.Typed.size()));
    if (!keys.Awaited.empty()) {
      EXPECT_TRUE(pump([&] { return run.Screen.find(keys.Awaited) != std::string::npos; }))
          << run.Screen;
    }
  }
  pump([] { return false; });
  if (run.ExitCode == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.Out.append(buffer, n);
  close(out[0]);
  close(terminal);
  return run;
}

// Red is for a terminal: results redirected to a file or a pipe get plain lines, even when the
// keys come from a terminal; on the terminal itself the error stays red.
TEST_F(CliPrompt, ColourOnlyWhereTheResultsGoToATerminal) {
  // Lines typed before the program reads them: the terminal keeps them, Ctrl-D ends.
  const SplitRun redirected = RunAtPromptWithOutput({{"(\n2+2\n\x04", ""}}, false);
  EXPECT_EQ(redirected.ExitCode, 1) << redirected.Screen;
  EXPECT_NE(redirected.Out.find("Err parentheses\n"), std::string::npos) << redirected.Out;
  EXPECT_NE(redirected.Out.find("4\n"), std::string::npos) << redirected.Out;
  EXPECT_EQ(redirected.Out.find('\x1B'), std::string::npos)
      << testing::PrintToString(redirected.Out);

  const SplitRun shown =
      RunAtPromptWithOutput({{"(\r", "Err parentheses"}, {"\x04", ""}}, true);
  EXPECT_EQ(shown.ExitCode, 1) << shown.Screen;
  EXPECT_NE(shown.Screen.find("\x1B[31mErr parentheses\x1B[0m"), std::string::npos)
      << testing::PrintToString(shown.Screen);
}

TEST_F(CliPrompt, InputThatIsNotATerminalIsNeverWritten) {
  const CliRun r = RunCli({}, "1+1\n2+2\n");
  EXPECT_EQ(r.Out, "2\n4\n");
  EXPECT_FALSE(std::filesystem::exists(Folder()));
}

}  // namespace

// --cells: a table read from a CSV file and lent to the engine. The fixture's table:
//   A1 text     B1 2         C1 3
//   A2 4        B2 5         C2 6
//   A3 7        B3 (none)    C3 9
//   A4 1.005    B4 2.004     C4 "1,000.5" (quoted, the separator inside)
class CliCells : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = testing::TempDir() + "velkaro-cli-cells-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    TestFolder = pattern;
    Write("table.csv", "label,2,3\n4,5,6\n7,,9\n1.005,2.004,\"1,000.5\"\n");
    Write("german.csv", "1,5;2,25\r\n3;\"x;y\"\r\n");
    Write("bom.csv", "\xEF\xBB\xBF" "7,8\n");
    Write("broken.csv", "1,2\n\"open,3\n");
    std::string wide;
    for (int row = 1; row <= 120; ++row) {
      for (int column = 1; column <= 30; ++column) wide += std::to_string(row) + ",";
      wide += "\n";
    }
    Write("wide.csv", wide);
    Write("huge.csv", std::string((std::size_t{16} << 20) + 1, '1'));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(TestFolder); }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(TestFolder + "/" + name, std::ios::binary) << bytes;
  }
  static std::string File(const std::string& name) { return TestFolder + "/" + name; }
  static inline std::string TestFolder;
};

struct CellsCase {
  std::string Name;
  std::vector<std::string> Args;  // after --cells FILE
  std::string Output;
  int ExitCode;
  std::string Err = "";
};

TEST_F(CliCells, LendTheTableToEveryExpression) {
  const CellsCase cases[] = {
      {"SingleCell", {"B1*10"}, "20\n", 0},
      {"AtWithCurrent", {"--current", "C2", "@1+@2"}, "9\n", 0},
      {"RowZeroAndBeyond99", {"--current", "B2", "C0+A100"}, "10\n", 0},
      {"CornersAnyOrder", {"B1:C2", "C2:B1", "B2:C1", "C1:B2"}, "16\n16\n16\n16\n", 0},
      {"RangeOverText", {"A1:A2"}, "Err 1 cell missing or empty\n", 1,
       "velkaro2-cli: cell A1 is not a number (\"label\"): text\n"},
      {"RangeOverMissing", {"B2:B3", "B3+B3"}, "Err 1 cell missing or empty\nErr 2 cells missing or empty\n", 1},
      {"BeyondTheFile", {"Z99"}, "Err 1 cell missing or empty\n", 1},
      {"NoCents", {"A4:B4"}, "3.009\n", 0},
      {"Cents", {"--cents", "A4:B4", "A4"}, "3.01\n1.005\n", 0},
      {"CentsOnEmptyCurrent", {"--cents", "--current", "B3", "A4:B4"}, "3.01\n", 0},
      {"QuotedSeparator", {"C4"}, "1000.5\n", 0},
      {"LastResultCarries", {"C3", "$+1"}, "9\n10\n", 0},
      {"MathErrorStaysAnError", {"SQRT(-B1)"}, "Err SQRT(<0)\n", 1},
  };
  for (const CellsCase& c : cases) {
    std::vector<std::string> args = {"--locale", "en_US.UTF-8", "--cells", File("table.csv")};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const CliRun r = RunCli(args);
    EXPECT_EQ(r.Out, c.Output) << c.Name;
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Name;
    EXPECT_EQ(r.Err, c.Err) << c.Name;
  }
}

TEST_F(CliCells, JsonCountsTheMissingCells) {
  const CliRun r =
      RunCli({"--json", "--cells", File("table.csv"), "B1+C1", "B2:B3", "SQRT(-B1)", "1E4000*1E4000*B1"});
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = r.Out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(r.Out.substr(start, end - start)));
  ASSERT_EQ(lines.size(), 4u) << r.Out;
  EXPECT_EQ(lines[0]["cells_missing"], 0);
  EXPECT_EQ(lines[0]["text"], "5");
  EXPECT_EQ(lines[1]["cells_missing"], 1);
  EXPECT_EQ(lines[1]["error"], " 1 cell missing or empty");
  EXPECT_EQ(lines[2]["error"], " SQRT(<0)");
  EXPECT_FALSE(lines[3].contains("cells_missing"));  // a fault: nothing was evaluated to count
  EXPECT_EQ(r.ExitCode, 1);

  const CliRun plain = RunCli({"--json", "1+1"});
  EXPECT_EQ(plain.Out.find("cells_missing"), std::string::npos);  // no table, no key
}

TEST_F(CliCells, ReadOtherSeparatorsAndMarks) {
  const CellsCase cases[] = {
      {"SemicolonDecimalComma", {"--locale", "de_DE.UTF-8", "--cells", File("german.csv"), "A1+B1+A2"}, "6,75\n", 0},
      {"QuotedSemicolonIsText", {"--cells", File("german.csv"), "B2"}, "Err 1 cell missing or empty\n", 1},
      {"ByteOrderMark", {"--separator", "comma", "--cells", File("bom.csv"), "A1*B1"}, "56\n", 0},
  };
  for (const CellsCase& c : cases) {
    const CliRun r = RunCli(c.Args);
    EXPECT_EQ(r.Out, c.Output) << c.Name;
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Name;
  }
}

TEST_F(CliCells, WarnOnceAboutCellsBeyondTheTable) {
  const CliRun r = RunCli({"--cells", File("wide.csv"), "Z99", "A1:A99"});
  EXPECT_EQ(r.Out, "99\n4950\n");
  EXPECT_EQ(r.Err, "velkaro2-cli: warning: the cells file " + File("wide.csv") +
                       " goes beyond column Z or row 99; the rest is ignored\n");
  EXPECT_EQ(r.ExitCode, 0);
}

TEST_F(CliCells, BadInputIsAUsageError) {
  const std::string missing = File("none.csv");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--cells", missing, "A1"},
       "cannot read the cells file " + missing + ": No such file or directory"},
      {{"--cells", TestFolder, "A1"}, "cannot read the cells file " + TestFolder + ": Is a directory"},
      {{"--cells", File("huge.csv"), "A1"},
       "cannot read the cells file " + File("huge.csv") + ": larger than 16 MiB"},
      {{"--cells", File("broken.csv"), "A1"},
       "the cells file " + File("broken.csv") + ": a quoted field opened on line 2 never ends"},
      {{"--cells", File("table.csv"), "--current", "A100", "A1"}, "--current takes a cell from A1 to Z99"},
      {{"--cells", File("table.csv"), "--current", "@1", "A1"}, "--current takes a cell from A1 to Z99"},
      {{"--current", "B2", "A1"}, "--current needs --cells"},
      {{"--cents", "A1"}, "--cents needs --cells"},
      {{"--cells", "", "A1"}, "--cells takes the name of a CSV file"},
      {{"--cells", File("table.csv"), "--separator", "pipe", "A1"},
       "--separator takes comma, semicolon or tab"},
      {{"--separator", "comma", "A1"}, "--separator needs --cells"},
  };
  for (const auto& [args, message] : cases) {
    const CliRun r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 2) << message;
    EXPECT_EQ(r.Out, "") << message;
    EXPECT_TRUE(r.Err.starts_with("velkaro2-cli: " + message + "\n")) << r.Err;
  }
}

// The separator comes from the whole file: a single column of decimal commas or ragged
// semicolon rows keep their numbers, and uneven rows make every comma a decimal mark.
TEST_F(CliCells, ACommaThatMayBeADecimalMarkNeverSplitsANumber) {
  Write("betrag.csv", "Betrag\r\n3,20\r\n4,15\r\n");
  Write("ragged.csv", "1,5;2;3\n4,5");
  Write("pairs.csv", "3,20\n4,15\n5\n");
  const CellsCase cases[] = {
      {"OneColumnGerman", {"--locale", "de_DE.UTF-8", "--cells", File("betrag.csv"), "A2:A3"},
       "7,35\n", 0},
      {"OneColumn", {"--cells", File("betrag.csv"), "A2:A3", "A2+A3", "B2"},
       "7.35\n7.35\nErr 1 cell missing or empty\n", 1},
      {"RaggedSemicolonRows",
       {"--locale", "de_DE.UTF-8", "--cells", File("ragged.csv"), "A1+A2", "B1+C1", "B2"},
       "6\n5\nErr 1 cell missing or empty\n", 1},
      // Rows of different lengths decide it, even for what may have been pairs of integers.
      {"UnevenIntegerPairsAreOneColumn", {"--cells", File("pairs.csv"), "A1+A2+A3", "B1"},
       "12.35\nErr 1 cell missing or empty\n", 1},
  };
  for (const CellsCase& c : cases) {
    const CliRun r = RunCli(c.Args);
    EXPECT_EQ(r.Out, c.Output) << c.Name;
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Name;
    EXPECT_EQ(r.Err, "") << c.Name;
  }
}

// Where the file does not settle whether the comma separates or is a decimal mark, it is refused
// with a message that says so, until --separator names the separator.
TEST_F(CliCells, AnAmbiguousCommaIsRefusedUntilTheSeparatorIsNamed) {
  Write("twoways.csv", "3,20\r\n4,15\r\n");
  const CliRun refused = RunCli({"--cells", File("twoways.csv"), "A1+A2"});
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_EQ(refused.Out, "");
  EXPECT_EQ(refused.Err, "velkaro2-cli: the cells file " + File("twoways.csv") +
                             ": the comma may separate fields or be a decimal mark (line 1: "
                             "\"3,20\"), and the file does not settle which: say --separator "
                             "comma, or --separator semicolon for a single column\n");
  const CellsCase cases[] = {
      {"Semicolon", {"--separator", "semicolon", "A1+A2"}, "7.35\n", 0},
      {"SemicolonCharacter", {"--separator=;", "A1+A2"}, "7.35\n", 0},
      {"Tab", {"--separator", "tab", "A1+A2"}, "7.35\n", 0},
      {"Comma", {"--separator", "comma", "A1+A2", "B1+B2"}, "7\n35\n", 0},
  };
  for (const CellsCase& c : cases) {
    std::vector<std::string> args = {"--cells", File("twoways.csv")};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const CliRun r = RunCli(args);
    EXPECT_EQ(r.Out, c.Output) << c.Name;
    EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Name;
    EXPECT_EQ(r.Err, "") << c.Name;
  }
}

// What was wrong is said on standard error: an encoding that is not UTF-8 refuses the file; a
// cell a result needed and could not read as a number is named with the reason.
TEST_F(CliCells, SayWhyACellIsNoNumber) {
  Write("utf16.csv", std::string("\xFF\xFE" "1\0,\0" "2\0\r\0\n\0", 12));
  const CliRun utf16 = RunCli({"--cells", File("utf16.csv"), "A1"});
  EXPECT_EQ(utf16.ExitCode, 2);
  EXPECT_EQ(utf16.Out, "");
  EXPECT_EQ(utf16.Err, "velkaro2-cli: the cells file " + File("utf16.csv") +
                           ": it is UTF-16 text (its byte-order mark says so), not UTF-8; save "
                           "it as UTF-8\n");

  Write("numbers.csv", "1e5000;2;label;1.234,5;1E123456;;x\n");
  const CliRun r = RunCli({"--locale", "en_US.UTF-8", "--cells", File("numbers.csv"), "A1+B1",
                           "B1*2", "A1:F1", "F1"});
  EXPECT_EQ(r.Out, "Err 1 cell missing or empty\n4\nErr 5 cells missing or empty\n"
                   "Err 1 cell missing or empty\n");
  EXPECT_EQ(r.ExitCode, 1);
  const std::string range =
      "velkaro2-cli: cell A1 is not a number (\"1e5000\"): beyond the range of numbers (about "
      "1.19E4932)\n";
  EXPECT_EQ(r.Err, range + range +
                       "velkaro2-cli: cell C1 is not a number (\"label\"): text\n"
                       "velkaro2-cli: cell D1 is not a number (\"1.234,5\"): its marks do not fit "
                       "the decimal separator \".\" and the thousands separator \",\" (see "
                       "--locale)\n"
                       "velkaro2-cli: cell E1 is not a number (\"1E123456\"): its exponent needs "
                       "one to five digits\n");

  // Five cells are named, the rest counted.
  Write("words.csv", "p;q;r;s;t;u;v;w\n");
  const CliRun many = RunCli({"--cells", File("words.csv"), "A1:H1"});
  EXPECT_EQ(many.Out, "Err 8 cells missing or empty\n");
  EXPECT_EQ(many.Err, "velkaro2-cli: cell A1 is not a number (\"p\"): text\n"
                      "velkaro2-cli: cell B1 is not a number (\"q\"): text\n"
                      "velkaro2-cli: cell C1 is not a number (\"r\"): text\n"
                      "velkaro2-cli: cell D1 is not a number (\"s\"): text\n"
                      "velkaro2-cli: cell E1 is not a number (\"t\"): text\n"
                      "velkaro2-cli: and 3 more cells that are not numbers\n");
}

// Files of every shape up to the bound: only the lent cells are kept, so the memory stays that
// of a program that reads nothing, whatever the file holds.
TEST_F(CliCells, AFileAtTheBoundIsReadInSmallFlatMemory) {
  const std::pair<const char*, std::string> shapes[] = {
      {"commas", ","},          {"line ends", "\n"},      {"empty quoted fields", "\"\","},
      {"numbers", "1,"},        {"decimal commas", "1,5;"}, {"tabs", "x\t"},
      {"one long field", "7"},  {"quoted line ends", "\"\n\n\"\n"},
  };
  for (const auto& [name, piece] : shapes) {
    {  // whole pieces, as close to the bound as they come
      const std::size_t pieces = (std::size_t{16} << 20) / piece.size();
      std::string block;
      for (std::size_t i = 0; i < 4096; ++i) block += piece;
      std::ofstream file(File("bound.csv"), std::ios::binary);
      for (std::size_t i = 0; i < pieces / 4096; ++i) file << block;
      for (std::size_t i = 0; i < pieces % 4096; ++i) file << piece;
    }
    // The lines after the file keep the program writing, and so measurable, while it runs.
    const CliRun r = RunCli({"--cells", File("bound.csv")}, "A1+1\n", Streams::kPipes, 20000);
    EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 1) << name << ": " << r.ExitCode << " " << r.Err;
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.Out.begin(), r.Out.end(), '\n')), 20000u)
        << name << ": " << r.Err;
#if !defined(VELKARO_SANITIZED) && !defined(VELKARO_EMULATED)
    EXPECT_GT(r.PeakKiB, 0) << name << ": no memory reading";
    EXPECT_LT(r.PeakKiB, 8 * 1024) << name << ": memory grew with the file";
#endif
  }
  std::filesystem::remove(File("bound.csv"));
}

// A limit on the address space far below what the old reader took is no abort: the file is
// read in the memory it needs, and a limit too low even for that is a message. Not built where
// the sanitizers' or the emulator's own memory leaves no room under the limit: the plain build
// runs it.
#if !defined(VELKARO_SANITIZED) && !defined(VELKARO_EMULATED)
TEST_F(CliCells, AnAddressSpaceLimitIsNoAbort) {
  Write("commas.csv", std::string(std::size_t{16} << 20, ','));
  const CliRun r = RunCli({"--cells", File("commas.csv"), "A1", "1+1"}, "", Streams::kPipes, 1,
                          {"/bin/sh", "-c", "ulimit -v 300000 && exec \"$@\"", "sh"});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Out, "Err 1 cell missing or empty\n2\n");
  EXPECT_EQ(r.Err, "");
  // Limits from where the program barely starts to where it reads the file: a result, or a
  // message that memory ran out; never a signal.
  for (int limit = 4000; limit <= 16000; limit += 1000) {
    const CliRun low =
        RunCli({"--cells", File("commas.csv"), "A1", "1+1"}, "", Streams::kPipes, 1,
               {"/bin/sh", "-c", "ulimit -v " + std::to_string(limit) + " && exec \"$@\"", "sh"});
    const std::string at = "ulimit -v " + std::to_string(limit) + ": " + low.Err;
    EXPECT_LT(low.ExitCode, 128) << at;
    if (low.ExitCode == 127) continue;  // too little even to load the C library
    if (low.Out.empty()) {
      EXPECT_TRUE(low.Err == "velkaro2-cli: cannot read the cells file " + File("commas.csv") +
                                 ": out of memory\n" ||
                  low.Err == "velkaro2-cli: out of memory\n")
          << at;
    } else {
      EXPECT_EQ(low.Out, "Err 1 cell missing or empty\n2\n") << at;
    }
  }
  std::filesystem::remove(File("commas.csv"));
}
#endif

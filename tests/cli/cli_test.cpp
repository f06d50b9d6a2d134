// velkaro2-cli run as a user runs it: arguments and standard input in, lines and an exit
// status out.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"

extern char** environ;

namespace {

struct CliRun {
  int exitCode = -1;
  std::string out, err;
  long peakKiB = 0;  // the program's own peak resident memory, as last seen while it ran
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

// Runs the CLI with arguments and standard input (input written repeat times, so a large
// stream need not be held here); closeOutput closes its standard output.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "",
              bool closeOutput = false, std::size_t repeat = 1) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  if (closeOutput)
    posix_spawn_file_actions_addclose(&actions, 1);
  else
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> argv{const_cast<char*>(VELKARO_CLI)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  EXPECT_EQ(posix_spawn(&pid, VELKARO_CLI, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::thread writer([&] {
    signal(SIGPIPE, SIG_IGN);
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
  std::thread errReader([&] { run.err = ReadAll(err[0]); });
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    run.out.append(buffer, n);
    run.peakKiB = std::max(run.peakKiB, PeakKiB(pid));
  }
  errReader.join();
  writer.join();
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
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
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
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
  EXPECT_NE(r.out.find("\"input\":\"1\\u0001+\\\"2\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"error\":\" \\u0001\""), std::string::npos) << r.out;
}

struct LinesCase {
  std::string name;
  std::vector<std::string> args;
  std::string input;
  std::string output;
  int exitCode;
};

class CliLines : public testing::TestWithParam<LinesCase> {};

TEST_P(CliLines, PrintTheResultLine) {
  const LinesCase& c = GetParam();
  const CliRun r = RunCli(With(kUsSettings, c.args), c.input);
  EXPECT_EQ(r.out, c.output);
  EXPECT_EQ(r.exitCode, c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliLines,
    testing::Values(
        LinesCase{"LastResultCarries", {}, "2\n$*3\n,+1\n", "2\n6\n7\n", 0},
        LinesCase{"FailureKeepsLastResult", {}, "5\n(\n$\n", "5\nErr parentheses\n5\n", 1},
        LinesCase{"EmptyLinesStayEmpty", {}, "1\n\n   \n2\n", "1\n\n\n2\n", 0},
        LinesCase{"CrLfLineEnds", {}, "1+1\r\n2+2\r\n", "2\n4\n", 0},
        LinesCase{"CellReference", {}, "A1\n", "=== Error ===\n", 1},
        LinesCase{"MathError", {}, "1/0\n", "Err /0\n", 1},
        LinesCase{"FaultText", {}, "SINH(12000)\n", "Überlauf bei Fließkommaoperation.\n", 1},
        LinesCase{"RadianMode", {"--rad"}, "ACOS(-1)\n", "3.14159265358979324\n", 0},
        LinesCase{"DegreeSignArrivesAsItsByte", {}, "45°30'\n", "45.5\n", 0},
        LinesCase{"AccentedOperatorBytes", {}, "3é4\n1è1\n", "5\n45\n", 0},
        LinesCase{"EuroSignIsUnknown", {}, "€\n", "Err € parentheses\n", 1},
        LinesCase{"NonCodePageCharacter", {}, "漢\n", "Err ? parentheses\n", 1},
        LinesCase{"InvalidUtf8", {}, "1\xFF\n", "Err ?\n", 1},
        LinesCase{"NulByte", {}, std::string("1\0" "2\n", 4), std::string("Err \0\n", 6), 1},
        LinesCase{"SwapCommas", {"--swap", "--display", "nu", "--digits", "2"}, "1234.5\n",
                  "1.234,50\n", 0},
        LinesCase{"HexDigits", {"--display", "fx", "--digits", "$A"}, "1/4\n",
                  "0.2500000000\n", 0},
        LinesCase{"InvalidDigitsCountFromTheNextEnter", {"--display", "fx", "--digits", "1X"},
                  "1/4\n1/4\n", "0.2500\n0.3\n", 0}),
    CaseName<LinesCase>);

TEST(CliLimits, InputLongerThan250CharactersIsRefused) {
  std::string ok = "1";
  while (ok.size() < 250) ok += "+0";
  ok.resize(250);
  if (ok.back() == '+') ok.back() = '1';
  const std::string tooLong = ok + "0";
  const CliRun r = RunCli({}, ok + "\n" + tooLong + "\n");
  EXPECT_EQ(r.out, "2\nErr input longer than 250 characters\n");  // 1+0+...+0+1
  EXPECT_EQ(r.exitCode, 1);
  const CliRun json = RunCli({"--json", tooLong});
  EXPECT_NE(json.out.find("\"status\":null"), std::string::npos);
  EXPECT_NE(json.out.find("\"error\":\"input longer than 250 characters\""), std::string::npos);
}

TEST(CliLimits, HugeLineIsRefusedWithoutHoldingIt) {
  const CliRun r = RunCli({}, std::string(10 * 1024 * 1024, '1') + "\n2\n");
  EXPECT_EQ(r.out, "Err input longer than 250 characters\n2\n");
  EXPECT_EQ(r.exitCode, 1);
}

TEST(CliLimits, StreamsAHundredMegabytesInBoundedMemory) {
  // 100-byte lines whose comment is never lexed: a million results, a line each.
  const std::string line = "123456789*987654321+1;" + std::string(77, 'x') + "\n";
  std::string block;
  for (int i = 0; i < 1000; ++i) block += line;
  const std::size_t blocks = 1000, lines = blocks * 1000;  // 100 MB in all
  const CliRun r = RunCli({}, block, false, blocks);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), lines);
  EXPECT_EQ(r.out.substr(0, 21), "121932631112635270\n12");
#ifndef VELKARO_SANITIZED
  EXPECT_GT(r.peakKiB, 0) << "no memory reading";
  EXPECT_LT(r.peakKiB, 8 * 1024) << "memory grew with the input";
#endif
}

TEST(CliLimits, ClosedOutputIsAnErrorNotACrash) {
  const CliRun r = RunCli({}, "1\n2\n", /*closeOutput=*/true);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

struct UsageCase {
  std::string name;
  std::vector<std::string> args;
};

class CliUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ErrorsExitWithTwo) {
  const CliRun r = RunCli(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("velkaro2-cli: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    testing::Values(UsageCase{"UnknownOption", {"--frobnicate"}},
                    UsageCase{"MissingValue", {"--digits"}},
                    UsageCase{"UnknownDisplay", {"--display", "hex", "1"}},
                    UsageCase{"OrderOutOfRange", {"--negative-currency-order", "16", "1"}},
                    UsageCase{"SeparatorTooLong", {"--decimal-separator", "ab", "1"}},
                    UsageCase{"EqualSeparators",
                              {"--decimal-separator", ",", "--thousands-separator", ",", "1"}},
                    UsageCase{"UnknownLocale", {"--locale", "xx_YY.nothing", "1"}}),
    CaseName<UsageCase>);

TEST(CliUsage, HelpExplainsAndSucceeds) {
  const CliRun r = RunCli({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word : {"Usage:", "--json", "--rad", "--display", "--digits", "--swap",
                           "--locale", "--currency-order", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(CliUsage, ArgumentsAfterDoubleDashAreExpressions) {
  const CliRun r = RunCli({"--", "--2", "-2"});
  EXPECT_EQ(r.out, "Err parentheses\n-2\n");
}

// What the window shows for the display modes, with the two sets of settings used throughout.
struct ShowCase {
  std::string name;
  std::string value;
  std::string digits;
  std::vector<std::string> lines;  // "--", "ex", "fx", "nu", "cu"
};

class CliShows : public testing::TestWithParam<ShowCase> {};

TEST_P(CliShows, WhatTheWindowShows) {
  const ShowCase& c = GetParam();
  const std::vector<std::string> settings =
      c.name.starts_with("German") ? kGermanSettings : kUsSettings;
  const char* modes[] = {"--", "ex", "fx", "nu", "cu"};
  for (int mode = 0; mode < 5; ++mode) {
    const CliRun r = RunCli(With(settings, {"--display", modes[mode], "--digits", c.digits, c.value}));
    EXPECT_EQ(r.out, c.lines[mode] + "\n") << modes[mode];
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
  EXPECT_EQ(r.out, "-1.234,50 €\n");
}

}  // namespace

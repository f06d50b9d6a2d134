// Lines of input for velkaro2-cli, to compare the results of two builds: random expressions
// from a seed (the same lines on every machine and compiler), or the string literals of C++
// test sources (the expressions of the engine's test tables). Output is UTF-8, a line each.
//   expression_generator --seed N --count N
//   expression_generator --literals FILE...
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// SplitMix64: fully specified, unlike the standard library's distributions, so a seed gives
// the same expressions wherever the generator is built.
class Random {
 public:
  explicit Random(std::uint64_t seed) : State(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  std::uint64_t State;
};

// clang-format off
constexpr std::string_view kFunctions[] = {
  "SQRT", "ABS",  "SIGN", "PLUS", "INT",  "FRAC", "ROUND", "RNDG", "RND2",
  "RND3", "SQR",  "EXP",  "GOL",  "LN",   "LOG",  "SIN",   "COS",  "TAN",
  "ASIN", "ACOS", "ATAN", "ARC",  "DEG",  "SINH", "COSH",  "TANH", "REG",
};
constexpr std::string_view kOperators[] = {
  "+",    "-",    "*",    "/",    "^",    "+",    "-",     "*",    "/",   // the common ones twice
  " AND ", " OR ", " MOD ", " RMOD ", " PAR ", " QAR ", " DIAG ", " PHI ", " REAL ", " IMAG ",
  "%",    ">",    "<",    "\\",   "#",    "|",    "è",     "é",
};
constexpr std::string_view kConstants[] = {
  "PI",  "RT2", "RT3", "BEF", "LUF", "DEM", "ESP", "FRF", "IEP", "ITL", "NLG", "ATS", "PTK",
  "FIM", "$",   "¼",   "½",
};
// Arguments where rounding is hardest or the range ends: near multiples of pi/2 (radians) and
// of 90 (degrees), near 2^63, the edges of e^x, tiny and huge values, denormals.
constexpr std::string_view kHardArguments[] = {
  "3.14159265358979323846",  "1.57079632679489661923",   "6.28318530717958647693",
  "4.71238898038468985769",  "355",                      "103993",
  "90",                      "180",                      "270",
  "360",                     "1E18",                     "9223372036854775807",
  "9223372036854775808",     "9.2233720368547758E18",    "1.8446744073709551615E19",
  "11356.5234062941439",     "11356.5234062941440",      "-11355.137111933024",
  "-11399.4985314888606",    "-11400",                   "1E-4951",
  "3.6451995318824746E-4951","1.18973149535723176502E4932", "1E4932",
  "1E-20",                   "0.5",                      "1",
  "0",                       "2",                        "10",
  "0.1",                     "1E300",                    "2.71828182845904523536",
};
// Whole expressions that fault or end in an error: each must fail the same way everywhere.
constexpr std::string_view kFaults[] = {
  "1/0",       "0/0",        "EXP(100000)", "10^5000",   "2^16384",   "(-2)^16385",
  "1E4932*10", "1E-4951/3",  "LN(0)",       "LN(-1)",    "SQRT(-1)",  "ASIN(2)",
  "ACOS(-1.5)","TAN(90)",    "0^0",         "0^-1",      "(-8)^(1/3)","1E5000",
  "INT(1E10)", "SQR(1E2401)","GOL(5000)",   "SINH(12000)","COSH(-12000)","EXP(-100000)",
  "1E99999",   "9^9^9",      "(1",          "1)",        "1+",        "*2",
  "B3",        "A1:C4",      "12°75'",      "XYZ",       "1..2",      "@",
};
// clang-format on

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : Rng(seed) {}

  std::string Line() {
    std::string line;
    if (Rng.OneIn(40)) {
      line = Rng.Pick(kFaults);
    } else {
      Expression(line, 0);
    }
    if (Rng.OneIn(25)) line += Rng.OneIn(2) ? ";a comment" : "; 1/0 (" + Number() + ")";
    if (Rng.OneIn(6)) Lowercase(line);
    return line;
  }

 private:
  Random Rng;

  void Blank(std::string& out) {
    if (Rng.OneIn(5)) out += ' ';
  }

  void Expression(std::string& out, int depth) {
    const int terms = 1 + Rng.Below(depth == 0 ? 3 : 2);
    for (int i = 0; i < terms; ++i) {
      if (i > 0) {
        Blank(out);
        std::string_view op = Rng.Pick(kOperators);
        while (depth > 0 && (op == ">" || op == "<")) op = Rng.Pick(kOperators);  // top level only
        out += op;
        Blank(out);
      }
      Term(out, depth);
    }
  }

  void Term(std::string& out, int depth) {
    if (Rng.OneIn(6)) out += '-';
    const int choice = Rng.Below(depth >= 3 ? 4 : 10);
    if (choice < 3) {
      out += Number();
    } else if (choice < 4) {
      out += Rng.Pick(kConstants);
    } else if (choice < 8) {
      out += Rng.Pick(kFunctions);
      Blank(out);
      out += '(';
      if (Rng.OneIn(3)) {
        if (Rng.OneIn(4)) out += '-';
        out += Rng.Pick(kHardArguments);
      } else {
        Expression(out, depth + 1);
      }
      out += ')';
    } else {
      out += '(';
      Expression(out, depth + 1);
      out += ')';
    }
    if (Rng.OneIn(20)) out += "²";
  }

  std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Rng.Below(10));
    return digits;
  }

  // Every shape the literal reader knows: whole, with a point or comma, long (beyond the 19
  // digits of the quick way), with an exponent near the ends of the range, and angles.
  std::string Number() {
    switch (Rng.Below(10)) {
      case 0: return Digits(1);
      case 1: return Digits(1 + Rng.Below(4));
      case 2:
        return Digits(1 + Rng.Below(3)) + (Rng.OneIn(3) ? "," : ".") + Digits(1 + Rng.Below(4));
      case 3: return Digits(1 + Rng.Below(30)) + "." + Digits(Rng.Below(30));
      case 4: return "0." + std::string(Rng.Below(8), '0') + Digits(1 + Rng.Below(25));
      case 5: {
        std::string exponent = std::to_string(Rng.OneIn(3) ? Rng.Below(5000) : Rng.Below(40));
        const char* sign = Rng.OneIn(2) ? "-" : (Rng.OneIn(2) ? "+" : "");
        return Digits(1 + Rng.Below(3)) + "." + Digits(Rng.Below(20)) + "E" + sign + exponent;
      }
      case 6: return std::to_string(Rng.Below(360)) + "°";
      case 7: {
        std::string angle = std::to_string(Rng.Below(400)) + "°" + std::to_string(Rng.Below(61));
        if (Rng.OneIn(2)) return angle + "'";
        return angle + "'" + std::to_string(Rng.Below(61)) + "\"";
      }
      case 8: return Digits(1 + Rng.Below(2)) + "." + Digits(1 + Rng.Below(3)) + "°";
      default: return std::string(Rng.Pick(kHardArguments));
    }
  }

  static void Lowercase(std::string& text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
};

// The Windows-1252 characters of 0x80..0x9F as Unicode; 0 where the code page has none.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The engine's tests hand it Windows-1252 bytes; velkaro2-cli reads UTF-8 and converts back.
bool AppendAsUtf8(std::string_view cp1252, std::string& out) {
  for (const unsigned char byte : cp1252) {
    char32_t c = byte;
    if (byte < 0x20 || byte == 0x7F) return false;  // a line cannot carry it
    if (byte >= 0x80 && byte < 0xA0 && (c = kCp1252High[byte - 0x80]) == 0) return false;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

// The string literals of a C++ source, escapes undone, comments and character literals passed
// over. Raw strings are rare in the tests and taken as their text between the quotes.
std::vector<std::string> StringLiterals(std::string_view source) {
  std::vector<std::string> literals;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source.substr(i, 2) == "//") {
      i = source.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (source.substr(i, 2) == "/*") {
      i = source.find("*/", i + 2);
      if (i == std::string_view::npos) break;
      ++i;
    } else if (source[i] == '\'') {
      for (++i; i < source.size() && source[i] != '\''; ++i)
        if (source[i] == '\\') ++i;
    } else if (source[i] == '"') {
      std::string text;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] != '\\' || i + 1 >= source.size()) {
          text += source[i];
          continue;
        }
        const char escaped = source[++i];
        if (escaped == 'x' || (escaped >= '0' && escaped <= '7')) {
          const int base = escaped == 'x' ? 16 : 8;
          const std::size_t first = escaped == 'x' ? i + 1 : i;
          std::size_t last = first;
          while (last < source.size() && last - first < (base == 8 ? 3u : 2u) &&
                 std::isxdigit(static_cast<unsigned char>(source[last])) &&
                 (base == 16 || source[last] <= '7'))
            ++last;
          unsigned value = 0;
          std::from_chars(source.data() + first, source.data() + last, value, base);
          text += static_cast<char>(value);
          i = last - 1;
        } else {
          constexpr std::string_view kFrom = "ntr0", kTo = "\n\t\r";
          const std::size_t k = kFrom.find(escaped);
          text += k == std::string_view::npos ? escaped : (k < kTo.size() ? kTo[k] : '\0');
        }
      }
      literals.push_back(std::move(text));
    }
  }
  return literals;
}

int Usage() {
  std::fputs("usage: expression_generator --seed N --count N | --literals FILE...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string out;
  if (args.size() >= 2 && args[0] == "--literals") {
    for (std::string_view path : std::span(args).subspan(1)) {
      std::ifstream file{std::string(path), std::ios::binary};
      if (!file) {
        std::fprintf(stderr, "expression_generator: cannot read %s\n", std::string(path).c_str());
        return 1;
      }
      const std::string source{std::istreambuf_iterator<char>(file), {}};
      for (const std::string& literal : StringLiterals(source)) {
        std::string line;
        if (!literal.empty() && AppendAsUtf8(literal, line)) out += line + '\n';
      }
    }
  } else if (args.size() == 4 && args[0] == "--seed" && args[2] == "--count") {
    std::uint64_t seed = 0, count = 0;
    for (auto [text, value] : {std::pair{args[1], &seed}, std::pair{args[3], &count}}) {
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
      if (error != std::errc() || end != text.data() + text.size()) return Usage();
    }
    Generator generator(seed);
    for (std::uint64_t i = 0; i < count; ++i) out += generator.Line() + '\n';
  } else {
    return Usage();
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The CSV reader on its own: records and fields at a separator or at none, RFC 4180 quoting,
// padding, the field limit, the facts of the records' shape, malformed quotes with their line,
// and the same fields whatever the pieces the bytes come in.
#include "cli/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/case_name.h"

namespace {

// Every field as "row.index=text" (a present field) or "row.index" (an empty one), and "+" for
// one beyond the field limit, "," for one holding a comma outside quotes.
class FieldList final : public CsvFieldSink {
 public:
  void Field(const CsvField& field) override {
    if (!Fields.empty()) Fields += ' ';
    Fields += std::to_string(field.Row) + '.' + std::to_string(field.Index);
    if (field.Present) Fields += '=' + std::string(field.Text);
    if (field.Overflow) Fields += '+';
    if (field.UnquotedComma) Fields += ',';
  }
  std::string Fields;
};

struct ReaderCase {
  const char* Name;
  const char* Bytes;
  char Separator;      // 0: one field a line
  const char* Fields;  // as FieldList writes them
  bool Consistent;
  const char* Error = "";
};

// clang-format off
const ReaderCase kReaderCases[] = {
  {"Comma",            "1,2\n3,4\n",          ',',  "1.0=1 1.1=2 2.0=3 2.1=4",                true},
  {"CrLfAndLoneCr",    "1,2\r\n3,4\r5,6",     ',',  "1.0=1 1.1=2 2.0=3 2.1=4 3.0=5 3.1=6",    true},
  {"BlankLinesCount",  "1\n\n\n2\n",          ',',  "1.0=1 4.0=2",                            true},
  {"EmptyFields",      ",2,\n",               ',',  "1.0 1.1=2 1.2",                          true},
  {"Padding",          " \t1 ,  a b\t\n",     ',',  "1.0=1 1.1=a b",                          true},
  {"Ragged",           "1;2;3\n4\n",          ';',  "1.0=1 1.1=2 1.2=3 2.0=4",                false},
  {"CommaNotedOutside","1,5;\"2,5\"\n",       ';',  "1.0=1,5, 1.1=2,5",                       true},
  {"NoSeparator",      "a,b;c\n",             0,    "1.0=a,b;c,",                             true},
  {"QuotedSeparator",  "\"a,b\",c\n",         ',',  "1.0=a,b 1.1=c",                          true},
  {"QuotedQuote",      "\"say \"\"hi\"\"\"\n", ',', "1.0=say \"hi\"",                          true},
  {"QuotedLineEnd",    "\"x\r\ny\",2\n",      ',',  "1.0=x\r\ny 1.1=2",                       true},
  {"QuotedPaddingKept","\"  a  \"\n",         ',',  "1.0=a",                                  true},
  {"NoLastLineEnd",    "1,2",                 ',',  "1.0=1 1.1=2",                            true},
  {"NeverClosed",      "1,\"abc\n2,3\n",      ',',  "1.0=1",                                  true,
                       "a quoted field opened on line 1 never ends"},
  {"TextAfterQuote",   "\"a\nb\nc\"x\n",      ',',  "",                                       true,
                       "text after the closing quote of a field on line 3"},
};
// clang-format on

class CsvReaders : public testing::TestWithParam<ReaderCase> {};

TEST_P(CsvReaders, SplitRecordsAndFieldsWholeAndInPieces) {
  const ReaderCase& c = GetParam();
  for (const bool byByte : {false, true}) {
    FieldList fields;
    CsvReader reader(c.Separator, fields);
    const std::string_view bytes = c.Bytes;
    if (byByte) {
      for (const char byte : bytes) reader.Feed(std::string_view(&byte, 1));
    } else {
      reader.Feed(bytes);
    }
    reader.End();
    EXPECT_EQ(fields.Fields, c.Fields) << (byByte ? "byte by byte" : "whole");
    EXPECT_EQ(reader.Error, c.Error);
    if (!reader.Failed()) {
      EXPECT_EQ(reader.Consistent(), c.Consistent);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvReaders, testing::ValuesIn(kReaderCases),
                         CaseName<ReaderCase>);

// A field keeps its first kCellFieldLimit bytes; padding after them is no overflow, text is.
TEST(CsvReaderLimits, PaddingBeyondTheLimitIsNoOverflowButTextIs) {
  const std::string kept(kCellFieldLimit, '7');
  FieldList padded, longer;
  CsvReader paddedReader(',', padded), longerReader(',', longer);
  paddedReader.Feed(kept + "   \t,1\n");
  longerReader.Feed(kept + "  8,1\n");
  paddedReader.End();
  longerReader.End();
  EXPECT_EQ(padded.Fields, "1.0=" + kept + " 1.1=1");
  EXPECT_EQ(longer.Fields, "1.0=" + kept + "+ 1.1=1");
}

// What the choice of the separator asks of a reading besides its fields.
TEST(CsvReaderShape, CountsSeparatorsQuotedFieldsAndStrayQuotes) {
  FieldList fields;
  CsvReader reader(';', fields);
  reader.Feed("\"a\";b\"c;d\n1;2;3\n");
  reader.End();
  EXPECT_EQ(reader.Separators, 4u);
  EXPECT_EQ(reader.QuotedInRows, 1u);
  EXPECT_EQ(reader.StrayQuotes, 1u);
  EXPECT_EQ(reader.MinFields, 3u);
  EXPECT_EQ(reader.MaxFields, 3u);
}

TEST(CsvReaderShown, KeepsWholeUtf8Characters) {
  EXPECT_EQ(ShownLength("short"), 5u);
  EXPECT_EQ(ShownLength(std::string(kCellTextShown + 5, 'x')), kCellTextShown);
  // 39 bytes, then a two-byte character across the 40th byte: it is left out whole.
  EXPECT_EQ(ShownLength(std::string(kCellTextShown - 1, 'x') + "\xC3\xA9" "y"),
            kCellTextShown - 1);
}

}  // namespace

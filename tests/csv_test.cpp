// Tests of the CSV reader: the tables of a generated data base read from the CSV written from
// it, in pieces on threads; the header row, the separators, quoting, and the faults with their
// lines.
#include "csv.h"
#include "generator.h"
#include "load.h"
#include "papercsv.h"
#include "reference.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using namespace std::string_literals;

namespace {

// Reads text as CSV in pieces of about pieceBytes on threads threads into Loaded().
Error ReadCsvText(const std::string &text, int threads, uint64_t pieceBytes,
                  uint64_t *windows1252 = nullptr)
{
    FILE *f = FileOf(text);
    EXPECT_NE(f, nullptr);
    if (f == nullptr)
        return Error{};
    Origin origin;
    Error e = ReadCsvInPieces(f, threads, pieceBytes, Loaded(), &origin);
    if (windows1252 != nullptr)
        *windows1252 = origin.told.empty() ? 0 : origin.told[0].line;
    fclose(f);
    return e;
}

const DataBase &LoadCsv(const std::string &text)
{
    // One thread and a piece one byte longer than the text, so the text is not divided; the added
    // byte also keeps the piece size above zero for an empty text.
    Error e = ReadCsvText(text, 1, text.size() + 1);
    EXPECT_FALSE(Failed(e)) << ReasonOf(e);
    return Loaded();
}

// Pieces of a few bytes, so that quoted stretches and rows cross piece boundaries everywhere,
// and pieces of some size. Generated data bases, of a megabyte, take larger pieces.
const std::vector<uint64_t> kSizes = {kPiecePerThread, 1, 7, 61, 997};
// 4093 and 65537 lie just beside 4096 and 65536, so the piece boundaries drift against blocks of
// those sizes instead of falling on the same places.
const std::vector<uint64_t> kLargeSizes = {kPiecePerThread, 4093, 65537};

std::string Generated(long records)
{
    return GenerateDataBase(5, records, kZones);
}

// The CSV written from a generated data base gives the tables of the data base itself.
TEST(Csv, GeneratedDataBaseReadsAsItsCsv)
{
    std::string db = Generated(20000);
    const DataBase &tables = Load(db);
    // The snapshot comes before the first CSV read because tables is a reference, and ReadCsvText
    // fills the shared tables.
    Reference expected = Snapshot(tables);
    ASSERT_EQ(NDBread(tables), 20000);
    std::string csv = CsvOf(db);
    // ASSERT_FALSE returns from the lambda alone: after a refused read, the tables of that split
    // are not compared.
    OnEverySplit(csv.size(), kLargeSizes, [&](int threads, uint64_t bytes) {
        ASSERT_FALSE(Failed(ReadCsvText(csv, threads, bytes)));
        ExpectTablesMatch(tables, expected);
    });
}

// Splits a CSV row of plain values at its commas.
std::vector<std::string> CellsOf(const std::string &row)
{
    // Starting with one empty cell keeps back() valid from the first character and gives an empty
    // row one cell. "a,,b" becomes "a", "" and "b". Quotes are not understood, so the row must
    // hold none.
    std::vector<std::string> cells(1);
    for (char ch : row)
        if (ch == ',')
            cells.emplace_back();
        else
            cells.back() += ch;
    return cells;
}

// The same CSV as Excel in a European locale might write it, with what a user adds: a byte
// order mark, semicolons, CR LF, the columns in reverse order under names in another case,
// a title column holding separators, quotes and line breaks, values quoted or with blanks
// around them, and empty rows.
std::string Spreadsheet(const std::string &csv)
{
    std::string out = "\xEF\xBB\xBF"
                      "Title;PCMEMBER;accepted;Field;region;country;author;"
                      "confidence;score; Paper \r\n";
    // Starts after the header row, since the header written above replaces it.
    size_t at = csv.find('\n') + 1;
    for (int r = 0; at < csv.size(); r++) {
        size_t end = csv.find('\n', at);
        std::vector<std::string> cells = CellsOf(csv.substr(at, end - at));
        // Each row, the last one too, must end with a line feed: without one, find gives npos, and
        // npos + 1 wraps to 0, which would start the walk over from the header.
        at = end + 1;
        // Rows 0, 3, 6 and so on get a quoted title with doubled quotes, a semicolon and a CR LF;
        // the others get an empty title, which is legal as no table needs that column.
        out += r % 3 == 0 ? "\"A \"\"title\"\"; part " + std::to_string(r) + "\r\nand more\"" : "";
        // Counts down from the last cell to the first, to match the reversed names of the header.
        for (int k = static_cast<int>(cells.size()); k-- > 0;) {
            const std::string &value = cells[static_cast<size_t>(k)];
            out += ";";
            // Quoting goes before blanks where both would apply. In row 7, cells 2 and 7 are
            // quoted, as 7 % 5 is 2; cells 0 and 7 match 7 % 7, but 7 is quoted already, so cell 0
            // alone gets blanks.
            out += r % 5 == k % 5   ? "\"" + value + "\""
                   : r % 7 == k % 7 ? "  " + value + " "
                                    : value;
        }
        // Row 0 and each eleventh after it are followed by a row of separators alone and a row of
        // nothing; both have to be skipped, or they would be refused for missing values.
        out += r % 11 == 0 ? "\r\n;;;;\r\n\r\n" : "\r\n";
    }
    return out;
}

TEST(Csv, SpreadsheetExportReadsAsTheDataBase)
{
    std::string db = Generated(3000);
    const DataBase &tables = Load(db);
    Reference expected = Snapshot(tables);
    std::string csv = Spreadsheet(CsvOf(db));
    // Makes sure that the hard part is in the text before its reading proves anything: row 3 has a
    // title, as 3 % 3 is 0, with its doubled quotes, line break and closing separator.
    ASSERT_NE(csv.find("\"A \"\"title\"\"; part 3\r\nand more\";"), std::string::npos);
    OnEverySplit(csv.size(), kLargeSizes, [&](int threads, uint64_t bytes) {
        ASSERT_FALSE(Failed(ReadCsvText(csv, threads, bytes)));
        ExpectTablesMatch(tables, expected);
    });
}

// Ends with a line feed, which the cases that need a header without a line end cut off with
// substr.
const std::string kHeader =
    "paper,score,confidence,author,country,region,field,accepted,pcmember\n";

// A CSV text, and the values that the reader gives one of its columns, header word first; for
// a text read as Windows-1252, the line of its first byte that is not UTF-8.
struct Values {
    // Also becomes the name of the test, so it has to be unique in the suite and made of letters,
    // digits and underscores.
    const char *name;
    std::string csv;
    int column;
    // The distinct values in the order in which the rows first hold them, whatever thread read
    // them.
    std::vector<std::string> values;
    // Data rows alone: neither the header nor skipped empty rows count.
    int records;
    // 0 stands for a text that was UTF-8 throughout and was not converted.
    uint64_t windows1252 = 0;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of Values;
// without it, a failure would print the bytes of the struct.
void PrintTo(const Values &v, std::ostream *os)
{
    *os << v.name;
}

class CsvValues : public testing::TestWithParam<Values> {};

TEST_P(CsvValues, AsRead)
{
    const Values &v = GetParam();
    const DataBase &tables = Loaded();
    // The same lists are expected on every split, so the index of a value must not depend on which
    // thread comes to it first.
    OnEverySplit(v.csv.size(), kSizes, [&](int threads, uint64_t bytes) {
        // A value that no case expects, so that a reader that leaves the number unset fails, also
        // where 0 is right.
        uint64_t windows1252 = 1234;
        ASSERT_FALSE(Failed(ReadCsvText(v.csv, threads, bytes, &windows1252)));
        EXPECT_EQ(tables.NB[v.column], v.values);
        EXPECT_EQ(NDBread(tables), v.records);
        EXPECT_EQ(windows1252, v.windows1252);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvValues,
    testing::Values(
        Values{"QuotesHoldSeparatorsQuotesAndLineBreaks",
               kHeader + "p,1,2,\"a,b\",C,R,F,No,No\np,1,2,\"say \"\"hi\"\"\",C,R,F,No,No\n"
                         "p,1,2,\"two\nlines\",C,R,F,No,No\np,1,2,\"\"\"\",C,R,F,No,No\n",
               kAuthor,
               {"author", "a,b", "say \"hi\"", "two\nlines", "\""},
               4},
        Values{"CrLfInsideQuotesIsALineEnd",
               kHeader + "p,1,2,\"two\r\nlines\",C,R,F,No,No\r\np,1,2,a\rb,C,R,F,No,No\r\n",
               kAuthor,
               {"author", "two\nlines", "a\rb"},
               2},
        Values{"AQuoteOpensAStretchWhereverItStands",
               kHeader + "p,1,2,ab\"c,d\"e,C,R,F,No,No\np,1,2,\"ab\"cd,C,R,F,No,No\n",
               kAuthor,
               {"author", "abc,de", "abcd"},
               2},
        Values{"BlanksAroundAValueAreDropped",
               kHeader + "p,1,2,  \"x y\"  ,C,R,F,No,No\np,1,2,\" x y \",C,R,F,No,No\n"
                         "p,1,2,\tx  y\t,C,R,F,No,No\n",
               kAuthor,
               {"author", "x y", "x  y"},
               3},
        Values{"NoComments",
               kHeader + "p,1,2,%x,C,R,F,No,No\np,1,2,// y,C,R,F,No,No\n",
               kAuthor,
               {"author", "%x", "// y"},
               2},
        Values{"HeaderWordIsTheName",
               kHeader + "p,1,2,author,C,R,F,No,No\np,1,2,Author,C,R,F,No,No\n",
               kAuthor,
               {"author", "Author"},
               2},
        Values{"EmptyRowsAreSkipped",
               "\n , ,\n" + kHeader + "\n,,,,,,,,\n   \np,1,2,a1,C,R,F,No,No\n\"\",\"  \"\n\n",
               kAuthor,
               {"author", "a1"},
               1},
        Values{"CarriageReturnsAloneEndLines",
               "paper,score,confidence,author,country,region,field,accepted,pcmember\r"
               "p,1,2,\"two\rlines\",C,R,F,No,No\rp,1,2,\"a\r\nb\",C,R,F,No,No\r\r"
               "p,1,2,a\nb,C,R,F,No,No",
               kAuthor,
               {"author", "two\nlines", "a\nb"},
               3},
        Values{"SeparatorLineNamesTheSeparator",
               "sep=|\npaper|score|confidence|author|country|region|field|accepted|pcmember|a,b,c\n"
               "p|1|2|a1, a2|C|R|F|No|No|x\n",
               kAuthor,
               {"author", "a1, a2"},
               1},
        Values{"SeparatorLineEndedByACarriageReturn",
               "\xEF\xBB\xBFsep=;\rpaper;score;confidence;author;country;region;field;accepted;"
               "pcmember\rp;6,5;2;a1;C;R;F;No;No\rsep=;1;2;a2;C;R;F;No;No\r",
               kScore,
               {"score", "6,5", "1"},
               2},
        Values{"Windows1252IsConvertedToUtf8",
               kHeader +
                   "p,1,2,Jos\xE9,C,R,F,No,No\np,1,2,\x80\x81\x8D\x8F\x90\x92\x9D\x9F\xA0\xFF,"
                   "C,R,F,No,No\np,1,2,a\xC3\xA9,C,R,F,No,No\n",
               kAuthor,
               {"author", "Jos\u00E9",
                "\u20AC\u0081\u008D\u008F\u0090\u2019\u009D\u0178\u00A0\u00FF", "a\u00C3\u00A9"},
               3,
               2},
        Values{"Utf8StaysAsItIs",
               kHeader + "p,1,2,Jos\u00E9,C,R,F,No,No\np,1,2,\u20AC\U0001F600,C,R,F,No,No\n",
               kAuthor,
               {"author", "Jos\u00E9", "\u20AC\U0001F600"},
               2},
        Values{"Windows1252WithCarriageReturnsAndTheFirstByteLate",
               "paper,score,confidence,author,country,region,field,accepted,pcmember,title\r"
               "p,1,2,a\u00E9,C,R,F,No,No,\"x\ry\"\rp,1,2,b,C,R,F,No,No,t\r"
               "p,1,2,c,C,R,F,No,No,Th\xE9orie\r",
               kAuthor,
               {"author", "a\u00C3\u00A9", "b", "c"},
               3,
               5},
        Values{"Windows1252InTheHeaderRowAlone",
               "\r\npaper,score,confidence,author,country,region,field,accepted,pcmember,Ann\xE9"
               "e\r\n"
               "p,1,2,a\u00E9,C,R,F,No,No\r\n",
               kAuthor,
               {"author", "a\u00C3\u00A9"},
               1,
               2},
        Values{"LastRowWithoutLineEnd",
               kHeader + "p,1,2,a1,C,R,F,No,No\np,1,2,a2,C,R,F,No,Yes",
               kAuthor,
               {"author", "a1", "a2"},
               2},
        Values{"HeaderRowAloneWithoutLineEnd",
               kHeader.substr(0, kHeader.size() - 1),
               kAuthor,
               {"author"},
               0},
        Values{"HeaderRowAloneAfterAByteOrderMark",
               "\xEF\xBB\xBF" + kHeader.substr(0, kHeader.size() - 1),
               kAuthor,
               {"author"},
               0},
        Values{"ByteOrderMarkOnlyAtTheStart",
               "\xEF\xBB\xBF" + kHeader +
                   "p,1,2,\xEF\xBB\xBF"
                   "a1,C,R,F,No,No\n",
               kAuthor,
               {"author", "\xEF\xBB\xBF"
                          "a1"},
               1},
        Values{"NulIsData", kHeader + "p,1,2,a\0b,C,R,F,No,No\n"s, kAuthor, {"author", "a\0b"s}, 1},
        Values{"SemicolonsWithDecimalCommas",
               "paper;score;confidence;author;country;region;field;accepted;pcmember\n"
               "p;6,5;0,8;a;C;R;F;No;No\n",
               kScore,
               {"score", "6,5"},
               1},
        Values{"TabsWithCommasInAName",
               "paper\tscore\tconfidence\tauthor\tcountry\tregion\tfield\taccepted\tpcmember\t"
               "title, short, long\n"
               "p\t1\t2\ta1, a2\tC\tR\tF\tNo\tNo\tt, u\n",
               kAuthor,
               {"author", "a1, a2"},
               1},
        Values{
            "SeparatorsInQuotedNamesDoNotCount",
            "\"paper;\",score;,\"a;b;c;d;e;f;g;h;i;j;k;l\",paper,score,confidence,author,country,"
            "region,field,accepted,pcmember\n"
            "x;,1;,z,p,1,2,a1,C,R,F,No,No\n",
            kPaper,
            {"paper", "p"},
            1},
        Values{"FirstColumnOfANameCountsAndOthersAreIgnored",
               "author,paper,score,confidence,Author,country,region,field,accepted,pcmember,x\n"
               "a1,p,1,2,a2,C,R,F,No,No,extra,cells,beyond\n"
               "a3,p,1,2,,C,R,F,No,No\n",
               kAuthor,
               {"author", "a1", "a3"},
               2}),
    [](const testing::TestParamInfo<Values> &info) { return info.param.name; });

// Yes and No keep their indices, and the outcome of a spelling other than those is a value.
TEST(Csv, AcceptedAndMemberHoldNoAndYesFirst)
{
    // Yes is read before No, and the second column holds "yes" in lower case, so the order of
    // reading would give other indices than the ones expected here.
    const DataBase &tables = LoadCsv(kHeader + "p,1,2,a1,C,R,F,Yes,yes\np,1,2,a1,C,R,F,No,No\n");
    EXPECT_EQ(tables.NB[kAccepted], (std::vector<std::string>{"accepted", "No", "Yes"}));
    // "Yes" is in the list although no row has it in this column.
    EXPECT_EQ(tables.NB[kPcMember], (std::vector<std::string>{"pcmember", "No", "Yes", "yes"}));
    EXPECT_EQ(tables.DB[0][kAccepted], kYes);
    // The header word takes 0, No 1 and Yes 2, so the first other spelling gets 3.
    EXPECT_EQ(tables.DB[0][kPcMember], 3);
    EXPECT_EQ(tables.DB[1][kAccepted], kNo);
}

// A CSV text refused for its contents, with the line and the reason of its first fault.
struct Refused {
    const char *name;
    std::string csv;
    // Counted from 1. A row's fault is placed on the line where the row begins, even if the
    // missing cell would stand lower; an open quote is placed on the line where the quote stands.
    int64_t line;
    // Compared as a whole, so a change of wording in the reader has to be repeated here.
    std::string reason;
};

void PrintTo(const Refused &r, std::ostream *os)
{
    *os << r.name;
}

class CsvRefused : public testing::TestWithParam<Refused> {};

TEST_P(CsvRefused, AtItsFirstFault)
{
    const Refused &r = GetParam();
    OnEverySplit(r.csv.size(), kSizes, [&](int threads, uint64_t bytes) {
        Error fault = ReadCsvText(r.csv, threads, bytes);
        // No system call failed, so err stays 0 and the reason carries the message.
        EXPECT_EQ(fault.err, 0);
        EXPECT_EQ(fault.line, r.line);
        EXPECT_EQ(fault.reason, r.reason);
    });
}

// A faultless row of exactly one line: putting it before a fault moves the expected line down by
// one.
const std::string kRow = "p,1,2,a1,C,R,F,No,No\n";

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvRefused,
    testing::Values(
        Refused{"MissingColumn",
                "paper,score,confidence,author,country,field,accepted,pcmember\n" + kRow, 1,
                "no column 'region' (the first row has: paper, score, confidence, author, country, "
                "field, accepted, pcmember)"},
        Refused{"MissingColumnAfterEmptyRows",
                "\n,,\r\npaper,score,confidence,author,country,region,fields,accepted,pcmember\n",
                3,
                "no column 'field' (the first row has: paper, score, confidence, author, country, "
                "region, fields, accepted, pcmember)"},
        Refused{
            "QuotedNameWithSpacesInsideIsAnotherName",
            "paper,score,confidence,author,country,region,field,accepted,\"pc member\"\n", 1,
            "no column 'pcmember' (the first row has: paper, score, confidence, author, country, "
            "region, field, accepted, pc member)"},
        Refused{"FirstRowShownEscapedAndCut",
                "Paper ID;Ti\x1Btle;Aut\\hor;\xE2\x80\xAE"
                "x;\xC2\x9B;4;5;6;7;8;9;10\n",
                1,
                "no column 'paper' (the first row has: Paper ID, Ti\\x1Btle, Aut\\x5Chor, "
                "\\xE2\\x80\\xAEx, \\xC2\\x9B, 4, 5, 6, 7, 8, ...)"},
        Refused{"FirstRowOfWindows1252ShownAsUtf8", "\"Ann\xE9\"\t\x9B\t\x80\n", 1,
                "no column 'paper' (the first row has: Ann\u00E9, \u203A, \u20AC)"},
        Refused{"NoHeaderRow", "", 1, "no column 'paper'"},
        Refused{"SeparatorLineAlone", "sep=;", 1, "no column 'paper'"},
        Refused{
            "MissingColumnAfterASeparatorLine",
            "sep=;\r\npaper,score,confidence,author,country,region,field,accepted,pcmember\r\n", 2,
            "no column 'paper' (the first row has: paper,score,confidence,author,country,re...)"},
        Refused{"LinesEndedByCarriageReturnsAlone",
                "\r" + kHeader.substr(0, kHeader.size() - 1) +
                    "\rp,1,2,\"a\rb\",C,R,F,No,No\r"
                    "p,1,2,a2,C,R\r",
                5, "no value for 'accepted'"},
        Refused{"LinesCountACarriageReturnAloneAndCrLfOnce",
                kHeader + "p,1,2,a\rb,C,R,F,No,No\r\np,1,2,\"a\r\nb\",C,R,F,No,No\r\n"
                          "p,1,2,,C,R,F,No,No\r\n",
                6, "no value for 'author'"},
        Refused{"OnlyEmptyRows", "\r\n , \n\n", 1, "no column 'paper'"},
        Refused{"ShortRow", kHeader + kRow + "p,1,2,a2,C,R,F\n" + kRow, 3,
                "no value for 'accepted'"},
        Refused{"EmptyCellAfterALineBreakInQuotes",
                kHeader + "p,1,2,\"a\nb\nc\",C,R,F,No,No\n" + kRow + ",1,2,a3,C,R,F,No,No\n", 6,
                "no value for 'paper'"},
        Refused{"BlankAndQuotedEmptyCells", kHeader + "p,1,2,\"\",C,R,F,  ,No\n", 2,
                "no value for 'author'"},
        Refused{"FirstMissingInTheOrderOfTheFile",
                "pcmember,accepted,field,region,country,author,confidence,score,paper\n"
                "No,,F,R,C,,1,2,p\n",
                2, "no value for 'accepted'"},
        Refused{"RowBeginsOnItsFirstLine", kHeader + kRow + "p,\"1\n\",2,a\n", 3,
                "no value for 'accepted'"},
        Refused{"OpenQuoteInTheHeader", "paper,\"score,confidence\n" + kRow, 1, "no closing quote"},
        Refused{"OpenQuoteOnTheLineItOpens", kHeader + "p,\"1\n\",2,a1,C,R,F,No,\"No\n" + kRow, 3,
                "no closing quote"},
        Refused{"OpenQuoteWithQuotesInside", kHeader + kRow + "p,1,2,\"a\"\"b\n\"\"c\n", 3,
                "no closing quote"},
        Refused{"TheFirstFaultWins", kHeader + kRow + "p,1,2,a1\n" + kRow + "p\n\"", 3,
                "no value for 'accepted'"}),
    [](const testing::TestParamInfo<Refused> &info) { return info.param.name; });

// With the checks, every row with an empty paper, author or accepted cell after the refusing one
// is kept with its line, in the order of the file, whichever piece it falls in; a quote left
// open after them leaves the first one the refusal.
TEST(Csv, ChecksKeepEveryRowLackingAValue)
{
    std::string csv = kHeader + kRow + "p,1,2,,C,R,F,No,No\n" + "p,1,2,\"a\nb\",C,R,F,No,No\n" +
                      ",1,2,a,C,R,F,No,No\n" + kRow + "p,1,2,a,C,R,F\n" + kRow + "p,\"1\n";
    OnEverySplit(csv.size(), kSizes, [&](int threads, uint64_t bytes) {
        FILE *f = FileOf(csv);
        ASSERT_NE(f, nullptr);
        Origin origin;
        Error e = ReadCsvInPieces(f, threads, bytes, Loaded(), &origin);
        fclose(f);
        EXPECT_EQ(e.line, 3);
        EXPECT_EQ(e.reason, "no value for 'author'");
        ASSERT_EQ(origin.faults.size(), 2u);
        EXPECT_EQ(origin.faults[0].line, 6u);
        EXPECT_EQ(origin.faults[0].text, "no value for 'paper'");
        EXPECT_EQ(origin.faults[1].line, 8u);
        EXPECT_EQ(origin.faults[1].text, "no value for 'accepted'");
    });
}

// A folder of its own as the current directory while a test runs, with files written there.
class InFolder : public testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the X's, so TearDown finds the folder under folder_.
        ASSERT_NE(mkdtemp(folder_), nullptr);
        // With a null buffer, getcwd allocates the string itself, which TearDown frees. It has to
        // be called before chdir, or the way back is lost.
        previous_ = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(folder_), 0);
    }
    void TearDown() override
    {
        // The names are relative, so the files are removed while the folder is still the current
        // directory; rmdir below takes empty folders alone.
        for (const std::string &name : written_)
            remove(name.c_str());
        // CsvColumnsRefused makes this directory. In the other tests the call fails, and its
        // result is ignored.
        rmdir("dir.csv");
        // Later tests in the same process share the current directory, so it is restored before
        // the folder goes.
        EXPECT_EQ(chdir(previous_), 0);
        free(previous_);
        rmdir(folder_);
    }
    void Write(const std::string &name, const std::string &text)
    {
        // Binary mode, and a length taken from the string: CR, CR LF and NUL reach the file as the
        // test wrote them.
        FILE *f = fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        // Noted after the file was opened, so TearDown removes what was really created.
        written_.push_back(name);
    }

  private:
    // A writable array, not a pointer to a literal, as mkdtemp changes it in place; the six X's
    // must stay at the end.
    char folder_[32] = "/tmp/tallivox_csv_XXXXXX";
    char *previous_ = nullptr;
    std::vector<std::string> written_;
};

// The columns asked for, in their order, from a header with others around them, in another
// case and with blanks; empty rows are none, quoted line breaks stay in their cell, and each
// row's line is the one on which it begins.
TEST_F(InFolder, CsvColumnsByName)
{
    // The header is in mixed case with a blank before "last name". The last two rows lack a
    // country, once as an empty cell and once because the row ends early.
    Write("author.csv", "\xEF\xBB\xBF"
                        "submission #,First Name, last name ,email,country\r\n"
                        "1,Wei,Zhang,w@x,China\r\n"
                        "\r\n"
                        "2,\"Ann\nMarie\",Lee,,\r\n"
                        "3,Bo\r\n");
    CsvRows rows;
    // The order asked for differs from that of the file, so cells copied in file order would fail.
    Error e = ReadCsvColumns("author.csv", {"country", "submission #", "first name"}, rows);
    ASSERT_FALSE(Failed(e)) << ReasonOf(e);
    using Cells = std::vector<std::string>;
    // A missing cell comes back as an empty string here, while the reader of the nine columns
    // refuses such a row.
    EXPECT_EQ(rows.cells, (std::vector<Cells>{
                              {"China", "1", "Wei"}, {"", "2", "Ann\nMarie"}, {"", "3", "Bo"}}));
    EXPECT_EQ(rows.lines, (std::vector<uint64_t>{2, 4, 6}));
}

// An export that is not UTF-8 is read as Windows-1252, as paperdb.csv is, its cells converted;
// one that is UTF-8 is not.
TEST_F(InFolder, CsvColumnsOfWindows1252)
{
    Write("author.csv", "submission #,first name\r1,Ren\xC3\xA9\r2,Jos\xE9\r");
    Write("utf8.csv", "submission #,first name\r1,Ren\xC3\xA9\r");
    CsvRows rows;
    ASSERT_FALSE(Failed(ReadCsvColumns("author.csv", {"first name"}, rows)));
    using Cells = std::vector<std::string>;
    EXPECT_EQ(rows.cells, (std::vector<Cells>{{"Ren\u00C3\u00A9"}, {"Jos\u00E9"}}));
    EXPECT_EQ(rows.lines, (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(rows.windows1252, 3u);
    // The same rows object is passed again: the cells of the first file must be gone and
    // windows1252 back at 0.
    ASSERT_FALSE(Failed(ReadCsvColumns("utf8.csv", {"first name"}, rows)));
    EXPECT_EQ(rows.cells, (std::vector<Cells>{{"Ren\u00E9"}}));
    EXPECT_EQ(rows.windows1252, 0u);
}

// The lines of rows far into a file, which is read in chunks: rows of one and of three lines,
// and a line end at every chunk boundary alike.
TEST_F(InFolder, CsvColumnsLinesPastManyChunks)
{
    std::string text = "\xEF\xBB\xBF#,abstract\n";
    std::vector<uint64_t> expected;
    uint64_t line = 2;
    for (int r = 0; r < 20000; r++) {
        expected.push_back(line);
        bool tall = r % 7 == 3;
        text += std::to_string(r) + (tall ? ",\"a\nb\r\nc\"\n" : ",plain text of a row\n");
        line += tall ? 3 : 1;
    }
    Write("submission.csv", text);
    CsvRows rows;
    Error e = ReadCsvColumns("submission.csv", {"#"}, rows);
    ASSERT_FALSE(Failed(e)) << ReasonOf(e);
    EXPECT_EQ(rows.lines, expected);
    // The last row is checked too, so a read that stops early cannot pass on its lines alone.
    EXPECT_EQ(rows.cells.back(), std::vector<std::string>{"19999"});
}

// The failures name the file, with the line where there is one.
TEST_F(InFolder, CsvColumnsRefused)
{
    Write("author.csv", "submission #,first name\n1,Wei\n");
    Write("open.csv", "Person #,submission #\n1,1\n\"2\n");
    // FF FE is the byte order mark of little-endian UTF-16; the s suffix keeps the NUL that a
    // plain literal would lose.
    Write("wide.csv", "\xFF\xFEp\0"s);
    // On Linux a directory can be opened for reading, and the read then fails with EISDIR, unlike
    // missing.csv, which fails at the open.
    ASSERT_EQ(mkdir("dir.csv", 0700), 0);
    // A line of 0 means that the fault has no line. A fault of the contents has a reason and err
    // 0; a failed system call has its errno and no reason.
    struct Case {
        const char *file;
        int64_t line;
        int err;
        std::string reason;
    };
    for (const Case &c :
         {Case{"author.csv", 1, 0,
               "no column 'person #' (the first row has: submission #, first name)"},
          Case{"open.csv", 3, 0, "no closing quote"},
          Case{"wide.csv", 0, 0, "UTF-16 text; save it as UTF-8"},
          Case{"missing.csv", 0, ENOENT, ""}, Case{"dir.csv", 0, EISDIR, ""}}) {
        CsvRows rows;
        Error e = ReadCsvColumns(c.file, {"submission #", "person #"}, rows);
        // Compares the characters, since e.file is a C string and equal names may have different
        // addresses.
        EXPECT_STREQ(e.file, c.file);
        EXPECT_EQ(e.line, c.line) << c.file;
        EXPECT_EQ(e.err, c.err) << c.file;
        EXPECT_EQ(e.reason, c.reason) << c.file;
    }
}

} // namespace

// Tests of report line formatting: printf's layout, the "-" of a zero divisor, and averages.
#include "print.h"

#include "load.h"
#include "tables.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string Printed(std::string_view format, std::initializer_list<Val> args)
{
    return WrittenBy([&](Sink &out) { Print(out, format, args); });
}

TEST(Print, LaysOutAsPrintf)
{
    EXPECT_EQ(Printed("%20s: %4d %7d %7d%% %4d\n", {"UK", 2, 1, 50, 1}),
              "                  UK:    2       1      50%    1\n");
    EXPECT_EQ(Printed("%-12s|%5d|%3d\n", {"a", 12345678, 7}), "a           |12345678|  7\n");
    EXPECT_EQ(Printed("%20s:\n", {std::string(25, 'x')}), std::string(25, 'x') + ":\n");
    EXPECT_EQ(Printed("Authors/Paper%7.2lf %7.2lf\n", {1.6, 1234.5}),
              "Authors/Paper   1.60 1234.50\n");
    EXPECT_EQ(Printed("%s|\n", {std::string_view("a\0b", 3)}), std::string("a\0b|\n", 5));
}

TEST(Print, ZeroDivisorShowsADash)
{
    EXPECT_EQ(Printed("Authors     %7d %7d %7d %7d%%\n", {0, 0, 0, Val()}),
              "Authors           0       0       0       -\n");
    EXPECT_EQ(Printed("%20s: %4d %7d %7d%% %4d\n", {"Peru", 0, 0, Val(), 0}),
              "                Peru:    0       0       -     0\n");
    EXPECT_EQ(Printed("Authors/Paper%7.2lf %7.2lf %7.2lf\n", {Val(), Val(), Val()}),
              "Authors/Paper      -       -       -\n");
    EXPECT_EQ(Printed("Papers %7d%%\n", {40}), "Papers      40%\n");
}

// glibc rounds the exact binary value to nearest, ties to even; Fixed must agree everywhere.
TEST(Print, FixedRoundsAsGlibc)
{
    EXPECT_EQ(Fixed(9.0 / 8.0, 2), "1.12");
    EXPECT_EQ(Fixed(11.0 / 8.0, 2), "1.38");
    EXPECT_EQ(Fixed(0.0, 2), "0.00");
    char expected[64];
    for (int records = 0; records <= 400; records++) {
        for (int papers = 1; papers <= 160; papers++) {
            double x = static_cast<double>(records) / papers;
            snprintf(expected, sizeof expected, "%.2f", x);
            ASSERT_EQ(Fixed(x, 2), expected) << records << "/" << papers;
        }
    }
    for (double x : {2147483647.0 / 3, 1e-9, 0.005, 0.015, 0.125, 2.675})
        for (int decimals = 0; decimals <= 3; decimals++) {
            snprintf(expected, sizeof expected, "%.*f", decimals, x);
            EXPECT_EQ(Fixed(x, decimals), expected) << x;
        }
}

// A value and the characters that it shows: a well-formed UTF-8 sequence is one, and so is
// every byte that is not part of one.
struct Shown {
    std::string value;
    size_t characters;
};

const Shown kShown[] = {
    {"Z\xC3\xBCrich", 6},
    {"\xE6\x97\xA5\xE6\x9C\xAC", 2},           // of three bytes each
    {"p\xF0\x9F\x8E\x93", 2},                  // of four bytes
    {"\xC5\x81ukasiewicz", 11},                // twelve bytes
    {"\xC3\x86r\xC3\xB8sk\xC3\xB8ping_A", 12}, // the width, in fifteen bytes
    {"Br\xC3\xBCssel-Hauptstadt-Region", 26},  // wider than both widths
    {"\xFF\xFEland", 6},                       // bytes of no character
    {"cut\xE2\x80", 5},                        // a sequence cut short
    {"over\xC0\xAFlong", 10},                  // an overlong form
    {"half\xED\xA0\x80", 7},                   // a surrogate
    {"\xF4\x90\x80\x80", 4},                   // above U+10FFFF
    {"\x80\xBF\xC3", 3},                       // continuations without a lead
    {"author21553", 11},                       // ASCII, one short of the width
    {"author215534", 12},                      // ASCII, the width
    {"author2155341", 13},                     // ASCII, wider
};

std::string Blanks(size_t n)
{
    return std::string(n, ' ');
}

std::string Row(const std::vector<RowCell> &cells, int width)
{
    Formatted text;
    AppendRow(text, cells.data(), static_cast<int>(cells.size()), width);
    return std::string(text.bytes.data(), text.used);
}

std::string Row(std::initializer_list<const std::string *> texts, int width)
{
    std::vector<RowCell> cells;
    for (const std::string *text : texts)
        cells.push_back(RowCell{text, nullptr});
    return Row(cells, width);
}

TEST(Print, WidthsCountCharacters)
{
    for (const Shown &s : kShown) {
        SCOPED_TRACE(s.value);
        size_t left = s.characters < 12 ? 12 - s.characters : 0;
        size_t right = s.characters < 20 ? 20 - s.characters : 0;
        EXPECT_EQ(Printed("%-12s|%20s|\n", {s.value, s.value}),
                  s.value + Blanks(left) + "|" + Blanks(right) + s.value + "|\n");
        const std::string next = "next";
        EXPECT_EQ(Row({&s.value, &next}, 12), s.value + Blanks(left + 1) + next + Blanks(9) + "\n");
    }
}

// The row's short cells are copied in words: a character of two bytes at any place of a
// cell of any length shorter than the width, between ASCII cells, is counted as one.
TEST(Print, RowsCountCharactersInCellsOfEveryLength)
{
    const std::string before = "p1", after = "Yes";
    for (size_t n = 1; n <= 14; n++)
        for (size_t at = 0; at < n; at++) {
            std::string cell = std::string(at, 'a') + "\xC3\xA9" + std::string(n - at - 1, 'b');
            SCOPED_TRACE(cell);
            EXPECT_EQ(Row({&before, &cell, &after}, 12), "p1" + Blanks(11) + cell +
                                                             Blanks(n < 12 ? 13 - n : 1) + "Yes" +
                                                             Blanks(10) + "\n");
        }
}

// A column's short cells write its values as their texts do, between cells of both kinds;
// a column with one value that is not short has none.
TEST(Print, ShortCellsWriteAsTheirTexts)
{
    std::vector<std::string> values{""};
    for (size_t n = 1; n <= 12; n++)
        values.push_back(std::string(n, static_cast<char>('a' + n)));
    std::vector<ShortCell> cells = ShortCellsOf(values, 12);
    ASSERT_EQ(cells.size(), values.size());
    const std::string wide = "confidence\xC3\xA9\xC3\xA9", last = "Yes";
    for (size_t v = 0; v < values.size(); v++) {
        SCOPED_TRACE(values[v]);
        std::string texts = Row({&wide, &values[v], &values[v], &last}, 12);
        EXPECT_EQ(
            Row({{&wide, nullptr}, {nullptr, &cells[v]}, {nullptr, &cells[v]}, {&last, nullptr}},
                12),
            texts);
        EXPECT_EQ(Row({{nullptr, &cells[v]}}, 12), Row({&values[v]}, 12));
    }
    for (const std::string &other :
         {std::string(13, 'x'), std::string(20, 'x'), std::string("\xC3\xA9")}) {
        SCOPED_TRACE(other);
        std::vector<std::string> column = values;
        column.push_back(other);
        EXPECT_TRUE(ShortCellsOf(column, 12).empty());
    }
    EXPECT_TRUE(ShortCellsOf(values, 16).empty());
    EXPECT_EQ(ShortCellsOf(values, 15).size(), values.size());
}

} // namespace

namespace {

// A stream whose every write fails as on a full disk, counting the attempts; a cookie
// stream's write reports an error by writing nothing.
ssize_t FullDisk(void *cookie, const char *, size_t)
{
    ++*static_cast<int *>(cookie);
    errno = ENOSPC;
    return 0;
}

// Once a write has failed every later one would too: the report ends there, with that error.
TEST(Print, FirstFailedWriteEndsTheReport)
{
    std::string db;
    for (int i = 0; i < 20000; i++)
        db +=
            "p" + std::to_string(i) + " 5 0.5 a" + std::to_string(i) + " UK Europe Theory No No\n";
    const DataBase &tables = Load(db);
    for (int threads : {1, 8}) {
        int writes = 0;
        cookie_io_functions_t io{nullptr, FullDisk, nullptr, nullptr};
        FILE *f = fopencookie(&writes, "w", io);
        ASSERT_NE(f, nullptr);
        Statistics s = CountStatistics(tables, threads);
        EXPECT_EQ(WriteAll(f, [&](Sink &out) { PrintCPS(out, tables, s, threads, kDataBaseName); }),
                  ENOSPC)
            << threads << " threads";
        EXPECT_EQ(writes, 1) << threads << " threads";
        fclose(f);
    }
}

// A new file outgrows its reserved space more than once, and ends between two reservations:
// it holds its bytes, and no more of the disk than they need.
TEST(Print, NewFileHoldsItsBytesInTheSpaceTheyNeed)
{
    for (size_t lines : {100, 5000, 42000}) {
        FILE *f = tmpfile();
        ASSERT_NE(f, nullptr);
        std::string expected;
        ASSERT_EQ(WriteNewFile(f,
                               [&](Sink &out) {
                                   for (size_t i = 0; i < lines; i++) {
                                       std::string line =
                                           std::to_string(i) + std::string(i % 2000, 'x');
                                       Print(out, "%s\n", {line});
                                       expected += line + '\n';
                                   }
                               }),
                  0);
        std::string text(expected.size() + 1, '\0');
        rewind(f);
        EXPECT_EQ(fread(text.data(), 1, text.size(), f), expected.size()) << lines;
        text.resize(expected.size());
        EXPECT_TRUE(text == expected) << lines << " lines";
        struct stat st;
        ASSERT_EQ(fstat(fileno(f), &st), 0);
        EXPECT_LE(static_cast<uint64_t>(st.st_blocks) * 512, expected.size() + (64 << 10))
            << lines << " lines of " << expected.size() << " bytes";
        fclose(f);
    }
}

} // namespace

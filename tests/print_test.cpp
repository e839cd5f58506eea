// Tests of report line formatting: printf's layout, the "-" of a zero divisor, and averages.
#include "print.h"

#include "load.h"
#include "tables.h"

#include <cerrno>
#include <gtest/gtest.h>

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
        errno = 0;
        Statistics s = CountStatistics(tables, threads);
        EXPECT_FALSE(
            WriteAll(f, [&](Sink &out) { WriteReport(out, tables, s, threads, kDataBaseName); }));
        EXPECT_EQ(errno, ENOSPC) << threads << " threads";
        EXPECT_EQ(writes, 1) << threads << " threads";
        fclose(f);
    }
}

} // namespace

// Tests of the counting primitives on the selected column and their work arrays.
#include "load.h"

namespace {

const char *const kEight = "p1 6.5 0.8 a1 UK Europe Learning Yes Yes\n"
                           "p1 6.5 0.8 a2 France Europe Learning Yes No\n"
                           "p2 3.0 0.5 a1 UK Europe Theory No Yes\n"
                           "p3 5.0 0.7 a3 Japan Asia Learning No No\n"
                           "p3 5.0 0.7 a2 France Europe Learning No No\n"
                           "p3 5.0 0.7 a4 Japan Asia Learning No Yes\n"
                           "p4 7.0 0.9 a4 Japan Asia Vision Yes Yes\n"
                           "p5 4.0 0.6 a5 Chile America Theory No No\n";

void Fresh()
{
    Histo.assign(9, -1);
    Freq.assign(9, -1);
}

std::vector<int> Head(const std::vector<int> &a, int n)
{
    return std::vector<int>(a.begin(), a.begin() + n);
}

struct Case {
    int column;
    std::vector<int> histo;
    std::vector<int> freq;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << "column " << c.column;
}

class Primitives : public testing::TestWithParam<Case> {};

TEST_P(Primitives, HistogramAndFrequency)
{
    Load(kEight);
    Fresh();
    col = GetParam().column;
    ComputeHistogram();
    Histo2Freq();
    EXPECT_EQ(Head(Histo, nNB[col]), GetParam().histo);
    EXPECT_EQ(Head(Freq, 9), GetParam().freq);
    EXPECT_EQ(Histo[nNB[col]], -1) << "ComputeHistogram wrote past its column";
}

INSTANTIATE_TEST_SUITE_P(
    Report, Primitives,
    testing::Values(Case{kAuthor, {0, 2, 2, 1, 2, 1}, {1, 2, 3, 0, 0, 0, 0, 0, 0}},
                    Case{kPaper, {0, 2, 1, 3, 1, 1}, {1, 3, 1, 1, 0, 0, 0, 0, 0}},
                    Case{kAccepted, {0, 5, 3}, {1, 0, 0, 1, 0, 1, 0, 0, 0}}));

TEST(Report, EntriesOutsideTheRangeAreKept)
{
    Load(kEight);
    Fresh();
    col = kAuthor;
    ComputeHistogram();
    col = kAccepted;
    ComputeHistogram();
    EXPECT_EQ(Head(Histo, 6), (std::vector<int>{0, 5, 3, 1, 2, 1}));
}

TEST(Report, EmptyDataBaseCountsEveryValueUnderZero)
{
    Load("");
    Histo.assign(4, -1);
    Freq.assign(4, -1);
    col = kAccepted;
    ComputeHistogram();
    Histo2Freq();
    EXPECT_EQ(Head(Histo, 4), (std::vector<int>{0, 0, 0, -1}));
    EXPECT_EQ(Head(Freq, 2), (std::vector<int>{3, -1}));
}

} // namespace

// Tests of the statistics and of the report written from them.
#include "load.h"
#include "statistics.h"
#include "statistics_reference.h"

#include <algorithm>
#include <sstream>
#include <tuple>

namespace {

const char *const kEight = "p1 6.5 0.8 a1 UK Europe Learning Yes Yes\n"
                           "p1 6.5 0.8 a2 France Europe Learning Yes No\n"
                           "p2 3.0 0.5 a1 UK Europe Theory No Yes\n"
                           "p3 5.0 0.7 a3 Japan Asia Learning No No\n"
                           "p3 5.0 0.7 a2 France Europe Learning No No\n"
                           "p3 5.0 0.7 a4 Japan Asia Learning No Yes\n"
                           "p4 7.0 0.9 a4 Japan Asia Vision Yes Yes\n"
                           "p5 4.0 0.6 a5 Chile America Theory No No\n";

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
    const DataBase &tables = Load(kEight);
    std::vector<int> histo = alone::ComputeHistogram(tables, GetParam().column);
    EXPECT_EQ(histo, GetParam().histo);
    EXPECT_EQ(alone::Histo2Freq(histo), GetParam().freq);
}

INSTANTIATE_TEST_SUITE_P(Report, Primitives,
                         testing::Values(Case{kAuthor, {0, 2, 2, 1, 2, 1}, {1, 2, 3}},
                                         Case{kPaper, {0, 2, 1, 3, 1, 1}, {1, 3, 1, 1}},
                                         Case{kAccepted, {0, 5, 3}, {1, 0, 0, 1, 0, 1}}));

TEST(Report, EmptyDataBaseCountsEveryValueUnderZero)
{
    const DataBase &tables = Load("");
    std::vector<int> histo = alone::ComputeHistogram(tables, kAccepted);
    EXPECT_EQ(histo, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(alone::Histo2Freq(histo), (std::vector<int>{3}));
}

void ExpectSamePapers(const PapersPerValue &counted, const PapersPerValue &alone)
{
    ASSERT_EQ(counted.values.size(), alone.values.size());
    for (size_t v = 0; v < alone.values.size(); v++) {
        EXPECT_EQ(counted.values[v].submitted, alone.values[v].submitted) << "value " << v;
        EXPECT_EQ(counted.values[v].accepted, alone.values[v].accepted) << "value " << v;
    }
    EXPECT_EQ(counted.rest.submitted, alone.rest.submitted);
    EXPECT_EQ(counted.rest.accepted, alone.rest.accepted);
}

void ExpectSameTable(const ValueTable &counted, const ValueTable &alone)
{
    ASSERT_EQ(counted.rows.size(), alone.rows.size());
    for (size_t v = 0; v < alone.rows.size(); v++) {
        EXPECT_EQ(counted.rows[v].name, alone.rows[v].name);
        EXPECT_EQ(counted.rows[v].submitted, alone.rows[v].submitted) << alone.rows[v].name;
        EXPECT_EQ(counted.rows[v].accepted, alone.rows[v].accepted) << alone.rows[v].name;
        EXPECT_EQ(counted.rows[v].members, alone.rows[v].members) << alone.rows[v].name;
    }
}

void ExpectSameOutcomes(const Outcomes &counted, const Outcomes &alone)
{
    EXPECT_EQ(counted.submitted, alone.submitted);
    EXPECT_EQ(counted.accepted, alone.accepted);
    EXPECT_EQ(counted.rejected, alone.rejected);
}

// Every section of CountStatistics on every thread count as the reference counts it alone.
void ExpectSectionsAsAlone(const DataBase &tables)
{
    OutcomeGrid grid = alone::CountOutcomeGrid(tables);
    AcceptanceRates rates = alone::CountAcceptanceRates(tables);
    std::vector<FieldRow> fields = alone::CountAcceptedPerField(tables);
    for (int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        Statistics s = CountStatistics(tables, threads);
        EXPECT_EQ(s.records, NDBread(tables));
        EXPECT_EQ(s.grid.accepted, grid.accepted);
        EXPECT_EQ(s.grid.rejected, grid.rejected);
        EXPECT_EQ(s.grid.authors, grid.authors);
        EXPECT_EQ(s.perPaper, alone::CountAuthorsPerPaper(tables));
        EXPECT_EQ(s.manyAuthors, alone::CountPapersWithMoreAuthors(tables));
        ExpectSameOutcomes(s.rates.authors, rates.authors);
        ExpectSameOutcomes(s.rates.papers, rates.papers);
        ExpectSameOutcomes(s.rates.pairs, rates.pairs);
        ASSERT_EQ(s.fields.size(), fields.size());
        for (size_t v = 0; v < fields.size(); v++) {
            EXPECT_EQ(s.fields[v].papers, fields[v].papers) << fields[v].name;
            EXPECT_EQ(s.fields[v].pairs, fields[v].pairs) << fields[v].name;
        }
        ExpectSameTable(s.countries, alone::PerfPerCo(tables, kCountry));
        ExpectSameTable(s.regions, alone::PerfPerCo(tables, kRegion));
        ExpectSamePapers(s.fieldPapers, alone::CountPapersPerField(tables));
        ExpectSamePapers(s.countryPapers, alone::CountPapersPerValue(tables, kCountry));
        ExpectSamePapers(s.regionPapers, alone::CountPapersPerValue(tables, kRegion));
        ExpectSameOutcomes(s.authorsIn, alone::CountAuthorsAccepted(tables));
        MemberPapers members = alone::CountMemberPapers(tables);
        EXPECT_EQ(s.memberPapers.with.submitted, members.with.submitted);
        EXPECT_EQ(s.memberPapers.with.accepted, members.with.accepted);
        EXPECT_EQ(s.memberPapers.without.submitted, members.without.submitted);
        EXPECT_EQ(s.memberPapers.without.accepted, members.without.accepted);
        Scores scores = alone::CountScores(tables);
        EXPECT_EQ(s.scores.scored, scores.scored);
        EXPECT_EQ(s.scores.unscored, scores.unscored);
        EXPECT_EQ(s.scores.binned, scores.binned);
        ASSERT_EQ(s.scores.rows.size(), scores.rows.size());
        for (size_t i = 0; i < scores.rows.size(); i++) {
            EXPECT_EQ(s.scores.rows[i].low, scores.rows[i].low);
            EXPECT_EQ(s.scores.rows[i].high, scores.rows[i].high);
            EXPECT_EQ(s.scores.rows[i].text, scores.rows[i].text);
            EXPECT_EQ(s.scores.rows[i].submitted, scores.rows[i].submitted);
            EXPECT_EQ(s.scores.rows[i].accepted, scores.rows[i].accepted);
            EXPECT_EQ(s.scores.rows[i].rejected, scores.rows[i].rejected);
        }
    }
}

// The sections do not share scratch space: counted on many threads, each comes out as
// counted alone, in any order.
TEST(Report, SectionsCountAloneAsTogether)
{
    const DataBase &tables = Load(kSample);
    ExpectSectionsAsAlone(tables);
    Statistics s = CountStatistics(tables, 8);
    EXPECT_EQ(s.rates.papers.accepted, 2);
    EXPECT_EQ(s.perPaper[2], 1) << "p3 has three authors";
}

// Records "p A accepted country pcmember" a line, the other columns fixed.
std::string Records(const std::vector<std::string> &lines)
{
    std::string db;
    for (const std::string &line : lines) {
        std::istringstream words(line);
        std::string paper, author, accepted, country, member;
        words >> paper >> author >> accepted >> country >> member;
        db += paper + " 5 0.5 " + author + " " + country + " R" +
              country.substr(country.size() - 1) + " F" + std::to_string(country.size()) + " " +
              accepted + " " + member + "\n";
    }
    return db;
}

// The scores, the committee members' papers and the authors with an accepted paper are counted
// in the ranges too: papers of one to four records with scores of their own, a few not numbers,
// as many values as get rows and as many as are binned; some papers' later records have
// another score and outcome, which the paper's first record outweighs.
TEST(Report, ScoresCountedInRangesAsAlone)
{
    for (int values : {kScoreValues, 3 * kScoreValues}) {
        SCOPED_TRACE(std::to_string(values) + " score values");
        std::string db;
        for (int p = 0; p < 6000; p++) {
            std::string score = p % 97 == 0 ? "n/a" : std::to_string(p * 7 % values) + ".5";
            const char *accepted = p % 3 == 0 ? "Yes" : p % 3 == 1 ? "No" : "maybe";
            for (int a = 0; a <= p % 4; a++) {
                bool other = a > 0 && p % 7 == 0;
                db += "p" + std::to_string(p) + " " + (other ? "99.5" : score) + " 0.5 a" +
                      std::to_string((p + a) * 31 % 4001) + " UK RE F1 " +
                      (other ? "Yes" : accepted) + (a == 1 && p % 5 == 0 ? " Yes\n" : " No\n");
            }
        }
        const DataBase &tables = Load(db);
        EXPECT_EQ(alone::CountScores(tables).binned, static_cast<size_t>(values) > kScoreValues);
        ExpectSectionsAsAlone(tables);
    }
}

// Counted on many threads, the records are split into ranges of a thousand and more, each
// moved on to a paper's first record, and the authors' and papers' values into slices: a paper
// of 3,000 records spans several splits and leaves ranges empty; a paper, an author and a
// placeholder author have records in every range, and their last records, which decide their
// outcomes and committee membership, lie in the last; a paper recurs apart from its run; the
// header words stand as values of their columns, the author's last record a member's; thirty
// countries, so that some have no bar.
TEST(Report, SectionsCountedInRangesAsAlone)
{
    std::vector<std::string> lines;
    const char *outcomes[] = {"Yes", "No", "accepted"};
    for (int i = 0; i < 20000; i++) {
        int paper = i < 6000 || i >= 9000 ? i / 3 : 2000;
        std::string author = "a" + std::to_string(i * 7919 % 5003);
        if (i % 101 == 0)
            author = "N/A";
        if (i % 997 == 0)
            author = "author";
        std::string country = "c" + std::to_string(i * 31 % 30);
        if (i % 499 == 0)
            country = "country";
        lines.push_back("p" + std::to_string(paper) + " " + author + " " + outcomes[i % 7 % 3] +
                        " " + country + (i % 11 == 0 ? " Yes" : " No"));
        if (i % 2500 == 1)
            lines.push_back("p1 every " + std::string(outcomes[i % 2]) + " c1 Yes");
    }
    lines.push_back("p1 every No c2 No");
    lines.push_back("p1 N/A Yes c3 Yes");
    lines.push_back("p1 author Yes c4 Yes");
    const DataBase &tables = Load(Records(lines));
    ASSERT_EQ(NDBread(tables), 20011);
    ExpectSectionsAsAlone(tables);
    EXPECT_EQ(alone::CountPapersWithMoreAuthors(tables), 2);
    std::string alone = ReportText(tables, 1);
    for (int threads : {2, 3, 8, 64})
        EXPECT_TRUE(ReportText(tables, threads) == alone) << threads << " threads";
}

// Papers are runs of adjacent records: a paper's values count once per run, accepted as its
// first record says.
struct PaperCase {
    const char *name;
    std::string db;
    int column;
    std::vector<std::pair<int, int>> papers; // submitted and accepted, per value index 1 and up
};

void PrintTo(const PaperCase &c, std::ostream *os)
{
    *os << c.name;
}

class Papers : public testing::TestWithParam<PaperCase> {};

TEST_P(Papers, PerValue)
{
    const DataBase &tables = Load(GetParam().db);
    int c = GetParam().column;
    Statistics s = CountStatistics(tables, 1);
    PapersPerValue counted = c == kField     ? s.fieldPapers
                             : c == kCountry ? s.countryPapers
                                             : s.regionPapers;
    PapersPerValue alone =
        c == kField ? alone::CountPapersPerField(tables) : alone::CountPapersPerValue(tables, c);
    for (const PapersPerValue &p : {counted, alone}) {
        std::vector<std::pair<int, int>> papers;
        for (size_t v = 1; v < p.values.size(); v++)
            papers.emplace_back(p.values[v].submitted, p.values[v].accepted);
        EXPECT_EQ(papers, GetParam().papers);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Report, Papers,
    testing::Values(
        // p3 has two authors from Japan.
        PaperCase{"sample countries", kEight, kCountry, {{2, 1}, {2, 1}, {2, 1}, {1, 0}}},
        PaperCase{"sample regions", kEight, kRegion, {{3, 1}, {2, 1}, {1, 0}}},
        PaperCase{"sample fields", kEight, kField, {{2, 1}, {2, 0}, {1, 1}}},
        PaperCase{"a paper apart counts twice",
                  "p1 1 1 a1 UK Europe L Yes No\np2 1 1 a2 UK Europe L No No\n"
                  "p1 1 1 a3 UK Europe L Yes No\n",
                  kCountry,
                  {{3, 2}}},
        PaperCase{"a paper's first record decides",
                  "p1 1 1 a1 UK Europe L No No\np1 1 1 a2 FR Europe V Yes No\n",
                  kField,
                  {{1, 0}, {0, 0}}},
        PaperCase{"the header word has no row",
                  "p1 1 1 a1 country Europe L Yes No\np1 1 1 a2 UK Europe L Yes No\n",
                  kCountry,
                  {{1, 1}}}));

// Fifteen countries with two papers each have bars, and c16, with as many, comes after them
// in the report; each paper of the others counts once in the rest, however many of them it
// has, and a record of the header word counts nowhere.
TEST(Report, RestCountsEachPaperOnce)
{
    std::string db;
    for (int c = 1; c <= 15; c++)
        for (int p = 0; p < 2; p++)
            db += "p" + std::to_string(c) + "x" + std::to_string(p) + " 1 1 a c" +
                  std::to_string(c) + " R L No No\n";
    db += "q1 1 1 a c16 R L Yes No\nq1 1 1 b c17 R L Yes No\nq2 1 1 a c16 R L No No\n"
          "q3 1 1 a country R L No No\n";
    const DataBase &tables = Load(db);
    Statistics s = CountStatistics(tables, 1);
    for (const PaperCounts &rest :
         {s.countryPapers.rest, alone::CountPapersPerValue(tables, kCountry).rest}) {
        EXPECT_EQ(rest.submitted, 2);
        EXPECT_EQ(rest.accepted, 1);
    }
    EXPECT_EQ(s.fieldPapers.rest.submitted, 0) << "one field has a bar";
    EXPECT_EQ(alone::CountPapersPerField(tables).rest.submitted, 0) << "one field has a bar";
}

TEST(Report, RankingKeepsTheReportsOrderAmongEquals)
{
    std::vector<PaperCounts> values{{9, 9}, {1, 0}, {3, 0}, {1, 1}, {3, 2}};
    EXPECT_EQ(RankValues(values, 10), (std::vector<int>{2, 4, 1, 3}));
    EXPECT_EQ(RankValues(values, 3), (std::vector<int>{2, 4, 1}));
}

TEST(Report, PapersOfMoreThanNineAuthors)
{
    std::string db;
    for (int a = 0; a < 10; a++)
        db += "big 1 1 a" + std::to_string(a) + " UK Europe L No No\n";
    for (int a = 0; a < 9; a++)
        db += "nine 1 1 a" + std::to_string(a) + " UK Europe L No No\n";
    const DataBase &tables = Load(db);
    EXPECT_EQ(alone::CountPapersWithMoreAuthors(tables), 1);
    EXPECT_EQ(alone::CountAuthorsPerPaper(tables)[8], 1);
    Statistics s = CountStatistics(tables, 1);
    EXPECT_EQ(s.manyAuthors, 1);
    EXPECT_EQ(s.perPaper[8], 1);
}

// a1 has an accepted paper though its last record is rejected, as the report counts it; a3
// and a5 have only rejected ones.
TEST(Report, AuthorsWithAnAcceptedPaper)
{
    const DataBase &tables = Load(kEight);
    Statistics s = CountStatistics(tables, 1);
    for (const Outcomes &authors : {s.authorsIn, alone::CountAuthorsAccepted(tables)}) {
        EXPECT_EQ(authors.submitted, 5);
        EXPECT_EQ(authors.accepted, 3);
        EXPECT_EQ(authors.rejected, 2);
    }
    EXPECT_EQ(s.rates.authors.accepted, 1) << "by each author's last record";
    EXPECT_EQ(alone::CountStatus(tables, kAuthor).accepted, 1) << "by each author's last record";
}

// A paper has a member where any of its records says so; a paper is a run of adjacent records.
TEST(Report, PapersWithMembers)
{
    const DataBase &sample = Load(kEight);
    for (const MemberPapers &m :
         {CountStatistics(sample, 1).memberPapers, alone::CountMemberPapers(sample)}) {
        EXPECT_EQ(m.with.submitted, 4);
        EXPECT_EQ(m.with.accepted, 2);
        EXPECT_EQ(m.without.submitted, 1);
        EXPECT_EQ(m.without.accepted, 0);
    }
    const DataBase &apart = Load("p1 1 1 a1 UK E L Yes No\np1 1 1 a2 UK E L Yes Yes\n"
                                 "p2 1 1 a3 UK E L No No\np1 1 1 a4 UK E L No No\n");
    for (const MemberPapers &m :
         {CountStatistics(apart, 1).memberPapers, alone::CountMemberPapers(apart)}) {
        EXPECT_EQ(m.with.submitted, 1);
        EXPECT_EQ(m.with.accepted, 1);
        EXPECT_EQ(m.without.submitted, 2);
        EXPECT_EQ(m.without.accepted, 0);
    }
}

struct ScoreCase {
    const char *name;
    std::string db;
    int scored;
    int unscored;
    bool binned;
    // per row: low, high, submitted, accepted, rejected
    std::vector<std::tuple<double, double, int, int, int>> rows;
};

void PrintTo(const ScoreCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScoreCounts : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreCounts, PerValueOrBin)
{
    const DataBase &tables = Load(GetParam().db);
    for (const Scores &s : {CountStatistics(tables, 1).scores, alone::CountScores(tables)}) {
        EXPECT_EQ(s.scored, GetParam().scored);
        EXPECT_EQ(s.unscored, GetParam().unscored);
        EXPECT_EQ(s.binned, GetParam().binned);
        std::vector<std::tuple<double, double, int, int, int>> rows;
        for (const ScoreRow &r : s.rows)
            rows.emplace_back(r.low, r.high, r.submitted, r.accepted, r.rejected);
        EXPECT_EQ(rows, GetParam().rows);
    }
}

std::string Scored(const std::vector<std::string> &scores)
{
    std::string db;
    for (size_t i = 0; i < scores.size(); i++)
        db += "p" + std::to_string(i) + " " + scores[i] + " 1 a UK E L " + (i % 2 ? "Yes" : "No") +
              " No\n";
    return db;
}

std::vector<std::string> Upto(int n)
{
    std::vector<std::string> scores;
    for (int i = 0; i <= n; i++)
        scores.push_back(std::to_string(i));
    return scores;
}

INSTANTIATE_TEST_SUITE_P(
    Report, ScoreCounts,
    testing::Values(ScoreCase{"the sample",
                              kEight,
                              5,
                              0,
                              false,
                              {{3, 3, 1, 0, 1},
                               {4, 4, 1, 0, 1},
                               {5, 5, 1, 0, 1},
                               {6.5, 6.5, 1, 1, 0},
                               {7, 7, 1, 1, 0}}},
                    ScoreCase{"5 and 5.0 are one value, in order of value",
                              Scored({"5", "-2.5", "5.0", "+.5"}),
                              4,
                              0,
                              false,
                              {{-2.5, -2.5, 1, 1, 0}, {0.5, 0.5, 1, 1, 0}, {5, 5, 2, 0, 2}}},
                    ScoreCase{"what is not a number",
                              Scored({"+", ".", "--1", "1.2.3", "0x10", "n/a", "1e", "1e+", "e5",
                                      ".e5", "1e5.0", "1e2e3", "inf", "nan", "1,5", "1e400",
                                      "-1e400", "1e-400", "7"}),
                              1,
                              18,
                              false,
                              {{7, 7, 1, 0, 1}}},
                    // The mean of three scores as scripts write it, and a tail of digits
                    // beyond what a double holds, which rounds to the same value.
                    ScoreCase{"any number of digits, and an exponent",
                              Scored({"5.333333333333333", "1e-05", "1234567890123456", "-2.5E+1",
                                      "5.3333333333333333333333333333", "+.5e1",
                                      "000000000000000000000000000000001", "2.E0"}),
                              8,
                              0,
                              false,
                              {{-25, -25, 1, 1, 0},
                               {1e-05, 1e-05, 1, 1, 0},
                               {1, 1, 1, 0, 1},
                               {2, 2, 1, 1, 0},
                               {5, 5, 1, 1, 0},
                               {5.333333333333333, 5.333333333333333, 2, 0, 2},
                               {1234567890123456, 1234567890123456, 1, 0, 1}}},
                    ScoreCase{"a paper's first record decides",
                              "p1 7 1 a1 UK E L Yes No\np1 3 1 a2 UK E L Yes No\n",
                              1,
                              0,
                              false,
                              {{7, 7, 1, 1, 0}}},
                    ScoreCase{"twenty values have a row each", Scored(Upto(19)), 20, 0, false,
                              [] {
                                  std::vector<std::tuple<double, double, int, int, int>> rows;
                                  for (int i = 0; i < 20; i++)
                                      rows.emplace_back(i, i, 1, i % 2, 1 - i % 2);
                                  return rows;
                              }()},
                    // 0 to 20 in bins of 2: a score on a bound counts in the bin above it, the
                    // largest in the last.
                    ScoreCase{"twenty-one values in ten bins", Scored(Upto(20)), 21, 0, true, [] {
                                  std::vector<std::tuple<double, double, int, int, int>> rows;
                                  for (int i = 0; i < 9; i++)
                                      rows.emplace_back(2 * i, 2 * i + 2, 2, 1, 1);
                                  rows.emplace_back(18, 20, 3, 1, 2);
                                  return rows;
                              }()}));

// Means of sixteen digits, as a script writes them for every paper, are numeric scores: the
// page has their chart, in bins, where the papers with 15 digits or fewer would be all it had.
TEST(Report, LongScoresAreBinned)
{
    std::vector<std::string> means;
    for (int i = 0; i <= 20; i++)
        means.push_back(std::to_string(i) + ".333333333333333");
    means.push_back("n/a");
    const DataBase &tables = Load(Scored(means));
    Scores s = CountStatistics(tables, 1).scores;
    EXPECT_EQ(s.scored, 21);
    EXPECT_EQ(s.unscored, 1);
    ASSERT_TRUE(s.binned);
    std::vector<int> papers;
    for (const ScoreRow &r : s.rows)
        papers.push_back(r.submitted);
    EXPECT_EQ(papers, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(s.rows.front().low, 0.333333333333333);
    EXPECT_EQ(s.rows.back().high, 20.333333333333333);
}

} // namespace

namespace {

std::string ReportOf(const std::string &db)
{
    const DataBase &tables = Load(db);
    return ReportText(tables, 1);
}

// A placeholder author on thousands of records, accepted and rejected, would ask for a grid
// of millions of cells; beyond 20 it gets only the rows and columns of the counts it has. Its
// five digits widen every cell, the corner included, to six characters.
TEST(Report, OutcomeGridStaysSmallForAPlaceholderAuthor)
{
    std::string db;
    for (int i = 0; i < 40000; i++)
        db += "p" + std::to_string(i) + " 5 0.5 N/A UK Europe Theory " + (i % 2 ? "Yes" : "No") +
              " No\n";
    db += "q 5 0.5 a1 UK Europe Theory Yes No\n";
    std::string report = ReportOf(db);
    size_t begin = report.find("Authors submitting papers\n");
    size_t end = report.find("\n#Authors per Paper Statistic:");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string grid = report.substr(begin, end - begin);
    std::string labels = " re\\ac";
    for (int k = 0; k <= 20; k++)
        labels += (k < 10 ? "     " : "    ") + std::to_string(k);
    labels += " 20000\n";
    EXPECT_EQ(grid.substr(grid.find('\n') + 1, labels.size()), labels);
    EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 1 + 1 + 22);
    EXPECT_NE(grid.find("\n     0     0     1     0"), std::string::npos)
        << "a1: 1 accepted, 0 rejected";
    EXPECT_NE(grid.find("\n 20000     0"), std::string::npos);
    EXPECT_EQ(grid.substr(grid.size() - 7), "     1\n") << "N/A: 20000 and 20000";
}

// The control copy is formatted in pieces by as many threads as asked, and written in order:
// every count of threads writes the same bytes, with far more pieces than the threads may
// hold formatted at once (40, where two threads hold four), and more threads than pieces.
TEST(Report, SameReportForEveryThreadCount)
{
    std::string db;
    for (int i = 0; i < 40000; i++)
        db += "p" + std::to_string(i / 3) + " 5 0.5 a" + std::to_string(i % 701) +
              (i % 97 ? " UK" : " a-country-name-beyond-twelve") + " Europe Theory " +
              (i % 5 ? "No" : "Yes") + " No\n";
    const DataBase &tables = Load(db);
    std::string alone = ReportText(tables, 1);
    EXPECT_NE(alone.find("\np1666        5            0.5          a92 "), std::string::npos);
    for (int threads : {2, 3, 8, 64})
        EXPECT_TRUE(ReportText(tables, threads) == alone) << threads << " threads";
}

} // namespace

// The statistics of the data base: each a function of the record table and the column it
// counts, returning its counts, from which the report and the page both print.
#ifndef TALLIVOX_STATISTICS_H
#define TALLIVOX_STATISTICS_H

#include "print.h"
#include "tables.h"

#include <array>
#include <string_view>
#include <vector>

// Authors by their numbers of accepted (columns) and rejected (rows) records.
struct OutcomeGrid {
    std::vector<int> accepted; // the accepted count that labels each column
    std::vector<int> rejected; // the rejected count that labels each row
    std::vector<int> authors;  // the cells, row after row
};

// Papers with 1 to 9 authors.
constexpr int kMostAuthors = 9;
using AuthorsPerPaper = std::array<int, kMostAuthors>;

struct Outcomes {
    int submitted;
    int accepted;
    int rejected;
};

// An author's or a paper's outcome is that of its last record.
struct AcceptanceRates {
    Outcomes authors;
    Outcomes papers;
    Outcomes pairs; // author-paper pairs, that is records
};

struct FieldRow {
    std::string_view name;
    int papers;
    int pairs;
};

// One row of the table of a column such as country: its counts are of author-paper pairs,
// but members counts authors, each once, under the value of the author's last record where
// that record says Yes.
struct ValueRow {
    std::string_view name;
    int submitted;
    int accepted;
    int members;
};

struct ValueTable {
    std::string_view column; // the column's header word
    std::vector<ValueRow> rows;
};

// Papers, each a run of adjacent records of one paper as the report tells them apart, and
// those of them whose first record is accepted, as the report counts accepted papers.
struct PaperCounts {
    int submitted = 0;
    int accepted = 0;
};

// The values that a chart shows bars of; the rest make one bar.
constexpr size_t kChartValues = 15;

// Per value index of a column, its papers; rest counts the papers that have a value beyond
// the kChartValues first of RankValues, each once. A paper counts under the field of its first
// record, so that the fields' papers add up, and under every country and region that one of its
// records has.
struct PapersPerValue {
    std::vector<PaperCounts> values;
    PaperCounts rest;
};

// Papers with at least one record that says its author is a programme-committee member, and
// the others.
struct MemberPapers {
    PaperCounts with;
    PaperCounts without;
};

// A score of a paper is that of its first record. A score is a number where it is digits with
// at most one point among them, of any length, perhaps a sign before them and perhaps an
// exponent after them, as scripts write a mean ("5.333333333333333") or a small value ("1e-05").
// Where the numeric scores have at most kScoreValues values, each has a row; else kScoreBins equal
// bins from the least score to the largest do.
constexpr size_t kScoreValues = 20;
constexpr int kScoreBins = 10;

struct ScoreRow {
    double low;            // the score, or the least of its bin
    double high;           // the same, or where the bin ends: the next one's low, else the largest
    std::string_view text; // the score as the data base writes it; empty for a bin
    int submitted;
    int accepted;
    int rejected; // papers whose first record says No
};

struct Scores {
    int scored;   // papers whose score is a number
    int unscored; // and the others
    bool binned;
    std::vector<ScoreRow> rows;
};

struct Statistics {
    int records;
    OutcomeGrid grid;
    AuthorsPerPaper perPaper;
    int manyAuthors; // papers with more than kMostAuthors authors
    AcceptanceRates rates;
    Outcomes authorsIn; // authors with an accepted record, and with only rejected ones
    MemberPapers memberPapers;
    Scores scores;
    std::vector<FieldRow> fields;
    PapersPerValue fieldPapers;
    ValueTable countries;
    PapersPerValue countryPapers;
    ValueTable regions;
    PapersPerValue regionPapers;
};

// The value indices 1 and up with the most submitted papers, at most n of them, in the
// report's order among equals.
std::vector<int> RankValues(const std::vector<PaperCounts> &values, size_t n);
// Every section, counted together on up to threads threads in ranges of records and slices of
// the authors' and papers' values; the counts are the same for any number of threads.
Statistics CountStatistics(const DataBase &db, int threads);

// The truncated percentage accepted/submitted, and the average records per paper; nothing
// ("-") where the divisor is 0.
Val Rate(long long accepted, long long submitted);
Val Average(int records, int papers);

#endif

// The statistics of the data base: each a function of the record table and the column it
// counts, returning its counts, from which the report and the page both print.
#ifndef TALLIVOX_STATISTICS_H
#define TALLIVOX_STATISTICS_H

#include "print.h"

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
// but members counts authors.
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

struct Statistics {
    int records;
    OutcomeGrid grid;
    AuthorsPerPaper perPaper;
    AcceptanceRates rates;
    std::vector<FieldRow> fields;
    ValueTable countries;
    ValueTable regions;
};

// Per value index of column c, the records that hold it.
std::vector<int> ComputeHistogram(int c);
// Per count k, the values whose histogram entry is k, up to the largest entry.
std::vector<int> Histo2Freq(const std::vector<int> &histo);
OutcomeGrid CountOutcomeGrid();
AuthorsPerPaper CountAuthorsPerPaper();
// An author's or a paper's outcome is that of its last record.
Outcomes CountStatus(int c);
AcceptanceRates CountAcceptanceRates();
std::vector<FieldRow> CountAcceptedPerField();
// The submissions, acceptances and committee members per value of column c.
ValueTable PerfPerCo(int c);
// Every section, each counted on its own thread of up to threads; the counts are the same
// for any number.
Statistics CountStatistics(int threads);

// The truncated percentage accepted/submitted, and the average records per paper; nothing
// ("-") where the divisor is 0.
Val Rate(long long accepted, long long submitted);
Val Average(int records, int papers);

#endif

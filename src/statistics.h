// The numbers of the statistics sections, counted once per run and written into the report
// and into the page alike, so that both show the same.
#ifndef TALLIVOX_STATISTICS_H
#define TALLIVOX_STATISTICS_H

#include "print.h"

#include <array>
#include <cstdio>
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

// Counts every section from the tables of the data base just read, in the order of the
// report; the consistency warnings go to the console on the way.
void CountStatistics(Statistics &s);
// Writes the report from the counts, then the control copy of the data base, formatted on
// up to threads threads.
void WriteReport(Sink &out, const Statistics &s, int threads);
// The truncated percentage accepted/submitted, and the average records per paper; nothing
// ("-") where the divisor is 0.
Val Rate(long long accepted, long long submitted);
Val Average(int records, int papers);

// page.cpp

// Writes the page from the counts.
void WritePage(Sink &out, const Statistics &s);

#endif

// The checks of the data base, paperdb.dat or paperdb.csv: the slips that change the report's
// numbers without a word, found in its tables and in its lines.
#ifndef TALLIVOX_CHECK_H
#define TALLIVOX_CHECK_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The kinds of findings, in the order in which they are shown.
enum Kind {
    kShifted,
    kOutcome,
    kHeaderLine,
    kPaperApart,
    kPaperDisagrees,
    kAuthorDisagrees,
    kTwoRegions,
    kLostValues,
    kManyAuthors,
    kKinds
};

// Each kind's name, as a heading, and the anchor of its list on the page.
constexpr std::string_view kKindNames[kKinds] = {"Shifted records",
                                                 "Outcome values",
                                                 "Header lines read as data",
                                                 "Papers apart",
                                                 "Papers that disagree with themselves",
                                                 "Authors who disagree with themselves",
                                                 "Countries in two regions",
                                                 "Lost values",
                                                 "Papers with more than 9 authors"};
constexpr std::string_view kKindIds[kKinds] = {
    "check-shifted", "check-outcome", "check-header", "check-apart",       "check-paper",
    "check-author",  "check-region",  "check-lost",   "check-many-authors"};

// Past this many findings of one kind, the rest are counted, not shown.
constexpr size_t kShownFindings = 20;

// A finding: the line that holds the token at fault (a record's first token for a finding
// about a whole record), 1-based, and what was found, with what it does to the report.
struct Finding {
    uint64_t line;
    std::string message;
};

struct KindFindings {
    int64_t count = 0;
    std::vector<Finding> shown; // the first, in the order of the file
};

struct Findings {
    int records = 0;
    int64_t total = 0;
    KindFindings kinds[kKinds];
};

// Checks the data base's tables and the file they were read from, up to size (0: to its end),
// whose lines are scanned on up to threads threads. Returns 0 or an errno value: that of a
// read error, ENOMEM where memory runs out, EIO where the file no longer reads as it was read.
int CheckDataBase(FILE *in, uint64_t size, int threads, Findings &findings);
// The same with the lines scanned in pieces of about pieceBytes, so that tests can cross many
// piece boundaries.
int CheckDataBaseInPieces(FILE *in, uint64_t size, int threads, uint64_t pieceBytes,
                          Findings &findings);
// Checks the tables as read from paperdb.csv, open at in, on up to threads threads; returns as
// CheckDataBase does.
int CheckCsvDataBase(FILE *in, int threads, Findings &findings);

#endif

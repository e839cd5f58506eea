// The findings of the checks of the data base, as the console and the page show them.
#ifndef TALLIVOX_FINDINGS_H
#define TALLIVOX_FINDINGS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kinds of findings, in the order in which they are shown: the slips, which change the
// report's numbers without a word, and from kFirstNote on the notes, which say how the report
// counts data that may well be right. A kind is added here, with its name and anchor, and in
// the order of the list that it belongs to.
enum class Kind {
    kShifted,
    kOutcome,
    kHeaderLine,
    kPaperApart,
    kPaperDisagrees,
    kAuthorDisagrees,
    kTwoRegions,
    kLostValues,
    kManyAuthors,
    kAuthorPlaces,
    kCountrySpellings,
    kFieldSpellings
};
constexpr int kKinds = static_cast<int>(Kind::kFieldSpellings) + 1;
constexpr int kFirstNote = static_cast<int>(Kind::kManyAuthors);

constexpr bool IsNote(int kind)
{
    return kind >= kFirstNote;
}

// Each kind's name, as a heading, and the anchor of its list on the page.
constexpr std::string_view kKindNames[kKinds] = {"Shifted records",
                                                 "Outcome values",
                                                 "Header lines read as data",
                                                 "Papers apart",
                                                 "Papers that disagree with themselves",
                                                 "Authors who disagree with themselves",
                                                 "Countries in two regions",
                                                 "Lost values",
                                                 "Papers with more than 9 authors",
                                                 "Authors in more than one country or region",
                                                 "Countries written in more than one way",
                                                 "Fields written in more than one way"};
constexpr std::string_view kKindIds[kKinds] = {
    "check-shifted",      "check-outcome",       "check-header",    "check-apart",
    "check-paper",        "check-author",        "check-region",    "check-lost",
    "check-many-authors", "check-author-places", "check-spellings", "check-field-spellings"};

// Past this many findings of one kind, the rest are counted, not shown.
constexpr size_t kShownFindings = 20;

// A finding: the line that holds the token at fault (a record's first token for a finding
// about a whole record), 1-based, and what was found, with what it does to the report; and
// where the data base is read from several files, the one that holds the token.
struct Finding {
    uint64_t line;
    std::string message;
    const char *file = nullptr;
};

// What the checks tell of a data base beyond its slips, which does not change the status: the
// file, the line (0: about the file as a whole) and the text.
struct FileNote {
    const char *file;
    uint64_t line;
    std::string text;
};

struct KindFindings {
    int64_t count = 0;
    std::vector<Finding> shown; // the first, in the order of the file
};

// The findings: total is slips and notes together, the notes of the kinds and those of the
// files.
struct Findings {
    int records = 0;
    // A slip in the tables, as found before the shifts of records are known: what a run's
    // hint tells.
    bool tableSlips = false;
    int64_t slips = 0;
    int64_t notes = 0;
    int64_t total = 0;
    KindFindings kinds[kKinds];
    std::vector<FileNote> fileNotes;
};

inline KindFindings &Of(Findings &f, Kind kind)
{
    return f.kinds[static_cast<int>(kind)];
}
inline const KindFindings &Of(const Findings &f, Kind kind)
{
    return f.kinds[static_cast<int>(kind)];
}

#endif

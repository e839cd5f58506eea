// The join of an EasyChair export's files into the data base's records, one for each author of
// each submission that counts, with the notes that the check lists about the export.
#ifndef TALLIVOX_EASYCHAIR_H
#define TALLIVOX_EASYCHAIR_H

#include "region_table.h"
#include "regions.h"
#include "tables.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The files of the export, in the current directory.
enum ExportFile {
    kSubmissionFile,
    kAuthorFile,
    kCommitteeFile,
    kSubmissionTopicFile,
    kTopicsFile,
    kReviewFile,
    kRegionsFile,
    kExportFiles
};

constexpr const char *kExportFileNames[kExportFiles] = {
    "submission.csv", "author.csv", "committee.csv", "submission_topic.csv",
    "topics.csv",     "review.csv", "regions.csv"};
// Whether a run fails without the file; without another, what follows is a note.
constexpr bool kExportFileNeeded[kExportFiles] = {true, true, false, false, false, false, false};

// The columns that the join reads of each file, in the order of the cells of its rows, by their
// names in the header row.
enum SubmissionColumn { kSubmissionNumber, kDecision, kDeleted, kSubmissionColumns };
enum AuthorColumn {
    kAuthorSubmission,
    kFirstName,
    kLastName,
    kAuthorCountry,
    kAuthorPerson,
    kAuthorEmail,
    kAuthorColumns
};
enum CommitteeColumn { kCommitteePerson, kCommitteeColumns };
enum SubmissionTopicColumn { kTopicSubmission, kSubmissionTopic, kSubmissionTopicColumns };
enum TopicsColumn { kTopicName, kTopicHeader, kTopicsColumns };
enum ReviewColumn { kReviewSubmission, kTotalScore, kReviewColumns };
enum RegionsColumn { kRegionsCountry, kRegionsRegion, kRegionsColumns };

constexpr const char *kSubmissionColumnNames[] = {"#", "decision", "deleted?"};
constexpr const char *kAuthorColumnNames[] = {"submission #", "first name", "last name",
                                              "country",      "person #",   "email"};
constexpr const char *kCommitteeColumnNames[] = {"person #"};
constexpr const char *kSubmissionTopicColumnNames[] = {"submission #", "topic"};
constexpr const char *kTopicsColumnNames[] = {"topic", "header?"};
constexpr const char *kReviewColumnNames[] = {"submission #", "total score"};
constexpr const char *kRegionsColumnNames[] = {"country", "region"};

// The column that may be missing, -1 for none: the authors' emails serve only to tell people
// apart across editions.
struct ExportColumns {
    const char *const *names;
    int count;
    int optional;
};
constexpr ExportColumns kExportColumns[kExportFiles] = {
    {kSubmissionColumnNames, kSubmissionColumns, -1},
    {kAuthorColumnNames, kAuthorColumns, kAuthorEmail},
    {kCommitteeColumnNames, kCommitteeColumns, -1},
    {kSubmissionTopicColumnNames, kSubmissionTopicColumns, -1},
    {kTopicsColumnNames, kTopicsColumns, -1},
    {kReviewColumnNames, kReviewColumns, -1},
    {kRegionsColumnNames, kRegionsColumns, -1}};

// The most columns that the join reads of a file.
constexpr int kMostExportColumns = kAuthorColumns;

// A row of a file: its cells in the wanted columns, and the line, from 1, on which it begins.
struct ExportRow {
    uint64_t line = 0;
    std::array<std::string_view, kMostExportColumns> cells;
};

// A file of the export as read: whether it was there, or empty, which counts as not there; the
// line of its first byte that is not UTF-8, where it is read as Windows-1252, else 0; its rows
// after the header row, and the bytes that their cells view.
struct ExportTable {
    bool present = false;
    bool empty = false;
    uint64_t windows1252 = 0;
    std::vector<ExportRow> rows;
    std::vector<std::vector<char>> blocks;
};

struct Export {
    ExportTable files[kExportFiles];
};

// Where a value of a record comes from: a file and a line in it.
struct Place {
    ExportFile file = kSubmissionFile;
    uint64_t line = 0;
};

// A record of the data base as the join makes it: the nine values, and the place of each. The
// values view the export's cells, fixed texts, or the texts and regions that the join keeps.
struct JoinedRecord {
    std::array<std::string_view, IDBread> values;
    std::array<Place, IDBread> places;
    std::string email; // the author's, where author.csv has one
};

// A value met in a file, at the line of its row.
struct Noted {
    std::string value;
    uint64_t line = 0;
};

// A submission # listed again in submission.csv, and the line of its first row.
struct Repeated {
    std::string number;
    uint64_t line = 0;
    uint64_t first = 0;
};

// Each decision text, as first written, of the submissions that count.
struct DecisionCount {
    std::string text;
    uint64_t line = 0; // its first
    int64_t submissions = 0;
    bool accepted = false;
};

// A country of the records, as written, with its first line and its number of authors.
struct CountryCount {
    std::string country;
    uint64_t line = 0;
    int64_t authors = 0;
};

// What the check says about the export beyond the slips in its records.
struct ExportNotes {
    // The submissions left out, by reason.
    int64_t deleted = 0;
    int64_t withdrawn = 0;
    std::vector<uint64_t> unnumbered; // the lines of rows whose # is empty
    std::vector<Repeated> repeated;
    std::vector<DecisionCount> decisions;
    std::vector<DecisionCount> deletedKept; // deleted after a decision, which counts them
    std::vector<CountryCount> noRegion;
    // The countries written in more than one way, each as its ways in the order first written.
    std::vector<std::vector<Noted>> spellings;
    int64_t authorsWithoutCountry = 0;
    uint64_t firstWithoutCountry = 0;
    std::vector<ExportFile> missing;
    std::vector<ExportFile> empty;         // of the missing, those there but empty
    std::vector<Noted> unknownSubmissions; // author rows whose submission # is in no row
    std::vector<Noted> withoutAuthors;     // submissions that count but have no author row
    std::vector<Noted> badScores;          // total scores that are no number
};

// The records, with the texts made for them, which stay in place: the means in a deque, the
// names in blocks; and the regions that regions.csv gives.
struct Joined {
    std::vector<JoinedRecord> records;
    ExportNotes notes;
    std::deque<std::string> texts;
    std::vector<std::unique_ptr<char[]>> blocks;
    Regions regions;
};

// The records of the export, which they view and so must outlive them, in submission.csv's order
// and within a submission in author.csv's. The needed files are there, and each file's rows hold
// its wanted columns. The records are made on up to threads threads.
Joined JoinExport(const Export &exported, int threads = 1);

// A note as the check lists it: the file, the line (0: about the file as a whole) and the text.
struct Note {
    ExportFile file;
    uint64_t line;
    std::string text;
};
// The notes in the order the check lists them, each value given as quote writes it.
using Quote = std::string (*)(std::string_view value);
std::vector<Note> NoteLines(const ExportNotes &notes, Quote quote);

// The country of a record whose author has none.
constexpr std::string_view kNoCountry = "(no country)";

// The countries with no region, those written in more than one way and the authors without a
// country, from the records of a join: the export's, or a download's joined into records of
// the same shape, whose notes have the same fields.
template <typename Record, typename Notes>
void NoteCountries(const std::vector<Record> &records, Notes &notes)
{
    struct Use {
        uint64_t line;
        std::unordered_set<std::string_view> authors;
        bool noRegion;
    };
    std::unordered_map<std::string_view, size_t> useOf;
    std::vector<std::string_view> countries;
    std::vector<Use> uses;
    for (const Record &r : records) {
        auto [at, added] = useOf.emplace(r.values[kCountry], uses.size());
        if (added) {
            countries.push_back(r.values[kCountry]);
            uses.push_back(
                {r.places[kCountry].line, {}, r.values[kRegion] == kRegionTexts[kNoRegion]});
        }
        uses[at->second].authors.insert(r.values[kAuthor]);
    }
    std::vector<Spelling> written;
    for (size_t u = 0; u < uses.size(); u++) {
        auto authors = static_cast<int64_t>(uses[u].authors.size());
        if (countries[u] == kNoCountry) {
            notes.authorsWithoutCountry = authors;
            notes.firstWithoutCountry = uses[u].line;
            continue;
        }
        if (uses[u].noRegion)
            notes.noRegion.push_back({std::string(countries[u]), uses[u].line, authors});
        written.push_back({countries[u], uses[u].line});
    }
    for (const std::vector<Spelling> &group : CountrySpellings(written)) {
        notes.spellings.emplace_back();
        for (const Spelling &way : group)
            notes.spellings.back().push_back({std::string(way.text), way.line});
    }
}

#endif

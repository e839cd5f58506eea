// The join of a HotCRP download's files into the data base's records, one for each author of
// each paper that counts, with the notes that the check lists about the download.
#ifndef TALLIVOX_HOTCRP_H
#define TALLIVOX_HOTCRP_H

#include "csv.h"
#include "easychair.h"
#include "hotcrp_json.h"
#include "tables.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The files of the download, in the current directory: each is the one file whose name ends
// so (a download's names begin with the conference's prefix, sosp26-data.json), but for
// regions.csv, which is named so.
enum HotcrpFile {
    kDataFile,
    kAuthorsFile,
    kPcinfoFile,
    kScoresFile,
    kHotcrpRegionsFile,
    kHotcrpFiles
};
constexpr const char *kHotcrpEndings[kHotcrpFiles] = {"data.json", "authors.csv", "pcinfo.csv",
                                                      "scores.csv", "regions.csv"};
// Whether a run fails without the file; without another, what follows is a note.
constexpr bool kHotcrpFileNeeded[kHotcrpFiles] = {true, false, false, false, false};

// The columns read of each CSV file, by their names in the header row; an optional one that
// the file lacks reads as empty cells.
enum AuthorsColumn { kAuthorsPaper, kAuthorsEmail, kAuthorsCountry, kAuthorsContact };
enum PcinfoColumn { kPcinfoEmail, kPcinfoRoles };
enum ScoresColumn { kScoresPaper, kScoresScore };
enum HotcrpRegionsColumn { kHotcrpRegionsCountry, kHotcrpRegionsRegion };

// The download as read: the name of each file found (empty: not there), the papers, the rows
// of the CSV files, and the name of the score column that scores.csv's rows hold (empty: the
// file has none).
struct HotcrpDownload {
    std::string names[kHotcrpFiles];
    std::vector<HotcrpPaper> papers;
    CsvRows files[kHotcrpFiles];
    std::string scoreColumn;
};

// Where a value of a record comes from: a file and a line in it.
struct HotcrpPlace {
    HotcrpFile file = kDataFile;
    uint64_t line = 0;
};

// A record of the data base as the join makes it: the nine values, the place of each, and the
// author's email in lower case (empty where the download has none).
struct HotcrpRecord {
    std::array<std::string, IDBread> values;
    std::array<HotcrpPlace, IDBread> places;
    std::string email;
};

// A name that more than one person bears, the line of its first record and their number.
struct SharedName {
    std::string name;
    uint64_t line = 0;
    int64_t people = 0;
};

// What the check says about the download beyond the slips in its records; the lines of
// data.json are those of the papers' pids.
struct HotcrpNotes {
    int64_t withdrawn = 0;
    int64_t drafts = 0;
    std::vector<Repeated> repeated;
    std::vector<DecisionCount> decisions;
    std::vector<Noted> withoutAuthors; // papers that count but list no author
    std::vector<SharedName> shared;
    std::vector<CountryCount> noRegion;
    std::vector<std::vector<Noted>> spellings;
    int64_t authorsWithoutCountry = 0;
    uint64_t firstWithoutCountry = 0;
    std::vector<Noted> badScores; // scores that are no number
    bool noOverallMerit = false;  // scores.csv is there without an OveMer column
    std::string scoreColumn;
    std::vector<HotcrpFile> missing;
    std::vector<HotcrpFile> empty; // of those missing, the files there but empty
};

struct HotcrpJoined {
    std::vector<HotcrpRecord> records;
    HotcrpNotes notes;
};

// The records of the download, in data.json's order of papers and then of their authors, made
// on up to threads threads. Running out of memory throws std::bad_alloc.
HotcrpJoined JoinHotcrp(const HotcrpDownload &download, int threads);

// A note as the check lists it: the file, the line (0: about the file as a whole) and the text.
struct HotcrpNote {
    HotcrpFile file;
    uint64_t line;
    std::string text;
};
std::vector<HotcrpNote> HotcrpNoteLines(const HotcrpNotes &notes, Quote quote);

// The name of a country that HotCRP's list gives its code (DE: Germany), or the code itself
// where the list lacks it; from hotcrp_countries.cpp.
std::string_view HotcrpCountryName(std::string_view code);

#endif

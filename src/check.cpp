// The checks of the data base. The tables tell what is wrong, record by record; the line pass
// tells where, and finds what the tables cannot hold: lines, comments and the end of the file.
#include "check.h"

#include "quoted.h"
#include "readat.h"
#include "regions.h"
#include "statistics.h"
#include "tables.h"
#include "tasks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>

namespace {

// The messages, each "%s" filled in turn: what was found, and what it does to the report.
constexpr std::string_view kShiftedLine =
    "line holds %s, not %s: a value is missing or extra, and the records after it are shifted";
constexpr std::string_view kFollowOns = "; %s on the shifted records that follow %s not listed";
constexpr std::string_view kAcceptedValue =
    "accepted is %s, neither Yes nor No: the paper counts as not accepted";
constexpr std::string_view kMemberValue =
    "pcmember is %s, neither Yes nor No: the author counts as no programme-committee member";
constexpr std::string_view kHeaderLineRead = "the column names are read as a record: a header "
                                             "line without '%' counts as a record and as a paper";
constexpr std::string_view kHeaderRowRead = "the column names are read as a record: a header row "
                                            "after the first counts as a record and as a paper";
constexpr std::string_view kPaperApartAgain =
    "paper %s appears again after other papers, first on line %s: papers are told apart by "
    "their neighbours, so it counts as two";
// The subject's column name and value, the column's name, its value, the other value and line.
constexpr std::string_view kDisagreement = "%s %s has %s %s here but %s on line %s: %s";
constexpr std::string_view kCountryInTwoRegions =
    "country %s is in region %s here but in %s on line %s: the region table counts its pairs "
    "in both";
constexpr std::string_view kAbandonedValues = "comment inside a record abandons it: its %s %s "
                                              "lost, and the values after the comment start a "
                                              "new record";
constexpr std::string_view kCutValues =
    "the data base ends inside a record: its %s %s lost, and it is not counted";
constexpr std::string_view kAuthorPlace =
    "author %s has %s %s here but %s on line %s: the author's pairs count in both";
// Where some record names a PC member, the note tells where the author counts as one.
constexpr std::string_view kMemberPlace =
    ", and the PC-member count in the %s of the author's last record, on line %s";
constexpr std::string_view kCountrySpelling =
    "country %s is written %s on line %s: the tables count each way of writing it as a "
    "country of its own";
constexpr std::string_view kFieldSpelling =
    "field %s is written %s on line %s: the tables count each way of writing it as a field of "
    "its own";
constexpr std::string_view kTooManyAuthors =
    "paper %s has %s authors: the authors-per-paper table stops at %s and leaves it out";

// What differing values of a paper's or an author's records do to the report.
constexpr std::string_view kBothInCopy = "the control copy shows both";
constexpr std::string_view kFirstField =
    "the accepted papers per field count the paper in the field of its first record";
constexpr std::string_view kLastOutcome =
    "the paper takes the outcome of its last record, each author-paper pair its own";
constexpr std::string_view kLastMembership = "the author's last record decides the membership";

// A slip or a note found in the tables: the token at fault, by record and column, the record
// that it disagrees with, and a count or the record that decides how the report counts.
struct Slip {
    int64_t row;
    int column;
    int64_t other; // -1: none
    int64_t count;
    int64_t decider = -1;
};

struct Slips {
    int64_t count = 0;
    std::vector<Slip> first;
};

Slips &SlipsOf(Slips *slips, Kind kind)
{
    return slips[static_cast<int>(kind)];
}
const Slips &SlipsOf(const Slips *slips, Kind kind)
{
    return slips[static_cast<int>(kind)];
}

void Add(Slips &slips, Slip slip)
{
    slips.count++;
    if (slips.first.size() < kShownFindings)
        slips.first.push_back(slip);
}

// What one walk through the tables finds: the slips of its kinds, and per shift shown, the
// slips on the records that it moved, which follow from it and are not listed.
struct Tally {
    Slips *slips;
    const std::vector<MovedRun> &moved;
    std::vector<int64_t> followOns;
};

// The run of moved records that holds the row, or nullptr.
const MovedRun *MovedAt(const std::vector<MovedRun> &moved, int64_t row)
{
    auto after = std::upper_bound(moved.begin(), moved.end(), row,
                                  [](int64_t r, const MovedRun &run) { return r < run.first; });
    if (row < 0 || after == moved.begin() || (after - 1)->last < row)
        return nullptr;
    return &*(after - 1);
}

void Add(Tally &t, Kind kind, Slip slip)
{
    const MovedRun *run = MovedAt(t.moved, slip.row);
    if (run == nullptr)
        run = MovedAt(t.moved, slip.other);
    if (run == nullptr)
        Add(SlipsOf(t.slips, kind), slip);
    else if (run->shift < t.followOns.size())
        t.followOns[run->shift]++;
}

// Per column, whether each value is the column's name in any case, as a header line typed
// anew or a header row of another export may have it: the name itself is value 0, which the
// reader gives only the name spelled exactly so.
using Names = std::array<std::vector<bool>, IDBread>;

bool SameLetters(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

Names NamesOf(const DataBase &db)
{
    Names names;
    for (int c = 0; c < IDBread; c++) {
        names[c].resize(db.NB[c].size());
        for (size_t v = 0; v < db.NB[c].size(); v++)
            names[c][v] = SameLetters(db.NB[c][v], db.NB[c][0]);
    }
    return names;
}

bool IsHeaderLine(const Names &names, const Record &rec)
{
    for (int c = 0; c < IDBread; c++)
        if (!names[c][rec[c]])
            return false;
    return true;
}

// The columns that the records of one paper share, and those of one author.
constexpr int kPaperColumns[] = {kScore, kConfidence, kField, kAccepted};
constexpr int kAuthorColumns[] = {kCountry, kRegion, kPcMember};

// The kinds found in one walk through the records in file order: papers are met in runs, and
// countries are few. Per paper, its first record and its records; per country, its first
// record and the other regions met; the current run of a paper's records, and the columns
// in which the run already disagrees with its first.
struct InOrder {
    Tally &tally;
    std::vector<int> first;
    std::vector<int> records;
    std::vector<int> countryFirst;
    std::unordered_set<uint64_t> regionsFound;
    std::unordered_map<std::string, int> spellings; // the first record of each way, folded
    std::vector<int> fieldFirst;
    std::unordered_map<std::string, int> fieldSpellings; // the same of the fields
    size_t run;
    unsigned found;
};

void CheckOutcomes(const DataBase &db, InOrder &w, size_t r)
{
    for (int c : {kAccepted, kPcMember})
        if (db.DB[r][c] != kYes && db.DB[r][c] != kNo)
            Add(w.tally, Kind::kOutcome, Slip{static_cast<int64_t>(r), c, -1, 0});
}

// A paper's record either continues its run, against whose first it is compared, or begins
// one: the paper's first, or one apart from the paper's records before it.
void CheckPaper(const DataBase &db, InOrder &w, size_t r)
{
    int p = db.DB[r][kPaper];
    w.records[p]++;
    if (p == 0)
        return;
    if (r > 0 && db.DB[r - 1][kPaper] == p) {
        for (unsigned i = 0; i < std::size(kPaperColumns); i++) {
            int c = kPaperColumns[i];
            if ((w.found >> i & 1) == 0 && db.DB[r][c] != db.DB[w.run][c]) {
                w.found |= 1u << i;
                Add(w.tally, Kind::kPaperDisagrees,
                    Slip{static_cast<int64_t>(r), c, static_cast<int64_t>(w.run), 0});
            }
        }
        return;
    }
    w.run = r;
    w.found = 0;
    if (w.first[p] >= 0)
        Add(w.tally, Kind::kPaperApart, Slip{static_cast<int64_t>(r), kPaper, w.first[p], 0});
    else
        w.first[p] = static_cast<int>(r);
}

// The way a country is written, but for the case of ASCII letters and the blanks, underscores,
// hyphens and full stops that tables and forms add or leave out: "United_States",
// "united states" and "UNITED-STATES" are one country written three ways.
std::string Folded(const std::string &name)
{
    std::string key;
    for (char ch : name) {
        if (ch == ' ' || ch == '_' || ch == '-' || ch == '.')
            continue;
        key += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return key;
}

// A country the table of countries knows by that name or code is known by its code, as the
// regions are found; "_" stands for a blank in paperdb.dat, whose values hold none.
std::string SpellingKey(const std::string &name)
{
    std::string blanks = name;
    std::replace(blanks.begin(), blanks.end(), '_', ' ');
    return Folded(CountryIdentity(blanks));
}

// At a country's first record, once for each way of writing it after the first.
void CheckSpelling(const DataBase &db, InOrder &w, size_t r)
{
    auto [way, added] =
        w.spellings.emplace(SpellingKey(db.NB[kCountry][db.DB[r][kCountry]]), static_cast<int>(r));
    if (!added)
        Add(w.tally, Kind::kCountrySpellings,
            Slip{static_cast<int64_t>(r), kCountry, way->second, 0});
}

// At a field's first record, once for each way of writing it after the first: in case,
// accents, spaces and the marks between words, as countries are compared.
void CheckField(const DataBase &db, InOrder &w, size_t r)
{
    int k = db.DB[r][kField];
    int &first = w.fieldFirst[k];
    if (k == 0 || first >= 0)
        return;
    first = static_cast<int>(r);
    auto [way, added] = w.fieldSpellings.emplace(WrittenForm(db.NB[kField][k]), first);
    if (!added)
        Add(w.tally, Kind::kFieldSpellings, Slip{static_cast<int64_t>(r), kField, way->second, 0});
}

// Once for each country and region other than that of the country's first record.
void CheckCountry(const DataBase &db, InOrder &w, size_t r)
{
    int k = db.DB[r][kCountry];
    int region = db.DB[r][kRegion];
    if (k == 0)
        return;
    int &first = w.countryFirst[k];
    if (first < 0) {
        first = static_cast<int>(r);
        CheckSpelling(db, w, r);
    } else if (region != db.DB[first][kRegion] &&
               w.regionsFound
                   .insert(uint64_t{static_cast<uint32_t>(k)} << 32 | static_cast<uint32_t>(region))
                   .second)
        Add(w.tally, Kind::kTwoRegions, Slip{static_cast<int64_t>(r), kRegion, first, 0});
}

// At their first records, the papers with more records than the authors-per-paper table has
// columns.
void CheckAuthorCounts(InOrder &w)
{
    std::vector<std::pair<int, int>> many;
    for (size_t p = 1; p < w.records.size(); p++)
        if (w.records[p] > kMostAuthors)
            many.emplace_back(w.first[p], w.records[p]);
    std::sort(many.begin(), many.end());
    for (auto [row, records] : many)
        Add(w.tally, Kind::kManyAuthors, Slip{row, kPaper, -1, records});
}

// A header line is a slip of its own and no paper, author or country of the other kinds.
void CheckInOrder(const DataBase &db, const Names &names, Tally &t)
{
    InOrder w{t,
              std::vector<int>(db.NB[kPaper].size(), -1),
              std::vector<int>(db.NB[kPaper].size(), 0),
              std::vector<int>(db.NB[kCountry].size(), -1),
              {},
              {},
              std::vector<int>(db.NB[kField].size(), -1),
              {},
              0,
              0};
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (IsHeaderLine(names, db.DB[r])) {
            Add(t, Kind::kHeaderLine, Slip{static_cast<int64_t>(r), kPaper, -1, 0});
            continue;
        }
        CheckOutcomes(db, w, r);
        CheckPaper(db, w, r);
        CheckCountry(db, w, r);
        CheckField(db, w, r);
    }
    CheckAuthorCounts(w);
}

// The authors' first records are met in no order; the walk fetches this many records ahead.
constexpr size_t kAuthorsAhead = 16;

// The author columns that place an author, country and region, as bits of kAuthorColumns.
constexpr unsigned kPlaceBits = 3;

// Each record of an author against the author's first, once for each author and column, but
// once for country and region together. The authors are met in no order, so the first record's
// values are kept with its row, where one fetch from memory finds them.
void CheckAuthors(const DataBase &db, const Names &names, Tally &t)
{
    constexpr size_t kColumns = std::size(kAuthorColumns);
    struct First {
        int row = -1;
        int last = -1;
        int values[kColumns];
        unsigned found = 0;
    };
    std::vector<First> first(db.NB[kAuthor].size());
    for (size_t r = 0; r < db.DB.size(); r++) {
        if (r + kAuthorsAhead < db.DB.size())
            __builtin_prefetch(&first[db.DB[r + kAuthorsAhead][kAuthor]]);
        int a = db.DB[r][kAuthor];
        if (a == 0 || IsHeaderLine(names, db.DB[r]))
            continue;
        First &f = first[a];
        if (f.row < 0) {
            f.row = static_cast<int>(r);
            f.last = f.row;
            for (size_t i = 0; i < kColumns; i++)
                f.values[i] = db.DB[r][kAuthorColumns[i]];
            continue;
        }
        f.last = static_cast<int>(r);
        for (size_t i = 0; i < kColumns; i++)
            if ((f.found >> i & 1) == 0 && db.DB[r][kAuthorColumns[i]] != f.values[i]) {
                int c = kAuthorColumns[i];
                // The region of another country is no news.
                f.found |= c == kPcMember ? 1u << i : kPlaceBits;
                Add(t, c == kPcMember ? Kind::kAuthorDisagrees : Kind::kAuthorPlaces,
                    Slip{static_cast<int64_t>(r), c, f.row, 0});
            }
    }
    for (Slip &s : SlipsOf(t.slips, Kind::kAuthorPlaces).first)
        s.decider = first[db.DB[s.row][kAuthor]].last;
}

// The kinds found in the tables.
constexpr Kind kTableKinds[] = {
    Kind::kOutcome,          Kind::kHeaderLine,    Kind::kPaperApart,  Kind::kPaperDisagrees,
    Kind::kAuthorDisagrees,  Kind::kTwoRegions,    Kind::kManyAuthors, Kind::kAuthorPlaces,
    Kind::kCountrySpellings, Kind::kFieldSpellings};

// Where more than half of the lines with data hold nine tokens, the data base holds one record
// per line, and only then is a line of any other count a slip.
bool OneRecordPerLine(const Lines &lines)
{
    return lines.nineLines * 2 > lines.dataLines;
}

// The records whose lines the shown slips need, ascending.
std::vector<int64_t> RowsOf(const Slips *slips)
{
    std::vector<int64_t> rows;
    for (Kind kind : kTableKinds)
        for (const Slip &s : SlipsOf(slips, kind).first) {
            rows.push_back(s.row);
            if (s.other >= 0)
                rows.push_back(s.other);
            if (s.decider >= 0)
                rows.push_back(s.decider);
        }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The format with each "%s" in turn replaced by the next of args.
std::string Filled(std::string_view format, std::initializer_list<std::string> args)
{
    std::string text;
    const std::string *arg = args.begin();
    for (size_t at = 0;;) {
        size_t mark = format.find("%s", at);
        text += format.substr(at, mark - at);
        if (mark == std::string_view::npos || arg == args.end())
            return text;
        text += *arg++;
        at = mark + 2;
    }
}

std::string Value(const DataBase &db, int64_t row, int c)
{
    return QuotedValue(db.NB[c][db.DB[row][c]]);
}

std::string Number(int64_t n)
{
    return std::to_string(n);
}

std::string Values(int64_t n)
{
    return Number(n) + " " + Plural(n, "value");
}

std::string_view Effect(int c)
{
    switch (c) {
    case kScore:
    case kConfidence:
        return kBothInCopy;
    case kField:
        return kFirstField;
    case kAccepted:
        return kLastOutcome;
    case kPcMember:
    default:
        return kLastMembership;
    }
}

// A record of the subject, a paper or an author, with a value that differs from another's.
std::string Disagreement(const DataBase &db, int subject, const Slip &s,
                         const std::string &otherLine)
{
    return Filled(kDisagreement, {db.NB[subject][0], Value(db, s.row, subject), db.NB[s.column][0],
                                  Value(db, s.row, s.column), Value(db, s.other, s.column),
                                  otherLine, std::string(Effect(s.column))});
}

// An author's records in more than one country or region.
std::string AuthorPlace(const DataBase &db, const Slip &s, const std::string &otherLine,
                        const std::string &deciderLine, bool members)
{
    return Filled(kAuthorPlace,
                  {Value(db, s.row, kAuthor), db.NB[s.column][0], Value(db, s.row, s.column),
                   Value(db, s.other, s.column), otherLine}) +
           (members ? Filled(kMemberPlace, {db.NB[s.column][0], deciderLine}) : "");
}

bool AnyMember(const DataBase &db)
{
    return std::any_of(db.DB.begin(), db.DB.end(),
                       [](const Record &r) { return r[kPcMember] == kYes; });
}

// The lines of the records that a slip's message names beside its own: the record it disagrees
// with and the one that decides how the report counts, 0 for none.
struct OtherLines {
    uint64_t other;
    uint64_t decider;
};

// How the data base reads as a whole, as the messages tell it.
struct Reading {
    bool headerRow;
    bool members; // some record names a PC member
};

std::string Message(const DataBase &db, Kind kind, const Slip &s, OtherLines lines, Reading reading)
{
    std::string other = Number(static_cast<int64_t>(lines.other));
    switch (kind) {
    case Kind::kOutcome:
        return Filled(s.column == kAccepted ? kAcceptedValue : kMemberValue,
                      {Value(db, s.row, s.column)});
    case Kind::kHeaderLine:
        return std::string(reading.headerRow ? kHeaderRowRead : kHeaderLineRead);
    case Kind::kPaperApart:
        return Filled(kPaperApartAgain, {Value(db, s.row, kPaper), other});
    case Kind::kPaperDisagrees:
        return Disagreement(db, kPaper, s, other);
    case Kind::kAuthorDisagrees:
        return Disagreement(db, kAuthor, s, other);
    case Kind::kTwoRegions:
        return Filled(kCountryInTwoRegions, {Value(db, s.row, kCountry), Value(db, s.row, kRegion),
                                             Value(db, s.other, kRegion), other});
    case Kind::kAuthorPlaces:
        return AuthorPlace(db, s, other, Number(static_cast<int64_t>(lines.decider)),
                           reading.members);
    case Kind::kCountrySpellings:
        return Filled(kCountrySpelling,
                      {Value(db, s.row, kCountry), Value(db, s.other, kCountry), other});
    case Kind::kFieldSpellings:
        return Filled(kFieldSpelling,
                      {Value(db, s.row, kField), Value(db, s.other, kField), other});
    case Kind::kManyAuthors:
    default:
        return Filled(kTooManyAuthors,
                      {Value(db, s.row, kPaper), Number(s.count), Number(kMostAuthors)});
    }
}

std::string Lost(std::string_view format, int64_t n)
{
    return Filled(format, {Values(n), n == 1 ? "is" : "are"});
}

// What a check gathers before it writes the findings: the slips in the tables and those that
// follow from each shift shown, what the line pass finds, and the records whose places the
// shown slips need (ascending), with those places.
struct Gathered {
    Slips slips[kKinds];
    std::vector<int64_t> followOns;
    Lines lines;
    Shifts shifts;
    std::vector<int64_t> rows;
    std::vector<RecordPlaces> places;
};

// The place of a value of a record of rows.
const ValuePlace &PlaceOf(const Gathered &g, int64_t row, int c)
{
    size_t i = std::lower_bound(g.rows.begin(), g.rows.end(), row) - g.rows.begin();
    return g.places[i][c];
}

void TableFindings(const DataBase &db, const Gathered &g, bool headerRow, Findings &f)
{
    Reading reading{headerRow, SlipsOf(g.slips, Kind::kAuthorPlaces).count > 0 && AnyMember(db)};
    for (Kind kind : kTableKinds) {
        KindFindings &k = Of(f, kind);
        k.count = SlipsOf(g.slips, kind).count;
        for (const Slip &s : SlipsOf(g.slips, kind).first) {
            uint64_t other = s.other >= 0 ? PlaceOf(g, s.other, s.column).line : 0;
            uint64_t decider = s.decider >= 0 ? PlaceOf(g, s.decider, s.column).line : 0;
            const ValuePlace &at = PlaceOf(g, s.row, s.column);
            k.shown.push_back(
                Finding{at.line, Message(db, kind, s, {other, decider}, reading), at.file});
        }
    }
}

std::string FollowOns(int64_t n)
{
    if (n == 0)
        return "";
    return Filled(kFollowOns, {Number(n) + " " + Plural(n, "finding"), n == 1 ? "is" : "are"});
}

void ShiftedFindings(const Shifts &shifts, const std::vector<int64_t> &followOns, Findings &f)
{
    KindFindings &k = Of(f, Kind::kShifted);
    k.count = shifts.lines.count;
    for (size_t i = 0; i < shifts.lines.first.size(); i++) {
        const LineSlip &s = shifts.lines.first[i];
        k.shown.push_back(
            Finding{s.line, Filled(kShiftedLine, {Values(s.values), Number(IDBread)}) +
                                FollowOns(followOns[i])});
    }
}

// A record abandoned at a comment comes before the one left open at the end.
void LostFindings(const Lines &lines, Findings &f)
{
    KindFindings &k = Of(f, Kind::kLostValues);
    k.count = lines.abandoned.count + lines.cut.count;
    for (const LineSlip &s : lines.abandoned.first)
        if (k.shown.size() < kShownFindings)
            k.shown.push_back(Finding{s.line, Lost(kAbandonedValues, s.values)});
    for (const LineSlip &s : lines.cut.first)
        if (k.shown.size() < kShownFindings)
            k.shown.push_back(Finding{s.line, Lost(kCutValues, s.values)});
}

bool AnyTableSlip(const Slips *slips)
{
    for (Kind kind : kTableKinds)
        if (!IsNote(static_cast<int>(kind)) && SlipsOf(slips, kind).count > 0)
            return true;
    return false;
}

// The two walks through the records, each a task, and the slips on moved records that follow
// from each shift shown.
int TableSlips(const DataBase &db, int threads, const std::vector<MovedRun> &moved, Slips *slips,
               std::vector<int64_t> &followOns)
{
    Names names = NamesOf(db);
    Tally tallies[2] = {{slips, moved, std::vector<int64_t>(kShownFindings)},
                        {slips, moved, std::vector<int64_t>(kShownFindings)}};
    int err = RunTasks(threads, 2, [&db, &tallies, &names](size_t task) {
        if (task == 0)
            CheckInOrder(db, names, tallies[0]);
        else
            CheckAuthors(db, names, tallies[1]);
        return 0;
    });
    followOns.assign(kShownFindings, 0);
    for (const Tally &t : tallies)
        for (size_t i = 0; i < kShownFindings; i++)
            followOns[i] += t.followOns[i];
    return err;
}

// Where records are shifted, the slips found on those moved are counted apart, so the tables
// are checked once more knowing them.
int FollowShifts(const DataBase &db, const LinePass &pass, int threads, Gathered &g)
{
    if (!pass.shift || !OneRecordPerLine(g.lines) || g.lines.odd.count == 0)
        return 0;
    int err = pass.shift(g.lines, kShownFindings, g.shifts);
    if (err != 0 || g.shifts.moved.empty())
        return err;
    for (int kind = 0; kind < kKinds; kind++)
        g.slips[kind] = Slips{};
    return TableSlips(db, threads, g.shifts.moved, g.slips, g.followOns);
}

// The places of the records that the shown slips name, found by the line pass, or kept by the
// reading.
int PlaceRows(const Origin &origin, int threads, Gathered &g)
{
    g.rows = RowsOf(g.slips);
    if (origin.lines.place)
        return origin.lines.place(threads, g.rows, g.lines, g.places);
    for (int64_t row : g.rows)
        g.places.push_back(origin.places[static_cast<size_t>(row)]);
    return 0;
}

// The findings of the slips in the tables, at the lines of the records that they name, and of
// those in the lines.
void Assemble(const DataBase &db, const Gathered &g, bool headerRow, Findings &f)
{
    f = Findings{};
    f.records = NDBread(db);
    ShiftedFindings(g.shifts, g.followOns, f);
    TableFindings(db, g, headerRow, f);
    LostFindings(g.lines, f);
    for (int kind = 0; kind < kKinds; kind++)
        (IsNote(kind) ? f.notes : f.slips) += f.kinds[kind].count;
    f.total = f.slips + f.notes;
}

// Whether the bytes read from begin to end, with that fingerprint of their pieces, are those
// that the reader read: a file rewritten meanwhile, to the same size, say, reads otherwise.
bool ReadAsBefore(const ReadBytes &source, uint64_t begin, uint64_t end, uint64_t print)
{
    return source.begin == begin && source.end == end && source.print == print;
}

// The fingerprint of the bytes that the reader read, read again in the reader's pieces, which
// the fingerprint's order takes, on up to threads threads.
int ReadAgain(FILE *in, const ReadBytes &source, int threads, uint64_t &print)
{
    std::vector<Fingerprint> prints(source.pieces.size());
    int err = RunTasks(threads, prints.size(), [&](size_t i) {
        uint64_t end = source.pieces[i].end;
        return ForEachChunk(in, source.pieces[i].begin, end, 0, &prints[i],
                            [](const char *, const char *) { return true; });
    });
    print = OrderedPrint(prints);
    return err;
}

// 0 if the bytes that the reader read read the same again, else EIO or the errno value of a
// read error.
int SameAsRead(FILE *in, const ReadBytes &source, int threads)
{
    uint64_t print = 0;
    int err = ReadAgain(in, source, threads, print);
    if (err == 0 && !ReadAsBefore(source, source.begin, source.end, print))
        err = EIO;
    return err;
}

// The tables and the lines are checked at the same time; then the lines of the records at
// fault are found.
int ScanAndTables(const DataBase &db, const LinePass &pass, int threads, Gathered &g)
{
    if (!pass.scan)
        return TableSlips(db, threads, {}, g.slips, g.followOns);
    return RunTasks(std::min(threads, 2), 2, [&](size_t task) {
        return task == 0 ? TableSlips(db, threads, {}, g.slips, g.followOns)
                         : pass.scan(threads, kShownFindings, g.lines);
    });
}

// The format's notes follow the findings; a format that notes the ways a country is written
// itself shows no findings of those.
void AddOriginNotes(const Origin &origin, Findings &f)
{
    if (origin.ownSpellings) {
        KindFindings &spellings = Of(f, Kind::kCountrySpellings);
        f.notes -= spellings.count;
        f.total -= spellings.count;
        spellings = KindFindings{};
    }
    for (const std::vector<FileNote> *notes : {&origin.notes, &origin.told})
        for (const FileNote &note : *notes) {
            f.fileNotes.push_back(note);
            f.notes++;
            f.total++;
        }
}

int CheckAll(const DataBase &db, const Origin &origin, int threads, Findings &f)
{
    Gathered g;
    const LinePass &pass = origin.lines;
    int err = ScanAndTables(db, pass, threads, g);
    bool tableSlips = AnyTableSlip(g.slips);
    if (err == 0 && pass.scan && !ReadAsBefore(origin.read, 0, g.lines.end, g.lines.print))
        err = EIO;
    if (err == 0)
        err = FollowShifts(db, pass, threads, g);
    if (err == 0)
        err = PlaceRows(origin, threads, g);
    // The walks to lines read parts of the file again, after the scan: then it is read once
    // more to its end.
    bool walked = !g.rows.empty() || g.lines.odd.count > 0 || g.lines.cut.count > 0;
    if (err == 0 && walked && origin.file != nullptr)
        err = SameAsRead(origin.file, origin.read, threads);
    if (err == 0 && origin.opened)
        err = Unchanged(origin.file, origin.identity);
    if (err != 0)
        return err;
    Assemble(db, g, origin.headerRow, f);
    f.tableSlips = tableSlips;
    AddOriginNotes(origin, f);
    return 0;
}

} // namespace

Error CheckDataBase(const DataBase &db, const Origin &origin, CheckScope scope, Findings &findings)
{
    int threads = std::max(1, origin.threads);
    if (scope == CheckScope::kAll)
        return ErrnoError(origin.name, CheckAll(db, origin, threads, findings));
    Gathered g;
    int err = TableSlips(db, threads, {}, g.slips, g.followOns);
    findings = Findings{};
    findings.tableSlips = AnyTableSlip(g.slips);
    return ErrnoError(origin.name, err);
}

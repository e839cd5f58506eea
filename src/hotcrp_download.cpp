// The reading of a HotCRP download: its files found by their endings, data.json's papers and
// each CSV file's wanted columns read, the join, and the joined records interned by the reading
// pipeline, a piece of records for each thread.
#include "hotcrp_download.h"

#include "dir.h"
#include "hotcrp.h"
#include "hotcrp_json.h"
#include "identity.h"
#include "index.h"
#include "memory.h"
#include "pipeline.h"
#include "quoted.h"
#include "tasks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kRegionsFileName = "regions.csv";
constexpr std::string_view kOverallMerit = "OveMer";
// The columns of scores.csv before its score fields; the first column beyond these is the
// first score field.
constexpr std::string_view kScoresLeading[] = {"paper",  "title",        "decision",
                                               "review", "reviewername", "email"};
constexpr const char *kBom = "\xEF\xBB\xBF";
// A header row is read up to this many bytes.
constexpr size_t kHeaderBytes = 1 << 16;

// The columns that each CSV file is read for, in the order of the columns' enums, and whether
// each is needed.
struct Wanted {
    std::string_view name;
    bool needed;
};
constexpr Wanted kAuthorsColumns[] = {
    {"paper", true}, {"email", true}, {"country", false}, {"iscontact", false}};
constexpr Wanted kPcinfoColumns[] = {{"email", true}, {"roles", true}};
constexpr Wanted kRegionsColumns[] = {{"country", true}, {"region", true}};

bool EndsWith(std::string_view name, std::string_view ending)
{
    return name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending;
}

bool SameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view Trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The names of the folder's entries that end as the download's files do, sorted, for each
// file.
Error FindFiles(const std::string &folder, std::vector<std::string> (&found)[kHotcrpFiles])
{
    std::vector<std::string> entries;
    int err = ListFolder(folder, entries);
    if (err != 0)
        return ErrnoError(folder.empty() ? "." : folder.c_str(), err);
    for (std::string &name : entries)
        for (int f = 0; f < kHotcrpFiles; f++)
            if (f == kHotcrpRegionsFile ? name == kRegionsFileName
                                        : EndsWith(name, kHotcrpEndings[f]))
                found[f].push_back(name);
    for (std::vector<std::string> &names : found)
        std::sort(names.begin(), names.end());
    return Error{};
}

// The names the files are shown by, which origin keeps: one not there is named with
// data.json's prefix, as the download would name it. names tells which are there.
Error NameFiles(Origin &origin, const char *(&shown)[kHotcrpFiles],
                std::string (&names)[kHotcrpFiles])
{
    std::vector<std::string> found[kHotcrpFiles];
    Error e = FindFiles(origin.folder, found);
    if (Failed(e))
        return e;
    std::string prefix;
    if (!found[kDataFile].empty())
        prefix = found[kDataFile][0].substr(
            0, found[kDataFile][0].size() - std::string_view(kHotcrpEndings[kDataFile]).size());
    for (int f = 0; f < kHotcrpFiles; f++) {
        bool present = !found[f].empty();
        shown[f] = InputPath(origin,
                             present ? found[f][0]
                                     : (f == kHotcrpRegionsFile ? "" : prefix) + kHotcrpEndings[f]);
        names[f] = present ? shown[f] : std::string();
    }
    for (int f = 0; f < kHotcrpFiles; f++)
        if (found[f].size() > 1)
            return Error{shown[f], 0, 0,
                         "'" + found[f][1] + "' ends in '" + kHotcrpEndings[f] +
                             "' too: leave one of them in the folder"};
    if (names[kDataFile].empty())
        return ErrnoError(shown[kDataFile], ENOENT);
    return Error{};
}

// The cells of the first row that is not empty, as HotCRP writes its CSV files: separated by
// commas, in double quotes where they hold one, with a doubled quote for a quote.
std::vector<std::string> HeaderCells(std::string_view text)
{
    if (text.substr(0, 3) == kBom)
        text.remove_prefix(3);
    std::vector<std::string> cells;
    while (!text.empty()) {
        size_t end = 0;
        bool quoted = false;
        cells.assign(1, std::string());
        for (; end < text.size(); end++) {
            char c = text[end];
            if (c == '"' && quoted && end + 1 < text.size() && text[end + 1] == '"')
                cells.back() += text[++end];
            else if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                cells.emplace_back();
            else if ((c == '\n' || c == '\r') && !quoted)
                break;
            else
                cells.back() += c;
        }
        bool any = std::any_of(cells.begin(), cells.end(),
                               [](const std::string &cell) { return !Trimmed(cell).empty(); });
        if (any)
            return cells;
        text.remove_prefix(std::min(text.size(), end + 1));
    }
    return {};
}

// The cells of the header row; empty, where the file holds nothing or a byte order mark alone.
Error ReadHeader(const char *name, std::vector<std::string> &cells, bool &empty)
{
    FILE *in = OpenInput(name);
    if (in == nullptr)
        return ErrnoError(name, errno);
    std::string text(kHeaderBytes, '\0');
    size_t n = fread(&text[0], 1, text.size(), in);
    int err = ferror(in) ? errno : 0;
    fclose(in);
    if (err != 0)
        return ErrnoError(name, err);
    text.resize(n);
    empty = text.empty() || text == kBom;
    cells = HeaderCells(text);
    return Error{};
}

bool HasColumn(const std::vector<std::string> &header, std::string_view column)
{
    return std::any_of(header.begin(), header.end(),
                       [&](const std::string &cell) { return SameName(Trimmed(cell), column); });
}

// Reads the wanted columns that are needed or that the header row names; the others read as
// empty cells.
Error ReadColumns(const char *name, const std::vector<Wanted> &wanted,
                  const std::vector<std::string> &header, CsvRows &rows)
{
    std::vector<std::string_view> columns;
    std::vector<int> columnOf;
    for (const Wanted &w : wanted) {
        columnOf.push_back(w.needed || HasColumn(header, w.name) ? static_cast<int>(columns.size())
                                                                 : -1);
        if (columnOf.back() >= 0)
            columns.push_back(w.name);
    }
    CsvRows read;
    Error e = ReadCsvColumns(name, columns, read);
    if (Failed(e))
        return e;
    rows.lines = std::move(read.lines);
    rows.windows1252 = read.windows1252;
    rows.cells.resize(read.cells.size());
    for (size_t r = 0; r < read.cells.size(); r++) {
        rows.cells[r].resize(wanted.size());
        for (size_t c = 0; c < wanted.size(); c++)
            if (columnOf[c] >= 0)
                rows.cells[r][c] = std::move(read.cells[r][static_cast<size_t>(columnOf[c])]);
    }
    return Error{};
}

// The score column: OveMer, else the first score field.
std::string ScoreColumn(const std::vector<std::string> &header)
{
    if (HasColumn(header, kOverallMerit))
        return std::string(kOverallMerit);
    for (const std::string &cell : header) {
        std::string_view name = Trimmed(cell);
        if (!name.empty() &&
            std::none_of(std::begin(kScoresLeading), std::end(kScoresLeading),
                         [&](std::string_view lead) { return SameName(name, lead); }))
            return std::string(name);
    }
    return {};
}

Error ReadCsvFile(HotcrpFile f, const char *name, HotcrpDownload &download)
{
    std::vector<std::string> header;
    bool empty = false;
    Error e = ReadHeader(name, header, empty);
    if (Failed(e))
        return e;
    // An empty optional file counts as not there, as the EasyChair export's do; regions.csv
    // is the chair's own.
    if (empty && f != kHotcrpRegionsFile) {
        download.files[f].empty = true;
        return Error{};
    }
    switch (f) {
    case kAuthorsFile:
        return ReadColumns(name, {std::begin(kAuthorsColumns), std::end(kAuthorsColumns)}, header,
                           download.files[f]);
    case kPcinfoFile:
        return ReadColumns(name, {std::begin(kPcinfoColumns), std::end(kPcinfoColumns)}, header,
                           download.files[f]);
    case kHotcrpRegionsFile:
        return ReadColumns(name, {std::begin(kRegionsColumns), std::end(kRegionsColumns)}, header,
                           download.files[f]);
    default:
        download.scoreColumn = ScoreColumn(header);
        std::vector<Wanted> wanted = {{"paper", true}};
        if (!download.scoreColumn.empty())
            wanted.push_back({download.scoreColumn, true});
        e = ReadColumns(name, wanted, header, download.files[f]);
        // Without a score column, no row gives a score.
        if (download.scoreColumn.empty())
            download.files[f].cells.clear();
        return e;
    }
}

// The files are read at once, each on a thread of its own where the download is large, into
// parts of the download of their own; the error is that of the first file that fails.
Error ReadFiles(const char *const (&shown)[kHotcrpFiles], int threads, HotcrpDownload &download)
{
    Error errors[kHotcrpFiles];
    int err = RunTasks(threads, kHotcrpFiles, [&](size_t task) {
        auto f = static_cast<HotcrpFile>(task);
        if (f == kDataFile)
            errors[f] = ReadHotcrpPapers(shown[f], download.papers);
        else if (!download.names[f].empty())
            errors[f] = ReadCsvFile(f, shown[f], download);
        return 0;
    });
    if (err != 0)
        return ErrnoError(shown[kDataFile], err);
    for (const Error &e : errors)
        if (Failed(e))
            return e;
    return Error{};
}

// The threads for the download's files, by their size.
int ThreadsForFiles(const HotcrpDownload &download)
{
    uint64_t bytes = 0;
    for (const std::string &name : download.names)
        bytes += name.empty() ? 0 : SizeInFolder(name.c_str());
    return ThreadsFor(bytes);
}

uint64_t ValueBytes(const std::vector<HotcrpRecord> &records)
{
    uint64_t bytes = 0;
    for (const HotcrpRecord &record : records)
        for (const std::string &value : record.values)
            bytes += value.size();
    return bytes;
}

// The values of a record one after the other, each followed by the padding that the interning
// reads past its end.
void InternJoined(Piece &piece, const HotcrpRecord &record, std::string &buffer)
{
    buffer.clear();
    size_t at[IDBread];
    for (int c = 0; c < IDBread; c++) {
        at[c] = buffer.size();
        buffer += record.values[c];
        buffer.append(kTokenPadding, '\0');
    }
    std::string_view values[IDBread];
    for (int c = 0; c < IDBread; c++)
        values[c] = std::string_view(buffer.data() + at[c], record.values[c].size());
    InternRecord(piece, values);
}

// Pieces of about equal numbers of records, one for each thread.
std::vector<Piece> PiecesOf(size_t records, int threads)
{
    size_t count = std::max<size_t>(1, std::min<size_t>(records, static_cast<size_t>(threads)));
    std::vector<Piece> pieces(count);
    for (size_t k = 0; k < count; k++) {
        pieces[k].begin = records / count * k + std::min(k, records % count);
        pieces[k].end = records / count * (k + 1) + std::min(k + 1, records % count);
    }
    return pieces;
}

int InternAll(const std::vector<HotcrpRecord> &records, int threads, DataBase &db)
{
    std::vector<Piece> pieces = PiecesOf(records.size(), threads);
    Scanner scanner{{}, [&](Piece &piece, RecordTable &) {
                        std::string buffer;
                        for (uint64_t r = piece.begin; r < piece.end; r++)
                            InternJoined(piece, records[r], buffer);
                        return 0;
                    }};
    // The pieces count records, not bytes: the tables go back to the system when freed,
    // whatever their size.
    ReturnLargeBlocks();
    return ReadPieces(pieces, scanner, threads, db);
}

// The checks find their findings' places in the files, and show the notes about the download
// after their own, and the page its decisions; nothing is read again.
void KeepPlaces(const HotcrpJoined &joined, const char *const (&shown)[kHotcrpFiles],
                Origin &origin)
{
    origin.places.resize(joined.records.size());
    for (size_t r = 0; r < joined.records.size(); r++)
        for (int c = 0; c < IDBread; c++) {
            const HotcrpPlace &place = joined.records[r].places[c];
            origin.places[r][c] = ValuePlace{shown[place.file], place.line};
        }
    origin.headerRow = true;
    origin.ownSpellings = true;
    for (HotcrpNote &note : HotcrpNoteLines(joined.notes, QuotedValue))
        origin.notes.push_back({shown[note.file], note.line, std::move(note.text)});
    for (const DecisionCount &d : joined.notes.decisions)
        origin.decisions.push_back({d.text, d.submissions, d.accepted});
}

} // namespace

Error ReadHotcrp(DataBase &db, Origin &origin, bool checks)
{
    HotcrpDownload download;
    const char *shown[kHotcrpFiles];
    Error e = NameFiles(origin, shown, download.names);
    int threads = ThreadsForFiles(download);
    if (!Failed(e))
        e = ReadFiles(shown, threads, download);
    if (Failed(e))
        return e;
    HotcrpJoined joined = JoinHotcrp(download, threads);
    origin.threads = ThreadsFor(ValueBytes(joined.records));
    int err = InternAll(joined.records, origin.threads, db);
    if (err != 0)
        return ErrnoError(kHotcrpName, err);
    if (checks)
        KeepPlaces(joined, shown, origin);
    for (size_t r = 0; r < joined.records.size() && origin.wantEmails; r++)
        origin.emails.push_back(std::move(joined.records[r].email));
    return Error{};
}

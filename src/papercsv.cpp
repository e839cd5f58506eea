// The reader of paperdb.csv: the header row's columns, the rows of each piece interned by the
// pipeline, the values of a file that is not UTF-8 converted, and the regions of a file without
// a region column.
#include "papercsv.h"

#include "characters.h"
#include "csv.h"
#include "csvrows.h"
#include "csvscan.h"
#include "datafile.h"
#include "pipeline.h"
#include "print.h"
#include "quoted.h"
#include "region_table.h"
#include "regionfile.h"
#include "windows1252.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::string_view kEmailColumn = "email";

// A header row read as a record has the region column's name as its region, so that it stays
// one. A country alone that is its column's name is looked up as any other, and so is under
// "(no region)", as every reader counts it: only a whole row of the names is a header row.
// Its bytes are followed by the padding.
constexpr char kRegionWord[] = "region\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
static_assert(sizeof kRegionWord >= 6 + kTokenPadding, "the region's name is padded");

// What the rows are read by: the header row's layout and, where the file has no region column
// and may lack it, the region of each record's country.
struct Records {
    const Header *header;
    bool regionless;
    RegionOfCountry regionOf;
    bool firsts;     // the offset of each country's first row is kept, for the checks' notes
    bool everyFault; // the rows after one with an empty paper or author are read on, for the checks
};

// The region of a record read from a file without a region column.
std::string_view RegionOf(const Records &r, std::string_view country, bool headerRow)
{
    if (headerRow)
        return std::string_view(kRegionWord, 6);
    return r.regionOf(country);
}

// Whether every value of a row read is its column's name.
bool HeaderRow(const Layout &layout, const std::string_view *values)
{
    return std::all_of(layout.order.begin(), layout.order.end(),
                       [&](int c) { return values[c] == kHeaderWords[c]; });
}

// The same of a record: each of its values is its column's value 0, the name; the region
// aside, which is looked up.
bool HeaderRecord(const Record &record)
{
    for (int c = 0; c < IDBread; c++)
        if (c != kRegion && record[c] != 0)
            return false;
    return true;
}

// An empty cell reads as the export reads one: these texts, each followed by the padding. An
// empty region is the country's, looked up once the rows are read; an empty paper or author
// stays a fault.
constexpr char kNoCountry[] = "(no country)\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
constexpr char kNoField[] = "(no field)\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
constexpr char kNoNumber[] = "-\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
constexpr char kNotMember[] = "No\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
static_assert(sizeof kNoNumber >= 1 + kTokenPadding, "the texts are padded");

// What an empty cell of a column reads as, and what the note on such cells says.
struct Blank {
    std::string_view text;
    const char *note;
};
Blank BlankOf(int column)
{
    switch (column) {
    case kCountry:
        return {std::string_view(kNoCountry, 12), "under '(no country)'"};
    case kRegion:
        return {{}, "the country's region, or '(no region)'"};
    case kField:
        return {std::string_view(kNoField, 10), "under '(no field)'"};
    case kScore:
    case kConfidence:
        return {std::string_view(kNoNumber, 1), "read as '-'"};
    case kPcMember:
        return {std::string_view(kNotMember, 2), "the author counts as no PC member"};
    default:
        return {{}, nullptr};
    }
}

// The empty cells of each column that has a value for them: how many, and the offset of the
// row of the first.
struct Blanks {
    int64_t count[IDBread] = {};
    uint64_t first[IDBread] = {kAllUtf8, kAllUtf8, kAllUtf8, kAllUtf8, kAllUtf8,
                               kAllUtf8, kAllUtf8, kAllUtf8, kAllUtf8};
};

// The rows of one piece as the pipeline's interning pass reads them: how its scan ended, where
// its first byte that is not UTF-8 is, and its empty cells.
struct Part {
    ScanEnd end;
    uint64_t notUtf8 = kAllUtf8;
    Blanks blanks;
    std::unordered_map<std::string, uint64_t> firsts; // each country's first row, as read
    std::vector<Fault> faults; // with every fault, each row with an empty paper or author
};

// Fills the empty cells of a row, or gives the first column of an empty paper or author, in
// the order of the cells, else -1.
int FillBlanks(const Layout &layout, std::string_view *values, uint64_t row, Blanks &blanks)
{
    for (int column : layout.order)
        if (values[column].empty()) {
            Blank blank = BlankOf(column);
            if (blank.note == nullptr)
                return column;
            // The region's own empty cell is kept to be told from the others.
            if (column != kRegion)
                values[column] = blank.text;
            blanks.count[column]++;
            blanks.first[column] = std::min(blanks.first[column], row);
        }
    return -1;
}

// What a piece tells the pipeline of how its scan ended: a fault is its part's to tell, and the
// pipeline learns only that the piece failed.
int PipelineError(const ScanEnd &end)
{
    if (!Ended(end))
        return 0;
    return end.err != 0 ? end.err : EINVAL;
}

// Windows-1252 takes each byte as a character of its own, so that the values read as bytes
// keep their value indices as UTF-8.
void ConvertFromWindows1252(DataBase &db)
{
    for (std::vector<std::string> &values : db.NB)
        for (std::string &value : values)
            if (!Ascii(value))
                value = FromWindows1252(value);
}

// The region of a record's country, where it is looked up: "(no region)" where the reading has
// no lookup, as when it is given no regions.
std::string_view LookedUp(const Records &r, std::string_view country, bool headerRow)
{
    return r.regionOf ? RegionOf(r, country, headerRow) : kRegionTexts[kNoRegion];
}

// The regions looked up again once the rows are read: in a file without a region column, from
// the countries converted from Windows-1252; in one with it, for the empty region cells. Their
// values are made anew, in the order in which the records first hold them, as the reading gives.
void RegionsAgain(const Records &r, DataBase &db)
{
    std::vector<std::string> regions;
    std::unordered_map<std::string, int> indexOf;
    auto indexFor = [&](std::string_view text) {
        auto [at, fresh] = indexOf.emplace(std::string(text), static_cast<int>(regions.size()));
        if (fresh)
            regions.emplace_back(text);
        return at->second;
    };
    for (int v = 0; v < SeedCount(kRegion); v++)
        indexFor(SeedValue(kRegion, v));
    std::vector<int> ofRegion(db.NB[kRegion].size(), -1);
    std::vector<int> ofCountry(db.NB[kCountry].size(), -1);
    for (Record &record : db.DB) {
        const std::string &old = db.NB[kRegion][static_cast<size_t>(record[kRegion])];
        const std::string &country = db.NB[kCountry][static_cast<size_t>(record[kCountry])];
        bool looked = r.regionless || old.empty();
        // A header record shares its country with a country alone that is the name.
        bool header = looked && HeaderRecord(record);
        int once = -1;
        int &region = header   ? once
                      : looked ? ofCountry[static_cast<size_t>(record[kCountry])]
                               : ofRegion[static_cast<size_t>(record[kRegion])];
        if (region < 0)
            region = indexFor(looked ? LookedUp(r, country, header) : std::string_view(old));
        record[kRegion] = region;
    }
    db.NB[kRegion] = std::move(regions);
}

// Reads the rows of the run, stopping at the first fault, or with every fault keeping each row
// at fault and leaving it out.
bool ScanRows(const Records &r, Piece &piece, Part &part, Fault &fault, RowRun run)
{
    const Layout &layout = r.header->layout;
    std::string_view values[IDBread];
    char *p = run.from;
    for (char *from = p; p < run.to;) {
        char *row = p;
        if (!ReadRow(layout, p, values))
            continue;
        uint64_t at = run.offset + static_cast<uint64_t>(row - from);
        int missing = FillBlanks(layout, values, at, part.blanks);
        if (missing >= 0 && r.everyFault) {
            part.faults.push_back(Fault{Problem::kNoValue, at, missing, {}});
            continue;
        }
        if (missing >= 0) {
            fault = Fault{Problem::kNoValue, at, missing, {}};
            return false;
        }
        if (r.regionless) {
            bool header = HeaderRow(layout, values);
            values[kRegion] = RegionOf(r, values[kCountry], header);
            if (r.firsts && !header)
                part.firsts.emplace(values[kCountry], at);
        }
        InternRecord(piece, values);
    }
    return true;
}

int ScanPiece(FILE *in, const Records &r, RowSpan span, Piece &piece, Part &part)
{
    Fault fault;
    ScanEnd scan = ForEachRun(in, span, [&](char *from, char *to, uint64_t offset) {
        FindNotUtf8(part.notUtf8, from, to, offset);
        return ScanRows(r, piece, part, fault, RowRun{from, to, offset});
    });
    piece.end = span.end;
    // A row at fault comes before any quote that the rest of the piece leaves open.
    if (scan.err == 0 && !part.faults.empty())
        scan.fault = part.faults.front();
    else if (!Ended(scan))
        scan.fault = std::move(fault);
    part.end = std::move(scan);
    return PipelineError(part.end);
}

// How paperdb.csv is read: on threads, in pieces of about pieceBytes; with checks, what the
// checks need kept in the origin; with regions, a file without a region column read too.
struct CsvPass {
    int threads;
    uint64_t pieceBytes;
    bool checks;
    const MakeRegionOf *regions;
};

// How the rows were read: the end of the first piece in order that failed, or of the pipeline,
// and the first byte that is not UTF-8; with every fault, the rows at fault in file order.
struct RowsRead {
    ScanEnd end;
    uint64_t notUtf8;
    Blanks blanks;
    std::unordered_map<std::string, uint64_t> firsts;
    std::vector<Fault> faults;
};

// The rows after the header row, in pieces on the threads; with read, the bytes read and their
// fingerprint are kept there.
RowsRead ReadRows(FILE *in, const CsvPass &pass, const Records &r, DataBase &db, ReadBytes *read)
{
    const Header &header = *r.header;
    std::vector<Range> ranges;
    int err = SplitRows(in, header, std::max<uint64_t>(1, pass.pieceBytes), pass.threads, ranges);
    if (err != 0)
        return RowsRead{ScanEnd{err, {}}, kAllUtf8, {}, {}, {}};
    std::vector<Piece> pieces(ranges.size());
    for (size_t i = 0; i < ranges.size(); i++) {
        pieces[i].begin = ranges[i].begin;
        pieces[i].end = ranges[i].end;
    }
    std::vector<Part> parts(pieces.size());
    // The last piece's end is set while the others are read, where the file's size was unknown.
    const uint64_t lastEnd = pieces.back().end;
    Scanner scanner{{}, [&](Piece &piece, RecordTable &) {
                        size_t i = static_cast<size_t>(&piece - pieces.data());
                        RowSpan span{piece.begin, piece.end, piece.end == lastEnd, header.lineEnd,
                                     read != nullptr ? &piece.print : nullptr};
                        return ScanPiece(in, r, span, piece, parts[i]);
                    }};
    RowsRead rows{
        ScanEnd{ReadPieces(pieces, scanner, pass.threads, db), {}}, header.notUtf8, {}, {}, {}};
    if (rows.end.err == 0 && read != nullptr)
        *read = BytesRead(pieces);
    // The pipeline tells the error of the first piece in order that failed, or of its own
    // steps after the pieces; a piece that ran out of memory could tell its part nothing.
    for (const Part &part : parts)
        if (Ended(part.end)) {
            if (PipelineError(part.end) == rows.end.err)
                rows.end = part.end;
            break;
        }
    for (const Part &part : parts)
        rows.faults.insert(rows.faults.end(), part.faults.begin(), part.faults.end());
    for (const Part &part : parts)
        rows.notUtf8 = std::min(rows.notUtf8, part.notUtf8);
    for (const Part &part : parts)
        for (int c = 0; c < IDBread; c++) {
            rows.blanks.count[c] += part.blanks.count[c];
            rows.blanks.first[c] = std::min(rows.blanks.first[c], part.blanks.first[c]);
        }
    for (const Part &part : parts)
        for (const auto &[country, offset] : part.firsts) {
            auto [at, fresh] = rows.firsts.emplace(country, offset);
            if (!fresh)
                at->second = std::min(at->second, offset);
        }
    if (!Ended(rows.end) && rows.notUtf8 != kAllUtf8)
        ConvertFromWindows1252(db);
    return rows;
}

// A note for each column with empty cells, at the line of the first, in the order of the
// columns. Returns 0 or the errno value of a read error.
int NoteBlanks(FILE *in, const Blanks &blanks, Origin &origin)
{
    for (int c = 0; c < IDBread; c++) {
        if (blanks.count[c] == 0)
            continue;
        std::vector<uint64_t> lines;
        int err = LinesAt(in, {blanks.first[c]}, lines);
        if (err != 0)
            return err;
        int64_t n = blanks.count[c];
        origin.notes.push_back(FileNote{InputPath(origin, kCsvName), lines[0],
                                        Thousands(n) + " empty " + kHeaderWords[c] + " " +
                                            Plural(n, "cell") + ": " + BlankOf(c).note});
    }
    return 0;
}

// A country of a file without a region column that the lookup finds no region for, with the
// offset of its first row and its authors.
struct Lacking {
    uint64_t offset;
    std::string country;
    std::unordered_set<int> authors;
};

// A note for each country that has no region, at the line of its first row, in the order of
// the file, as the export's reading notes one. Returns 0 or the errno value of a read error.
int NoteNoRegion(FILE *in, const Records &r, const RowsRead &rows, const DataBase &db,
                 Origin &origin)
{
    bool converted = rows.notUtf8 != kAllUtf8;
    std::vector<Lacking> lacking;
    std::unordered_map<std::string, size_t> lackingOf;
    for (const auto &[written, offset] : rows.firsts) {
        std::string country = converted ? FromWindows1252(written) : written;
        if (country == std::string_view(kNoCountry) ||
            LookedUp(r, country, false) != kRegionTexts[kNoRegion])
            continue;
        lacking.push_back({offset, country, {}});
    }
    std::sort(lacking.begin(), lacking.end(),
              [](const Lacking &a, const Lacking &b) { return a.offset < b.offset; });
    for (size_t k = 0; k < lacking.size(); k++)
        lackingOf.emplace(lacking[k].country, k);
    for (const Record &record : db.DB) {
        auto of = lackingOf.find(db.NB[kCountry][static_cast<size_t>(record[kCountry])]);
        if (of != lackingOf.end() && !HeaderRecord(record))
            lacking[of->second].authors.insert(record[kAuthor]);
    }
    std::vector<uint64_t> offsets;
    for (const Lacking &l : lacking)
        offsets.push_back(l.offset);
    std::vector<uint64_t> lines;
    int err = LinesAt(in, offsets, lines);
    if (err != 0)
        return err;
    for (size_t k = 0; k < lacking.size(); k++) {
        auto n = static_cast<int64_t>(lacking[k].authors.size());
        origin.notes.push_back(FileNote{InputPath(origin, kCsvName), lines[k],
                                        "country " + QuotedValue(lacking[k].country) +
                                            " has no region: " + Counted(n, "author") +
                                            " under '(no region)'"});
    }
    return 0;
}

// The rows at fault after the one that refuses the reading, each with its line, for the checks
// to list after the refusal. Returns 0 or the errno value of a read error.
int KeepFaults(FILE *in, const RowsRead &rows, Origin &origin)
{
    std::vector<uint64_t> offsets;
    for (const Fault &fault : rows.faults)
        if (fault.at > rows.end.fault.at)
            offsets.push_back(fault.at);
    std::vector<uint64_t> lines;
    int err = LinesAt(in, offsets, lines);
    if (err != 0)
        return err;
    std::vector<std::string_view> columns = PaperColumns();
    size_t k = 0;
    for (const Fault &fault : rows.faults)
        if (fault.at > rows.end.fault.at)
            origin.faults.push_back(
                FileNote{InputPath(origin, kCsvName), lines[k++], ReasonFor(fault, columns)});
    return 0;
}

// The line of the first byte that is not UTF-8 goes in the note, which goes with the checks'
// notes, and in a run on standard error, after what the console shows; the checks walk the rows
// again to find the lines of theirs.
Error Keep(FILE *in, const CsvPass &pass, const Records &r, const RowsRead &rows, DataBase &db,
           Origin &origin)
{
    ScanEnd end = rows.end;
    if (end.err == 0 && end.fault.problem == Problem::kNoValue)
        end.err = KeepFaults(in, rows, origin);
    if (!Ended(end) && rows.notUtf8 != kAllUtf8) {
        std::vector<uint64_t> lines;
        end.err = LinesAt(in, {rows.notUtf8}, lines);
        if (end.err == 0)
            origin.told.push_back(FileNote{InputPath(origin, kCsvName), lines[0], kConvertedNote});
    }
    if (pass.checks && !Ended(end))
        end.err = NoteBlanks(in, rows.blanks, origin);
    if (pass.checks && !Ended(end) && end.err == 0)
        end.err = NoteNoRegion(in, r, rows, db, origin);
    if (pass.checks) {
        origin.file = in;
        origin.headerRow = true;
        KeepRowWalk(in, origin);
    }
    return ErrorOf(in, end, PaperColumns());
}

Error ReadPass(FILE *in, const CsvPass &pass, DataBase &db, Origin &origin)
{
    Error e = StartError(in);
    if (Failed(e))
        return e;
    ChooseHeap(FileSize(in));
    std::vector<std::string_view> columns = PaperColumns();
    Header header;
    ScanEnd scan = ReadHeader(in, Wanted{columns, pass.regions != nullptr ? kRegion : -1}, header);
    if (Ended(scan))
        return ErrorOf(in, scan, columns);
    Records r{&header, header.layout.lacksOptional, {}, pass.checks, pass.checks};
    if (r.regionless) {
        e = (*pass.regions)(r.regionOf);
        if (Failed(e))
            return e;
    }
    RowsRead rows = ReadRows(in, pass, r, db, pass.checks ? &origin.read : nullptr);
    bool converted = !Ended(rows.end) && rows.notUtf8 != kAllUtf8;
    bool blankRegions = !Ended(rows.end) && rows.blanks.count[kRegion] > 0;
    if (blankRegions && !r.regionless && pass.regions != nullptr) {
        e = (*pass.regions)(r.regionOf);
        if (Failed(e))
            return e;
    }
    if ((converted && r.regionless) || blankRegions)
        RegionsAgain(r, db);
    return Keep(in, pass, r, rows, db, origin);
}

uint64_t PieceBytes(FILE *in, int threads)
{
    return (FileSize(in) + threads - 1) / threads;
}

} // namespace

Error ReadCsvInPieces(FILE *in, int threads, uint64_t pieceBytes, DataBase &db, Origin *origin)
{
    Origin unkept;
    Origin &kept = origin != nullptr ? *origin : unkept;
    kept.threads = std::max(1, threads);
    return ReadPass(in, CsvPass{kept.threads, pieceBytes, origin != nullptr, nullptr}, db, kept);
}

Error ReadCsv(FILE *in, int threads, DataBase &db, Origin *origin)
{
    threads = std::max(1, threads);
    return ReadCsvInPieces(in, threads, PieceBytes(in, threads), db, origin);
}

// The authors' emails, from an optional column of their own, which only the matching of people
// across editions reads: the file read again for that column alone, whose rows are the records
// where the reading took every row.
Error ReadEmails(const char *path, const DataBase &db, Origin &origin)
{
    CsvRows rows;
    Error e = ReadCsvColumns(path, {kEmailColumn}, rows, 0);
    if (Failed(e) || rows.cells.size() != db.DB.size())
        return e;
    for (std::vector<std::string> &cells : rows.cells)
        origin.emails.push_back(std::move(cells[0]));
    return Error{};
}

// The regions given to a file without a region column live as long as the reading; the error
// of their lookup names its own file.
Error ReadCsvTable(DataBase &db, Origin &origin, bool checks)
{
    RegionTexts texts;
    const char *regionsPath = InputPath(origin, kRegionsName);
    MakeRegionOf regions = [&texts, regionsPath](RegionOfCountry &regionOf) {
        return ReadRegionFile(regionsPath, texts, regionOf);
    };
    const char *path = InputPath(origin, kCsvName);
    Error e = ReadNamed(path, checks, origin, [&](FILE *file, int threads) {
        threads = std::max(1, threads);
        return ReadPass(file, CsvPass{threads, PieceBytes(file, threads), checks, &regions}, db,
                        origin);
    });
    return Failed(e) || !origin.wantEmails ? e : ReadEmails(path, db, origin);
}

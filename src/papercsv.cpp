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
#include "regionfile.h"
#include "windows1252.h"

#include <algorithm>

namespace {

// A note on a paperdb.csv read as Windows-1252, at the line of its first byte that is not UTF-8:
// it goes with the checks' notes, and in a run on standard error, after what the console shows.
constexpr const char *kConverted = "first line that is not UTF-8: the file is read as "
                                   "Windows-1252 and converted to UTF-8";

constexpr std::string_view kEmailColumn = "email";

// A country that is its column's name has the region column's name as its region, so that a
// header row read as a record stays one. Its bytes are followed by the padding.
constexpr char kRegionWord[] = "region\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
static_assert(sizeof kRegionWord >= 6 + kTokenPadding, "the region's name is padded");

// What the rows are read by: the header row's layout and, where the file has no region column
// and may lack it, the region of each record's country.
struct Records {
    const Header *header;
    bool regionless;
    RegionOfCountry regionOf;
};

// The region of a record read from a file without a region column.
std::string_view RegionOf(const Records &r, std::string_view country)
{
    if (country == kHeaderWords[kCountry])
        return std::string_view(kRegionWord, 6);
    return r.regionOf(country);
}

// The first column, in the order of the cells, whose value is empty, or -1.
int Missing(const Layout &layout, const std::string_view *values)
{
    for (int column : layout.order)
        if (values[column].empty())
            return column;
    return -1;
}

// The rows of one piece as the pipeline's interning pass reads them: how its scan ended, and
// where its first byte that is not UTF-8 is.
struct Part {
    ScanEnd end;
    uint64_t notUtf8 = kAllUtf8;
};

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

// Reads the rows of the run, stopping at the first fault.
bool ScanRows(const Records &r, Piece &piece, Fault &fault, RowRun run)
{
    const Layout &layout = r.header->layout;
    std::string_view values[IDBread];
    char *p = run.from;
    for (char *from = p; p < run.to;) {
        char *row = p;
        if (!ReadRow(layout, p, values))
            continue;
        int missing = Missing(layout, values);
        if (missing >= 0) {
            fault = Fault{Problem::kNoValue, run.offset + (row - from), missing, {}};
            return false;
        }
        if (r.regionless)
            values[kRegion] = RegionOf(r, values[kCountry]);
        InternRecord(piece, values);
    }
    return true;
}

int ScanPiece(FILE *in, const Records &r, RowSpan span, Piece &piece, Part &part)
{
    Fault fault;
    ScanEnd scan = ForEachRun(in, span, [&](char *from, char *to, uint64_t offset) {
        FindNotUtf8(part.notUtf8, from, to, offset);
        return ScanRows(r, piece, fault, RowRun{from, to, offset});
    });
    piece.end = span.end;
    if (!Ended(scan))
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
// and the first byte that is not UTF-8.
struct RowsRead {
    ScanEnd end;
    uint64_t notUtf8;
};

// The rows after the header row, in pieces on the threads; with read, the bytes read and their
// fingerprint are kept there.
RowsRead ReadRows(FILE *in, const CsvPass &pass, const Records &r, DataBase &db, ReadBytes *read)
{
    const Header &header = *r.header;
    std::vector<Range> ranges;
    int err = SplitRows(in, header, std::max<uint64_t>(1, pass.pieceBytes), pass.threads, ranges);
    if (err != 0)
        return RowsRead{ScanEnd{err, {}}, kAllUtf8};
    std::vector<Piece> pieces(ranges.size());
    for (size_t i = 0; i < ranges.size(); i++) {
        pieces[i].begin = ranges[i].begin;
        pieces[i].end = ranges[i].end;
    }
    std::vector<Part> parts(pieces.size());
    Scanner scanner{{}, [&](Piece &piece, RecordTable &) {
                        size_t i = static_cast<size_t>(&piece - pieces.data());
                        RowSpan span{piece.begin, piece.end, piece.end == pieces.back().end,
                                     header.lineEnd, read != nullptr ? &piece.print : nullptr};
                        return ScanPiece(in, r, span, piece, parts[i]);
                    }};
    RowsRead rows{ScanEnd{ReadPieces(pieces, scanner, pass.threads, db), {}}, header.notUtf8};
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
        rows.notUtf8 = std::min(rows.notUtf8, part.notUtf8);
    if (!Ended(rows.end) && rows.notUtf8 != kAllUtf8)
        ConvertFromWindows1252(db);
    return rows;
}

// The line of the first byte that is not UTF-8 goes in the note; the checks walk the rows
// again to find the lines of theirs.
Error Keep(FILE *in, const CsvPass &pass, const RowsRead &rows, Origin &origin)
{
    ScanEnd end = rows.end;
    if (!Ended(end) && rows.notUtf8 != kAllUtf8) {
        std::vector<uint64_t> lines;
        end.err = LinesAt(in, {rows.notUtf8}, lines);
        if (end.err == 0)
            origin.told.push_back(FileNote{InputPath(origin, kCsvName), lines[0], kConverted});
    }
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
    Records r{&header, header.layout.lacksOptional, {}};
    if (r.regionless) {
        e = (*pass.regions)(r.regionOf);
        if (Failed(e))
            return e;
    }
    RowsRead rows = ReadRows(in, pass, r, db, pass.checks ? &origin.read : nullptr);
    return Keep(in, pass, rows, origin);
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

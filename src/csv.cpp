// The reading of named columns of any CSV file: every row's wanted cells and its line.
#include "csv.h"

#include "csvscan.h"
#include "datafile.h"
#include "tasks.h"
#include "windows1252.h"

#include <algorithm>

namespace {

// The wanted cells of the rows of one piece of the file, their bytes one after the other and
// where each ends, the offset at which each row begins, the first byte that is not UTF-8 and
// how the piece's scan ended. The threads share one heap, so a piece keeps its cells in one
// block rather than a string each.
struct PieceCells {
    std::vector<char> bytes;
    std::vector<size_t> ends;
    std::vector<uint64_t> offsets;
    uint64_t notUtf8 = kAllUtf8;
    ScanEnd end;
};

// The reading's pass over the rows: the header row as read, how many columns are wanted, and
// on how many threads.
struct ColumnsPass {
    const Header &header;
    size_t wanted;
    int threads;
};

bool TakeCells(const ColumnsPass &pass, PieceCells &piece, char *p, char *end, uint64_t offset)
{
    const Layout &layout = pass.header.layout;
    FindNotUtf8(piece.notUtf8, p, end, offset);
    std::vector<std::string_view> values(pass.wanted);
    for (char *from = p; p < end;) {
        char *row = p;
        if (!ReadRow(layout, p, values.data()))
            continue;
        piece.offsets.push_back(offset + static_cast<uint64_t>(row - from));
        for (std::string_view value : values) {
            piece.bytes.insert(piece.bytes.end(), value.begin(), value.end());
            piece.ends.push_back(piece.bytes.size());
        }
    }
    return true;
}

// The pieces' rows one after the other, in the file's order; the scan of the first piece that
// failed, if any.
ScanEnd Gather(std::vector<PieceCells> &pieces, CsvCells &rows, std::vector<uint64_t> &offsets,
               uint64_t &notUtf8)
{
    size_t total = 0;
    for (const PieceCells &piece : pieces) {
        if (Ended(piece.end))
            return piece.end;
        total += piece.ends.size();
    }
    rows.cells.reserve(total);
    for (PieceCells &piece : pieces) {
        const char *bytes = rows.blocks.emplace_back(std::move(piece.bytes)).data();
        size_t start = 0;
        for (size_t end : piece.ends) {
            rows.cells.emplace_back(bytes + start, end - start);
            start = end;
        }
        offsets.insert(offsets.end(), piece.offsets.begin(), piece.offsets.end());
        notUtf8 = std::min(notUtf8, piece.notUtf8);
        piece = PieceCells{};
    }
    return ScanEnd{};
}

// The cells read again as Windows-1252, into a block of their own.
void ReadAsWindows1252(CsvCells &rows)
{
    std::vector<char> bytes;
    std::vector<size_t> ends;
    for (std::string_view cell : rows.cells) {
        std::string text = FromWindows1252(cell);
        bytes.insert(bytes.end(), text.begin(), text.end());
        ends.push_back(bytes.size());
    }
    rows.blocks.clear();
    const char *data = rows.blocks.emplace_back(std::move(bytes)).data();
    size_t start = 0;
    for (size_t c = 0; c < ends.size(); c++) {
        rows.cells[c] = std::string_view(data + start, ends[c] - start);
        start = ends[c];
    }
}

// What the reading of the rows keeps beside their cells: the offset of each row, the first
// byte that is not UTF-8, and the pieces with the fingerprints of their bytes.
struct RowsKept {
    std::vector<uint64_t> offsets;
    uint64_t notUtf8;
    std::vector<HashedPiece> pieces;
};

// The rows after the header row, in pieces split at line ends outside quotes, on threads.
ScanEnd ReadRows(FILE *in, const ColumnsPass &pass, CsvCells &rows, RowsKept &kept)
{
    const Header &header = pass.header;
    int threads = pass.threads;
    std::vector<Range> ranges;
    uint64_t end = EndOf(in);
    uint64_t bytes = end == kToEnd || end <= header.rowsBegin ? 1 : end - header.rowsBegin;
    int err = SplitRows(in, header, std::max<uint64_t>(1, (bytes + threads - 1) / threads), threads,
                        ranges);
    if (err != 0)
        return ScanEnd{err, {}};
    std::vector<PieceCells> pieces(ranges.size());
    kept.pieces.assign(ranges.size(), HashedPiece{});
    err = RunTasks(threads, ranges.size(), [&](size_t i) {
        HashedPiece &hashed = kept.pieces[i];
        RowSpan span{ranges[i].begin, ranges[i].end, i + 1 == ranges.size(), header.lineEnd,
                     &hashed.print};
        PieceCells &piece = pieces[i];
        piece.end = ForEachRun(in, span, [&](char *from, char *to, uint64_t offset) {
            return TakeCells(pass, piece, from, to, offset);
        });
        hashed.begin = span.begin;
        hashed.end = span.end;
        return 0;
    });
    if (err != 0)
        return ScanEnd{err, {}};
    return Gather(pieces, rows, kept.offsets, kept.notUtf8);
}

// The lines are found by reading the file again, after which it must still read as the rows
// did, piece by piece.
int ReadsAsRead(FILE *in, const std::vector<HashedPiece> &pieces)
{
    for (const HashedPiece &piece : pieces)
        if (int err = ReadsAsHashed(in, piece.begin, piece.end, piece.print); err != 0)
            return err;
    return 0;
}

Error ReadColumns(FILE *in, int threads, const std::vector<std::string_view> &wanted, int optional,
                  CsvCells &rows)
{
    Header header;
    ScanEnd scan = ReadHeader(in, Wanted{wanted, optional}, header);
    rows.width = wanted.size();
    rows.empty = header.empty;
    RowsKept kept{{}, header.notUtf8, {}};
    if (!Ended(scan))
        scan = ReadRows(in, {header, wanted.size(), std::max(1, threads)}, rows, kept);
    if (!Ended(scan))
        scan.err = LinesAt(in, kept.offsets, rows.lines);
    if (!Ended(scan))
        scan.err = ReadsAsRead(in, kept.pieces);
    if (!Ended(scan) && kept.notUtf8 != kAllUtf8) {
        std::vector<uint64_t> first;
        scan.err = LinesAt(in, {kept.notUtf8}, first);
        rows.windows1252 = first[0];
        ReadAsWindows1252(rows);
    }
    return ErrorOf(in, scan, wanted);
}

} // namespace

Error ReadCsvCells(const char *name, const std::vector<std::string_view> &columns, CsvCells &rows,
                   int optional)
{
    rows = CsvCells{};
    Origin unkept;
    return ReadNamed(name, false, unkept, [&](FILE *file, int threads) {
        Error e = StartError(file);
        return Failed(e) ? e : ReadColumns(file, threads, columns, optional, rows);
    });
}

Error ReadCsvColumns(const char *name, const std::vector<std::string_view> &columns, CsvRows &rows,
                     int optional)
{
    rows = CsvRows{};
    CsvCells read;
    Error e = ReadCsvCells(name, columns, read, optional);
    rows.lines = std::move(read.lines);
    rows.windows1252 = read.windows1252;
    rows.empty = read.empty;
    for (size_t at = 0; at < read.cells.size(); at += read.width)
        rows.cells.emplace_back(read.cells.begin() + static_cast<ptrdiff_t>(at),
                                read.cells.begin() + static_cast<ptrdiff_t>(at + read.width));
    return e;
}

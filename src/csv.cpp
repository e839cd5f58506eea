// The reading of named columns of any CSV file: every row's wanted cells and its line.
#include "csv.h"

#include "csvscan.h"
#include "datafile.h"
#include "windows1252.h"

namespace {

// The wanted cells of every row from begin on, and the line on which each begins.
struct ColumnWalk {
    size_t wanted;
    CsvRows &rows;
    std::vector<uint64_t> offsets;
    uint64_t notUtf8;
};

bool TakeCells(const Layout &layout, ColumnWalk &w, char *p, char *end, uint64_t offset)
{
    FindNotUtf8(w.notUtf8, p, end, offset);
    std::vector<std::string_view> values(w.wanted);
    for (char *from = p; p < end;) {
        char *row = p;
        if (!ReadRow(layout, p, values.data()))
            continue;
        w.offsets.push_back(offset + static_cast<uint64_t>(row - from));
        w.rows.cells.emplace_back(values.begin(), values.end());
    }
    return true;
}

Error ReadColumns(FILE *in, const std::vector<std::string_view> &wanted, int optional,
                  CsvRows &rows)
{
    Header header;
    ScanEnd scan = ReadHeader(in, Wanted{wanted, optional}, header);
    ColumnWalk w{wanted.size(), rows, {}, header.notUtf8};
    RowSpan span{header.rowsBegin, EndOf(in), true, header.lineEnd, nullptr};
    if (!Ended(scan))
        scan = ForEachRun(in, span, [&](char *from, char *to, uint64_t offset) {
            return TakeCells(header.layout, w, from, to, offset);
        });
    if (!Ended(scan))
        scan.err = LinesAt(in, w.offsets, rows.lines);
    if (!Ended(scan) && w.notUtf8 != kAllUtf8) {
        std::vector<uint64_t> first;
        scan.err = LinesAt(in, {w.notUtf8}, first);
        rows.windows1252 = first[0];
        for (std::vector<std::string> &cells : rows.cells)
            for (std::string &cell : cells)
                cell = FromWindows1252(cell);
    }
    return ErrorOf(in, scan, wanted);
}

} // namespace

Error ReadCsvColumns(const char *name, const std::vector<std::string_view> &columns, CsvRows &rows,
                     int optional)
{
    rows = CsvRows{};
    Origin unkept;
    return ReadNamed(name, false, unkept, [&](FILE *file, int) {
        Error e = StartError(file);
        return Failed(e) ? e : ReadColumns(file, columns, optional, rows);
    });
}

// The row walk of paperdb.csv for the checks: the rows read again from the start up to the
// last record asked for.
#include "csvrows.h"

#include "csvscan.h"
#include "tables.h"

namespace {

// The records that the checks ask the lines of, found as the rows are read again in order:
// the next to find, the records read so far, and where each found begins.
struct RecordWalk {
    const std::vector<int64_t> &rows;
    size_t next;
    int64_t records;
    std::vector<uint64_t> offsets;
};

// Reads the rows of [p, end) as the reader does; false once the last record is found.
bool WalkRows(const Layout &layout, RecordWalk &w, char *p, char *end, uint64_t offset)
{
    std::string_view values[IDBread];
    for (char *from = p; p < end && w.next < w.rows.size();) {
        char *row = p;
        if (ReadRow(layout, p, values) && w.records++ == w.rows[w.next]) {
            w.offsets.push_back(offset + static_cast<uint64_t>(row - from));
            w.next++;
        }
    }
    return w.next < w.rows.size();
}

// The line, from 1, on which each of the records at rows (ascending, from 0) begins. Returns 0
// or an errno value, EIO when a record is not there, as when the file no longer reads as it
// was read.
int RecordLines(FILE *in, const std::vector<int64_t> &rows, std::vector<uint64_t> &lines)
{
    lines.clear();
    if (rows.empty())
        return 0;
    Header header;
    ScanEnd scan = ReadHeader(in, Wanted{PaperColumns(), kRegion}, header);
    RecordWalk w{rows, 0, 0, {}};
    RowSpan span{header.rowsBegin, EndOf(in), true, header.lineEnd, nullptr};
    if (!Ended(scan))
        scan = ForEachRun(in, span, [&](char *from, char *to, uint64_t offset) {
            return WalkRows(header.layout, w, from, to, offset);
        });
    int err = scan.err;
    // A file that no longer reads as it was read.
    if (scan.fault.problem != Problem::kNone || (err == 0 && w.offsets.size() != rows.size()))
        err = EIO;
    if (err == 0)
        err = LinesAt(in, w.offsets, lines);
    return err;
}

} // namespace

std::vector<std::string_view> PaperColumns()
{
    return std::vector<std::string_view>(kHeaderWords, kHeaderWords + IDBread);
}

void KeepRowWalk(FILE *in, Origin &origin)
{
    origin.lines.place = [in](int, const std::vector<int64_t> &rows, Lines &,
                              std::vector<RecordPlaces> &places) {
        std::vector<uint64_t> lines;
        int err = RecordLines(in, rows, lines);
        places.clear();
        for (uint64_t line : lines) {
            RecordPlaces &record = places.emplace_back();
            record.fill(ValuePlace{nullptr, line});
        }
        return err;
    };
}

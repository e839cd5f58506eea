// The reader of paperdb.csv: its header row and separator, its quoting, and its rows read in
// pieces in parallel, which split at line ends outside quotes, then merged like paperdb.dat's.
//
// A quote opens a quoted stretch wherever it stands, and the next lone quote closes it; two
// quotes in a stretch stand for one. Whether a byte lies inside quotes is therefore the parity
// of the quotes before it, which the pieces can count apart and add up.
#include "csv.h"

#include "merge.h"
#include "piece.h"
#include "readat.h"
#include "tables.h"
#include "tasks.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// Bytes read at a time, at the least and at the most (ReadAt counts in a long, which has 32
// bits on Windows), and the readable bytes after the last row of a buffer: a value's first 16
// bytes are loaded whole, and the last row gets a line end if it has none.
constexpr size_t kChunk = 1 << 16;
constexpr size_t kMostRead = 1 << 30;
constexpr size_t kPadding = 1 + 16;

constexpr char kQuote = '"';
constexpr char kLineEnd = '\n';
// The separators that a header row may use, in the order that breaks a tie.
constexpr char kSeparators[] = {',', ';', '\t'};

const char *const kNoColumn = "no column";
const char *const kNoValue = "no value for";
const char *const kNoClosingQuote = "no closing quote";

// The reader's own errno value for contents refused, which a Fault then describes.
constexpr int kRefused = -1;

enum class Problem { kNone, kNoColumn, kNoValue, kOpenQuote };

// The first fault met: the offset of the row at fault, or of the quote that opens a stretch
// that never closes, and the column that is missing.
struct Fault {
    Problem problem = Problem::kNone;
    uint64_t at = 0;
    int column = 0;
};

// What a byte does outside quotes.
enum ByteClass : uint8_t { kPlain, kCellEnd, kRowEnd, kQuoted };

// What the header row tells of the rows: the class of each byte, the column that each cell
// feeds (-1 for a cell that is ignored), and the columns in the order of their cells.
struct Layout {
    std::array<uint8_t, 256> classes;
    std::vector<int> columnOf;
    std::array<int, IDBread> order;
};

// The rows of one piece, in the piece's own value indices, and how its scan ended: 0, an errno
// value, or kRefused with its first fault. Until the scan ends it counts as out of memory,
// which is what stops a scan short of its end without a word.
struct Part {
    std::vector<Record> rows;
    Fault fault;
    int err = ENOMEM;
};

uint8_t ClassOf(const Layout &layout, char ch)
{
    return layout.classes[static_cast<unsigned char>(ch)];
}

Layout LayoutFor(char separator)
{
    Layout layout{};
    layout.classes[static_cast<unsigned char>(separator)] = kCellEnd;
    layout.classes[static_cast<unsigned char>(kLineEnd)] = kRowEnd;
    layout.classes[static_cast<unsigned char>(kQuote)] = kQuoted;
    return layout;
}

char *Find(char *p, char *end, char ch)
{
    void *found = memchr(p, ch, static_cast<size_t>(end - p));
    return found != nullptr ? static_cast<char *>(found) : end;
}

char *LastLineEnd(char *from, char *to)
{
    while (to > from)
        if (*--to == kLineEnd)
            return to;
    return nullptr;
}

// The quote that closes the stretch opened at quote, or end. A quote at end - 1 counts as
// closing: were the next byte a quote, the parity would come out the same.
char *StretchEnd(char *quote, char *end)
{
    for (char *q = quote + 1;; q += 2) {
        q = Find(q, end, kQuote);
        if (q + 1 >= end || q[1] != kQuote)
            return q;
    }
}

// The complete rows at the start of a buffer end just after its last line end outside quotes;
// where the buffer ends inside quotes, stretch is the quote that opened them.
struct Rows {
    char *end;
    char *stretch;
};

Rows CompleteRows(char *p, char *end)
{
    char *rowsEnd = p;
    for (char *from = p;;) {
        char *quote = Find(from, end, kQuote);
        if (char *line = LastLineEnd(from, quote))
            rowsEnd = line + 1;
        if (quote == end)
            return {rowsEnd, nullptr};
        char *close = StretchEnd(quote, end);
        if (close == end)
            return {rowsEnd, quote};
        from = close + 1;
    }
}

// Hands the rows of [begin, end) of the file, begin being the start of a row, to
// handle(from, to, offset of from) a run of complete rows at a time, the last row given a line
// end if it lacks one; handle returns false to stop. Only a piece that ends with the file may
// end within a row; bytes that are not there, or a row cut at the end of another piece, are a
// read error, since the file changed while read. Returns 0 or an errno value, or kRefused
// with fault set for a stretch of quotes that never closes.
template <typename Handle>
int ForEachRun(FILE *in, uint64_t begin, uint64_t &end, bool last, Fault &fault, Handle handle)
{
    std::vector<char> buffer;
    size_t kept = 0; // the bytes of an incomplete row, at the front of the buffer
    uint64_t at = begin;
    for (;;) {
        // Reading at least as much as is kept keeps a long row linear to scan.
        size_t want = std::min(std::max(kChunk, kept), kMostRead);
        want = static_cast<size_t>(std::min<uint64_t>(want, end - at));
        buffer.resize(kept + want + kPadding);
        long n = want == 0 ? 0 : ReadAt(in, at, buffer.data() + kept, want);
        if (n < 0)
            return errno;
        at += static_cast<uint64_t>(n);
        char *data = buffer.data();
        char *filled = data + kept + n;
        uint64_t offset = at - (kept + static_cast<uint64_t>(n));
        Rows rows = CompleteRows(data, filled);
        if (n == 0) {
            if (kept == 0)
                break;
            if (!last)
                return EIO;
            if (rows.stretch != nullptr) {
                fault = Fault{Problem::kOpenQuote, offset + (rows.stretch - data), 0};
                return kRefused;
            }
            *filled = kLineEnd;
            handle(data, filled + 1, offset);
            break;
        }
        if (!handle(data, rows.end, offset))
            return 0;
        kept = static_cast<size_t>(filled - rows.end);
        memmove(data, rows.end, kept);
    }
    if (end == kToEnd)
        end = at;
    return at == end ? 0 : EIO;
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r';
}

std::string_view Trimmed(const char *begin, const char *end)
{
    while (begin < end && IsBlank(*begin))
        begin++;
    while (end > begin && IsBlank(end[-1]))
        end--;
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

// Copies the rest of a cell from its first quote, at p, over itself without its quotes, a
// CR LF inside quotes as a line end alone, and leaves p on the byte that ends the cell.
// Returns the end of the copy.
char *Unquote(const Layout &layout, char *&p)
{
    char *w = p;
    while (ClassOf(layout, *p) == kQuoted) {
        for (p++;; p++) {
            if (*p == kQuote) {
                if (p[1] != kQuote)
                    break;
                p++;
            } else if (*p == '\r' && p[1] == kLineEnd) {
                continue;
            }
            *w++ = *p;
        }
        for (p++; ClassOf(layout, *p) == kPlain; p++)
            *w++ = *p;
    }
    return w;
}

// Reads the cell at p, moving p past the separator or line end that ends it, which rowEnds
// tells. Returns its value without the blanks around it.
std::string_view Cell(const Layout &layout, char *&p, bool &rowEnds)
{
    char *start = p;
    while (ClassOf(layout, *p) == kPlain)
        p++;
    char *end = ClassOf(layout, *p) == kQuoted ? Unquote(layout, p) : p;
    rowEnds = ClassOf(layout, *p) == kRowEnd;
    p++;
    return Trimmed(start, end);
}

// Reads the row at p, moving p past its line end, into the values of the columns, which stay
// empty where the row has no cell or an empty one. False for a row whose every cell is empty,
// as a spreadsheet writes an empty row.
bool ReadRow(const Layout &layout, char *&p, std::string_view *values)
{
    std::fill_n(values, IDBread, std::string_view());
    bool any = false;
    bool rowEnds = false;
    for (size_t i = 0; !rowEnds; i++) {
        std::string_view value = Cell(layout, p, rowEnds);
        any = any || !value.empty();
        if (i < layout.columnOf.size() && layout.columnOf[i] >= 0)
            values[layout.columnOf[i]] = value;
    }
    return any;
}

// The first column, in the order of the cells, whose value is empty, or -1.
int Missing(const Layout &layout, const std::string_view *values)
{
    for (int k = 0; k < IDBread; k++)
        if (values[layout.order[k]].empty())
            return layout.order[k];
    return -1;
}

// Interns the values of a row into the piece's own tables, as paperdb.dat's reader interns
// its tokens: column by column, in file order.
void Take(Piece &piece, Part &part, const std::string_view *values)
{
    Record record{};
    for (int c = 0; c < IDBread; c++) {
        uint64_t hash = HashPadded(values[c].data(), values[c].size());
        record[c] = Intern(piece.index[c], piece.values[c], values[c], hash);
    }
    part.rows.push_back(record);
}

// Reads the rows of [p, end), stopping at the first fault.
bool ScanRows(const Layout &layout, Piece &piece, Part &part, char *p, char *end, uint64_t offset)
{
    std::string_view values[IDBread];
    for (char *from = p; p < end;) {
        char *row = p;
        if (!ReadRow(layout, p, values))
            continue;
        int missing = Missing(layout, values);
        if (missing >= 0) {
            part.fault = Fault{Problem::kNoValue, offset + (row - from), missing};
            return false;
        }
        Take(piece, part, values);
    }
    return true;
}

int ScanPiece(FILE *in, const Layout &layout, Piece &piece, Part &part, bool last)
{
    SeedTables(piece);
    int err = ForEachRun(in, piece.begin, piece.end, last, part.fault,
                         [&](char *from, char *to, uint64_t offset) {
                             return ScanRows(layout, piece, part, from, to, offset);
                         });
    for (int c = 0; c < IDBread; c++)
        KeepTags(piece, c);
    if (err == 0 && part.fault.problem != Problem::kNone)
        err = kRefused;
    return err;
}

// The separator that the row at p uses most outside quotes; a comma where it uses none.
char SeparatorOf(const char *p)
{
    size_t counts[sizeof kSeparators] = {};
    for (bool quoted = false; quoted || *p != kLineEnd; p++) {
        if (*p == kQuote)
            quoted = !quoted;
        for (size_t k = 0; k < sizeof kSeparators && !quoted; k++)
            counts[k] += *p == kSeparators[k];
    }
    return kSeparators[std::max_element(counts, counts + sizeof kSeparators) - counts];
}

bool SameName(std::string_view cell, const std::string &name)
{
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; };
    return cell.size() == name.size() && std::equal(cell.begin(), cell.end(), name.begin(),
                                                    [&](char a, char b) { return lower(a) == b; });
}

// Gives each column the first header cell that names it; returns the first column that no
// cell names, or -1.
int AssignColumns(Layout &layout, const std::vector<std::string_view> &names)
{
    std::array<int, IDBread> cellOf;
    cellOf.fill(-1);
    layout.columnOf.assign(names.size(), -1);
    for (size_t i = 0; i < names.size(); i++)
        for (int c = 0; c < IDBread; c++)
            if (cellOf[c] < 0 && SameName(names[i], NB[c][0])) {
                cellOf[c] = static_cast<int>(i);
                layout.columnOf[i] = c;
                break;
            }
    for (int c = 0; c < IDBread; c++)
        if (cellOf[c] < 0)
            return c;
    for (int c = 0; c < IDBread; c++)
        layout.order[c] = c;
    std::sort(layout.order.begin(), layout.order.end(),
              [&](int a, int b) { return cellOf[a] < cellOf[b]; });
    return -1;
}

// The header row is the first row that is not empty; rowsBegin is where the rows after it
// begin.
struct Header {
    Layout layout;
    bool found;
    uint64_t rowsBegin;
};

bool FindHeader(Header &header, Fault &fault, char *p, char *end, uint64_t offset)
{
    for (char *from = p; p < end;) {
        char *row = p;
        header.layout = LayoutFor(SeparatorOf(row));
        std::vector<std::string_view> names;
        bool any = false;
        for (bool rowEnds = false; !rowEnds;) {
            names.push_back(Cell(header.layout, p, rowEnds));
            any = any || !names.back().empty();
        }
        if (!any)
            continue;
        header.found = true;
        header.rowsBegin = offset + (p - from);
        int missing = AssignColumns(header.layout, names);
        if (missing >= 0)
            fault = Fault{Problem::kNoColumn, offset + (row - from), missing};
        return false;
    }
    return true;
}

// The end of the data base to read: a file whose size is known is read to that size, though
// it may grow meanwhile, so that the run reads the data base as it was when it began.
uint64_t EndOf(FILE *in)
{
    uint64_t size = FileSize(in);
    return size > 0 ? size : kToEnd;
}

int ReadHeader(FILE *in, uint64_t begin, Header &header, Fault &fault)
{
    uint64_t end = EndOf(in);
    header.found = false;
    int err = ForEachRun(in, begin, end, true, fault, [&](char *from, char *to, uint64_t offset) {
        return FindHeader(header, fault, from, to, offset);
    });
    if (err == 0 && !header.found)
        fault = Fault{Problem::kNoColumn, 0, 0};
    if (err == 0 && fault.problem != Problem::kNone)
        err = kRefused;
    return err;
}

// A block for reading [begin, end) a chunk at a time.
std::vector<char> BlockFor(uint64_t begin, uint64_t end)
{
    return std::vector<char>(static_cast<size_t>(std::min<uint64_t>(kChunk, end - begin)));
}

int QuoteParity(FILE *in, uint64_t begin, uint64_t end, char &odd)
{
    std::vector<char> block = BlockFor(begin, end);
    size_t quotes = 0;
    for (uint64_t at = begin; at < end;) {
        long n = ReadAt(in, at, block.data(), std::min<uint64_t>(kChunk, end - at));
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        quotes += static_cast<size_t>(std::count(block.data(), block.data() + n, kQuote));
        at += static_cast<uint64_t>(n);
    }
    odd = quotes % 2 != 0;
    return 0;
}

// The offset just after the first line end outside quotes from at on, quoted telling whether
// at lies inside quotes; end if there is none.
int RowStartFrom(FILE *in, uint64_t at, uint64_t end, bool quoted, uint64_t &start)
{
    std::vector<char> block = BlockFor(at, end);
    while (at < end) {
        long n = ReadAt(in, at, block.data(), std::min<uint64_t>(kChunk, end - at));
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        for (long i = 0; i < n; i++) {
            if (block[i] == kQuote)
                quoted = !quoted;
            else if (block[i] == kLineEnd && !quoted) {
                start = at + static_cast<uint64_t>(i) + 1;
                return 0;
            }
        }
        at += static_cast<uint64_t>(n);
    }
    start = end;
    return 0;
}

// Pieces of about pieceBytes from begin on, each starting a row: after a line end outside
// quotes, which the parity of the quotes before each nominal start tells.
int Split(FILE *in, uint64_t begin, uint64_t pieceBytes, int threads, std::vector<Piece> &pieces)
{
    uint64_t end = EndOf(in);
    uint64_t count =
        end == kToEnd || end <= begin ? 1 : (end - begin + pieceBytes - 1) / pieceBytes;
    pieces.resize(count);
    pieces[0].begin = begin;
    pieces[count - 1].end = end;
    if (count == 1)
        return 0;
    std::vector<uint64_t> marks(count + 1);
    for (uint64_t k = 0; k <= count; k++)
        marks[k] = begin + (end - begin) / count * k + std::min(k, (end - begin) % count);
    std::vector<char> odd(count);
    int err = RunTasks(threads, count - 1,
                       [&](size_t k) { return QuoteParity(in, marks[k], marks[k + 1], odd[k]); });
    std::vector<char> quoted(count, false);
    for (uint64_t k = 1; k < count; k++)
        quoted[k] = quoted[k - 1] != odd[k - 1];
    if (err == 0)
        err = RunTasks(threads, count - 1, [&](size_t k) {
            return RowStartFrom(in, marks[k + 1], end, quoted[k + 1], pieces[k + 1].begin);
        });
    for (uint64_t k = 0; k + 1 < count; k++)
        pieces[k].end = pieces[k + 1].begin;
    return err;
}

int Global(const Piece &piece, int c, int v)
{
    return piece.remap[c].empty() ? v : piece.remap[c][v];
}

void PlaceRows(const Piece &piece, Part &part, size_t first)
{
    for (size_t r = 0; r < part.rows.size(); r++)
        for (int c = 0; c < IDBread; c++)
            DB[first + r][c] = Global(piece, c, part.rows[r][c]);
    std::vector<Record>().swap(part.rows);
}

// The first failure in the file is that of the first piece that failed: the pieces before it
// ended where the next began, so it began where a reading from the start would be.
const Part *FirstFailed(const std::vector<Part> &parts)
{
    for (const Part &part : parts)
        if (part.err != 0)
            return &part;
    return nullptr;
}

int MergeAndPlace(std::vector<Piece> &pieces, std::vector<Part> &parts, int threads)
{
    int err = MergeColumns(pieces, threads);
    if (err != 0)
        return err;
    std::vector<size_t> first(parts.size() + 1, DB.size());
    for (size_t i = 0; i < parts.size(); i++)
        first[i + 1] = first[i] + parts[i].rows.size();
    DB.resize(first.back());
    if (!Countable())
        return EOVERFLOW;
    RunTasks(threads, parts.size(), [&](size_t i) {
        PlaceRows(pieces[i], parts[i], first[i]);
        return 0;
    });
    return 0;
}

// Where the rows begin: after the byte order mark, if the file begins with one. A read error
// sets err.
uint64_t RowsBegin(FILE *in, int &err)
{
    char start[kByteOrderMarkSize];
    long n = ReadAt(in, 0, start, sizeof start);
    if (n < 0)
        err = errno;
    return n == sizeof start && memcmp(start, kByteOrderMark, sizeof start) == 0 ? sizeof start : 0;
}

int ReadInPieces(FILE *in, int threads, uint64_t pieceBytes, Fault &fault)
{
    int err = StartError(in);
    uint64_t begin = err == 0 ? RowsBegin(in, err) : 0;
    Header header;
    if (err == 0)
        err = ReadHeader(in, begin, header, fault);
    std::vector<Piece> pieces;
    if (err == 0)
        err = Split(in, header.rowsBegin, pieceBytes, threads, pieces);
    if (err != 0)
        return err;
    std::vector<Part> parts(pieces.size());
    RunTasks(threads, pieces.size(), [&](size_t i) {
        bool last = pieces[i].end == pieces.back().end;
        parts[i].err = ScanPiece(in, header.layout, pieces[i], parts[i], last);
        return 0;
    });
    if (const Part *failed = FirstFailed(parts)) {
        fault = failed->fault;
        return failed->err;
    }
    return MergeAndPlace(pieces, parts, threads);
}

// The records that the checks ask the lines of, found as the rows are read again in order:
// the next to find, the records read so far, and where each found begins.
struct RecordWalk {
    const std::vector<int64_t> &rows;
    size_t next;
    int64_t records;
    std::vector<uint64_t> offsets;
};

// Reads the rows of [p, end) as ScanRows does; false once the last record is found.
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

// The lines, from 1, of ascending offsets of the file.
int LinesAt(FILE *in, const std::vector<uint64_t> &offsets, std::vector<uint64_t> &lines)
{
    std::vector<char> block(kChunk);
    uint64_t line = 1;
    uint64_t at = 0;
    for (uint64_t offset : offsets) {
        while (at < offset) {
            long n = ReadAt(in, at, block.data(), std::min<uint64_t>(kChunk, offset - at));
            if (n < 0)
                return errno;
            if (n == 0)
                return EIO;
            line += static_cast<uint64_t>(std::count(block.data(), block.data() + n, kLineEnd));
            at += static_cast<uint64_t>(n);
        }
        lines.push_back(line);
    }
    return 0;
}

int64_t LineOf(FILE *in, uint64_t at)
{
    std::vector<char> block = BlockFor(0, at);
    int64_t line = 1;
    for (uint64_t from = 0; from < at;) {
        long n = ReadAt(in, from, block.data(), std::min<uint64_t>(kChunk, at - from));
        if (n <= 0)
            break;
        line += std::count(block.data(), block.data() + n, kLineEnd);
        from += static_cast<uint64_t>(n);
    }
    return line;
}

std::string ReasonFor(const Fault &fault)
{
    switch (fault.problem) {
    case Problem::kNoColumn:
        return std::string(kNoColumn) + " '" + NB[fault.column][0] + "'";
    case Problem::kNoValue:
        return std::string(kNoValue) + " '" + NB[fault.column][0] + "'";
    case Problem::kOpenQuote:
    case Problem::kNone:
        break;
    }
    return kNoClosingQuote;
}

} // namespace

bool ReadCsvInPieces(FILE *in, int threads, uint64_t pieceBytes, CsvFault &fault)
{
    int err;
    fault = CsvFault{};
    try {
        Fault found;
        err = ReadInPieces(in, threads, std::max<uint64_t>(1, pieceBytes), found);
        if (err == kRefused)
            fault = CsvFault{LineOf(in, found.at), ReasonFor(found)};
    } catch (const std::bad_alloc &) {
        err = ENOMEM;
    }
    errno = err == kRefused ? 0 : err;
    return err == 0;
}

bool ReadCsv(FILE *in, int threads, CsvFault &fault)
{
    uint64_t size = FileSize(in);
    threads = std::max(1, threads);
    return ReadCsvInPieces(in, threads, (size + threads - 1) / threads, fault);
}

bool ReadCsvTable(int &threads, CsvFault &fault, DataBaseFile *keep)
{
    return ReadNamed(
        kCsvName, threads, [&fault](FILE *file, int count) { return ReadCsv(file, count, fault); },
        keep);
}

int CsvRecordLines(FILE *in, const std::vector<int64_t> &rows, std::vector<uint64_t> &lines)
{
    lines.clear();
    if (rows.empty())
        return 0;
    int err = 0;
    uint64_t begin = RowsBegin(in, err);
    Header header;
    Fault fault;
    if (err == 0)
        err = ReadHeader(in, begin, header, fault);
    RecordWalk w{rows, 0, 0, {}};
    uint64_t end = EndOf(in);
    if (err == 0)
        err = ForEachRun(in, header.rowsBegin, end, true, fault,
                         [&](char *from, char *to, uint64_t offset) {
                             return WalkRows(header.layout, w, from, to, offset);
                         });
    // A file that no longer reads as it was read.
    if (err == kRefused || (err == 0 && w.offsets.size() != rows.size()))
        err = EIO;
    return err == 0 ? LinesAt(in, w.offsets, lines) : err;
}

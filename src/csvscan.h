// The scanner of CSV files (RFC 4180, as spreadsheets write it): the byte order mark, the
// separator line and the line ends, the header row and its columns, the rows with their
// quoting, handed on a run at a time with their offsets, and the split of a file into pieces
// at line ends outside quotes. The readers of paperdb.csv and of named columns share it.
//
// A quote opens a quoted stretch wherever it stands, and the next lone quote closes it; two
// quotes in a stretch stand for one. Whether a byte lies inside quotes is therefore the parity
// of the quotes before it, which the pieces can count apart and add up.
#ifndef TALLIVOX_CSVSCAN_H
#define TALLIVOX_CSVSCAN_H

#include "error.h"
#include "fingerprint.h"
#include "index.h"
#include "readat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The readable bytes after the last row of a buffer: a value's first 16 bytes are loaded
// whole, and the last row gets a line end if it has none.
constexpr size_t kCsvPadding = 1 + kTokenPadding;

constexpr char kQuote = '"';
constexpr char kLineEnd = '\n';
// Excel for Mac ends lines with it alone; elsewhere it comes before a line feed.
constexpr char kReturn = '\r';

// The offset of the first byte that is not UTF-8 while none is found.
constexpr uint64_t kAllUtf8 = UINT64_MAX;

enum class Problem { kNone, kNoColumn, kNoValue, kOpenQuote };

// A fault of the contents: the offset of the row at fault, or of the quote that opens a
// stretch that never closes, and the column that is missing; for a column missing from the
// header row, what the row holds, as the message shows it.
struct Fault {
    Problem problem = Problem::kNone;
    uint64_t at = 0;
    int column = 0;
    std::string row;
};

// How a scan ended: err is 0 or an errno value, and a fault refuses the contents.
struct ScanEnd {
    int err = 0;
    Fault fault;
};

inline bool Ended(const ScanEnd &end)
{
    return end.err != 0 || end.fault.problem != Problem::kNone;
}

// What a byte does outside quotes.
enum ByteClass : uint8_t { kPlain, kCellEnd, kRowEnd, kQuoted };

// What the header row tells of the rows: the class of each byte, the column that each cell
// feeds (-1 for a cell that is ignored), the columns wanted, those of them in the file in the
// order of their cells, and whether the optional column is missing.
struct Layout {
    std::array<uint8_t, 256> classes;
    std::vector<int> columnOf;
    size_t columns;
    std::vector<int> order;
    bool lacksOptional;
};

// The columns wanted by name, in any case, spaces around ignored, in any order; one of them,
// optional (-1: none), may be missing.
struct Wanted {
    const std::vector<std::string_view> &names;
    int optional;
};

// The header row is the first row that is not empty; rowsBegin is where the rows after it
// begin. Every line of the file ends with lineEnd, and a separator line may name the separator
// (0 where there is none). notUtf8 is the first byte that is not UTF-8 of those read for it.
struct Header {
    Layout layout;
    bool found;
    uint64_t rowsBegin;
    char lineEnd;
    char separator;
    uint64_t notUtf8;
    bool empty; // the file holds nothing but perhaps a byte order mark
};

// The rows gathered from the chunks: the byte that ends their lines; the bytes of the rows not
// yet handed on, with kCsvPadding more; how far they are scanned for complete rows, whether the
// scan stands inside quotes and at which quote they opened, and where the complete rows end.
struct RowBuffer {
    char lineEnd;
    std::vector<char> bytes;
    size_t used = 0;
    size_t scanned = 0;
    bool quoted = false;
    size_t stretch = 0;
    size_t rowsEnd = 0;
};

// The bytes of a run of rows handed on, and the offset of the first in the file.
struct RowRun {
    char *from;
    char *to;
    uint64_t offset;
};

// Scans the bytes added since the last scan for line ends outside quotes.
void ScanRowEnds(RowBuffer &b);
// Drops the rows handed on, keeping the incomplete row at the front.
void DropRows(RowBuffer &b, uint64_t &offset);

// The rows of [begin, end) of a file, begin being the start of a row, that rows ends with
// lineEnd; a piece that is last ends with the file, and may end within a row. With print, the
// bytes read are added to it.
struct RowSpan {
    uint64_t begin;
    uint64_t end;
    bool last;
    char lineEnd;
    Fingerprint *print;
};

// Hands the rows of the span to handle(from, to, offset of from) a run of complete rows at a
// time, which end with lineEnd, the last row given one if it lacks it; handle returns false to
// stop. Bytes that are not there, or a row cut at the end of a piece that is not last, are a
// read error, since the file changed while read; a stretch of quotes that never closes is a
// fault. span.end becomes where the file ends if it is kToEnd.
template <typename Handle> ScanEnd ForEachRun(FILE *in, RowSpan &span, Handle handle)
{
    RowBuffer b;
    b.lineEnd = span.lineEnd;
    uint64_t offset = span.begin;
    bool more = true;
    int err = ForEachChunk(in, span.begin, span.end, 0, span.print,
                           [&](const char *from, const char *to) {
                               size_t n = static_cast<size_t>(to - from);
                               b.bytes.resize(b.used + n + kCsvPadding);
                               memcpy(b.bytes.data() + b.used, from, n);
                               b.used += n;
                               ScanRowEnds(b);
                               if (b.rowsEnd == 0)
                                   return true;
                               more = handle(b.bytes.data(), b.bytes.data() + b.rowsEnd, offset);
                               DropRows(b, offset);
                               return more;
                           });
    if (err != 0 || !more || b.used == 0)
        return ScanEnd{err, {}};
    if (!span.last)
        return ScanEnd{EIO, {}};
    // A quote that ends the file closes its stretch.
    if (b.quoted && b.scanned + 1 == b.used)
        b.quoted = false;
    if (b.quoted)
        return ScanEnd{0, Fault{Problem::kOpenQuote, offset + b.stretch, 0, {}}};
    b.bytes.resize(b.used + kCsvPadding);
    char *data = b.bytes.data();
    data[b.used] = span.lineEnd;
    handle(data, data + b.used + 1, offset);
    return ScanEnd{};
}

inline uint8_t ClassOf(const Layout &layout, char ch)
{
    return layout.classes[static_cast<unsigned char>(ch)];
}

inline bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\r';
}

inline std::string_view Trimmed(const char *begin, const char *end)
{
    while (begin < end && IsBlank(*begin))
        begin++;
    while (end > begin && IsBlank(end[-1]))
        end--;
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

// Copies the rest of a cell from its first quote, at p, over itself without its quotes, a
// CR LF inside quotes as a line feed alone, as is a carriage return that ends the file's lines,
// and leaves p on the byte that ends the cell. Returns the end of the copy.
inline char *Unquote(const Layout &layout, char *&p)
{
    char *w = p;
    while (ClassOf(layout, *p) == kQuoted) {
        for (p++;; p++) {
            if (*p == kQuote) {
                if (p[1] != kQuote)
                    break;
                p++;
            } else if (*p == kReturn && p[1] == kLineEnd) {
                continue;
            }
            *w++ = *p == kReturn && ClassOf(layout, kReturn) == kRowEnd ? kLineEnd : *p;
        }
        for (p++; ClassOf(layout, *p) == kPlain; p++)
            *w++ = *p;
    }
    return w;
}

// Reads the cell at p, moving p past the separator or line end that ends it, which rowEnds
// tells. Returns its value without the blanks around it.
inline std::string_view Cell(const Layout &layout, char *&p, bool &rowEnds)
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
inline bool ReadRow(const Layout &layout, char *&p, std::string_view *values)
{
    std::fill_n(values, layout.columns, std::string_view());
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

// A file is read as UTF-8 or, where any byte of it is not, as Windows-1252. The bytes are
// checked as the rows are read, which the same reading's first that is not UTF-8 is kept of,
// in first: the offset of [from, to) in the file is offset.
void FindNotUtf8(uint64_t &first, const char *from, const char *to, uint64_t offset);

// The end of the file to read: a file whose size is known is read to that size, though it may
// grow meanwhile, so that the run reads the data base as it was when it began.
uint64_t EndOf(FILE *in);
// Reads the header row, from after the byte order mark, if the file begins with one: the
// separator, the line ends and the layout of the wanted columns.
ScanEnd ReadHeader(FILE *in, const Wanted &wanted, Header &header);
// Ranges of about pieceBytes of the rows after the header, each starting a row: after a line
// end outside quotes, which the parity of the quotes before each nominal start tells; their
// quotes are counted on up to threads threads. Returns 0 or an errno value.
int SplitRows(FILE *in, const Header &header, uint64_t pieceBytes, int threads,
              std::vector<Range> &ranges);
// The lines, from 1, of ascending offsets of the file, as an editor counts them. Returns 0, or
// an errno value for a read error or an offset beyond the end.
int LinesAt(FILE *in, const std::vector<uint64_t> &offsets, std::vector<uint64_t> &lines);
// What the message of a fault says after its file and line, naming the wanted column.
std::string ReasonFor(const Fault &fault, const std::vector<std::string_view> &wanted);
// The error of a scan, the line of a fault counted in the file and its reason naming the
// wanted column; the file is the caller's to name.
Error ErrorOf(FILE *in, const ScanEnd &end, const std::vector<std::string_view> &wanted);

#endif

// The reader of paperdb.csv, a spreadsheet's export of the data base, and of the named columns
// of any CSV file: the header row and separator, the quoting, and the rows, read in pieces that
// split at line ends outside quotes and plugged into the reading pipeline.
//
// A quote opens a quoted stretch wherever it stands, and the next lone quote closes it; two
// quotes in a stretch stand for one. Whether a byte lies inside quotes is therefore the parity
// of the quotes before it, which the pieces can count apart and add up.
#include "csv.h"

#include "characters.h"
#include "datafile.h"
#include "piece.h"
#include "pipeline.h"
#include "readat.h"
#include "tasks.h"
#include "windows1252.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// The readable bytes after the last row of a buffer: a value's first 16 bytes are loaded
// whole, and the last row gets a line end if it has none.
constexpr size_t kPadding = 1 + kTokenPadding;

constexpr char kQuote = '"';
constexpr char kLineEnd = '\n';
// Excel for Mac ends lines with it alone; elsewhere it comes before a line feed.
constexpr char kReturn = '\r';
// Excel's first line "sep=X", which names the separator X and is no row.
constexpr std::string_view kSeparatorLine = "sep=";
// The separators that a header row may use, in the order that breaks a tie.
constexpr char kSeparators[] = {',', ';', '\t'};

const char *const kNoColumn = "no column";
const char *const kNoValue = "no value for";
const char *const kNoClosingQuote = "no closing quote";
// What follows "no column 'X'": the first names of the header row, which show the separator
// and the spelling that the reader saw, as many as a data base has columns and one more.
constexpr std::string_view kFirstRowHas = " (the first row has: ";
constexpr size_t kShownNames = IDBread + 1;
constexpr std::string_view kNameSeparator = ", ";
constexpr std::string_view kMore = "...";
// A name is cut after this many bytes, not inside a character.
constexpr size_t kShownNameBytes = 40;

// The reader's own errno value for contents refused, which a Fault then describes.
constexpr int kRefused = -1;

// The offset of the first byte that is not UTF-8 while none is found.
constexpr uint64_t kAllUtf8 = UINT64_MAX;

enum class Problem { kNone, kNoColumn, kNoValue, kOpenQuote };

// The first fault met: the offset of the row at fault, or of the quote that opens a stretch
// that never closes, and the column that is missing; for a column missing from the header
// row, what the row holds, as the message shows it.
struct Fault {
    Problem problem = Problem::kNone;
    uint64_t at = 0;
    int column = 0;
    std::string row;
};

// What a byte does outside quotes.
enum ByteClass : uint8_t { kPlain, kCellEnd, kRowEnd, kQuoted };

// What the header row tells of the rows: the class of each byte, the column that each cell
// feeds (-1 for a cell that is ignored), the columns wanted, and those of them in the file in the
// order of their cells.
struct Layout {
    std::array<uint8_t, 256> classes;
    std::vector<int> columnOf;
    size_t columns;
    std::vector<int> order;
    // Where the file has no region column and may lack it: the region of each record's country.
    bool regionless;
    RegionOfCountry regionOf;
};

// A country that is its column's name has the region column's name as its region, so that a
// header row read as a record stays one. Its bytes are followed by the padding.
constexpr char kRegionWord[] = "region\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
static_assert(sizeof kRegionWord >= 6 + kTokenPadding, "the region's name is padded");

// The region of a record read from a file without a region column.
std::string_view RegionOf(const Layout &layout, std::string_view country)
{
    if (country == kHeaderWords[kCountry])
        return std::string_view(kRegionWord, 6);
    return layout.regionOf(country);
}

uint8_t ClassOf(const Layout &layout, char ch)
{
    return layout.classes[static_cast<unsigned char>(ch)];
}

Layout LayoutFor(char separator, char lineEnd)
{
    Layout layout{};
    layout.classes[static_cast<unsigned char>(separator)] = kCellEnd;
    layout.classes[static_cast<unsigned char>(lineEnd)] = kRowEnd;
    layout.classes[static_cast<unsigned char>(kQuote)] = kQuoted;
    return layout;
}

const char *Find(const char *p, const char *end, char ch)
{
    const void *found = memchr(p, ch, static_cast<size_t>(end - p));
    return found != nullptr ? static_cast<const char *>(found) : end;
}

const char *LastLineEnd(const char *from, const char *to, char lineEnd)
{
    while (to > from)
        if (*--to == lineEnd)
            return to;
    return nullptr;
}

// The rows gathered from the chunks: the byte that ends their lines; the bytes of the rows not
// yet handed on, with kPadding more; how far they are scanned for complete rows, whether the scan
// stands inside quotes and at which quote they opened, and where the complete rows end.
struct RowBuffer {
    char lineEnd;
    std::vector<char> bytes;
    size_t used = 0;
    size_t scanned = 0;
    bool quoted = false;
    size_t stretch = 0;
    size_t rowsEnd = 0;
};

// Scans the bytes added since the last scan for line ends outside quotes. Two quotes inside
// quotes stand for one, so a quote that ends the bytes inside quotes waits for the next byte;
// at the end of the file it closes the stretch.
void ScanRowEnds(RowBuffer &b)
{
    const char *data = b.bytes.data();
    const char *end = data + b.used;
    for (const char *from = data + b.scanned; from < end;) {
        const char *quote = Find(from, end, kQuote);
        if (!b.quoted) {
            if (const char *line = LastLineEnd(from, quote, b.lineEnd))
                b.rowsEnd = static_cast<size_t>(line + 1 - data);
            if (quote == end)
                break;
            b.stretch = static_cast<size_t>(quote - data);
            b.quoted = true;
            from = quote + 1;
        } else if (quote + 1 >= end) {
            b.scanned = static_cast<size_t>(std::min(quote, end) - data);
            return;
        } else {
            b.quoted = quote[1] == kQuote;
            from = quote + (b.quoted ? 2 : 1);
        }
    }
    b.scanned = b.used;
}

// Drops the rows handed on, keeping the incomplete row at the front.
void DropRows(RowBuffer &b, uint64_t &offset)
{
    size_t n = b.rowsEnd;
    memmove(b.bytes.data(), b.bytes.data() + n, b.used - n);
    b.used -= n;
    b.scanned -= n;
    b.stretch -= std::min(b.stretch, n);
    b.rowsEnd = 0;
    offset += n;
}

// Hands the rows of [begin, end) of the file, begin being the start of a row, to
// handle(from, to, offset of from) a run of complete rows at a time, which end with lineEnd, the
// last row given one if it lacks it; handle returns false to stop. Only a piece that ends with the
// file may end within a row; bytes that are not there, or a row cut at the end of another piece,
// are a read error, since the file changed while read. With print, the bytes read are added to
// it. Returns 0 or an errno value, or kRefused with fault set for a stretch of quotes that never
// closes.
template <typename Handle>
int ForEachRun(FILE *in, uint64_t begin, uint64_t &end, bool last, char lineEnd, Fault &fault,
               Fingerprint *print, Handle handle)
{
    RowBuffer b;
    b.lineEnd = lineEnd;
    uint64_t offset = begin;
    bool more = true;
    int err = ForEachChunk(in, begin, end, 0, print, [&](const char *from, const char *to) {
        size_t n = static_cast<size_t>(to - from);
        b.bytes.resize(b.used + n + kPadding);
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
        return err;
    if (!last)
        return EIO;
    // A quote that ends the file closes its stretch.
    if (b.quoted && b.scanned + 1 == b.used)
        b.quoted = false;
    if (b.quoted) {
        fault = Fault{Problem::kOpenQuote, offset + b.stretch, 0, {}};
        return kRefused;
    }
    b.bytes.resize(b.used + kPadding);
    char *data = b.bytes.data();
    data[b.used] = lineEnd;
    handle(data, data + b.used + 1, offset);
    return 0;
}

template <typename Handle>
int ForEachRun(FILE *in, uint64_t begin, uint64_t &end, bool last, char lineEnd, Fault &fault,
               Handle handle)
{
    return ForEachRun(in, begin, end, last, lineEnd, fault, nullptr, handle);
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
// CR LF inside quotes as a line feed alone, as is a carriage return that ends the file's lines,
// and leaves p on the byte that ends the cell.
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

// The first column, in the order of the cells, whose value is empty, or -1.
int Missing(const Layout &layout, const std::string_view *values)
{
    for (int column : layout.order)
        if (values[column].empty())
            return column;
    return -1;
}

// The rows of one piece as the pipeline's interning pass reads them, and how its scan ended:
// 0, an errno value, or kRefused with its first fault; and where its first byte that is not
// UTF-8 is.
struct Part {
    Fault fault;
    int err = 0;
    uint64_t notUtf8 = kAllUtf8;
};

// A file is read as UTF-8 or, where any byte of it is not, as Windows-1252. The bytes are
// checked as the rows are read, which the same reading's first that is not UTF-8 is kept of,
// in first: the offset of [from, to) in the file is offset.
void FindNotUtf8(uint64_t &first, const char *from, const char *to, uint64_t offset)
{
    if (first != kAllUtf8)
        return;
    std::string_view run(from, static_cast<size_t>(to - from));
    size_t at = FirstNotUtf8(run);
    if (at < run.size())
        first = offset + at;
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
            part.fault = Fault{Problem::kNoValue, offset + (row - from), missing, {}};
            return false;
        }
        if (layout.regionless)
            values[kRegion] = RegionOf(layout, values[kCountry]);
        InternRecord(piece, values);
    }
    return true;
}

int ScanPiece(FILE *in, const Layout &layout, char lineEnd, Piece &piece, Part &part, bool last,
              Fingerprint *print)
{
    int err = ForEachRun(in, piece.begin, piece.end, last, lineEnd, part.fault, print,
                         [&](char *from, char *to, uint64_t offset) {
                             FindNotUtf8(part.notUtf8, from, to, offset);
                             return ScanRows(layout, piece, part, from, to, offset);
                         });
    if (err == 0 && part.fault.problem != Problem::kNone)
        err = kRefused;
    return err;
}

// The separator that the row at p uses most outside quotes; a comma where it uses none.
char SeparatorOf(const char *p, char lineEnd)
{
    size_t counts[sizeof kSeparators] = {};
    for (bool quoted = false; quoted || *p != lineEnd; p++) {
        if (*p == kQuote)
            quoted = !quoted;
        for (size_t k = 0; k < sizeof kSeparators && !quoted; k++)
            counts[k] += *p == kSeparators[k];
    }
    return kSeparators[std::max_element(counts, counts + sizeof kSeparators) - counts];
}

bool SameName(std::string_view cell, std::string_view name)
{
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; };
    return cell.size() == name.size() &&
           std::equal(cell.begin(), cell.end(), name.begin(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

// Gives each wanted column the first header cell that names it; returns the first column that
// no cell names, but for the optional one (-1: none), or -1.
int AssignColumns(Layout &layout, const std::vector<std::string_view> &names,
                  const std::vector<std::string_view> &wanted, int optional)
{
    std::vector<int> cellOf(wanted.size(), -1);
    layout.columnOf.assign(names.size(), -1);
    for (size_t i = 0; i < names.size(); i++)
        for (size_t c = 0; c < wanted.size(); c++)
            if (cellOf[c] < 0 && SameName(names[i], wanted[c])) {
                cellOf[c] = static_cast<int>(i);
                layout.columnOf[i] = static_cast<int>(c);
                break;
            }
    for (size_t c = 0; c < wanted.size(); c++)
        if (cellOf[c] < 0 && static_cast<int>(c) != optional)
            return static_cast<int>(c);
    layout.columns = wanted.size();
    layout.order.clear();
    for (size_t c = 0; c < wanted.size(); c++)
        if (cellOf[c] >= 0)
            layout.order.push_back(static_cast<int>(c));
    layout.regionless = optional >= 0 && cellOf[optional] < 0;
    std::sort(layout.order.begin(), layout.order.end(),
              [&](int a, int b) { return cellOf[a] < cellOf[b]; });
    return -1;
}

// A name fit for a terminal, as the checks show values: the characters that ShownEscaped tells
// as \xHH, and a long name cut.
std::string ShownName(std::string_view name)
{
    std::string text;
    for (size_t i = 0; i < name.size();) {
        if (i >= kShownNameBytes) {
            text += kMore;
            break;
        }
        // A byte that is no part of a well-formed sequence stands alone.
        std::string_view character = name.substr(i, std::max<size_t>(SequenceBytes(name, i), 1));
        AppendShown(text, character);
        i += character.size();
    }
    return text;
}

// The first names of a header row, as a file that is not UTF-8 is read, as Windows-1252.
std::string Shown(const std::vector<std::string_view> &names)
{
    bool utf8 = std::all_of(names.begin(), names.end(), [](std::string_view name) {
        return FirstNotUtf8(name) == name.size();
    });
    std::string text;
    for (size_t i = 0; i < names.size() && i <= kShownNames; i++) {
        if (i > 0)
            text += kNameSeparator;
        if (i == kShownNames)
            text += kMore;
        else
            text += ShownName(utf8 ? std::string(names[i]) : FromWindows1252(names[i]));
    }
    return text;
}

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
};

bool FindHeader(Header &header, const std::vector<std::string_view> &wanted, int optional,
                Fault &fault, char *p, char *end, uint64_t offset)
{
    for (char *from = p; p < end;) {
        char *row = p;
        header.layout =
            LayoutFor(header.separator != 0 ? header.separator : SeparatorOf(row, header.lineEnd),
                      header.lineEnd);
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
        int missing = AssignColumns(header.layout, names, wanted, optional);
        if (missing >= 0) {
            fault = Fault{Problem::kNoColumn, offset + (row - from), missing, {}};
            fault.row = Shown(names);
        }
        return false;
    }
    return true;
}

// The end of the file to read: a file whose size is known is read to that size, though it may
// grow meanwhile, so that the run reads the data base as it was when it began.
uint64_t EndOf(FILE *in)
{
    uint64_t size = FileSize(in);
    return size > 0 ? size : kToEnd;
}

// The byte that ends the lines: a carriage return where the first line end outside quotes is
// one alone, else a line feed.
int FirstLineEnd(FILE *in, uint64_t begin, uint64_t end, char &lineEnd)
{
    bool quoted = false;
    bool afterReturn = false;
    lineEnd = kLineEnd;
    int err = ForEachChunk(in, begin, end, 0, [&](const char *from, const char *to) {
        for (const char *p = from; p < to; p++) {
            if (afterReturn) {
                lineEnd = *p == kLineEnd ? kLineEnd : kReturn;
                afterReturn = false;
                return false;
            }
            quoted = quoted != (*p == kQuote);
            if (!quoted && *p == kLineEnd)
                return false;
            afterReturn = !quoted && *p == kReturn;
        }
        return true;
    });
    if (afterReturn)
        lineEnd = kReturn;
    return err;
}

// How the file writes its lines from begin, and its separator line, if it begins with one,
// which begin is moved past.
int ReadDialect(FILE *in, uint64_t &begin, uint64_t end, Header &header)
{
    char start[kSeparatorLine.size() + 3];
    long n = ReadAt(in, begin, start, sizeof start);
    if (n < 0)
        return errno;
    size_t size = static_cast<size_t>(n);
    size_t sep = kSeparatorLine.size();
    auto lineEndAt = [&](size_t i) {
        return i == size || start[i] == kLineEnd || start[i] == kReturn;
    };
    header.separator = 0;
    if (size <= sep || std::string_view(start, sep) != kSeparatorLine || start[sep] == kQuote ||
        lineEndAt(sep) || !lineEndAt(sep + 1))
        return FirstLineEnd(in, begin, end, header.lineEnd);
    header.separator = start[sep];
    bool crLf = size > sep + 2 && start[sep + 1] == kReturn && start[sep + 2] == kLineEnd;
    header.lineEnd = size > sep + 1 && start[sep + 1] == kReturn && !crLf ? kReturn : kLineEnd;
    begin += std::min(size, sep + 2 + crLf);
    return 0;
}

int ReadHeader(FILE *in, uint64_t begin, const std::vector<std::string_view> &wanted, int optional,
               Header &header, Fault &fault)
{
    uint64_t end = EndOf(in);
    header.found = false;
    header.notUtf8 = kAllUtf8;
    int err = ReadDialect(in, begin, end, header);
    if (err == 0)
        err = ForEachRun(in, begin, end, true, header.lineEnd, fault,
                         [&](char *from, char *to, uint64_t offset) {
                             FindNotUtf8(header.notUtf8, from, to, offset);
                             return FindHeader(header, wanted, optional, fault, from, to, offset);
                         });
    if (err == 0 && !header.found)
        fault = Fault{Problem::kNoColumn, 0, 0, {}};
    // The line end given to a header row that ends the file is none of the file's.
    if (header.found)
        header.rowsBegin = std::min(header.rowsBegin, end);
    if (err == 0 && fault.problem != Problem::kNone)
        err = kRefused;
    return err;
}

int QuoteParity(FILE *in, uint64_t begin, uint64_t end, char &odd)
{
    size_t quotes = 0;
    int err = ForEachChunk(in, begin, end, 0, [&](const char *from, const char *to) {
        quotes += static_cast<size_t>(std::count(from, to, kQuote));
        return true;
    });
    odd = quotes % 2 != 0;
    return err;
}

// The offset just after the first line end outside quotes from at on, quoted telling whether
// at lies inside quotes; end if there is none.
int RowStartFrom(FILE *in, uint64_t at, uint64_t end, bool quoted, char lineEnd, uint64_t &start)
{
    start = end;
    uint64_t offset = at;
    return ForEachChunk(in, at, end, 0, [&](const char *from, const char *to) {
        for (const char *p = from; p < to; p++) {
            if (*p == kQuote)
                quoted = !quoted;
            else if (*p == lineEnd && !quoted) {
                start = offset + static_cast<uint64_t>(p - from) + 1;
                return false;
            }
        }
        offset += static_cast<uint64_t>(to - from);
        return true;
    });
}

// Pieces of about pieceBytes from begin on, each starting a row: after a line end outside
// quotes, which the parity of the quotes before each nominal start tells.
int Split(FILE *in, uint64_t begin, uint64_t pieceBytes, int threads, char lineEnd,
          std::vector<Piece> &pieces)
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
            return RowStartFrom(in, marks[k + 1], end, quoted[k + 1], lineEnd, pieces[k + 1].begin);
        });
    for (uint64_t k = 0; k + 1 < count; k++)
        pieces[k].end = pieces[k + 1].begin;
    return err;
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

std::vector<std::string_view> DataBaseColumns()
{
    return std::vector<std::string_view>(kHeaderWords, kHeaderWords + IDBread);
}

// The lookup's error, where it fails, is kept in made; notUtf8 is set to the first byte that
// is not UTF-8, after which the values were converted.
int ReadInPieces(FILE *in, int threads, uint64_t pieceBytes, ReadBytes *read, DataBase &db,
                 Fault &fault, const MakeRegionOf &regions, Error &made, uint64_t &notUtf8)
{
    int err = 0;
    uint64_t begin = RowsBegin(in, err);
    Header header;
    if (err == 0)
        err = ReadHeader(in, begin, DataBaseColumns(), regions ? kRegion : -1, header, fault);
    if (err == 0 && header.layout.regionless)
        made = regions(header.layout.regionOf);
    if (Failed(made))
        return EINVAL;
    std::vector<Piece> pieces;
    if (err == 0)
        err = Split(in, header.rowsBegin, pieceBytes, threads, header.lineEnd, pieces);
    if (err != 0)
        return err;
    std::vector<Part> parts(pieces.size());
    Scanner scanner{{}, [&](Piece &piece, RecordTable &) {
                        size_t i = static_cast<size_t>(&piece - pieces.data());
                        bool last = piece.end == pieces.back().end;
                        parts[i].err = ScanPiece(in, header.layout, header.lineEnd, piece, parts[i],
                                                 last, read != nullptr ? &piece.print : nullptr);
                        return parts[i].err;
                    }};
    err = ReadPieces(pieces, scanner, threads, db);
    if (err == 0 && read != nullptr)
        *read = BytesRead(pieces);
    for (const Part &part : parts)
        if (part.err == kRefused) {
            fault = part.fault;
            break;
        }
    notUtf8 = header.notUtf8;
    for (const Part &part : parts)
        notUtf8 = std::min(notUtf8, part.notUtf8);
    if (err == 0 && notUtf8 != kAllUtf8)
        ConvertFromWindows1252(db);
    return err;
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

// The line ends in [from, to) as an editor counts them: a line feed, a carriage return before
// one, and one alone. afterReturn tells whether the byte before from is a carriage return, and
// is set to whether the last one is.
uint64_t LineEnds(const char *from, const char *to, bool &afterReturn)
{
    if (from == to)
        return 0;
    uint64_t n = static_cast<uint64_t>(std::count(from, to, kLineEnd));
    n -= afterReturn && *from == kLineEnd;
    for (const char *p = Find(from, to, kReturn); p < to; p = Find(p + 1, to, kReturn))
        n += p + 1 == to || p[1] != kLineEnd;
    afterReturn = to[-1] == kReturn;
    return n;
}

// The lines, from 1, of ascending offsets of the file; a read error or an offset beyond the
// end sets err. The bytes before the first offset are counted apart, as a byte order mark at
// the start is skipped; the rest in one pass, which a file's every row may ask for.
std::vector<uint64_t> LinesAt(FILE *in, const std::vector<uint64_t> &offsets, int &err)
{
    std::vector<uint64_t> lines;
    if (offsets.empty())
        return lines;
    uint64_t line = 1;
    bool afterReturn = false;
    uint64_t first = offsets[0];
    if (err == 0 && first > 0)
        err = ForEachChunk(in, 0, first, 0, [&](const char *from, const char *to) {
            line += LineEnds(from, to, afterReturn);
            return true;
        });
    lines.push_back(line);
    uint64_t pos = first;
    uint64_t last = offsets.back();
    if (err == 0 && pos < last)
        err = ForEachChunk(in, pos, last, 0, [&](const char *from, const char *to) {
            uint64_t chunkEnd = pos + static_cast<uint64_t>(to - from);
            for (size_t next = lines.size(); next < offsets.size() && offsets[next] <= chunkEnd;
                 next++) {
                const char *stop = from + (offsets[next] - pos);
                line += LineEnds(from, stop, afterReturn);
                from = stop;
                pos = offsets[next];
                lines.push_back(line);
            }
            line += LineEnds(from, to, afterReturn);
            pos = chunkEnd;
            return true;
        });
    lines.resize(offsets.size(), line);
    return lines;
}

std::string ReasonFor(const Fault &fault, const std::vector<std::string_view> &wanted)
{
    switch (fault.problem) {
    case Problem::kNoColumn:
        return std::string(kNoColumn) + " '" + std::string(wanted[fault.column]) + "'" +
               (fault.row.empty() ? "" : std::string(kFirstRowHas) + fault.row + ")");
    case Problem::kNoValue:
        return std::string(kNoValue) + " '" + std::string(wanted[fault.column]) + "'";
    case Problem::kOpenQuote:
    case Problem::kNone:
        break;
    }
    return kNoClosingQuote;
}

// The error of a reading: contents refused at the line of the fault, which a read error in
// counting the lines leaves at 0.
Error ErrorOf(FILE *in, int err, const Fault &fault, const std::vector<std::string_view> &wanted)
{
    if (err != kRefused)
        return ErrnoError(nullptr, err);
    int lineErr = 0;
    std::vector<uint64_t> lines = LinesAt(in, {fault.at}, lineErr);
    return Error{nullptr, static_cast<int64_t>(lines[0]), 0, ReasonFor(fault, wanted)};
}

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

Error ReadColumns(FILE *in, const std::vector<std::string_view> &wanted, CsvRows &rows)
{
    Fault fault;
    int err = 0;
    uint64_t begin = RowsBegin(in, err);
    Header header;
    if (err == 0)
        err = ReadHeader(in, begin, wanted, -1, header, fault);
    ColumnWalk w{wanted.size(), rows, {}, header.notUtf8};
    uint64_t end = EndOf(in);
    if (err == 0)
        err = ForEachRun(in, header.rowsBegin, end, true, header.lineEnd, fault,
                         [&](char *from, char *to, uint64_t offset) {
                             return TakeCells(header.layout, w, from, to, offset);
                         });
    if (err == 0)
        rows.lines = LinesAt(in, w.offsets, err);
    if (err == 0 && w.notUtf8 != kAllUtf8) {
        rows.windows1252 = LinesAt(in, {w.notUtf8}, err)[0];
        for (std::vector<std::string> &cells : rows.cells)
            for (std::string &cell : cells)
                cell = FromWindows1252(cell);
    }
    return ErrorOf(in, err, fault, wanted);
}

// A note on a paperdb.csv read as Windows-1252, at the line of its first byte that is not UTF-8:
// it goes with the checks' notes, and in a run on standard error, after what the console shows.
constexpr const char *kConverted = "first line that is not UTF-8: the file is read as "
                                   "Windows-1252 and converted to UTF-8";

// The rows of the records asked for read again, each value of a record at its row's line.
int PlaceRows(FILE *in, const std::vector<int64_t> &rows, std::vector<RecordPlaces> &places)
{
    std::vector<uint64_t> lines;
    int err = CsvRecordLines(in, rows, lines);
    places.clear();
    for (uint64_t line : lines) {
        RecordPlaces &record = places.emplace_back();
        record.fill(ValuePlace{nullptr, line});
    }
    return err;
}

} // namespace

Error ReadCsvPass(FILE *in, const CsvPass &pass, DataBase &db, Origin &origin)
{
    Error e = StartError(in);
    if (Failed(e))
        return e;
    Fault fault;
    uint64_t notUtf8 = kAllUtf8;
    ChooseHeap(FileSize(in));
    Error made;
    MakeRegionOf none;
    int err = ReadInPieces(in, pass.threads, std::max<uint64_t>(1, pass.pieceBytes),
                           pass.checks ? &origin.read : nullptr, db, fault,
                           pass.regions != nullptr ? *pass.regions : none, made, notUtf8);
    if (Failed(made))
        return made;
    uint64_t line = 0;
    if (err == 0 && notUtf8 != kAllUtf8)
        line = LinesAt(in, {notUtf8}, err)[0];
    if (err == 0 && line > 0)
        origin.told.push_back(FileNote{kCsvName, line, kConverted});
    if (pass.checks) {
        origin.file = in;
        origin.headerRow = true;
        origin.lines.place = [in](int, const std::vector<int64_t> &rows, Lines &,
                                  std::vector<RecordPlaces> &places) {
            return PlaceRows(in, rows, places);
        };
    }
    return ErrorOf(in, err, fault, DataBaseColumns());
}

uint64_t PieceBytes(FILE *in, int threads)
{
    return (FileSize(in) + threads - 1) / threads;
}

Error ReadCsvInPieces(FILE *in, int threads, uint64_t pieceBytes, DataBase &db, Origin *origin)
{
    Origin unkept;
    Origin &kept = origin != nullptr ? *origin : unkept;
    kept.threads = std::max(1, threads);
    return ReadCsvPass(in, CsvPass{kept.threads, pieceBytes, origin != nullptr, nullptr}, db, kept);
}

Error ReadCsv(FILE *in, int threads, DataBase &db, Origin *origin)
{
    threads = std::max(1, threads);
    return ReadCsvInPieces(in, threads, PieceBytes(in, threads), db, origin);
}

Error ReadCsvColumns(const char *name, const std::vector<std::string_view> &columns, CsvRows &rows)
{
    rows = CsvRows{};
    Origin unkept;
    return ReadNamed(name, false, unkept, [&](FILE *file, int) {
        Error e = StartError(file);
        return Failed(e) ? e : ReadColumns(file, columns, rows);
    });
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
        err = ReadHeader(in, begin, DataBaseColumns(), kRegion, header, fault);
    RecordWalk w{rows, 0, 0, {}};
    uint64_t end = EndOf(in);
    if (err == 0)
        err = ForEachRun(in, header.rowsBegin, end, true, header.lineEnd, fault,
                         [&](char *from, char *to, uint64_t offset) {
                             return WalkRows(header.layout, w, from, to, offset);
                         });
    // A file that no longer reads as it was read.
    if (err == kRefused || (err == 0 && w.offsets.size() != rows.size()))
        err = EIO;
    if (err == 0)
        lines = LinesAt(in, w.offsets, err);
    return err;
}

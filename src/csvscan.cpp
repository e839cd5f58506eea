// The scanner of CSV files: the header row and separator, the quoting, the rows handed on a run
// at a time, the split at line ends outside quotes, and the lines of offsets and faults.
#include "csvscan.h"

#include "characters.h"
#include "tables.h"
#include "tasks.h"
#include "windows1252.h"

namespace {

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
// no cell names, but for the optional one, or -1.
int AssignColumns(Layout &layout, const std::vector<std::string_view> &names, const Wanted &w)
{
    const std::vector<std::string_view> &wanted = w.names;
    int optional = w.optional;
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
    layout.lacksOptional = optional >= 0 && cellOf[optional] < 0;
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

bool FindHeader(Header &header, const Wanted &wanted, Fault &fault, RowRun run)
{
    char *p = run.from;
    char *end = run.to;
    uint64_t offset = run.offset;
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
        int missing = AssignColumns(header.layout, names, wanted);
        if (missing >= 0) {
            fault = Fault{Problem::kNoColumn, offset + (row - from), missing, {}};
            fault.row = Shown(names);
        }
        return false;
    }
    return true;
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
    size_t size = 0;
    int err = ReadAt(in, begin, start, sizeof start, size);
    if (err != 0)
        return err;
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

// The offset just after the first line end outside quotes in the range, quoted telling whether
// its begin lies inside quotes; its end if there is none.
int RowStartFrom(FILE *in, Range range, bool quoted, char lineEnd, uint64_t &start)
{
    start = range.end;
    uint64_t offset = range.begin;
    return ForEachChunk(in, range.begin, range.end, 0, [&](const char *from, const char *to) {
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

// Where the rows begin: after the byte order mark, if the file begins with one. Returns 0 or the
// errno value of a read error.
int RowsBegin(FILE *in, uint64_t &begin)
{
    char start[kByteOrderMarkSize];
    size_t n = 0;
    int err = ReadAt(in, 0, start, sizeof start, n);
    begin =
        n == sizeof start && memcmp(start, kByteOrderMark, sizeof start) == 0 ? sizeof start : 0;
    return err;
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

} // namespace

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

void FindNotUtf8(uint64_t &first, const char *from, const char *to, uint64_t offset)
{
    if (first != kAllUtf8)
        return;
    std::string_view run(from, static_cast<size_t>(to - from));
    size_t at = FirstNotUtf8(run);
    if (at < run.size())
        first = offset + at;
}

uint64_t EndOf(FILE *in)
{
    uint64_t size = FileSize(in);
    return size > 0 ? size : kToEnd;
}

ScanEnd ReadHeader(FILE *in, const Wanted &wanted, Header &header)
{
    header.found = false;
    header.notUtf8 = kAllUtf8;
    uint64_t begin = 0;
    ScanEnd scan;
    scan.err = RowsBegin(in, begin);
    RowSpan span{begin, EndOf(in), true, kLineEnd, nullptr};
    if (scan.err == 0)
        scan.err = ReadDialect(in, span.begin, span.end, header);
    Fault fault;
    span.lineEnd = header.lineEnd;
    if (scan.err == 0)
        scan = ForEachRun(in, span, [&](char *from, char *to, uint64_t offset) {
            FindNotUtf8(header.notUtf8, from, to, offset);
            return FindHeader(header, wanted, fault, RowRun{from, to, offset});
        });
    header.empty = scan.err == 0 && FileSize(in) == begin;
    if (!Ended(scan) && !header.found)
        fault = Fault{Problem::kNoColumn, 0, 0, {}};
    // The line end given to a header row that ends the file is none of the file's.
    if (header.found)
        header.rowsBegin = std::min(header.rowsBegin, span.end);
    if (!Ended(scan))
        scan.fault = fault;
    return scan;
}

int SplitRows(FILE *in, const Header &header, uint64_t pieceBytes, int threads,
              std::vector<Range> &pieces)
{
    uint64_t begin = header.rowsBegin;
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
            return RowStartFrom(in, Range{marks[k + 1], end}, quoted[k + 1], header.lineEnd,
                                pieces[k + 1].begin);
        });
    for (uint64_t k = 0; k + 1 < count; k++)
        pieces[k].end = pieces[k + 1].begin;
    return err;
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

int LinesAt(FILE *in, const std::vector<uint64_t> &offsets, std::vector<uint64_t> &lines)
{
    lines.clear();
    if (offsets.empty())
        return 0;
    int err = 0;
    uint64_t line = 1;
    bool afterReturn = false;
    uint64_t first = offsets[0];
    if (first > 0)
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
    return err;
}

// A read error in counting the lines of a fault leaves its line where the count stopped.
Error ErrorOf(FILE *in, const ScanEnd &end, const std::vector<std::string_view> &wanted)
{
    if (end.err != 0 || end.fault.problem == Problem::kNone)
        return ErrnoError(nullptr, end.err);
    std::vector<uint64_t> lines;
    LinesAt(in, {end.fault.at}, lines);
    return Error{nullptr, static_cast<int64_t>(lines[0]), 0, ReasonFor(end.fault, wanted)};
}

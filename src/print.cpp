// Formatted, buffered writing of report lines, the same on every platform.
#include "print.h"

#include "characters.h"
#include "outfile.h"
#include "space.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Bytes gathered for one write to the stream. A write to a file costs the system about as much
// for its call as for 100 KB of its bytes: the 118 MB of a 1,000,000-record report take 28 ms
// in writes of 1 MB, 41 ms in writes of 120 KB and 61 ms in writes of 60 KB (ext4).
constexpr size_t kWriteBytes = 1 << 20;
// A new file's disk space is reserved this far ahead of its writes. Where the file system then
// allocates the blocks at once (ext4), the 118 MB of a 1,000,000-record report are written in
// 14 ms instead of 28, and a rename over such a file frees it in 6 ms instead of 52.
constexpr uint64_t kReserveStep = 16 << 20;
// The checks and the console group a count's digits from four on: 1,786.
constexpr int kChecksGroupDigits = 4;

bool Written(Sink &out, const char *text, size_t n)
{
    return out.own ? WriteLines(out.file, text, n) : fwrite(text, 1, n, out.file) == n;
}

// The writing of a file ends at its first failed write: once the disk is full, or the file at
// its size limit, every further line would fail as well.
void Write(Sink &out, const char *text, size_t n)
{
    if (out.err != 0 || n == 0)
        return;
    errno = 0;
    if (!Written(out, text, n) || ferror(out.file)) {
        out.err = errno != 0 ? errno : EIO;
        return;
    }
    out.written += n;
}

// A file that outgrows the block is large: the space of what is to come is reserved, at least
// step bytes ahead.
void ReserveAhead(Sink &out, size_t n, uint64_t step)
{
    uint64_t end = out.written + out.used + n;
    if (!out.reserving || end <= out.reserved)
        return;
    uint64_t bytes = std::max(step, end - out.reserved);
    Reserved reserved = ReserveSpace(out.file, out.reserved, bytes);
    out.reserving = reserved == Reserved::kAll;
    out.trimming = out.trimming || reserved != Reserved::kNone;
    if (reserved == Reserved::kAll)
        out.reserved += bytes;
}

void Drain(Sink &out)
{
    Write(out, out.block.get(), out.used);
    out.used = 0;
}

void Put(Sink &out, const char *text, size_t n)
{
    if (out.used + n > kWriteBytes) {
        ReserveAhead(out, n, kReserveStep);
        Drain(out);
        if (n > kWriteBytes) {
            Write(out, text, n);
            return;
        }
    }
    // Not zeroed, so that a small file touches only the pages that it fills.
    if (!out.block)
        out.block.reset(new char[kWriteBytes]);
    memcpy(out.block.get() + out.used, text, n);
    out.used += n;
}

void PutBlanks(Sink &out, size_t n)
{
    static const char blanks[] = "                                ";
    for (; n > sizeof blanks - 1; n -= sizeof blanks - 1)
        Put(out, blanks, sizeof blanks - 1);
    Put(out, blanks, n);
}

// Pads text to width characters.
void Pad(Sink &out, std::string_view text, int width, bool left)
{
    size_t shown = width > 0 ? Characters(text) : 0;
    size_t fill = shown < static_cast<size_t>(width) ? width - shown : 0;
    if (!left)
        PutBlanks(out, fill);
    Put(out, text.data(), text.size());
    if (left)
        PutBlanks(out, fill);
}

std::string Shown(const Val &v, int decimals)
{
    switch (v.kind) {
    case Val::kText:
        return std::string(v.text);
    case Val::kCount:
        return std::to_string(v.count);
    case Val::kReal:
        return Fixed(v.real, decimals);
    case Val::kNone:
        break;
    }
    return "-";
}

int Digits(std::string_view format, size_t &i)
{
    int n = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
        n = 10 * n + (format[i++] - '0');
    return n;
}

// Copies fewer than 16 bytes in at most two loads and stores, none of them past the end;
// returns the bytes or-ed together, whose high bits are clear where all of them are ASCII.
uint64_t CopyShort(char *to, const char *from, size_t n)
{
    if (n >= 8) {
        uint64_t head, tail;
        memcpy(&head, from, 8);
        memcpy(&tail, from + n - 8, 8);
        memcpy(to, &head, 8);
        memcpy(to + n - 8, &tail, 8);
        return head | tail;
    }
    if (n >= 4) {
        uint32_t head, tail;
        memcpy(&head, from, 4);
        memcpy(&tail, from + n - 4, 4);
        memcpy(to, &head, 4);
        memcpy(to + n - 4, &tail, 4);
        return head | tail;
    }
    if (n > 0) {
        unsigned char first = from[0], middle = from[n / 2], last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
        return first | middle | last;
    }
    return 0;
}

// Leaves room for at least n more bytes.
void Reserve(Formatted &text, size_t n)
{
    if (text.used + n > text.bytes.size())
        text.bytes.resize(std::max(2 * text.bytes.size(), text.used + n));
}

} // namespace

void Print(Sink &out, std::string_view format, std::initializer_list<Val> args)
{
    if (args.size() == 0 && format.find('%') == std::string_view::npos) {
        Put(out, format.data(), format.size());
        return;
    }
    const Val *arg = args.begin();
    // The blank that stands for the "%" after a "-" is written only if the line goes on.
    bool blank = false;
    for (size_t i = 0; i < format.size(); i++) {
        char ch = format[i];
        if (blank && ch != '\n')
            Put(out, " ", 1);
        blank = false;
        if (ch != '%') {
            Put(out, &ch, 1);
            continue;
        }
        if (format[++i] == '%') {
            Put(out, "%", 1);
            continue;
        }
        bool left = format[i] == '-';
        if (left)
            i++;
        int width = Digits(format, i);
        int decimals = 0;
        if (format[i] == '.')
            decimals = Digits(format, ++i);
        while (format[i] == 'l')
            i++;
        const Val &v = *arg++;
        Pad(out, Shown(v, decimals), width, left);
        if (v.kind == Val::kNone && format.substr(i + 1, 2) == "%%") {
            blank = true;
            i += 2;
        }
    }
}

std::vector<ShortCell> ShortCellsOf(const std::vector<std::string> &values, int width)
{
    size_t w = static_cast<size_t>(width);
    if (w >= kShortCell || values.size() > kMostShortCells)
        return {};
    std::vector<ShortCell> cells(values.size());
    for (size_t v = 0; v < values.size(); v++) {
        const std::string &s = values[v];
        if (s.size() > w || !Ascii(s))
            return {};
        memset(cells[v].bytes, ' ', kShortCell);
        memcpy(cells[v].bytes, s.data(), s.size());
    }
    return cells;
}

void AppendRow(Formatted &text, const RowCell *cells, int n, int width)
{
    // The common cell, ASCII and no wider than its width, is a run of blanks with the text
    // over it, written in a few stores of whole words; kShortCell bytes of room make that
    // safe.
    size_t w = static_cast<size_t>(width);
    Reserve(text, n * kShortCell + 1);
    for (int i = 0; i < n; i++) {
        char *at = text.bytes.data() + text.used;
        if (cells[i].cell != nullptr) {
            memcpy(at, cells[i].cell->bytes, kShortCell);
            text.used += w + 1;
            continue;
        }
        const std::string &s = *cells[i].text;
        if (s.size() <= w && w < kShortCell) {
            memset(at, ' ', kShortCell);
            if ((CopyShort(at, s.data(), s.size()) & kHighBits) == 0) {
                text.used += w + 1;
                continue;
            }
        }
        size_t shown = Characters(s);
        size_t cell = s.size() + (shown < w ? w - shown : 0) + 1;
        Reserve(text, cell + (n - i) * kShortCell + 1);
        at = text.bytes.data() + text.used;
        memcpy(at, s.data(), s.size());
        memset(at + s.size(), ' ', cell - s.size());
        text.used += cell;
    }
    text.bytes[text.used++] = '\n';
}

void PrintText(Sink &out, Formatted &text)
{
    Put(out, text.bytes.data(), text.used);
    text.used = 0;
}

// Writes what is gathered, flushes the stream and gives back the space reserved beyond its
// end; 0 or the errno value of what failed.
static int EndPrint(Sink &out)
{
    // A file whose space is reserved is reserved to its end: where any of it were left to be
    // allocated as it is written back, the rename over the previous report would write all of
    // it back first.
    if (out.reserved > 0)
        ReserveAhead(out, 0, 0);
    Drain(out);
    if (out.err != 0)
        return out.err;
    if (fflush(out.file) != 0)
        return errno;
    if (ferror(out.file))
        return EIO;
    return !out.trimming || TrimSpace(out.file, out.written) ? 0 : errno;
}

static int WriteThrough(Sink &out, const std::function<void(Sink &)> &write)
{
    write(out);
    return out.err != 0 ? out.err : EndPrint(out);
}

int WriteAll(FILE *file, const std::function<void(Sink &)> &write)
{
    Sink out{file, {}};
    return WriteThrough(out, write);
}

int WriteNewFile(FILE *file, const std::function<void(Sink &)> &write)
{
    Sink out{file, {}};
    out.reserving = true;
    out.own = true;
    return WriteThrough(out, write);
}

std::string Fixed(double x, int decimals)
{
    // x is m * 2^-s exactly, with m below 2^53; then x * 10^decimals is q and a remainder
    // of r / 2^s, computed in 64 bits since 10^3 * 2^53 < 2^63.
    int exponent;
    double fraction = std::frexp(x, &exponent);
    uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int s = 53 - exponent;
    uint64_t scale = 1;
    for (int d = 0; d < decimals; d++)
        scale *= 10;
    uint64_t q = 0;
    if (x != 0 && s < 64) {
        uint64_t scaled = m * scale;
        q = scaled >> s;
        uint64_t r = scaled & ((uint64_t{1} << s) - 1);
        uint64_t half = uint64_t{1} << (s - 1);
        if (r > half || (r == half && (q & 1) != 0))
            q++;
    }
    std::string text = std::to_string(q / scale);
    if (decimals > 0) {
        std::string digits = std::to_string(q % scale);
        text += '.';
        text.append(decimals - digits.size(), '0');
        text += digits;
    }
    return text;
}

std::string GroupDigits(int64_t n, int digits)
{
    std::string text = std::to_string(n);
    size_t sign = n < 0 ? 1 : 0;
    if (text.size() - sign < static_cast<size_t>(digits))
        return text;
    for (size_t at = text.size(); at > sign + 3; at -= 3)
        text.insert(at - 3, ",");
    return text;
}

std::string Thousands(int64_t n)
{
    return GroupDigits(n, kChecksGroupDigits);
}

std::string Plural(int64_t n, std::string_view thing)
{
    return std::string(thing) + (n == 1 ? "" : "s");
}

std::string Counted(int64_t n, std::string_view thing)
{
    return Thousands(n) + " " + Plural(n, thing);
}

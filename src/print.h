// Formatted, buffered writing of report lines, the same on every platform.
#ifndef TALLIVOX_PRINT_H
#define TALLIVOX_PRINT_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One argument of a report line: a string, a count, an average, or nothing, for a
// quotient whose divisor is 0, which prints as "-".
struct Val {
    enum Kind { kText, kCount, kReal, kNone } kind;
    std::string_view text;
    long long count = 0;
    double real = 0;

    Val(std::string_view s) : kind(kText), text(s)
    {
    }
    Val(const std::string &s) : kind(kText), text(s)
    {
    }
    Val(const char *s) : kind(kText), text(s)
    {
    }
    Val(int n) : kind(kCount), count(n)
    {
    }
    Val(long long n) : kind(kCount), count(n)
    {
    }
    Val(double x) : kind(kReal), real(x)
    {
    }
    Val() : kind(kNone)
    {
    }
};

// An output stream and the bytes gathered for one write to it. The first write that fails
// ends the writing: nothing is written after it, and err keeps its errno value.
struct Sink {
    FILE *file;
    std::unique_ptr<char[]> block; // untouched beyond what is gathered
    size_t used = 0;
    uint64_t written = 0;   // to the stream
    bool reserving = false; // of a new file's space ahead of its writes, while the system can
    uint64_t reserved = 0;  // the end of the space reserved
    bool trimming = false;  // of the space reserved beyond the file's end, once any may be
    bool own = false;       // a file that CreateTemp opened, written with the system's line ends
    int err = 0;
};

// Writes format with its conversions "%[-]Ns", "%Nd", "%N.Plf" and "%%" replaced as printf
// would, strings byte for byte but padded to N characters (characters.h), not bytes. A "-"
// in place of a number turns a "%%" right after it into a blank, which is dropped at the end
// of a line.
void Print(Sink &out, std::string_view format, std::initializer_list<Val> args = {});
// Text formatted apart from the stream, on another thread say: bytes[0] to bytes[used - 1].
// The bytes are kept when the text is emptied, so that it can be filled again at no cost.
struct Formatted {
    std::vector<char> bytes;
    size_t used = 0;
};

// A cell as AppendRow writes a text that is ASCII and no wider than the width: the text and
// blanks after it, in kShortCell bytes, of which those beyond the width's are overwritten.
constexpr size_t kShortCell = 16;
struct ShortCell {
    char bytes[kShortCell];
};
// The short cells of the values at this width, by value, for AppendRow at the same width;
// none where there are more than kMostShortCells values, where a value is not short, or where
// the width leaves no blank within kShortCell bytes. Few cells stay in the cache, 64 KB of them.
constexpr size_t kMostShortCells = 1 << 12;
std::vector<ShortCell> ShortCellsOf(const std::vector<std::string> &values, int width);
// A cell of a row: its text, or where its column has short cells, its short cell.
struct RowCell {
    const std::string *text;
    const ShortCell *cell;
};
// The cell of value v of a column whose texts are values and whose short cells are cells.
inline RowCell CellOf(const std::vector<std::string> &values, const std::vector<ShortCell> &cells,
                      int v)
{
    return cells.empty() ? RowCell{&values[v], nullptr} : RowCell{nullptr, &cells[v]};
}
// Appends a line of n cells, each as "%-Ns " would write it with N the width, counted in
// characters as Print counts them.
void AppendRow(Formatted &text, const RowCell *cells, int n, int width);
// Writes the text, then empties it.
void PrintText(Sink &out, Formatted &text);
// Runs write on a sink of file, which ends at the first write that fails, then writes what
// is gathered and flushes the stream; returns 0 or the errno value of the write that failed.
int WriteAll(FILE *file, const std::function<void(Sink &)> &write);
// The same for a new, empty file of the run's own, as CreateTemp opens it, written with the
// system's line ends, whose disk space is reserved ahead of the writes once it outgrows one
// write, and given back beyond its end when it is complete.
int WriteNewFile(FILE *file, const std::function<void(Sink &)> &write);

// x, at least 0 and below 2^52, with decimals (at most 3) digits after the point, rounded
// as glibc's printf rounds: to nearest, exact ties to even.
std::string Fixed(double x, int decimals);
// n with a comma between each three digits where it has at least digits digits, as 1786 as
// 1,786; shorter figures stay whole. The one grouper of the program's figures, whose rules are
// Thousands for the checks and the console, and the page's, which groups from five digits.
std::string GroupDigits(int64_t n, int digits);
// n as the checks and the console write counts: grouped from four digits, as 1786 as 1,786.
std::string Thousands(int64_t n);
// The thing counted, with an "s" unless there is one of it: the one pluraliser.
std::string Plural(int64_t n, std::string_view thing);
// n as Thousands writes it and the things it counts: "1 finding", "1,786 records".
std::string Counted(int64_t n, std::string_view thing);

#endif

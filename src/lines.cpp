// The line pass of the checks: the data base scanned once more, in pieces of whole lines on
// the threads, by the reader's token rules, for the lines of its comments and of its records.
//
// As in the reader, only the column of a piece's first data token depends on the pieces
// before it, and only up to the piece's first comment, which begins a record anew. So each
// piece is scanned on its own for its lines and their slips, and what its first comment does
// waits until the pieces are joined in order. The lines of the few records asked for are then
// found by walks that begin at the last piece before each, knowing the line, column and record
// there, and stop when the records are complete.
#include "lines.h"

#include "blocks.h"
#include "piece.h"
#include "readat.h"
#include "tasks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The readable bytes after a chunk that let the scan load a block whole.
constexpr size_t kPadding = kBlockBytes;

// Whether a token or a comment runs on when a chunk ends.
struct Tokens {
    bool inToken;
    bool inComment;
};

// Calls Data(s, n) for runs of n data tokens on a line, Comment(s) at each comment and
// LineEnd(s) at each line end, in the order of the text. A block at a time: the data tokens
// begun in it are counted up to its first line end or comment, and the scan goes on after
// that; the rest of a comment's line is skipped by memchr. The bytes after end are readable.
template <typename State> void ScanChunk(Tokens &t, State &s, const char *p, const char *end)
{
    int64_t n = 0;
    while (p < end) {
        if (t.inComment) {
            const void *nl = memchr(p, '\n', static_cast<size_t>(end - p));
            if (nl == nullptr)
                return;
            p = static_cast<const char *>(nl) + 1;
            t.inComment = false;
            t.inToken = false;
            LineEnd(s);
            continue;
        }
        size_t valid = std::min(static_cast<size_t>(end - p), kBlockBytes);
        Mask inside = (1u << valid) - 1;
        Block b = Classify(p);
        Mask space = b.space | ~inside;
        Mask starts = Starts(space, t.inToken ? 0 : 1) & inside;
        Mask comments = starts & b.marks;
        Mask events = (b.end & inside) | comments;
        if (events == 0) {
            n += Ones(starts);
            t.inToken = (space >> (valid - 1) & 1) == 0;
            p += kBlockBytes;
            continue;
        }
        Mask first = events & (~events + 1);
        n += Ones(starts & (first - 1));
        if (n > 0)
            Data(s, n);
        n = 0;
        if ((first & comments) != 0) {
            Comment(s);
            t.inComment = true;
        } else {
            LineEnd(s);
            t.inToken = false;
        }
        p += __builtin_ctz(first) + 1;
    }
    if (n > 0)
        Data(s, n);
}

// A piece's first token, which settles the verdict on the last line with data before it.
enum class First { kNone, kData, kComment };

struct LinePiece {
    uint64_t begin;
    uint64_t end;
    // From the scan, with lines counted from 0 at the piece's first: its line ends, and its
    // tokens counted as the reader counts them.
    uint64_t lineEnds;
    TokenCounts counts;
    First first;
    uint64_t dataLines;
    uint64_t nineLines;
    // The slips after the first comment; the first comment's line, and the line with data
    // whose verdict that comment gives, which both wait for the piece's first column; the
    // last line with data, whose verdict waits for the pieces after it.
    LineSlips odd;
    LineSlips abandoned;
    uint64_t firstComment;
    bool deferred;
    LineSlip deferredLine;
    bool pending;
    LineSlip pendingLine;
    // Where the piece begins: its first line, the column of its first data token, and the
    // complete records before it.
    uint64_t firstLine;
    int start;
    int64_t rowsBefore;
    Fingerprint print; // of the bytes scanned
};

// Scans the bytes from begin to end, the byte order mark of the file left out, until Done(s);
// end becomes where the file ends if it is kToEnd. Returns 0 or an errno value.
template <typename State>
int ScanBytes(FILE *in, uint64_t begin, uint64_t &end, State &s, Fingerprint *print = nullptr)
{
    Tokens t{false, false};
    return ForEachChunk(in, begin, end, kPadding, print, [&](const char *from, const char *to) {
        ScanChunk(t, s, from, to);
        return !Done(s);
    });
}

void Add(LineSlips &slips, LineSlip slip, size_t most)
{
    slips.count++;
    if (slips.first.size() < most)
        slips.first.push_back(slip);
}

struct Scanning {
    LinePiece &piece;
    size_t most;
    uint64_t line;
    int64_t segment; // data tokens since the last comment
    int64_t lineTokens;
    bool lineCommented; // a comment ended the line's data
    // A line with data of a count that shifts the records, whose verdict waits for the token
    // after its data: a comment that abandons a record, like the end inside one, makes its
    // slip one of lost values.
    bool waiting;
    LineSlip waitingLine;
};

bool Done(const Scanning &)
{
    return false;
}

void Data(Scanning &s, int64_t n)
{
    LinePiece &p = s.piece;
    if (p.first == First::kNone)
        p.first = First::kData;
    if (s.waiting)
        Add(p.odd, s.waitingLine, s.most);
    s.waiting = false;
    s.segment += n;
    s.lineTokens += n;
}

void Comment(Scanning &s)
{
    LinePiece &p = s.piece;
    if (p.first == First::kNone)
        p.first = First::kComment;
    // The line whose verdict the comment gives: its own, if data comes before it on the line,
    // else the one waiting.
    bool judged = s.waiting || s.lineTokens % IDBread != 0;
    LineSlip line = s.lineTokens > 0 ? LineSlip{s.line, s.lineTokens} : s.waitingLine;
    s.waiting = false;
    s.lineCommented = s.lineTokens > 0;
    int column = static_cast<int>(s.segment % IDBread);
    if (!p.counts.commented) {
        p.firstComment = s.line;
        p.deferred = judged;
        p.deferredLine = line;
    } else if (column != 0)
        Add(p.abandoned, LineSlip{s.line, column}, s.most);
    else if (judged)
        Add(p.odd, line, s.most);
    CountComment(p.counts, s.segment);
    s.segment = 0;
}

void EndLine(Scanning &s)
{
    LinePiece &p = s.piece;
    if (s.lineTokens == 0)
        return;
    p.dataLines++;
    p.nineLines += s.lineTokens == IDBread;
    // Whole records on a line leave the records after it where they were.
    if (!s.lineCommented && s.lineTokens % IDBread != 0) {
        s.waiting = true;
        s.waitingLine = LineSlip{s.line, s.lineTokens};
    }
    s.lineTokens = 0;
    s.lineCommented = false;
}

void LineEnd(Scanning &s)
{
    EndLine(s);
    s.line++;
    s.piece.lineEnds++;
}

int ScanPiece(FILE *in, LinePiece &p, size_t most)
{
    Scanning s{p, most, 0, 0, 0, false, false, {}};
    int err = ScanBytes(in, p.begin, p.end, s, &p.print);
    // The last line of the file may have no line end.
    EndLine(s);
    p.pending = s.waiting;
    p.pendingLine = s.waitingLine;
    CountEnd(p.counts, s.segment);
    return err;
}

// A piece's slips of one kind, with its lines counted from the file's first, and one more
// before them, if any, after the slips of the pieces before.
void Append(LineSlips &to, const LinePiece &p, const LineSlips &from, bool more, LineSlip slip,
            size_t most)
{
    std::vector<LineSlip> slips = from.first;
    if (more)
        slips.push_back(slip);
    std::sort(slips.begin(), slips.end(),
              [](const LineSlip &a, const LineSlip &b) { return a.line < b.line; });
    to.count += from.count + more;
    for (LineSlip s : slips)
        if (to.first.size() < most)
            to.first.push_back(LineSlip{p.firstLine + s.line, s.values});
}

// Places the pieces in order and gathers their slips, settling what waited for the pieces'
// first columns; returns the column where the file ends.
int Join(std::vector<LinePiece> &pieces, size_t most, Lines &lines)
{
    uint64_t line = 1;
    int start = 0;
    int64_t rows = 0;
    bool pending = false;
    LineSlip pendingLine{};
    for (LinePiece &p : pieces) {
        p.firstLine = line;
        p.start = start;
        p.rowsBefore = rows;
        // A piece that begins with a comment begins with the column it is in.
        if (pending && p.first != First::kNone) {
            if (p.first == First::kData || p.start == 0)
                Add(lines.odd, pendingLine, most);
            pending = false;
        }
        int64_t open = p.start + p.counts.leading;
        bool abandons = p.counts.commented && open % IDBread != 0;
        Append(lines.odd, p, p.odd, p.counts.commented && p.deferred && !abandons, p.deferredLine,
               most);
        Append(lines.abandoned, p, p.abandoned, abandons, LineSlip{p.firstComment, open % IDBread},
               most);
        lines.dataLines += p.dataLines;
        lines.nineLines += p.nineLines;
        if (p.pending) {
            pending = true;
            pendingLine = LineSlip{p.firstLine + p.pendingLine.line, p.pendingLine.values};
        }
        rows += RecordsEnded(p.counts, p.start);
        start = NextStart(p.counts, p.start);
        line += p.lineEnds;
    }
    if (pending && start == 0)
        Add(lines.odd, pendingLine, most);
    lines.records = rows;
    return start;
}

// A walk from the beginning of a piece to the lines of records asked for: from the first of
// rows to the last, and the record left open at the end if open is set.
struct Walking {
    const int64_t *row;
    const int64_t *last;
    bool open;
    uint64_t line;
    int column;
    int64_t records; // complete records before the one being read
    TokenLines record;
    std::vector<TokenLines> found;
};

bool Done(const Walking &s)
{
    return s.row == s.last && !s.open;
}

void Data(Walking &s, int64_t n)
{
    for (; n > 0; n--) {
        s.record[s.column] = s.line;
        if (++s.column < IDBread)
            continue;
        if (s.row != s.last && *s.row == s.records) {
            s.found.push_back(s.record);
            s.row++;
        }
        s.column = 0;
        s.records++;
    }
}

void Comment(Walking &s)
{
    s.column = 0;
}

void LineEnd(Walking &s)
{
    s.line++;
}

// Whether the record is yet to begin where the piece begins.
bool Ahead(const PieceStart &p, int64_t row)
{
    return p.records < row || (p.records == row && p.column == 0);
}

// The records asked for that one walk finds: those whose last piece before them is the same.
struct Walk {
    size_t piece;
    size_t first;
    size_t last;
};

std::vector<Walk> Walks(const std::vector<PieceStart> &pieces, const std::vector<int64_t> &rows)
{
    std::vector<Walk> walks;
    for (size_t i = 0; i < rows.size(); i++) {
        // The first piece is before every record.
        auto after = std::partition_point(pieces.begin(), pieces.end(),
                                          [&](const PieceStart &p) { return Ahead(p, rows[i]); });
        size_t piece = static_cast<size_t>(after - pieces.begin()) - 1;
        if (walks.empty() || walks.back().piece != piece)
            walks.push_back(Walk{piece, i, i});
        walks.back().last = i + 1;
    }
    return walks;
}

// Walks from the piece to the end of the rows, or if open to the end of the file, where the
// record left open is the last found.
int WalkFrom(FILE *in, const PieceStart &p, uint64_t end, const int64_t *row, const int64_t *last,
             bool open, std::vector<TokenLines> &found)
{
    Walking s{row, last, open, p.line, p.column, p.records, {}, {}};
    int err = ScanBytes(in, p.offset, end, s);
    if (open && s.column != 0)
        s.found.push_back(s.record);
    found = std::move(s.found);
    return err;
}

// The walk that judges the lines from the first shift on, as the scan does but knowing the
// records: a record that begins a line and ends one, over several, is whole, only written on
// more lines, and its lines are no shift; any other record that is not nine tokens at a
// record's place on one line has been moved by the last shift before its first token.
struct Marking {
    size_t most;
    Shifts &shifts;
    uint64_t line;
    int column;
    int64_t records;
    bool before; // the record being read began before the walk
    // Of the record being read: the line and place of its first token.
    uint64_t startLine;
    int64_t startPlace;
    // The line: its data tokens so far, and whether a comment ended its data.
    int64_t onLine;
    bool lineCommented;
    // A line of a count that shifts the records, waiting for the token after its data.
    bool pending;
    LineSlip pendingLine;
    // A record that began a line, and the shifts judged while it is open or waits for what
    // follows its last token: it is whole if a line end or a comment follows.
    bool open;
    bool waiting;
    std::vector<LineSlip> tentative;
    uint64_t wholeLine; // the last line of the last whole record, 0 for none
};

bool Done(const Marking &)
{
    return false;
}

void Shift(Marking &s, LineSlip line)
{
    Shifts &t = s.shifts;
    t.lines.count++;
    if (t.lines.first.size() < s.most)
        t.lines.first.push_back(line);
}

void Judge(Marking &s, LineSlip line)
{
    if (s.open || s.waiting)
        s.tentative.push_back(line);
    else if (line.line != s.wholeLine)
        Shift(s, line);
}

void Mark(Marking &s, int64_t record)
{
    std::vector<MovedRun> &moved = s.shifts.moved;
    size_t shift = static_cast<size_t>(s.shifts.lines.count - 1);
    if (!moved.empty() && moved.back().last + 1 == record && moved.back().shift == shift)
        moved.back().last = record;
    else
        moved.push_back(MovedRun{record, record, shift});
}

// The record that waited is moved after all, or whole.
void Settle(Marking &s, bool whole)
{
    if (!s.waiting)
        return;
    s.waiting = false;
    std::vector<LineSlip> lines = std::move(s.tentative);
    s.tentative.clear();
    if (whole) {
        s.wholeLine = s.line;
        return;
    }
    for (LineSlip line : lines)
        Shift(s, line);
    Mark(s, s.records - 1);
}

// A record that began a line but is abandoned or cut: the shifts judged meanwhile stand.
void Abandon(Marking &s)
{
    s.open = false;
    std::vector<LineSlip> lines = std::move(s.tentative);
    s.tentative.clear();
    for (LineSlip line : lines)
        Shift(s, line);
}

void Complete(Marking &s)
{
    s.open = false;
    if (!s.before && s.startLine != s.line && s.startPlace == 0)
        s.waiting = true;
    else if (s.before || s.startLine != s.line || s.startPlace % IDBread != 0)
        Mark(s, s.records);
    else
        Abandon(s);
    s.before = false;
    s.column = 0;
    s.records++;
}

void Data(Marking &s, int64_t n)
{
    if (s.pending)
        Judge(s, s.pendingLine);
    s.pending = false;
    for (; n > 0; n--) {
        Settle(s, false);
        if (s.column == 0) {
            s.startLine = s.line;
            s.startPlace = s.onLine;
            s.open = s.onLine == 0;
        }
        s.onLine++;
        if (++s.column == IDBread)
            Complete(s);
    }
}

void Comment(Marking &s)
{
    Settle(s, true);
    bool judged = s.pending || s.onLine % IDBread != 0;
    LineSlip line = s.onLine > 0 ? LineSlip{s.line, s.onLine} : s.pendingLine;
    s.pending = false;
    s.lineCommented = s.onLine > 0;
    if (s.column != 0)
        Abandon(s);
    else if (judged)
        Judge(s, line);
    s.column = 0;
    s.before = false;
}

void LineEnd(Marking &s)
{
    Settle(s, true);
    if (s.onLine > 0 && !s.lineCommented && s.onLine % IDBread != 0) {
        s.pending = true;
        s.pendingLine = LineSlip{s.line, s.onLine};
    }
    s.line++;
    s.onLine = 0;
    s.lineCommented = false;
}

// The last line may have no line end; a record left open at the end is cut, its line lost.
void EndWalk(Marking &s)
{
    uint64_t line = s.line;
    LineEnd(s);
    s.line = line;
    if (s.column != 0)
        Abandon(s);
    else if (s.pending)
        Judge(s, s.pendingLine);
}

} // namespace

int ScanLines(FILE *in, uint64_t size, int threads, uint64_t pieceBytes, size_t most, Lines &lines)
{
    std::vector<LinePiece> pieces;
    int err = SplitPieces(in, size, std::max<uint64_t>(1, pieceBytes), pieces);
    if (err == 0)
        err = RunTasks(threads, pieces.size(),
                       [&](size_t i) { return ScanPiece(in, pieces[i], most); });
    if (err != 0)
        return err;
    lines = Lines{};
    int column = Join(pieces, most, lines);
    std::vector<Fingerprint> prints;
    for (const LinePiece &p : pieces) {
        lines.pieces.push_back(PieceStart{p.begin, p.firstLine, p.start, p.rowsBefore});
        prints.push_back(p.print);
    }
    lines.print = OrderedPrint(prints);
    lines.end = pieces.back().end;
    if (column == 0)
        return 0;
    // The record left open at the end begins after the last piece where it is yet to begin.
    std::vector<TokenLines> open;
    size_t from = Walks(lines.pieces, {lines.records}).front().piece;
    err = WalkFrom(in, lines.pieces[from], lines.end, nullptr, nullptr, true, open);
    if (err == 0 && open.empty())
        err = EIO;
    if (err == 0)
        Add(lines.cut, LineSlip{open[0][0], column}, most);
    return err;
}

int FindRows(FILE *in, int threads, const std::vector<int64_t> &rows, Lines &lines)
{
    std::vector<Walk> walks = Walks(lines.pieces, rows);
    std::vector<std::vector<TokenLines>> found(walks.size());
    int err = RunTasks(threads, walks.size(), [&](size_t w) {
        const Walk &k = walks[w];
        return WalkFrom(in, lines.pieces[k.piece], lines.end, rows.data() + k.first,
                        rows.data() + k.last, false, found[w]);
    });
    if (err != 0)
        return err;
    lines.rows.clear();
    for (const std::vector<TokenLines> &f : found)
        lines.rows.insert(lines.rows.end(), f.begin(), f.end());
    return lines.rows.size() == rows.size() ? 0 : EIO;
}

int FindShifts(FILE *in, const Lines &lines, size_t most, Shifts &shifts)
{
    shifts = Shifts{};
    if (lines.odd.first.empty())
        return 0;
    // The first piece begins on line 1.
    uint64_t first = lines.odd.first[0].line;
    auto after = std::partition_point(lines.pieces.begin(), lines.pieces.end(),
                                      [&](const PieceStart &p) { return p.line <= first; });
    const PieceStart &p = *(after - 1);
    Marking s{most, shifts, p.line, p.column, p.records, p.column != 0, p.line, 0,
              0,    false,  false,  {},       false,     false,         {},     0};
    uint64_t end = lines.end;
    int err = ScanBytes(in, p.offset, end, s);
    EndWalk(s);
    return err;
}

// The scanner of paperdb.dat's tokens: a piece's counting pass, and its interning pass, which
// passes its tokens on and keeps their handles in the records.
#include "tokens.h"

#include "memory.h"
#include "readat.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the word-wise token scan takes the first byte of a word as its lowest");

// The whitespace of the "%s" conversion in the default locale.
constexpr std::array<bool, 256> kSpace = [] {
    std::array<bool, 256> space{};
    for (unsigned char ch : {' ', '\t', '\n', '\v', '\f', '\r'})
        space[ch] = true;
    return space;
}();

bool IsSpace(char ch)
{
    return kSpace[static_cast<unsigned char>(ch)];
}

bool IsComment(char ch)
{
    return ch == '%' || ch == '/';
}

uint64_t Load(const char *p)
{
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

// The first whitespace byte from p on, or end. Eight bytes at a time: a word holds a byte
// below 0x21 when the word-wise test marks one, and the lowest mark is exact.
const char *TokenEnd(const char *p, const char *end)
{
    for (;;) {
        uint64_t x = Load(p);
        uint64_t low = (x - 0x2121212121212121u) & ~x & 0x8080808080808080u;
        if (low == 0) {
            p += 8;
            if (p >= end)
                return end;
            continue;
        }
        const char *q = p + (__builtin_ctzll(low) >> 3);
        if (q >= end || IsSpace(*q))
            return q < end ? q : end;
        p = q + 1;
    }
}

// Hands each chunk of the piece to scan(from, to), followed by kTokenPadding readable bytes so
// that a token's words are loaded whole at the end of a chunk too, and with print adds the
// bytes read to it. Returns 0 or an errno value.
template <typename Scan> int ForEachChunk(FILE *in, Piece &piece, Fingerprint *print, Scan scan)
{
    return ForEachChunk(in, piece.begin, piece.end, kTokenPadding, print,
                        [&](const char *from, const char *to) {
                            scan(from, to);
                            return true;
                        });
}

template <typename Scan> int ForEachChunk(FILE *in, Piece &piece, Scan scan)
{
    return ForEachChunk(in, piece, nullptr, scan);
}

// Moves p past the line end that ends a comment; false when the chunk ends first.
bool PastLineEnd(const char *&p, const char *end)
{
    const void *nl = memchr(p, '\n', end - p);
    if (nl == nullptr)
        return false;
    p = static_cast<const char *>(nl) + 1;
    return true;
}

struct Counting {
    int64_t segment; // data tokens since the last comment
    bool inToken;
    bool inComment;
};

void EndSegment(Piece &piece, Counting &s)
{
    CountComment(piece.counts, s.segment);
    s.segment = 0;
}

// Sixteen bytes of the input, and the lanes of a test on them: all ones where it holds.
using Lanes = uint8_t __attribute__((vector_size(16)));
constexpr ptrdiff_t kLanes = sizeof(Lanes);
// A lane counts to at most this many tokens before the lanes are summed.
constexpr int kLaneMost = 255;

Lanes LoadLanes(const char *p)
{
    Lanes x;
    memcpy(&x, p, sizeof x);
    return x;
}

// The lanes of kSpace's bytes: blank, or tab to carriage return.
Lanes Spaces(Lanes x)
{
    return reinterpret_cast<Lanes>(x == ' ') | reinterpret_cast<Lanes>(x - '\t' < 5);
}

bool Any(Lanes x)
{
    uint64_t half[2];
    memcpy(half, &x, sizeof half);
    return (half[0] | half[1]) != 0;
}

int64_t Sum(Lanes counts)
{
    int64_t sum = 0;
    for (int i = 0; i < kLanes; i++)
        sum += counts[i];
    return sum;
}

// Counts the data tokens that begin in whole blocks of kLanes bytes from p on, up to the first
// block in which a comment begins, and returns where it stopped. p - 1 is readable, and no
// token that begins before p is left to count; s is not in a comment. A byte begins a token
// where it is no space and the byte before it is one.
const char *CountBlocks(Counting &s, const char *from, const char *end)
{
    const char *p = from;
    Lanes counts{};
    int added = 0;
    for (; end - p >= kLanes; p += kLanes) {
        Lanes x = LoadLanes(p);
        Lanes starts = ~Spaces(x) & Spaces(LoadLanes(p - 1));
        Lanes comments = reinterpret_cast<Lanes>(x == '%') | reinterpret_cast<Lanes>(x == '/');
        if (Any(starts & comments))
            break;
        counts -= starts;
        if (++added == kLaneMost) {
            s.segment += Sum(counts);
            counts = Lanes{};
            added = 0;
        }
    }
    s.segment += Sum(counts);
    if (p != from)
        s.inToken = !IsSpace(p[-1]);
    return p;
}

// Counts the tokens of a chunk: block by block, and byte by byte at its start, at its end and
// about a comment.
void Count(Piece &piece, Counting &s, const char *p, const char *end)
{
    const char *begin = p;
    while (p < end) {
        if (!s.inComment && p > begin && end - p >= kLanes) {
            const char *past = CountBlocks(s, p, end);
            if (past != p) {
                p = past;
                continue;
            }
        }
        if (s.inComment) {
            if (!PastLineEnd(p, end))
                return;
            s.inComment = false;
        } else if (s.inToken) {
            p = TokenEnd(p, end);
            s.inToken = p == end;
        } else if (IsSpace(*p)) {
            p++;
        } else if (IsComment(*p)) {
            EndSegment(piece, s);
            s.inComment = true;
        } else {
            s.segment++;
            s.inToken = true;
            p++;
        }
    }
}

// The records that a lone piece makes room for, as a share of those its first chunk suggests.
constexpr double kRowsToSpare = 1.125;

struct Interning {
    Piece &piece;
    std::vector<Record> &rows;
    std::string token; // a token cut by the end of a chunk
    bool inComment;
    int next;     // column of the next data token
    bool carried; // the record being read began before the piece
    Record record;
};

void Emit(Interning &s)
{
    Piece &piece = s.piece;
    if (piece.alone) {
        RoomFor(s.rows, 1);
        s.rows.push_back(s.record);
    } else if (static_cast<uint64_t>(piece.firstRow + piece.rows) < s.rows.size())
        s.rows[piece.firstRow + piece.rows] = s.record;
    piece.rows++;
}

// A record is complete with its token in the last column; one abandoned at a comment is
// overwritten by the tokens after it. The token is followed by kTokenPadding readable bytes.
void Take(Interning &s, const char *p, size_t n)
{
    int c = s.next;
    int h = TokenOf(s.piece, c, p, n);
    if (++s.next == IDBread)
        s.next = 0;
    if (s.carried) {
        s.piece.head.push_back(h);
        s.carried = c != IDBread - 1;
        return;
    }
    s.record[c] = h;
    if (c == IDBread - 1)
        Emit(s);
}

// Takes the token gathered in token, which ran over from the chunk before.
void TakeJoined(Interning &s)
{
    size_t n = s.token.size();
    s.token.append(kTokenPadding, '\0');
    Take(s, s.token.data(), n);
    s.token.clear();
}

void Scan(Interning &s, const char *p, const char *end)
{
    while (p < end) {
        if (s.inComment) {
            if (!PastLineEnd(p, end))
                return;
            s.inComment = false;
            continue;
        }
        if (s.token.empty()) {
            while (p < end && IsSpace(*p))
                p++;
            if (p == end)
                return;
            if (IsComment(*p)) {
                s.next = 0;
                s.carried = false;
                s.inComment = true;
                continue;
            }
        }
        const char *start = p;
        p = TokenEnd(p, end);
        if (p == end) {
            s.token.append(start, p);
            return;
        }
        if (s.token.empty()) {
            Take(s, start, p - start);
            continue;
        }
        s.token.append(start, p);
        TakeJoined(s);
    }
}

// A lone piece appends its records to the rows, which hold them twice while they grow by
// copying. The rest of the file is taken to hold records as densely as the part scanned, with
// some room to spare.
void ReserveRows(const Piece &piece, std::vector<Record> &rows, uint64_t scanned)
{
    if (piece.end == kToEnd || piece.rows == 0)
        return;
    double records = static_cast<double>(piece.rows) *
                     static_cast<double>(piece.end - piece.begin) / static_cast<double>(scanned);
    ReserveLarge(rows, rows.size() + static_cast<size_t>(records * kRowsToSpare));
}

} // namespace

int CountPiece(FILE *in, Piece &piece)
{
    Counting s{0, false, false};
    int err =
        ForEachChunk(in, piece, [&](const char *p, const char *end) { Count(piece, s, p, end); });
    CountEnd(piece.counts, s.segment);
    return err;
}

int InternPiece(FILE *in, Piece &piece, std::vector<Record> &rows)
{
    Interning s{piece, rows, {}, false, piece.start, piece.start != 0, {}};
    uint64_t scanned = 0;
    int err = ForEachChunk(in, piece, &piece.print, [&](const char *p, const char *end) {
        Scan(s, p, end);
        if (piece.alone && scanned == 0)
            ReserveRows(piece, rows, static_cast<uint64_t>(end - p));
        scanned += static_cast<uint64_t>(end - p);
    });
    if (!s.token.empty())
        TakeJoined(s);
    if (!s.carried && s.next != 0)
        piece.tail.assign(s.record.begin(), s.record.begin() + s.next);
    return err;
}

// The scanner of paperdb.dat's tokens: a piece's counting pass, and its interning pass, which
// passes its tokens on and keeps their handles in the records.
#include "tokens.h"

#include "blocks.h"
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

// Counts the data tokens that begin in whole blocks from p on, up to the first block in which
// a comment begins, and returns where it stopped; s is not in a comment.
const char *CountBlocks(Counting &s, const char *p, const char *end)
{
    Mask before = s.inToken ? 0 : 1;
    for (; end - p >= static_cast<ptrdiff_t>(kBlockBytes); p += kBlockBytes) {
        Block b = Classify(p);
        Mask starts = Starts(b.space, before);
        if ((starts & b.marks) != 0)
            break;
        s.segment += Ones(starts);
        before = b.space >> (kBlockBytes - 1) & 1;
    }
    s.inToken = before == 0;
    return p;
}

// Counts the tokens of a chunk: block by block, and byte by byte at its start, at its end and
// about a comment.
void Count(Piece &piece, Counting &s, const char *p, const char *end)
{
    while (p < end) {
        if (!s.inComment && end - p >= static_cast<ptrdiff_t>(kBlockBytes)) {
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
    RecordTable &rows;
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
// It is called for every token, and the passing on and hashing that it calls in another file
// are inlined into it: the compiler does not on its own, and the scan takes 7 % less time
// (micro ScanPass).
[[gnu::flatten]] void Take(Interning &s, const char *p, size_t n)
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

// The whitespace and comment marks of kWide bytes, the first byte's lowest.
constexpr size_t kWide = 4 * kBlockBytes;
struct Wide {
    uint64_t space;
    uint64_t marks;
};

Wide ClassifyWide(const char *p)
{
    Wide w{0, 0};
    for (size_t i = 0; i < kWide / kBlockBytes; i++) {
        Block b = Classify(p + i * kBlockBytes);
        w.space |= uint64_t{b.space} << (i * kBlockBytes);
        w.marks |= uint64_t{b.marks} << (i * kBlockBytes);
    }
    return w;
}

// Takes the tokens that begin in whole wide blocks from p on, where no token is under way, up
// to a comment or the last kWide bytes, and returns where it stopped. A block's tokens are
// found from its masks, with no branch on each token's bytes; one that runs past its block is
// ended word by word, and where the chunk ends first it is left to gather.
const char *TakeBlocks(Interning &s, const char *p, const char *end)
{
    while (end - p >= static_cast<ptrdiff_t>(kWide)) {
        Wide w = ClassifyWide(p);
        uint64_t starts = ~w.space & (w.space << 1 | 1);
        int i = 0;
        for (; starts != 0; starts &= starts - 1) {
            i = __builtin_ctzll(starts);
            if ((w.marks >> i & 1) != 0)
                return p + i;
            uint64_t after = w.space >> i;
            if (after == 0)
                break;
            Take(s, p + i, static_cast<size_t>(__builtin_ctzll(after)));
        }
        if (starts == 0) {
            p += kWide;
            continue;
        }
        const char *start = p + i;
        p = TokenEnd(start, end);
        if (p == end)
            return start;
        Take(s, start, static_cast<size_t>(p - start));
    }
    return p;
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
            p = TakeBlocks(s, p, end);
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
void ReserveRows(const Piece &piece, RecordTable &rows, uint64_t scanned)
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

int InternPiece(FILE *in, Piece &piece, RecordTable &rows, Fingerprint *print)
{
    Interning s{piece, rows, {}, false, piece.start, piece.start != 0, {}};
    uint64_t scanned = 0;
    int err = ForEachChunk(in, piece, print, [&](const char *p, const char *end) {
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

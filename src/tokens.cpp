// The scanner of paperdb.dat's tokens: a piece's counting pass, and its interning pass into
// its own tables.
#include "tokens.h"

#include "memory.h"
#include "readat.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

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

void Count(Piece &piece, Counting &s, const char *p, const char *end)
{
    while (p < end) {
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
        }
    }
}

// Tokens are scanned a batch ahead of their interning, so that the hash slot and the value
// that a token of a large column needs are fetched from memory before its turn. A token that
// repeats the one before it in its column, as a paper's records repeat the paper's columns,
// is known at once and needs no lookup. A comment is queued too, as a mark without a column.
constexpr size_t kBatch = 1024;
// The records that a lone piece makes room for, as a share of those its first chunk suggests.
constexpr double kRowsToSpare = 1.125;
// How many tokens ahead a slot, and then the value it names, are fetched.
constexpr size_t kSlotAhead = 64;
constexpr size_t kValueAhead = 32;

// A queued token is looked up, in a large column after its slot and value were fetched
// ahead, or repeats its column's last token, or is a comment's mark.
enum class Kind : uint8_t { kLookup, kFetch, kRepeat, kComment };

// A token of up to kTokenPadding bytes is its length and those bytes, zero beyond its end.
struct Head {
    size_t size;
    uint64_t words[2];
};

bool operator==(const Head &a, const Head &b)
{
    return a.size == b.size && a.words[0] == b.words[0] && a.words[1] == b.words[1];
}

struct Pending {
    const char *token; // followed by kTokenPadding readable bytes
    uint32_t size;
    uint8_t column;
    Kind kind;
    uint64_t hash; // of a token to look up
};

struct Interning {
    Piece &piece;
    std::vector<Record> &rows;
    std::string token;  // a token cut by the end of a chunk
    std::string joined; // the last such token, padded
    bool inComment;
    int next;     // column of the next data token
    bool carried; // the record being read began before the piece
    Record record;
    Head previous[IDBread]; // of the column's last token; size 0 when it was longer
    int last[IDBread];      // the value index of the column's last token
    std::array<Pending, kBatch> batch;
    size_t queued;
};

void Emit(Interning &s)
{
    Piece &piece = s.piece;
    if (piece.alone)
        s.rows.push_back(s.record);
    else if (static_cast<uint64_t>(piece.firstRow + piece.rows) < s.rows.size())
        s.rows[piece.firstRow + piece.rows] = s.record;
    piece.rows++;
}

// A record is complete with its token in the last column; one abandoned at a comment is
// overwritten by the tokens after it.
void Take(Interning &s, int c, int v)
{
    if (s.carried) {
        s.piece.head.push_back(v);
        s.carried = c != IDBread - 1;
        return;
    }
    s.record[c] = v;
    if (c == IDBread - 1)
        Emit(s);
}

int Resolved(Interning &s, const Pending &p)
{
    int c = p.column;
    if (p.kind != Kind::kRepeat)
        s.last[c] =
            Intern(s.piece.index[c], s.piece.values[c], std::string_view(p.token, p.size), p.hash);
    return s.last[c];
}

void Resolve(Interning &s)
{
    size_t n = s.queued;
    // A lone piece appends its records, at most one for every IDBread tokens.
    if (s.piece.alone)
        RoomFor(s.rows, n / IDBread + 1);
    for (size_t k = 0; k < n && k < kSlotAhead; k++)
        if (s.batch[k].kind == Kind::kFetch)
            FetchSlot(s.piece.index[s.batch[k].column], s.batch[k].hash);
    for (size_t k = 0; k < n; k++) {
        if (k + kSlotAhead < n && s.batch[k + kSlotAhead].kind == Kind::kFetch)
            FetchSlot(s.piece.index[s.batch[k + kSlotAhead].column], s.batch[k + kSlotAhead].hash);
        if (k + kValueAhead < n && s.batch[k + kValueAhead].kind == Kind::kFetch) {
            const Pending &ahead = s.batch[k + kValueAhead];
            FetchValue(s.piece.index[ahead.column], s.piece.values[ahead.column], ahead.hash);
        }
        const Pending &p = s.batch[k];
        if (p.kind == Kind::kComment)
            s.carried = false;
        else
            Take(s, p.column, Resolved(s, p));
    }
    s.queued = 0;
}

void Queue(Interning &s, const Pending &p)
{
    s.batch[s.queued++] = p;
    if (s.queued == kBatch)
        Resolve(s);
}

// The low n bytes of a word, n from 0 to 8.
uint64_t Low(uint64_t word, size_t n)
{
    return n >= 8 ? word : word & ((uint64_t{1} << (8 * n)) - 1);
}

// A token longer than kTokenPadding bytes has the head of size 0, which no token has.
Head HeadOf(const char *p, size_t n)
{
    if (n > kTokenPadding)
        return Head{0, {0, 0}};
    return Head{n, {Low(Load(p), n), n > 8 ? Low(Load(p + 8), n - 8) : 0}};
}

// The token is followed by kTokenPadding readable bytes.
void QueueData(Interning &s, const char *p, size_t n)
{
    int c = s.next;
    Head head = HeadOf(p, n);
    Pending pending{p, static_cast<uint32_t>(n), static_cast<uint8_t>(c), Kind::kRepeat, 0};
    if (head.size == 0 || !(head == s.previous[c])) {
        pending.kind = FetchWorthwhile(s.piece.index[c]) ? Kind::kFetch : Kind::kLookup;
        pending.hash = HashPadded(p, n);
        s.previous[c] = head;
    }
    Queue(s, pending);
    if (++s.next == IDBread)
        s.next = 0;
}

// Queues the token gathered in token, which ran over from the chunk before; joined keeps it
// until the batch is interned, while token gathers the next one.
void QueueJoined(Interning &s)
{
    s.joined.swap(s.token);
    s.token.clear();
    size_t n = s.joined.size();
    s.joined.append(kTokenPadding, '\0');
    QueueData(s, s.joined.data(), n);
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
                s.inComment = true;
                Queue(s, Pending{p, 0, 0, Kind::kComment, 0});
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
            QueueData(s, start, p - start);
            continue;
        }
        s.token.append(start, p);
        QueueJoined(s);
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
    SeedTables(piece);
    std::unique_ptr<Interning> s(new Interning{
        piece, rows, {}, {}, false, piece.start, piece.start != 0, {}, {}, {}, {}, 0});
    uint64_t scanned = 0;
    int err = ForEachChunk(in, piece, &piece.print, [&](const char *p, const char *end) {
        Scan(*s, p, end);
        Resolve(*s);
        if (piece.alone && scanned == 0)
            ReserveRows(piece, rows, static_cast<uint64_t>(end - p));
        scanned += static_cast<uint64_t>(end - p);
    });
    if (!s->token.empty()) {
        QueueJoined(*s);
        Resolve(*s);
    }
    if (!s->carried && s->next != 0)
        piece.tail.assign(s->record.begin(), s->record.begin() + s->next);
    // A lone piece's tables become the column tables as they are.
    for (int c = 0; c < IDBread; c++) {
        if (piece.alone)
            piece.index[c] = ValueIndex{};
        else
            KeepTags(piece, c);
    }
    return err;
}

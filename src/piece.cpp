// The scanner of one piece: its counting pass, and its interning pass into its own tables.
#include "piece.h"

#include "readat.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Bytes read at a time, and the readable bytes after them that let a token's words be
// loaded whole at the end of a chunk.
constexpr size_t kChunk = 1 << 16;
constexpr size_t kPadding = 16;

// Notepad and Excel begin UTF-8 text with it.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = 3;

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

// Hands each chunk of the piece to scan(from, to), the byte order mark of the file left
// out; to is followed by kPadding readable bytes. Returns 0 or an errno value.
template <typename Scan> int ForEachChunk(FILE *in, Piece &piece, Scan scan)
{
    std::vector<char> chunk(kChunk + kPadding);
    uint64_t at = piece.begin;
    while (at < piece.end) {
        size_t want = piece.end - at < kChunk ? static_cast<size_t>(piece.end - at) : kChunk;
        long n = ReadAt(in, at, chunk.data(), want);
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        const char *from = chunk.data();
        if (at == 0 && n >= 3 && memcmp(from, kByteOrderMark, kByteOrderMarkSize) == 0)
            from += kByteOrderMarkSize;
        scan(from, chunk.data() + n);
        at += static_cast<uint64_t>(n);
    }
    if (piece.end == kToEnd)
        piece.end = at;
    return at == piece.end ? 0 : EIO;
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
    if (!piece.commented)
        piece.leading = s.segment;
    else
        piece.inner += s.segment / IDBread;
    piece.commented = true;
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
// that a token of a large column needs are fetched from memory before its turn. A comment
// is queued too, as a mark without a column. Joined holds the token that ran over from the
// chunk before.
constexpr size_t kBatch = 1024;
constexpr int kCommentMark = -1;
// How many tokens ahead a slot, and then the value it names, are fetched.
constexpr size_t kSlotAhead = 64;
constexpr size_t kValueAhead = 32;

struct Interning {
    Piece &piece;
    std::string token; // a token cut by the end of a chunk
    std::string joined;
    bool inComment;
    int next;     // column of the next data token
    bool carried; // the record being read began before the piece
    Record record;
    std::array<Pending, kBatch> batch;
    size_t queued;
};

void Emit(Interning &s)
{
    Piece &piece = s.piece;
    if (piece.alone)
        DB.push_back(s.record);
    else if (static_cast<uint64_t>(piece.firstRow + piece.rows) < DB.size())
        DB[piece.firstRow + piece.rows] = s.record;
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

void Fetch(Interning &s, size_t k,
           void (*fetch)(const ValueIndex &, const std::vector<std::string> &, Pending &))
{
    Pending &p = s.batch[k];
    if (p.column != kCommentMark)
        fetch(s.piece.index[p.column], s.piece.values[p.column], p);
}

void Resolve(Interning &s)
{
    size_t n = s.queued;
    for (size_t k = 0; k < n && k < kSlotAhead; k++)
        Fetch(s, k, FetchSlot);
    for (size_t k = 0; k < n; k++) {
        if (k + kSlotAhead < n)
            Fetch(s, k + kSlotAhead, FetchSlot);
        if (k + kValueAhead < n)
            Fetch(s, k + kValueAhead, FetchValue);
        Pending &p = s.batch[k];
        if (p.column == kCommentMark)
            s.carried = false;
        else
            Take(s, p.column, Intern(s.piece.index[p.column], s.piece.values[p.column], p));
    }
    s.queued = 0;
}

// Inlined into the scan, where it runs once for every token.
[[gnu::always_inline]] inline void Queue(Interning &s, const Pending &p)
{
    s.batch[s.queued++] = p;
    if (s.queued == kBatch)
        Resolve(s);
}

// The token is either padded or a string.
void QueueData(Interning &s, const char *p, size_t n, bool padded)
{
    Queue(s, padded ? PaddedPending(p, n, s.next) : PendingOf(std::string_view(p, n), s.next));
    if (++s.next == IDBread)
        s.next = 0;
}

// Queues the token gathered in token, which ran over from the chunk before; joined keeps it
// until the batch is interned, while token gathers the next one.
void QueueJoined(Interning &s)
{
    s.joined.swap(s.token);
    s.token.clear();
    QueueData(s, s.joined.data(), s.joined.size(), false);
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
                Queue(s, Pending{{}, {0, 0}, kCommentMark, false, 0});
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
            QueueData(s, start, p - start, true);
            continue;
        }
        s.token.append(start, p);
        QueueJoined(s);
    }
}

} // namespace

// The merge needs the values' hashes but not the index, nor room for more values: their
// memory is better spent on the merge.
void KeepTags(Piece &piece, int c)
{
    piece.values[c].shrink_to_fit();
    piece.tags[c].resize(piece.values[c].size());
    for (Slot slot : piece.index[c].slots)
        if (slot.value != 0)
            piece.tags[c][slot.value - 1] = slot.tag;
    piece.index[c] = ValueIndex{};
}

int CountPiece(FILE *in, Piece &piece)
{
    Counting s{0, false, false};
    int err =
        ForEachChunk(in, piece, [&](const char *p, const char *end) { Count(piece, s, p, end); });
    if (!piece.commented)
        piece.leading = s.segment;
    else {
        piece.inner += s.segment / IDBread;
        piece.trailing = static_cast<int>(s.segment % IDBread);
    }
    return err;
}

int InternPiece(FILE *in, Piece &piece)
{
    for (int c = 0; c < IDBread; c++) {
        piece.values[c].assign(NB[c].begin(), NB[c].begin() + SeedCount(c));
        BuildIndex(piece.index[c], piece.values[c]);
    }
    std::unique_ptr<Interning> s(
        new Interning{piece, {}, {}, false, piece.start, piece.start != 0, {}, {}, 0});
    int err = ForEachChunk(in, piece, [&](const char *p, const char *end) {
        Scan(*s, p, end);
        Resolve(*s);
    });
    if (!s->token.empty()) {
        QueueJoined(*s);
        Resolve(*s);
    }
    if (!s->carried && s->next != 0)
        piece.tail.assign(s->record.begin(), s->record.begin() + s->next);
    for (int c = 0; c < IDBread; c++)
        KeepTags(piece, c);
    return err;
}

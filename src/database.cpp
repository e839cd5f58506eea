// The column tables and record table, and the reader of paperdb.dat that fills them.
#include "tables.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

std::vector<std::string> NB[kSlots];
int nNB[kSlots];
std::vector<std::array<int, kSlots>> DB;
int IDBread = 9;
int NDBread;

namespace {

// Slot 9 has no header word; an empty string keeps every slot's entry 0 set.
const char *const kHeaderWords[kSlots] = {"paper",  "score", "confidence", "author",   "country",
                                          "region", "field", "accepted",   "pcmember", ""};

// Bytes read from the data base at a time, and the readable bytes after them that let a
// token's words be loaded whole at the end of a chunk.
constexpr size_t kChunk = 1 << 16;
constexpr size_t kPadding = 16;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the word-wise token scan takes the first byte of a word as its lowest");

// A token's length and its first 16 bytes, zero beyond its end: almost every token is told
// apart from another by its key alone, without a look at the strings.
struct Key {
    uint64_t head[2];
    size_t size;
};

// Per column, the key of every value in NB.
std::vector<Key> Keys[kSlots];

// Per column, an open-addressing hash index of NB. A slot holds a value index plus one, 0
// marking a free slot, and the low 32 bits of the value's hash: they place the value, so
// that the table grows without hashing anew, and most probes that miss touch nothing else.
// The size is a power of two and at least twice the entries.
struct Slot {
    uint32_t tag;
    int32_t value;
};
std::vector<Slot> Slots[kSlots];
// Per column, the value index found last: a paper's records repeat its columns.
int Last[kSlots];

// Reader state that carries over from one chunk to the next.
std::string Token;              // a token cut by the end of a chunk
bool InComment;                 // skipping the rest of a comment line
int Next;                       // column of the next data token
std::array<int, kSlots> Record; // the record being read

// Tokens are scanned a batch ahead of their interning, so that the hash slot and the key
// that a token of a large column needs are fetched from memory before its turn. Joined
// holds the token that ran over from the chunk before.
struct Pending {
    std::string_view token;
    Key key;
    int column;
    bool hashed;
    uint64_t hash;
};
constexpr size_t kBatch = 1024;
Pending Batch[kBatch];
size_t Queued;
std::string Joined;
// How many tokens ahead a slot, and then the key it names, are fetched.
constexpr size_t kSlotAhead = 64;
constexpr size_t kKeyAhead = 32;
// Columns with fewer slots than this stay in the cache anyway.
constexpr size_t kLargeColumn = 1 << 14;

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

uint64_t Load(const char *p)
{
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

// The low n bytes of a word, n from 0 to 8.
uint64_t Low(uint64_t word, size_t n)
{
    return n >= 8 ? word : word & ((uint64_t{1} << (8 * n)) - 1);
}

// The key of a token from which 16 bytes can be read, whatever its length.
Key PaddedKey(const char *p, size_t n)
{
    return Key{{Low(Load(p), n), n > 8 ? Low(Load(p + 8), n - 8) : 0}, n};
}

Key KeyOf(std::string_view s)
{
    Key key{{0, 0}, s.size()};
    for (size_t i = 0; i < s.size() && i < 16; i++)
        key.head[i / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * (i % 8));
    return key;
}

// Whether value v of column c is the token with this key.
bool Same(int c, int v, const Key &key, std::string_view token)
{
    const Key &a = Keys[c][v];
    return a.size == key.size && a.head[0] == key.head[0] && a.head[1] == key.head[1] &&
           (a.size <= 16 || memcmp(NB[c][v].data() + 16, token.data() + 16, a.size - 16) == 0);
}

uint64_t Mix(uint64_t h, uint64_t word)
{
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    return h ^ (h >> 32);
}

uint64_t Hash(const Key &key, std::string_view s)
{
    uint64_t h = Mix(Mix(0x9E3779B97F4A7C15u ^ key.size, key.head[0]), key.head[1]);
    size_t i = 16;
    for (; i + 8 <= s.size(); i += 8)
        h = Mix(h, Load(s.data() + i));
    if (i < s.size())
        h = Mix(h, KeyOf(s.substr(i)).head[0]);
    return h ^ (h >> 29);
}

uint32_t Tag(uint64_t hash)
{
    return static_cast<uint32_t>(hash);
}

void Enter(std::vector<Slot> &slots, Slot slot)
{
    size_t mask = slots.size() - 1;
    size_t i = slot.tag & mask;
    while (slots[i].value != 0)
        i = (i + 1) & mask;
    slots[i] = slot;
}

// Taking the old slots in order, the new table is written almost in order too.
void Grow(int c)
{
    std::vector<Slot> slots(2 * Slots[c].size(), Slot{0, 0});
    for (Slot slot : Slots[c])
        if (slot.value != 0)
            Enter(slots, slot);
    Slots[c].swap(slots);
}

// Kept out of line, so that the common case, the value found last, stays small.
[[gnu::noinline]] int Lookup(int c, std::string_view token, const Key &key, uint64_t h)
{
    std::vector<Slot> &slots = Slots[c];
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].value != 0; i = (i + 1) & mask) {
        int v = slots[i].value - 1;
        if (slots[i].tag == Tag(h) && Same(c, v, key, token))
            return v;
    }
    int v = nNB[c]++;
    NB[c].emplace_back(token);
    Keys[c].push_back(key);
    slots[i] = Slot{Tag(h), v + 1};
    if (slots.size() < 2 * static_cast<size_t>(nNB[c]))
        Grow(c);
    return v;
}

int Intern(const Pending &p)
{
    int c = p.column;
    if (Same(c, Last[c], p.key, p.token))
        return Last[c];
    return Last[c] = Lookup(c, p.token, p.key, p.hashed ? p.hash : Hash(p.key, p.token));
}

void FetchSlot(Pending &p)
{
    const std::vector<Slot> &slots = Slots[p.column];
    if (slots.size() < kLargeColumn)
        return;
    p.hash = Hash(p.key, p.token);
    p.hashed = true;
    __builtin_prefetch(&slots[p.hash & (slots.size() - 1)]);
}

void FetchKey(const Pending &p)
{
    if (!p.hashed)
        return;
    const std::vector<Slot> &slots = Slots[p.column];
    int v = slots[p.hash & (slots.size() - 1)].value;
    if (v != 0)
        __builtin_prefetch(&Keys[p.column][v - 1]);
}

// A record is complete with its token in the last column; one abandoned at a comment is
// overwritten by the tokens after it.
void Resolve()
{
    size_t n = Queued;
    for (size_t k = 0; k < n && k < kSlotAhead; k++)
        FetchSlot(Batch[k]);
    for (size_t k = 0; k < n; k++) {
        if (k + kSlotAhead < n)
            FetchSlot(Batch[k + kSlotAhead]);
        if (k + kKeyAhead < n)
            FetchKey(Batch[k + kKeyAhead]);
        Record[Batch[k].column] = Intern(Batch[k]);
        if (Batch[k].column == IDBread - 1)
            DB.push_back(Record);
    }
    Queued = 0;
}

// Inlined into the scan, where it runs once for every token.
[[gnu::always_inline]] inline void Queue(std::string_view token, const Key &key)
{
    Batch[Queued++] = Pending{token, key, Next, false, 0};
    if (++Next == IDBread)
        Next = 0;
    if (Queued == kBatch)
        Resolve();
}

// Queues the token gathered in Token, which ran over from the chunk before; Joined keeps it
// until the batch is interned, while Token gathers the next one.
void QueueJoined()
{
    Joined.swap(Token);
    Token.clear();
    Queue(Joined, KeyOf(Joined));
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

// A comment token abandons the record being read and runs to the end of its line. The
// chunk from p to end is followed by kPadding readable bytes.
void Scan(const char *p, const char *end)
{
    while (p < end) {
        if (InComment) {
            const void *nl = memchr(p, '\n', end - p);
            if (nl == nullptr)
                return;
            p = static_cast<const char *>(nl) + 1;
            InComment = false;
            continue;
        }
        if (Token.empty()) {
            while (p < end && IsSpace(*p))
                p++;
            if (p == end)
                return;
            if (*p == '%' || *p == '/') {
                Next = 0;
                InComment = true;
                continue;
            }
        }
        const char *start = p;
        p = TokenEnd(p, end);
        if (p == end) {
            Token.append(start, p);
            return;
        }
        if (Token.empty()) {
            Queue(std::string_view(start, p - start), PaddedKey(start, p - start));
            continue;
        }
        Token.append(start, p);
        QueueJoined();
    }
}

} // namespace

int InitCPS()
{
    for (int c = 0; c < kSlots; c++) {
        NB[c].assign(1, kHeaderWords[c]);
        nNB[c] = 1;
    }
    for (int c : {kAccepted, kPcMember}) {
        NB[c].push_back("No");
        NB[c].push_back("Yes");
        nNB[c] = 3;
    }
    for (int c = 0; c < kSlots; c++) {
        Keys[c].clear();
        Slots[c].assign(8, Slot{0, 0});
        for (int v = 0; v < nNB[c]; v++) {
            Keys[c].push_back(KeyOf(NB[c][v]));
            Enter(Slots[c], Slot{Tag(Hash(Keys[c][v], NB[c][v])), v + 1});
        }
        Last[c] = 0;
    }
    DB.clear();
    NDBread = 0;
    Token.clear();
    Queued = 0;
    InComment = false;
    Next = 0;
    Record.fill(0);
    return 1;
}

int IndexString(int c, std::string_view token)
{
    return Intern(Pending{token, KeyOf(token), c, false, 0});
}

bool ReadDataBase(FILE *in)
{
    std::vector<char> chunk(kChunk + kPadding);
    size_t n;
    while ((n = fread(chunk.data(), 1, kChunk, in)) > 0) {
        Scan(chunk.data(), chunk.data() + n);
        Resolve();
    }
    if (ferror(in))
        return false;
    if (!Token.empty()) {
        QueueJoined();
        Resolve();
    }
    NDBread = static_cast<int>(DB.size());
    return true;
}

bool ReadStringTable()
{
    // Binary mode: carriage returns are whitespace anyway, and a Ctrl-Z byte must not end
    // the input on one platform only.
    FILE *in = fopen(kDataBaseName, "rb");
    if (in == nullptr)
        return false;
    bool ok;
    try {
        ok = ReadDataBase(in);
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        ok = false;
    }
    int err = errno;
    fclose(in);
    errno = err;
    return ok;
}

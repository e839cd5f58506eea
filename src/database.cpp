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

const char *const kDataBaseName = "paperdb.dat";

// Slot 9 has no header word; an empty string keeps every slot's entry 0 set.
const char *const kHeaderWords[kSlots] = {"paper",  "score", "confidence", "author",   "country",
                                          "region", "field", "accepted",   "pcmember", ""};

// Bytes read from the data base at a time.
constexpr size_t kChunk = 1 << 16;

// Per column, an open-addressing hash index of NB. A slot holds a value index plus one, 0
// marking a free slot, and the high bits of the value's hash, so that most probes that miss
// never touch a string. The size is a power of two and at least twice the entries.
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

// Takes eight bytes at a time; the order of the bytes in a word does not matter.
uint64_t Hash(std::string_view s)
{
    const char *p = s.data();
    size_t n = s.size();
    uint64_t h = 0x9E3779B97F4A7C15u ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 32;
    }
    uint64_t rest = 0;
    for (size_t i = 0; i < n; i++)
        rest |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    h = (h ^ rest) * 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 29);
}

uint32_t Tag(uint64_t hash)
{
    return static_cast<uint32_t>(hash >> 32);
}

void Rehash(int c, size_t size)
{
    std::vector<Slot> &slots = Slots[c];
    slots.assign(size, Slot{0, 0});
    size_t mask = size - 1;
    for (int v = 0; v < nNB[c]; v++) {
        uint64_t h = Hash(NB[c][v]);
        size_t i = h & mask;
        while (slots[i].value != 0)
            i = (i + 1) & mask;
        slots[i] = Slot{Tag(h), v + 1};
    }
}

// Byte-wise equality without a library call: most tokens are a few bytes long.
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const char *p = a.data();
    const char *q = b.data();
    size_t n = a.size();
    for (; n >= 8; p += 8, q += 8, n -= 8) {
        uint64_t x, y;
        memcpy(&x, p, 8);
        memcpy(&y, q, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; p++, q++, n--)
        if (*p != *q)
            return false;
    return true;
}

void Take(std::string_view token)
{
    Record[Next] = IndexString(Next, token);
    if (++Next == IDBread) {
        DB.push_back(Record);
        Next = 0;
    }
}

// A comment token abandons the record being read and runs to the end of its line.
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
        while (p < end && !IsSpace(*p))
            p++;
        if (p == end) {
            Token.append(start, p);
            return;
        }
        if (Token.empty()) {
            Take(std::string_view(start, p - start));
        } else {
            Token.append(start, p);
            Take(Token);
            Token.clear();
        }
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
        Rehash(c, 8);
        Last[c] = 0;
    }
    DB.clear();
    NDBread = 0;
    Token.clear();
    InComment = false;
    Next = 0;
    Record.fill(0);
    return 1;
}

int IndexString(int c, std::string_view token)
{
    if (Same(NB[c][Last[c]], token))
        return Last[c];
    uint64_t h = Hash(token);
    std::vector<Slot> &slots = Slots[c];
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].value != 0; i = (i + 1) & mask)
        if (slots[i].tag == Tag(h) && Same(NB[c][slots[i].value - 1], token))
            return Last[c] = slots[i].value - 1;
    int v = nNB[c]++;
    NB[c].emplace_back(token);
    slots[i] = Slot{Tag(h), v + 1};
    if (slots.size() < 2 * static_cast<size_t>(nNB[c]))
        Rehash(c, 2 * slots.size());
    return Last[c] = v;
}

bool ReadDataBase(FILE *in)
{
    std::vector<char> chunk(kChunk);
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), in)) > 0)
        Scan(chunk.data(), chunk.data() + n);
    if (ferror(in))
        return false;
    if (!Token.empty())
        Take(Token);
    Token.clear();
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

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

namespace
{

const char *const kDataBaseName = "paperdb.dat";

// Slot 9 has no header word; an empty string keeps every slot's entry 0 set.
const char *const kHeaderWords[kSlots] = {"paper",  "score", "confidence", "author",   "country",
                                          "region", "field", "accepted",   "pcmember", ""};

// Bytes read from the data base at a time.
constexpr size_t kChunk = 1 << 16;

// Per column, an open-addressing hash index of NB: each slot holds a value index plus one,
// 0 marks a free slot. The size is a power of two and at least twice the entries.
std::vector<int> Slots[kSlots];
// Per column, the value index found last: a paper's records repeat its columns.
int Last[kSlots];

// Reader state that carries over from one chunk to the next.
std::string Token;              // a token cut by the end of a chunk
bool InComment;                 // skipping the rest of a comment line
int Next;                       // column of the next data token
std::array<int, kSlots> Record; // the record being read

bool IsSpace(unsigned char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

size_t Hash(std::string_view s)
{
    uint64_t h = 14695981039346656037u;
    for (unsigned char ch : s)
        h = (h ^ ch) * 1099511628211u;
    return static_cast<size_t>(h ^ (h >> 29));
}

void Enter(std::vector<int> &slots, const std::vector<std::string> &values, int v)
{
    size_t mask = slots.size() - 1;
    size_t i = Hash(values[v]) & mask;
    while (slots[i] != 0)
        i = (i + 1) & mask;
    slots[i] = v + 1;
}

void Rehash(int c, size_t size)
{
    Slots[c].assign(size, 0);
    for (int v = 0; v < nNB[c]; v++)
        Enter(Slots[c], NB[c], v);
}

int Find(int c, std::string_view token)
{
    const std::vector<int> &slots = Slots[c];
    size_t mask = slots.size() - 1;
    for (size_t i = Hash(token) & mask; slots[i] != 0; i = (i + 1) & mask)
        if (NB[c][slots[i] - 1] == token)
            return slots[i] - 1;
    return -1;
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
    if (NB[c][Last[c]] == token)
        return Last[c];
    int v = Find(c, token);
    if (v < 0) {
        v = nNB[c]++;
        NB[c].emplace_back(token);
        if (Slots[c].size() < 2 * static_cast<size_t>(nNB[c]))
            Rehash(c, 2 * Slots[c].size());
        else
            Enter(Slots[c], NB[c], v);
    }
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

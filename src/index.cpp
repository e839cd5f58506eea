// The column hash index: hashing, probing and growth of the index of a table of values.
#include "index.h"

#include "memory.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "a word loaded from a token must hold its first byte lowest, as WordAt builds it");

namespace {

// Columns with fewer slots than this stay in the cache anyway.
constexpr size_t kLargeColumn = 1 << 14;
constexpr size_t kFirstSlots = 8;

uint64_t Load(const char *p)
{
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

uint64_t Mix(uint64_t h, uint64_t word)
{
    h = (h ^ word) * 0xFF51AFD7ED558CCDu;
    return h ^ (h >> 32);
}

// The low n bytes of a word, n from 0 to 8.
uint64_t Low(uint64_t word, size_t n)
{
    return n >= 8 ? word : word & ((uint64_t{1} << (8 * n)) - 1);
}

// Up to 8 bytes of s from i on, zero beyond its end.
uint64_t WordAt(std::string_view s, size_t i)
{
    uint64_t word = 0;
    for (size_t k = i; k < s.size() && k < i + 8; k++)
        word |= static_cast<uint64_t>(static_cast<unsigned char>(s[k])) << (8 * (k - i));
    return word;
}

// The hash of a string read a word at a time by word(i), which gives up to 8 bytes from i
// on, zero beyond the end.
template <typename Word> uint64_t HashWords(size_t n, Word word)
{
    uint64_t h = Mix(Mix(0x9E3779B97F4A7C15u ^ n, word(0)), word(8));
    for (size_t i = 16; i < n; i += 8)
        h = Mix(h, word(i));
    return h ^ (h >> 29);
}

uint32_t Tag(uint64_t hash)
{
    return static_cast<uint32_t>(hash);
}

// Value v and the token, which is followed by kTokenPadding readable bytes.
bool Same(const ColumnValues &values, int v, std::string_view token)
{
    const Value &value = values.all[v];
    size_t n = token.size();
    if (value.size != n)
        return false;
    if (n > kTokenPadding)
        return values.longer[value.head[0]] == token;
    const char *p = token.data();
    return Low(Load(p), n) == value.head[0] && (n <= 8 || Low(Load(p + 8), n - 8) == value.head[1]);
}

void Enter(std::vector<Slot> &slots, Slot slot)
{
    size_t mask = slots.size() - 1;
    size_t i = slot.tag & mask;
    while (slots[i].value != 0)
        i = (i + 1) & mask;
    slots[i] = slot;
}

std::vector<Slot> FreeSlots(size_t n)
{
    std::vector<Slot> slots;
    ReserveLarge(slots, n);
    slots.assign(n, Slot{0, 0});
    return slots;
}

// Taking the old slots in order, the new table is written almost in order too.
void Grow(std::vector<Slot> &old)
{
    std::vector<Slot> slots = FreeSlots(2 * old.size());
    for (Slot slot : old)
        if (slot.value != 0)
            Enter(slots, slot);
    old.swap(slots);
}

size_t SlotOf(const ValueIndex &index, uint64_t hash)
{
    return hash & (index.slots.size() - 1);
}

} // namespace

size_t CountOf(const ColumnValues &values)
{
    return values.all.size();
}

std::string_view ValueOf(const ColumnValues &values, size_t v)
{
    const Value &value = values.all[v];
    if (value.size > kTokenPadding)
        return values.longer[value.head[0]];
    return std::string_view(reinterpret_cast<const char *>(value.head), value.size);
}

void Append(ColumnValues &values, std::string_view value)
{
    Value entry{value.size(), {0, 0}};
    if (value.size() > kTokenPadding) {
        entry.head[0] = values.longer.size();
        values.longer.emplace_back(value);
    } else
        memcpy(entry.head, value.data(), value.size());
    RoomFor(values.all, 1);
    values.all.push_back(entry);
}

bool SameValue(const ColumnValues &a, size_t u, const ColumnValues &b, size_t v)
{
    const Value &x = a.all[u];
    const Value &y = b.all[v];
    if (x.size != y.size)
        return false;
    if (x.size > kTokenPadding)
        return a.longer[x.head[0]] == b.longer[y.head[0]];
    return x.head[0] == y.head[0] && x.head[1] == y.head[1];
}

uint64_t Hash(std::string_view s)
{
    return HashWords(s.size(), [s](size_t i) { return WordAt(s, i); });
}

uint64_t HashPadded(const char *p, size_t n)
{
    return HashWords(n, [p, n](size_t i) { return i < n ? Low(Load(p + i), n - i) : 0; });
}

void BuildIndex(ValueIndex &index, const ColumnValues &values)
{
    size_t n = kFirstSlots;
    while (n < 2 * CountOf(values))
        n *= 2;
    index.slots = FreeSlots(n);
    for (size_t v = 0; v < CountOf(values); v++)
        Enter(index.slots, Slot{Tag(Hash(ValueOf(values, v))), static_cast<int>(v + 1)});
}

int Intern(ValueIndex &index, ColumnValues &values, std::string_view token, uint64_t hash)
{
    std::vector<Slot> &slots = index.slots;
    size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    for (; slots[i].value != 0; i = (i + 1) & mask) {
        int v = slots[i].value - 1;
        if (slots[i].tag == Tag(hash) && Same(values, v, token))
            return v;
    }
    int v = static_cast<int>(CountOf(values));
    Append(values, token);
    slots[i] = Slot{Tag(hash), v + 1};
    if (slots.size() < 2 * CountOf(values))
        Grow(slots);
    return v;
}

bool FetchWorthwhile(const ValueIndex &index)
{
    return index.slots.size() >= kLargeColumn;
}

void FetchSlot(const ValueIndex &index, uint64_t hash)
{
    __builtin_prefetch(&index.slots[SlotOf(index, hash)]);
}

void FetchValue(const ValueIndex &index, const ColumnValues &values, uint64_t hash)
{
    int v = index.slots[SlotOf(index, hash)].value;
    if (v != 0)
        __builtin_prefetch(&values.all[v - 1]);
}

// The column hash index: hashing, probing and growth of the index of a table of values.
#include "index.h"

#include <cstring>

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

uint64_t HashOf(const Pending &p)
{
    std::string_view s = p.token;
    uint64_t h = Mix(Mix(0x9E3779B97F4A7C15u ^ s.size(), p.head[0]), p.head[1]);
    size_t i = 16;
    for (; i + 8 <= s.size(); i += 8)
        h = Mix(h, Load(s.data() + i));
    if (i < s.size())
        h = Mix(h, WordAt(s, i));
    return h ^ (h >> 29);
}

uint32_t Tag(uint64_t hash)
{
    return static_cast<uint32_t>(hash);
}

bool Same(const std::string &value, std::string_view token)
{
    return value.size() == token.size() && memcmp(value.data(), token.data(), token.size()) == 0;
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
void Grow(std::vector<Slot> &old)
{
    std::vector<Slot> slots(2 * old.size(), Slot{0, 0});
    for (Slot slot : old)
        if (slot.value != 0)
            Enter(slots, slot);
    old.swap(slots);
}

// Kept out of line, so that the common case, the value found last, stays small.
[[gnu::noinline]] int Lookup(ValueIndex &index, std::vector<std::string> &values,
                             std::string_view token, uint64_t h)
{
    std::vector<Slot> &slots = index.slots;
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].value != 0; i = (i + 1) & mask) {
        int v = slots[i].value - 1;
        if (slots[i].tag == Tag(h) && Same(values[v], token))
            return v;
    }
    int v = static_cast<int>(values.size());
    values.emplace_back(token);
    slots[i] = Slot{Tag(h), v + 1};
    if (slots.size() < 2 * values.size())
        Grow(slots);
    return v;
}

} // namespace

Pending PendingOf(std::string_view token, int column)
{
    return Pending{token, {WordAt(token, 0), WordAt(token, 8)}, column, false, 0};
}

Pending PaddedPending(const char *p, size_t n, int column)
{
    uint64_t second = n > 8 ? Low(Load(p + 8), n - 8) : 0;
    return Pending{std::string_view(p, n), {Low(Load(p), n), second}, column, false, 0};
}

uint64_t Hash(std::string_view s)
{
    return HashOf(PendingOf(s, 0));
}

void BuildIndex(ValueIndex &index, const std::vector<std::string> &values)
{
    index.slots.assign(kFirstSlots, Slot{0, 0});
    while (index.slots.size() < 2 * values.size())
        index.slots.resize(2 * index.slots.size());
    for (size_t v = 0; v < values.size(); v++)
        Enter(index.slots, Slot{Tag(Hash(values[v])), static_cast<int>(v + 1)});
    Pending first = PendingOf(values[0], 0);
    index.last = 0;
    index.lastSize = values[0].size();
    index.lastHead[0] = first.head[0];
    index.lastHead[1] = first.head[1];
}

int Intern(ValueIndex &index, std::vector<std::string> &values, Pending &p)
{
    size_t n = p.token.size();
    if (n == index.lastSize && p.head[0] == index.lastHead[0] && p.head[1] == index.lastHead[1] &&
        (n <= 16 || memcmp(values[index.last].data() + 16, p.token.data() + 16, n - 16) == 0))
        return index.last;
    index.last = Lookup(index, values, p.token, p.hashed ? p.hash : HashOf(p));
    index.lastSize = n;
    index.lastHead[0] = p.head[0];
    index.lastHead[1] = p.head[1];
    return index.last;
}

void FetchSlot(const ValueIndex &index, const std::vector<std::string> &, Pending &p)
{
    if (index.slots.size() < kLargeColumn)
        return;
    p.hash = HashOf(p);
    p.hashed = true;
    __builtin_prefetch(&index.slots[p.hash & (index.slots.size() - 1)]);
}

void FetchValue(const ValueIndex &index, const std::vector<std::string> &values, Pending &p)
{
    if (!p.hashed)
        return;
    int v = index.slots[p.hash & (index.slots.size() - 1)].value;
    if (v != 0)
        __builtin_prefetch(&values[v - 1]);
}

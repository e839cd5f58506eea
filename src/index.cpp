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

uint64_t Hash(std::string_view s)
{
    uint64_t h = 0x9E3779B97F4A7C15u ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8)
        h = Mix(h, Load(s.data() + i));
    if (i < s.size()) {
        uint64_t rest = 0;
        memcpy(&rest, s.data() + i, s.size() - i);
        h = Mix(h, rest);
    }
    return h ^ (h >> 29);
}

void BuildIndex(ValueIndex &index, const std::vector<std::string> &values)
{
    index.slots.assign(kFirstSlots, Slot{0, 0});
    while (index.slots.size() < 2 * values.size())
        index.slots.resize(2 * index.slots.size());
    for (size_t v = 0; v < values.size(); v++)
        Enter(index.slots, Slot{Tag(Hash(values[v])), static_cast<int>(v + 1)});
    index.last = 0;
}

int Intern(ValueIndex &index, std::vector<std::string> &values, Pending &p)
{
    if (Same(values[index.last], p.token))
        return index.last;
    uint64_t h = p.hashed ? p.hash : Hash(p.token);
    return index.last = Lookup(index, values, p.token, h);
}

void FetchSlot(const ValueIndex &index, const std::vector<std::string> &, Pending &p)
{
    if (index.slots.size() < kLargeColumn)
        return;
    p.hash = Hash(p.token);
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

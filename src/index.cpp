// The column hash index: keys, hashing, probing and growth of a table of values.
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

// The low n bytes of a word, n from 0 to 8.
uint64_t Low(uint64_t word, size_t n)
{
    return n >= 8 ? word : word & ((uint64_t{1} << (8 * n)) - 1);
}

// Whether value v is the token with this key.
bool Same(const ValueIndex &index, const std::vector<std::string> &values, int v, const Key &key,
          std::string_view token)
{
    const Key &a = index.keys[v];
    return a.size == key.size && a.head[0] == key.head[0] && a.head[1] == key.head[1] &&
           (a.size <= 16 || memcmp(values[v].data() + 16, token.data() + 16, a.size - 16) == 0);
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
void Grow(std::vector<Slot> &old)
{
    std::vector<Slot> slots(2 * old.size(), Slot{0, 0});
    for (Slot slot : old)
        if (slot.value != 0)
            Enter(slots, slot);
    old.swap(slots);
}

// Kept out of line, so that the common case, the value found last, stays small. A new
// token is stored by make(), which either copies or moves it.
template <typename Make>
[[gnu::noinline]] int Lookup(ValueIndex &index, std::vector<std::string> &values,
                             std::string_view token, const Key &key, uint64_t h, Make make)
{
    std::vector<Slot> &slots = index.slots;
    size_t mask = slots.size() - 1;
    size_t i = h & mask;
    for (; slots[i].value != 0; i = (i + 1) & mask) {
        int v = slots[i].value - 1;
        if (slots[i].tag == Tag(h) && Same(index, values, v, key, token))
            return v;
    }
    int v = static_cast<int>(values.size());
    make();
    index.keys.push_back(key);
    slots[i] = Slot{Tag(h), v + 1};
    if (slots.size() < 2 * values.size())
        Grow(slots);
    return v;
}

} // namespace

Key KeyOf(std::string_view s)
{
    Key key{{0, 0}, s.size()};
    for (size_t i = 0; i < s.size() && i < 16; i++)
        key.head[i / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(s[i])) << (8 * (i % 8));
    return key;
}

Key PaddedKey(const char *p, size_t n)
{
    return Key{{Low(Load(p), n), n > 8 ? Low(Load(p + 8), n - 8) : 0}, n};
}

void BuildIndex(ValueIndex &index, const std::vector<std::string> &values)
{
    index.keys.clear();
    index.slots.assign(kFirstSlots, Slot{0, 0});
    while (index.slots.size() < 2 * values.size())
        index.slots.resize(2 * index.slots.size());
    for (size_t v = 0; v < values.size(); v++) {
        index.keys.push_back(KeyOf(values[v]));
        Enter(index.slots, Slot{Tag(Hash(index.keys[v], values[v])), static_cast<int>(v + 1)});
    }
    index.last = 0;
}

int Intern(ValueIndex &index, std::vector<std::string> &values, Pending &p)
{
    if (Same(index, values, index.last, p.key, p.token))
        return index.last;
    uint64_t h = p.hashed ? p.hash : Hash(p.key, p.token);
    return index.last =
               Lookup(index, values, p.token, p.key, h, [&] { values.emplace_back(p.token); });
}

int Adopt(ValueIndex &index, std::vector<std::string> &values, std::string &value)
{
    Key key = KeyOf(value);
    return Lookup(index, values, value, key, Hash(key, value),
                  [&] { values.push_back(std::move(value)); });
}

void FetchSlot(const ValueIndex &index, Pending &p)
{
    if (index.slots.size() < kLargeColumn)
        return;
    p.hash = Hash(p.key, p.token);
    p.hashed = true;
    __builtin_prefetch(&index.slots[p.hash & (index.slots.size() - 1)]);
}

void FetchKey(const ValueIndex &index, const Pending &p)
{
    if (!p.hashed)
        return;
    int v = index.slots[p.hash & (index.slots.size() - 1)].value;
    if (v != 0)
        __builtin_prefetch(&index.keys[v - 1]);
}

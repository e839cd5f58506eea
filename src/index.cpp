// The hash of a column's values, a word at a time.
#include "index.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "a word loaded from a token must hold its first byte lowest, as WordAt builds it");

namespace {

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

} // namespace

uint64_t Hash(std::string_view s)
{
    return HashWords(s.size(), [s](size_t i) { return WordAt(s, i); });
}

uint64_t HashPadded(const char *p, size_t n)
{
    return HashWords(n, [p, n](size_t i) { return i < n ? Low(Load(p + i), n - i) : 0; });
}

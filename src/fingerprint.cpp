// The fingerprint of a range of a file's bytes.
#include "fingerprint.h"

#include <cstring>

namespace {

// Adds up a range's bytes as eight-byte words aligned to the file's offsets, plain and weighted by
// place, and again with each word's bytes reversed. A word cut between two ranges is added as two
// parts in separate lanes, which sum to the whole. So ranges may be cut anywhere, and Combined may
// join their fingerprints in any order.
constexpr uint64_t kWordBytes = 8;

void AddWord(Fingerprint &f, uint64_t place, uint64_t word)
{
    uint64_t reversed = __builtin_bswap64(word);
    f.words += word;
    // With + 1 the word at place 0 counts here too.
    f.placed += word * (place + 1);
    f.reversed += reversed;
    f.reversedPlaced += reversed * (place + 1);
}

// The bytes of a part of one word, from byte first of it on, in their lanes, the rest 0.
uint64_t PartOf(const char *p, size_t first, size_t n)
{
    uint64_t word = 0;
    for (size_t i = 0; i < n; i++)
        word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * (first + i));
    return word;
}

} // namespace

void AddBytes(Fingerprint &f, uint64_t offset, const char *p, size_t n)
{
    size_t lead = static_cast<size_t>(offset % kWordBytes);
    // At offset 13 with n = 10, lead is 5: three bytes end word 1, and the other seven are the
    // tail, in word 2.
    if (lead != 0) {
        size_t part = n < kWordBytes - lead ? n : kWordBytes - lead;
        AddWord(f, offset / kWordBytes, PartOf(p, lead, part));
        offset += part;
        p += part;
        n -= part;
    }
    uint64_t place = offset / kWordBytes;
    for (; n >= kWordBytes; n -= kWordBytes, p += kWordBytes, place++) {
        uint64_t word;
        // On a little-endian machine this gives the same lanes as PartOf; p need not be aligned.
        memcpy(&word, p, kWordBytes);
        AddWord(f, place, word);
    }
    if (n > 0)
        AddWord(f, place, PartOf(p, 0, n));
}

Fingerprint Combined(const Fingerprint &a, const Fingerprint &b)
{
    return Fingerprint{a.words + b.words, a.placed + b.placed, a.reversed + b.reversed,
                       a.reversedPlaced + b.reversedPlaced};
}

bool operator==(const Fingerprint &a, const Fingerprint &b)
{
    return a.words == b.words && a.placed == b.placed && a.reversed == b.reversed &&
           a.reversedPlaced == b.reversedPlaced;
}

bool operator!=(const Fingerprint &a, const Fingerprint &b)
{
    return !(a == b);
}

// The fingerprint of the bytes that a reading read, by xxHash's XXH3.
#include "fingerprint.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

void AddBytes(Fingerprint &f, const char *p, size_t n)
{
    f.hash = XXH3_64bits_withSeed(p, n, f.hash);
    f.bytes += n;
}

uint64_t OrderedPrint(const std::vector<Fingerprint> &prints)
{
    // Each piece's hash and length, in order: the split points count as much as the bytes.
    std::vector<uint64_t> words;
    for (const Fingerprint &f : prints) {
        words.push_back(f.hash);
        words.push_back(f.bytes);
    }
    return XXH3_64bits(words.data(), words.size() * sizeof(uint64_t));
}

// A fingerprint of a range of a file's bytes, which its pieces, however split, add up to: the
// checks tell by it that they read the bytes that the reader read.
#ifndef TALLIVOX_FINGERPRINT_H
#define TALLIVOX_FINGERPRINT_H

#include <cstddef>
#include <cstdint>

// Sums over the file's 8-byte words, each by its place: a word of a range's edge holds only
// the range's bytes, so that the words of two pieces that share one add up to it. A changed
// byte changes a sum; bytes that trade places change those weighted by place, and the sums
// of the words with their bytes reversed catch a change in a word's high bytes, which a
// product keeps only in its high bits.
struct Fingerprint {
    uint64_t words = 0;
    uint64_t placed = 0;
    uint64_t reversed = 0;
    uint64_t reversedPlaced = 0;
};

// The bytes that a reading read, from begin to end, and their fingerprint.
struct ReadBytes {
    uint64_t begin = 0;
    uint64_t end = 0;
    Fingerprint print;
};

// Adds the n bytes at p, which lie at offset in the file.
void AddBytes(Fingerprint &f, uint64_t offset, const char *p, size_t n);
// The fingerprint of two ranges together.
Fingerprint Combined(const Fingerprint &a, const Fingerprint &b);
bool operator==(const Fingerprint &a, const Fingerprint &b);
bool operator!=(const Fingerprint &a, const Fingerprint &b);

#endif

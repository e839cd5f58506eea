// A fingerprint of the bytes that a reading read, piece by piece: the checks tell by it that
// they read the bytes that the reader read, in the same order and the same pieces.
#ifndef TALLIVOX_FINGERPRINT_H
#define TALLIVOX_FINGERPRINT_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The hash of one piece's bytes, XXH3 over each part of it as it is read, each part's hash
// seeded by the one before, and the bytes hashed. The parts are a piece's chunks, which its
// reads take from its begin on, so that a piece read again hashes the same.
struct Fingerprint {
    uint64_t hash = 0;
    uint64_t bytes = 0;
};

// A piece's bytes, begin included and end not, and their fingerprint.
struct HashedPiece {
    uint64_t begin;
    uint64_t end;
    Fingerprint print;
};

// The bytes that a reading read, from begin to end, its pieces in order, and the hash of their
// fingerprints in that order.
struct ReadBytes {
    uint64_t begin = 0;
    uint64_t end = 0;
    std::vector<HashedPiece> pieces;
    uint64_t print = 0;
};

// Adds the next n bytes of the piece, at p.
void AddBytes(Fingerprint &f, const char *p, size_t n);
// The hash of the fingerprints of pieces, in their order.
uint64_t OrderedPrint(const std::vector<Fingerprint> &prints);

#endif

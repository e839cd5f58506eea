// Interning in partitions of the hash space: the pieces' tokens made into the column tables
// with no piece holding tables of its own to reconcile.
#ifndef TALLIVOX_PARTITION_H
#define TALLIVOX_PARTITION_H

#include "tables.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a scanner keeps in a record cell for a token until the cells are resolved: the
// token's place among the tokens of its column in its piece that the piece passed on. The
// handles of a column stay below INT_MAX, or interning refuses them, so that a cell holds any.
using Handle = uint32_t;

// A token passed on to be interned: up to 16 bytes whole, a longer one by its place in the
// piece's own bytes; its place in its column; and its column, size and hash bits.
struct Entry {
    uint64_t words[2];
    uint32_t ordinal;
    uint32_t meta;
};

// The recent values of one column of a piece, so that a value seen again in the piece is
// passed on once; a table small enough to stay in the cache.
struct Recent {
    uint64_t words[2];
    uint32_t size;
    Handle handle;
};

// How a data base is cut up: into pieces of about pieceBytes, whose tokens go into 2 to the
// power of bits partitions past a table of recentSlots values per column, a power of two.
struct PartitionLayout {
    uint64_t pieceBytes;
    int bits;
    uint32_t recentSlots;
};

// One piece's tokens, filled on its own thread by its scanner.
struct PieceTokens {
    // By partition, in the order the scanner passed them on: how many are in the piece's
    // room in the partition's block, and those beyond it.
    std::vector<uint32_t> used;
    std::vector<std::vector<Entry>> spill;
    // The bytes of the tokens longer than 16.
    std::string longer;
    uint64_t passed[IDBread];
    // Each column's last token, which records of one paper repeat, known without a hash.
    Recent last[IDBread];
    std::unique_ptr<Recent[]> recent;
};

// The tokens of all pieces, and after InternPartitions the value index of each handle.
struct Partitioned {
    PartitionLayout layout;
    // Per partition, room for the entries of each piece in turn, room of them from k * room
    // on for piece k: one block, which goes back to the system once the partition is
    // interned, untouched beyond what the pieces use.
    std::vector<std::unique_ptr<Entry[]>> blocks;
    size_t room;
    std::vector<PieceTokens> pieces;
    // Per column, where each piece's handles begin among those of the column, the seeds first.
    std::vector<uint32_t> base[IDBread];
    // Per column and handle of any piece, from base on: the value index.
    std::vector<uint32_t> index[IDBread];
};

// The layout for a data base of this size read on this many threads: a piece per thread, and
// enough partitions that each one's table of values stays in the cache.
PartitionLayout PartitionLayoutFor(uint64_t bytes, int threads);
// Empties the set for this many pieces.
void StartPieces(Partitioned &set, size_t pieces, const PartitionLayout &layout);
// The handle of the n bytes at p, followed by kTokenPadding readable bytes, as a token of
// column c of piece k. The bytes are copied, so that they need not stay.
Handle AddToken(Partitioned &set, size_t k, int c, const char *p, size_t n);
// Interns the tokens of all pieces into db's column tables, which hold their seeds alone, on
// up to threads threads: each value's index is its rank by first appearance, the pieces taken
// in order. Frees the tokens; returns 0, ENOMEM, or EOVERFLOW where a column has INT_MAX
// handles.
int InternPartitions(Partitioned &set, DataBase &db, int threads);
// The value index of a handle of column c of piece k.
inline int IndexOf(const Partitioned &set, size_t k, int c, Handle h)
{
    return static_cast<int>(set.index[c][set.base[c][k] + h]);
}
// Turns the handles of piece k in n records into value indices.
void ResolveRows(const Partitioned &set, size_t k, Record *rows, size_t n);

#endif

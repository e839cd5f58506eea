// The hash index of one column's values: find-or-create interning by exact bytes.
#ifndef TALLIVOX_INDEX_H
#define TALLIVOX_INDEX_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A slot holds a value index plus one, 0 marking a free slot, and the low 32 bits of the
// value's hash: they place the value, so that the table grows without hashing anew, and
// most probes that miss touch no string.
struct Slot {
    uint32_t tag;
    int32_t value;
};

// The index of a table of values kept apart (NB, or a piece's own tables): an open-addressing
// table whose size is a power of two and at least twice the entries, and the value found
// last, since a paper's records repeat its columns, with its length and first 16 bytes, zero
// beyond its end, which tell most tokens apart from it without a look at the strings.
struct ValueIndex {
    std::vector<Slot> slots;
    int last;
    size_t lastSize;
    uint64_t lastHead[2];
};

// A token on its way to its column's index, with its first 16 bytes, zero beyond its end, for
// hashing; the hash is taken early for large columns, so that their slots can be fetched
// from memory before the token's turn.
struct Pending {
    std::string_view token;
    uint64_t head[2];
    int column;
    bool hashed;
    uint64_t hash;
};

Pending PendingOf(std::string_view token, int column);
// The same for a token from which 16 bytes can be read, whatever its length.
Pending PaddedPending(const char *p, size_t n, int column);
uint64_t Hash(std::string_view s);
// Makes the index of values as they stand.
void BuildIndex(ValueIndex &index, const std::vector<std::string> &values);
// The index of the token in values, appending it if it is new.
int Intern(ValueIndex &index, std::vector<std::string> &values, Pending &p);
// Fetch ahead of Intern: first the slot of a pending token, then the value that it names.
void FetchSlot(const ValueIndex &index, const std::vector<std::string> &values, Pending &p);
void FetchValue(const ValueIndex &index, const std::vector<std::string> &values, Pending &p);

#endif

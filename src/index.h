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

// The bytes that a token can be read in: the token and then at least kTokenPadding more.
constexpr size_t kTokenPadding = 16;

// A value of up to kTokenPadding bytes is held whole: its size and its bytes, zero beyond its
// end, so that a lookup compares it in a few words without a look elsewhere. A longer one
// holds its place among the longer values.
struct Value {
    uint64_t size;
    uint64_t head[2];
};

// The distinct values of one column of a piece, in order of first appearance. Smaller than
// as many strings, which matters while every piece holds its own.
struct ColumnValues {
    std::vector<Value> all;
    std::vector<std::string> longer;
};

size_t CountOf(const ColumnValues &values);
std::string_view ValueOf(const ColumnValues &values, size_t v);
void Append(ColumnValues &values, std::string_view value);
// Whether value u of a and value v of b are the same.
bool SameValue(const ColumnValues &a, size_t u, const ColumnValues &b, size_t v);

// The index of a table of values kept apart: an open-addressing table whose size is a power
// of two and at least twice the entries.
struct ValueIndex {
    std::vector<Slot> slots;
};

uint64_t Hash(std::string_view s);
// The same hash of the n bytes at p, which are followed by kTokenPadding readable bytes.
uint64_t HashPadded(const char *p, size_t n);
// Makes the index of values as they stand.
void BuildIndex(ValueIndex &index, const ColumnValues &values);
// The index in values of the token, which is followed by kTokenPadding readable bytes and
// whose hash is given, appending it if it is new.
int Intern(ValueIndex &index, ColumnValues &values, std::string_view token, uint64_t hash);
// Whether the index is too large to stay in the cache, so that its lookups are worth
// fetching ahead: first the slot of a hash, then, once that is there, the value it names.
bool FetchWorthwhile(const ValueIndex &index);
void FetchSlot(const ValueIndex &index, uint64_t hash);
void FetchValue(const ValueIndex &index, const ColumnValues &values, uint64_t hash);

#endif

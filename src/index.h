// The hash of a column's values, by which their tokens are interned.
#ifndef TALLIVOX_INDEX_H
#define TALLIVOX_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bytes that a token can be read in: the token and then at least kTokenPadding more.
constexpr size_t kTokenPadding = 16;

uint64_t Hash(std::string_view s);
// The same hash of the n bytes at p, which are followed by kTokenPadding readable bytes.
uint64_t HashPadded(const char *p, size_t n);

#endif

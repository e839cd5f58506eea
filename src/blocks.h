// Sixteen bytes of the input tested at once, for the scans of its tokens and of its lines.
#ifndef TALLIVOX_BLOCKS_H
#define TALLIVOX_BLOCKS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

// The bytes that a scan tests at once.
constexpr size_t kBlockBytes = 16;

// The bytes of a block that pass a test, one bit each, the first byte's lowest.
using Mask = unsigned;

// Blocks of 16 bytes are tested at once with SSE2, which every x86-64 processor has.
struct Block {
    Mask space; // the whitespace of the "%s" conversion: blank, and tab to carriage return
    Mask end;   // line ends
    Mask marks; // comment marks
};

inline Block Classify(const char *p)
{
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i tab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    // Tab, line feed, vertical tab, form feed and carriage return are 9 to 13.
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(tab, _mm_set1_epi8(4)), tab);
    __m128i space = _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
    __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('%')),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')));
    return Block{static_cast<Mask>(_mm_movemask_epi8(space)),
                 static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))),
                 static_cast<Mask>(_mm_movemask_epi8(marks))};
}

// The bits set, without a popcount instruction, which a build for any x86-64 lacks.
constexpr std::array<unsigned char, 256> kBitsOf = [] {
    std::array<unsigned char, 256> bits{};
    for (int i = 1; i < 256; i++)
        bits[i] = static_cast<unsigned char>((i & 1) + bits[i >> 1]);
    return bits;
}();

inline int64_t Ones(Mask m)
{
    return kBitsOf[m & 0xFF] + kBitsOf[m >> 8];
}

// The bytes of a block that begin a token: no space, after a space, or after a space before
// the block where before is 1.
inline Mask Starts(Mask space, Mask before)
{
    return ~space & (space << 1 | before) & 0xFFFF;
}

#endif

// The characters of text as a column of the report or a terminal counts them: a well-formed
// UTF-8 sequence is one character, and so is every byte that is not part of one; and those
// that a terminal is shown escaped.
#ifndef TALLIVOX_CHARACTERS_H
#define TALLIVOX_CHARACTERS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The bytes of the well-formed UTF-8 sequence that starts at text[i], 0 where none does: no
// overlong form, no surrogate, nothing above U+10FFFF.
inline size_t SequenceBytes(std::string_view text, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    auto follows = [&](size_t k, unsigned char low, unsigned char high) {
        return i + k < text.size() && at(k) >= low && at(k) <= high;
    };
    unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(1, low, high) && follows(2, 0x80, 0xBF) && follows(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Unicode's Bidi_Control characters: the Arabic letter mark, the left-to-right and
// right-to-left marks, the embeddings and overrides with their pop, and the isolates with
// theirs. Each changes the order in which a terminal or a browser shows the text around it.
inline bool BidiControl(uint32_t cp)
{
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

// Whether a character, a well-formed UTF-8 sequence or a byte alone, is shown to a terminal
// as \xHH: control characters, C1 ones in UTF-8 and as raw bytes included, the bidirectional
// controls, and the backslash, which begins the escape. No character of four bytes is either.
inline bool ShownEscaped(std::string_view character)
{
    auto byte = [&](size_t k) {
        return static_cast<uint32_t>(static_cast<unsigned char>(character[k]));
    };
    if (character.size() == 1)
        return byte(0) < 0x20 || (byte(0) >= 0x7F && byte(0) < 0xA0) || byte(0) == '\\';
    if (character.size() == 2) {
        uint32_t cp = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        return cp < 0xA0 || BidiControl(cp);
    }
    return character.size() == 3 &&
           BidiControl((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
}

// Appends a character as a terminal is shown it: as ShownEscaped tells, \xHH for each of its
// bytes, or as it is.
inline void AppendShown(std::string &text, std::string_view character)
{
    static const char digits[] = "0123456789ABCDEF";
    if (!ShownEscaped(character)) {
        text += character;
        return;
    }
    for (char c : character) {
        auto byte = static_cast<unsigned char>(c);
        text += "\\x";
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
}

// The high bit of each byte of a word, set in no byte of ASCII.
constexpr uint64_t kHighBits = 0x8080808080808080;

// Whether text is all ASCII, read eight bytes at a time, the last eight overlapping.
inline bool Ascii(std::string_view text)
{
    const char *p = text.data();
    size_t n = text.size();
    uint64_t bits = 0;
    if (n < 8) {
        for (size_t i = 0; i < n; i++)
            bits |= static_cast<unsigned char>(p[i]);
        return (bits & 0x80) == 0;
    }
    uint64_t word;
    for (size_t i = 0; i + 8 < n; i += 8) {
        memcpy(&word, p + i, 8);
        bits |= word;
    }
    memcpy(&word, p + n - 8, 8);
    return ((bits | word) & kHighBits) == 0;
}

// The characters of text; ASCII, the common text, is counted by its bytes.
inline size_t Characters(std::string_view text)
{
    if (Ascii(text))
        return text.size();
    size_t n = 0;
    for (size_t i = 0; i < text.size(); n++) {
        size_t bytes = SequenceBytes(text, i);
        i += bytes != 0 ? bytes : 1;
    }
    return n;
}

#endif

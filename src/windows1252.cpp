// Text that a spreadsheet wrote in Windows-1252, told from UTF-8 and read as UTF-8.
#include "windows1252.h"

#include "characters.h"

#include <cstdint>
#include <cstring>

namespace {

// The characters of the bytes 0x80 to 0x9F; the others are those of their values.
constexpr uint16_t kHighCharacters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string &out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

size_t FirstNotUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        // ASCII, the common text, eight bytes at a time.
        uint64_t word;
        if (i + 8 <= text.size()) {
            memcpy(&word, text.data() + i, 8);
            if ((word & kHighBits) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            i++;
            continue;
        }
        size_t bytes = SequenceBytes(text, i);
        if (bytes == 0)
            return i;
        i += bytes;
    }
    return i;
}

std::string FromWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char ch : text) {
        unsigned byte = static_cast<unsigned char>(ch);
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighCharacters[byte - 0x80] : byte);
    }
    return out;
}

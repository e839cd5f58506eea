// A value in quotes as the findings and notes show it.
#include "quoted.h"

#include "characters.h"

#include <algorithm>

namespace {

// A quoted value shows at most about this many bytes; a value can be a megabyte long.
constexpr size_t kQuotedBytes = 40;
// The most bytes of a character that is not cut.
constexpr size_t kCharacterBytes = 4;
constexpr std::string_view kEllipsis = "...";

} // namespace

std::string QuotedValue(std::string_view value)
{
    std::string text = "'";
    for (size_t i = 0; i < value.size();) {
        unsigned char ch = static_cast<unsigned char>(value[i]);
        bool inside = (ch & 0xC0) == 0x80;
        if (i >= kQuotedBytes + kCharacterBytes || (i >= kQuotedBytes && !inside)) {
            text += kEllipsis;
            break;
        }
        // A byte that is no part of a well-formed sequence stands alone.
        std::string_view character = value.substr(i, std::max<size_t>(SequenceBytes(value, i), 1));
        AppendShown(text, character);
        i += character.size();
    }
    return text + "'";
}

// Text from the data base or the command line made fit for the page and its charts: valid
// UTF-8 without controls or bidirectional controls, cut to a length, and escaped as HTML.
#include "escape.h"

#include "characters.h"

#include <utf8.h>

#include <cstdint>
#include <iterator>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// C0 and C1 controls and non-characters are not allowed in a page either.
bool Unfit(uint32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
           (cp & 0xFFFE) == 0xFFFE;
}

} // namespace

std::string Clean(std::string_view text, size_t chars)
{
    if (chars != std::string_view::npos && text.size() / 4 > chars + 1)
        text = text.substr(0, 4 * (chars + 1));
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::string clean;
    size_t n = 0;
    for (auto it = valid.begin(); it != valid.end(); n++) {
        auto start = it;
        uint32_t cp = utf8::unchecked::next(it);
        if (n + 1 == chars && it != valid.end())
            return clean.append(kEllipsis);
        // A bidirectional control would reorder the page's own text around the value.
        if (Unfit(cp) || BidiControl(cp))
            clean.append(kReplacement);
        else
            clean.append(start, it);
    }
    return clean;
}

std::string Html(std::string_view clean)
{
    std::string html;
    for (char c : clean) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

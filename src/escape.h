// Text from the data base or the command line made fit for the page and its charts.
#ifndef TALLIVOX_ESCAPE_H
#define TALLIVOX_ESCAPE_H

#include <cstddef>
#include <string>
#include <string_view>

// Text from the data base or the command line as valid UTF-8 that a page may hold, U+FFFD in
// place of each invalid sequence and unfit character; at most chars characters, the last of
// a longer text becoming an ellipsis. Only the bytes that can make those characters are read.
std::string Clean(std::string_view text, size_t chars = std::string_view::npos);
// Clean text as HTML.
std::string Html(std::string_view clean);

#endif

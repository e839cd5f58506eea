// A value in quotes as the findings and notes show it, fit for a terminal and cut where long.
#ifndef TALLIVOX_QUOTED_H
#define TALLIVOX_QUOTED_H

#include <string>
#include <string_view>

// Control characters, C1 ones in UTF-8 and as raw bytes included, the bidirectional controls
// that would reorder the message around them, and the backslash are written as \xHH, and a
// long value is cut, not inside a character.
std::string QuotedValue(std::string_view value);

#endif

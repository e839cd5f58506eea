// The widths of text in the charts' font, so that labels are sized from their text.
#ifndef TALLIVOX_WIDTHS_H
#define TALLIVOX_WIDTHS_H

#include <string>
#include <string_view>

// The width of valid UTF-8 text at a font size, both in the units of a chart's view box,
// never less than a browser shows it in DejaVu Sans.
int TextWidth(std::string_view text, int size);
// The text if it fits in width, else as much of its start as fits with an ellipsis after it.
std::string FitText(std::string_view text, int size, int width);

#endif

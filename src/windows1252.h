// Text that a spreadsheet wrote in Windows-1252, as Excel's plain CSV on Windows is, told from
// UTF-8 and read as UTF-8.
#ifndef TALLIVOX_WINDOWS1252_H
#define TALLIVOX_WINDOWS1252_H

#include <cstddef>
#include <string>
#include <string_view>

// The offset of the first byte of text that is no part of a well-formed UTF-8 sequence, or
// text.size() where there is none.
size_t FirstNotUtf8(std::string_view text);
// Text of Windows-1252 in UTF-8. Each byte is a character of its own, so that texts that
// differ stay different: the five bytes that Windows-1252 leaves undefined are taken as the
// control characters of their values, as Windows takes them.
std::string FromWindows1252(std::string_view text);

// The note on a file read as Windows-1252, at the line of its first byte that is not UTF-8.
constexpr const char *kConvertedNote = "first line that is not UTF-8: the file is read as "
                                       "Windows-1252 and converted to UTF-8";

#endif

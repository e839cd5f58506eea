// Tests of text made fit for a terminal and for the page: each bidirectional control escaped
// on the one and replaced on the other, the characters around them in the code kept.
#include "characters.h"
#include "escape.h"

#include <gtest/gtest.h>

namespace {

// A character in UTF-8 and as a terminal is shown it.
struct Shown {
    const char *character;
    const char *shown;
};

// Unicode's Bidi_Control characters.
const Shown kBidiControls[] = {
    {"\u061C", "\\xD8\\x9C"},      {"\u200E", "\\xE2\\x80\\x8E"}, {"\u200F", "\\xE2\\x80\\x8F"},
    {"\u202A", "\\xE2\\x80\\xAA"}, {"\u202B", "\\xE2\\x80\\xAB"}, {"\u202C", "\\xE2\\x80\\xAC"},
    {"\u202D", "\\xE2\\x80\\xAD"}, {"\u202E", "\\xE2\\x80\\xAE"}, {"\u2066", "\\xE2\\x81\\xA6"},
    {"\u2067", "\\xE2\\x81\\xA7"}, {"\u2068", "\\xE2\\x81\\xA8"}, {"\u2069", "\\xE2\\x81\\xA9"},
};

// Their neighbours, shown as they are: the Arabic semicolon and U+061D, the zero-width joiner,
// the hyphen, the narrow no-break space, U+2065, the superscript zero, and a character of four
// bytes.
const char *const kNeighbours[] = {"\u061B", "\u061D", "\u200D", "\u2010",
                                   "\u202F", "\u2065", "\u2070", "\U0001F60E"};

std::string ShownToATerminal(std::string_view character)
{
    std::string text;
    AppendShown(text, character);
    return text;
}

TEST(Escape, BidiControlsAreEscapedForATerminal)
{
    for (const Shown &c : kBidiControls)
        EXPECT_EQ(ShownToATerminal(c.character), c.shown);
    for (const char *c : kNeighbours)
        EXPECT_EQ(ShownToATerminal(c), c);
}

TEST(Escape, BidiControlsAreReplacedOnThePage)
{
    for (const Shown &c : kBidiControls)
        EXPECT_EQ(Clean(std::string("a") + c.character + "b"), "a\uFFFDb") << c.shown;
    for (const char *c : kNeighbours)
        EXPECT_EQ(Clean(std::string("a") + c + "b"), std::string("a") + c + "b");
}

} // namespace

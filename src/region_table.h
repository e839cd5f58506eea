// The table of countries with their regions, the names and codes they are known by, and the
// folds of characters that the lookup applies, which tools/regions.py prints into
// region_table.cpp.
#ifndef TALLIVOX_REGION_TABLE_H
#define TALLIVOX_REGION_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

enum RegionId {
    kNoRegion,
    kAfrica,
    kAsia,
    kEurope,
    kOceania,
    kNorthernAmerica,
    kLatinAmerica,
    kRegionIds
};

constexpr std::string_view kRegionTexts[kRegionIds] = {
    "(no region)", "Africa", "Asia", "Europe", "Oceania", "Northern America", "Latin America"};

// A country by its code: ISO 3166-1 alpha-2, CLDR's own for a territory beyond ISO, or the
// former ISO code of a territory that lists still carry.
struct CountryRegion {
    const char *code;
    RegionId region;
};

// The names and codes of the countries as the lookup compares them, each with the code of its
// country, as lines "KEY\tCODE\n" sorted by their keys' bytes; and the offsets of every 8th
// line, where the blocks of lines that the lookup scans begin.
// A character and its fold in UTF-8: a character, nothing, a blank for a break between words,
// or the word "and" between breaks. The table holds the ASCII characters first, each at its
// value, then the others whose fold is not themselves.
struct CharFold {
    char32_t from;
    char to[6];
};
constexpr char kFoldBreak = ' ';
constexpr char32_t kFoldsByValue = 0x80;
constexpr char kCountryNameEnd = '\t';
constexpr char kCountryLineEnd = '\n';

extern const CountryRegion kCountries[];
extern const size_t kCountryCount;
extern const char kCountryNames[];
extern const size_t kCountryNamesSize;
extern const uint32_t kCountryNameBlocks[];
extern const size_t kCountryNameBlockCount;
extern const CharFold kCharFolds[];
extern const size_t kCharFoldCount;

#endif

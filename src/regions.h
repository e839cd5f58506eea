// The region of a country, from the table of countries that tallivox knows or from the rows of
// regions.csv that give or override it, and which texts name the same country.
#ifndef TALLIVOX_REGIONS_H
#define TALLIVOX_REGIONS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

constexpr const char *kRegionsName = "regions.csv";
constexpr const char *kRegionsCountryColumn = "country";
constexpr const char *kRegionsRegionColumn = "region";

// A row of regions.csv: a country, the region it is given, and the line the row begins on.
struct RegionOverride {
    std::string country;
    std::string region;
    uint64_t line = 0;
};

// The regions given by regions.csv, by the country each names (see CountryIdentity).
struct Regions {
    std::unordered_map<std::string, RegionOverride> overrides;
};

// A country's region, and the line of regions.csv that gives it (0: the table's).
struct RegionFound {
    std::string_view region;
    uint64_t line = 0;
};

// The overrides of the rows, which apply to every name and code of the country each names. A
// row without a country is passed over; one without a region gives "(no region)". Of two rows
// for one country, the first counts, as of two columns of one name in a CSV.
Regions MakeRegions(const std::vector<RegionOverride> &rows);
// The region of a country text, by its names and codes in the normal form that regions.cpp
// states (case, accents, spaces of every kind, underscores, hyphens, full stops, apostrophes,
// "&", a leading "the" and a qualifier aside); "(no region)" where neither the overrides nor
// the table know it, or where two countries share the name. The view lives as long as regions.
RegionFound RegionOf(const Regions &regions, std::string_view country);
// A text in the normal form that the lookup compares, which fits any name that people write
// in more than one way, as a field's.
std::string WrittenForm(std::string_view text);
// The same text for all names and codes of one known country (its code, in capitals), else the
// text in the lookup's normal form (in lower case): two texts name the same country where these
// are equal.
std::string CountryIdentity(std::string_view country);

// A way a country is written, and the line where it is first written so.
struct Spelling {
    std::string_view text;
    uint64_t line = 0;
};
// Of the distinct country texts, each with its first line, in the order first written, those
// that name one country in more than one way, as groups in that order; the tables count each
// way apart.
std::vector<std::vector<Spelling>> CountrySpellings(const std::vector<Spelling> &countries);

#endif

// The table of countries with their regions and the names and codes they are known by, which
// tools/regions.py prints into region_table.cpp.
#ifndef TALLIVOX_REGION_TABLE_H
#define TALLIVOX_REGION_TABLE_H

#include <cstddef>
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

// A country by its code: ISO 3166-1 alpha-2, or CLDR's own for a territory beyond ISO.
struct CountryRegion {
    const char *code;
    RegionId region;
};

// A name or code of a country as the lookup compares it, and the country's entry in kCountries.
struct CountryName {
    const char *key;
    int country;
};

extern const CountryRegion kCountries[];
extern const size_t kCountryCount;
extern const CountryName kCountryNames[];
extern const size_t kCountryNameCount;

#endif

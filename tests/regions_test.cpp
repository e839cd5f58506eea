// Tests of the regions of countries: the table's names, short names and codes without regard
// to case, unknown countries and Antarctica, the overrides of regions.csv, and which texts name
// one country.
#include "region_table.h"
#include "regions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the region into a string of its own, so that EXPECT_EQ compares and prints plain text.
// With the default argument there are no overrides, and the answer comes from the built-in table
// alone.
std::string RegionText(std::string_view country, const Regions &regions = {})
{
    return std::string(RegionOf(regions, country).region);
}

struct Known {
    const char *country;
    const char *region;
};

// Names, short and alternative names, codes, each continent and both halves of the Americas.
const Known kKnown[] = {
    {"United States", "Northern America"},
    {"United States of America", "Northern America"},
    {"USA", "Northern America"},
    {"US", "Northern America"},
    {"U.S.A.", "Northern America"},
    {"Canada", "Northern America"},
    {"Greenland", "Northern America"},
    {"Mexico", "Latin America"},
    {"Brazil", "Latin America"},
    {"Jamaica", "Latin America"},
    {"Costa Rica", "Latin America"},
    {"UK", "Europe"},
    {"United Kingdom", "Europe"},
    {"GBR", "Europe"},
    {"England", "Europe"},
    {"Czechia", "Europe"},
    {"Czech Republic", "Europe"},
    {"Russia", "Europe"},
    {"Russian Federation", "Europe"},
    {"Kosovo", "Europe"},
    {"South Korea", "Asia"},
    {"Korea, Republic of", "Asia"},
    {"KOR", "Asia"},
    {"Türkiye", "Asia"},
    {"Turkiye", "Asia"},
    {"Turkey", "Asia"},
    {"Viet Nam", "Asia"},
    {"Vietnam", "Asia"},
    {"Taiwan", "Asia"},
    {"Hong Kong", "Asia"},
    {"Côte d'Ivoire", "Africa"},
    {"Côte d\u2019Ivoire", "Africa"},
    {"Cote d'Ivoire", "Africa"},
    {"Ivory Coast", "Africa"},
    {"Egypt", "Africa"},
    {"ZA", "Africa"},
    {"Australia", "Oceania"},
    {"New Zealand", "Oceania"},
    {"NZL", "Oceania"},
    {"The Netherlands", "Europe"},
    {"Netherlands", "Europe"},
    {"the Gambia", "Africa"},
    {"Republic of Korea", "Asia"},
    {"Democratic Republic of the Congo", "Africa"},
    {"Congo", "Africa"},
    {"Holy See", "Europe"},
    {"St Kitts and Nevis", "Latin America"},
    {"Saint Helena", "Africa"},
};

TEST(Regions, KnownByNameShortNameAndCode)
{
    // EXPECT rather than ASSERT: a wrong row is reported by its country and the rows after it are
    // still checked.
    for (const Known &k : kKnown)
        EXPECT_EQ(RegionText(k.country), k.region) << k.country;
}

TEST(Regions, WithoutRegardToCaseOrBlanks)
{
    // The blanks tried are leading, trailing, doubled inside a name and a tab; the capitals
    // include Ü and Ô, which lie outside ASCII. This loop only asks that some region is found, so
    // the line after it pins one exactly.
    for (const char *country : {"united states", "UNITED STATES", "  United   States ", "\tusa",
                                "uSa", "TÜRKIYE", "türkiye", "CÔTE D'IVOIRE", "gb"})
        EXPECT_NE(RegionText(country), "(no region)") << country;
    EXPECT_EQ(RegionText("UNITED STATES"), "Northern America");
}

TEST(Regions, UnknownAndAntarcticaHaveNone)
{
    // Near misses must not match: "Unite States" and "USAA" are each one letter away from a known
    // name or code. "The" and "the the" hold an article with no country after it, and "Europe" is
    // a region, not a country.
    for (const char *country : {"Atlantis", "", "   ", "U", "Unite States", "USAA", "The",
                                "the the", "Antarctica", "AQ", "ATA", "(no country)", "Europe"})
        EXPECT_EQ(RegionText(country), "(no region)") << country;
}

// Every key of the table is found as it stands: the script and the lookup compare alike.
TEST(Regions, EveryTableKeyFindsItsCountry)
{
    // A table cut short would let the loop below pass on fewer names, so at least 250 countries
    // are required first.
    ASSERT_GT(kCountryCount, 249u);
    // A name's entry holds its country's index in kCountries, and looking its key up must lead
    // back to that country's code.
    for (size_t n = 0; n < kCountryNameCount; n++)
        EXPECT_EQ(CountryIdentity(kCountryNames[n].key), kCountries[kCountryNames[n].country].code)
            << kCountryNames[n].key;
}

TEST(Regions, OverridesApplyToEveryNameOfTheCountry)
{
    // The number in each row is its line, which a lookup gives back. Rows 2 and 6 name one country
    // in two ways, so the first must win; row 4 has an empty region and row 5 an empty country.
    Regions regions = MakeRegions({{"USA", "North America", 2},
                                   {"Atlantis", "Sunken", 3},
                                   {"france", "", 4},
                                   {"", "Nowhere", 5},
                                   {"United States", "Second row", 6}});
    for (const char *us : {"USA", "United States", "us", "U.S."}) {
        RegionFound found = RegionOf(regions, us);
        EXPECT_EQ(found.region, "North America") << us;
        EXPECT_EQ(found.line, 2u) << us;
    }
    EXPECT_EQ(RegionText("ATLANTIS", regions), "Sunken");
    EXPECT_EQ(RegionOf(regions, "Atlantis").line, 3u);
    // An empty region takes the table's "Europe" away instead of falling back to it.
    EXPECT_EQ(RegionText("France", regions), "(no region)");
    EXPECT_EQ(RegionText("Canada", regions), "Northern America");
    EXPECT_EQ(RegionOf(regions, "Canada").line, 0u);
    // Row 5 must not give its region to a blank country.
    EXPECT_EQ(RegionText("", regions), "(no region)");
}

TEST(Regions, OneCountryWrittenInMoreThanOneWay)
{
    std::vector<Spelling> written = {{"USA", 2},      {"Germany", 3}, {"United States", 4},
                                     {"Atlantis", 5}, {"us", 6},      {"atlantis", 7},
                                     {"France", 8}};
    auto groups = CountrySpellings(written);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 3u);
    EXPECT_EQ(groups[0][0].text, "USA");
    EXPECT_EQ(groups[0][1].text, "United States");
    EXPECT_EQ(groups[0][1].line, 4u);
    EXPECT_EQ(groups[0][2].text, "us");
    ASSERT_EQ(groups[1].size(), 2u);
    // Atlantis is not in the table, so its two spellings are matched by their text without regard
    // to case.
    EXPECT_EQ(groups[1][1].text, "atlantis");
    EXPECT_EQ(groups[1][1].line, 7u);
}

} // namespace

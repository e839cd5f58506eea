// Tests of the regions of countries: the table's names, short names and codes without regard
// to case, countries as people write them, unknown countries and Antarctica, the overrides of
// regions.csv, and which texts name one country.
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

// Countries as conference systems, chairs and authors write them.
const Known kWritten[] = {
    // The names of an EasyChair export that had no region.
    {"Korea", "Asia"},
    {"Slovakia (Slovak Republic)", "Europe"},
    {"Libyan Arab Jamahiriya", "Africa"},
    {"Palestinian Territory", "Asia"},
    {"United States Virgin Islands", "Latin America"},
    {"U.S. Virgin Islands", "Latin America"},
    {"Svalbard & Jan Mayen Islands", "Europe"},
    {"Netherlands Antilles", "Latin America"},
    {"Bouvet Island (Bouvetoya)", "Latin America"},
    {"British Indian Ocean Territory (Chagos Archipelago)", "Africa"},
    // HotCRP's long forms.
    {"Korea, South (The Republic of)", "Asia"},
    {"Korea, North (The Democratic People's Republic of)", "Asia"},
    {"Bahamas, The", "Latin America"},
    {"Congo, Republic of the", "Africa"},
    // The forms chairs see every year.
    {"Korea (South)", "Asia"},
    {"Korea, South", "Asia"},
    {"PR China", "Asia"},
    {"P.R. China", "Asia"},
    {"P. R. China", "Asia"},
    {"Mainland China", "Asia"},
    {"China (PRC)", "Asia"},
    {"Hong Kong SAR", "Asia"},
    {"Hong Kong, China", "Asia"},
    {"Hong Kong (China)", "Asia"},
    {"Macao SAR", "Asia"},
    {"Macau, China", "Asia"},
    {"United States of America (USA)", "Northern America"},
    {"KSA", "Asia"},
    {"Trinidad & Tobago", "Latin America"},
    {"Bosnia & Herzegovina", "Europe"},
    // In the authors' own languages, and in others.
    {"Brasil", "Latin America"},
    {"México", "Latin America"},
    {"Deutschland", "Europe"},
    {"España", "Europe"},
    {"Danmark", "Europe"},
    {"Schweiz", "Europe"},
    {"Suisse", "Europe"},
    {"中国", "Asia"},
    {"日本", "Asia"},
    {"대한민국", "Asia"},
    {"Россия", "Europe"},
    {"ГЕРМАНИЯ", "Europe"},
    {"Ελλάδα", "Europe"},
    {"ΕΛΛΑΔΑ", "Europe"},
    {"Allemagne", "Europe"},
    // The accented names of a Windows-1252 file, converted; and an accent written apart.
    {"Türkiye", "Asia"},
    {"Curaçao", "Latin America"},
    {"Réunion", "Africa"},
    {"Côte d'Ivoire", "Africa"},
    {"Côte d\u2019Ivoire", "Africa"},
    {"Cote d\u2018Ivoire", "Africa"},
    {"Me\u0301xico", "Latin America"},
    // No-break and zero-width spaces, the byte order mark, and blanks, underscores, hyphens and
    // full stops alike.
    {"United\u00A0States", "Northern America"},
    {"\u202FUSA\u202F", "Northern America"},
    {"\u200BGermany\u200B", "Europe"},
    {"United\u200BStates", "Northern America"},
    {"Uni\u200Dted States", "Northern America"},
    {"\uFEFFFrance", "Europe"},
    {"U. S. A.", "Northern America"},
    {"united_states", "Northern America"},
    {"UNITED-STATES", "Northern America"},
    {"Guinea Bissau", "Africa"},
    {"Guinea-Bissau", "Africa"},
    {"guinea_bissau", "Africa"},
    {"Timor-Leste", "Asia"},
    {"Timor Leste", "Asia"},
    // Ascension, Tristan da Cunha and Diego Garcia, which M49 puts in Africa.
    {"AC", "Africa"},
    {"Ascension Island", "Africa"},
    {"TA", "Africa"},
    {"Tristan da Cunha", "Africa"},
    {"DG", "Africa"},
    {"Diego Garcia", "Africa"},
};

TEST(Regions, AsTheyAreWritten)
{
    for (const Known &k : kWritten)
        EXPECT_EQ(RegionText(k.country), k.region) << k.country;
}

// A qualifier is read with the name before it, or left out only where it names the same
// country: the Democratic Republic of the Congo is not the Republic, nor North Korea South.
TEST(Regions, QualifierNamesTheSameCountry)
{
    EXPECT_EQ(CountryIdentity("Korea (North)"), "KP");
    EXPECT_EQ(CountryIdentity("Korea, North"), "KP");
    EXPECT_EQ(CountryIdentity("Korea (South)"), "KR");
    EXPECT_EQ(CountryIdentity("Hong Kong, China"), "HK");
    EXPECT_EQ(CountryIdentity("China (PRC)"), "CN");
    EXPECT_EQ(CountryIdentity("Congo (DRC)"), "CD");
    EXPECT_EQ(CountryIdentity("Congo (Republic)"), "CG");
    EXPECT_NE(CountryIdentity("Congo (Democratic Republic)"), "CG");
    EXPECT_EQ(RegionText("Greenland (Atlantis)"), "(no region)");
    EXPECT_EQ(RegionText("France, Germany"), "(no region)");
    EXPECT_EQ(RegionText("France (France"), "(no region)");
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
    for (const char *country :
         {"Atlantis", "", "   ", "U", "Unite States", "USAA", "The", "the the", "Antarctica", "AQ",
          "ATA", "(no country)", "Europe", "EU", "European Union", "Clipperton Island", "\u200B",
          "Fran\xE7", "-_."})
        EXPECT_EQ(RegionText(country), "(no region)")
            << country; // A byte that is no UTF-8 is kept, so that texts that differ in it stay
                        // apart.
    EXPECT_NE(CountryIdentity("Fran\xE7"), CountryIdentity("Fran"));
}

// The lookup takes the fold of an ASCII character by its value, and searches the others.
TEST(Regions, FoldsOfAsciiByValueThenSorted)
{
    ASSERT_GT(kCharFoldCount, kFoldsByValue);
    for (size_t n = 0; n < kCharFoldCount; n++)
        if (n < kFoldsByValue)
            EXPECT_EQ(kCharFolds[n].from, n);
        else
            EXPECT_LT(kCharFolds[n - 1].from, kCharFolds[n].from);
}

// Every key of the table is found as it stands: the script and the lookup compare alike.
TEST(Regions, EveryTableKeyFindsItsCountry)
{
    ASSERT_GT(kCountryCount, 249u);
    std::string_view names(kCountryNames, kCountryNamesSize);
    size_t lines = 0;
    for (size_t at = 0; at < names.size(); lines++) {
        size_t tab = names.find('\t', at);
        size_t end = names.find('\n', tab);
        ASSERT_NE(end, std::string_view::npos);
        std::string_view key = names.substr(at, tab - at);
        EXPECT_EQ(CountryIdentity(key), names.substr(tab + 1, end - tab - 1)) << key;
        at = end + 1;
    }
    EXPECT_GT(lines, 28000u);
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

// Blanks, underscores, hyphens and case alike, before a known country is taken by its code.
TEST(Regions, HyphensUnderscoresAndBlanksWrittenTwoWays)
{
    std::vector<Spelling> written = {
        {"United States", 2}, {"Guinea-Bissau", 3}, {"united-states", 4}, {"Guinea Bissau", 5},
        {"united_states", 6}, {"New-Atlantis", 7},  {"new atlantis", 8},  {"Korea (North)", 9},
        {"Korea", 10},        {"North Korea", 11},  {"South Korea", 12}};
    auto groups = CountrySpellings(written);
    ASSERT_EQ(groups.size(), 5u);
    ASSERT_EQ(groups[0].size(), 3u);
    EXPECT_EQ(groups[0][1].text, "united-states");
    EXPECT_EQ(groups[0][2].text, "united_states");
    ASSERT_EQ(groups[1].size(), 2u);
    EXPECT_EQ(groups[1][1].text, "Guinea Bissau");
    ASSERT_EQ(groups[2].size(), 2u);
    EXPECT_EQ(groups[2][1].text, "new atlantis");
    ASSERT_EQ(groups[3].size(), 2u);
    EXPECT_EQ(groups[3][0].text, "Korea (North)");
    EXPECT_EQ(groups[3][1].text, "North Korea");
    ASSERT_EQ(groups[4].size(), 2u);
    EXPECT_EQ(groups[4][0].text, "Korea");
    EXPECT_EQ(groups[4][1].text, "South Korea");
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

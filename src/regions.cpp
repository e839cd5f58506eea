// The region of a country, from the table of countries or from the rows of regions.csv.
#include "regions.h"

#include "region_table.h"

#include <algorithm>

namespace {

constexpr unsigned char kLatin1Lead = 0xC3;
constexpr unsigned char kLatin1CapitalFirst = 0x80; // À
constexpr unsigned char kLatin1CapitalLast = 0x9E;  // Þ
constexpr unsigned char kLatin1Times = 0x97;        // ×, which has no small letter
constexpr unsigned char kLatin1Case = 0x20;
constexpr std::string_view kRightQuote = "\u2019";
// An article that a country's name may have in front or not (The Gambia, the Netherlands).
constexpr std::string_view kThe = "the ";

bool Blank(char c)
{
    return c == ' ' || c == '\t';
}

// The text as the table's keys are written (tools/regions.py, key): ASCII and Latin-1 letters
// in lower case, dots left out, a right single quote as an apostrophe, each run of blanks as
// one blank, none at the ends, and without a leading "the ".
std::string Key(std::string_view text)
{
    std::string key;
    key.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c + kLatin1Case);
        } else if (c == kLatin1Lead && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            bool capital =
                next >= kLatin1CapitalFirst && next <= kLatin1CapitalLast && next != kLatin1Times;
            key += text[i];
            key += static_cast<char>(capital ? next + kLatin1Case : next);
            i++;
        } else if (c == '.') {
            continue;
        } else if (text.substr(i, kRightQuote.size()) == kRightQuote) {
            key += '\'';
            i += kRightQuote.size() - 1;
        } else if (Blank(text[i])) {
            if (!key.empty() && key.back() != ' ')
                key += ' ';
        } else {
            key += text[i];
        }
    }
    if (!key.empty() && key.back() == ' ')
        key.pop_back();
    if (key.compare(0, kThe.size(), kThe) == 0)
        key.erase(0, kThe.size());
    return key;
}

// The entry of kCountries that a key names, or -1.
int CountryOf(const std::string &key)
{
    const CountryName *end = kCountryNames + kCountryNameCount;
    const CountryName *found = std::lower_bound(kCountryNames, end, key,
                                                [](const CountryName &name, const std::string &k) {
                                                    return name.key < std::string_view(k);
                                                });
    return found != end && found->key == std::string_view(key) ? found->country : -1;
}

// The country's code where the key names a known one, else the key.
std::string IdentityOf(const std::string &key, int country)
{
    return country < 0 ? key : kCountries[country].code;
}

} // namespace

Regions MakeRegions(const std::vector<RegionOverride> &rows)
{
    Regions regions;
    for (const RegionOverride &row : rows) {
        if (Key(row.country).empty())
            continue;
        RegionOverride given = row;
        if (given.region.empty())
            given.region = kRegionTexts[kNoRegion];
        regions.overrides.emplace(CountryIdentity(row.country), std::move(given));
    }
    return regions;
}

RegionFound RegionOf(const Regions &regions, std::string_view country)
{
    std::string key = Key(country);
    int known = CountryOf(key);
    auto given = regions.overrides.find(IdentityOf(key, known));
    if (given != regions.overrides.end())
        return {given->second.region, given->second.line};
    return {kRegionTexts[known < 0 ? kNoRegion : kCountries[known].region], 0};
}

std::string CountryIdentity(std::string_view country)
{
    std::string key = Key(country);
    return IdentityOf(key, CountryOf(key));
}

std::vector<std::vector<Spelling>> CountrySpellings(const std::vector<Spelling> &countries)
{
    std::vector<std::vector<Spelling>> groups;
    std::unordered_map<std::string, size_t> groupOf;
    for (const Spelling &country : countries) {
        auto [at, added] = groupOf.emplace(CountryIdentity(country.text), groups.size());
        if (added)
            groups.emplace_back();
        groups[at->second].push_back(country);
    }
    groups.erase(std::remove_if(groups.begin(), groups.end(),
                                [](const std::vector<Spelling> &g) { return g.size() < 2; }),
                 groups.end());
    return groups;
}

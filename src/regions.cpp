// The region of a country, from the table of countries or from the rows of regions.csv.
#include "regions.h"

#include "characters.h"
#include "region_table.h"

#include <algorithm>

namespace {

// A word that a country's name may have in front or not (The Gambia, the Netherlands).
constexpr std::string_view kThe = "the";
constexpr char kQualifierOpen = '(';
constexpr char kQualifierClose = ')';
constexpr char kQualifierComma = ',';
constexpr char kBlank = ' ';
constexpr size_t kCodeSize = 2;

// The code point of the well-formed UTF-8 sequence of size bytes at text[i].
char32_t CodePoint(std::string_view text, size_t i, size_t size)
{
    static const unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(text[i]) & leadBits[size];
    for (size_t k = 1; k < size; k++)
        point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return point;
}

// The fold of the character at text[i], of size bytes, in UTF-8, for one beyond ASCII.
std::string_view FoldOf(std::string_view text, size_t i, size_t size)
{
    char32_t point = CodePoint(text, i, size);
    const CharFold *end = kCharFolds + kCharFoldCount;
    const CharFold *found =
        std::lower_bound(kCharFolds + kFoldsByValue, end, point,
                         [](const CharFold &fold, char32_t p) { return fold.from < p; });
    return found != end && found->from == point ? std::string_view(found->to)
                                                : text.substr(i, size);
}

// The normal form in which a text names a country, which tools/regions.py (key) gives the
// table's keys and which every text takes before it is looked up or compared with another:
// - letters in lower case and without their accents (the marks U+0300 to U+036F of their
//   decomposition), as the table of folds has them from Unicode: México, MEXICO, Türkiye;
// - blanks and tabs, no-break spaces (U+00A0, U+202F) and every other space, zero-width
//   spaces (U+200B), underscores, hyphens and dashes, full stops, apostrophes of either kind,
//   commas and parentheses end a word, and the words are written together: united_states,
//   Guinea-Bissau and Guinea Bissau, U. S. A. and USA, Cote d'Ivoire and Côte d’Ivoire;
// - the other characters of format (Unicode's category Cf), which show nothing, are left out:
//   the joiners U+200C, U+200D and U+2060, the marks of direction, the byte order mark U+FEFF,
//   the soft hyphen;
// - "&" is the word "and";
// - a leading word "the" is left out, where other words follow;
// - a byte that is not part of well-formed UTF-8 stays as it is.
// Where the whole text is no name, a trailing qualifier, in parentheses or after the last
// comma, is read with the rest, before it or after it (Korea, South; Korea (North); Hong Kong,
// China), or else left out where it names the same country as the rest (China (PRC), United
// States of America (USA)); one qualifier deep.
std::string Key(std::string_view text)
{
    std::string spaced;
    spaced.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < kFoldsByValue) {
            const char *to = kCharFolds[byte].to;
            if (to[0] != '\0' && to[1] == '\0')
                spaced += to[0];
            else
                spaced += to;
            i++;
            continue;
        }
        size_t size = SequenceBytes(text, i);
        spaced += size == 0 ? text.substr(i, 1) : FoldOf(text, i, size);
        i += std::max<size_t>(size, 1);
    }
    size_t first = spaced.find_first_not_of(kFoldBreak);
    size_t firstEnd = spaced.find(kFoldBreak, first);
    if (first != std::string::npos && spaced.compare(first, firstEnd - first, kThe) == 0 &&
        spaced.find_first_not_of(kFoldBreak, firstEnd) != std::string::npos)
        spaced.erase(0, firstEnd);
    spaced.erase(std::remove(spaced.begin(), spaced.end(), kFoldBreak), spaced.end());
    return spaced;
}

// The entry of kCountries with a code, or -1.
int CountryCoded(std::string_view code)
{
    const CountryRegion *end = kCountries + kCountryCount;
    const CountryRegion *found = std::lower_bound(
        kCountries, end, code, [](const CountryRegion &country, std::string_view c) {
            return std::string_view(country.code, kCodeSize) < c;
        });
    return found != end && std::string_view(found->code, kCodeSize) == code
               ? static_cast<int>(found - kCountries)
               : -1;
}

// The entry of kCountries that a key names, or -1: a binary search of the blocks of lines of
// kCountryNames by their first keys, then a scan of the block.
int CountryOf(const std::string &key)
{
    std::string_view names(kCountryNames, kCountryNamesSize);
    // The order of the key of the line at an offset to key. A line's key that is shorter ends
    // in a tab, which is below every byte of a key.
    auto order = [&](size_t line) {
        int bytes = names.compare(line, key.size(), key);
        return bytes != 0 ? bytes : names[line + key.size()] == kCountryNameEnd ? 0 : 1;
    };
    const uint32_t *end = kCountryNameBlocks + kCountryNameBlockCount;
    const uint32_t *next =
        std::upper_bound(kCountryNameBlocks, end, key,
                         [&](const std::string &, uint32_t line) { return order(line) > 0; });
    if (next == kCountryNameBlocks)
        return -1;
    size_t stop = next == end ? names.size() : *next;
    for (size_t line = next[-1]; line < stop; line = names.find(kCountryLineEnd, line) + 1) {
        int found = order(line);
        if (found == 0)
            return CountryCoded(names.substr(line + key.size() + 1, kCodeSize));
        if (found > 0)
            break;
    }
    return -1;
}

// The text split before its trailing qualifier, "NAME (QUALIFIER)" or "NAME, QUALIFIER"; false
// where it has none, or nothing before it.
bool SplitQualifier(std::string_view text, std::string_view &name, std::string_view &qualifier)
{
    size_t close = text.rfind(kQualifierClose);
    if (close != std::string_view::npos && Key(text.substr(close + 1)).empty()) {
        int depth = 0;
        for (size_t open = close; open-- > 0;) {
            depth += text[open] == kQualifierClose;
            if (text[open] == kQualifierOpen && depth-- == 0) {
                name = text.substr(0, open);
                qualifier = text.substr(open + 1, close - open - 1);
                return !Key(name).empty() && !Key(qualifier).empty();
            }
        }
        return false;
    }
    size_t comma = text.rfind(kQualifierComma);
    if (comma == std::string_view::npos)
        return false;
    name = text.substr(0, comma);
    qualifier = text.substr(comma + 1);
    return !Key(name).empty() && !Key(qualifier).empty();
}

// The entry of kCountries that a text names, or -1.
int CountryOfText(std::string_view text)
{
    int known = CountryOf(Key(text));
    std::string_view name, qualifier;
    if (known >= 0 || !SplitQualifier(text, name, qualifier))
        return known;
    std::string before = std::string(qualifier) + kBlank + std::string(name);
    std::string after = std::string(name) + kBlank + std::string(qualifier);
    for (const std::string &form : {before, after}) {
        int turned = CountryOf(Key(form));
        if (turned >= 0)
            return turned;
    }
    int rest = CountryOf(Key(name));
    return rest >= 0 && CountryOf(Key(qualifier)) == rest ? rest : -1;
}

// The country's code where the text names a known one, else its key.
std::string IdentityOf(std::string_view text, int country)
{
    return country < 0 ? Key(text) : kCountries[country].code;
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
    int known = CountryOfText(country);
    auto given = regions.overrides.find(IdentityOf(country, known));
    if (given != regions.overrides.end())
        return {given->second.region, given->second.line};
    return {kRegionTexts[known < 0 ? kNoRegion : kCountries[known].region], 0};
}

std::string WrittenForm(std::string_view text)
{
    return Key(text);
}

std::string CountryIdentity(std::string_view country)
{
    return IdentityOf(country, CountryOfText(country));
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

// The regions of a paperdb.csv without a region column, from the table and regions.csv.
#include "regionfile.h"

#include "index.h"
#include "region_table.h"

#include <cerrno>

namespace {

Error ReadOverrides(const char *path, std::vector<RegionOverride> &rows)
{
    CsvRows read;
    Error e = ReadCsvColumns(path, {kRegionsCountryColumn, kRegionsRegionColumn}, read);
    if (e.err == ENOENT)
        return Error{};
    for (size_t r = 0; r < read.cells.size() && !Failed(e); r++)
        rows.push_back({read.cells[r][0], read.cells[r][1], read.lines[r]});
    return e;
}

// A region text keyed by itself, whose storage, in the table or in a node of the overrides,
// stays where it is.
void Pad(RegionTexts &texts, std::string_view region)
{
    std::string padded(region);
    padded.append(kTokenPadding, '\0');
    texts.padded.emplace(region, std::move(padded));
}

} // namespace

Error ReadRegionFile(const char *path, RegionTexts &texts, RegionOfCountry &regionOf)
{
    std::vector<RegionOverride> rows;
    Error e = ReadOverrides(path, rows);
    if (Failed(e))
        return e;
    texts.regions = MakeRegions(rows);
    for (std::string_view region : kRegionTexts)
        Pad(texts, region);
    for (const auto &given : texts.regions.overrides)
        Pad(texts, given.second.region);
    regionOf = [&texts](std::string_view country) {
        std::string_view region = RegionOf(texts.regions, country).region;
        return std::string_view(texts.padded.at(region).data(), region.size());
    };
    return Error{};
}

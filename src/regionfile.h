// The regions of a paperdb.csv without a region column: regions.csv read where it is there,
// and each record's region found from its country, as a text that the reader can intern.
#ifndef TALLIVOX_REGIONFILE_H
#define TALLIVOX_REGIONFILE_H

#include "csv.h"
#include "error.h"
#include "regions.h"

#include <string>
#include <string_view>
#include <unordered_map>

// The regions, and each region text that they give followed by the padding that the interning
// reads past its end.
struct RegionTexts {
    Regions regions;
    std::unordered_map<std::string_view, std::string> padded;
};

// Reads regions.csv at path, if it is there, into texts and sets regionOf to look up in them;
// texts must outlive the lookup. Fails as reading any CSV file does, naming path.
Error ReadRegionFile(const char *path, RegionTexts &texts, RegionOfCountry &regionOf);

#endif

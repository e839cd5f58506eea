// The world map: a choropleth of a value per country, as a chart's drawing.
#ifndef TALLIVOX_WORLDMAP_H
#define TALLIVOX_WORLDMAP_H

#include "chart.h"

#include <string>
#include <string_view>
#include <vector>

struct MapValue {
    std::string code;  // ISO 3166-1 alpha-2, in capitals
    double value;      // submissions, or an acceptance rate in per cent
    std::string title; // the hover text, clean text: the map escapes it
};

// The countries of values filled in classes of their value, with a legend titled legend;
// rate says that the values are per cent.
Drawing DrawWorldMap(const std::vector<MapValue> &values, std::string_view legend, bool rate);
// Whether the map draws the country of an ISO code, as an outline or as a dot.
bool MapHasCountry(std::string_view code);

#endif

// The world map of a figure per country, in classes of colour with their legend, as a chart.
#ifndef TALLIVOX_WORLDMAP_H
#define TALLIVOX_WORLDMAP_H

#include "chart.h"

#include <string>
#include <string_view>
#include <vector>

// A country's figure on the map.
struct MapValue {
    std::string code;  // ISO 3166-1 alpha-2, in capitals
    double value;      // submissions, or an acceptance rate in per cent
    std::string title; // the hover text, clean text: the map escapes it
};

// A choropleth of the values in classes, with its legend; countries without a value are grey;
// a territory too small for the outlines is a dot. rate: the values are per cent (0 to 100),
// else counts.
Drawing DrawWorldMap(const std::vector<MapValue> &values, std::string_view legend, bool rate);
// Whether the map can draw the country of this code, as an outline or a dot.
bool MapHasCountry(std::string_view code);

#endif

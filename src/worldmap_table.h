// The tables of the world map's outlines and dots, which tools/worldmap.py prints into
// worldmap_table.cpp.
#ifndef TALLIVOX_WORLDMAP_TABLE_H
#define TALLIVOX_WORLDMAP_TABLE_H

#include <cstddef>

// A country's outline as SVG path data, in the units of the map's view box; its code is
// ISO 3166-1 alpha-2, or CLDR's own for a territory beyond ISO, as in kCountries.
struct MapOutline {
    const char *code;
    const char *path;
};

// A territory too small for the outlines, at its place on the map.
struct MapDot {
    const char *code;
    int x;
    int y;
};

extern const int kMapWidth;
extern const int kMapHeight;
extern const MapOutline kMapOutlines[];
extern const size_t kMapOutlineCount;
extern const MapDot kMapDots[];
extern const size_t kMapDotCount;

#endif

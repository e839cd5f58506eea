// The world map, standing in until the outlines are drawn: an empty drawing of the map's size.
#include "worldmap.h"

namespace {

constexpr int kMapWidth = 960;
constexpr int kMapHeight = 480;

bool Capital(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

Drawing DrawWorldMap(const std::vector<MapValue> &, std::string_view, bool)
{
    return Drawing{kMapWidth, kMapHeight, ""};
}

bool MapHasCountry(std::string_view code)
{
    return code.size() == 2 && Capital(code[0]) && Capital(code[1]);
}

// Tests of the world map: each country with a value in its class's colour and the others grey,
// small territories as dots, unknown codes left out, escaped titles, the classes and legend of
// counts and of rates, and the size of the whole.
#include "region_table.h"
#include "worldmap.h"
#include "worldmap_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The opening tag of the element of the map that draws this code, or "" where there is none.
std::string Element(const std::string &svg, std::string_view element, std::string_view code)
{
    std::string start = "<" + std::string(element) + " class=\"c-" + std::string(code) + "\"";
    size_t at = svg.find(start);
    if (at == std::string::npos)
        return "";
    EXPECT_EQ(svg.find(start, at + 1), std::string::npos) << code << " is drawn twice";
    return svg.substr(at, svg.find('>', at) - at + 1);
}

std::string Attribute(const std::string &tag, std::string_view name)
{
    std::string start = " " + std::string(name) + "=\"";
    size_t at = tag.find(start);
    if (at == std::string::npos)
        return "";
    at += start.size();
    return tag.substr(at, tag.find('"', at) - at);
}

// The legend's swatch of a class, from 1, and the label after it.
std::string Swatch(const std::string &svg, int k)
{
    std::string start = "<rect class=\"legend\" data-class=\"" + std::to_string(k) + "\"";
    size_t at = svg.find(start);
    return at == std::string::npos ? "" : svg.substr(at, svg.find('>', at) - at + 1);
}

std::vector<std::string> LegendLabels(const std::string &svg)
{
    std::vector<std::string> labels;
    for (size_t at = svg.find("<rect class=\"legend\""); at != std::string::npos;
         at = svg.find("<rect class=\"legend\"", at + 1)) {
        size_t text = svg.find('>', svg.find("<text", at)) + 1;
        labels.push_back(svg.substr(text, svg.find("</text>", text) - text));
    }
    return labels;
}

MapValue Value(const char *code, double value)
{
    return {code, value, std::string(code) + ": " + std::to_string(value)};
}

// A filled country has its class's colour, the swatch's of the same class in the legend.
void ExpectClass(const std::string &svg, std::string_view element, std::string_view code, int k)
{
    std::string tag = Element(svg, element, code);
    ASSERT_NE(tag, "") << code;
    EXPECT_EQ(Attribute(tag, "data-class"), std::to_string(k)) << code;
    std::string swatch = Swatch(svg, k);
    ASSERT_NE(swatch, "") << k;
    EXPECT_EQ(Attribute(tag, "fill"), Attribute(swatch, "fill")) << code;
}

TEST(WorldMap, CountriesInTheirClasses)
{
    // Up to 100: the classes 1-4, 5-9, 10-24, 25-49, 50-99 and 100 and more.
    std::string svg =
        DrawWorldMap({Value("FR", 3), Value("DE", 30), Value("US", 100), Value("BR", 49)},
                     "Submissions", false)
            .body;
    ExpectClass(svg, "path", "FR", 1);
    ExpectClass(svg, "path", "DE", 4);
    ExpectClass(svg, "path", "BR", 4);
    ExpectClass(svg, "path", "US", 6);
    // Each class has a colour of its own.
    for (int k = 1; k < 6; k++)
        EXPECT_NE(Attribute(Swatch(svg, k), "fill"), Attribute(Swatch(svg, k + 1), "fill"));
    // A country without a value is grey, in no class, with no hover text, and its outline's
    // grey is the legend's for none.
    std::string none = Element(svg, "path", "CN");
    ASSERT_NE(none, "");
    EXPECT_EQ(Attribute(none, "data-class"), "");
    EXPECT_EQ(none.substr(none.size() - 2), "/>");
    std::string grey = svg.substr(svg.rfind("<rect class=\"legend\""));
    EXPECT_EQ(Attribute(none, "fill"), Attribute(grey.substr(0, grey.find('>')), "fill"));
    EXPECT_EQ(LegendLabels(svg).back(), "none");
}

TEST(WorldMap, SmallTerritoriesAreDots)
{
    std::string svg = DrawWorldMap({Value("SG", 12), Value("HK", 1), Value("LU", 60),
                                    Value("DE", 5), Value("FJ", 2)},
                                   "Submissions", false)
                          .body;
    ExpectClass(svg, "circle", "SG", 4);
    ExpectClass(svg, "circle", "HK", 1);
    ExpectClass(svg, "circle", "LU", 6);
    EXPECT_EQ(Element(svg, "path", "SG"), "");
    // Luxembourg and Fiji have outlines as well, too small to see, which keep the land whole.
    ExpectClass(svg, "path", "LU", 6);
    ExpectClass(svg, "circle", "FJ", 2);
    ExpectClass(svg, "path", "FJ", 2);
    // A territory without a value is no dot.
    EXPECT_EQ(Element(svg, "circle", "MT"), "");
    EXPECT_EQ(Element(svg, "circle", "DE"), "");
    for (const char *code :
         {"SG", "HK", "LU", "MT", "BH", "MO", "AD", "LI", "MC", "SM", "MU", "MV", "BB", "VA", "XK"})
        EXPECT_TRUE(MapHasCountry(code)) << code;
}

TEST(WorldMap, UnknownCodesAreNotDrawn)
{
    for (const char *code : {"ZZ", "de", "", "DEU", "AQ"})
        EXPECT_FALSE(MapHasCountry(code)) << code;
    // Nor do they count for the classes: DE alone sets them.
    std::string svg =
        DrawWorldMap({Value("ZZ", 5000), Value("DE", 3), Value("AQ", 900)}, "Submissions", false)
            .body;
    EXPECT_EQ(svg.find("c-ZZ"), std::string::npos);
    EXPECT_EQ(svg.find("c-AQ"), std::string::npos);
    EXPECT_EQ(LegendLabels(svg), (std::vector<std::string>{"1", "2+", "none"}));
    ExpectClass(svg, "path", "DE", 2);
}

// Every code of the map is one that the table of regions gives a data base's countries.
TEST(WorldMap, CodesAreTheRegionsTables)
{
    auto known = [](const char *code) {
        for (size_t i = 0; i < kCountryCount; i++)
            if (std::string_view(kCountries[i].code) == code)
                return true;
        return false;
    };
    for (size_t i = 0; i < kMapOutlineCount; i++)
        EXPECT_TRUE(known(kMapOutlines[i].code)) << kMapOutlines[i].code;
    for (size_t i = 0; i < kMapDotCount; i++)
        EXPECT_TRUE(known(kMapDots[i].code)) << kMapDots[i].code;
}

TEST(WorldMap, TitlesAndLegendAreEscaped)
{
    std::string svg = DrawWorldMap({{"DE", 3, "<b>\"R&D\"</b> 'x'"}, {"SG", 2, "a<b"}},
                                   "Papers <per> \"country\"", false)
                          .body;
    EXPECT_NE(svg.find("<title>&lt;b&gt;&quot;R&amp;D&quot;&lt;/b&gt; &#39;x&#39;</title>"),
              std::string::npos);
    EXPECT_NE(svg.find("<title>a&lt;b</title>"), std::string::npos);
    EXPECT_NE(svg.find(">Papers &lt;per&gt; &quot;country&quot;</text>"), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
}

struct CountCase {
    std::vector<double> values;
    std::vector<std::string> labels;
};

// The classes begin at the steps 1, 2, 5, 10, 25, 50, 100, ..., the last at the largest step
// that a value reaches, at most six.
const CountCase kCountCases[] = {
    {{1}, {"1+", "none"}},
    {{1, 7}, {"1", "2–4", "5+", "none"}},
    {{3, 30, 100}, {"1–4", "5–9", "10–24", "25–49", "50–99", "100+", "none"}},
    {{99}, {"1", "2–4", "5–9", "10–24", "25–49", "50+", "none"}},
    {{2, 1200}, {"1–49", "50–99", "100–249", "250–499", "500–999", "1000+", "none"}},
    {{5, 30000},
     {"1–999", "1000–2499", "2500–4999", "5000–9999", "10,000–24,999", "25,000+", "none"}},
    // Shares of papers below one.
    {{0.25, 12}, {"under 2", "2–4", "5–9", "10+", "none"}},
    {{}, {"1+", "none"}},
    {{3, INFINITY}, {"1", "2+", "none"}},
};

TEST(WorldMap, CountClassesAndLegend)
{
    for (const CountCase &c : kCountCases) {
        std::vector<MapValue> values;
        const char *codes[] = {"DE", "FR", "US"};
        for (size_t i = 0; i < c.values.size(); i++)
            values.push_back(Value(codes[i], c.values[i]));
        std::string svg = DrawWorldMap(values, "Submissions", false).body;
        EXPECT_EQ(LegendLabels(svg), c.labels) << c.values.size();
        EXPECT_NE(svg.find(">Submissions</text>"), std::string::npos);
    }
}

TEST(WorldMap, RateClassesAndLegend)
{
    std::string svg =
        DrawWorldMap({Value("DE", 0), Value("FR", 9.9), Value("IT", 10), Value("ES", 49.5),
                      Value("PT", 50), Value("US", 100), Value("SG", 33.3)},
                     "Acceptance rate", true)
            .body;
    EXPECT_EQ(LegendLabels(svg),
              (std::vector<std::string>{"0–10 %", "10–20 %", "20–30 %", "30–40 %", "40–50 %",
                                        "50–100 %", "none"}));
    ExpectClass(svg, "path", "DE", 1);
    ExpectClass(svg, "path", "FR", 1);
    ExpectClass(svg, "path", "IT", 2);
    ExpectClass(svg, "path", "ES", 5);
    ExpectClass(svg, "path", "PT", 6);
    ExpectClass(svg, "path", "US", 6);
    ExpectClass(svg, "circle", "SG", 4);
    // The bands are fixed: a single low rate does not make them finer.
    EXPECT_EQ(LegendLabels(DrawWorldMap({Value("DE", 3)}, "Acceptance rate", true).body).size(),
              7u);
}

// Every country and territory with a value and a long hover text: the map stays within
// about 200 KB, and everything lies inside its view box.
TEST(WorldMap, SizeAndBounds)
{
    std::vector<MapValue> values;
    std::string title(60, 'x');
    for (size_t i = 0; i < kMapOutlineCount; i++)
        values.push_back({kMapOutlines[i].code, static_cast<double>(i), title});
    for (size_t i = 0; i < kMapDotCount; i++)
        values.push_back({kMapDots[i].code, static_cast<double>(i), title});
    Drawing d = DrawWorldMap(values, "Submissions", false);
    EXPECT_LT(d.body.size(), 200u * 1024);
    EXPECT_EQ(d.width, kMapWidth);
    EXPECT_GT(d.height, kMapHeight);
    for (size_t i = 0; i < kMapDotCount; i++) {
        EXPECT_GE(kMapDots[i].x, 5) << kMapDots[i].code;
        EXPECT_LE(kMapDots[i].x, kMapWidth - 5) << kMapDots[i].code;
        EXPECT_GE(kMapDots[i].y, 5) << kMapDots[i].code;
        EXPECT_LE(kMapDots[i].y, kMapHeight - 5) << kMapDots[i].code;
    }
}

// Labels too wide for one row go on to the next; a caption too long for the map's width is
// cut.
TEST(WorldMap, LegendWraps)
{
    Drawing one = DrawWorldMap({Value("DE", 3)}, "Submissions", false);
    Drawing two = DrawWorldMap({Value("DE", 30000)}, "Submissions", false);
    EXPECT_GT(two.height, one.height);
    Drawing cut = DrawWorldMap({Value("DE", 3)}, std::string(200, 'W'), false);
    EXPECT_EQ(cut.height, one.height);
    EXPECT_NE(cut.body.find("W…</text>"), std::string::npos);
}

} // namespace

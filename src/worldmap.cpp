// The world map of a figure per country: the countries' outlines and the small territories'
// dots in classes of colour, with the legend below them.
#include "worldmap.h"

#include "chart.h"
#include "escape.h"
#include "widths.h"
#include "worldmap_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr int kClasses = 6;
// ColorBrewer's sequential yellow-green-blue in six classes, which it rates safe for the
// colour-blind: light for few, dark for many.
constexpr std::string_view kClassColours[kClasses] = {"#ffffcc", "#c7e9b4", "#7fcdbb",
                                                      "#41b6c4", "#2c7fb8", "#253494"};
// Light enough to stand back from the classes, grey so that it is no class's colour.
constexpr std::string_view kNoValue = "#d9d9d9";
constexpr std::string_view kNoValueLabel = "none";
constexpr std::string_view kOutlines =
    R"(<g stroke="#fff" stroke-width="0.5" stroke-linejoin="round" fill-rule="evenodd">)";
// A dot lies over land or sea, and its dark ring shows it on both.
constexpr std::string_view kDots = R"(<g stroke="#333" stroke-width="1">)";
constexpr int kDotRadius = 5;

// The rates' classes are fixed bands of ten per cent, the last from 50 % up, as rates of
// acceptance are mostly below one half.
constexpr double kRateBounds[kClasses] = {0, 10, 20, 30, 40, 50};
constexpr double kRateTop = 100;

// The legend below the map: its caption, then rows of swatches each with its label.
constexpr int kFont = 24;
constexpr int kLegendGap = 12;
constexpr int kLegendRow = 40;
constexpr int kSwatch = 24;
constexpr int kSwatchGap = 8;
constexpr int kItemGap = 28;

struct Classes {
    std::vector<double> lower; // each class's least value; the first also holds those below
    std::vector<std::string> labels;
};

std::string Num(double n)
{
    return std::to_string(static_cast<long long>(n));
}

// The counts' classes begin at the steps of the series 1, 2, 5, 10, 25, 50, 100, 250, ...
// (1, 2.5 and 5 times a power of ten, to a whole number), the last class at the largest step
// that the largest value reaches, and the others at the steps below it, at most six classes.
Classes CountClasses(double largest, double smallest)
{
    std::vector<double> steps = {1};
    for (double power = 1; steps.back() <= largest; power *= 10)
        for (double step : {2.5 * power, 5 * power, 10 * power})
            steps.push_back(std::floor(step));
    while (steps.size() > 1 && steps.back() > largest)
        steps.pop_back();
    size_t first = steps.size() > kClasses ? steps.size() - kClasses : 0;
    Classes c;
    c.lower.assign(steps.begin() + static_cast<long>(first), steps.end());
    size_t n = c.lower.size();
    for (size_t i = 0; i < n; i++) {
        long long lo = i == 0 ? 1 : static_cast<long long>(c.lower[i]);
        if (i + 1 == n) {
            c.labels.push_back(Grouped(lo) + "+");
            continue;
        }
        long long hi = static_cast<long long>(c.lower[i + 1]) - 1;
        if (i == 0 && smallest < 1)
            c.labels.push_back("under " + Grouped(hi + 1));
        else if (lo == hi)
            c.labels.push_back(Grouped(lo));
        else
            c.labels.push_back(Grouped(lo) + "–" + Grouped(hi));
    }
    return c;
}

Classes RateClasses()
{
    Classes c;
    c.lower.assign(std::begin(kRateBounds), std::end(kRateBounds));
    for (int i = 0; i < kClasses; i++) {
        double hi = i + 1 < kClasses ? kRateBounds[i + 1] : kRateTop;
        c.labels.push_back(Num(kRateBounds[i]) + "–" + Num(hi) + " %");
    }
    return c;
}

size_t ClassOf(const Classes &c, double value)
{
    size_t k = 0;
    while (k + 1 < c.lower.size() && value >= c.lower[k + 1])
        k++;
    return k;
}

// The attributes that name a figure's country, its class and its fill; a country without a value
// has neither code nor class, so that a check of the fills passes it over.
std::string Marks(std::string_view code, const MapValue *v, const Classes &c)
{
    std::string s = " class=\"c-";
    s += code;
    s += "\"";
    if (!v)
        return s + " fill=\"" + std::string(kNoValue) + "\"";
    size_t k = ClassOf(c, v->value);
    return s + " data-code=\"" + std::string(code) + "\" data-class=\"" + std::to_string(k + 1) +
           "\" fill=\"" + std::string(kClassColours[k]) + "\"";
}

// The end of the element with its hover text, or without.
std::string Close(std::string_view element, const MapValue *v)
{
    if (!v)
        return "/>\n";
    return "><title>" + Html(v->title) + "</title></" + std::string(element) + ">\n";
}

const MapValue *ValueOf(const std::map<std::string_view, const MapValue *> &byCode,
                        std::string_view code)
{
    auto it = byCode.find(code);
    return it == byCode.end() ? nullptr : it->second;
}

void Outlines(std::string &svg, const std::map<std::string_view, const MapValue *> &byCode,
              const Classes &c)
{
    svg += kOutlines;
    svg += "\n";
    for (size_t i = 0; i < kMapOutlineCount; i++) {
        const MapOutline &o = kMapOutlines[i];
        const MapValue *v = ValueOf(byCode, o.code);
        svg += "<path" + Marks(o.code, v, c) + " d=\"" + o.path + "\"" + Close("path", v);
    }
    svg += "</g>\n";
}

// Dots nearer than this would hide one another, as the Caribbean's would.
constexpr int kDotSpacing = 2 * kDotRadius + 2;
constexpr double kPi = 3.14159265358979323846;

struct DotPlace {
    int x;
    int y;
};

bool Crowded(const std::vector<DotPlace> &placed, int x, int y)
{
    return std::any_of(placed.begin(), placed.end(), [x, y](const DotPlace &p) {
        return std::hypot(p.x - x, p.y - y) < kDotSpacing;
    });
}

// The dot's own place, or where it would hide another, the nearest free one on rings around
// it, six more places on each ring.
DotPlace Free(const std::vector<DotPlace> &placed, const MapDot &d)
{
    for (int ring = 0;; ring++)
        for (int k = 0; k < std::max(1, 6 * ring); k++) {
            double angle = 2 * kPi * k / std::max(1, 6 * ring);
            int x = d.x + static_cast<int>(std::lround(ring * kDotSpacing * std::cos(angle)));
            int y = d.y + static_cast<int>(std::lround(ring * kDotSpacing * std::sin(angle)));
            if (!Crowded(placed, x, y))
                return {x, y};
        }
}

// Only the territories with a value: a grey dot would mark nothing but a place. A dot moved
// aside has a line to its place.
void Dots(std::string &svg, const std::map<std::string_view, const MapValue *> &byCode,
          const Classes &c)
{
    std::vector<const MapDot *> dots;
    std::vector<DotPlace> placed;
    for (size_t i = 0; i < kMapDotCount; i++)
        if (ValueOf(byCode, kMapDots[i].code)) {
            dots.push_back(&kMapDots[i]);
            placed.push_back(Free(placed, kMapDots[i]));
        }
    svg += kDots;
    svg += "\n";
    for (size_t i = 0; i < dots.size(); i++)
        if (placed[i].x != dots[i]->x || placed[i].y != dots[i]->y)
            svg += "<line x1=\"" + std::to_string(dots[i]->x) + "\" y1=\"" +
                   std::to_string(dots[i]->y) + "\" x2=\"" + std::to_string(placed[i].x) +
                   "\" y2=\"" + std::to_string(placed[i].y) + "\"/>\n";
    for (size_t i = 0; i < dots.size(); i++) {
        const MapValue *v = ValueOf(byCode, dots[i]->code);
        svg += "<circle" + Marks(dots[i]->code, v, c) + " cx=\"" + std::to_string(placed[i].x) +
               "\" cy=\"" + std::to_string(placed[i].y) + "\" r=\"" + std::to_string(kDotRadius) +
               "\"" + Close("circle", v);
    }
    svg += "</g>\n";
}

void Text(std::string &svg, int x, int y, std::string_view html)
{
    svg += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\">";
    svg += html;
    svg += "</text>\n";
}

// The caption, and under it a swatch with its label for each class and for no value, in as
// many rows as they need. Returns the height of the whole.
int Legend(std::string &svg, std::string_view caption, const Classes &c)
{
    int y = kMapHeight + kLegendGap;
    Text(svg, 0, y + 20, Html(FitText(caption, kFont, kMapWidth)));
    int x = 0;
    y += kLegendRow;
    for (size_t k = 0; k <= c.labels.size(); k++) {
        bool none = k == c.labels.size();
        std::string_view label = none ? kNoValueLabel : std::string_view(c.labels[k]);
        int width = kSwatch + kSwatchGap + TextWidth(label, kFont);
        if (x > 0 && x + width > kMapWidth) {
            x = 0;
            y += kLegendRow;
        }
        svg += "<rect class=\"legend\"";
        if (!none)
            svg += " data-class=\"" + std::to_string(k + 1) + "\"";
        svg += " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(kSwatch) + "\" height=\"" + std::to_string(kSwatch) + "\" fill=\"" +
               std::string(none ? kNoValue : kClassColours[k]) + "\" stroke=\"#999\"/>\n";
        Text(svg, x + kSwatch + kSwatchGap, y + 20, label);
        x += width + kItemGap;
    }
    return y + kLegendRow;
}

} // namespace

Drawing DrawWorldMap(const std::vector<MapValue> &values, std::string_view legend, bool rate)
{
    std::map<std::string_view, const MapValue *> byCode;
    double largest = 0;
    double smallest = INFINITY;
    for (const MapValue &v : values) {
        if (!MapHasCountry(v.code) || !byCode.emplace(v.code, &v).second)
            continue;
        // An infinite value is in the last class, which it does not choose.
        if (std::isfinite(v.value))
            largest = std::max(largest, v.value);
        smallest = std::min(smallest, v.value);
    }
    Classes c = rate ? RateClasses() : CountClasses(largest, smallest);
    Drawing d{kMapWidth, 0, ""};
    Outlines(d.body, byCode, c);
    Dots(d.body, byCode, c);
    d.height = Legend(d.body, legend, c);
    return d;
}

bool MapHasCountry(std::string_view code)
{
    const MapOutline *o = std::lower_bound(
        kMapOutlines, kMapOutlines + kMapOutlineCount, code,
        [](const MapOutline &a, std::string_view key) { return std::string_view(a.code) < key; });
    if (o != kMapOutlines + kMapOutlineCount && o->code == code)
        return true;
    const MapDot *d = std::lower_bound(
        kMapDots, kMapDots + kMapDotCount, code,
        [](const MapDot &a, std::string_view key) { return std::string_view(a.code) < key; });
    return d != kMapDots + kMapDotCount && d->code == code;
}

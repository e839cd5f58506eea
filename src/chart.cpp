// The page's charts: SVG primitives, the bar and column charts and the heat map, sized from
// their text.
#include "chart.h"

#include "escape.h"
#include "print.h"
#include "widths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The charts' own font, so that a downloaded chart looks the same on a slide; every text of a
// chart is at least kFont, which the page shows at least as large as the body's text.
constexpr std::string_view kChartFont =
    R"( font-family="DejaVu Sans, Segoe UI, Arial, Helvetica, sans-serif" font-size="24")";
constexpr int kFont = 24;
constexpr std::string_view kDark = "#1f5fbf";
constexpr std::string_view kLight = "#a9c4ea";
constexpr std::string_view kAxis = "#444";
constexpr std::string_view kEmptyCell = "#f2f2f2";
// The heat map runs from the lightest to the darkest shade, in red, green and blue.
constexpr int kCold[3] = {0xdc, 0xe8, 0xf7};
constexpr int kHot[3] = {0x08, 0x2a, 0x66};

// Bar charts, in the units of the chart's view box, which the page shows at most at their
// size: sixteen rows at 1280 px fit in 720 px of height.
constexpr int kChartWidth = 960;
constexpr int kLeastBarSpace = 300;
constexpr int kRowHeight = 40;
constexpr int kBarHeight = 28;
constexpr int kLegendHeight = 56;
constexpr int kGap = 12;

// A download fills a 16:9 slide, with its title above the chart.
constexpr int kSlideWidth = 1280;
constexpr int kSlideHeight = 720;
constexpr int kSlideMargin = 30;
constexpr int kSlideHeading = 120;
constexpr int kHeadingFont = 34;
// Bold letters of DejaVu Sans are at most this many hundredths of the regular ones' width.
constexpr int kBoldWidth = 115;

constexpr int kColumnChartHeight = 400;
constexpr int kCellHeight = 52;
constexpr int kLeastCellWidth = 56;
// The room beside the widest count of the heat map, so that counts in neighbouring cells
// never touch.
constexpr int kCellPadding = 16;
// The row labels and the title of the rows stand left of the grid, the column labels and
// their title above it.
constexpr int kGridLeft = 170;
constexpr int kGridTop = 84;

std::string Num(long long n)
{
    return std::to_string(n);
}

// The page groups a figure's digits from five on, where the checks do from four: a year or
// a count of four digits reads whole beside a chart's short labels.
constexpr int kPageGroupDigits = 5;

} // namespace

std::string Grouped(long long n)
{
    return GroupDigits(n, kPageGroupDigits);
}

namespace {

// The length of a bar for value of a largest value, at least a sliver when it is not 0.
int Length(long long value, long long largest, int space)
{
    if (value <= 0 || largest <= 0)
        return 0;
    return std::max(2, static_cast<int>(value * space / largest));
}

// A rectangle's place and size in the units of the view box.
struct Box {
    int x;
    int y;
    int w;
    int h;
};

void Rect(std::string &svg, Box box, std::string_view fill)
{
    svg += "<rect x=\"" + Num(box.x) + "\" y=\"" + Num(box.y) + "\" width=\"" + Num(box.w) +
           "\" height=\"" + Num(box.h) + "\" fill=\"";
    svg += fill;
    svg += "\"/>\n";
}

// Where a text stands: its anchor, start, middle or end, lies at x on the baseline y.
struct TextPlace {
    int x;
    int y;
    std::string_view anchor;
};

// text is HTML already.
void SvgText(std::string &svg, TextPlace at, std::string_view text, std::string_view extra = "")
{
    svg += "<text x=\"" + Num(at.x) + "\" y=\"" + Num(at.y) + "\" text-anchor=\"";
    svg += at.anchor;
    svg += "\"";
    svg += extra;
    svg += ">";
    svg += text;
    svg += "</text>\n";
}

void Line(std::string &svg, int x1, int y1, int x2, int y2)
{
    svg += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
           Num(y2) + "\" stroke=\"";
    svg += kAxis;
    svg += "\" stroke-width=\"2\"/>\n";
}

} // namespace

std::string PageSvg(const Drawing &d, std::string_view title)
{
    std::string svg = "<svg width=\"" + Num(d.width) + "\" height=\"" + Num(d.height) +
                      "\" viewBox=\"0 0 " + Num(d.width) + " " + Num(d.height) +
                      "\" role=\"img\" aria-label=\"";
    svg += title;
    svg += "\" style=\"max-width: " + Num(d.width) +
           "px; min-width: " + Fixed(static_cast<double>(d.width) / kFont, 2) + "em\">\n<g";
    svg += kChartFont;
    svg += ">\n";
    Rect(svg, {0, 0, d.width, d.height}, "#fff");
    return svg + d.body + "</g>\n</svg>\n";
}

std::string SlideSvg(const Drawing &d, std::string_view title, std::string_view pageTitle)
{
    int heading = TextWidth(title, kHeadingFont) * kBoldWidth / 100;
    int width = std::max({d.width + 2 * kSlideMargin, heading + 2 * kSlideMargin,
                          (d.height + kSlideHeading + kSlideMargin) * kSlideWidth / kSlideHeight});
    width = (width + kSlideWidth / 80 - 1) / (kSlideWidth / 80) * (kSlideWidth / 80);
    int height = width * kSlideHeight / kSlideWidth;
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + Num(kSlideWidth) +
                      "\" height=\"" + Num(kSlideHeight) + "\" viewBox=\"0 0 " + Num(width) + " " +
                      Num(height) + "\">\n<title>";
    svg += title;
    svg += "</title>\n<rect width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" fill=\"#fff\"/>\n<g";
    svg += kChartFont;
    svg += ">\n";
    SvgText(svg, {kSlideMargin, 48, "start"}, title,
            " font-size=\"" + Num(kHeadingFont) + "\" font-weight=\"bold\" fill=\"#0b2f66\"");
    SvgText(svg, {kSlideMargin, 92, "start"},
            Html(FitText(pageTitle, kFont, width - 2 * kSlideMargin)));
    int top = kSlideHeading + (height - kSlideHeading - kSlideMargin - d.height) / 2;
    svg += "<g transform=\"translate(" + Num((width - d.width) / 2) + " " + Num(top) + ")\">\n";
    return svg + d.body + "</g>\n</g>\n</svg>\n";
}

namespace {

// Returns where the legend ends.
int Legend(std::string &svg, int left, std::string_view dark, std::string_view light)
{
    Rect(svg, {left, 14, 24, 24}, kDark);
    SvgText(svg, {left + 32, 34, "start"}, dark);
    int x = left + 32 + TextWidth(dark, kFont) + 40;
    Rect(svg, {x, 14, 24, 24}, kLight);
    SvgText(svg, {x + 32, 34, "start"}, light);
    return x + 32 + TextWidth(light, kFont);
}

// A gap across a bar that is longer than the chart has room for.
void Break(std::string &svg, int x, int y)
{
    svg += "<path d=\"M" + Num(x) + " " + Num(y + kBarHeight) + " l10 -" + Num(kBarHeight) +
           " h8 l-10 " + Num(kBarHeight) + " z\" fill=\"#fff\"/>\n";
}

} // namespace

namespace {

// A label of two lines makes its row this much taller, so that its lines keep apart as those
// of two rows do.
constexpr int kSecondLine = 28;

// A label in width: on one line where it fits, else on two, broken at the last blank that
// lets the first fit; only the second line is cut, and only where it does not fit either.
std::vector<std::string> LabelLines(std::string_view label, int width)
{
    if (TextWidth(label, kFont) <= width)
        return {std::string(label)};
    size_t fits = std::string_view::npos;
    for (size_t i = label.find(' '); i != std::string_view::npos; i = label.find(' ', i + 1)) {
        if (TextWidth(label.substr(0, i), kFont) > width)
            break;
        fits = i;
    }
    if (fits == std::string_view::npos)
        return {FitText(label, kFont, width)};
    return {std::string(label.substr(0, fits)), FitText(label.substr(fits + 1), kFont, width)};
}

// The lines as one text, each ending at x; a blank starts the second, so that the text reads
// as the label does.
std::string LabelText(const std::vector<std::string> &lines, int x, int y)
{
    if (lines.size() == 1)
        return Html(lines[0]);
    return "<tspan x=\"" + Num(x) + "\" y=\"" + Num(y) + "\">" + Html(lines[0]) +
           "</tspan><tspan x=\"" + Num(x) + "\" y=\"" + Num(y + kSecondLine) + "\"> " +
           Html(lines[1]) + "</tspan>";
}

} // namespace

Drawing DrawBars(const BarChart &chart, int labelWidth)
{
    std::vector<std::vector<std::string>> labels;
    int left = 0;
    int note = 0;
    int height = 0;
    long long largest = 0;
    for (const Bar &b : chart.bars) {
        labels.push_back(LabelLines(b.label, labelWidth));
        for (const std::string &line : labels.back())
            left = std::max(left, TextWidth(line, kFont));
        note = std::max(note, TextWidth(b.note, kFont));
        height += kRowHeight + (labels.back().size() - 1) * kSecondLine;
        if (!b.rest)
            largest = std::max(largest, b.light);
    }
    if (largest == 0 && !chart.bars.empty())
        largest = chart.bars.back().light;
    left += 2 * kGap;
    int space = std::max(kLeastBarSpace, kChartWidth - left - note - 2 * kGap);
    Drawing d{left + space + note + 2 * kGap, kLegendHeight + height + kGap, ""};
    d.width = std::max(d.width, Legend(d.body, left, chart.darkName, chart.lightName) + kGap);
    int y = kLegendHeight;
    for (size_t i = 0; i < chart.bars.size(); i++) {
        const Bar &b = chart.bars[i];
        long long whole = chart.shares ? b.light : largest;
        int light = std::min(space, Length(b.light, whole, space));
        int dark = std::min(space, Length(b.dark, whole, space));
        int extra = static_cast<int>(labels[i].size() - 1) * kSecondLine;
        int bar = y + 6 + extra / 2;
        std::string label = LabelText(labels[i], left - kGap, y + 29);
        std::string shown =
            labels[i].size() == 1 ? labels[i][0] : labels[i][0] + " " + labels[i][1];
        if (shown != b.label)
            label = "<title>" + Html(b.label) + "</title>" + label;
        SvgText(d.body, {left - kGap, y + 29, "end"}, label,
                b.rest ? " font-style=\"italic\"" : "");
        Rect(d.body, {left, bar, light, kBarHeight}, kLight);
        Rect(d.body, {left, bar, dark, kBarHeight}, kDark);
        if (b.light > whole)
            Break(d.body, left + space - 3 * kGap, bar);
        SvgText(d.body, {left + std::max(light, dark) + kGap, bar + 23, "start"}, Html(b.note));
        y += kRowHeight + extra;
    }
    Line(d.body, left, kLegendHeight, left, y + 6);
    return d;
}

namespace {

// The headline: each figure in large type over its name, three to a row.
constexpr int kHeadlineColumns = 3;
constexpr int kFigureFont = 72;
constexpr int kFigureRow = 150;
constexpr int kLeastFigureWidth = 300;

} // namespace

Drawing DrawHeadline(const std::vector<HeadlineFigure> &figures)
{
    int cell = kLeastFigureWidth;
    for (const HeadlineFigure &f : figures)
        cell = std::max({cell, TextWidth(f.value, kFigureFont) * kBoldWidth / 100 + 2 * kGap,
                         TextWidth(f.name, kFont) + 2 * kGap});
    int rows = (static_cast<int>(figures.size()) + kHeadlineColumns - 1) / kHeadlineColumns;
    Drawing d{kHeadlineColumns * cell, rows * kFigureRow, ""};
    for (size_t i = 0; i < figures.size(); i++) {
        int x = static_cast<int>(i % kHeadlineColumns) * cell + cell / 2;
        int y = static_cast<int>(i / kHeadlineColumns) * kFigureRow;
        SvgText(d.body, {x, y + 84, "middle"}, figures[i].value,
                " font-size=\"" + Num(kFigureFont) + "\" font-weight=\"bold\" fill=\"#0b2f66\"");
        SvgText(d.body, {x, y + 128, "middle"}, figures[i].name);
    }
    return d;
}

Drawing DrawColumns(const ColumnChart &chart)
{
    constexpr int left = 70;
    int n = static_cast<int>(chart.columns.size());
    int slot = (kChartWidth - left - 20) / kLeastColumns;
    long long largest = 0;
    for (const ColumnBar &c : chart.columns) {
        largest = std::max(largest, c.dark + c.light);
        slot = std::max(slot, TextWidth(Grouped(c.dark + c.light), kFont) + kGap);
        if (chart.bounds.empty())
            slot = std::max(slot, TextWidth(c.label, kFont) + kGap);
    }
    for (const std::string &bound : chart.bounds)
        slot = std::max(slot, TextWidth(bound, kFont) + kGap);
    int top = chart.lightName.empty() ? 0 : kLegendHeight;
    int base = top + kColumnChartHeight - 80;
    int space = kColumnChartHeight - 130;
    // The last bound stands on the chart's right end.
    int right = chart.bounds.empty() ? 20 : slot / 2;
    Drawing d{std::max(kChartWidth, left + n * slot + right), top + kColumnChartHeight, ""};
    if (!chart.lightName.empty())
        Legend(d.body, left, chart.darkName, chart.lightName);
    for (int k = 0; k < n; k++) {
        const ColumnBar &c = chart.columns[k];
        int dark = Length(c.dark, largest, space);
        int h = Length(c.dark + c.light, largest, space);
        int x = left + k * slot;
        int width = std::min(slot - 12, std::max(slot / 2, slot - 28));
        if (h > dark)
            Rect(d.body, {x + (slot - width) / 2, base - h, width, h - dark}, kLight);
        Rect(d.body, {x + (slot - width) / 2, base - dark, width, dark}, kDark);
        SvgText(d.body, {x + slot / 2, base - h - 10, "middle"}, Grouped(c.dark + c.light));
        if (chart.bounds.empty())
            SvgText(d.body, {x + slot / 2, base + 30, "middle"}, Html(c.label));
    }
    for (size_t k = 0; k < chart.bounds.size(); k++)
        SvgText(d.body, {left + static_cast<int>(k) * slot, base + 30, "middle"},
                Html(chart.bounds[k]));
    Line(d.body, left, base, left + slot * n, base);
    SvgText(d.body, {left + slot * n / 2, base + 66, "middle"}, chart.across);
    SvgText(d.body, {30, top + (base - top) / 2, "middle"}, "papers",
            " transform=\"rotate(-90 30 " + Num(top + (base - top) / 2) + ")\"");
    return d;
}

namespace {

// Shades from light to dark by the logarithm of the count, so that the few authors with many
// papers do not wash out the many with few.
std::string Shade(int count, int largest, bool &dark)
{
    double t = std::log1p(count) / std::log1p(std::max(largest, 1));
    dark = t > 0.5;
    char color[8];
    int rgb[3];
    for (int i = 0; i < 3; i++)
        rgb[i] = static_cast<int>(std::lround(kCold[i] + t * (kHot[i] - kCold[i])));
    snprintf(color, sizeof color, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return color;
}

// A count in at most four characters, so that the cells stay narrow however many authors the
// data base has; the table under the heat map and the cell's tooltip have it exact.
// A cell's figure is rounded (12.3k) from five digits on, where its title gives it whole.
constexpr long long kRoundedFrom = 10000;

std::string Rounded(long long n)
{
    if (n < kRoundedFrom)
        return Num(n);
    if (n < 999500)
        return Num((n + 500) / 1000) + "k";
    if (n < 9950000)
        return Fixed(static_cast<double>(n) / 1e6, 1) + "M";
    return Num((n + 500000) / 1000000) + "M";
}

std::string CellText(long long n)
{
    std::string shown = Rounded(n);
    return n < kRoundedFrom ? shown : "<title>" + Grouped(n) + "</title>" + shown;
}

// Cells are as wide as the widest count that one shows: "4500" is wider than "12k".
int CellWidth(const std::vector<long long> &authors)
{
    int widest = 0;
    for (long long n : authors)
        widest = std::max(widest, TextWidth(Rounded(n), kFont));
    return std::max(kLeastCellWidth, widest + kCellPadding);
}

} // namespace

Drawing DrawGrid(const ShownGrid &g)
{
    int columns = static_cast<int>(g.columns.size());
    int rows = static_cast<int>(g.rows.size());
    long long largest = g.largest != 0 || g.authors.empty()
                            ? g.largest
                            : *std::max_element(g.authors.begin(), g.authors.end());
    int w = CellWidth(g.authors);
    int h = kCellHeight;
    std::string_view across = "accepted \xE2\x86\x92";
    Drawing d{kGridLeft + std::max(columns * w, TextWidth(across, kFont) + 20) + kGap,
              kGridTop + rows * h + kGap, ""};
    SvgText(d.body, {kGridLeft, 30, "start"}, across, " font-weight=\"bold\"");
    SvgText(d.body, {8, kGridTop - 12, "start"}, "rejected \xE2\x86\x93", " font-weight=\"bold\"");
    for (int x = 0; x < columns; x++)
        SvgText(d.body, {kGridLeft + x * w + w / 2, kGridTop - 12, "middle"}, g.columns[x]);
    for (int y = 0; y < rows; y++) {
        int top = kGridTop + y * h;
        SvgText(d.body, {kGridLeft - kGap, top + h / 2 + 8, "end"}, g.rows[y]);
        for (int x = 0; x < columns; x++) {
            long long n = g.authors[static_cast<size_t>(y) * columns + x];
            int left = kGridLeft + x * w;
            bool dark = false;
            Rect(d.body, {left + 1, top + 1, w - 2, h - 2},
                 n == 0 ? std::string(kEmptyCell)
                        : Shade(static_cast<int>(std::min<long long>(n, INT32_MAX)),
                                static_cast<int>(std::min<long long>(largest, INT32_MAX)), dark));
            if (n != 0)
                SvgText(d.body, {left + w / 2, top + h / 2 + 8, "middle"}, CellText(n),
                        dark ? " fill=\"#fff\"" : "");
        }
    }
    return d;
}

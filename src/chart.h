// The page's charts: bar charts, the column chart of authors per paper and the heat map of the
// authors' outcomes, as SVG for the page and for a slide.
#ifndef TALLIVOX_CHART_H
#define TALLIVOX_CHART_H

#include <string>
#include <string_view>
#include <vector>

// Labels longer than this take a second line in a chart on the page, where they would squeeze
// the bars, and are cut where two do not hold them; a download, which stands alone, has room
// for more.
constexpr int kLabelWidth = 400;
constexpr int kSlideLabelWidth = 900;

// A chart's contents in the units of its view box, which the page and a download frame.
struct Drawing {
    int width;
    int height;
    std::string body;
};

// One row of a bar chart: the dark bar lies over the light one, which is as long or longer,
// and a note follows them.
struct Bar {
    std::string label; // clean text
    long long light;
    long long dark;
    std::string note;
    bool rest; // the bar of the values beyond the chart's
};

struct BarChart {
    std::string_view darkName;
    std::string_view lightName;
    bool shares; // each light bar is the whole, and the dark one its share
    std::vector<Bar> bars;
};

// The author grid as the page shows it: the counts up to kGridCounts each in a row and a
// column of their own, larger ones gathered in one, so that its size does not depend on the
// data base.
struct ShownGrid {
    std::vector<std::string> columns;
    std::vector<std::string> rows;
    std::vector<long long> authors; // the cells, row after row
    size_t gatheredColumns;         // the report's columns that the last one gathers
    size_t gatheredRows;
    // The largest count of the grid that this one is a block of columns of, so that the
    // blocks share its shades; 0 where it is the whole grid.
    long long largest = 0;
};

// A column chart is at least as wide as this many columns need: those of the chart of authors
// per paper, the papers with 1 to 9 authors and with more.
constexpr int kLeastColumns = 10;

// A count as the page shows it: from five digits on in groups of three, "1,078,684".
std::string Grouped(long long n);
// The chart as the page shows it: as wide as the page, at most at its own size, and at least
// as wide as keeps its text as large as the body's.
std::string PageSvg(const Drawing &d, std::string_view title);
// The chart alone on a 16:9 slide, white, with its title and the page's above it.
std::string SlideSvg(const Drawing &d, std::string_view title, std::string_view pageTitle);
// The labels and the notes take what their longest needs, the bars the rest. The bar of the
// rest may be longer than the largest value's; it is cut, so that the values' bars keep
// their scale.
Drawing DrawBars(const BarChart &chart, int labelWidth);
// A figure of the headline: a count or a rate as the page shows it, and what it counts.
struct HeadlineFigure {
    std::string value;
    std::string_view name;
};
Drawing DrawHeadline(const std::vector<HeadlineFigure> &figures);
// One column of a column chart: the light part stands on the dark one.
struct ColumnBar {
    std::string label; // clean text
    long long dark;
    long long light;
};

struct ColumnChart {
    std::string_view across;   // what the labels under the columns are
    std::string_view darkName; // the legend, where the columns have light parts
    std::string_view lightName;
    std::vector<ColumnBar> columns;
    // Labels on the bounds between the columns, and at both ends, in place of the columns'
    // own: a bin's bounds are shorter than its range.
    std::vector<std::string> bounds;
};

// The columns are as wide as their labels and counts need, and at least as the chart of the
// authors per paper has them.
Drawing DrawColumns(const ColumnChart &chart);
Drawing DrawGrid(const ShownGrid &g);

#endif

// The page tallivox.html: the statistics as charts and tables in one file that needs nothing else.
#include "page.h"

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

// The page opens offline, from a mail attachment and in a locked-down browser: its style is
// inline, and it has no script, no web font and no external address.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Conference Paper Submission Statistics</title>
<style>
body { font-family: "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif; font-size: 20px;
  line-height: 1.4; color: #111; background: #fff; margin: 0 auto; max-width: 1200px;
  padding: 1rem 2rem 3rem; }
h1 { font-size: 2.2rem; margin: 0.5rem 0 0.25rem; color: #0b2f66; }
h2 { font-size: 1.6rem; margin: 2.5rem 0 0.5rem; padding-bottom: 0.2rem;
  border-bottom: 4px solid #1f5fbf; color: #0b2f66; }
.facts { font-size: 1.25rem; margin: 0.25rem 0 1rem; }
figure { margin: 1rem 0 0.5rem; }
svg { display: block; max-width: 100%; height: auto; }
.wide { overflow-x: auto; }
.wide svg { max-width: none; }
figcaption { margin-top: 0.3rem; font-size: 1rem; }
nav ul { list-style: none; padding: 0; margin: 0.5rem 0; display: flex; flex-wrap: wrap;
  gap: 0.3rem 1.5rem; font-size: 1rem; }
table { border-collapse: collapse; margin: 0.75rem 0; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: bold; padding-bottom: 0.3rem; }
th, td { border: 1px solid #999; padding: 0.15rem 0.6rem; }
thead th { background: #e3ecf8; }
td { text-align: right; }
th[scope=row] { text-align: left; font-weight: normal; overflow-wrap: anywhere; }
@media print {
  body { font-size: 11pt; max-width: none; padding: 0; }
  h1 { font-size: 20pt; }
  h2 { font-size: 15pt; break-after: avoid; margin-top: 1.5rem; }
  figure, svg, tr { break-inside: avoid; }
  figcaption, nav { display: none; }
  .wide { overflow: visible; }
  .wide svg { max-width: 100%; }
  #grid { font-size: 7pt; }
  #grid th, #grid td { padding: 0 2px; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
</style>
</head>
<body>
)";
constexpr std::string_view kTail = "</body>\n</html>\n";

constexpr std::string_view kTitle = "Conference Paper Submission Statistics";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The charts' own style, so that a downloaded chart looks the same on a slide.
constexpr std::string_view kChartFont =
    R"(style="font-family: 'DejaVu Sans', Arial, Helvetica, sans-serif; font-size: 22px")";
constexpr std::string_view kDark = "#1f5fbf";
constexpr std::string_view kLight = "#a9c4ea";
constexpr std::string_view kEmptyCell = "#f2f2f2";
// The heat map runs from the lightest to the darkest shade, in red, green and blue.
constexpr int kCold[3] = {0xdc, 0xe8, 0xf7};
constexpr int kHot[3] = {0x08, 0x2a, 0x66};

// Bar charts, in the units of the chart's view box, which the page scales to its width.
constexpr int kChartWidth = 1220;
// The widest character of the charts' font, digits included, which are 0.64 of its size.
constexpr int kCharWidth = 14;
constexpr int kLeastBarSpace = 300;
constexpr int kRowHeight = 36;
constexpr int kBarHeight = 26;
constexpr int kLegendHeight = 50;
// Longer labels are cut in the chart, where they would squeeze the bars; the table has them
// whole.
constexpr size_t kLabelChars = 20;
// A long list of countries is drawn in panels that a printed page can hold whole, and
// downloads as one chart.
constexpr size_t kPanelRows = 30;

constexpr int kColumnChartHeight = 380;
constexpr int kCellHeight = 52;
constexpr int kDigitWidth = 12;
constexpr std::string_view kCellFont = " font-size=\"18\"";
constexpr std::string_view kCellFontOnDark = " font-size=\"18\" fill=\"#fff\"";
// The row labels and the title of the rows stand left of the grid, the column labels and
// their title above it.
constexpr int kGridLeft = 140;
constexpr int kGridTop = 80;
constexpr int kGridTitleWidth = 160;

// C0 and C1 controls and non-characters are not allowed in a page either.
bool Unfit(uint32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
           (cp & 0xFFFE) == 0xFFFE;
}

// Text from the data base as HTML; at most chars characters, the last of a longer text
// becoming an ellipsis.
std::string Escape(std::string_view text, size_t chars = std::string_view::npos)
{
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::string html;
    size_t n = 0;
    for (auto it = valid.begin(); it != valid.end(); n++) {
        auto start = it;
        uint32_t cp = utf8::next(it, valid.end());
        if (n + 1 == chars && it != valid.end()) {
            html += "\xE2\x80\xA6";
            break;
        }
        switch (cp) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            if (Unfit(cp))
                html += kReplacement;
            else
                html.append(start, it);
        }
    }
    return html;
}

std::string Base64(const std::string &data)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t bits = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size())
            bits |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size())
            bits |= static_cast<unsigned char>(data[i + 2]);
        text += digits[bits >> 18];
        text += digits[(bits >> 12) & 63];
        text += i + 1 < data.size() ? digits[(bits >> 6) & 63] : '=';
        text += i + 2 < data.size() ? digits[bits & 63] : '=';
    }
    return text;
}

std::string Num(long long n)
{
    return std::to_string(n);
}

// A rate or an average as the report shows it, "-" where there is nothing to divide by.
std::string Shown(const Val &v)
{
    switch (v.kind) {
    case Val::kCount:
        return Num(v.count) + "%";
    case Val::kReal:
        return Fixed(v.real, 2);
    default:
        return "-";
    }
}

std::string Counted(long long n, std::string_view thing)
{
    return Num(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

// The length of a bar for value of a largest value, at least a sliver when it is not 0.
int Length(long long value, long long largest, int space)
{
    if (value <= 0 || largest <= 0)
        return 0;
    return std::max(2, static_cast<int>(value * space / largest));
}

void Write(Sink &out, std::string_view text)
{
    Print(out, "%s", {text});
}

std::string SvgStart(int width, int height, std::string_view label, bool standalone)
{
    std::string svg = "<svg";
    if (standalone)
        svg += R"( xmlns="http://www.w3.org/2000/svg")";
    svg += " width=\"" + Num(width) + "\" height=\"" + Num(height) + "\" viewBox=\"0 0 " +
           Num(width) + " " + Num(height) + "\" role=\"img\" aria-label=\"";
    svg += label;
    svg += "\" ";
    svg += kChartFont;
    svg += ">\n<rect width=\"" + Num(width) + "\" height=\"" + Num(height) + "\" fill=\"#fff\"/>\n";
    return svg;
}

void Rect(std::string &svg, int x, int y, int w, int h, std::string_view fill)
{
    svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" +
           Num(h) + "\" fill=\"";
    svg += fill;
    svg += "\"/>\n";
}

// anchor is start, middle or end; text is HTML already.
void Text(std::string &svg, int x, int y, std::string_view anchor, std::string_view text,
          std::string_view extra = "")
{
    svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" text-anchor=\"";
    svg += anchor;
    svg += "\"";
    svg += extra;
    svg += ">";
    svg += text;
    svg += "</text>\n";
}

void Legend(std::string &svg, int left, std::string_view first, std::string_view second)
{
    Rect(svg, left, 12, 24, 24, kDark);
    Text(svg, left + 32, 32, "start", first);
    int x = left + 70 + static_cast<int>(first.size()) * kCharWidth;
    Rect(svg, x, 12, 24, 24, kLight);
    Text(svg, x + 32, 32, "start", second);
}

// One row of a bar chart: two values, the first as large as the second or larger, and a note
// after the bars.
struct Bar {
    std::string label; // the value as the data base has it
    long long outer;
    long long inner;
    std::string note;
};

struct BarChart {
    std::string label;     // what the chart shows, for a screen reader
    std::string outerName; // what the light bars count
    std::string innerName; // and the dark ones
    bool nested;           // the dark bar lies over the light one, else beside it
    std::vector<Bar> bars;
};

size_t Chars(std::string_view text)
{
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    return static_cast<size_t>(utf8::distance(valid.begin(), valid.end()));
}

// Where the bars start, how long the longest is and what it counts: the labels and the notes
// take what their longest needs, the bars the rest. It is worked out once for a chart and
// serves all its panels, so that a chart of many bars costs time in proportion to them.
struct Layout {
    int left;
    int space;
    long long largest;
};

Layout LayOut(const BarChart &chart)
{
    size_t label = 4;
    size_t note = 0;
    long long largest = 0;
    for (const Bar &b : chart.bars) {
        label = std::max(label, std::min(kLabelChars, Chars(b.label)));
        note = std::max(note, Chars(b.note));
        largest = std::max(largest, b.outer);
    }
    int left = kCharWidth * static_cast<int>(label) + 20;
    int right = kCharWidth * static_cast<int>(note) + 20;
    return Layout{left, std::max(kLeastBarSpace, kChartWidth - left - right), largest};
}

std::string DrawBars(const BarChart &chart, const Layout &at, size_t from, size_t to,
                     bool standalone)
{
    long long largest = at.largest;
    int height = kLegendHeight + static_cast<int>(to - from) * kRowHeight + 10;
    std::string svg = SvgStart(kChartWidth, height, chart.label, standalone);
    Legend(svg, at.left, chart.innerName, chart.outerName);
    int y = kLegendHeight + 4;
    for (size_t i = from; i < to; i++, y += kRowHeight) {
        const Bar &b = chart.bars[i];
        int outer = Length(b.outer, largest, at.space);
        int inner = Length(b.inner, largest, at.space);
        std::string shown = Escape(b.label, kLabelChars);
        std::string whole = Escape(b.label);
        if (shown != whole)
            shown = "<title>" + whole + "</title>" + shown;
        Text(svg, at.left - 10, y + 20, "end", shown);
        if (chart.nested) {
            Rect(svg, at.left, y, outer, kBarHeight, kLight);
            Rect(svg, at.left, y, inner, kBarHeight, kDark);
        } else {
            Rect(svg, at.left, y, inner, kBarHeight / 2, kDark);
            Rect(svg, at.left, y + kBarHeight / 2, outer, kBarHeight / 2, kLight);
        }
        Text(svg, at.left + std::max(outer, inner) + 10, y + 20, "start", b.note);
    }
    svg += "<line x1=\"" + Num(at.left) + "\" y1=\"" + Num(kLegendHeight) + "\" x2=\"" +
           Num(at.left) + "\" y2=\"" + Num(y) + "\" stroke=\"#444\" stroke-width=\"2\"/>\n";
    return svg + "</svg>\n";
}

// The chart as it shows on the page, and a link that downloads it whole.
void Figure(Sink &out, std::string_view file, const std::vector<std::string> &panels,
            const std::string &standalone, bool wide = false)
{
    Write(out, wide ? "<figure>\n<div class=\"wide\">\n" : "<figure>\n<div>\n");
    for (const std::string &panel : panels)
        Write(out, panel);
    Write(out, "</div>\n<figcaption><a download=\"");
    Write(out, file);
    Write(out, "\" href=\"data:image/svg+xml;base64,");
    Write(out, Base64(standalone));
    Write(out, "\">Download this chart as SVG</a></figcaption>\n</figure>\n");
}

void BarFigure(Sink &out, std::string_view file, const BarChart &chart)
{
    Layout at = LayOut(chart);
    std::vector<std::string> panels;
    for (size_t from = 0; from < chart.bars.size(); from += kPanelRows)
        panels.push_back(
            DrawBars(chart, at, from, std::min(from + kPanelRows, chart.bars.size()), false));
    if (panels.empty())
        panels.push_back(DrawBars(chart, at, 0, 0, false));
    Figure(out, file, panels, DrawBars(chart, at, 0, chart.bars.size(), true));
}

// The page's sections in their order, with the anchors that the page's contents link to.
struct Section {
    std::string_view id;
    std::string_view title;
};
constexpr Section kRates{"acceptance", "Acceptance rates"};
constexpr Section kPerPaper{"authors", "Authors per paper"};
constexpr Section kFields{"by-field", "Accepted papers per field"};
constexpr Section kCountries{"by-country", "Submissions per country"};
constexpr Section kRegions{"by-region", "Submissions per region"};
constexpr Section kOutcomes{"outcomes", "Authors by accepted and rejected papers"};
constexpr Section kSections[] = {kRates, kPerPaper, kFields, kCountries, kRegions, kOutcomes};

void SectionStart(Sink &out, const Section &section)
{
    Print(out, "<section id=\"%s\">\n<h2>%s</h2>\n", {section.id, section.title});
}

void Contents(Sink &out)
{
    Write(out, "<nav><ul>\n");
    for (const Section &section : kSections)
        Print(out, "<li><a href=\"#%s\">%s</a></li>\n", {section.id, section.title});
    Write(out, "</ul></nav>\n");
}

void Heading(Sink &out, const Statistics &s, const char *dataBase)
{
    Write(out, "<header>\n<h1>");
    Write(out, kTitle);
    Print(out, "</h1>\n<p>Created from %s by tallivox.</p>\n<p class=\"facts\">", {dataBase});
    Print(out,
          "<strong>%d</strong> records, <strong>%d</strong> papers, <strong>%d</strong> "
          "authors</p>\n",
          {s.records, s.rates.papers.submitted, s.rates.authors.submitted});
    Contents(out);
    Write(out, "</header>\n");
}

void RateRow(Sink &out, std::string_view name, const Outcomes &o)
{
    Print(out, "<tr><th scope=\"row\">%s</th><td>%d</td><td>%d</td><td>%d</td><td>%s</td></tr>\n",
          {name, o.submitted, o.accepted, o.rejected, Shown(Rate(o.accepted, o.submitted))});
}

void RatesSection(Sink &out, const AcceptanceRates &r)
{
    SectionStart(out, kRates);
    Write(out, "<table id=\"rates\">\n<thead><tr><th "
               "scope=\"col\">Category</th><th scope=\"col\">Submitted</th><th "
               "scope=\"col\">Accepted</th><th scope=\"col\">Rejected</th><th "
               "scope=\"col\">Rate</th></tr></thead>\n<tbody>\n");
    RateRow(out, "Authors", r.authors);
    RateRow(out, "Papers", r.papers);
    RateRow(out, "Author-paper pairs", r.pairs);
    Print(out,
          "<tr><th scope=\"row\">Authors per paper (average)</th><td>%s</td><td>%s</td>"
          "<td>%s</td><td></td></tr>\n</tbody>\n</table>\n</section>\n",
          {Shown(Average(r.pairs.submitted, r.papers.submitted)),
           Shown(Average(r.pairs.accepted, r.papers.accepted)),
           Shown(Average(r.pairs.rejected, r.papers.rejected))});
}

std::string DrawColumns(const AuthorsPerPaper &n, bool standalone)
{
    constexpr int left = 80;
    constexpr int slot = 110;
    constexpr int base = kColumnChartHeight - 70;
    constexpr int space = base - 50;
    int largest = *std::max_element(n.begin(), n.end());
    std::string svg = SvgStart(left + slot * kMostAuthors + 20, kColumnChartHeight,
                               "Papers by number of authors", standalone);
    for (int k = 0; k < kMostAuthors; k++) {
        int h = Length(n[k], largest, space);
        int x = left + k * slot;
        Rect(svg, x + 20, base - h, slot - 40, h, kDark);
        Text(svg, x + slot / 2, base - h - 10, "middle", Num(n[k]));
        Text(svg, x + slot / 2, base + 28, "middle", Num(k + 1));
    }
    svg += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(base) + "\" x2=\"" +
           Num(left + slot * kMostAuthors) + "\" y2=\"" + Num(base) +
           "\" stroke=\"#444\" stroke-width=\"2\"/>\n";
    Text(svg, left + slot * kMostAuthors / 2, base + 60, "middle", "authors per paper");
    Text(svg, 30, base / 2, "middle", "papers",
         " transform=\"rotate(-90 30 " + Num(base / 2) + ")\"");
    return svg + "</svg>\n";
}

void PerPaperSection(Sink &out, const AuthorsPerPaper &n)
{
    SectionStart(out, kPerPaper);
    Figure(out, "tallivox-authors-per-paper.svg", {DrawColumns(n, false)}, DrawColumns(n, true));
    Write(out, "<table id=\"per-paper\">\n<caption>Papers by number of authors</caption>\n"
               "<thead><tr><th scope=\"col\">Authors</th>");
    for (int k = 1; k <= kMostAuthors; k++)
        Print(out, "<th scope=\"col\">%d</th>", {k});
    Write(out, "</tr></thead>\n<tbody><tr><th scope=\"row\">Papers</th>");
    for (int papers : n)
        Print(out, "<td>%d</td>", {papers});
    Write(out, "</tr></tbody>\n</table>\n</section>\n");
}

// The rows in the order of a chart: largest first, and in the report's order among equals.
template <typename Row, typename Key>
std::vector<const Row *> Sorted(const std::vector<Row> &rows, Key key)
{
    std::vector<const Row *> sorted;
    for (const Row &row : rows)
        sorted.push_back(&row);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&key](const Row *a, const Row *b) { return key(*a) > key(*b); });
    return sorted;
}

void FieldSection(Sink &out, const std::vector<FieldRow> &fields)
{
    auto sorted = Sorted(fields, [](const FieldRow &f) { return f.papers; });
    BarChart chart{"Accepted papers and author-paper pairs per field",
                   "author-paper pairs",
                   "papers",
                   false,
                   {}};
    for (const FieldRow *f : sorted)
        chart.bars.push_back(Bar{std::string(f->name), f->pairs, f->papers,
                                 Counted(f->papers, "paper") + ", " + Counted(f->pairs, "pair")});
    SectionStart(out, kFields);
    BarFigure(out, "tallivox-fields.svg", chart);
    Write(out, "<table id=\"fields\">\n<thead><tr><th scope=\"col\">Field</th><th "
               "scope=\"col\">Accepted papers</th><th scope=\"col\">Accepted author-paper "
               "pairs</th></tr></thead>\n<tbody>\n");
    for (const FieldRow *f : sorted)
        Print(out, "<tr><th scope=\"row\">%s</th><td>%d</td><td>%d</td></tr>\n",
              {Escape(f->name), f->papers, f->pairs});
    Write(out, "</tbody>\n</table>\n</section>\n");
}

std::string ValueNote(const ValueRow &v)
{
    return Num(v.accepted) + " of " + Num(v.submitted) + " \xC2\xB7 " +
           Shown(Rate(v.accepted, v.submitted)) + " \xC2\xB7 PC " + Num(v.members);
}

void ValueSection(Sink &out, const ValueTable &table, std::string_view id, const Section &section)
{
    auto sorted = Sorted(table.rows, [](const ValueRow &v) { return v.submitted; });
    BarChart chart{std::string("Submitted and accepted author-paper pairs per ") + std::string(id),
                   "submitted pairs",
                   "accepted pairs",
                   true,
                   {}};
    for (const ValueRow *v : sorted)
        chart.bars.push_back(Bar{std::string(v->name), v->submitted, v->accepted, ValueNote(*v)});
    SectionStart(out, section);
    BarFigure(out, std::string("tallivox-") + std::string(id) + ".svg", chart);
    Print(out, "<table id=\"%s\">\n<thead><tr><th scope=\"col\">%s</th>",
          {id, Escape(table.column)});
    Write(out, "<th scope=\"col\">Submitted pairs</th><th scope=\"col\">Accepted pairs</th><th "
               "scope=\"col\">Rate</th><th scope=\"col\">PC members</th></tr></thead>\n<tbody>\n");
    for (const ValueRow *v : sorted)
        Print(out,
              "<tr><th scope=\"row\">%s</th><td>%d</td><td>%d</td><td>%s</td><td>%d</td></tr>\n",
              {Escape(v->name), v->submitted, v->accepted, Shown(Rate(v->accepted, v->submitted)),
               v->members});
    Write(out, "</tbody>\n</table>\n</section>\n");
}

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

// Cells are as wide as the largest count needs, in digits of the cells' font.
int CellWidth(int largest)
{
    return std::max(kCellHeight, kDigitWidth * static_cast<int>(Num(largest).size()) + 16);
}

std::string DrawGrid(const OutcomeGrid &g, bool standalone)
{
    int columns = static_cast<int>(g.accepted.size());
    int rows = static_cast<int>(g.rejected.size());
    int largest = g.authors.empty() ? 0 : *std::max_element(g.authors.begin(), g.authors.end());
    int w = CellWidth(largest);
    int h = kCellHeight;
    int width = kGridLeft + std::max(columns * w, kGridTitleWidth) + 20;
    std::string svg = SvgStart(width, kGridTop + rows * h + 20,
                               "Authors by accepted and rejected papers", standalone);
    Text(svg, kGridLeft, 28, "start", "accepted \xE2\x86\x92", " font-weight=\"bold\"");
    Text(svg, 8, kGridTop - 10, "start", "rejected \xE2\x86\x93", " font-weight=\"bold\"");
    for (int x = 0; x < columns; x++)
        Text(svg, kGridLeft + x * w + w / 2, kGridTop - 10, "middle", Num(g.accepted[x]),
             kCellFont);
    for (int y = 0; y < rows; y++) {
        int top = kGridTop + y * h;
        Text(svg, kGridLeft - 8, top + h / 2 + 6, "end", Num(g.rejected[y]), kCellFont);
        for (int x = 0; x < columns; x++) {
            int n = g.authors[static_cast<size_t>(y) * columns + x];
            int left = kGridLeft + x * w;
            bool dark = false;
            Rect(svg, left + 1, top + 1, w - 2, h - 2,
                 n == 0 ? std::string(kEmptyCell) : Shade(n, largest, dark));
            if (n != 0)
                Text(svg, left + w / 2, top + h / 2 + 6, "middle", Num(n),
                     dark ? kCellFontOnDark : kCellFont);
        }
    }
    return svg + "</svg>\n";
}

void GridTable(Sink &out, const OutcomeGrid &g)
{
    Write(out, "<table id=\"grid\" aria-label=\"Authors by accepted (columns) and rejected "
               "(rows) author-paper pairs\">\n<thead><tr><th scope=\"col\">rejected \\ "
               "accepted</th>");
    for (int x : g.accepted)
        Print(out, "<th scope=\"col\">%d</th>", {x});
    Write(out, "</tr></thead>\n<tbody>\n");
    const int *cell = g.authors.data();
    for (int y : g.rejected) {
        Print(out, "<tr><th scope=\"row\">%d</th>", {y});
        for (size_t x = 0; x < g.accepted.size(); x++)
            Print(out, "<td>%d</td>", {*cell++});
        Write(out, "</tr>\n");
    }
    Write(out, "</tbody>\n</table>\n");
}

void GridSection(Sink &out, const OutcomeGrid &g)
{
    SectionStart(out, kOutcomes);
    Write(out, "<p>Each cell counts "
               "the authors with that many accepted and rejected author-paper pairs; the shade "
               "follows the count on a logarithmic scale.</p>\n");
    Figure(out, "tallivox-outcomes.svg", {DrawGrid(g, false)}, DrawGrid(g, true), true);
    GridTable(out, g);
    Write(out, "</section>\n");
}

} // namespace

void WritePage(Sink &out, const Statistics &s, const char *dataBase)
{
    Write(out, kHead);
    Heading(out, s, dataBase);
    RatesSection(out, s.rates);
    PerPaperSection(out, s.perPaper);
    FieldSection(out, s.fields);
    ValueSection(out, s.countries, "country", kCountries);
    ValueSection(out, s.regions, "region", kRegions);
    GridSection(out, s.grid);
    Write(out, kTail);
}

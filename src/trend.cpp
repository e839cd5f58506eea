// The section "Over the years" of the page, as charts and tables in the page's own look.
#include "trend.h"

#include "chart.h"
#include "escape.h"
#include "figure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Turns the counts in an Editions into one HTML section, written piece by piece to a Sink.
// WriteTrendSection calls the parts in page order, and each part writes its own charts, tables and
// paragraphs. Cells are put together as strings that already hold markup, so labels and names are
// escaped where they are put in, while chart labels go through Clean instead. The editions stand
// oldest first, and an edition's index in the figures is also its index in a row's values and
// present flags. At least one edition is needed.
constexpr std::string_view kDash = "\xE2\x80\x93";
constexpr std::string_view kNoBreak = "\xC2\xA0";

// The regions with the largest shares this year that the chart shows, at most so many bars
// of them; the table has them all.
constexpr size_t kChartRegions = 6;
constexpr size_t kRegionBars = 18;
// The bars of shares are drawn in tenths of a paper, as the shares are shown.
constexpr double kTenths = 10;

std::string Signed(double x, int decimals)
{
    std::string digits = Fixed(std::fabs(x), decimals);
    bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return zero ? digits : (x < 0 ? "-" : "+") + digits;
}

// A cell's figure with a smaller one under it, so that a table of several editions stays as
// narrow as the window.
std::string Under(const std::string &figure, const std::string &below)
{
    return figure + "<br><small>" + below + "</small>";
}

// A figure and its change from the edition before, where there is one.
std::string WithChange(const std::string &figure, const Val &change)
{
    // A change of any other kind, as for the first edition, leaves the figure alone with no second
    // line.
    if (change.kind != Val::kReal)
        return figure;
    return Under(figure, Signed(change.real, 1) + "%");
}

// The member pointer picks the count, so that one function serves papers, accepted papers, authors
// and countries. The first edition must not reach f[e - 1], which would lie before the vector.
std::string CountCell(const std::vector<EditionFigures> &f, size_t e, int EditionFigures::*count)
{
    Val change = e == 0 ? Val() : Change(f[e - 1].*count, f[e].*count);
    return WithChange(Grouped(f[e].*count), change);
}

// A rate changes by percentage points.
std::string RateCell(const std::vector<EditionFigures> &f, size_t e)
{
    std::string shown = Shown(f[e].rate);
    // Both rates must be numbers before they are subtracted; otherwise the cell shows the rate
    // alone.
    if (e == 0 || f[e].rate.kind != Val::kCount || f[e - 1].rate.kind != Val::kCount)
        return shown;
    // The difference of two percentages, not a relative change: 25 after 20 gives "+5 pt", where a
    // count would show +25.0%.
    long long points = f[e].rate.count - f[e - 1].rate.count;
    // The plus is added by hand because to_string writes only the minus; no change reads "0 pt".
    return Under(shown,
                 (points > 0 ? "+" : "") + std::to_string(points) + std::string(kNoBreak) + "pt");
}

// The change is relative to the edition before, as for the counts: 1.5 after 1.2 is 0.3 * 100 /
// 1.2, shown as "+25.0%". Unless both values are real, the change keeps its default and is not
// computed.
std::string PerAuthorCell(const std::vector<EditionFigures> &f, size_t e)
{
    const Val &now = f[e].papersPerAuthor;
    Val change;
    if (e > 0 && now.kind == Val::kReal && f[e - 1].papersPerAuthor.kind == Val::kReal)
        change =
            Val((now.real - f[e - 1].papersPerAuthor.real) * 100.0 / f[e - 1].papersPerAuthor.real);
    return WithChange(Shown(now), change);
}

void FiguresChart(Sink &out, const std::vector<EditionFigures> &f, std::string_view pageTitle)
{
    ColumnChart chart{"edition", "accepted papers", "other papers", {}, {}};
    // A column is split into accepted and other papers, which add up to the submitted ones: 120
    // papers with 30 accepted give 30 and 90.
    for (const EditionFigures &e : f)
        chart.columns.push_back(ColumnBar{Clean(e.label, kValueChars), e.accepted,
                                          static_cast<long long>(e.papers) - e.accepted});
    Drawing d = DrawColumns(chart);
    Figure(out, {"Submitted and accepted papers per edition", "tallivox-editions.svg"}, d, d,
           pageTitle);
}

void FiguresTable(Sink &out, const std::vector<EditionFigures> &f)
{
    Print(out,
          "<div class=\"table\"><table id=\"trend\" class=\"values%s\">\n<caption>Each "
          "edition's figures, as its report counts them</caption>\n<thead><tr><th "
          "scope=\"col\">Edition</th><th scope=\"col\">Submitted papers</th><th "
          "scope=\"col\">Accepted papers</th><th scope=\"col\">Rate</th><th "
          "scope=\"col\">Authors</th><th scope=\"col\">Countries</th><th scope=\"col\">Papers "
          "per author</th></tr></thead>\n<tbody>\n",
          {Long(f.size())});
    for (size_t e = 0; e < f.size(); e++)
        Print(out,
              "<tr><th scope=\"row\">%s</th><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</"
              "td><td>%s</td></tr>\n",
              {Escape(f[e].label), CountCell(f, e, &EditionFigures::papers),
               CountCell(f, e, &EditionFigures::accepted), RateCell(f, e),
               CountCell(f, e, &EditionFigures::authors),
               CountCell(f, e, &EditionFigures::countries), PerAuthorCell(f, e)});
    Write(out,
          "</tbody>\n</table></div>\n<p>Under each figure, the change from the edition "
          "before: in per cent, and for the rate in percentage points. Papers per author are the "
          "author-paper pairs per author.</p>\n");
}

// "2025 (3 slips), 2024 (1 slip)"
std::string SlipList(const std::vector<EditionFigures> &f)
{
    // The labels are escaped here, so the finished list is HTML and must not be escaped again.
    std::string list;
    for (const EditionFigures &e : f) {
        if (e.slips == 0)
            continue;
        // Tested on the list and not on the index, since the first editions may have been skipped
        // for having no slips.
        if (!list.empty())
            list += ", ";
        list += Escape(e.label) + " (" + Grouped(e.slips) + " " + Plural(e.slips, "slip") + ")";
    }
    return list;
}

void Slips(Sink &out, const std::vector<EditionFigures> &f)
{
    // An entry is never empty text, so an empty list means that no edition has slips.
    std::string list = SlipList(f);
    if (list.empty())
        Write(out, "<p>No edition has slips: the checks found nothing that changes these "
                   "numbers.</p>\n");
    else
        Print(out,
              "<p>Editions with slips that change their numbers: %s. <code>tallivox "
              "--check</code> lists them under each edition's folder.</p>\n",
              {list});
}

// Each edition's papers: the sum of its shares.
std::vector<double> Wholes(const std::vector<TrendRow> &rows, size_t editions)
{
    // Values are added without a look at the present flags, so a region absent from an edition
    // must hold 0 there. Each row needs at least as many values as there are editions.
    std::vector<double> whole(editions, 0);
    for (const TrendRow &row : rows)
        for (size_t e = 0; e < editions; e++)
            whole[e] += row.values[e];
    return whole;
}

std::string Percent(double part, double whole)
{
    // An edition whose regions add up to 0 gets a dash instead of a division by zero.
    return whole > 0 ? Fixed(part * 100.0 / whole, 1) + "%" : "-";
}

long long InTenths(double papers)
{
    // Bars take whole numbers, and tenths keep the one decimal that the notes show: 12.34 papers
    // become 123.
    return std::llround(papers * kTenths);
}

void RegionsChart(Sink &out, const Editions &e, const std::vector<double> &whole,
                  std::string_view pageTitle)
{
    // The chart's two names give the part first and the whole second, but a Bar takes the whole
    // first and then the part.
    BarChart chart{"the region's papers", "all papers", true, {}};
    // The least of three limits. Two editions allow 18 / 2 = 9 regions, cut to 6; five allow 18 /
    // 5 = 3, so 15 bars at most. Above 18 editions the quotient is 0, and max keeps one region
    // with all its bars. The regions are taken from the front, so the order of e.regions decides
    // which are drawn.
    size_t shown = std::min(
        {e.regions.size(), kChartRegions, std::max<size_t>(1, kRegionBars / e.figures.size())});
    for (size_t i = 0; i < shown; i++) {
        const TrendRow &row = e.regions[i];
        for (size_t k = 0; k < e.figures.size(); k++) {
            // No bar for an edition without the region, rather than an empty one.
            if (!row.present[k])
                continue;
            // The note is in papers although the bar is in tenths: 12.5 of 50.0 papers, 25.0%, has
            // a bar of 125 in 500.
            std::string note = Fixed(row.values[k], 1) + " of " + Fixed(whole[k], 1) +
                               std::string(kDot) + Percent(row.values[k], whole[k]);
            chart.bars.push_back(Bar{Clean(row.name, kValueChars) + std::string(kDot) +
                                         Clean(e.figures[k].label, kValueChars),
                                     InTenths(whole[k]), InTenths(row.values[k]), note, false});
        }
    }
    BarFigure(out, "Papers per region and edition, counted 1/n", "tallivox-editions-regions.svg",
              chart, pageTitle);
}

// Leaves the table body open for the caller to fill and close. The heading in first goes in
// unescaped.
void EditionColumns(Sink &out, std::string_view first, const std::vector<EditionFigures> &f)
{
    Print(out, "<thead><tr><th scope=\"col\">%s</th>", {first});
    for (const EditionFigures &e : f)
        Print(out, "<th scope=\"col\">%s</th>", {Escape(e.label)});
    Write(out, "</tr></thead>\n<tbody>\n");
}

void RegionsTable(Sink &out, const Editions &e, const std::vector<double> &whole)
{
    Print(out,
          "<div class=\"table\"><table id=\"trend-regions\" class=\"values%s\">\n<caption>Papers "
          "per region, counted 1/n, and under them their share of the edition's papers</caption>\n",
          {Long(e.regions.size())});
    EditionColumns(out, "Region", e.figures);
    for (const TrendRow &row : e.regions) {
        Print(out, "<tr><th scope=\"row\">%s</th>", {Escape(row.name)});
        // The cells follow the column heads only if a row has one value for each edition.
        for (size_t k = 0; k < row.values.size(); k++)
            Print(out, "<td>%s</td>",
                  {row.present[k] ? Under(Fixed(row.values[k], 1), Percent(row.values[k], whole[k]))
                                  : std::string(kDash)});
        Write(out, "</tr>\n");
    }
    Write(out, "</tbody>\n</table></div>\n");
}

void Regions(Sink &out, const Editions &e, std::string_view pageTitle)
{
    // Summed over all regions, not only the charted ones, so that chart and table show the same
    // shares of the whole edition.
    std::vector<double> whole = Wholes(e.regions, e.figures.size());
    RegionsChart(out, e, whole, pageTitle);
    Write(out, "<p>Each paper counts 1/n for the region of each of its n authors, so that an "
               "edition's regions add up to its papers.</p>\n");
    RegionsTable(out, e, whole);
}

std::string FieldName(const TrendRow &row, const std::vector<EditionFigures> &f)
{
    std::string name = Escape(row.name);
    // With a single edition the remark would be true of every field and say nothing.
    if (row.editions != 1 || f.size() < 2)
        return name;
    // The position of the only true flag is the edition's index: false, true, false gives 1. A row
    // that counts one edition must have that flag set, or k would run past the labels.
    size_t k = std::find(row.present.begin(), row.present.end(), true) - row.present.begin();
    return name + " (only in " + Escape(f[k].label) + ")";
}

void Fields(Sink &out, const Editions &e)
{
    Print(out,
          "<div class=\"table\"><table id=\"trend-fields\" class=\"values%s\">\n<caption>"
          "Submitted papers per field, each under the field of its first record</caption>\n",
          {Long(e.fields.size())});
    EditionColumns(out, "Field", e.figures);
    for (const TrendRow &row : e.fields) {
        Print(out, "<tr><th scope=\"row\">%s</th>", {FieldName(row, e.figures)});
        // The values are doubles because regions share the row type; here they are counts, rounded
        // back to whole numbers. A present field with 0 shows 0, an absent one the dash.
        for (size_t k = 0; k < row.values.size(); k++)
            Print(out, "<td>%s</td>",
                  {row.present[k] ? Grouped(std::llround(row.values[k])) : std::string(kDash)});
        Write(out, "</tr>\n");
    }
    Print(out,
          "</tbody>\n</table></div>\n<p>Fields are one where their names agree but for case, "
          "accents and blanks; %s marks an edition that has no such field.</p>\n",
          {kDash});
}

std::string Share(const PaperCounts &p)
{
    return Grouped(p.accepted) + " of " + Grouped(p.submitted) + std::string(kDot) +
           Shown(Rate(p.accepted, p.submitted));
}

// Used both as bar labels and, unescaped, as row heads, so these texts must stay free of
// characters special to HTML.
constexpr std::string_view kWithNew = "With a new author";
constexpr std::string_view kWithoutNew = "All authors known before";

void PaperRow(Sink &out, std::string_view name, const PaperCounts &p)
{
    Print(out, "<tr><th scope=\"row\">%s</th><td>%s</td><td>%s</td><td>%s</td></tr>\n",
          {name, Grouped(p.submitted), Grouped(p.accepted), Shown(Rate(p.accepted, p.submitted))});
}

void NewAuthorPapers(Sink &out, const NewAuthors &n, std::string_view pageTitle)
{
    BarChart chart{"accepted papers",
                   "submitted papers",
                   true,
                   {Bar{std::string(kWithNew), n.withNew.submitted, n.withNew.accepted,
                        Share(n.withNew), false},
                    Bar{std::string(kWithoutNew), n.withoutNew.submitted, n.withoutNew.accepted,
                        Share(n.withoutNew), false}}};
    BarFigure(out, "Acceptance of papers with and without a new author", "tallivox-new-authors.svg",
              chart, pageTitle);
    Write(out, "<table id=\"new-author-papers\">\n<caption>Papers with at least one new author, "
               "and papers whose authors all appeared before</caption>\n<thead><tr><th "
               "scope=\"col\">Papers</th><th scope=\"col\">Submitted</th><th "
               "scope=\"col\">Accepted</th><th scope=\"col\">Rate</th></tr></thead>\n<tbody>\n");
    PaperRow(out, kWithNew, n.withNew);
    PaperRow(out, kWithoutNew, n.withoutNew);
    Write(out, "</tbody>\n</table>\n");
}

void NewAuthorCountries(Sink &out, const NewAuthors &n)
{
    // Without countries both the table and the note that explains it are left out.
    if (n.countries.empty())
        return;
    Write(out, "<table id=\"new-author-countries\" class=\"values\">\n<caption>Countries with "
               "the most new authors</caption>\n<thead><tr><th scope=\"col\">Country</th><th "
               "scope=\"col\">New "
               "authors</th></tr></thead>\n<tbody>\n");
    for (const CountryAuthors &c : n.countries)
        Print(out, "<tr><th scope=\"row\">%s</th><td>%s</td></tr>\n",
              {Escape(c.name), Grouped(c.authors)});
    Write(out, "</tbody>\n</table>\n<p>Each new author counts under the country of the author's "
               "first record.</p>\n");
}

void NewAuthorsPart(Sink &out, const Editions &e, std::string_view pageTitle)
{
    const NewAuthors &n = e.newAuthors;
    // The last edition is the one whose authors are judged, and back() needs the figures not to be
    // empty.
    Print(out,
          "<h3 id=\"new-authors\">Authors who are new</h3>\n<p class=\"facts\"><strong>%s</strong> "
          "of the %s authors of %s are new (%s): no earlier edition has them.</p>\n",
          {Grouped(n.fresh), Grouped(n.authors), Escape(e.figures.back().label),
           Shown(Rate(n.fresh, n.authors))});
    Print(out,
          "<p>Found in an earlier edition: %s by their email, %s by their name. Two authors are "
          "one person where both have an email and the emails agree; "
          "where either has none, where their names agree but for case, accents and blanks, "
          "&ldquo;Family, Given&rdquo; read as &ldquo;Given Family&rdquo;. The page names no "
          "author.</p>\n",
          {Grouped(n.byEmail), Grouped(n.byName)});
    NewAuthorPapers(out, n, pageTitle);
    NewAuthorCountries(out, n);
}

} // namespace

void WriteTrendSection(Sink &out, const Editions &e, std::string_view pageTitle)
{
    // The section stays open across the calls below, so each part must close the elements it
    // opens.
    Print(out, "<section id=\"%s\">\n<h2>%s</h2>\n", {kTrendId, kTrendTitle});
    FiguresChart(out, e.figures, pageTitle);
    FiguresTable(out, e.figures);
    Slips(out, e.figures);
    Regions(out, e, pageTitle);
    Fields(out, e);
    NewAuthorsPart(out, e, pageTitle);
    Write(out, "</section>\n");
}

// What the page's sections share: a chart as a figure with its download, and a value, a rate
// and a table as every section shows them.
#ifndef TALLIVOX_FIGURE_H
#define TALLIVOX_FIGURE_H

#include "chart.h"
#include "print.h"

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::string_view kDot = " \xC2\xB7 ";

// The most characters of a value that the page shows anywhere, so that a data base of huge
// tokens still makes a page that a browser opens.
constexpr size_t kValueChars = 200;

// Printed, a chart or a table moves to the next page where the rest of one cannot hold it, so
// each is at most half a page: a chart is at most 11 cm tall, and a table of more rows than
// this breaks between its rows.
constexpr size_t kWholeRows = 12;

// A value of the data base as a table shows it.
std::string Escape(std::string_view text);
void Write(Sink &out, std::string_view text);
// The class that lets a table of rows break between them when printed.
std::string_view Long(size_t rows);
// A rate or an average as the report shows it, "-" where there is nothing to divide by.
std::string Shown(const Val &v);
std::string Base64(const std::string &data);
// What a figure is called: its title and the file name of its download.
struct FigureNames {
    std::string_view title;
    std::string_view file;
};
// The chart as it shows on the page, and a link that downloads it as a slide.
void Figure(Sink &out, FigureNames names, const Drawing &page, const Drawing &slide,
            std::string_view pageTitle);
// A bar chart, its slide with room for longer labels.
void BarFigure(Sink &out, std::string_view title, std::string_view file, const BarChart &chart,
               std::string_view pageTitle);

#endif

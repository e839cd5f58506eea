// The page's figures with their downloads, and values as the page's sections show them.
#include "figure.h"

#include "escape.h"

#include <cstdint>

// Turns values and charts into the HTML that the page's sections are made of. Text from the data
// base passes through Escape, which cleans and shortens it before it becomes HTML, while Write
// puts finished markup out as it is. BarFigure draws one chart at two label widths and hands both
// drawings to Figure, which shows the first and embeds the second as a Base64 download.
std::string Escape(std::string_view text)
{
    return Html(Clean(text, kValueChars));
}

void Write(Sink &out, std::string_view text)
{
    Print(out, "%s", {text});
}

std::string_view Long(size_t rows)
{
    return rows > kWholeRows ? " long" : "";
}

std::string Shown(const Val &v)
{
    switch (v.kind) {
    case Val::kCount:
        return Grouped(v.count) + "%";
    case Val::kReal:
        return Fixed(v.real, 2);
    default:
        return "-";
    }
}

// Each three bytes become 24 bits and four digits; a short last group is filled up with '='. The
// one byte "M" (77) gives the indexes 19 and 16, so "TQ==". The casts to unsigned char keep bytes
// above 127 from spreading sign bits.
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

void Figure(Sink &out, FigureNames names, const Drawing &page, const Drawing &slide,
            std::string_view pageTitle)
{
    Write(out, "<figure>\n<div class=\"chart\">\n");
    Write(out, PageSvg(page, names.title));
    Write(out, "</div>\n<figcaption><a download=\"");
    Write(out, names.file);
    Write(out, "\" href=\"data:image/svg+xml;base64,");
    Write(out, Base64(SlideSvg(slide, names.title, pageTitle)));
    Write(out, "\">Download this chart as SVG</a></figcaption>\n</figure>\n");
}

void BarFigure(Sink &out, std::string_view title, std::string_view file, const BarChart &chart,
               std::string_view pageTitle)
{
    Figure(out, {title, file}, DrawBars(chart, kLabelWidth), DrawBars(chart, kSlideLabelWidth),
           pageTitle);
}

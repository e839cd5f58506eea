#!/usr/bin/env python3
"""Checks a tallivox.html against the tallivox.dat of the same run.

    page_check.py REPORT PAGE         the page as written
    page_check.py --dom REPORT DOM    the page as a browser's DOM
    page_check.py --height PAGE       prints the height that a full-page screenshot needs

Reads the numbers back out of the page's tables and compares them with the report's
sections; checks that the charts are there, that the page stands alone (no script, no
external address) and that each chart downloads as an SVG of its own. Exits 1 on a mismatch.
"""
import base64
import html.parser
import re
import sys
import xml.etree.ElementTree as ET

FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)


class Page(html.parser.HTMLParser):
    """The tables by id, as rows of cell texts, and the charts of each section."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables = {}
        self.table = None
        self.cell = None
        self.section = None
        self.rects = {}
        self.svgs = {}
        self.downloads = []
        self.charset = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and "charset" in a:
            self.charset = a["charset"].lower()
        elif tag == "section":
            self.section = a.get("id")
        elif tag == "svg":
            self.svgs[self.section] = self.svgs.get(self.section, 0) + 1
        elif tag == "rect":
            self.rects[self.section] = self.rects.get(self.section, 0) + 1
        elif tag == "a" and "download" in a:
            self.downloads.append((a["download"], a.get("href", "")))
        elif tag == "table":
            self.table = self.tables.setdefault(a.get("id"), [])
        elif tag == "tr" and self.table is not None:
            self.table.append([])
        elif tag in ("td", "th") and self.table is not None:
            self.cell = []

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.table[-1].append("".join(self.cell).strip())
            self.cell = None
        elif tag == "table":
            self.table = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def report_sections(path):
    """The report's statistics lines, up to the control copy, as text."""
    lines = []
    with open(path, "rb") as f:
        for raw in f:
            # The page shows one U+FFFD per invalid sequence, Python one per byte.
            line = re.sub("\ufffd+", "\ufffd", raw.decode("utf-8", "replace").rstrip("\r\n"))
            if line.startswith("// Control Copy"):
                break
            lines.append(line)
    return lines


def after(lines, heading):
    i = next(i for i, l in enumerate(lines) if l.startswith(heading))
    block = []
    for l in lines[i + 1:]:
        if not l:
            break
        block.append(l)
    return block


def check_rates(lines, tables):
    rows = {r[0]: r[1:] for r in tables["rates"][1:]}
    block = after(lines, "Acceptance Rates:")
    names = {"Authors ": "Authors", "Papers ": "Papers", "Authors*Papers": "Author-paper pairs"}
    for line in block[1:4]:
        prefix = next(p for p in names if line.startswith(p))
        numbers = line[len(prefix):].split()
        check(rows[names[prefix]] == numbers, f"rates {names[prefix]}: {rows[names[prefix]]} {numbers}")
    averages = block[4][len("Authors/Paper"):].split()
    check(rows["Authors per paper (average)"][:3] == averages, f"averages {averages}")
    return rows


def check_per_paper(lines, tables):
    table = tables["per-paper"]
    counts = after(lines, "#Authors per Paper Statistic:")[1].split()[1:]
    check(table[0][1:] == [str(k) for k in range(1, 10)], "authors per paper header")
    check(table[1][1:] == counts, f"authors per paper {table[1][1:]} {counts}")


def check_values(block, table, pattern, key, what):
    expected = {}
    order = []
    for line in block:
        m = re.match(pattern, line)
        check(m is not None, f"{what}: report line {line!r}")
        if m:
            expected[m.group(1).strip()] = list(m.groups()[1:])
    for row in table[1:]:
        order.append(int(row[key]))
        check(expected.pop(re.sub("\ufffd+", "\ufffd", row[0]), None) == row[1:], f"{what} {row}")
    check(not expected, f"{what} missing from the page: {list(expected)}")
    check(order == sorted(order, reverse=True), f"{what} not sorted")
    return len(table) - 1


def check_grid(lines, tables):
    block = after(lines, "Authors submitting papers")
    table = tables["grid"]
    # A count of more than five digits runs into the cell before it in the report, so the
    # page's rows are written the report's way and compared as text.
    written = ["re\\ac" + "".join("%5s" % c for c in table[0][1:])]
    written += ["".join("%5s" % c for c in row) for row in table[1:]]
    check(written == block, "grid cells")


def check_alone(text, page):
    check(page.charset == "utf-8", "the page declares UTF-8")
    check(not re.search(r"<script|javascript:|@import|url\(|<link|<iframe|<img|<object|<embed",
                        text, re.I), "the page holds a script or loads something")
    check(not re.search(r"""(href|src)\s*=\s*["']?(https?:|ftp:|//)""", text, re.I),
          "the page links out")
    check(not re.search(r"https?://", text), "the page names an address")


def check_downloads(page):
    check(len(page.downloads) == 5, f"{len(page.downloads)} download links")
    for name, href in page.downloads:
        prefix = "data:image/svg+xml;base64,"
        check(href.startswith(prefix) and name.endswith(".svg"), f"download {name}")
        svg = ET.fromstring(base64.b64decode(href[len(prefix):]))
        check(svg.tag == "{http://www.w3.org/2000/svg}svg", f"download {name} is no SVG")


def check_page(report, path, dom):
    text = open(path, encoding="utf-8").read()
    page = Page()
    page.feed(text)
    lines = report_sections(report)
    rates = check_rates(lines, page.tables)
    check_per_paper(lines, page.tables)
    fields = check_values(after(lines, "Accepted papers only"), page.tables["fields"],
                          r"^(.*): +(\d+) +(\d+)$", 1, "fields")
    value = r"^(.*): +(\d+) +(\d+) +(\d+%|-) +(\d+)$"
    countries = check_values(after(lines, "             country:"), page.tables["country"], value,
                             1, "countries")
    regions = check_values(after(lines, "              region:"), page.tables["region"], value,
                           1, "regions")
    check_grid(lines, page.tables)
    facts = re.search(r"<strong>(\d+)</strong> records, <strong>(\d+)</strong> papers, "
                      r"<strong>(\d+)</strong> authors", text)
    check(facts is not None and list(facts.groups()) == [rates["Author-paper pairs"][0],
          rates["Papers"][0], rates["Authors"][0]], "the counts under the title")
    # Each bar chart has two bars a row, and every chart is there.
    for section, rows in (("by-field", fields), ("by-country", countries),
                          ("by-region", regions)):
        check(page.rects.get(section, 0) >= 2 * rows, f"bars of {section}")
    for section in ("authors", "by-field", "by-country", "by-region", "outcomes"):
        check(page.svgs.get(section, 0) >= 1, f"no chart in {section}")
    check(page.rects.get("outcomes", 0) >= len(page.tables["grid"][0]), "heat map cells")
    check_alone(text, page)
    if not dom:
        check_downloads(page)


def height(path):
    """The page's height in CSS pixels, a little more: charts at the width that the page gives
    them, table rows, headings."""
    text = open(path, encoding="utf-8").read()
    total = 600 + 200 * text.count("<section")
    for w, h in re.findall(r'<svg width="(\d+)" height="(\d+)"', text):
        w, h = int(w), int(h)
        # The bar charts shrink to the page's width; the heat map scrolls instead.
        total += (h * 1136 // w if 1136 < w <= 1300 else h) + 10
    total += 36 * text.count("<tr")
    return total + total // 10


def main(args):
    if args[0] == "--height":
        print(height(args[1]))
        return 0
    dom = args[0] == "--dom"
    if dom:
        args = args[1:]
    check_page(args[0], args[1], dom)
    for failure in FAILURES:
        print(failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

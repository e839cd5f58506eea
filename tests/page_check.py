#!/usr/bin/env python3
"""Checks a tallivox.html against the tallivox.dat of the same run, its data base and what
tallivox --check shows for it.

    page_check.py DATABASE REPORT PAGE CHECK         the page as written
    page_check.py --dom DATABASE REPORT DOM CHECK    the page as a browser's DOM
    page_check.py --height PAGE WIDTH          prints the height that a full-page screenshot
                                               at WIDTH pixels needs
    page_check.py --filled PGM...              checks that each printed page but the last,
                                               as a grey image, is at least half full
    page_check.py --printed PAGE TEXT          checks that the printed page's text (pdftotext)
                                               has the last row of each long table

Reads the numbers back out of the page's tables and compares them with the report's
sections, and the page's own numbers (papers per field, country and region, the papers of
more than nine authors, the bar of the values beyond the chart's) with a count of its own
from the data base, and its checks with the check's findings; checks that the charts are there, that the page stands alone (no
script, no external address), that it is at most 10 MB and that each chart downloads as a
16:9 SVG of its own with its title. Exits 1 on a mismatch.
"""
import base64
import fractions
import html.parser
import math
import re
import sys
import xml.etree.ElementTree as ET

FAILURES = []
COLUMNS = ["paper", "score", "confidence", "author", "country", "region", "field", "accepted",
           "pcmember"]
CHART_VALUES = 15
TABLE_ROWS = 1000
GRID_COUNTS = 20
MOST_BYTES = 10 * 1024 * 1024
ELLIPSIS = "\u2026"


def check(ok, what):
    if not ok:
        FAILURES.append(what)


def grouped(digits):
    """A count as the page shows it: from five digits on in groups of three."""
    n = int(digits)
    return f"{n:,}" if n >= 10000 else str(n)


def figure(text):
    """A table cell's count without its grouping, which must be the page's: a count of five
    digits or more in groups of three, a smaller one without."""
    if re.fullmatch(r"[\d,]+", text):
        check(text == grouped(text.replace(",", "")), f"the figure {text!r} is not grouped so")
        return text.replace(",", "")
    return text


def check_grouping(page):
    """No figure of five digits or more on the page stands without its groups: in the
    paragraphs, and in the charts' notes and counts, which are all but the labels of values."""
    loose = re.compile(r"(?<![\w,.])\d{5,}(?![\w,])")
    for section, text in page.paragraphs:
        check(not loose.search(text), f"{section}: ungrouped figure in {text!r}")
    for section, texts in page.texts.items():
        for text in texts:
            if re.match(r"^[\d,]+( of |%|$)", text):
                check(not loose.search(text), f"{section}: ungrouped figure in chart text {text!r}")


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
        self.texts = {}
        self.text = None
        self.paragraphs = []
        self.paragraph = None
        self.sections = []
        self.contents = []
        self.last_table = None
        self.captions = {}  # by table
        self.caption = None
        self.notes = []  # the paragraphs of the checks' section, with the table before each
        self.nav = False
        self.head_rows = None
        self.lines = []  # the lines of the text being read, where it has tspans
        self.label_lines = []  # per label of two lines or cut, its section and lines
        self.in_title = False
        self.headline = None  # the texts of the glance's figures
        self.in_headline = False
        self.item = None
        self.summaries = []  # the texts of the <summary> lines, by section
        self.summary = None
        self.figures = []  # per chart on the page: its section, aria-label and the elements
        # with a data-code, as (code, fill, hover text)
        self.coded = None
        self.swatch = None  # a map's legend swatch, as (class, fill, label), until its label
        self.headings = []  # the h2 and h3 headings, by section
        self.heading = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and "charset" in a:
            self.charset = a["charset"].lower()
        elif tag == "section":
            self.section = a.get("id")
            self.sections.append(self.section)
        elif tag == "nav":
            self.nav = True
        elif tag == "a" and a.get("href", "").startswith("#") and self.nav:
            self.contents.append(a["href"][1:])
        elif tag == "ul" and "headline" in a.get("class", ""):
            self.headline = []
            self.in_headline = True
        elif tag == "li" and self.in_headline:
            self.item = []
        elif tag == "summary":
            self.summary = []
        elif tag == "title":
            self.in_title = True
        elif tag == "caption":
            self.caption = []
        elif tag in ("h2", "h3"):
            self.heading = []
        elif tag == "svg":
            self.svgs[self.section] = self.svgs.get(self.section, 0) + 1
            self.figures.append((self.section, a.get("aria-label"), [], []))
        elif "data-code" in a and self.figures:
            self.coded = [a["data-code"], a.get("fill"), "", a.get("data-class"), tag]
            self.figures[-1][2].append(self.coded)
        elif tag == "rect":
            self.rects[self.section] = self.rects.get(self.section, 0) + 1
            if a.get("class") == "legend" and "data-class" in a and self.figures:
                self.swatch = [a["data-class"], a.get("fill"), ""]
                self.figures[-1][3].append(self.swatch)
        elif tag == "text":
            self.text = []
            self.lines = []
            self.plain = ""
        elif tag == "tspan" and self.text is not None:
            self.lines.append("")
        elif tag == "p":
            self.paragraph = []
        elif tag == "a" and "download" in a:
            self.downloads.append((a["download"], a.get("href", "")))
        elif tag == "table":
            self.table = self.tables.setdefault(a.get("id"), [])
            self.last_table = a.get("id")
        elif tag == "thead":
            self.head_rows = 0
        elif tag == "tr" and self.table is not None:
            # The rows of a header read as one.
            if self.head_rows is None or self.head_rows == 0:
                self.table.append([])
            if self.head_rows is not None:
                self.head_rows += 1
        elif tag in ("td", "th") and self.table is not None:
            self.cell = []

    def handle_endtag(self, tag):
        if tag == "thead":
            self.head_rows = None
        if tag == "nav":
            self.nav = False
        elif tag == "ul":
            self.in_headline = False
        elif tag == "li" and self.item is not None:
            self.headline.append("".join(self.item).strip())
            self.item = None
        elif tag == "summary" and self.summary is not None:
            self.summaries.append((self.section, "".join(self.summary).strip()))
            self.summary = None
        if tag == "title":
            self.in_title = False
        if tag == "title" and self.coded is not None:
            self.coded = None
        if tag == "text" and self.swatch is not None:
            self.swatch[2] = "".join(self.text or []).strip()
            self.swatch = None
        if tag == "text" and self.text is not None:
            self.texts.setdefault(self.section, []).append("".join(self.text))
            if self.lines:
                self.label_lines.append((self.section, [l.strip() for l in self.lines]))
            elif self.plain.endswith(ELLIPSIS):
                self.label_lines.append((self.section, [self.plain]))
            self.text = None
        elif tag == "p" and self.paragraph is not None:
            self.paragraphs.append((self.section, "".join(self.paragraph)))
            if self.section == "checks":
                self.notes.append((self.last_table, "".join(self.paragraph).strip()))
            self.paragraph = None
        elif tag in ("h2", "h3") and self.heading is not None:
            self.headings.append((self.section, "".join(self.heading).strip()))
            self.heading = None
        elif tag == "caption" and self.caption is not None:
            self.captions[self.last_table] = "".join(self.caption).strip()
            self.caption = None
        elif tag in ("td", "th") and self.cell is not None:
            text = "".join(self.cell).strip()
            self.table[-1].append(figure(text) if tag == "td" else text)
            self.cell = None
        elif tag == "table":
            self.table = None

    def handle_data(self, data):
        if self.item is not None:
            self.item.append(data)
        if self.summary is not None:
            self.summary.append(data)
        if self.coded is not None:
            self.coded[2] += data
        if self.cell is not None:
            self.cell.append(data)
        if self.text is not None:
            self.text.append(data)
            if self.lines and not self.in_title:
                self.lines[-1] += data
            elif not self.in_title:
                self.plain += data
        if self.paragraph is not None:
            self.paragraph.append(data)
        if self.caption is not None:
            self.caption.append(data)
        if self.heading is not None:
            self.heading.append(data)


def read_database(path):
    """The complete records, as the program reads them: whitespace-separated tokens, nine to a
    record; a token that begins with % or / comments out the rest of its line and abandons
    the record it is in."""
    records = []
    record = []
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    for line in data.split(b"\n"):
        for token in line.split():
            if token[:1] in (b"%", b"/"):
                record = []
                break
            # The page shows one U+FFFD per invalid sequence, Python one per byte.
            record.append(re.sub("\ufffd+", "\ufffd", token.decode("utf-8", "replace")))
            if len(record) == len(COLUMNS):
                records.append(record)
                record = []
    return records


def papers(records):
    """The papers as runs of adjacent records of one paper: (records, accepted), accepted as
    the first record says."""
    runs = []
    for i, r in enumerate(records):
        if i == 0 or r[0] != records[i - 1][0]:
            runs.append(([], r[7] == "Yes"))
        runs[-1][0].append(r)
    return runs


def paper_counts(runs, column, first_only):
    """Per value of a column, [submitted, accepted] papers: under the value of a paper's first
    record, or under every value that one of its records has."""
    counts = {}
    c = COLUMNS.index(column)
    for run, accepted in runs:
        values = {run[0][c]} if first_only else {r[c] for r in run}
        for v in values - {column}:
            n = counts.setdefault(v, [0, 0])
            n[0] += 1
            n[1] += accepted
    return counts


def rate(accepted, submitted):
    return "-" if submitted == 0 else "%d%%" % (100 * accepted // submitted)


def cut(name):
    """A value as the page shows it: one U+FFFD per invalid sequence, at most 200 characters."""
    name = re.sub("\ufffd+", "\ufffd", name)
    return name if len(name) <= 200 else name[:199] + ELLIPSIS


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


REPORT_AUTHORS = "Authors, by each author's last record, as in the report"


def check_rates(lines, tables):
    rows = {r[0]: r[1:] for r in tables["rates"][1:]}
    block = after(lines, "Acceptance Rates:")
    names = {"Authors ": REPORT_AUTHORS, "Papers ": "Papers", "Authors*Papers": "Author-paper pairs"}
    for line in block[1:4]:
        prefix = next(p for p in names if line.startswith(p))
        numbers = line[len(prefix):].split()
        check(rows[names[prefix]] == numbers, f"rates {names[prefix]}: {rows[names[prefix]]} {numbers}")
    averages = block[4][len("Authors/Paper"):].split()
    check(rows["Authors per paper (average)"][:3] == averages, f"averages {averages}")
    return rows


def check_per_paper(lines, tables, records):
    table = tables["per-paper"]
    counts = after(lines, "#Authors per Paper Statistic:")[1].split()[1:]
    check(table[0][1:] == [str(k) for k in range(1, 10)] + ["10+"], "authors per paper header")
    check(table[1][1:10] == counts, f"authors per paper {table[1][1:10]} {counts}")
    authors = {}
    for r in records:
        authors[r[0]] = authors.get(r[0], 0) + 1
    many = sum(1 for n in authors.values() if n > 9)
    check(table[1][10] == str(many), f"papers of 10 or more authors {table[1][10]} {many}")


def report_rows(block, pattern, what):
    """The report's rows of a table in its order, as (name, numbers)."""
    rows = []
    for line in block:
        m = re.match(pattern, line)
        check(m is not None, f"{what}: report line {line!r}")
        if m:
            rows.append((m.group(1).strip(), list(m.groups()[1:])))
    return rows


def check_values(page, rows, counts, table_id, what, report_columns):
    """The page's table: the values with the most submitted papers, at most TABLE_ROWS, each
    with its papers counted here and its pairs as the report has them in the columns
    report_columns of the page's rows."""
    table = page.tables[table_id][1:]
    order = {cut(name): i for i, (name, _) in enumerate(rows)}
    expected = {cut(name): numbers for name, numbers in rows}
    check(len(table) == min(len(rows), TABLE_ROWS), f"{what}: {len(table)} rows")
    keys = []
    for row in table:
        name = re.sub("\ufffd+", "\ufffd", row[0])
        n = counts.get(name, [0, 0])
        check([row[c] for c in report_columns] == expected.get(name), f"{what} {row}")
        check(row[1:4] == [str(n[0]), str(n[1]), rate(n[1], n[0])], f"{what} papers {row} {n}")
        keys.append((-n[0], order.get(name, -1)))
    check(keys == sorted(keys), f"{what} not in the order of submitted papers")
    more = [p for s, p in page.paragraphs if s == f"by-{table_id}" or (s == "by-field"
                                                                      and table_id == "fields")]
    if len(rows) > TABLE_ROWS:
        check(any(f"lists {grouped(len(rows) - TABLE_ROWS)} more" in p for p in more),
              f"{what}: the page does not say how many more the report lists")
    return rows


def tenths(x):
    """A share as the page shows it: one decimal, its whole part grouped."""
    whole, point, decimal = f"{float(x):.1f}".partition(".")
    return grouped(whole) + point + decimal


def check_shares(page, runs, column, table_id, what):
    """The columns 1/n: each paper gives 1/n to the value of each of its n records. Each row's
    shares are within the rounding of one decimal of the exact ones, the sentence under the
    table gives their sums as the papers, submitted and accepted, and where the table lists
    every value its column adds up to the papers."""
    c = COLUMNS.index(column)
    exact = {}
    for run, accepted in runs:
        for r in run:
            s = exact.setdefault(r[c], [fractions.Fraction(0), fractions.Fraction(0)])
            s[0] += fractions.Fraction(1, len(run))
            s[1] += fractions.Fraction(accepted, len(run))
    table = page.tables[table_id]
    head = table[0]
    check(head[0] == column.capitalize(), f"{what}: header {head[0]!r}")
    check(head[2] == "Author-paper pairs, and papers counted 1/n" and
          head[4:] == ["Submitted", "Accepted", "Rate", "Submitted", "1/n", "Accepted", "1/n", "Rate"],
          f"{what}: the columns 1/n are not beside the pairs: {head}")
    shown = [fractions.Fraction(0), fractions.Fraction(0)]
    for row in table[1:]:
        name = re.sub("\ufffd+", "\ufffd", row[0])
        s = exact.get(name, [0, 0])
        for k, col in ((0, 5), (1, 7)):
            value = fractions.Fraction(row[col].replace(",", ""))
            shown[k] += value
            check(abs(value - s[k]) <= fractions.Fraction(1, 20) and row[col] == tenths(value),
                  f"{what} {row[0]!r}: share {row[col]}, exactly {float(s[k]):.4f}")
    papers = [len(runs), sum(accepted for _, accepted in runs)]
    sentence = [p for s, p in page.paragraphs if s == f"by-{table_id}" and "1/n" in p]
    expected = (f"add up to the papers: {tenths(papers[0])} submitted and "
                f"{tenths(papers[1])} accepted.")
    check(len(sentence) == 1 and sentence[0].endswith(expected),
          f"{what}: the sentence under the table {sentence}, expected {expected!r}")
    values = [v for v in exact if v != column]
    if len(table) - 1 == len(values):
        whole = [sum(exact[v][k] for v in values) for k in (0, 1)]
        for k in (0, 1):
            check(abs(shown[k] - whole[k]) <= fractions.Fraction(len(values), 20),
                  f"{what}: the column 1/n adds up to {float(shown[k])}, not {float(whole[k])}")
        check(column in exact or whole == [fractions.Fraction(p) for p in papers],
              f"{what}: the shares {whole} are not the papers {papers}")


def check_rest(page, section, rows, runs, column, first_only, plural):
    """The chart's last bar, of the values beyond the CHART_VALUES with the most papers: each
    of their papers once."""
    if len(rows) <= CHART_VALUES:
        return
    counts = paper_counts(runs, column, first_only)
    order = {name: i for i, (name, _) in enumerate(rows)}
    ranked = sorted(order, key=lambda v: (-counts.get(v, [0])[0], order[v]))
    charted = set(ranked[:CHART_VALUES]) | {column}
    c = COLUMNS.index(column)
    submitted = accepted = 0
    for run, ok in runs:
        values = {run[0][c]} if first_only else {r[c] for r in run}
        if values - charted:
            submitted += 1
            accepted += ok
    texts = page.texts.get(section, [])
    label = f"{grouped(len(rows) - CHART_VALUES)} other {plural}"
    i = next((i for i, t in enumerate(texts) if t.endswith(label)), None)
    check(i is not None, f"{section}: no bar {label!r}")
    if i is not None:
        note = f"{grouped(accepted)} of {grouped(submitted)} \u00b7 {rate(accepted, submitted)}"
        check(texts[i + 1] == note or texts[i + 1].startswith(note + " \u00b7 1/n "),
              f"{section}: {texts[i + 1]!r}, expected {note!r}")


def check_grid(tables, records, authors):
    """The authors by their accepted and rejected records, counted here, with the counts above
    GRID_COUNTS gathered into one row and column; authors is the report's count of them, which
    includes those without a complete record."""
    outcomes = {}
    for r in records:
        if r[3] != "author":
            o = outcomes.setdefault(r[3], [0, 0])
            o[r[7] != "Yes"] += 1
    shown = lambda k: min(k, GRID_COUNTS + 1)
    cells = {}
    for accepted, rejected in outcomes.values():
        key = (shown(rejected), shown(accepted))
        cells[key] = cells.get(key, 0) + 1
    cells[(0, 0)] = cells.get((0, 0), 0) + authors - len(outcomes)
    label = lambda k: str(k) if k <= GRID_COUNTS else f"{GRID_COUNTS + 1}+"
    columns = range(max([0] + [shown(a) for a, _ in outcomes.values()]) + 1)
    rows = range(max([0] + [shown(r) for _, r in outcomes.values()]) + 1)
    expected = [["rejected \\ accepted"] + [label(x) for x in columns]]
    expected += [[label(y)] + [str(cells.get((y, x), 0)) for x in columns] for y in rows]
    # The table comes in blocks of columns, "grid" and then "grid-" and its first column's label.
    blocks = [rows for name, rows in tables.items() if name and name.startswith("grid")]
    shown = [list(row) for row in blocks[0]] if blocks else []
    for block in blocks[1:]:
        check(len(block) == len(shown) and [r[0] for r in block] == [r[0] for r in shown],
              "a block of the grid has other rows")
        for row, more in zip(shown, block):
            row += more[1:]
    check(shown == expected, "grid cells")


def check_authors_in(page, records, authors):
    """The authors with at least one accepted record, in the chart and in the table, and
    those whose every record is rejected."""
    accepted, seen = set(), set()
    for r in records:
        if r[3] != "author":
            seen.add(r[3])
            if r[7] == "Yes":
                accepted.add(r[3])
    row = next((r[1:] for r in page.tables["rates"] if r[0] == "Authors with an accepted paper"),
               None)
    expected = [str(authors), str(len(accepted)), str(len(seen - accepted)),
                rate(len(accepted), authors)]
    check(row == expected, f"authors with an accepted paper {row}, expected {expected}")
    texts = page.texts.get("acceptance", [])
    note = f"{grouped(len(accepted))} of {grouped(authors)} \u00b7 {rate(len(accepted), authors)}"
    check("Authors" in texts and texts[texts.index("Authors") + 1] == note,
          f"the chart's bar of authors is not {note!r}")


def check_members(page, runs):
    """The papers with a record that says its author is a PC member, and the others; where
    no record says so, the page says it once, and no bar counts members. True where the
    section has a chart."""
    counts = {True: [0, 0], False: [0, 0]}
    for run, accepted in runs:
        n = counts[any(r[8] == "Yes" for r in run)]
        n[0] += 1
        n[1] += accepted
    notes = [t for s in ("by-country", "by-region") for t in page.texts.get(s, [])]
    said = [p for s, p in page.paragraphs if "names no PC members" in p]
    if counts[True][0] == 0:
        check(len(said) == 1 and "pc-papers" not in page.tables,
              "the page does not say once that the data base names no PC members")
        check(not any("\u00b7 PC " in t for t in notes), "a bar counts PC members of none")
        return False
    rows = [r[1:] for r in page.tables.get("pc-papers", [])[1:]]
    expected = [[str(n[0]), str(n[1]), rate(n[1], n[0])] for n in (counts[True], counts[False])]
    check(rows == expected, f"papers with PC-member authors {rows}, expected {expected}")
    check(not said and any("\u00b7 PC " in t for t in notes),
          "the bars of countries and regions do not count PC members")
    return True


def score_value(text):
    m = re.fullmatch(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", text)
    x = float(text) if m else None
    return x if x is not None and math.isfinite(x) and (x != 0 or not re.search("[1-9]", m.group(1))) else None


def check_scores(page, runs):
    """Where most papers have a numeric score, the accepted and rejected papers per score
    value, or in ten equal bins where there are more than twenty values. True where the
    section has a chart."""
    values = {}
    unscored = 0
    for run, accepted in runs:
        x = score_value(run[0][1])
        if x is None:
            unscored += 1
            continue
        n = values.setdefault(x, [0, 0, 0])
        n[0] += 1
        n[1] += accepted
        n[2] += run[0][7] == "No"
    scored = sum(n[0] for n in values.values())
    if scored <= unscored:
        check("per-score" not in page.tables, "a chart of scores where most papers have none")
        return False
    order = sorted(values)
    rows = [values[x] for x in order]
    if len(order) > 20:
        least, step = order[0], (order[-1] - order[0]) / 10
        rows = [[0, 0, 0] for _ in range(10)]
        b = 0
        for x in order:
            while b + 1 < 10 and x >= least + (b + 1) * step:
                b += 1
            rows[b] = [a + c for a, c in zip(rows[b], values[x])]
    shown = [r[1:] for r in page.tables.get("per-score", [])[1:]]
    expected = [[str(s), str(a), str(r), rate(a, s)] for s, a, r in rows]
    check(shown == expected, f"scores {shown}, expected {expected}")
    return True


def check_alone(text, page):
    check(page.charset == "utf-8", "the page declares UTF-8")
    check(not re.search(r"<script|javascript:|@import|url\(|<link|<iframe|<img|<object|<embed",
                        text, re.I), "the page holds a script or loads something")
    check(not re.search(r"""(href|src)\s*=\s*["']?(https?:|ftp:|//)""", text, re.I),
          "the page links out")
    check(not re.search(r"https?://", text), "the page names an address")


def check_downloads(page, names, charts):
    """Each chart downloads as a 16:9 SVG with its title, a white background and its labels
    whole, as long as they are not very long."""
    check(len(page.downloads) == charts, f"{len(page.downloads)} download links, not {charts}")
    ns = "{http://www.w3.org/2000/svg}"
    for name, href in page.downloads:
        prefix = "data:image/svg+xml;base64,"
        check(href.startswith(prefix) and name.endswith(".svg"), f"download {name}")
        svg = ET.fromstring(base64.b64decode(href[len(prefix):]))
        check(svg.tag == ns + "svg", f"download {name} is no SVG")
        check(int(svg.get("width")) * 9 == int(svg.get("height")) * 16, f"download {name}: not 16:9")
        box = [int(x) for x in svg.get("viewBox").split()]
        check(box[2] * 9 == box[3] * 16, f"download {name}: view box {box}")
        title = svg.find(ns + "title")
        texts = ["".join(t.itertext()) for t in svg.iter(ns + "text")]
        check(title is not None and title.text and texts[:1] == [title.text],
              f"download {name}: no title over the chart")
        check(any(r.get("fill") == "#fff" and r.get("width") == str(box[2])
                  for r in svg.iter(ns + "rect")), f"download {name}: no white background")
        if name == "tallivox-outcomes.svg":
            check_cells(svg, ns)
        for t in texts[2:]:
            if t.endswith(ELLIPSIS):
                check(any(n.startswith(t[:-1]) and len(n) > 40 for n in names),
                      f"download {name}: label {t!r} cut")


def check_cells(svg, ns):
    """The heat map's cells are as wide as the widest count in them needs, so that counts in
    neighbouring cells never touch: a digit of the charts' font is 0.64 of its 24 units."""
    cells = [r for r in svg.iter(ns + "rect") if r.get("height") == "50"]
    # A rounded count has its exact one as its tooltip, which the cell does not show.
    shown = [(t.text or "") + "".join(child.tail or "" for child in t)
             for t in svg.iter(ns + "text")]
    counts = [c for c in shown if re.fullmatch(r"[\d.]+[kM]?", c)]
    widest = max([len(c) for c in counts] + [0])
    check(cells and all(int(r.get("width")) + 2 >= widest * 15.4 + 8 for r in cells),
          f"heat map cells narrower than {widest} digits")


def decoded(raw):
    # The page shows one U+FFFD per invalid sequence, Python one per byte.
    return re.sub("\ufffd+", "\ufffd", raw.decode("utf-8", "replace").rstrip("\r\n"))


def check_output(path):
    """What tallivox --check showed: its findings as (line, message) in order, the count not
    shown of each kind by name, the number of findings and notes and the number of records."""
    findings, more = [], {}
    with open(path, "rb") as f:
        lines = [decoded(raw) for raw in f]
    for line in lines[:-1]:
        m = re.match(r"^paperdb\.(?:dat|csv):(\d+): (.*)$", line)
        if m:
            findings.append((m.group(1), m.group(2)))
            continue
        m = re.match(r"^paperdb\.(?:dat|csv): (.*): ([\d,]+) more, not shown$", line)
        check(m is not None, f"check output line {line!r}")
        if m:
            more[m.group(1)] = int(m.group(2).replace(",", ""))
    m = re.match(r"^paperdb\.(?:dat|csv): (no findings|([\d,]+) findings?)"
                 r"(?: and ([\d,]+) notes?)? in ([\d,]+) records?$", lines[-1])
    check(m is not None, f"check summary {lines[-1]!r}")
    total = sum(int(m.group(g).replace(",", "")) for g in (2, 3) if m and m.group(g))
    slips = int(m.group(2).replace(",", "")) if m and m.group(2) else 0
    return findings, more, total, int(m.group(4).replace(",", "")) if m else -1, slips


def check_findings(page, path, records):
    """The checks' section comes last, with the findings that the check shows, kind by kind;
    where there are only notes, they are closed under a line that counts them. The glance
    tells how many there are."""
    findings, more, total, checked, slips = check_output(path)
    check(page.sections[-1:] == ["checks"] and page.contents == page.sections,
          f"the checks are not the last section, or the contents {page.contents} are not the "
          f"sections {page.sections}")
    line = [p for s, p in page.paragraphs if s == "glance" and "--check" in p]
    if total == 0:
        check(line == ["tallivox --check finds nothing to list in the data base; see the checks."],
              f"the glance says {line} of a clean data base")
    else:
        check(len(line) == 1 and f"would list {grouped(slips)} slip" in line[0] and
              f"and {grouped(total - slips)} note" in line[0],
              f"the glance says {line} of {total} findings")
    summaries = [s for section, s in page.summaries if section == "checks"]
    check((len(summaries) == 1) == (total > 0 and slips == 0),
          f"the checks are closed {summaries} where the glance says {line}")
    if summaries:
        check(summaries[0].startswith(f"{grouped(total)} note"),
              f"the closed checks count {summaries[0]!r}, not {total} notes")
    check(checked == records, f"the check counts {checked} records, the report {records}")
    texts = [text for _, text in page.notes]
    if total == 0:
        check(texts == [f"No problems found in {grouped(records)} record{'' if records == 1 else 's'}."],
              f"the clean data base's checks say {texts}")
        return
    # The slips and the notes each have a heading and a table of counts of their own, the
    # slips' only where there are some.
    slip_counts = {row[0]: int(row[1]) for row in page.tables.get("check-counts", [])[1:]}
    note_counts = {row[0]: int(row[1]) for row in page.tables.get("check-note-counts", [])[1:]}
    check(sum(slip_counts.values()) == slips and ("check-counts" in page.tables) == (slips > 0),
          f"the slips per kind {slip_counts}, the check {slips}")
    check(sum(note_counts.values()) == total - slips and
          ("check-note-counts" in page.tables) == (total > slips),
          f"the notes per kind {note_counts}, the check {total - slips}")
    check(page.tables.get("check-counts", [[]])[0][1:] == (["Slips"] if slips else []) and
          page.tables.get("check-note-counts", [[]])[0][1:] == (["Notes"] if total > slips else []),
          "the tables of counts are not headed Slips and Notes")
    headings = [h for s, h in page.headings if s == "checks"]
    check(headings == ["Checks of the data base"] + ["Slips"] * (slips > 0) +
          ["Notes"] * (total > slips), f"the checks' headings {headings}")
    counts = {**slip_counts, **note_counts}
    shown = []
    for name, count in counts.items():
        kind = next((table for table, caption in page.captions.items()
                     if table and table.startswith("check-") and caption == name), None)
        check((kind is not None) == (count > 0), f"the list of {name}")
        if kind is None:
            continue
        rows = page.tables[kind][1:]
        shown += [(row[0], re.sub("\ufffd+", "\ufffd", row[1])) for row in rows]
        rest = [int(m.group(1).replace(",", "")) for table, text in page.notes if table == kind
                for m in [re.match(r"^And ([\d,]+) more of this kind\.$", text)] if m]
        check(len(rows) <= 20 and rest == ([more[name]] if name in more else []) and
              len(rows) + sum(rest) == count, f"{name}: {len(rows)} shown, {rest} more, {count}")
    check(shown == findings, "the page's findings are not those of the check")


MAPS = ["Submitted papers per country", "Acceptance rate per country"]


def check_glance(page, rates, records, papers_of, countries):
    """The glance's figures are the tables' counts; its two maps are there, and where the map
    marks its countries with data-code, each country's hover text gives its papers and the
    fills are classes: no two fills' ranges of values overlap. Returns the countries with an
    accepted paper, which the second chart of countries shows."""
    members = sum(int(row[9]) for row in page.tables["country"][1:])
    papers = rates["Papers"]
    names = {r[4] for r in records} - {"country"}
    figures = page.headline or []
    expected = [f"{grouped(papers[0])} submissions", f"{grouped(papers[1])} accepted papers",
                f"{rate(int(papers[1]), int(papers[0]))} acceptance rate",
                f"{grouped(rates[REPORT_AUTHORS][0])} authors"]
    check(figures[:4] == expected, f"the glance's figures {figures}, expected {expected}")
    # A country is counted once however it is written: at most once per text as the table of
    # regions compares them, without regard to case, blanks and dots.
    texts = {re.sub(r"[\s.]+", "", n.lower()) for n in names}
    shown = int(figures[4].split()[0].replace(",", "")) if len(figures) > 4 else -1
    check(figures[4:5] == [f"{grouped(shown)} countries"] and (0 < shown <= len(texts) or
                                                               shown == len(texts) == 0),
          f"the glance counts {figures[4:5]} of {len(texts)} country texts")
    if len(page.tables["country"]) - 1 == len(countries):
        check(figures[5:] == [f"{grouped(members)} PC members"],
              f"the glance counts {figures[5:]}, the table {members} PC members")
    maps = [f for f in page.figures if f[0] == "glance"]
    check([label for _, label, _, _ in maps] == MAPS, f"the glance's maps {maps}")
    counts = paper_counts(papers_of, "country", False)
    for _, label, coded, legend in maps:
        check_fills(label, coded, label == MAPS[1], legend, counts)
        # The territories too small for an outline are drawn as dots.
        dots = {code for code, _, _, _, tag in coded if tag == "circle"}
        named = {DOTS[n] for n in names if n in DOTS}
        check(named <= dots, f"{label}: no dot for {sorted(named - dots)}")
    return sum(1 for n in paper_counts(papers_of, "country", False).values() if n[1] > 0)


# Territories that the map draws as dots, by names that the table of regions knows.
DOTS = {"Singapore": "SG", "HongKong": "HK", "Luxembourg": "LU", "Malta": "MT", "Bahrain": "BH"}


def in_class(value, label, rate):
    """Whether a value lies in the range that a legend's label gives: "1", "2–4", "25+" or
    "10–20 %", a rate's upper bound the next class's lower one."""
    bounds = [float(b.replace(",", "")) for b in re.findall(r"[\d,.]+", label)]
    if label.rstrip(" %").endswith("+"):
        return len(bounds) == 1 and value >= bounds[0]
    if len(bounds) == 1:
        return value == bounds[0]
    return len(bounds) == 2 and bounds[0] <= value <= bounds[1]


def check_fills(label, coded, rate, legend, counts):
    """The countries that a map fills, by the elements with a data-code: each hover text
    "NAME: N submitted papers, A accepted · R%" with at least the papers of NAME, each
    filled in the colour of its class's swatch in the legend, whose range holds its value; no
    two fills' ranges of values overlap."""
    ranges = {}
    swatches = {cls: (fill, text) for cls, fill, text in legend}
    for code, fill, title, cls, _ in coded:
        m = re.search(r"^(.*): ([\d,]+) submitted papers?, ([\d,]+) accepted \u00b7 (\d+%|-)$",
                      title.strip())
        check(re.fullmatch(r"[A-Z]{2}", code) is not None and m is not None,
              f"{label}: country {code} {title!r}")
        if m is None or fill is None:
            continue
        n, a = int(m.group(2).replace(",", "")), int(m.group(3).replace(",", ""))
        name = re.sub("\ufffd+", "\ufffd", m.group(1))
        # A country written in several ways is one on the map, under one of its ways, with
        # the papers of all: at least those of the way it is named by.
        if name in counts:
            check(n >= counts[name][0] and a >= counts[name][1],
                  f"{label}: {code} {name} has {counts[name]}, more than {n} {a}")
        value = 100 * a / n if rate else n
        swatch = swatches.get(cls)
        check(swatch is not None and swatch[0] == fill and in_class(value, swatch[1], rate),
              f"{label}: {code} of {value:g} is filled {fill} of class {cls}, whose swatch is "
              f"{swatch}")
        low, high = ranges.get(fill, (value, value))
        ranges[fill] = (min(low, value), max(high, value))
    spans = sorted(ranges.values())
    check(all(a[1] < b[0] for a, b in zip(spans, spans[1:])),
          f"{label}: the fills' classes overlap: {spans}")


def printed_font(w, h, tallest=680):
    """The size in pt that a chart's 24 units print at: as wide as an A4 page within its
    margins, 527 pt, at most 24 cm, 680 pt, tall (a block of the heat map 7 cm, 200 pt)."""
    return 24 * min(1, 527 / w, tallest / h)


def check_printed_grid(text, columns, rows):
    """Printed, the heat map's figures are at least 8 pt: where the whole map would print
    them smaller, it is left to the screen, and blocks of its columns and rows, each printing
    them at 8 pt or more, stand in for it on paper, together each of its cells once."""
    section = text[text.index('<section id="outcomes">'):]
    section = section[:section.index("</section>")]
    svg = r'<svg width="(\d+)" height="(\d+)"[^>]*aria-label="Authors by accepted and rejected papers'
    whole = re.search(svg + '"', section)
    check(whole is not None, "no heat map")
    if whole is None:
        return
    size = printed_font(int(whole.group(1)), int(whole.group(2)))
    screen = re.search(r'<div class="screen">\n<figure>\n<div class="chart">\n' + svg + '"',
                       section) is not None
    blocks = re.findall(r'<figure class="print">\n<div class="chart">\n' + svg +
                        r', accepted ([^"]+) to ([^"]+), rejected ([^"]+) to ([^"]+)"', section)
    check(screen == (size < 8) and bool(blocks) == (size < 8),
          f"the heat map prints at {size:.1f} pt, left to the screen: {screen}, "
          f"{len(blocks)} printed blocks")
    cells = []
    for w, h, first, last, top, bottom in blocks:
        check(printed_font(int(w), int(h), 200) >= 8, f"a block of the heat map prints at "
              f"{printed_font(int(w), int(h), 200):.1f} pt")
        if not {first, last} <= set(columns) or not {top, bottom} <= set(rows):
            check(False, f"a block of the heat map of columns {first} to {last}, rows {top} to "
                  f"{bottom}")
            continue
        cells += [(x, y) for y in rows[rows.index(top):rows.index(bottom) + 1]
                  for x in columns[columns.index(first):columns.index(last) + 1]]
    check(not blocks or sorted(cells) == sorted((x, y) for y in rows for x in columns),
          "the printed blocks of the heat map do not show each cell once")


def check_cut_labels(page):
    """A bar's label is cut only where two lines cannot hold it: a label on one line is cut
    only where it has no blank to break at, and a label on two breaks at a blank."""
    for section, lines in page.label_lines:
        text = " ".join(lines)
        if len(lines) == 1 and text.endswith(ELLIPSIS):
            check(" " not in text[:-1], f"{section}: label {text!r} cut on one line")
        check(len(lines) <= 2 and all(lines), f"{section}: label {lines}")


def check_page(database, report, path, dom, checked):
    raw = open(path, "rb").read()
    check(len(raw) <= MOST_BYTES, f"the page has {len(raw)} bytes")
    text = raw.decode("utf-8")
    page = Page()
    page.feed(text)
    # A long table's rows beyond its first ones are a table of their own, under <details>.
    for name in [n for n in page.tables if n and n.endswith("-more")]:
        check(len(page.tables[name[:-5]]) == 16, f"{name} follows a table of other than 15 rows")
        page.tables[name[:-5]] += page.tables.pop(name)[1:]
    lines = report_sections(report)
    records = read_database(database)
    runs = papers(records)
    rates = check_rates(lines, page.tables)
    check_per_paper(lines, page.tables, records)
    fields = report_rows(after(lines, "Accepted papers only"), r"^(.*): +(\d+) +(\d+)$", "fields")
    value = r"^(.*): +(\d+) +(\d+) +(\d+%|-) +(\d+)$"
    countries = report_rows(after(lines, "             country:"), value, "countries")
    regions = report_rows(after(lines, "              region:"), value, "regions")
    check_values(page, fields, paper_counts(runs, "field", True), "fields", "fields", [2, 4])
    check_values(page, countries, paper_counts(runs, "country", False), "country", "countries",
                 [4, 6, 8, 9])
    check_values(page, regions, paper_counts(runs, "region", False), "region", "regions",
                 [4, 6, 8, 9])
    check_shares(page, runs, "country", "country", "countries")
    check_shares(page, runs, "region", "region", "regions")
    check_rest(page, "by-field", fields, runs, "field", True, "fields")
    check_rest(page, "by-country", countries, runs, "country", False, "countries")
    check_rest(page, "by-region", regions, runs, "region", False, "regions")
    check_grid(page.tables, records, int(rates[REPORT_AUTHORS][0]))
    check_authors_in(page, records, int(rates[REPORT_AUTHORS][0]))
    members = check_members(page, runs)
    scores = check_scores(page, runs)
    records_said = f"Created from {grouped(len(records))} record{'' if len(records) == 1 else 's'} of"
    check(records_said in text, "the count of records under the title")
    accepted_countries = check_glance(page, rates, records, runs, countries)
    check_grouping(page)
    # Each bar chart has two bars a row, at most sixteen rows, and every chart is there; the
    # countries have a second chart, of those with accepted papers.
    for section, rows, more in (("acceptance", 3, 0), ("by-field", len(fields), 0),
                                ("by-country", len(countries), accepted_countries),
                                ("by-region", len(regions), 0)):
        bars = min(rows, CHART_VALUES + 1) + min(more, CHART_VALUES)
        check(2 * bars <= page.rects.get(section, 0) <= 2 * bars + 24, f"bars of {section}")
    for section in ("acceptance", "authors", "by-field", "by-region") + \
            ("pc-authors",) * members + ("scores",) * scores:
        check(page.svgs.get(section, 0) == 1, f"no chart in {section}")
    check(page.svgs.get("by-country", 0) == 1 + (accepted_countries > 0), "charts of countries")
    check(page.svgs.get("outcomes", 0) == 1 + text.count('<figure class="print">'),
          "no heat map, or other charts than its printed blocks beside it")
    check(page.svgs.get("glance", 0) == 2, "the glance has not its two maps")
    check(page.rects.get("outcomes", 0) >= len(page.tables["grid"][0]), "heat map cells")
    # A data base of records tells accepted or not, no decisions: the section says so in one
    # line, with neither chart nor table.
    said = [p for s, p in page.paragraphs if s == "decisions"]
    check(said == ["The data base says only whether a paper is accepted, not by which decision."]
          and "decisions" not in page.svgs and "per-decision" not in page.tables,
          f"the kinds of acceptance of a data base without decisions: {said}")
    check_alone(text, page)
    check_cut_labels(page)
    if not dom:
        check_printed_grid(text, [label for name, rows in page.tables.items()
                                  if name and name.startswith("grid") for label in rows[0][1:]],
                           [row[0] for row in page.tables["grid"][1:]])
    check_findings(page, checked, int(rates["Author-paper pairs"][0]))
    if not dom:
        names = [name for name, _ in fields + countries + regions]
        check_downloads(page, names, 9 + members + scores + (accepted_countries > 0))


def height(path, width):
    """The page's height in CSS pixels at a window width, a little more: charts at the width
    that the page gives them, table rows, headings."""
    text = open(path, encoding="utf-8").read()
    content = min(1200, width - 64) if width > 1000 else width - 32
    total = 600 + 200 * text.count("<section")
    for w, h in re.findall(r'<svg width="(\d+)" height="(\d+)"', text):
        w, h = int(w), int(h)
        total += h * min(w, content) // w + 10
    total += 40 * text.count("<tr")
    return total + total // 8


def filled(pages):
    """Of a printed page's pages as grey PGM files, in order, each but the last is inked at
    least down to 60 % of its height, the margins included, so that none is left less than
    half full."""
    for number, path in enumerate(pages[:-1], 1):
        with open(path, "rb") as f:
            magic, size, _, pixels = f.read().split(b"\n", 3)
        width, rows = map(int, size.split())
        inked = [y for y in range(rows) if min(pixels[y * width:(y + 1) * width]) < 200]
        check(inked and inked[-1] >= rows * 3 // 5,
              f"printed page {number} is less than half full")


def printed(path, text_path):
    """The rows of a long table that are under <details> on the screen are printed: the
    name of each table's last row is in the printed text. No printed page but the last ends
    in a heading, which stays with what follows it."""
    source = open(path, encoding="utf-8").read()
    page = Page()
    page.feed(source)
    raw = open(text_path, encoding="utf-8", errors="replace").read()
    # A map's heading counts where the map has text to print after it: a map that draws
    # nothing leaves its heading the last text of its sheet.
    glance = source[source.index('<section id="glance">'):]
    glance = glance[:glance.index("</section>")]
    levels = "23" if "<text" in glance else "2"
    headings = set(re.findall(rf"<h[{levels}]>([^<]*)</h[{levels}]>", source))
    for number, sheet in enumerate(raw.split("\f")[:-1], 1):
        lines = [l.strip() for l in sheet.splitlines() if l.strip()]
        check(not lines or lines[-1] not in headings,
              f"printed page {number} ends in the heading {lines[-1] if lines else ''!r}")
    text = re.sub(r"\s+", " ", raw)
    for name, rows in page.tables.items():
        if name and name.endswith("-more"):
            last = rows[-1][0]
            # A long name breaks over lines in its cell, and is cut by the page after 200.
            check(re.sub(r"\s+", "", last)[:12] in text.replace(" ", ""),
                  f"the last row of {name}, {last!r}, is not printed")


def main(args):
    if args[0] == "--printed":
        printed(args[1], args[2])
        for failure in FAILURES:
            print(failure)
        return 1 if FAILURES else 0
    if args[0] == "--height":
        print(height(args[1], int(args[2])))
        return 0
    if args[0] == "--filled":
        filled(args[1:])
        for failure in FAILURES:
            print(failure)
        return 1 if FAILURES else 0
    dom = args[0] == "--dom"
    if dom:
        args = args[1:]
    check_page(args[0], args[1], args[2], dom, args[3])
    for failure in FAILURES:
        print(failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

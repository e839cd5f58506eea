#!/usr/bin/env python3
"""Checks the section "Over the years" of a page written in a copy of tests/editions/this with
--previous 2024 --previous 2025 against the hand counts of tests/editions/README (those where
the readers give emails: EasyChair's author.csv and paperdb.csv's email column), and that the page's contents link to it after the glance.

    trend_check.py PAGE
    trend_check.py --emails PAGE   the page of the case previous-emails: this edition beside
                                   itself a year before as "2026", labelled "2027", where C.
                                   Diaz was Carla Díaz of the same email and Gus Hill had
                                   another email
    trend_check.py --hotcrp PAGE   the page of the case previous-hotcrp: hotcrp-download's
                                   download beside itself a year before, where Bob Ray had
                                   another email

Exits 1 on a mismatch.
"""
import html.parser
import sys

# The hand counts, table by table: per row its heading and its cells, a change under a figure
# following it after a blank.
EXPECTED = {
    "trend": [
        ["2024", "3", "1", "33%", "4", "4", "1.25"],
        ["2025", "4 +33.3%", "2 +100.0%", "50% +17 pt", "5 +25.0%", "5 +25.0%", "1.20 -4.0%"],
        ["this year", "5 +25.0%", "3 +50.0%", "60% +10 pt", "7 +40.0%", "6 +20.0%",
         "1.43 +19.0%"],
    ],
    "trend-regions": [
        ["Europe", "0.5 16.7%", "2.0 50.0%", "3.3 66.7%"],
        ["Asia", "2.0 66.7%", "1.5 37.5%", "1.3 26.7%"],
        ["Africa", "–", "–", "0.3 6.7%"],
        ["Northern America", "0.5 16.7%", "0.5 12.5%", "–"],
    ],
    "trend-fields": [
        ["Learning", "1", "2", "3"],
        ["Economie", "–", "1", "1"],
        ["THEORY", "1", "–", "1"],
        ["Robotics (only in 2025)", "–", "1", "–"],
        ["Vision (only in 2024)", "1", "–", "–"],
    ],
    "new-author-papers": [
        ["With a new author", "3", "1", "33%"],
        ["All authors known before", "2", "2", "100%"],
    ],
    "new-author-countries": [["UK", "2"], ["South Korea", "1"], ["Nigeria", "1"]],
}
FACTS = [
    "4 of the 7 authors of this year are new (57%)",
    "Found in an earlier edition: 2 by their email, 1 by their name.",
    "Editions with slips that change their numbers: 2025 (1 slip).",
]

# By email, all but Gus Hill are known, C. Diaz under another name; by name none is left.
EMAILS_EXPECTED = {
    "new-author-papers": [
        ["With a new author", "1", "0", "0%"],
        ["All authors known before", "4", "3", "75%"],
    ],
    "new-author-countries": [["UK", "1"]],
}
EMAILS_FACTS = [
    "1 of the 7 authors of 2027 are new (14%)",
    "Found in an earlier edition: 6 by their email, 0 by their name.",
]

# Nine authors: six known by their emails (both Ann Lees apart by theirs), Carla Diaz and the
# Ann Lee of pid 6, who have none, by their names; Bob Ray, of paper 1, is new.
HOTCRP_EXPECTED = {
    "new-author-papers": [
        ["With a new author", "1", "1", "100%"],
        ["All authors known before", "4", "1", "25%"],
    ],
    "new-author-countries": [["South Korea", "1"]],
}
HOTCRP_FACTS = [
    "1 of the 9 authors of this year are new (11%)",
    "Found in an earlier edition: 6 by their email, 2 by their name.",
]

MODES = {
    "--emails": (EMAILS_EXPECTED, EMAILS_FACTS),
    "--hotcrp": (HOTCRP_EXPECTED, HOTCRP_FACTS),
}


class Page(html.parser.HTMLParser):
    """The body rows of each table by its id, the section's text and the contents' links."""

    def __init__(self):
        super().__init__()
        self.tables = {}
        self.table = None
        self.row = None
        self.cell = None
        self.in_body = False
        self.section = None
        self.text = ""
        self.links = []
        self.in_nav = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "section":
            self.section = attrs.get("id")
        elif tag == "nav":
            self.in_nav = True
        elif tag == "a" and self.in_nav:
            self.links.append(attrs.get("href"))
        elif tag == "table":
            self.table = attrs.get("id")
            self.tables[self.table] = []
        elif tag == "tbody":
            self.in_body = True
        elif tag == "tr" and self.in_body:
            self.row = []
        elif tag in ("th", "td") and self.row is not None:
            self.cell = ""
        elif tag == "br" and self.cell is not None:
            self.cell += " "

    def handle_endtag(self, tag):
        if tag == "nav":
            self.in_nav = False
        elif tag == "section":
            self.section = None
        elif tag == "tbody":
            self.in_body = False
        elif tag == "tr" and self.row is not None:
            self.tables[self.table].append(self.row)
            self.row = None
        elif tag in ("th", "td") and self.cell is not None:
            self.row.append(" ".join(self.cell.split()))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.section == "over-the-years":
            self.text += data


def main():
    expected, facts = MODES.get(sys.argv[1], (EXPECTED, FACTS))
    page = Page()
    with open(sys.argv[-1], encoding="utf-8") as f:
        page.feed(f.read())
    failures = []
    for table, rows in expected.items():
        if page.tables.get(table) != rows:
            failures.append(f"table {table}: {page.tables.get(table)}, expected {rows}")
    text = " ".join(page.text.split())
    for fact in facts:
        if fact not in text:
            failures.append(f"the section does not say: {fact}")
    if page.links[:2] != ["#glance", "#over-the-years"]:
        failures.append(f"the contents begin {page.links[:2]}, not with the glance and the trend")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

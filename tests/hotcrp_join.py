# Joins a HotCRP download in the current directory into paperdb.csv, by the rules the README
# gives for --hotcrp, for the report of --csv to be compared with that of --hotcrp.
#
#   python3 hotcrp_join.py
import csv
import glob
import json
from decimal import ROUND_HALF_UP, Decimal

# HotCRP's names of the codes the generator writes (lib/countries.php), and the regions that
# the program's table gives those codes.
NAMES = {"DE": "Germany", "KR": "South Korea", "US": "United States", "CN": "China",
         "FR": "France", "JP": "Japan", "IN": "India", "GB": "United Kingdom",
         "CH": "Switzerland", "CD": "Congo-Kinshasa", "BR": "Brazil", "AU": "Australia"}
REGIONS = {"DE": "Europe", "KR": "Asia", "US": "Northern America", "CN": "Asia",
           "FR": "Europe", "JP": "Asia", "IN": "Asia", "GB": "Europe", "CH": "Europe",
           "CD": "Africa", "BR": "Latin America", "AU": "Oceania"}
PC_ROLES = {"chair", "pc", "unlistedpc"}


def one(ending):
    (name,) = glob.glob("*" + ending)
    return name


def rows(name):
    with open(name, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def name_of(author):
    given = (author.get("first") or author.get("given_name") or "").strip()
    family = (author.get("last") or author.get("family_name") or "").strip()
    return " ".join(part for part in (given, family) if part) or "(no name)"


def mean(values):
    total = sum(Decimal(v) for v in values) / len(values)
    return str(total.quantize(Decimal("0.01"), rounding=ROUND_HALF_UP))


def main():
    with open(one("data.json"), encoding="utf-8") as f:
        papers = json.load(f)
    seen, kept = set(), []
    for p in papers:
        if p["pid"] in seen:
            continue
        seen.add(p["pid"])
        if p.get("status", "").lower() not in ("withdrawn", "draft", "inprogress"):
            kept.append(p)
    by_paper, by_email = {}, {}
    for r in rows(one("authors.csv")):
        email, code = r["email"].strip().lower(), r["country"].strip()
        if not email or not code or r["iscontact"].strip().lower() == "nonauthor":
            continue
        by_paper.setdefault((r["paper"].strip(), email), code)
        by_email.setdefault(email, code)
    members = {r["email"].strip().lower() for r in rows(one("pcinfo.csv"))
               if PC_ROLES & set(r["roles"].lower().replace(",", " ").split())}
    merits = {}
    for r in rows(one("scores.csv")):
        try:
            Decimal(r["OveMer"].strip())
        except ArithmeticError:
            continue
        merits.setdefault(r["paper"].strip(), []).append(r["OveMer"].strip())
    people = {}
    for p in kept:
        for a in p.get("authors", []):
            person = a.get("email", "").lower() or "name:" + name_of(a)
            bearers = people.setdefault(name_of(a), [])
            if person not in bearers:
                bearers.append(person)
    with open("paperdb.csv", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["paper", "score", "confidence", "author", "country", "region", "field",
                    "accepted", "pcmember"])
        for p in kept:
            pid = str(p["pid"])
            score = mean(merits[pid]) if pid in merits else "-"
            topics = p.get("topics") or []
            field = "(no field)"
            if topics:
                group = topics[0].split(":", 1)[0].strip()
                field = group if ":" in topics[0] and group else topics[0].strip()
            accepted = "Yes" if p.get("status", "").lower() in ("accept", "accepted") else "No"
            for a in p.get("authors", []):
                name = name_of(a)
                email = a.get("email", "").lower()
                person = email or "name:" + name
                if len(people[name]) > 1:
                    name += " #%d" % (people[name].index(person) + 1)
                code = by_paper.get((pid, email)) or by_email.get(email) if email else None
                country = NAMES.get(code, code) if code else "(no country)"
                region = REGIONS.get(code.upper(), "(no region)") if code else "(no region)"
                w.writerow([pid, score, "-", name, country, region, field, accepted,
                            "Yes" if email and email in members else "No"])


if __name__ == "__main__":
    main()

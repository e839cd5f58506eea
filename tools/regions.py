#!/usr/bin/env python3
"""Prints src/region_table.cpp, the countries with their regions and the names and codes they
are known by, from the machine's maintained sources:

- CLDR's territories, their containment and their English names (display, short and variant),
  as ICU ships them, read by the small helper tools/regions_icu.cpp, which this script compiles
  against libicu (libicu-dev, pkg-config);
- ISO 3166-1 from Debian's iso-codes: the alpha-2 and alpha-3 codes and the names, common
  names and official names.

    tools/regions.py > src/region_table.cpp

The regions are UN M49's continents, with the Americas split as M49 splits them into Northern
America (021) and Latin America and the Caribbean (419). CLDR adds a grouping of its own to
M49, Outlying Oceania (QO), for Antarctica and a few islands that M49 gives no region: they
get none here either.
"""
import json
import os
import subprocess
import sys
import tempfile
import unicodedata

ISO_CODES = "/usr/share/iso-codes/json/iso_3166-1.json"
HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "regions_icu.cpp")

# Names in common use that neither source has; kept short.
ALIASES = {
    "GB": ["England", "Scotland", "Wales", "Northern Ireland", "Great Britain"],
    "NL": ["Holland"],
    "AE": ["UAE"],
    "MM": ["Burma"],
    "MK": ["Macedonia"],
    "MO": ["Macau"],
    "VA": ["Vatican"],
}

# The regions in the order of the enum of src/region_table.h.
REGIONS = ["kNoRegion", "kAfrica", "kAsia", "kEurope", "kOceania", "kNorthernAmerica",
           "kLatinAmerica"]
CONTINENTS = {"002": "kAfrica", "142": "kAsia", "150": "kEurope", "009": "kOceania"}
AMERICAS = "019"
NORTHERN_AMERICA = "021"
OUTLYING_OCEANIA = "QO"
THE = "the "


def key(name):
    """The name as the lookup compares it (src/regions.cpp, Key): ASCII and Latin-1 letters in
    lower case, dots left out, a right single quote as an apostrophe, blanks and tabs
    as one blank, none at the ends, and without a leading "the "."""
    out = []
    for ch in name:
        if "A" <= ch <= "Z" or ("\u00c0" <= ch <= "\u00de" and ch != "\u00d7"):
            ch = chr(ord(ch) + 0x20)
        elif ch == ".":
            continue
        elif ch == "\u2019":
            ch = "'"
        elif ch in " \t":
            ch = " "
            if not out or out[-1] == " ":
                continue
        out.append(ch)
    text = "".join(out).rstrip(" ")
    return text[len(THE):] if text.startswith(THE) else text


def derived_forms(name):
    """The forms of a name as it is also written: without its accents (Turkiye, Cote
    d'Ivoire), without what stands in parentheses (Holy See), turned around its comma
    (Republic of Korea), and with "and" and "Saint" written out (St. Kitts and Nevis, Saint
    Lucia)."""
    forms = [unicodedata.normalize("NFKD", name)]
    forms[0] = "".join(c for c in forms[0] if not unicodedata.combining(c))
    if "(" in name and name.endswith(")"):
        forms.append(name.split("(", 1)[0])
    if name.count(",") == 1:
        first, second = name.split(",")
        forms.append(second + " " + first)
    forms += [f.replace(" & ", " and ") for f in forms if " & " in f]
    forms += [f.replace("St. ", "Saint ") for f in forms if f.startswith("St. ")]
    return forms


def icu_territories():
    with tempfile.TemporaryDirectory() as work:
        program = os.path.join(work, "regions_icu")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "icu-uc", "icu-i18n"],
                               check=True, capture_output=True, text=True).stdout.split()
        subprocess.run(["c++", "-std=c++17", "-O1", HELPER, "-o", program] + flags, check=True)
        lines = subprocess.run([program], check=True, capture_output=True,
                               text=True).stdout.splitlines()
    version = None
    territories = {}
    names = {}
    for line in lines:
        fields = line.split("\t")
        if fields[0] == "icu":
            version = fields[1]
        elif fields[0] == "territory":
            territories[fields[1]] = (fields[2], fields[3])
        elif fields[0] == "name":
            names.setdefault(fields[1], []).append(fields[2])
    return version, territories, names


def region_of(continent, subcontinent):
    if continent == AMERICAS:
        return "kNorthernAmerica" if subcontinent == NORTHERN_AMERICA else "kLatinAmerica"
    if subcontinent == OUTLYING_OCEANIA or continent not in CONTINENTS:
        return "kNoRegion"
    return CONTINENTS[continent]


def names_of(codes, names):
    """Each key with its country: the names as the sources write them, then the forms derived
    from them where they name no other country. A key of two countries is left out."""
    keys = {}
    for derived in (False, True):
        taken = dict(keys)
        ambiguous = set()
        for code in codes:
            for name in names[code]:
                for form in derived_forms(name) if derived else [name]:
                    k = key(form)
                    if k in taken:
                        continue
                    if keys.get(k, code) != code:
                        ambiguous.add(k)
                    keys[k] = code
        for k in sorted(ambiguous):
            print("regions.py: '%s' names more than one country: left out" % k, file=sys.stderr)
            del keys[k]
    return keys


def main():
    version, territories, icu_names = icu_territories()
    iso = json.load(open(ISO_CODES, encoding="utf-8"))["3166-1"]
    iso_version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "iso-codes"],
                                 capture_output=True, text=True).stdout or "unknown"
    # Every ISO country, and the CLDR territories beyond ISO (Kosovo, Canary Islands, ...),
    # which are known by name only, their codes being CLDR's own.
    names = {code: list(icu_names.get(code, [])) for code in territories}
    for entry in iso:
        code = entry["alpha_2"]
        if code not in territories:
            sys.exit("regions.py: %s is not a CLDR territory" % code)
        names[code] += [entry["alpha_2"], entry["alpha_3"]]
        names[code] += [entry[f] for f in ("name", "common_name", "official_name") if f in entry]
    for code, aliases in ALIASES.items():
        names[code] += aliases
    codes = sorted(territories)
    index = {code: i for i, code in enumerate(codes)}
    keys = names_of(codes, names)

    print("// The countries with their regions and the names and codes they are known by, printed")
    print("// by tools/regions.py from CLDR as ICU %s ships it and from iso-codes %s." %
          (version, iso_version))
    print('#include "region_table.h"')
    print()
    print("const CountryRegion kCountries[] = {")
    for code in codes:
        print('    {"%s", %s},' % (code, region_of(*territories[code])))
    print("};")
    print("const size_t kCountryCount = sizeof kCountries / sizeof kCountries[0];")
    print()
    print("// Sorted by their bytes.")
    print("const CountryName kCountryNames[] = {")
    for k in sorted(keys, key=lambda s: s.encode("utf-8")):
        print('    {"%s", %d},' % (k.replace("\\", "\\\\").replace('"', '\\"'), index[keys[k]]))
    print("};")
    print("const size_t kCountryNameCount = sizeof kCountryNames / sizeof kCountryNames[0];")


if __name__ == "__main__":
    main()

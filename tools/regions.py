#!/usr/bin/env python3
"""Prints src/region_table.cpp, the countries with their regions, the names and codes they are
known by, and the folding of characters that the lookup applies, from the machine's maintained
sources:

- CLDR's territories, their containment and their names: the English display, short and
  variant names, the names in the territory's own languages (those that ICU has a locale of
  for it, as de_CH, fr_CH, it_CH, rm_CH, or takes as its likely one), and those of every other
  language of ICU's locales, as ICU ships them, read by the small helper
  tools/regions_icu.cpp, which this script compiles against libicu (libicu-dev, pkg-config);
- ISO 3166-1 from Debian's iso-codes: the alpha-2 and alpha-3 codes and the names, common
  names and official names;
- Python's Unicode database, for the lower case and the accents of each character.

    tools/regions.py > src/region_table.cpp

The regions are UN M49's continents, with the Americas split as M49 splits them into Northern
America (021) and Latin America and the Caribbean (419). CLDR adds a grouping of its own to
M49, Outlying Oceania (QO), for Antarctica and a few islands; those that M49 places are given
M49's region here (M49_REGIONS), the rest none.

The keys are the names in the normal form that src/regions.cpp states and applies (Key): this
script's key() is the same rule, and the table of folds it prints is what both apply to each
character.
"""
import json
import os
import subprocess
import sys
import tempfile
import unicodedata

ISO_CODES = "/usr/share/iso-codes/json/iso_3166-1.json"
HELPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "regions_icu.cpp")
ENGLISH = "en"

# Names in common use that neither source has, each with why it names that country alone.
ALIASES = {
    # The parts of the United Kingdom, and the island that is most of it.
    "GB": ["England", "Scotland", "Wales", "Northern Ireland", "Great Britain"],
    "NL": ["Holland"],  # the provinces that stand for the whole country in English
    "AE": ["UAE"],  # the usual initials
    "MM": ["Burma"],  # the name before 1989, still in use
    "MK": ["Macedonia"],  # the name before 2019, still in lists
    "MO": ["Macau",  # the Portuguese spelling, common in English
           # As addresses write it, with "SAR" or "China" (CLDR's is "Macao SAR China").
           "Macao SAR", "Macau SAR", "Macao China", "Macau China"],
    "VA": ["Vatican"],
    # Authors of the Republic of Korea write "Korea" alone (16 in one EasyChair export), those
    # of the other write "North Korea" or the Democratic People's Republic; lists write the
    # Republic "Korea, South".
    "KR": ["Korea", "Korea, South"],
    # The People's Republic, as its authors abbreviate it ("P. R. China" is the same key), and
    # as distinct from Hong Kong, Macao and Taiwan.
    "CN": ["PR China", "PRC", "Mainland China"],
    "SA": ["KSA"],  # the Kingdom's usual initials
    "HK": ["Hong Kong SAR", "Hong Kong China"],  # as Macao
    "TW": ["Taiwan China"],  # as lists that write Hong Kong so write it too
    # The Democratic Republic's usual initials; CLDR has "Congo (DRC)".
    "CD": ["DR Congo", "DRC"],
}

# Territories that are no longer in ISO 3166-1 but that country lists still carry, by their
# former ISO codes, with their regions: the Netherlands Antilles were Curaçao, Sint Maarten and
# the Caribbean Netherlands, all in Latin America; Serbia and Montenegro, both in Europe.
FORMER = {
    "AN": ("kLatinAmerica", ["Netherlands Antilles"]),
    "CS": ("kEurope", ["Serbia and Montenegro"]),
}

# Older ISO names, and the forms of the conference systems' public country lists (HotCRP's
# lib/countries.php and the list of an EasyChair export) that the other sources do not give.
LISTS = {
    "LY": ["Libyan Arab Jamahiriya"],
    "PS": ["Palestinian Territory", "Palestinian Territory, Occupied"],
    "SJ": ["Svalbard and Jan Mayen Islands"],
    "BV": ["Bouvet Island (Bouvetoya)"],
    "IO": ["British Indian Ocean Territory (Chagos Archipelago)"],
    "VI": ["United States Virgin Islands"],
    "MK": ["Macedonia, Republic of North", "Macedonia, the Former Yugoslav Republic of"],
    "KP": ["Korea, North (The Democratic People's Republic of)",
           "Korea, North \u2013 Democratic People\u2019s Republic of Korea"],
    "KR": ["Korea, South (The Republic of)", "Korea, South \u2013 Republic of Korea"],
    "CD": ["Congo, Democratic Republic of the"],
    "CG": ["Congo, Republic of the"],
    "HM": ["Heard and Mc Donald Islands", "Heard Island and the McDonald Islands"],
    "TT": ["Trinidad"],
    "WS": ["Samoa (Independent)"],
    "VA": ["Vatican City State (Holy See)"],
    "WF": ["Wallis and Futuna Islands"],
    "TL": ["East Timor"],
    "SZ": ["Swaziland"],
}

# M49's regions for the territories that CLDR puts in Outlying Oceania. Ascension and Tristan da
# Cunha are part of M49's Saint Helena (654) and Diego Garcia of its British Indian Ocean
# Territory (086), all in Africa. Antarctica (AQ) and Clipperton Island (CP) stay without one:
# M49 lists Antarctica in no region, and Clipperton not at all.
M49_REGIONS = {"AC": "kAfrica", "TA": "kAfrica", "DG": "kAfrica"}

# The regions in the order of the enum of src/region_table.h.
CONTINENTS = {"002": "kAfrica", "142": "kAsia", "150": "kEurope", "009": "kOceania"}
AMERICAS = "019"
NORTHERN_AMERICA = "021"
OUTLYING_OCEANIA = "QO"

# A break between words, as a fold writes it, and the word that "&" is.
BREAK = " "
AND = " and "
THE = "the"
# Apostrophes of either kind, full stops, and the parentheses and comma that set off a
# qualifier, taken as breaks between words.
BREAKS = "'\u2018\u2019\u02bc`\u00b4.,()"
# A break too, though Unicode counts it among the characters of format (category Cf), the
# others of which show nothing and are left out: joiners, marks of direction, the byte order
# mark, the soft hyphen.
ZERO_WIDTH_SPACE = "\u200b"
COMBINING_FIRST, COMBINING_LAST = "\u0300", "\u036f"
ASCII = 0x80
# The letters of every code in kCountries, as the lookup reads them.
CODE_SIZE = 2
# The lines of kCountryNames in a block of the lookup's index.
BLOCK = 8


def combining(ch):
    return COMBINING_FIRST <= ch <= COMBINING_LAST


def fold_of(ch):
    """The fold of one character, as src/regions.cpp states the rules: nothing, a break, the
    word "and" between breaks, or the character that stands for it."""
    category = unicodedata.category(ch)
    if ch in BREAKS or ch == ZERO_WIDTH_SPACE or category in ("Zs", "Zl", "Zp", "Cc", "Pd", "Pc"):
        return BREAK
    if category == "Cf" or combining(ch):
        return ""
    if ch == "&":
        return AND
    lower = ch.lower()
    parts = unicodedata.normalize("NFD", lower)
    if any(combining(c) for c in parts):
        lower = unicodedata.normalize("NFC", "".join(c for c in parts if not combining(c)))
    if len(lower) != 1:
        sys.exit("regions.py: U+%04X folds to %d characters" % (ord(ch), len(lower)))
    return lower


def folds():
    """Each ASCII character with its fold, so that the lookup finds them by their values,
    then each other character whose fold is not itself."""
    table = []
    for point in range(0x110000):
        if 0xD800 <= point <= 0xDFFF:
            continue
        fold = fold_of(chr(point))
        if fold != chr(point) or point < ASCII:
            table.append((point, fold))
    return table


def key(name):
    """The name in the normal form of src/regions.cpp (Key): the folded words, without a
    leading "the", written together."""
    words = [w for w in "".join(fold_of(ch) for ch in name).split(BREAK) if w]
    if len(words) > 1 and words[0] == THE:
        words = words[1:]
    return "".join(words)


def derived_forms(name):
    """The forms of a name as it is also written: without what stands in parentheses (Holy
    See), turned around its comma (Republic of Korea), and with "Saint" written out (Saint
    Lucia)."""
    forms = [name]
    if "(" in name and name.endswith(")"):
        forms.append(name.split("(", 1)[0])
    if name.count(",") == 1:
        first, second = name.split(",")
        forms.append(second + " " + first)
    forms += [f.replace("St. ", "Saint ") for f in forms if f.startswith("St. ")]
    return forms[1:]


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
    speaks = {}
    english, own, other = {}, {}, {}
    groupings = set()
    for line in lines:
        fields = line.split("\t")
        if fields[0] == "icu":
            version = fields[1]
        elif fields[0] == "territory":
            territories[fields[1]] = (fields[2], fields[3])
        elif fields[0] == "speaks":
            speaks.setdefault(fields[1], set()).add(fields[2])
        elif fields[0] == "name" and fields[2] not in territories:
            groupings.add(fields[2])
            if fields[1] == ENGLISH:
                groupings.add(fields[3])
        elif fields[0] == "name":
            if fields[1] == ENGLISH:
                names = english
            elif fields[1].split("_")[0] in speaks.get(fields[2], ()):
                names = own
            else:
                names = other
            names.setdefault(fields[2], []).append(fields[3])
    return version, territories, english, own, other, groupings


def region_of(continent, subcontinent):
    if continent == AMERICAS:
        return "kNorthernAmerica" if subcontinent == NORTHERN_AMERICA else "kLatinAmerica"
    if subcontinent == OUTLYING_OCEANIA or continent not in CONTINENTS:
        return "kNoRegion"
    return CONTINENTS[continent]


def names_of(codes, passes, groupings):
    """Each key with its country, taken from the passes in turn: a key that an earlier pass
    gives stays with its country, and one that names two countries within a pass is left
    out of the later passes too, as are, after the first, the codes and English names of
    CLDR's groupings (EU, which is also French for the United States, É.-U.)."""
    keys = {}
    shared = set()
    grouped = {key(name) for name in groupings}
    for number, names in enumerate(passes):
        taken = set(keys) | shared | (grouped if number > 0 else set())
        ambiguous = set()
        for code in codes:
            for name in names.get(code, []):
                k = key(name)
                if not k or k in taken:
                    continue
                if keys.get(k, code) != code:
                    ambiguous.add(k)
                keys[k] = code
        for k in ambiguous:
            del keys[k]
        shared |= ambiguous
    if shared:
        print("regions.py: names of more than one country, left out: %s" %
              " ".join(sorted(shared)), file=sys.stderr)
    return keys


def literal(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("?", "\\?")
    return '"%s"' % escaped.replace("\t", "\\t").replace("\n", "\\n")


def print_table(version, iso_version, regions, keys, fold_table):
    codes = sorted(regions)
    print("// The countries with their regions, the names and codes they are known by, and the")
    print("// folds of characters, printed by tools/regions.py from CLDR as ICU %s ships it," %
          version)
    print("// from iso-codes %s and from Unicode %s." % (iso_version, unicodedata.unidata_version))
    print('#include "region_table.h"')
    print()
    print("const CountryRegion kCountries[] = {")
    for code in codes:
        print('    {"%s", %s},' % (code, regions[code]))
    print("};")
    print("const size_t kCountryCount = sizeof kCountries / sizeof kCountries[0];")
    print()
    # The lines of the tables as printed here, however long.
    print("// clang-format off")
    print("// Sorted by their keys' bytes.")
    print("const char kCountryNames[] =")
    if any(len(code) != CODE_SIZE for code in codes):
        sys.exit("regions.py: a code not of %d letters" % CODE_SIZE)
    lines = ["%s\t%s\n" % (k, keys[k]) for k in sorted(keys, key=lambda s: s.encode("utf-8"))]
    for line in lines:
        print("    %s" % literal(line))
    print("    ;")
    print("const size_t kCountryNamesSize = sizeof kCountryNames - 1;")
    print()
    print("const uint32_t kCountryNameBlocks[] = {")
    starts = []
    at = 0
    for n, line in enumerate(lines):
        if n % BLOCK == 0:
            starts.append(at)
        at += len(line.encode("utf-8"))
    for n in range(0, len(starts), 8):
        print("    " + " ".join("%d," % start for start in starts[n:n + 8]))
    print("};")
    print("const size_t kCountryNameBlockCount = "
          "sizeof kCountryNameBlocks / sizeof kCountryNameBlocks[0];")
    print()
    print("const CharFold kCharFolds[] = {")
    for point, fold in fold_table:
        print("    {0x%X, %s}," % (point, literal(fold)))
    print("};")
    print("const size_t kCharFoldCount = sizeof kCharFolds / sizeof kCharFolds[0];")
    print("// clang-format on")


def main():
    version, territories, english, own, other, groupings = icu_territories()
    iso = json.load(open(ISO_CODES, encoding="utf-8"))["3166-1"]
    iso_version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "iso-codes"],
                                 capture_output=True, text=True).stdout or "unknown"
    # Every ISO country, the CLDR territories beyond ISO (Kosovo, Canary Islands, Ascension,
    # ...), known by their names and CLDR's codes, and the former countries.
    regions = {code: M49_REGIONS.get(code, region_of(*territories[code]))
               for code in territories}
    first = {code: [code] + english.get(code, []) for code in territories}
    for entry in iso:
        code = entry["alpha_2"]
        if code not in territories:
            sys.exit("regions.py: %s is not a CLDR territory" % code)
        first[code] += [entry["alpha_3"]]
        first[code] += [entry[f] for f in ("name", "common_name", "official_name") if f in entry]
    for code, (region, names) in FORMER.items():
        regions[code] = region
        first[code] = [code] + names
    for table in (ALIASES, LISTS):
        for code, names in table.items():
            first[code] += names
    derived = {code: [f for name in names for f in derived_forms(name)]
               for code, names in first.items()}
    # A name that a territory has in its own language goes before a name that another
    # language gives to another territory.
    keys = names_of(sorted(regions), [first, derived, own, other], groupings)
    print_table(version, iso_version, regions, keys, folds())


if __name__ == "__main__":
    main()

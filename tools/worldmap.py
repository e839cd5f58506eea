#!/usr/bin/env python3
"""Prints src/worldmap_table.cpp, the world map's countries as SVG paths and its small
territories as dots, from Natural Earth's countries at 1:110m as the npm package world-atlas
ships them (third_party/world-atlas/countries-110m.json), with the alpha-2 codes of Debian's
iso-codes for the package's ISO 3166-1 numeric ones:

    tools/worldmap.py > src/worldmap_table.cpp

The map is in the Equal Earth projection, so that a country's area on the map is in proportion
to its area on the ground, scaled to kMapWidth units and cut to the land without Antarctica,
which no conference's authors come from and which would take a fifth of the height. Each arc
of the TopoJSON is simplified once (Douglas-Peucker), so that neighbours keep a common border,
and its points are rounded to whole units of the view box.

A territory that the outlines lack, or whose outline is too small to be seen on the map, is
also a dot: at the centre of its outline, or at the place that POINTS gives.
"""
import json
import math
import os
import sys

PACKAGE = "world-atlas 2.0.2"
HERE = os.path.dirname(os.path.abspath(__file__))
ATLAS = os.path.join(HERE, "..", "third_party", "world-atlas", "countries-110m.json")
ISO_CODES = "/usr/share/iso-codes/json/iso_3166-1.json"

# The units of the view box from the western edge of the map to its eastern one: the width
# of the page's charts.
WIDTH = 960
# Around the land, so that the outermost dots stay inside the view box.
MARGIN = 8
# The largest distance, in units, of a point left out from the simplified line.
TOLERANCE = 0.5
# A country whose largest piece of land is less than this many units across either way is a
# dot as well: Luxembourg, Cyprus and Fiji, for instance, hardly show as outlines.
LEAST_OUTLINE = 5
# Natural Earth's Antarctica, left out.
LEFT_OUT = {"010"}
# The areas that the package gives no numeric code, by the name that it gives them: each is
# drawn as part of the country that ISO 3166-1 counts it in, Kosovo by the code of CLDR and
# of the table of regions.
UNNUMBERED = {"Kosovo": "XK", "N. Cyprus": "CY", "Somaliland": "SO"}

# The territories of the table of regions that the outlines lack: longitude, latitude of the
# main island or town, to a tenth of a degree.
POINTS = {
    "AC": (-14.4, -7.9),   # Ascension
    "AD": (1.5, 42.5),     # Andorra
    "AG": (-61.8, 17.1),   # Antigua and Barbuda
    "AI": (-63.1, 18.2),   # Anguilla
    "AS": (-170.7, -14.3), # American Samoa
    "AW": (-70.0, 12.5),   # Aruba
    "AX": (20.0, 60.2),    # Åland
    "BB": (-59.6, 13.2),   # Barbados
    "BH": (50.6, 26.1),    # Bahrain
    "BL": (-62.8, 17.9),   # Saint Barthélemy
    "BM": (-64.8, 32.3),   # Bermuda
    "BQ": (-68.3, 12.2),   # Bonaire
    "BV": (3.4, -54.4),    # Bouvet Island
    "CC": (96.8, -12.2),   # Cocos (Keeling) Islands
    "CK": (-159.8, -21.2), # Cook Islands
    "CP": (-109.2, 10.3),  # Clipperton
    "CV": (-23.6, 15.1),   # Cabo Verde
    "CW": (-69.0, 12.2),   # Curaçao
    "CX": (105.7, -10.5),  # Christmas Island
    "DG": (72.4, -7.3),    # Diego Garcia
    "DM": (-61.4, 15.4),   # Dominica
    "EA": (-5.3, 35.9),    # Ceuta and Melilla
    "FM": (158.2, 6.9),    # Micronesia
    "FO": (-6.9, 61.9),    # Faroe Islands
    "GD": (-61.7, 12.1),   # Grenada
    "GF": (-53.1, 3.9),    # French Guiana, which the outlines draw as part of France
    "GG": (-2.6, 49.5),    # Guernsey
    "GI": (-5.4, 36.1),    # Gibraltar
    "GP": (-61.6, 16.3),   # Guadeloupe
    "GS": (-36.6, -54.4),  # South Georgia
    "GU": (144.8, 13.4),   # Guam
    "HK": (114.2, 22.3),   # Hong Kong
    "HM": (73.5, -53.1),   # Heard Island
    "IC": (-15.6, 28.1),   # Canary Islands
    "IM": (-4.6, 54.2),    # Isle of Man
    "IO": (72.4, -7.3),    # British Indian Ocean Territory
    "JE": (-2.1, 49.2),    # Jersey
    "KI": (173.0, 1.5),    # Kiribati
    "KM": (43.3, -11.7),   # Comoros
    "KN": (-62.8, 17.4),   # Saint Kitts and Nevis
    "KY": (-81.3, 19.3),   # Cayman Islands
    "LC": (-61.0, 13.9),   # Saint Lucia
    "LI": (9.6, 47.2),     # Liechtenstein
    "MC": (7.4, 43.7),     # Monaco
    "MF": (-63.1, 18.1),   # Saint Martin
    "MH": (171.2, 7.1),    # Marshall Islands
    "MO": (113.5, 22.2),   # Macao
    "MP": (145.8, 15.2),   # Northern Mariana Islands
    "MQ": (-61.0, 14.6),   # Martinique
    "MS": (-62.2, 16.7),   # Montserrat
    "MT": (14.4, 35.9),    # Malta
    "MU": (57.6, -20.3),   # Mauritius
    "MV": (73.5, 4.2),     # Maldives
    "NF": (168.0, -29.0),  # Norfolk Island
    "NR": (166.9, -0.5),   # Nauru
    "NU": (-169.9, -19.1), # Niue
    "PF": (-149.4, -17.7), # French Polynesia
    "PM": (-56.3, 46.9),   # Saint Pierre and Miquelon
    "PN": (-130.1, -25.1), # Pitcairn
    "PW": (134.6, 7.5),    # Palau
    "RE": (55.5, -21.1),   # Réunion
    "SC": (55.5, -4.7),    # Seychelles
    "SG": (103.8, 1.4),    # Singapore
    "SH": (-5.7, -16.0),   # Saint Helena
    "SJ": (16.0, 78.0),    # Svalbard, which the outlines draw as part of Norway
    "SM": (12.5, 43.9),    # San Marino
    "ST": (6.6, 0.2),      # Sao Tome and Principe
    "SX": (-63.1, 18.0),   # Sint Maarten
    "TA": (-12.3, -37.1),  # Tristan da Cunha
    "TC": (-71.8, 21.8),   # Turks and Caicos Islands
    "TK": (-171.9, -9.2),  # Tokelau
    "TO": (-175.2, -21.2), # Tonga
    "TV": (179.2, -8.5),   # Tuvalu
    "UM": (166.6, 19.3),   # United States Minor Outlying Islands: Wake Island
    "VA": (12.5, 41.9),    # Vatican
    "VC": (-61.2, 13.3),   # Saint Vincent and the Grenadines
    "VG": (-64.6, 18.4),   # British Virgin Islands
    "VI": (-64.9, 18.3),   # United States Virgin Islands
    "WF": (-176.2, -13.8), # Wallis and Futuna
    "WS": (-172.1, -13.8), # Samoa
    "YT": (45.2, -12.8),   # Mayotte
}

# Equal Earth (Šavrič, Patterson and Jenny, 2018).
A1, A2, A3, A4 = 1.340264, -0.081106, 0.000893, 0.003796
M = math.sqrt(3) / 2


def equal_earth(lon, lat):
    """The point in radians of the projection, y northwards."""
    lam, phi = math.radians(lon), math.radians(lat)
    t = math.asin(M * math.sin(phi))
    t2 = t * t
    t6 = t2 * t2 * t2
    x = lam * math.cos(t) / (M * (A1 + 3 * A2 * t2 + t6 * (7 * A3 + 9 * A4 * t2)))
    y = t * (A1 + A2 * t2 + t6 * (A3 + A4 * t2))
    return x, y


def decode_arcs(topology):
    """The arcs as runs of (longitude, latitude), from their quantized deltas. The package
    cuts the outlines at the antimeridian but joins the pieces again in an arc, so that a
    segment would cross the whole map: an arc is cut there into runs, each beginning or
    ending at the edge of its side."""
    (sx, sy), (tx, ty) = topology["transform"]["scale"], topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        x = y = 0
        runs = [[]]
        for dx, dy in arc:
            x += dx
            y += dy
            lon, lat = x * sx + tx, y * sy + ty
            run = runs[-1]
            if run and abs(lon - run[-1][0]) > 180:
                lon0, lat0 = run[-1]
                side = 180 if lon0 > 0 else -180
                if abs(lon0) == 180:
                    cut = lat0
                else:
                    far = lon + 2 * side
                    cut = lat0 + (lat - lat0) * (side - lon0) / (far - lon0)
                    run.append((side, cut))
                run = [(-side, cut)]
                runs.append(run)
                if abs(lon) == 180:
                    continue
            run.append((lon, lat))
        arcs.append(runs)
    return arcs


def simplify(points, tolerance):
    """Douglas-Peucker: the points that keep the line within tolerance, both ends kept."""
    keep = [False] * len(points)
    keep[0] = keep[-1] = True
    stack = [(0, len(points) - 1)]
    while stack:
        first, last = stack.pop()
        (x0, y0), (x1, y1) = points[first], points[last]
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        far, index = 0.0, None
        for i in range(first + 1, last):
            px, py = points[i]
            if length == 0:
                d = math.hypot(px - x0, py - y0)
            else:
                d = abs(dy * (px - x0) - dx * (py - y0)) / length
            if d > far:
                far, index = d, i
        if index is not None and far > tolerance:
            keep[index] = True
            stack += [(first, index), (index, last)]
    return [p for p, k in zip(points, keep) if k]


def polygons_of(geometry):
    if geometry["type"] == "Polygon":
        return [geometry["arcs"]]
    if geometry["type"] == "MultiPolygon":
        return geometry["arcs"]
    return []


def joined(a, b):
    return (a[0], b[1], a[2] + b[2][1:])


def ring_runs(ring, arcs):
    """A ring's runs from its arcs, ~i being arc i reversed, each joint once: one closed run,
    or runs from edge to edge, the last one continued by the first. A run is its first and
    last point in degrees and its points as drawn."""
    runs = []
    for i in ring:
        arc = arcs[i] if i >= 0 else [(last, first, points[::-1])
                                      for first, last, points in arcs[~i][::-1]]
        runs += arc if not runs else [joined(runs.pop(), arc[0])] + arc[1:]
    if len(runs) > 1:
        runs[0] = joined(runs.pop(), runs[0])
    return runs


def edge_rings(runs, unit):
    """The rings of runs, those from edge to edge each closed along the edge of its side."""
    if len(runs) == 1:
        return [runs[0][2]]
    rings = []
    for (lon0, lat0), (lon1, lat1), points in runs:
        if lon0 != lon1 or abs(lon0) != 180:
            sys.exit("worldmap.py: a piece of a ring leaves its side of the antimeridian")
        # The edge is curved: a point at each degree of latitude along it.
        step = 1 if lat0 > lat1 else -1
        lats = range(math.floor(lat1) + 1 if step > 0 else math.ceil(lat1) - 1, round(lat0), step)
        rings.append(points + [unit(equal_earth(lon0, lat)) for lat in lats])
    return rings


def path_data(rings):
    """SVG path data of rounded rings: relative moves and lines, each ring closed."""
    parts = []
    at = (0, 0)
    for ring in rings:
        x, y = ring[0]
        parts.append("%s%d %d" % ("M" if not parts else "m", x - at[0], y - at[1]))
        steps = ["%d %d" % (x1 - x0, y1 - y0) for (x0, y0), (x1, y1) in zip(ring, ring[1:])]
        parts.append("l" + " ".join(steps) + "z")
        at = ring[0]
    return "".join(parts).replace(" -", "-")


def extent(box):
    x0, y0, x1, y1 = box
    return max(x1 - x0, y1 - y0)


def alpha2_of(geometries):
    iso = json.load(open(ISO_CODES, encoding="utf-8"))["3166-1"]
    numeric = {entry["numeric"]: entry["alpha_2"] for entry in iso}
    codes = []
    for g in geometries:
        if "id" in g:
            if g["id"] not in numeric:
                sys.exit("worldmap.py: %s is not an ISO 3166-1 numeric code" % g["id"])
            codes.append(numeric[g["id"]])
        else:
            codes.append(UNNUMBERED[g["properties"]["name"]])
    return codes


def main():
    topology = json.load(open(ATLAS, encoding="utf-8"))
    geometries = [g for g in topology["objects"]["countries"]["geometries"]
                  if g.get("id") not in LEFT_OUT]
    codes = alpha2_of(geometries)
    arcs = decode_arcs(topology)

    # The map is as wide as the projection, at the equator, and as high as the land drawn
    # and the dots, before simplifying.
    used = {i if i >= 0 else ~i for g in geometries for polygon in polygons_of(g)
            for ring in polygon for i in ring}
    projected = [equal_earth(*p) for i in used for run in arcs[i] for p in run]
    projected += [equal_earth(*p) for p in POINTS.values()]
    ys = [y for _, y in projected]
    west, east = equal_earth(-180, 0)[0], equal_earth(180, 0)[0]
    south, north = min(ys), max(ys)
    scale = (WIDTH - 2 * MARGIN) / (east - west)
    height = round((north - south) * scale) + 2 * MARGIN

    def unit(point):
        x, y = point
        return ((x - west) * scale + MARGIN, (north - y) * scale + MARGIN)

    drawn = [[(run[0], run[-1], simplify([unit(equal_earth(*p)) for p in run], TOLERANCE))
              for run in runs] for runs in arcs]

    outlines = {}
    largest = {}  # the box of each country's largest ring
    for g, code in zip(geometries, codes):
        for polygon in polygons_of(g):
            for ring in polygon:
                for points in edge_rings(ring_runs(ring, drawn), unit):
                    xs, ys = [x for x, _ in points], [y for _, y in points]
                    box = (min(xs), min(ys), max(xs), max(ys))
                    if code not in largest or extent(box) > extent(largest[code]):
                        largest[code] = box
                    points = [(round(x), round(y)) for x, y in points]
                    points = [p for k, p in enumerate(points) if k == 0 or p != points[k - 1]]
                    if points[-1] == points[0]:
                        points.pop()
                    if len(set(points)) >= 3:
                        outlines.setdefault(code, []).append(points)

    dots = {}
    for code, box in largest.items():
        if code not in outlines or extent(box) < LEAST_OUTLINE:
            dots[code] = (round((box[0] + box[2]) / 2), round((box[1] + box[3]) / 2))
    for code, (lon, lat) in POINTS.items():
        if code in largest:
            sys.exit("worldmap.py: %s has an outline and a point" % code)
        x, y = unit(equal_earth(lon, lat))
        dots[code] = (round(x), round(y))

    print("// The world map's countries as SVG paths and its small territories as dots, printed by")
    print("// tools/worldmap.py from Natural Earth's countries at 1:110m as the npm package")
    print("// %s ships them, in the Equal Earth projection." % PACKAGE)
    print('#include "worldmap_table.h"')
    print()
    print("const int kMapWidth = %d;" % WIDTH)
    print("const int kMapHeight = %d;" % height)
    print()
    print("// Sorted by their codes.")
    print("const MapOutline kMapOutlines[] = {")
    for code in sorted(outlines):
        print('    {"%s", "%s"},' % (code, path_data(outlines[code])))
    print("};")
    print("const size_t kMapOutlineCount = sizeof kMapOutlines / sizeof kMapOutlines[0];")
    print()
    print("// Sorted by their codes.")
    print("const MapDot kMapDots[] = {")
    for code in sorted(dots):
        print('    {"%s", %d, %d},' % (code, dots[code][0], dots[code][1]))
    print("};")
    print("const size_t kMapDotCount = sizeof kMapDots / sizeof kMapDots[0];")


main()

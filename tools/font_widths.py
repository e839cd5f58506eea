#!/usr/bin/env python3
"""Prints the advance widths of a TrueType font for the code point ranges that the page's
charts measure, in hundredths of an em, rounded up, as the C++ table of src/widths.cpp.

    font_widths.py /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
"""
import math
import struct
import sys

RANGES = [(0x20, 0x52F), (0x2000, 0x206F), (0x2190, 0x21FF)]


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    found = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        found[tag.decode()] = data[offset:offset + length]
    return found


def glyphs(cmap):
    """Code point to glyph, from the cmap's Unicode subtable of format 4."""
    count = struct.unpack(">H", cmap[2:4])[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if (platform, encoding) in ((3, 1), (0, 3)) and cmap[offset + 1] == 4:
            sub = cmap[offset:]
            segments = struct.unpack(">H", sub[6:8])[0] // 2
            ends = struct.unpack(">%dH" % segments, sub[14:14 + 2 * segments])
            at = 16 + 2 * segments
            starts = struct.unpack(">%dH" % segments, sub[at:at + 2 * segments])
            deltas = struct.unpack(">%dh" % segments, sub[at + 2 * segments:at + 4 * segments])
            ranges_at = at + 4 * segments
            offsets = struct.unpack(">%dH" % segments, sub[ranges_at:ranges_at + 2 * segments])
            mapping = {}
            for s in range(segments):
                for cp in range(starts[s], ends[s] + 1):
                    if offsets[s] == 0:
                        g = (cp + deltas[s]) & 0xFFFF
                    else:
                        where = ranges_at + 2 * s + offsets[s] + 2 * (cp - starts[s])
                        g = struct.unpack(">H", sub[where:where + 2])[0]
                        g = (g + deltas[s]) & 0xFFFF if g else 0
                    mapping[cp] = g
            return mapping
    sys.exit("no Unicode cmap of format 4")


def main(path):
    data = open(path, "rb").read()
    t = tables(data)
    units = struct.unpack(">H", t["head"][18:20])[0]
    metrics = struct.unpack(">H", t["hhea"][34:36])[0]
    advances = [struct.unpack(">H", t["hmtx"][4 * i:4 * i + 2])[0] for i in range(metrics)]
    cmap = glyphs(t["cmap"])
    notdef = advances[0]
    for first, last in RANGES:
        widths = []
        for cp in range(first, last + 1):
            g = cmap.get(cp, 0)
            advance = advances[min(g, metrics - 1)] if g else notdef
            widths.append(math.ceil(100 * advance / units))
        print("    {0x%04X, 0x%04X, {" % (first, last))
        for i in range(0, len(widths), 20):
            print("        " + ", ".join(str(w) for w in widths[i:i + 20]) + ",")
        print("    }},")


if __name__ == "__main__":
    main(sys.argv[1])

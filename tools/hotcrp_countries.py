# From HotCRP's lib/countries.php (Countries::$map, which Countries::code_to_name reads), as stored by the search tool (file id 13535490351); prints src/hotcrp_countries.cpp.
#
#   python3 tools/hotcrp_countries.py countries.php >src/hotcrp_countries.cpp
#
# Only the entries of $map count: those commented out there are not in the list, and a code
# that the list lacks is written as it is.
import re
import sys

ENTRY = re.compile(r'^\s*"([A-Z]{2})"\s*=>\s*"([^"]*)"\s*,?')


def entries(text):
    start = text.index("public static $map = [")
    end = text.index("];", start)
    found = []
    for line in text[start:end].splitlines()[1:]:
        match = ENTRY.match(line)
        if match:
            found.append((match.group(1), match.group(2)))
    return sorted(found)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        found = entries(f.read())
    print("// The names that HotCRP's list of countries gives the codes, by code; printed by")
    print("// tools/hotcrp_countries.py from the list. Do not edit.")
    print('#include "hotcrp.h"')
    print()
    print("#include <algorithm>")
    print("#include <iterator>")
    print()
    print("namespace {")
    print()
    print("struct CodeName {")
    print("    std::string_view code;")
    print("    std::string_view name;")
    print("};")
    print()
    print("// In the order of the codes.")
    print("constexpr CodeName kHotcrpCountries[] = {")
    for code, name in found:
        print('    {"%s", "%s"},' % (code, name))
    print("};")
    print()
    print("} // namespace")
    print()
    print("std::string_view HotcrpCountryName(std::string_view code)")
    print("{")
    print("    const CodeName *end = std::end(kHotcrpCountries);")
    print("    const CodeName *at = std::lower_bound(")
    print("        std::begin(kHotcrpCountries), end, code,")
    print("        [](const CodeName &entry, std::string_view key) { return entry.code < key; });")
    print("    return at != end && at->code == code ? at->name : code;")
    print("}")


if __name__ == "__main__":
    main()

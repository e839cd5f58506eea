// Prints CLDR's territories as ICU ships them, for tools/regions.py: for each territory a line
// "territory CODE CONTINENT SUBCONTINENT", then its English names, one "name CODE TEXT" each
// (the display name, and the short and variant names where CLDR has them), tab-separated;
// the first line is "icu VERSION".
#include <unicode/locid.h>
#include <unicode/region.h>
#include <unicode/ures.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>

namespace {

// The English names beside the display name, in ICU's region data.
const char *const kOtherNames[] = {"Countries%short", "Countries%variant"};

std::string Utf8(const icu::UnicodeString &text)
{
    std::string out;
    return text.toUTF8String(out);
}

const char *CodeOf(const icu::Region *region)
{
    return region ? region->getRegionCode() : "-";
}

void PrintOtherNames(UResourceBundle *english, const char *table)
{
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle *names = ures_getByKey(english, table, nullptr, &status);
    while (U_SUCCESS(status) && ures_hasNext(names)) {
        UResourceBundle *name = ures_getNextResource(names, nullptr, &status);
        int32_t length = 0;
        const UChar *text = ures_getString(name, &length, &status);
        if (U_SUCCESS(status))
            printf("name\t%s\t%s\n", ures_getKey(name),
                   Utf8(icu::UnicodeString(text, length)).c_str());
        ures_close(name);
    }
    ures_close(names);
}

} // namespace

int main()
{
    UErrorCode status = U_ZERO_ERROR;
    printf("icu\t%s\n", U_ICU_VERSION);
    icu::StringEnumeration *territories = icu::Region::getAvailable(URGN_TERRITORY, status);
    for (const char *code; U_SUCCESS(status) && (code = territories->next(nullptr, status));) {
        const icu::Region *region = icu::Region::getInstance(code, status);
        if (U_FAILURE(status))
            break;
        printf("territory\t%s\t%s\t%s\n", code, CodeOf(region->getContainingRegion(URGN_CONTINENT)),
               CodeOf(region->getContainingRegion(URGN_SUBCONTINENT)));
        icu::UnicodeString name;
        icu::Locale("", code).getDisplayCountry(icu::Locale::getEnglish(), name);
        printf("name\t%s\t%s\n", code, Utf8(name).c_str());
    }
    delete territories;
    UResourceBundle *english = ures_open(U_ICUDATA_NAME "-region", "en", &status);
    for (const char *table : kOtherNames)
        PrintOtherNames(english, table);
    ures_close(english);
    if (U_FAILURE(status)) {
        fprintf(stderr, "regions_icu: %s\n", u_errorName(status));
        return 1;
    }
    return fflush(stdout) != 0;
}

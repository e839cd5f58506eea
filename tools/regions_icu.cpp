// Prints CLDR's territories as ICU ships them, for tools/regions.py: for each territory a line
// "territory CODE CONTINENT SUBCONTINENT", and a line "speaks CODE LANGUAGE" for each language
// that ICU has a locale of for the territory or takes as its likely one; then the names, one
// "name LOCALE CODE TEXT" each: the English display, short and variant names first, then those
// of every other locale of ICU's region data, as each locale writes them itself (not what it
// takes from its parent); tab-separated; the first line is "icu VERSION".
#include <unicode/locid.h>
#include <unicode/region.h>
#include <unicode/ures.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *kRegionData = U_ICUDATA_NAME "-region";
constexpr const char *kEnglish = "en";
constexpr const char *kUndetermined = "und";
// The tables of names in a locale's region data: display names, and short and variant ones.
const char *const kNameTables[] = {"Countries", "Countries%short", "Countries%variant"};

std::string Utf8(const icu::UnicodeString &text)
{
    std::string out;
    return text.toUTF8String(out);
}

const char *CodeOf(const icu::Region *region)
{
    return region ? region->getRegionCode() : "-";
}

void PrintNames(UResourceBundle *locale, const char *localeName, const char *table,
                UErrorCode &status)
{
    UErrorCode local = U_ZERO_ERROR;
    UResourceBundle *names = ures_getByKey(locale, table, nullptr, &local);
    // A table that the locale only inherits from its parent is printed with the parent.
    bool own = U_SUCCESS(local) && local != U_USING_FALLBACK_WARNING &&
               local != U_USING_DEFAULT_WARNING &&
               strcmp(ures_getLocaleByType(names, ULOC_ACTUAL_LOCALE, &local), localeName) == 0;
    while (own && U_SUCCESS(status) && ures_hasNext(names)) {
        UResourceBundle *name = ures_getNextResource(names, nullptr, &status);
        int32_t length = 0;
        const UChar *text = ures_getString(name, &length, &status);
        if (U_SUCCESS(status))
            printf("name\t%s\t%s\t%s\n", localeName, ures_getKey(name),
                   Utf8(icu::UnicodeString(text, length)).c_str());
        ures_close(name);
    }
    ures_close(names);
}

void PrintLocale(const char *localeName, UErrorCode &status)
{
    UResourceBundle *locale = ures_open(kRegionData, localeName, &status);
    for (const char *table : kNameTables)
        PrintNames(locale, localeName, table, status);
    ures_close(locale);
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
        icu::Locale likely(kUndetermined, code);
        likely.addLikelySubtags(status);
        printf("speaks\t%s\t%s\n", code, likely.getLanguage());
    }
    int32_t count = 0;
    const icu::Locale *available = icu::Locale::getAvailableLocales(count);
    for (int32_t n = 0; n < count; n++)
        if (*available[n].getCountry() != '\0')
            printf("speaks\t%s\t%s\n", available[n].getCountry(), available[n].getLanguage());
    delete territories;
    PrintLocale(kEnglish, status);
    UEnumeration *locales = ures_openAvailableLocales(kRegionData, &status);
    for (const char *localeName;
         U_SUCCESS(status) && (localeName = uenum_next(locales, nullptr, &status));)
        if (strcmp(localeName, kEnglish) != 0)
            PrintLocale(localeName, status);
    uenum_close(locales);
    if (U_FAILURE(status)) {
        fprintf(stderr, "regions_icu: %s\n", u_errorName(status));
        return 1;
    }
    return fflush(stdout) != 0;
}

// Scores as numbers: the rule of what is a number, and the exact sum and mean of several.
#include "decimal.h"

#include <algorithm>

namespace {

// A limb holds nine decimal digits.
constexpr int kLimbDigits = 9;
constexpr uint32_t kLimb = 1000000000;
constexpr uint32_t kHalfLimb = kLimb / 2;
constexpr uint32_t kHundred = 100;

__extension__ typedef unsigned __int128 Wide;

using Limbs = std::vector<uint32_t>;
using Part = DecimalSum::Part;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the digits that begin text[at...] end.
size_t DigitsEnd(std::string_view text, size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        at++;
    return at;
}

std::string_view Trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The exponent of a number's text, from the letter on, or false where it moves the point by
// more than kMostShift places.
bool Exponent(std::string_view text, int64_t &exponent)
{
    exponent = 0;
    if (text.empty())
        return true;
    text.remove_prefix(1);
    bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        text.remove_prefix(1);
    text.remove_prefix(std::min(text.size(), text.find_first_not_of('0')));
    for (char c : text) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > kMostShift)
            return false;
    }
    if (negative)
        exponent = -exponent;
    return true;
}

// The digits, a digit a character, as limbs from the lowest up.
Limbs LimbsOf(std::string_view digits)
{
    Limbs limbs;
    for (size_t end = digits.size(); end > 0;) {
        size_t begin = end > kLimbDigits ? end - kLimbDigits : 0;
        uint32_t limb = 0;
        for (size_t i = begin; i < end; i++)
            limb = limb * 10 + static_cast<uint32_t>(digits[i] - '0');
        limbs.push_back(limb);
        end = begin;
    }
    return limbs;
}

// Adds limbs, of which the lowest is that of 10^(9 * low), to the part.
void Add(Part &part, const Limbs &limbs, int64_t low)
{
    if (part.limbs.empty())
        part.low = low;
    if (low < part.low) {
        part.limbs.insert(part.limbs.begin(), static_cast<size_t>(part.low - low), 0);
        part.low = low;
    }
    size_t at = static_cast<size_t>(low - part.low);
    if (part.limbs.size() < at + limbs.size())
        part.limbs.resize(at + limbs.size());
    uint32_t carry = 0;
    for (size_t i = at; i < part.limbs.size() && (i - at < limbs.size() || carry > 0); i++) {
        uint32_t sum = part.limbs[i] + carry + (i - at < limbs.size() ? limbs[i - at] : 0);
        carry = sum >= kLimb;
        part.limbs[i] = carry ? sum - kLimb : sum;
    }
    if (carry > 0)
        part.limbs.push_back(carry);
}

// The part's limbs from the limb of 10^(9 * low) up, low at most the part's own.
Limbs From(const Part &part, int64_t low)
{
    Limbs limbs(static_cast<size_t>(part.limbs.empty() ? 0 : part.low - low), 0);
    limbs.insert(limbs.end(), part.limbs.begin(), part.limbs.end());
    return limbs;
}

void Trim(Limbs &limbs)
{
    while (!limbs.empty() && limbs.back() == 0)
        limbs.pop_back();
}

// Whether a is less than b, both trimmed.
bool Less(const Limbs &a, const Limbs &b)
{
    if (a.size() != b.size())
        return a.size() < b.size();
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

// a - b, a not less than b.
Limbs Minus(Limbs a, const Limbs &b)
{
    uint32_t borrow = 0;
    for (size_t i = 0; i < a.size(); i++) {
        uint64_t take = uint64_t{borrow} + (i < b.size() ? b[i] : 0);
        borrow = a[i] < take;
        a[i] = static_cast<uint32_t>(a[i] + (borrow ? kLimb : 0) - take);
    }
    Trim(a);
    return a;
}

void Times(Limbs &limbs, uint32_t factor)
{
    uint64_t carry = 0;
    for (uint32_t &limb : limbs) {
        uint64_t product = uint64_t{limb} * factor + carry;
        limb = static_cast<uint32_t>(product % kLimb);
        carry = product / kLimb;
    }
    if (carry > 0)
        limbs.push_back(static_cast<uint32_t>(carry));
}

// Divides limbs by divisor in place, returning the remainder.
uint64_t Divide(Limbs &limbs, uint64_t divisor)
{
    Wide rest = 0;
    for (size_t i = limbs.size(); i-- > 0;) {
        Wide current = rest * kLimb + limbs[i];
        limbs[i] = static_cast<uint32_t>(current / divisor);
        rest = current % divisor;
    }
    Trim(limbs);
    return static_cast<uint64_t>(rest);
}

void Increment(Limbs &limbs)
{
    for (uint32_t &limb : limbs) {
        if (++limb < kLimb)
            return;
        limb = 0;
    }
    limbs.push_back(1);
}

std::string Text(const Limbs &limbs)
{
    if (limbs.empty())
        return "0";
    std::string text = std::to_string(limbs.back());
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        std::string limb = std::to_string(limbs[i]);
        text += std::string(kLimbDigits - limb.size(), '0') + limb;
    }
    return text;
}

// The magnitude of the sum, from the limb of 10^(9 * low) up, and whether it is negative.
Limbs Magnitude(const DecimalSum &sum, int64_t &low, bool &negative)
{
    low = std::min(sum.positive.limbs.empty() ? 0 : sum.positive.low,
                   sum.negative.limbs.empty() ? 0 : sum.negative.low);
    Limbs positive = From(sum.positive, low);
    Limbs negatives = From(sum.negative, low);
    Trim(positive);
    Trim(negatives);
    negative = Less(positive, negatives);
    return negative ? Minus(negatives, positive) : Minus(positive, negatives);
}

} // namespace

bool IsNumber(std::string_view text)
{
    size_t at = !text.empty() && (text[0] == '-' || text[0] == '+');
    size_t point = DigitsEnd(text, at);
    size_t end = point < text.size() && text[point] == '.' ? DigitsEnd(text, point + 1) : point;
    if (end - at == (point < end))
        return false;
    if (end == text.size())
        return true;
    if (text[end] != 'e' && text[end] != 'E')
        return false;
    size_t exponent =
        end + 1 + (end + 1 < text.size() && (text[end + 1] == '-' || text[end + 1] == '+'));
    return exponent < text.size() && DigitsEnd(text, exponent) == text.size();
}

bool AddDecimal(std::string_view text, DecimalSum &sum)
{
    text = Trimmed(text);
    if (!IsNumber(text))
        return false;
    bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        text.remove_prefix(1);
    size_t letter = std::min(text.size(), text.find_first_of("eE"));
    int64_t shift = 0;
    if (!Exponent(text.substr(letter), shift))
        return false;
    std::string_view number = text.substr(0, letter);
    size_t point = std::min(number.size(), number.find('.'));
    std::string digits(number.substr(0, point));
    if (point < number.size())
        digits += number.substr(point + 1);
    shift -= static_cast<int64_t>(number.size() - std::min(number.size(), point + 1));
    digits.erase(0, std::min(digits.size(), digits.find_first_not_of('0')));
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        shift++;
    }
    sum.n++;
    if (digits.empty())
        return true;
    // Zeros that bring the lowest digit to the first of a limb.
    int64_t pad = (shift % kLimbDigits + kLimbDigits) % kLimbDigits;
    digits.append(static_cast<size_t>(pad), '0');
    Add(negative ? sum.negative : sum.positive, LimbsOf(digits), (shift - pad) / kLimbDigits);
    return true;
}

std::string MeanOf(const DecimalSum &sum)
{
    int64_t low = 0;
    bool negative = false;
    Limbs magnitude = Magnitude(sum, low, negative);
    if (low > 0)
        magnitude.insert(magnitude.begin(), static_cast<size_t>(low), 0);
    Times(magnitude, kHundred);
    // The hundredths below the units' limb are cut off, and count only to round: the mean is
    // the quotient and the remainder over n, then the cut limbs over n and their scale.
    size_t cut = low < 0 ? static_cast<size_t>(-low) : 0;
    cut = std::min(cut, magnitude.size());
    bool halfCut = cut > 0 && static_cast<size_t>(-low) == cut && magnitude[cut - 1] >= kHalfLimb;
    Limbs hundredths(magnitude.begin() + static_cast<std::ptrdiff_t>(cut), magnitude.end());
    uint64_t n = static_cast<uint64_t>(sum.n);
    uint64_t rest = Divide(hundredths, n);
    if (2 * rest >= n || (2 * rest + 1 == n && halfCut))
        Increment(hundredths);
    std::string text = Text(hundredths);
    if (text.size() < 3)
        text.insert(0, 3 - text.size(), '0');
    text.insert(text.size() - 2, ".");
    return std::string(negative && !hundredths.empty() ? "-" : "") + text;
}

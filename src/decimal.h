// Scores as numbers: the rule of what is a number, and the exact sum and mean of several.
#ifndef TALLIVOX_DECIMAL_H
#define TALLIVOX_DECIMAL_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A score is a number where it is digits with at most one point among them, of any length,
// perhaps a sign before them and perhaps an exponent after them ("5.333333333333333", "1e-05").
bool IsNumber(std::string_view text);

// The sum of scores, exact in decimal for any number of digits: the positive ones and the
// negative ones apart, each in limbs of nine digits from the limb of 10^(9 * low) up.
struct DecimalSum {
    struct Part {
        std::vector<uint32_t> limbs;
        int64_t low = 0;
    } positive, negative;
    int64_t n = 0;
};

// Whether text, trimmed of blanks, is a number whose exponent moves its point by at most
// kMostShift places, then added to sum. A larger shift would take memory for its zeros that
// no export needs: such a text is taken as no number.
constexpr int64_t kMostShift = 9999;
bool AddDecimal(std::string_view text, DecimalSum &sum);

// The mean of the sum in hundredths, half a hundredth rounded away from zero, as "5.33" or
// "-0.67"; sum.n is at least 1.
std::string MeanOf(const DecimalSum &sum);

#endif

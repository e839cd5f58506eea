// Formatted, buffered writing of report lines, the same on every platform.
#include "print.h"

#include <cerrno>
#include <cmath>
#include <cstdint>

namespace
{

// Bytes gathered before one write to the stream.
constexpr size_t kBlock = 1 << 16;

std::string Out;
int FirstError;

void Drain(FILE *out)
{
    if (!Out.empty() && fwrite(Out.data(), 1, Out.size(), out) != Out.size() && FirstError == 0)
        FirstError = errno != 0 ? errno : EIO;
    Out.clear();
}

void Pad(std::string_view text, int width, bool left)
{
    size_t fill = text.size() < static_cast<size_t>(width) ? width - text.size() : 0;
    if (!left)
        Out.append(fill, ' ');
    Out.append(text);
    if (left)
        Out.append(fill, ' ');
}

std::string Shown(const Val &v, int decimals)
{
    switch (v.kind) {
    case Val::kText:
        return std::string(v.text);
    case Val::kCount:
        return std::to_string(v.count);
    case Val::kReal:
        return Fixed(v.real, decimals);
    case Val::kNone:
        break;
    }
    return "-";
}

int Digits(std::string_view format, size_t &i)
{
    int n = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
        n = 10 * n + (format[i++] - '0');
    return n;
}

void TrimBlanks()
{
    while (!Out.empty() && Out.back() == ' ')
        Out.pop_back();
}

} // namespace

void Print(FILE *out, std::string_view format, std::initializer_list<Val> args)
{
    const Val *arg = args.begin();
    bool dashed = false;
    for (size_t i = 0; i < format.size(); i++) {
        char ch = format[i];
        if (ch != '%') {
            if (ch == '\n' && dashed)
                TrimBlanks();
            Out += ch;
            continue;
        }
        if (format[++i] == '%') {
            Out += '%';
            continue;
        }
        bool left = format[i] == '-';
        if (left)
            i++;
        int width = Digits(format, i);
        int decimals = 0;
        if (format[i] == '.')
            decimals = Digits(format, ++i);
        while (format[i] == 'l')
            i++;
        const Val &v = *arg++;
        Pad(Shown(v, decimals), width, left);
        if (v.kind == Val::kNone) {
            dashed = true;
            if (format.substr(i + 1, 2) == "%%") {
                Out += ' ';
                i += 2;
            }
        }
    }
    if (Out.size() >= kBlock)
        Drain(out);
}

void PrintCell(FILE *out, std::string_view text, int width)
{
    Pad(text, width, true);
    Out += ' ';
    if (Out.size() >= kBlock)
        Drain(out);
}

bool EndPrint(FILE *out)
{
    Drain(out);
    if (fflush(out) != 0 && FirstError == 0)
        FirstError = errno != 0 ? errno : EIO;
    if (ferror(out) && FirstError == 0)
        FirstError = EIO;
    int err = FirstError;
    FirstError = 0;
    errno = err;
    return err == 0;
}

std::string Fixed(double x, int decimals)
{
    // x is m * 2^-s exactly, with m below 2^53; then x * 10^decimals is q and a remainder
    // of r / 2^s, computed in 64 bits since 10^3 * 2^53 < 2^63.
    int exponent;
    double fraction = std::frexp(x, &exponent);
    uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int s = 53 - exponent;
    uint64_t scale = 1;
    for (int d = 0; d < decimals; d++)
        scale *= 10;
    uint64_t q = 0;
    if (x != 0 && s < 64) {
        uint64_t scaled = m * scale;
        q = scaled >> s;
        uint64_t r = scaled & ((uint64_t{1} << s) - 1);
        uint64_t half = uint64_t{1} << (s - 1);
        if (r > half || (r == half && (q & 1) != 0))
            q++;
    }
    std::string text = std::to_string(q / scale);
    if (decimals > 0) {
        std::string digits = std::to_string(q % scale);
        text += '.';
        text.append(decimals - digits.size(), '0');
        text += digits;
    }
    return text;
}

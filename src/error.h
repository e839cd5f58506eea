// A failure of a step of the run, as one value that the driver shows.
#ifndef TALLIVOX_ERROR_H
#define TALLIVOX_ERROR_H

#include <cstdint>
#include <string>

// The file it concerns, the line of it where there is one (from 1), and either the errno value
// or, where the system has none, the reason.
struct Error {
    const char *file = nullptr;
    int64_t line = 0;
    int err = 0;
    std::string reason;
};

inline bool Failed(const Error &e)
{
    return e.err != 0 || !e.reason.empty();
}

inline Error ErrnoError(const char *file, int err)
{
    return Error{file, 0, err, {}};
}

// The reason, or the system's text for the errno value.
std::string ReasonOf(const Error &e);

// A data base that begins as UTF-16 text is refused with this reason.
constexpr const char *kUtf16Reason = "UTF-16 text; save it as UTF-8";

#endif

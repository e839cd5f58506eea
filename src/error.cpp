// The reason of a failure, as the driver shows it.
#include "error.h"

#include <cstring>

std::string ReasonOf(const Error &e)
{
    return e.reason.empty() ? strerror(e.err) : e.reason;
}

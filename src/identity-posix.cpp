// An input file's opening and identity on POSIX systems: fopen and fstat.
#include "identity.h"

#include <cerrno>

#include <sys/stat.h>

FILE *OpenInput(const char *name)
{
    return fopen(name, "rb");
}

int IdentityOf(FILE *in, FileIdentity &identity)
{
    struct stat st;
    if (fstat(fileno(in), &st) != 0)
        return errno;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.number = static_cast<uint64_t>(st.st_ino);
    identity.size = static_cast<uint64_t>(st.st_size);
    identity.changed = static_cast<int64_t>(st.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return 0;
}

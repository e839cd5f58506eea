// The comparison of an input file's identity, the same on every system.
#include "identity.h"

#include <cerrno>

int Unchanged(FILE *in, const FileIdentity &identity)
{
    FileIdentity now;
    int err = IdentityOf(in, now);
    if (err != 0)
        return err;
    bool same = now.device == identity.device && now.number == identity.number &&
                now.size == identity.size && now.changed == identity.changed &&
                now.changedNanoseconds == identity.changedNanoseconds;
    return same ? 0 : EIO;
}

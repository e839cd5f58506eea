// The processors that the system lets a run take, asked in the system's own way.
#ifndef TALLIVOX_PROCESSORS_H
#define TALLIVOX_PROCESSORS_H

// The processors that the program may run on, as its affinity mask has them where the
// system has one.
int Affinity();
// The CPUs that a CPU quota of the program allows, kNoQuota where none bounds it.
int Quota();

#endif

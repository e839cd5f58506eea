// The heap of a C library other than glibc, which has no settings for it: it returns and keeps
// freed blocks, and gives the threads heaps, by its own rules.
#include "memory.h"

void ReturnLargeBlocks()
{
}

void KeepSmallBlocks()
{
}

void ReturnFreePages()
{
}

void ShareOneHeap()
{
}

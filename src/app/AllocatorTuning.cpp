#include "app/AllocatorTuning.h"

#include <malloc.h>

void tuneAllocator() {
#if defined(__GLIBC__)
    // Fixing the threshold also turns off its automatic raising.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(ownMappingBytes));
    // No "fast bins": small blocks are merged with their free neighbours when they are freed,
    // instead of piling up (a large location's records are hundreds of thousands of them) until
    // some later request of a larger block merges them all at once, which stalled a scroll
    // step of the grid for tens of milliseconds.
    mallopt(M_MXFAST, 0);
#endif
}

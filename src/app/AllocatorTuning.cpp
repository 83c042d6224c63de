#include "app/AllocatorTuning.h"

#include <malloc.h>

void tuneAllocator() {
#if defined(__GLIBC__)
    // Fixing the threshold also turns off its automatic raising.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // No "fast bins": small blocks are merged with their free neighbours when they are freed,
    // instead of piling up (a large location's records are hundreds of thousands of them) until
    // some later request of a larger block merges them all at once, which stalled a scroll
    // step of the grid for tens of milliseconds.
    mallopt(M_MXFAST, 0);
    // Freed memory at the top of the heap stays there instead of going back at once: a large
    // location's records and texts are freed when the next load begins and fill the same pages
    // again, and pages given back and faulted in again cost more than the load itself (a
    // million spaces' records took three times as long to decode). It is not given back when
    // the JSON reader gives back its buffers after a pause either: the load after the pause
    // would pay for every page again.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

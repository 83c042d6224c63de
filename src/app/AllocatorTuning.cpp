#include "app/AllocatorTuning.h"

#include <malloc.h>

void tuneAllocator() {
#if defined(__GLIBC__)
    // Fixing the threshold also turns off its automatic raising.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

#include "app/HeapRoom.h"

#include "core/JsonReader.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <climits>
#include <cstdlib>
#endif

namespace {

#if defined(__GLIBC__)
// glibc's own values, which stay in force once the mmap threshold is fixed (see
// tuneAllocator): the free top of the heap goes back past 128 KiB; up to 65,536 blocks are
// mapped on their own.
constexpr int defaultTrimThreshold = 128 * 1024;
constexpr int defaultMmapMax = 65536;
// A room larger than this would hold the heap's top for more than any reply the API sends.
constexpr std::size_t largestRoom = 1024ull * 1024 * 1024;
#endif

}  // namespace

HeapRoom::HeapRoom(std::size_t bytes) {
#if defined(__GLIBC__)
    if (bytes < minimumBytes) {
        return;
    }
    if (bytes > largestRoom) {
        bytes = largestRoom;
    }
    // Nothing of the heap's top goes back while the room is held.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // The room is taken from the heap's top, growing it, rather than mapped on its own as a
    // block of its size would be.
    mallopt(M_MMAP_MAX, 0);
    void* block = std::malloc(bytes);
    mallopt(M_MMAP_MAX, defaultMmapMax);
    if (!block) {
        mallopt(M_TRIM_THRESHOLD, defaultTrimThreshold);
        return;
    }
    // The advice marks the address range of the heap that the block covers; it outlives the
    // block, which goes back to the heap's top at once and is carved into the blocks to come.
    JsonReader::adviseHugePages(block, bytes);
    std::free(block);
    m_held = true;
#else
    (void)bytes;
#endif
}

HeapRoom::~HeapRoom() {
#if defined(__GLIBC__)
    if (m_held) {
        mallopt(M_TRIM_THRESHOLD, defaultTrimThreshold);
    }
#endif
}

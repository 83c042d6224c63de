#pragma once

#include <cstddef>

// Room at the top of the allocator's heap, asked for huge pages, for the many small blocks of
// one large load: a reply of many locations gives each location a list and a block of texts
// of tens of kilobytes, under the size that glibc maps on its own, so they are carved from the
// heap. The heap gives its top back to the system whenever enough of it is free, and grows
// again in 4 KiB pages, each a page fault that costs microseconds on a virtual machine: the
// records of a million spaces took about 50,000 of them on every load, three quarters of the
// time of the load. Inside the room they come in 2 MiB pages.
//
// While a room is held, the heap's top is not given back; the room's pages that were never
// written are address space only. Once the room goes, the heap gives back its free top again,
// as it did before (when the records of the load are freed). Only with glibc; elsewhere a room
// does nothing.
class HeapRoom {
public:
    // Rooms smaller than this are not worth a system call: their blocks fit in the heap's free
    // memory, or fault in a few pages.
    static constexpr std::size_t minimumBytes = 8 * 1024 * 1024;

    // Room for about `bytes` of blocks to come; none when `bytes` is under minimumBytes or the
    // heap cannot grow by that much.
    explicit HeapRoom(std::size_t bytes);
    ~HeapRoom();
    HeapRoom(const HeapRoom&) = delete;
    HeapRoom& operator=(const HeapRoom&) = delete;

private:
    bool m_held = false;
};

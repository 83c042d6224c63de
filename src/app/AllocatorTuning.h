#pragma once

#include <cstddef>

// Blocks of this size or more are mapped on their own, and go back to the system when they are
// freed; smaller ones are carved from the heap.
inline constexpr std::size_t ownMappingBytes = 1024 * 1024;

// Large buffers (a reply of several megabytes, the parsed document, the list of a location's
// spaces) are given back to the system as soon as they are freed. Left to itself, glibc raises
// its mmap threshold after the first such buffer is freed and carves the next ones from the
// heap, where they stay resident: each reload of a big location then costs more memory.
// Small blocks are merged as they are freed, never in one long pass at an unforeseen moment.
void tuneAllocator();

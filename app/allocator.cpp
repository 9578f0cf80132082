#include "app/allocator.hpp"

#include <cstdlib>  // names the C library (__GLIBC__) before it is asked for below

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define HR_TUNE_GLIBC_MALLOC 1
#include <malloc.h>
#endif

namespace hr {

bool tuneAllocator() {
#if defined(HR_TUNE_GLIBC_MALLOC)
    // One malloc arena for every thread. The threads that make the fonts, the art and the sounds while
    // the window opens would each keep an arena of their own, megabytes freed but never handed back, for
    // the rest of the run; sharing the main one, what they free is used again by the scenes. The
    // driver's drawing threads allocate next to nothing, so they hardly ever wait for the lock.
    const bool arenas = mallopt(M_ARENA_MAX, 1) == 1;
    // Blocks of 128 KiB and more from the system's own pages, given back when freed. Left to itself the
    // allocator raises that bound to the largest such block freed so far (the driver's shader compiler
    // and the decoded art free many), and the blocks after it come from the heap, where what is freed
    // stays resident: about 12 MiB at a level's peak. No frame allocates blocks that large.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    return arenas && mapped;
#else
    return false;
#endif
}

}  // namespace hr

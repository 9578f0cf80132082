#include "app/run.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // One malloc arena for every thread. The threads that make the fonts, the art and the sounds while
    // the window opens would each keep an arena of their own, megabytes freed but never handed back, for
    // the rest of the run; sharing the main one, what they free is used again by the scenes. The
    // driver's drawing threads allocate next to nothing, so they hardly ever wait for the lock.
    mallopt(M_ARENA_MAX, 1);
#endif
    return hr::runMain(argc, argv);
}

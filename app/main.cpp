/*
 * Tunes the allocator first, then hands the command line to runMain.
 */
#include "app/allocator.hpp"
#include "app/run.hpp"

int main(int argc, char** argv) {
    hr::tuneAllocator();
    return hr::runMain(argc, argv);
}

#include "app/allocator.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <malloc.h>
#define HR_GLIBC_MALLOC 1
#endif

// Once tuned, a large block freed does not raise the bound for mapping blocks: a smaller one after it is
// still mapped (and so given back when freed) rather than carved from the heap, where it would stay.
TEST(Allocator, ALargeBlockFreedLeavesTheNextOnesMapped) {
#if defined(HR_GLIBC_MALLOC)
    ASSERT_TRUE(hr::tuneAllocator());
    void* big = std::malloc(8u << 20);
    ASSERT_NE(big, nullptr);
    static_cast<volatile char*>(big)[0] = 1;
    std::free(big);
    const std::size_t before = mallinfo2().hblkhd;
    void* next = std::malloc(1u << 20);
    ASSERT_NE(next, nullptr);
    static_cast<volatile char*>(next)[0] = 1;
    const std::size_t during = mallinfo2().hblkhd;
    std::free(next);
    EXPECT_GE(during, before + (1u << 20)) << "a 1 MiB block after a freed 8 MiB one came from the heap";
    EXPECT_LT(mallinfo2().hblkhd, during) << "the mapped block was not given back";
#else
    EXPECT_FALSE(hr::tuneAllocator());
    GTEST_SKIP() << "the allocator has no such settings here";
#endif
}

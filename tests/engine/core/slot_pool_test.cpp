// The generational slot pool behind the renderer's, the mixer's and the physics world's handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/slot_pool.hpp"

namespace {

// The zero defaults matter: a default-constructed handle carries generation 0, which the pool
// never gives to a live slot, so it is recognisably empty even though index 0 is a real slot.
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

using Pool = eng::SlotPool<std::string, Handle>;

TEST(SlotPool, StaleHandlesNeverReachTheSlotsNextHolder) {
    Pool pool;
    const Handle a = pool.acquire();
    *pool.get(a) = "first";
    const Handle b = pool.acquire();
    *pool.get(b) = "second";
    EXPECT_EQ(pool.size(), 2u);

    EXPECT_TRUE(pool.release(a));
    EXPECT_FALSE(pool.release(a)) << "a second release of the same handle changes nothing";
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.get(a), nullptr);

    const Handle c = pool.acquire();
    EXPECT_EQ(c.index, a.index) << "a released slot is reused";
    // With the index reused, the generation is the only thing that tells the stale handle from the
    // new one.
    EXPECT_NE(c.generation, a.generation);
    EXPECT_FALSE(pool.valid(a));
    EXPECT_TRUE(pool.valid(c));
    EXPECT_EQ(*pool.get(c), "first") << "the next holder finds the value as the last one left it";
    EXPECT_EQ(*pool.get(b), "second");
}

TEST(SlotPool, EmptyAndForeignHandlesAreInvalid) {
    Pool pool;
    const Handle live = pool.acquire();
    const std::vector<Handle> bad = {
        {},                                     // the empty handle, even though slot 0 is live
        {live.index, live.generation + 1},      // a generation not yet given out
        {live.index + 7, live.generation},      // past the end
    };
    // valid(), get() and release() must each refuse a bad handle; the size check after the loop
    // shows that no refused release freed the live slot.
    for (const Handle& h : bad) {
        EXPECT_FALSE(pool.valid(h)) << h.index << "/" << h.generation;
        EXPECT_EQ(pool.get(h), nullptr);
        EXPECT_FALSE(pool.release(h));
    }
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_NE(live.generation, 0u) << "generation 0 is the empty handle's";
}

TEST(SlotPool, WalksVisitOnlyLiveSlotsInIndexOrder) {
    Pool pool;
    std::vector<Handle> h;
    for (const char* name : {"a", "b", "c", "d"}) {
        h.push_back(pool.acquire());
        *pool.get(h.back()) = name;
    }
    // Leaves holes at indices 1 and 3, one between live slots and one at the end. The walk must
    // skip both, while slotCount() still counts them.
    pool.release(h[1]);
    pool.release(h[3]);
    std::string seen;
    pool.forEachLive([&](const std::string& s) { seen += s; });
    EXPECT_EQ(seen, "ac");
    EXPECT_EQ(pool.slotCount(), 4u);
    EXPECT_TRUE(pool.live(2));
    EXPECT_FALSE(pool.live(3));
    // live() takes a bare index, and one past the last slot answers false.
    EXPECT_FALSE(pool.live(99));
    EXPECT_EQ(pool.handleOf(2).generation, h[2].generation);
}

}  // namespace

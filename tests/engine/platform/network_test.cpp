#include "engine/platform/network.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Family = eng::InterfaceAddress::Family;
using eng::Reachability;

// Fills the first four bytes of the address field only; the family tells the reader to look no
// further. The flags default to a working, non-loopback interface, so a case spells out just what
// it changes.
eng::InterfaceAddress v4(std::string name, std::array<std::uint8_t, 4> a, bool up = true, bool running = true,
                         bool loopback = false) {
    eng::InterfaceAddress i;
    i.name = std::move(name);
    i.up = up;
    i.running = running;
    i.loopback = loopback;
    i.family = Family::IPv4;
    std::copy(a.begin(), a.end(), i.address.begin());
    return i;
}

eng::InterfaceAddress v6(std::string name, std::array<std::uint8_t, 16> a) {
    eng::InterfaceAddress i;
    i.name = std::move(name);
    i.up = i.running = true;
    i.family = Family::IPv6;
    i.address = a;
    return i;
}

// Leaves the family at its default, which is how an entry without an address is told from an IPv4
// or IPv6 one.
eng::InterfaceAddress noAddress(std::string name) {
    eng::InterfaceAddress i;
    i.name = std::move(name);
    i.up = i.running = true;
    return i;
}

TEST(Reachability, NeedsAnInterfaceThatIsUpRunningAndHasARoutableAddress) {
    const auto lo = v4("lo", {127, 0, 0, 1}, true, true, true);
    const auto lo6 = [] {
        auto i = v6("lo", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
        i.loopback = true;
        return i;
    }();
    struct Case {
        const char* what;
        std::vector<eng::InterfaceAddress> list;
        Reachability expected;
    };
    const Case cases[] = {
        {"nothing", {}, Reachability::NotReachable},
        {"loopback only", {lo, lo6}, Reachability::NotReachable},
        {"a wired address", {lo, v4("eth0", {192, 168, 1, 5})}, Reachability::ViaLocalAreaNetwork},
        {"switched off", {lo, v4("eth0", {192, 168, 1, 5}, false, false)}, Reachability::NotReachable},
        {"no cable", {lo, v4("docker0", {172, 17, 0, 1}, true, false)}, Reachability::NotReachable},
        {"link-local IPv4 only", {v4("eth0", {169, 254, 3, 4})}, Reachability::NotReachable},
        {"unspecified IPv4", {v4("eth0", {0, 0, 0, 0})}, Reachability::NotReachable},
        {"127/8 on another interface", {v4("dummy0", {127, 1, 2, 3})}, Reachability::NotReachable},
        {"link-local IPv6 only", {v6("wlan0", {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
         Reachability::NotReachable},
        {"global IPv6", {v6("wlan0", {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
         Reachability::ViaLocalAreaNetwork},
        {"an interface without an address", {noAddress("eth0")}, Reachability::NotReachable},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::reachabilityOf(c.list), c.expected) << c.what;
}

// The result depends on the host, so no fixed answer is expected, only agreement with
// reachabilityOf on the list just read.
TEST(Reachability, TheSystemListMarksTheLoopbackAndAgreesWithItsAnswer) {
    eng::Log log;
    eng::SystemNetworkStatus status(log);
    const auto list = status.interfaces();
    EXPECT_EQ(log.errorCount(), 0u);
    for (const auto& i : list) {
        if (i.name == "lo") {
            EXPECT_TRUE(i.loopback);
        }
    }
    EXPECT_EQ(status.reachability(), eng::reachabilityOf(list));
}

TEST(Reachability, AFixedStatusAnswersWhatItWasSet) {
    eng::FixedNetworkStatus status;
    EXPECT_TRUE(status.reachable());
    status.set(Reachability::NotReachable);
    EXPECT_FALSE(status.reachable());
    status.set(Reachability::ViaCarrierDataNetwork);
    EXPECT_EQ(status.reachability(), Reachability::ViaCarrierDataNetwork);
    EXPECT_TRUE(status.reachable());
}

}  // namespace

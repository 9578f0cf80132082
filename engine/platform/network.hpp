#pragma once
// Network reachability: whether the machine could reach a network at all, not whether a given server
// answers. Behind an interface, so headless runs and tests decide the answer.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/log.hpp"

namespace eng {

// The three answers a phone gives; a desktop only ever says local area network or not reachable.
enum class Reachability : std::uint8_t { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual Reachability reachability() = 0;
    bool reachable() { return reachability() != Reachability::NotReachable; }
};

// What the system says for one address of one interface (what getifaddrs lists).
struct InterfaceAddress {
    std::string name;
    bool up = false;       // IFF_UP: switched on
    bool running = false;  // IFF_RUNNING: has a link (cable, radio association)
    bool loopback = false;
    enum class Family : std::uint8_t { None, IPv4, IPv6 } family = Family::None;
    std::array<std::uint8_t, 16> address{};  // IPv4 in the first 4 bytes, network order
};

// Reachable through a local area network when some interface that is up, running and not the loopback has
// an IPv4 or IPv6 address that is neither loopback, unspecified nor link-local (a link-local address is
// there even on a cable that leads nowhere).
Reachability reachabilityOf(const std::vector<InterfaceAddress>& addresses);

// The machine's interfaces, read afresh at every call (cheap: one getifaddrs).
class SystemNetworkStatus final : public NetworkStatus {
public:
    explicit SystemNetworkStatus(Log& log) : log_(log) {}
    Reachability reachability() override;
    // The interface list as getifaddrs gives it; empty (and an error logged once) when it fails.
    std::vector<InterfaceAddress> interfaces();

private:
    Log& log_;
    bool reported_ = false;
};

// An answer set by the caller: headless runs, tests, scenarios.
class FixedNetworkStatus final : public NetworkStatus {
public:
    explicit FixedNetworkStatus(Reachability r = Reachability::ViaLocalAreaNetwork) : value_(r) {}
    Reachability reachability() override { return value_; }
    void set(Reachability r) { value_ = r; }

private:
    Reachability value_;
};

}  // namespace eng

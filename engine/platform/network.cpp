/*
 * Judges from the machine's own interface addresses whether a network could be reached, without
 * sending anything. interfaces() turns the getifaddrs list into plain records, and reachabilityOf
 * judges those, so the judgement itself needs no system call and works on a hand-made list.
 * Between calls only reported_ is kept, which limits the failure message to one for each object.
 */
#include "engine/platform/network.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

bool usableAddress(const InterfaceAddress& a) {
    const auto& b = a.address;
    switch (a.family) {
        case InterfaceAddress::Family::IPv4:
            // 0.0.0.0, 127/8 and 169.254/16 lead nowhere beyond this machine or this cable.
            if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) return false;
            if (b[0] == 127) return false;
            if (b[0] == 169 && b[1] == 254) return false;
            return true;
        case InterfaceAddress::Family::IPv6: {
            bool zeroUpTo15 = true;
            for (int i = 0; i < 15; ++i) zeroUpTo15 = zeroUpTo15 && b[static_cast<std::size_t>(i)] == 0;
            if (zeroUpTo15 && (b[15] == 0 || b[15] == 1)) return false;  // :: and ::1
            // A /10 prefix is the first byte and the top two bits of the second, so fe80 to febf
            // match and fec0 does not.
            if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return false;     // fe80::/10
            return true;
        }
        case InterfaceAddress::Family::None:
            // Entries with no IP address end up here and do not count.
            break;
    }
    return false;
}

}  // namespace

Reachability reachabilityOf(const std::vector<InterfaceAddress>& addresses) {
    for (const InterfaceAddress& a : addresses) {
        // One fitting address is enough; an empty list, as after a failed getifaddrs, falls
        // through to NotReachable.
        if (a.up && a.running && !a.loopback && usableAddress(a)) return Reachability::ViaLocalAreaNetwork;
    }
    return Reachability::NotReachable;
}

std::vector<InterfaceAddress> SystemNetworkStatus::interfaces() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        if (!reported_) {
            log_.errorf("cannot list the network interfaces: {}; the network counts as not reachable",
                        std::strerror(errno));
            reported_ = true;
        }
        return out;
    }
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        InterfaceAddress a;
        // Copied into a string, since the list is freed before the records are returned.
        a.name = i->ifa_name != nullptr ? i->ifa_name : "";
        a.up = (i->ifa_flags & IFF_UP) != 0;
        a.running = (i->ifa_flags & IFF_RUNNING) != 0;
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr may be null; such entries and other address families keep Family::None.
        if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET) {
            a.family = InterfaceAddress::Family::IPv4;
            const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            std::memcpy(a.address.data(), &sin->sin_addr, 4);
        } else if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET6) {
            a.family = InterfaceAddress::Family::IPv6;
            const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            std::memcpy(a.address.data(), &sin6->sin6_addr, 16);
        }
        out.push_back(std::move(a));
    }
    ::freeifaddrs(list);
    return out;
}

Reachability SystemNetworkStatus::reachability() { return reachabilityOf(interfaces()); }

}  // namespace eng

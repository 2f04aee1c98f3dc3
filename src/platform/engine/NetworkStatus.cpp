/*
 * Answers whether the machine is online from kernel state alone, in two steps. It first collects
 * the names of interfaces that could carry traffic, then searches the text of the IPv4 and IPv6
 * route tables for a default route through one of them. The interface name links the two steps, so
 * both conditions must hold for the same interface. Nothing is kept between calls.
 */
#include "platform/engine/NetworkStatus.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Engine {
namespace {

constexpr unsigned long RTF_UP_FLAG = 0x0001;

// A file that can't be opened gives an empty string, which the route search treats as a table
// without routes.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Listed(const std::vector<std::string>& interfaces, const std::string& name) {
    return std::find(interfaces.begin(), interfaces.end(), name) != interfaces.end();
}

} // namespace

std::vector<std::string> UsableInterfaces() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return names;
    }
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An entry may carry no address at all, so the pointer is tested before its family is read
        // below.
        if (!a->ifa_name || !a->ifa_addr || (a->ifa_flags & IFF_UP) == 0 ||
            (a->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        int family = a->ifa_addr->sa_family;
        // The list has one entry per address, so an interface with both IPv4 and IPv6 appears more
        // than once; its name is kept once.
        if ((family == AF_INET || family == AF_INET6) && !Listed(names, a->ifa_name)) {
            names.emplace_back(a->ifa_name);
        }
    }
    freeifaddrs(list);
    return names;
}

bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                     const std::vector<std::string>& interfaces) {
    // IPv4: "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", hexadecimal fields, a
    // heading line first.
    std::istringstream v4{std::string(ipv4Routes)};
    std::string line;
    std::getline(v4, line);
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) {
            continue;
        }
        unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        // The mask must be zero too: a zero destination with a nonzero mask covers only part of
        // the address space. Flags of `0003` have the up bit set (3 & 1 = 1), `0002` does not.
        if (destination == "00000000" && mask == "00000000" && (flagBits & RTF_UP_FLAG) != 0 &&
            Listed(interfaces, iface)) {
            return true;
        }
    }
    // IPv6: "destination prefix-length source source-length next-hop metric refcnt use flags
    // iface", no heading.
    std::istringstream v6{std::string(ipv6Routes)};
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourceLength, nextHop, metric, refCount, use, flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourceLength >> nextHop >> metric >> refCount >>
              use >> flags >> iface)) {
            continue;
        }
        unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
        // An IPv6 address is written as 32 hexadecimal digits without colons, so the default
        // destination is 32 zeros with prefix length 0.
        if (destination == std::string(32, '0') && prefix == "00" && (flagBits & RTF_UP_FLAG) != 0 &&
            Listed(interfaces, iface)) {
            return true;
        }
    }
    return false;
}

bool LinuxNetworkStatus::IsReachable() {
    std::vector<std::string> interfaces = UsableInterfaces();
    if (interfaces.empty()) {
        return false;
    }
    return HasDefaultRoute(ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"), interfaces);
}

} // namespace Engine

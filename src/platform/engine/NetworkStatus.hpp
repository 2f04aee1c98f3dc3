#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Whether the machine can reach the internet, as the platform reports it. Asked every 100 ms
/// by the game's connectivity watch, so an answer must be cheap (no network traffic).
class INetworkStatus {
public:
    virtual ~INetworkStatus() = default;
    virtual bool IsReachable() = 0;
};

/// Linux: reachable when an interface other than loopback is up with an IPv4 or IPv6 address
/// and the kernel has a default route through one of those interfaces (`/proc/net/route`, or
/// `/proc/net/ipv6_route`). Reads local state only; never sends anything.
class LinuxNetworkStatus final : public INetworkStatus {
public:
    bool IsReachable() override;
};

/// The names of the interfaces that are up, not loopback, and carry an address.
std::vector<std::string> UsableInterfaces();

/// Whether `ipv4Routes` (the text of /proc/net/route) or `ipv6Routes` (of /proc/net/ipv6_route)
/// holds a default route that is up and goes out through one of `interfaces`. Lines that can't
/// be read are skipped.
bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                     const std::vector<std::string>& interfaces);

} // namespace Engine

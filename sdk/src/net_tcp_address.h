// The address of a device for the TCP link's sockets, on either platform:
// included by net_tcp_socket_posix.cpp and net_tcp_socket_win.cpp after
// their system headers (sockaddr_storage, inet_pton, htons).
#pragma once

#include <cstdint>
#include <string>

namespace trsdk {
namespace net {

// A dotted IPv4 address or an IPv6 address with its port into *peer;
// returns the length of the address, or 0 when the text is neither or the
// port is 0.
inline int SocketAddress(const std::string& address, uint16_t port, sockaddr_storage* peer) {
    *peer = sockaddr_storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(peer);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(peer);
    if (port == 0) return 0;
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        return static_cast<int>(sizeof(sockaddr_in));
    }
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        return static_cast<int>(sizeof(sockaddr_in6));
    }
    return 0;
}

}  // namespace net
}  // namespace trsdk

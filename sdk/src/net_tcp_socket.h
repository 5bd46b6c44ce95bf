// The platform part of the TCP link (net_tcp.cpp): sockets, waiting for
// readiness and waking the I/O thread. net_tcp_socket_posix.cpp (epoll and a
// pipe) and net_tcp_socket_win.cpp (winsock: WSAPoll and a loopback UDP
// socket) implement it; everything else about the link is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trsdk {
namespace net {

#ifdef _WIN32
using SocketHandle = std::uintptr_t;  // SOCKET
#else
using SocketHandle = int;
#endif
constexpr SocketHandle kNoSocket = static_cast<SocketHandle>(-1);

// The socket library for one user (WSAStartup / WSACleanup on Windows,
// nothing elsewhere): every successful SocketsUp is matched by one
// SocketsDown once the user's sockets are closed.
bool SocketsUp(std::string* reason);
void SocketsDown();

// A connected, non-blocking TCP socket with Nagle off, or kNoSocket when
// address:port (dotted IPv4 or IPv6) cannot be reached within timeoutMs.
SocketHandle ConnectTo(const std::string& address, uint16_t port, int timeoutMs);
void CloseSocket(SocketHandle socket);

enum class IoStatus {
    kDone,        // *count bytes moved (more than 0)
    kWouldBlock,  // nothing to move now
    kBroken,      // closed by the peer, or failed
};
IoStatus ReceiveSome(SocketHandle socket, uint8_t* buffer, size_t size, size_t* count);
IoStatus SendSome(SocketHandle socket, const uint8_t* data, size_t size, size_t* count);

// One socket's readiness after a wait: readable also on a hang-up or an
// error (the read that follows finds out which).
struct Readiness {
    uint64_t id = 0;
    bool readable = false;
    bool writable = false;
};

// Waits for readiness of many sockets, named by ids of the caller's (never
// 0), on one thread. Add and Wake may be called from any thread; Watch,
// Remove and Wait only from the waiting thread (Add's socket is seen from
// the next wait on: wake the thread after adding). Close releases what the
// poller holds once the waiting thread has ended; Wake is then a no-op.
class Poller {
public:
    virtual ~Poller() = default;
    // Watch for readability of the socket; false when it cannot be watched.
    virtual bool Add(SocketHandle socket, uint64_t id) = 0;
    // Watch for writability as well (or no longer).
    virtual void WatchWrite(SocketHandle socket, uint64_t id, bool write) = 0;
    // Before the socket is closed.
    virtual void Remove(SocketHandle socket, uint64_t id) = 0;
    // Up to timeoutMs; the sockets ready, without the wakes (consumed
    // here). False on a failed wait.
    virtual bool Wait(int timeoutMs, std::vector<Readiness>* ready) = 0;
    virtual void Wake() = 0;
    virtual void Close() = 0;
};

// Null with the reason when the platform gives none.
std::unique_ptr<Poller> MakePoller(std::string* reason);

}  // namespace net
}  // namespace trsdk

// The TCP link's sockets on Windows (winsock): WSAPoll for readiness, a
// loopback UDP socket connected to itself to wake the I/O thread.
#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <map>
#include <mutex>

#include "net_tcp_address.h"
#include "net_tcp_socket.h"

namespace trsdk {
namespace net {
namespace {

bool SetNonBlocking(SOCKET socket) {
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
}

// Has to run right after the failed call, since a later winsock call may change the last error.
bool WouldBlock() {
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

// Winsock takes lengths as int. A larger buffer is moved in part, and the caller sees how much in
// *count.
int ChunkOf(size_t size) { return size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size); }

// WSAPoll remembers nothing between calls, so the sockets live in m_watched and each Wait builds
// its array from that map. Slot 0 of the array is the wake socket, and m_ids runs parallel to
// m_fds to turn a slot back into an id.
class WsaPoller final : public Poller {
public:
    bool Open(std::string* reason) {
        // Bound to a port of the loopback and connected to itself: what it
        // sends to itself wakes the wait.
        m_wake = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        // The port stays 0, so bind picks a free one. getsockname then writes that port into self,
        // which makes the connect below aim at the socket's own address. Once connected, the
        // socket takes datagrams from that address only.
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof self;
        if (m_wake == INVALID_SOCKET || bind(m_wake, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
            getsockname(m_wake, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
            connect(m_wake, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 || !SetNonBlocking(m_wake)) {
            *reason = "no wake-up socket for the I/O thread";
            return false;
        }
        return true;
    }

    ~WsaPoller() override { Close(); }

    bool Add(SocketHandle socket, uint64_t id) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Adding an id again replaces its socket and turns the write watch off.
        m_watched[id] = Watched{static_cast<SOCKET>(socket), false};
        return true;
    }

    void WatchWrite(SocketHandle, uint64_t id, bool write) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_watched.find(id);
        // An id that is not watched is ignored.
        if (it != m_watched.end()) it->second.write = write;
    }

    void Remove(SocketHandle, uint64_t id) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_watched.erase(id);
    }

    bool Wait(int timeoutMs, std::vector<Readiness>* ready) override {
        ready->clear();
        m_fds.clear();
        m_ids.clear();
        {
            // The lock covers only the copying. Held across WSAPoll, it would make an Add from
            // another thread wait for up to the whole timeout.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fds.push_back(WSAPOLLFD{m_wake, POLLRDNORM, 0});
            m_ids.push_back(0);
            for (const auto& entry : m_watched) {
                const SHORT events = static_cast<SHORT>(POLLRDNORM | (entry.second.write ? POLLWRNORM : 0));
                m_fds.push_back(WSAPOLLFD{entry.second.socket, events, 0});
                m_ids.push_back(entry.first);
            }
        }
        const int n = WSAPoll(m_fds.data(), static_cast<ULONG>(m_fds.size()), timeoutMs);
        // An interrupted wait is a good one with nothing ready.
        if (n == SOCKET_ERROR) return WSAGetLastError() == WSAEINTR;
        if (n == 0) return true;
        // Reads all queued wake datagrams, so that several wakes cost one pass and the next wait
        // can sleep again.
        if (m_fds[0].revents != 0) {
            char drain[256];
            while (recv(m_wake, drain, sizeof drain, 0) > 0) {
            }
        }
        // Starts at 1 because slot 0 is the wake socket, which the caller does not get to see.
        for (size_t i = 1; i < m_fds.size(); ++i) {
            const SHORT revents = m_fds[i].revents;
            if (revents == 0) continue;
            Readiness r;
            r.id = m_ids[i];
            // POLLNVAL marks a handle that is not an open socket. Reported as readable, it shows
            // up as a failed read.
            r.readable = (revents & (POLLRDNORM | POLLHUP | POLLERR | POLLNVAL)) != 0;
            r.writable = (revents & POLLWRNORM) != 0;
            ready->push_back(r);
        }
        return true;
    }

    void Wake() override {
        const char byte = 1;
        // Keeps Close from closing the socket between the check and the send.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        // A full queue already wakes the thread.
        if (m_wake != INVALID_SOCKET) send(m_wake, &byte, 1, 0);
    }

    void Close() override {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        if (m_wake != INVALID_SOCKET) closesocket(m_wake);
        // Makes a second Close, such as the destructor's after an explicit one, do nothing.
        m_wake = INVALID_SOCKET;
    }

private:
    struct Watched {
        SOCKET socket = INVALID_SOCKET;
        bool write = false;
    };
    std::mutex m_mutex;  // guards m_watched
    std::map<uint64_t, Watched> m_watched;
    // Members rather than locals, so their memory is used again from wait to wait.
    std::vector<WSAPOLLFD> m_fds;  // the waiting thread's own
    std::vector<uint64_t> m_ids;
    std::mutex m_wakeMutex;  // guards m_wake, closed by Close
    SOCKET m_wake = INVALID_SOCKET;
};

// What a recv or send that returned n did.
IoStatus Outcome(int n, size_t* count) {
    *count = n > 0 ? static_cast<size_t>(n) : 0;
    // A recv that returns 0 is the peer's orderly close and ends as kBroken below.
    if (n > 0) return IoStatus::kDone;
    if (n == SOCKET_ERROR && WouldBlock()) return IoStatus::kWouldBlock;
    return IoStatus::kBroken;
}

}  // namespace

bool SocketsUp(std::string* reason) {
    WSADATA data;
    // Asks for Winsock 2.2. The error is the return value itself, so WSAGetLastError is not
    // needed.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        *reason = "winsock does not start";
        return false;
    }
    return true;
}

void SocketsDown() { WSACleanup(); }

SocketHandle ConnectTo(const std::string& address, uint16_t port, int timeoutMs) {
    sockaddr_storage peer;
    const int peerLength = static_cast<int>(SocketAddress(address, port, &peer));
    if (peerLength == 0) return kNoSocket;
    const SOCKET s = socket(peer.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    // Not handed down to child processes.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    const BOOL one = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    if (!SetNonBlocking(s)) {
        closesocket(s);
        return kNoSocket;
    }
    if (connect(s, reinterpret_cast<const sockaddr*>(&peer), peerLength) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK) {
            closesocket(s);
            return kNoSocket;
        }
        // A refused connection shows in the except set.
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval wait{};
        wait.tv_sec = timeoutMs / 1000;
        wait.tv_usec = (timeoutMs % 1000) * 1000;
        const int ready = select(0, nullptr, &writable, &failed, &wait);
        int error = 0;
        int length = sizeof error;
        if (ready != 1 || !FD_ISSET(s, &writable) ||
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 || error != 0) {
            closesocket(s);
            return kNoSocket;
        }
    }
    return static_cast<SocketHandle>(s);
}

void CloseSocket(SocketHandle socket) {
    // The handle type is unsigned here, so the test is against kNoSocket and not for a negative
    // value.
    if (socket != kNoSocket) closesocket(static_cast<SOCKET>(socket));
}

IoStatus ReceiveSome(SocketHandle socket, uint8_t* buffer, size_t size, size_t* count) {
    return Outcome(recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(buffer), ChunkOf(size), 0), count);
}

IoStatus SendSome(SocketHandle socket, const uint8_t* data, size_t size, size_t* count) {
    return Outcome(send(static_cast<SOCKET>(socket), reinterpret_cast<const char*>(data), ChunkOf(size), 0), count);
}

std::unique_ptr<Poller> MakePoller(std::string* reason) {
    std::unique_ptr<WsaPoller> poller(new WsaPoller);
    // On failure the poller's destructor closes a wake socket that was already made.
    if (!poller->Open(reason)) return nullptr;
    return poller;
}

}  // namespace net
}  // namespace trsdk

#endif  // _WIN32

// The TCP link's sockets on Linux: epoll for readiness (one I/O thread for
// a thousand connections), a pipe to wake it.
#ifndef _WIN32

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "net_tcp_address.h"
#include "net_tcp_socket.h"

namespace trsdk {
namespace net {
namespace {

void SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The kernel keeps the watch list together with each id, so this class holds no table of sockets.
// Epoll runs level-triggered here: a socket with bytes left unread is reported again by the next
// Wait.
class EpollPoller final : public Poller {
public:
    bool Open(std::string* reason) {
        // Both ends are non-blocking, so Wait can read until the pipe is empty and Wake does not
        // stall on a full one.
        if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
            m_wake[0] = m_wake[1] = -1;
            *reason = "no pipe for the I/O thread";
            return false;
        }
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.u64 = 0;
        // What is already open at a failure here is closed by the destructor when MakePoller drops
        // the poller.
        if (m_epoll < 0 || epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake[0], &wake) != 0) {
            *reason = "no epoll for the I/O thread";
            return false;
        }
        return true;
    }

    ~EpollPoller() override { Close(); }

    bool Add(SocketHandle socket, uint64_t id) override {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        // The kernel refuses a socket that is already in the set, which gives false here.
        return epoll_ctl(m_epoll, EPOLL_CTL_ADD, socket, &event) == 0;
    }

    void WatchWrite(SocketHandle socket, uint64_t id, bool write) override {
        epoll_event event{};
        // A modification replaces the whole event mask, so EPOLLIN has to be named again or
        // reading would stop.
        event.events = EPOLLIN | (write ? EPOLLOUT : 0u);
        event.data.u64 = id;
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, socket, &event);
    }

    void Remove(SocketHandle socket, uint64_t) override { epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr); }

    bool Wait(int timeoutMs, std::vector<Readiness>* ready) override {
        ready->clear();
        const int n = epoll_wait(m_epoll, m_events, kEvents, timeoutMs);
        // A wait interrupted by a signal counts as a good one with nothing ready.
        if (n < 0) return errno == EINTR;
        for (int i = 0; i < n; ++i) {
            const uint64_t id = m_events[i].data.u64;
            if (id == 0) {
                char drain[256];
                // Several wakes end in one pass. Bytes left in the pipe would make each following
                // wait return at once.
                while (read(m_wake[0], drain, sizeof drain) > 0) {
                }
                continue;
            }
            Readiness r;
            r.id = id;
            r.readable = (m_events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0;
            r.writable = (m_events[i].events & EPOLLOUT) != 0;
            ready->push_back(r);
        }
        return true;
    }

    void Wake() override {
        const char byte = 1;
        // Without the lock, Close could run between the check and the write, and the byte might
        // land in another file given the same descriptor number.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        // A full pipe already wakes the thread.
        if (m_wake[1] >= 0 && write(m_wake[1], &byte, 1) < 0) return;
    }

    void Close() override {
        if (m_epoll >= 0) close(m_epoll);
        m_epoll = -1;
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        for (int& fd : m_wake) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

private:
    // The most events one wait takes; further ready sockets come with a later wait.
    static constexpr int kEvents = 256;
    epoll_event m_events[kEvents];
    int m_epoll = -1;
    std::mutex m_wakeMutex;  // guards m_wake, closed by Close
    int m_wake[2] = {-1, -1};
};

// What a recv or send that returned n did.
IoStatus Outcome(ssize_t n, size_t* count) {
    *count = n > 0 ? static_cast<size_t>(n) : 0;
    // For a recv, 0 means the peer closed its side in order, so it falls through to kBroken.
    if (n > 0) return IoStatus::kDone;
    // An interrupted call moved nothing and is reported like an empty socket.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return IoStatus::kWouldBlock;
    return IoStatus::kBroken;
}

}  // namespace

bool SocketsUp(std::string*) { return true; }
void SocketsDown() {}

SocketHandle ConnectTo(const std::string& address, uint16_t port, int timeoutMs) {
    sockaddr_storage peer;
    const socklen_t peerLength = static_cast<socklen_t>(SocketAddress(address, port, &peer));
    if (peerLength == 0) return kNoSocket;
    const int fd = socket(peer.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoSocket;
    SetNonBlocking(fd);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), peerLength) != 0) {
        if (errno != EINPROGRESS) {
            close(fd);
            return kNoSocket;
        }
        pollfd p{fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = poll(&p, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        if (ready != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            close(fd);
            return kNoSocket;
        }
    }
    return fd;
}

void CloseSocket(SocketHandle socket) {
    // Passes over kNoSocket, which is -1.
    if (socket >= 0) close(socket);
}

IoStatus ReceiveSome(SocketHandle socket, uint8_t* buffer, size_t size, size_t* count) {
    const IoStatus status = Outcome(recv(socket, buffer, size, 0), count);
    // The link answers little of what it receives: its acknowledgements may
    // wait and go out together rather than one for each read (the kernel
    // takes the setting back now and then, so it is set after every read).
    if (status == IoStatus::kDone) {
        const int off = 0;
        setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &off, sizeof off);
    }
    return status;
}

IoStatus SendSome(SocketHandle socket, const uint8_t* data, size_t size, size_t* count) {
    // Without MSG_NOSIGNAL, sending to a closed connection raises SIGPIPE, which ends the process
    // by default. With it the send fails and becomes kBroken.
    return Outcome(send(socket, data, size, MSG_NOSIGNAL), count);
}

std::unique_ptr<Poller> MakePoller(std::string* reason) {
    std::unique_ptr<EpollPoller> poller(new EpollPoller);
    if (!poller->Open(reason)) return nullptr;
    return poller;
}

}  // namespace net
}  // namespace trsdk

#endif  // !_WIN32

/*
 * Serves simulated devices over TCP: the thread in Run accepts connections and hands them to
 * server threads (shards), which read frames, answer requests and send alarms and media. A shard's
 * round has two halves under its mutex, reading first and writing last, with the requests served
 * in between without it. Other threads do not touch a connection's output: fleet events become
 * reports in the shard's inbox, and the shard is woken to take them. Sessions exist under two
 * numbers, the client's own and the fleet's, joined by each connection's session map and by the
 * routes that lead events back. Where both locks are needed, the shard's mutex is taken before the
 * server's m_mutex.
 */
#include "devsim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

#include "net_calls.h"
#include "net_link.h"
#include "sdk_codepage.h"
#include "sim_alarm_batch.h"
#include "trnetsdk.h"

namespace devsim {

using trsdk::LinkReply;
using trsdk::LinkRequest;
using trsdk::net::Frame;
using trsdk::net::FrameDecoder;
using trsdk::net::FrameKind;

namespace {

using Clock = std::chrono::steady_clock;

// A client that does not read what it is sent is dropped.
constexpr size_t kMaxQueuedBytes = 64u << 20;

// Flushed after the line, since stdout may be a pipe or a file, where a program waiting for a line
// would otherwise see it late. The format attribute has the compiler check the arguments as it
// does for printf.
__attribute__((format(printf, 1, 2))) void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("vexio-devsim: ");
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    va_end(args);
}

// "address:port", an IPv6 address in brackets.
std::string Endpoint(const std::string& address, uint16_t port) {
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

// The flags are read first so that the others set on the descriptor stay as they are.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// epoll tags of Run's: the wake pipe, listeners by index. A server thread's:
// its wake, connections by id.
constexpr uint64_t kWakeTag = 0;
// The top bit keeps listener 0 apart from the wake tag 0: its tag is the bit alone, that of
// listener 3 the bit with 3 in the low bits. Run masks the bit off to get the index back.
constexpr uint64_t kListenerTag = uint64_t{1} << 63;

// Level-triggered (no EPOLLET): a descriptor that still has something waiting is reported again in
// the next round. Read and Accept count on this when they return early. A modification replaces
// the whole event mask, so EPOLLIN is part of it whatever out says.
bool Watch(int epoll, int fd, uint64_t tag, bool out, int operation) {
    epoll_event event{};
    event.events = EPOLLIN | (out ? EPOLLOUT : 0u);
    event.data.u64 = tag;
    return epoll_ctl(epoll, operation, fd, &event) == 0;
}

// A reply with nothing but its error code; with TR_NOERROR it is the plain success answer.
LinkReply Error(uint32_t error) {
    LinkReply reply;
    reply.error = error;
    return reply;
}

// Server threads: a quarter of the machine's cores, two at least and eight at most.
int DefaultThreads() {
    // hardware_concurrency may return 0 when the number is not known, which counts as one core
    // here. 4 cores give 1, raised to 2; 16 give 4; 64 give 16, lowered to 8.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(8u, std::max(2u, cores / 4)));
}

// Put together byte by byte, so neither the alignment of p nor the machine's byte order matters:
// the bytes 04 01 00 00 give 4 + 256 = 260. WriteTo reads the length in front of a media frame
// with it.
uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// ---- a connection's output ----------------------------------------------------------

bool PeerOutput::Send(int fd, std::vector<uint8_t>* queue, size_t* pos, size_t end, Result* result) {
    // Sends until *pos reaches end. *pos moves on with each part the socket took, so after a false
    // the caller can go on later from exactly there. An interrupted send counts as a full socket:
    // the rest stays queued, and epoll reports the socket writable again.
    while (*pos < end) {
        const ssize_t n = send(fd, queue->data() + *pos, end - *pos, MSG_NOSIGNAL);
        if (n > 0) {
            *pos += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            *result = Result::kWouldBlock;
        } else {
            *result = Result::kBroken;
        }
        return false;
    }
    return true;
}

// Called when a write stops early. Erasing from the front moves all bytes behind it, so it waits
// until at least 1 MiB has gone out instead of doing so after each send.
void PeerOutput::Compact() {
    // What went out of a queue that a slow reader never lets run empty.
    constexpr size_t kCompactBytes = 1u << 20;
    if (m_mediaPos >= kCompactBytes) {
        // Both offsets move back by the same amount, and the smaller one is taken so that neither
        // falls below 0. With m_mediaPos at 1,200,000 and m_mediaFrameEnd at 1,250,000, they
        // become 0 and 50,000: the frame in flight still has 50,000 bytes to go.
        const size_t gone = std::min(m_mediaPos, m_mediaFrameEnd);
        m_media.erase(m_media.begin(), m_media.begin() + static_cast<std::ptrdiff_t>(gone));
        m_mediaPos -= gone;
        m_mediaFrameEnd -= gone;
    }
    if (m_controlPos >= kCompactBytes) {
        m_control.erase(m_control.begin(), m_control.begin() + static_cast<std::ptrdiff_t>(m_controlPos));
        m_controlPos = 0;
    }
}

// Two queues share one socket, and the receiver needs whole frames. So control frames go ahead of
// waiting media, but not into the middle of a media frame. m_mediaFrameEnd past m_mediaPos means
// that a media frame is partly out; when the two are equal, the media queue stands at a boundary
// and control may go.
PeerOutput::Result PeerOutput::WriteTo(int fd) {
    Result result = Result::kDone;
    for (;;) {
        // A media frame that began to go out is finished first.
        if (m_mediaPos < m_media.size() && m_mediaFrameEnd > m_mediaPos) {
            if (!Send(fd, &m_media, &m_mediaPos, std::min(m_mediaFrameEnd, m_media.size()), &result)) {
                Compact();
                return result;
            }
            continue;
        }
        // If the socket fills up within the control queue, the next call comes back here before
        // any new media frame: the media queue is at a boundary then, so the branch above is
        // passed over. A half-sent control frame is thus completed first.
        if (m_controlPos < m_control.size()) {
            if (!Send(fd, &m_control, &m_controlPos, m_control.size(), &result)) {
                Compact();
                return result;
            }
            m_control.clear();
            m_controlPos = 0;
            continue;
        }
        if (m_mediaPos < m_media.size()) {
            // Everything waiting goes in one send; where it stops, the frame
            // it stopped in is the one in flight.
            const bool sent = Send(fd, &m_media, &m_mediaPos, m_media.size(), &result);
            if (sent) continue;
            // From the last frame boundary to the first one at or past it.
            size_t frame = m_mediaFrameEnd;
            while (frame < m_mediaPos && frame + 4 <= m_media.size()) frame += 4 + ReadLe32(m_media.data() + frame);
            // The walk adds 4 bytes of length and the body for each frame. With three frames of
            // 104 bytes and a send that stopped at 150, it goes 0, 104, 208 and stops: bytes 150
            // to 208 must go out before any control frame. Had the send stopped at 104, the walk
            // would end there and control could go next.
            m_mediaFrameEnd = frame;
            Compact();
            return result;
        }
        // Both queues are out. The offsets go back to 0 with the cleared buffer, since the next
        // frame is appended at its start.
        m_media.clear();
        m_mediaPos = 0;
        m_mediaFrameEnd = 0;
        return Result::kDone;
    }
}

// ---- the server ----------------------------------------------------------------------

Server::Server(int threads) {
    // A failure here does not stop the constructor. The descriptors are left at -1, and
    // ListenControl reports it to the caller with a reason.
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_wake[0] = m_wake[1] = -1;
    }
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll >= 0 && m_wake[0] >= 0 && !Watch(m_epoll, m_wake[0], kWakeTag, false, EPOLL_CTL_ADD)) {
        close(m_wake[0]);
        m_wake[0] = -1;
    }
    // Held in reserve for Accept, which gives it up for a moment when the process has no
    // descriptor left.
    m_spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int count = threads > 0 ? threads : DefaultThreads();
    for (int i = 0; i < count; ++i) {
        auto shard = std::make_unique<Shard>(&m_video);
        shard->epoll = epoll_create1(EPOLL_CLOEXEC);
        shard->wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (shard->epoll >= 0 && shard->wake >= 0) Watch(shard->epoll, shard->wake, kWakeTag, false, EPOLL_CTL_ADD);
        m_shards.push_back(std::move(shard));
    }
    // Last, once the shards exist: from here on the fleet may call OnAlarm and OnSessionsDropped,
    // which post to them.
    trsdk::sim::Fleet::Instance().SetEvents(this);
}

// The order matters: first the fleet stops calling, then the threads end, and only then are the
// descriptors they use closed. After Run the threads are already joined and CloseAll finds its
// lists empty, so nothing is closed twice.
Server::~Server() {
    trsdk::sim::Fleet::Instance().SetEvents(nullptr);
    for (auto& shard : m_shards) {
        {
            std::lock_guard<std::mutex> lock(shard->mutex);
            shard->quit = true;
        }
        WakeShard(*shard);
        if (shard->thread.joinable()) shard->thread.join();
    }
    CloseAll();
    for (auto& shard : m_shards) {
        if (shard->epoll >= 0) close(shard->epoll);
        if (shard->wake >= 0) close(shard->wake);
    }
    if (m_wake[0] >= 0) close(m_wake[0]);
    if (m_wake[1] >= 0) close(m_wake[1]);
    if (m_epoll >= 0) close(m_epoll);
    if (m_spare >= 0) close(m_spare);
}

// The address is taken as a number, with no name lookup. On success *fd is a listening,
// non-blocking socket that the caller owns; on failure *fd is left alone and *reason says why.
bool Server::Bind(const std::string& address, uint16_t port, int* fd, std::string* reason) {
    // A dotted IPv4 address or an IPv6 address.
    sockaddr_storage local{};
    socklen_t localLength = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&local);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&local);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        localLength = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        localLength = sizeof(sockaddr_in6);
    } else {
        *reason = "not an IPv4 or IPv6 address";
        return false;
    }
    const int s = socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    const int one = 1;
    // Lets the port be bound again right after a restart, while old connections on it are still in
    // TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // An IPv6 port is that address's alone, as an IPv4 one is.
    if (local.ss_family == AF_INET6) setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), localLength) != 0 || listen(s, 128) != 0) {
        *reason = std::strerror(errno);
        // Closed after the reason was made, since close may change errno.
        close(s);
        return false;
    }
    // Accept takes connections until there are none left; on a blocking socket that last call
    // would hold up the thread of Run.
    SetNonBlocking(s);
    *fd = s;
    return true;
}

bool Server::ListenControl(const std::string& address, uint16_t port, std::string* reason) {
    int fd = -1;
    if (m_wake[0] < 0 || m_epoll < 0) {
        *reason = "no pipe or epoll for the server thread";
        return false;
    }
    // Looked at before the port is opened: a shard without its epoll or eventfd could not serve
    // the connections given to it.
    for (const auto& shard : m_shards) {
        if (shard->epoll < 0 || shard->wake < 0) {
            *reason = "no epoll or eventfd for a server thread";
            return false;
        }
    }
    if (!Bind(address, port, &fd, reason)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Listener listener;
    listener.fd = fd;
    listener.control = true;
    listener.device = DeviceKey(address, port);
    m_listeners.push_back(listener);
    // The tag holds the listener's place in m_listeners. Listeners are added at the end and not
    // removed one by one, so the place stays right until CloseAll clears the list.
    Watch(m_epoll, fd, kListenerTag | (m_listeners.size() - 1), false, EPOLL_CTL_ADD);
    return true;
}

// Asks for the loops that streams are likely to need, so that they are encoded before a client
// wants them. Devices with the same channel number and frame rate share loops, so each pair is
// asked for once. Channels from kPreparedChannels on are left out; the pacer asks for their loops
// when a stream starts.
void Server::PrepareVideo(const std::vector<trsdk::sim::SimDevice>& devices) {
    std::vector<VideoKey> wanted;
    std::set<std::tuple<int, int>> seen;  // channel, fps
    for (const trsdk::sim::SimDevice& device : devices) {
        if (device.media.filler) continue;
        const int prepared = std::min<int>(device.facts.channels, kPreparedChannels);
        // At least 1, as in the pacer's Live: the rate is part of the key, and a different value
        // here would prepare a loop that no stream looks up.
        const int fps = std::max(1, device.media.fps);
        for (int channel = 0; channel < prepared; ++channel) {
            if (!seen.insert(std::make_tuple(channel, fps)).second) continue;
            // Every channel's first loops before any channel's others.
            wanted.push_back({StreamKind::kMain, channel, fps});
            wanted.push_back({StreamKind::kSub, channel, fps});
        }
    }
    // Stable, so within a channel the order of asking stays. With channels 0 and 1 at 25 fps and
    // another device's channel 0 at 15, the result is channel 0 at 25, channel 0 at 15, then
    // channel 1 at 25, each as main and sub.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const VideoKey& a, const VideoKey& b) { return a.channel < b.channel; });
    // Set before Prepare, so that the message is in place however soon the loops are ready.
    m_video.OnPrepared([](size_t loops, double seconds) {
        Say("pictures ready (%zu loop(s) encoded in %.2f s)", loops, seconds);
    });
    m_video.Prepare(wanted);
}

void Server::AddDevices(const std::vector<trsdk::sim::SimDevice>& devices) {
    // The fleet learns of the devices before their ports open; a client that connects at once then
    // finds its device known.
    trsdk::sim::Fleet::Instance().Add(devices);
    for (const trsdk::sim::SimDevice& device : devices) {
        ListenDevice(device.address, device.port,
                     (device.facts.serial.empty() ? std::string("no serial") : device.facts.serial) + ", " +
                         std::to_string(device.facts.channels) + " channel(s)");
    }
}

void Server::ListenDevice(const std::string& address, uint16_t port, const std::string& what) {
    // The key is entered under the lock before the port is bound. Of two threads that bring the
    // same device, one gets to bind it and the other returns. Binding itself happens outside the
    // lock.
    const DeviceKey key(address, port);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A port once opened stays open: a device forgotten by a reset
        // refuses logins there as an unknown device.
        if (!m_listening.insert(key).second) return;
    }
    int fd = -1;
    std::string reason;
    if (!Bind(address, port, &fd, &reason)) {
        Say("cannot listen for device %s: %s", Endpoint(address, port).c_str(), reason.c_str());
        return;
    }
    {
        // The place in the list and the tag made from it belong together, so both happen under one
        // lock. Run takes the same lock to look the listener up, and so finds it even if a client
        // connects at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        Listener listener;
        listener.fd = fd;
        listener.device = key;
        m_listeners.push_back(listener);
        Watch(m_epoll, fd, kListenerTag | (m_listeners.size() - 1), false, EPOLL_CTL_ADD);
    }
    Say("device %s up (%s)", Endpoint(address, port).c_str(), what.c_str());
}

size_t Server::Listening() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listening.size();
}

void Server::WakeShard(Shard& shard) {
    const uint64_t one = 1;
    // An eventfd adds up what is written: several wakes before the shard looks become one round.
    if (shard.wake >= 0 && write(shard.wake, &one, sizeof one) < 0) return;  // a full counter wakes it as well
}

void Server::Stop() {
    // Only write(2): this runs in a signal handler.
    const char byte = 0;
    // The byte 0 is what Run looks for in the pipe; the write end does not block, so a full pipe
    // cannot hold up the handler.
    if (m_wake[1] >= 0 && write(m_wake[1], &byte, 1) < 0) return;
}

// Takes connections off the queue until accept4 has no more. Each gets a Peer under an id of its
// own and goes to one shard, which then does all its reading, writing and closing.
void Server::Accept(const Listener& listener) {
    for (;;) {
        sockaddr_storage from{};
        socklen_t length = sizeof from;
        const int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if ((errno == EMFILE || errno == ENFILE) && m_spare >= 0) {
                // No descriptor left: the connection is refused (a spare
                // descriptor makes room for taking it off the queue), else
                // it would stay ready for ever.
                static auto lastSaid = Clock::time_point();
                if (Clock::now() - lastSaid > std::chrono::seconds(1)) {
                    lastSaid = Clock::now();
                    Say("cannot accept on %s: %s (the limit of open descriptors is reached; connections are "
                        "refused)",
                        Endpoint(listener.device.first, listener.device.second).c_str(), std::strerror(errno));
                }
                // Closing the spare frees one descriptor for the waiting connection. That
                // connection is closed at once and the spare opened again, ready for the next one.
                close(m_spare);
                const int refused = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0) close(refused);
                m_spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
                if (refused >= 0) continue;
                return;
            }
            // These errors mean that nothing is waiting, or that the one connection was lost; they
            // are not worth a message. If others wait, epoll reports the listener again.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                Say("cannot accept on %s: %s", Endpoint(listener.device.first, listener.device.second).c_str(),
                    std::strerror(errno));
            }
            return;
        }
        const int one = 1;
        // Answers are small writes; without this the kernel could hold one back until the client
        // acknowledged the one before.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char text[INET6_ADDRSTRLEN] = "?";
        uint16_t fromPort = 0;
        if (from.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&from);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            fromPort = ntohs(v6->sin6_port);
        } else {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&from);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            fromPort = ntohs(v4->sin_port);
        }
        auto peer = std::make_shared<Peer>();
        peer->fd = fd;
        peer->control = listener.control;
        peer->device = listener.device;
        peer->name = Endpoint(text, fromPort);
        // fetch_add returns the old value, so a counter at 0 gives the id 1 and not 0, the tag of
        // the shard's wake.
        peer->id = m_nextPeer.fetch_add(1) + 1;
        // The server thread with the fewest connections takes it.
        Shard* shard = m_shards.front().get();
        for (const auto& s : m_shards) {
            // Strictly fewer, so the first shard wins a tie: with counts of 3, 1 and 1 the second
            // one takes the connection.
            if (s->count.load() < shard->count.load()) shard = s.get();
        }
        {
            std::lock_guard<std::mutex> lock(shard->mutex);
            // Watched and entered under one lock. The shard may get an event for the socket right
            // away, but it needs this mutex to look up the id, and by then the peer is there.
            if (!Watch(shard->epoll, fd, peer->id, false, EPOLL_CTL_ADD)) {
                close(fd);
                continue;
            }
            shard->peers[peer->id] = peer;
        }
        shard->count.fetch_add(1);
    }
}

// Puts a frame into the connection's control queue; nothing is sent here. The caller holds the
// shard's mutex. RunShard writes it in the second half of its round.
void Server::Queue(Shard& shard, Peer& peer, FrameKind kind, uint32_t id, const std::vector<uint8_t>& body) {
    if (peer.dead) return;
    // Marked before the frame is encoded, because a peer that becomes dead below has to be visited
    // as well: that visit closes it.
    shard.dirty.insert(peer.id);
    if (!trsdk::net::EncodeFrame(kind, id, body, &peer.out.Control())) {
        peer.fault = "an answer too large for a frame";
        peer.dead = true;
    } else if (peer.out.Queued() > kMaxQueuedBytes) {
        peer.fault = "the client does not read";
        peer.dead = true;
    }
}

// Takes what the socket has and cuts it into frames; the decoder keeps the start of an unfinished
// one for the next call. Pings are answered on the spot. Requests are only collected, since the
// caller holds the shard's mutex here and Serve locks it itself.
void Server::Read(Shard& shard, Peer& peer, std::vector<Incoming>* incoming) {
    uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = recv(peer.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            peer.decoder.Feed(buffer, static_cast<size_t>(n));
            Frame frame;
            while (peer.decoder.Next(&frame) == FrameDecoder::Result::kFrame) {
                // Answers, alarms, drops and media go from server to client. One that arrives here
                // means the other side does not keep to the protocol, and the link ends as it does
                // for a body that cannot be read.
                if (!trsdk::net::BodyValid(frame) || frame.kind == FrameKind::kAnswer ||
                    frame.kind == FrameKind::kAlarm || frame.kind == FrameKind::kDropped ||
                    frame.kind == FrameKind::kMedia) {
                    peer.fault = "a malformed frame";
                    peer.dead = true;
                    return;
                }
                if (frame.kind == FrameKind::kPing) {
                    Queue(shard, peer, FrameKind::kPong, frame.id, {});
                } else if (frame.kind == FrameKind::kRequest) {
                    incoming->push_back(Incoming{peer.id, std::move(frame)});
                }
            }
            if (peer.decoder.Malformed()) {
                peer.fault = "a malformed frame";
                peer.dead = true;
                return;
            }
            // Less than a full buffer means the socket is empty for now; this saves a recv that
            // would return EAGAIN. What comes later is reported by epoll.
            if (static_cast<size_t>(n) < sizeof buffer) return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        // The client closed the link (or it broke): nothing more to send.
        peer.dead = true;
        // No fault is set, so RunShard closes the link without a message: a client that leaves is
        // nothing unusual.
        return;
    }
}

void Server::Write(Shard& shard, Peer& peer) {
    (void)shard;
    switch (peer.out.WriteTo(peer.fd)) {
        case PeerOutput::Result::kDone:
            // Only when both queues are empty, so that the last drop report has gone out before
            // the link is closed.
            if (peer.closeWhenSent) peer.dead = true;
            return;
        case PeerOutput::Result::kWouldBlock:
            return;
        case PeerOutput::Result::kBroken:
            peer.fault = errno != 0 ? std::strerror(errno) : "the link broke";
            peer.dead = true;
            return;
    }
}

// Answers a control request from this process's own fleet. ServeControl comes here when it has no
// peers, or when the request is not for one of them.
LinkReply Server::ServeHere(const LinkRequest& request) {
    trsdk::sim::Fleet& fleet = trsdk::sim::Fleet::Instance();
    if (request.operation == "TRSIM_Reset") {
        // The devices go but their ports stay open, as m_listening keeps them; a device added
        // again at the same address and port needs no new socket.
        fleet.Reset();
        Say("fleet reset through the control port: every device forgotten");
        return Error(TR_NOERROR);
    }
    if (request.operation == "TRSIM_AddDevices") {
        std::vector<trsdk::sim::SimDevice> devices;
        std::string reason;
        const std::string text(request.payload.begin(), request.payload.end());
        if (!trsdk::sim::ParseFleetDocument(text, &devices, &reason)) {
            Say("malformed fleet document from a client: %s", reason.c_str());
            return Error(TR_ERR_PARAM);
        }
        size_t replaced = 0;
        // Counted before AddDevices, since afterwards every device of the list would be found.
        for (const trsdk::sim::SimDevice& device : devices) {
            if (fleet.HasDevice(device.address, device.port)) ++replaced;
        }
        AddDevices(devices);
        Say("fleet: %zu device(s) added through the control port, %zu of them replacing the device at their "
            "address and port (whose state starts anew)",
            devices.size(), replaced);
        return Error(TR_NOERROR);
    }
    if (request.operation == "TRSIM_Disconnect") {
        LinkReply reply;
        reply.detail = fleet.Disconnect(request.address, request.port);
        return reply;
    }
    if (request.operation == "TRSIM_PushAlarm") {
        LinkReply reply;
        reply.detail =
            fleet.PushAlarm(request.address, request.port, static_cast<uint32_t>(request.type), request.payload);
        return reply;
    }
    if (request.operation == trsdk::sim::kPushAlarmsCall) {
        std::vector<trsdk::sim::AlarmPush> alarms;
        if (!trsdk::sim::DecodeAlarmBatch(request.payload, &alarms)) {
            Say("malformed alarm batch from a client (%zu bytes), refused", request.payload.size());
            return Error(TR_ERR_PARAM);
        }
        LinkReply reply;
        reply.detail = fleet.PushAlarms(alarms);
        return reply;
    }
    if (request.operation == trsdk::net::kBroadcastCall) {
        LinkRequest inner;
        if (!trsdk::net::DecodeRequest(request.payload, &inner)) return Error(TR_ERR_PARAM);
        // A session number from the control link does not belong to a login made here, so it is
        // cleared before the fleet sees the request.
        inner.session = 0;
        LinkReply reply;
        reply.payload = trsdk::net::EncodeReplies(fleet.Broadcast(inner));
        return reply;
    }
    if (request.operation == "TRSIM_MoveDevice") {
        LinkReply reply;
        reply.detail = fleet.Move(request.address, request.port, request.name);
        // request.name is the new address. A port is opened there if the move succeeded; the old
        // address keeps its own.
        if (reply.detail == 0) ListenDevice(request.name, request.port, "moved from " + request.address);
        return reply;
    }
    if (request.operation == "TRSIM_SessionCount") {
        LinkReply reply;
        reply.detail = static_cast<int32_t>(fleet.SessionCount());
        return reply;
    }
    if (request.operation == "TRSIM_HasDevice") {
        // The error code is the answer. PeerOf in another devsim asks this way which process has a
        // device, and takes the first that replies TR_NOERROR.
        return Error(fleet.HasDevice(request.address, request.port) ? TR_NOERROR : TR_ERR_CONNECT);
    }
    // The link's own calls need a login's connection.
    if (trsdk::net::IsLinkCall(request)) return Error(TR_ERR_PARAM);
    LinkRequest control = request;
    control.session = 0;
    return trsdk::net::LocalLink().Request(control);
}

// Serves a request from a device connection. The client picks its session numbers itself, so two
// clients may both use 1; here each login gets a number from m_nextSession, say 41 and 42, and
// later requests are translated before they reach the fleet.
LinkReply Server::ServeDevice(Shard& shard, uint64_t peerId, LinkRequest request) {
    const bool login = request.operation == trsdk::net::kLoginCall;
    const bool logout = request.operation == trsdk::net::kLogoutCall;
    const uint64_t clientSession = request.session;
    DeviceKey device;
    std::string codeset;
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        const auto peer = shard.peers.find(peerId);
        // Without the connection there is nobody to answer; the request is given up before it
        // reaches the fleet.
        if (peer == shard.peers.end() || peer->second->dead) return Error(TR_ERR_NETWORK);
        device = peer->second->device;
        if (login) peer->second->codeset = trsdk::net::LoginCodeset(request);
        codeset = peer->second->codeset;
        const auto known = peer->second->sessions.find(clientSession);
        if (login) {
            // 0 cannot name a login, and a number already in use on this connection would hide the
            // earlier login in the map.
            if (clientSession == 0 || known != peer->second->sessions.end()) return Error(TR_ERR_PARAM);
            std::lock_guard<std::mutex> serverLock(m_mutex);
            request.session = ++m_nextSession;
        } else {
            if (known == peer->second->sessions.end()) return Error(TR_ERR_INVALID_HANDLE);
            request.session = known->second;
        }
    }
    // The device is the one whose port the client reached.
    request.address = device.first;
    request.port = device.second;
    const uint64_t fleetSession = request.session;
    // Texts of binary structures in the client's code page, not this process's.
    const trsdk::CodesetScope clientTexts(codeset);
    // These calls need the shard's own pacer, which puts the packets straight into this
    // connection's media queue, so they do not go through ServeCall.
    if (request.operation == trsdk::net::kStartLiveCall || request.operation == trsdk::net::kStopLiveCall ||
        request.operation == trsdk::net::kKeyFrameCall || request.operation == trsdk::net::kStartPlaybackCall ||
        request.operation == trsdk::net::kPausePlaybackCall || request.operation == trsdk::net::kPlaybackSpeedCall) {
        return ServeLive(shard, peerId, request);
    }
    // Called with no lock held: the fleet's events take m_mutex, so one raised on this thread
    // during the call would otherwise lock it a second time.
    LinkReply reply = trsdk::net::ServeCall(trsdk::net::LocalLink(), request);
    bool orphan = false;
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        const auto peer = shard.peers.find(peerId);
        const bool alive = peer != shard.peers.end() && !peer->second->dead;
        if (login && reply.error == TR_NOERROR) {
            if (alive) {
                // Entered after the login succeeded. Until the route exists, alarms for the
                // session are passed over and not counted as reached.
                peer->second->sessions[clientSession] = fleetSession;
                std::lock_guard<std::mutex> serverLock(m_mutex);
                m_routes[fleetSession] = Route{peerId, clientSession, &shard};
            } else {
                orphan = true;  // the client left while its login was answered
            }
        } else if (logout && alive) {
            peer->second->sessions.erase(clientSession);
            std::lock_guard<std::mutex> serverLock(m_mutex);
            m_routes.erase(fleetSession);
        }
    }
    // Nobody holds this login any more, and no session map leads to it, so it is ended here or it
    // would stay in the fleet.
    if (orphan) trsdk::net::LocalLink().Logout(fleetSession);
    return reply;
}

// Starts and steers the streams of a connection. Except for the key frame call, the payload begins
// with the client's stream id; a playback adds its start and end, a speed change the bits of a
// double.
LinkReply Server::ServeLive(Shard& shard, uint64_t peerId, const LinkRequest& request) {
    const std::string& operation = request.operation;
    uint64_t stream = 0;
    int64_t start = 0;
    int64_t end = 0;
    uint64_t speedBits = 0;
    if (operation != trsdk::net::kKeyFrameCall) {
        trsdk::net::Reader r(request.payload);
        r.U64(&stream);
        if (operation == trsdk::net::kStartPlaybackCall) {
            r.I64(&start);
            r.I64(&end);
        } else if (operation == trsdk::net::kPlaybackSpeedCall) {
            r.U64(&speedBits);
        }
        if (!r.Done()) return Error(TR_ERR_PARAM);
    }
    // The pacer is this thread's own: no lock.
    LivePacer& pacer = shard.pacer;
    if (operation == trsdk::net::kStopLiveCall) {
        // A stream that is not there is no error: the client wants it gone, and it may have been
        // dropped already.
        pacer.Stop(peerId, stream);
        return Error(TR_NOERROR);
    }
    if (operation == trsdk::net::kPausePlaybackCall) {
        return Error(pacer.Pause(peerId, stream, request.type != 0) ? TR_NOERROR : TR_ERR_INVALID_HANDLE);
    }
    if (operation == trsdk::net::kPlaybackSpeedCall) {
        double speed = 0;
        // The 64 bits are the double itself, so they are copied; a conversion would turn them into
        // a huge number. Speed refuses zero, negative values and NaN, as well as a stream that is
        // not a playback.
        std::memcpy(&speed, &speedBits, sizeof speed);
        return Error(pacer.Speed(peerId, stream, speed) ? TR_NOERROR : TR_ERR_PARAM);
    }
    trsdk::MediaProfile profile;
    // The fleet decides whether this session may have media of the channel. A key frame request
    // asks too, though it has no use for the profile.
    const uint32_t error = trsdk::net::LocalLink().OpenMedia(request.session, request.channel, &profile);
    if (error != TR_NOERROR) return Error(error);
    if (operation == trsdk::net::kKeyFrameCall) {
        pacer.KeyFrame(peerId, request.channel);
        return Error(TR_NOERROR);
    }
    if (operation == trsdk::net::kStartPlaybackCall) {
        if (end <= start) return Error(TR_ERR_PARAM);
        // Start and end count seconds: from 100 to 110 at 25 fps makes 250 frames. The check above
        // keeps the difference positive, so the cast cannot wrap.
        const uint64_t frames = static_cast<uint64_t>(end - start) * static_cast<uint64_t>(profile.fps);
        pacer.StartPlayback(peerId, stream, request.channel, profile.fps, profile.bitrateKbps, frames,
                            trsdk::net::kPlaybackEnd, !profile.filler);
        return Error(TR_NOERROR);
    }
    // A sub-stream carries a quarter of the main stream's bit rate.
    const int bitrate = request.type == 2 ? profile.bitrateKbps : std::max(16, profile.bitrateKbps / 4);
    // Type 2 is the main stream, any other value the sub-stream. A main rate of 4096 gives a
    // sub-stream 1024; a rate of 40 would give 10 and is raised to 16.
    pacer.Start(peerId, stream, request.channel, profile.fps, bitrate,
                request.type == 2 ? StreamKind::kMain : StreamKind::kSub, !profile.filler);
    return Error(TR_NOERROR);
}

// Serves one request on the shard's thread, with the mutex free so that Accept can add connections
// meanwhile. The answer carries the id of the request's frame, by which the client can match the
// two.
void Server::Serve(Shard& shard, const Incoming& incoming) {
    LinkRequest request;
    if (!trsdk::net::DecodeRequest(incoming.frame.body, &request)) return;  // checked when read
    bool control = false;
    {
        std::lock_guard<std::mutex> lock(shard.mutex);
        const auto peer = shard.peers.find(incoming.peer);
        if (peer == shard.peers.end() || peer->second->dead) return;
        control = peer->second->control;
        ++peer->second->serving;
    }
    LinkReply reply;
    try {
        reply = control ? ServeControl(request) : ServeDevice(shard, incoming.peer, std::move(request));
    } catch (const std::exception& e) {
        // An exception that left the thread's function would end the whole process; here it costs
        // one request, and the client still gets an answer.
        Say("request failed: %s", e.what());
        reply = Error(TR_ERR_SYSTEM);
    }
    std::lock_guard<std::mutex> lock(shard.mutex);
    // Looked up again, since the lock was let go while the request was served.
    const auto peer = shard.peers.find(incoming.peer);
    if (peer == shard.peers.end()) return;
    Peer& p = *peer->second;
    Queue(shard, p, FrameKind::kAnswer, incoming.frame.id, trsdk::net::EncodeReply(reply));
    if (--p.serving == 0 && !p.droppedLater.empty()) {
        std::vector<uint64_t> dropped;
        dropped.swap(p.droppedLater);
        ReportDropped(shard, p, dropped);
    }
}

void Server::ReportDropped(Shard& shard, Peer& peer, const std::vector<uint64_t>& clientSessions) {
    for (uint64_t session : clientSessions) {
        Queue(shard, peer, FrameKind::kDropped, 0, trsdk::net::EncodeDropped(session));
    }
    // The link breaks once the report is out, as a real one does.
    if (peer.sessions.empty()) peer.closeWhenSent = true;
    shard.dirty.insert(peer.id);
}

// May be called from any thread. It takes the inbox's own mutex and not the shard's, so a fleet
// event need not wait for a round of reading or writing. The wake comes after the reports are in,
// and *reports is left empty.
void Server::Post(Shard& shard, std::vector<Report>* reports) {
    {
        std::lock_guard<std::mutex> lock(shard.inboxMutex);
        for (Report& report : *reports) shard.inbox.push_back(std::move(report));
    }
    reports->clear();
    WakeShard(shard);
}

// Runs on the shard's thread with its mutex held and turns the waiting reports into frames.
// Reports for a connection that has gone are passed over.
void Server::TakeReports(Shard& shard, std::vector<Report>* reports) {
    {
        std::lock_guard<std::mutex> lock(shard.inboxMutex);
        // The swap holds the inbox for a moment only. *reports has to be empty before it, as the
        // end of the last call left it; otherwise old reports would land in the inbox.
        reports->swap(shard.inbox);
    }
    for (Report& report : *reports) {
        const auto peer = shard.peers.find(report.peer);
        if (peer == shard.peers.end()) continue;
        Peer& p = *peer->second;
        if (!report.dropped) {
            Queue(shard, p, FrameKind::kAlarm, 0, report.body);
            continue;
        }
        // Before ReportDropped, which looks at whether any session is left.
        p.sessions.erase(report.clientSession);
        if (p.serving > 0) {
            p.droppedLater.push_back(report.clientSession);
        } else {
            ReportDropped(shard, p, {report.clientSession});
        }
    }
    reports->clear();
}

// Finds the connection behind each dropped session and posts a report to its shard. Sorted by
// shard first, so that a shard is woken once for the whole list.
void Server::OnSessionsDropped(const std::vector<trsdk::DroppedSession>& sessions) {
    std::map<Shard*, std::vector<Report>> reports;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const trsdk::DroppedSession& dropped : sessions) {
            const auto route = m_routes.find(dropped.session);
            if (route == m_routes.end()) continue;
            Report report;
            report.peer = route->second.peer;
            report.dropped = true;
            report.clientSession = route->second.clientSession;
            reports[route->second.shard].push_back(std::move(report));
            // The route goes at once, so no later alarm is sent to the session; the connection's
            // own map follows when its shard takes the report.
            m_routes.erase(route);
        }
    }
    for (auto& entry : reports) Post(*entry.first, &entry.second);
}

// Makes one report for each alarm and session with a route, and returns how many: two alarms that
// each reach three sessions give 6. The client gets its own session number, not the fleet's.
int Server::QueueAlarms(const std::vector<trsdk::AlarmReach>& alarms) {
    // Every session with a route is logged in on a connection that is there:
    // the alarm reaches it.
    std::map<Shard*, std::vector<Report>> reports;
    int reached = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const trsdk::AlarmReach& a : alarms) {
            for (uint64_t session : *a.sessions) {
                const auto route = m_routes.find(session);
                if (route == m_routes.end()) continue;
                trsdk::net::AlarmReport alarm;
                alarm.session = route->second.clientSession;
                alarm.address = *a.address;
                alarm.port = a.port;
                alarm.command = a.command;
                alarm.buffer = *a.buffer;
                Report report;
                report.peer = route->second.peer;
                report.body = trsdk::net::EncodeAlarm(alarm);
                reports[route->second.shard].push_back(std::move(report));
                ++reached;
            }
        }
    }
    // After m_mutex is released, so that it is not held while waiting for an inbox.
    for (auto& entry : reports) Post(*entry.first, &entry.second);
    return reached;
}

int Server::OnAlarm(const std::vector<uint64_t>& sessions, const std::string& address, int port, uint32_t command,
                    const std::vector<uint8_t>& buffer) {
    // A batch of one. The pointers to the arguments last long enough, because QueueAlarms copies
    // what it needs before it returns.
    return QueueAlarms({trsdk::AlarmReach{&sessions, &address, port, command, &buffer}});
}

int Server::OnAlarms(const std::vector<trsdk::AlarmReach>& alarms) { return QueueAlarms(alarms); }

// The loop of one server thread, until quit is set. It waits for sockets, the wake or the next due
// frame, reads, serves, lets the pacer add its frames, then writes and closes.
void Server::RunShard(Shard* self) {
    Shard& shard = *self;
    constexpr int kEvents = 256;
    epoll_event ready[kEvents];
    std::vector<Incoming> incoming;
    std::vector<uint64_t> touched;
    std::vector<uint64_t> forgotten;
    std::vector<Report> reports;
    auto nextDue = Clock::time_point::max();
    // Where the pacer's frames go: the connection's media output.
    const LivePacer::Output output = [&](uint64_t id) -> std::vector<uint8_t>* {
        const auto it = shard.peers.find(id);
        if (it == shard.peers.end() || it->second->dead) return nullptr;
        shard.dirty.insert(id);
        return &it->second->out.Media();
    };
    for (;;) {
        int timeout = 1000;
        if (nextDue != Clock::time_point::max()) {
            // Rounded up to the millisecond: frames due within it go in one round.
            const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(nextDue - Clock::now()).count();
            // 1200 microseconds become 2 ms. Rounded down to 1 ms, the thread would wake before
            // the frame is due and go round for nothing. At most a second is waited.
            timeout = wait <= 0 ? 0 : static_cast<int>(std::min<int64_t>(1000, (wait + 999) / 1000));
        }
        const int n = epoll_wait(shard.epoll, ready, kEvents, timeout);
        // After a signal n is -1: the loop over events does nothing, and the rest of the round
        // goes on as usual.
        if (n < 0 && errno != EINTR) {
            Say("epoll failed: %s", std::strerror(errno));
            return;
        }
        incoming.clear();
        touched.clear();
        {
            std::lock_guard<std::mutex> lock(shard.mutex);
            // Read under the mutex under which it is set. The setter wakes the shard afterwards,
            // so a thread that has just missed it does not sleep through it.
            if (shard.quit) return;
            TakeReports(shard, &reports);
            for (int i = 0; i < n; ++i) {
                const uint64_t tag = ready[i].data.u64;
                if (tag == kWakeTag) {
                    uint64_t count = 0;
                    // Reading sets the counter back to 0; otherwise the eventfd would stay ready
                    // and the loop would spin. A report posted after the inbox was emptied above
                    // may lose its wake here, but the second TakeReports of the round picks it up.
                    if (read(shard.wake, &count, sizeof count) < 0) continue;
                    continue;
                }
                const auto peer = shard.peers.find(tag);
                // An event may be left over for a connection that has been closed. The tag is an
                // id and not a descriptor, whose number the system gives out again, so such an
                // event finds nothing instead of a newer connection.
                if (peer == shard.peers.end()) continue;
                if (!peer->second->dead && (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                    Read(shard, *peer->second, &incoming);
                }
                if (ready[i].events & EPOLLOUT) shard.dirty.insert(tag);
                touched.push_back(tag);
            }
        }
        // Without the shard's mutex, which Serve takes for itself where it needs it.
        for (const Incoming& frame : incoming) Serve(shard, frame);
        forgotten.clear();
        {
            std::lock_guard<std::mutex> lock(shard.mutex);
            // Reports that came while the requests were served go out in this round.
            TakeReports(shard, &reports);
            // After the requests, so that a stream started in this round sends its first packet in
            // it. The pacer marks the connections it writes to as dirty, so the dirty list is read
            // after it.
            nextDue = shard.pacer.Pace(Clock::now(), output);
            for (uint64_t id : shard.dirty) touched.push_back(id);
            shard.dirty.clear();
            for (uint64_t id : touched) {
                // An id may stand in the list twice, from an event and as dirty. If the first
                // visit closed the connection, the second finds nothing here.
                const auto it = shard.peers.find(id);
                if (it == shard.peers.end()) continue;
                Peer& peer = *it->second;
                if (!peer.dead) Write(shard, peer);
                // Queue checks the limit for control frames, but the pacer appends its media
                // without it, so the total is checked here again.
                if (!peer.dead && peer.out.Queued() > kMaxQueuedBytes) {
                    peer.fault = "the client does not read";
                    peer.dead = true;
                }
                if (!peer.dead) {
                    const bool wantsOut = !peer.out.Empty();
                    // EPOLLOUT is asked for while something waits and taken back afterwards: a
                    // socket with room is writable all the time and would wake the thread without
                    // pause. The call is made when the wish changes.
                    if (wantsOut != peer.pollsOut) {
                        Watch(shard.epoll, peer.fd, peer.id, wantsOut, EPOLL_CTL_MOD);
                        peer.pollsOut = wantsOut;
                    }
                    continue;
                }
                if (!peer.fault.empty()) {
                    Say("link from %s to %s closed: %s", peer.name.c_str(),
                        Endpoint(peer.device.first, peer.device.second).c_str(), peer.fault.c_str());
                }
                {
                    std::lock_guard<std::mutex> serverLock(m_mutex);
                    for (const auto& session : peer.sessions) {
                        // The fleet's numbers are kept for the logout after the round, when both
                        // locks are free again.
                        forgotten.push_back(session.second);
                        m_routes.erase(session.second);
                    }
                }
                // Taken out of epoll before it is closed, since the descriptor's number may be
                // given to a new connection right after.
                epoll_ctl(shard.epoll, EPOLL_CTL_DEL, peer.fd, nullptr);
                close(peer.fd);
                shard.pacer.DropPeer(id);
                // The peer reference may point to nothing after this; the lines below do not use
                // it.
                shard.peers.erase(it);
                shard.count.fetch_sub(1);
            }
        }
        // The logins of a client that went away end with its connection.
        for (uint64_t session : forgotten) trsdk::net::LocalLink().Logout(session);
    }
}

// Starts the shards, accepts until Stop, then ends the shards and closes everything. Connections
// made before this call wait in the listen queue until the loop takes them.
void Server::Run() {
    for (auto& shard : m_shards) shard->thread = std::thread(&Server::RunShard, this, shard.get());
    constexpr int kEvents = 256;
    epoll_event ready[kEvents];
    bool stopping = false;
    while (!stopping) {
        const int n = epoll_wait(m_epoll, ready, kEvents, 1000);
        if (n < 0 && errno != EINTR) {
            Say("epoll failed: %s", std::strerror(errno));
            break;
        }
        for (int i = 0; i < n && !stopping; ++i) {
            const uint64_t tag = ready[i].data.u64;
            if (tag == kWakeTag) {
                char drain[256];
                ssize_t got = 0;
                // The pipe is emptied to the end, or it would be reported again. Reading does not
                // block.
                while ((got = read(m_wake[0], drain, sizeof drain)) > 0) {
                    for (ssize_t k = 0; k < got; ++k) {
                        if (drain[k] == 0) stopping = true;  // Stop
                    }
                }
                continue;
            }
            if (tag & kListenerTag) {
                Listener listener;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    const size_t index = static_cast<size_t>(tag & ~kListenerTag);
                    if (index >= m_listeners.size()) continue;
                    // Copied under the lock: a device added by a shard may grow the list and move
                    // its entries while this thread is accepting.
                    listener = m_listeners[index];
                }
                Accept(listener);
            }
        }
    }
    for (auto& shard : m_shards) {
        {
            std::lock_guard<std::mutex> lock(shard->mutex);
            // All shards are told to quit before the first is joined, so they finish side by side
            // and not one after the other.
            shard->quit = true;
        }
        WakeShard(*shard);
    }
    for (auto& shard : m_shards) {
        if (shard->thread.joinable()) shard->thread.join();
    }
    CloseAll();
}

// Called when the shards' threads have ended, as they use these descriptors without asking. The
// lists are cleared along with the closing, which makes a second call harmless.
void Server::CloseAll() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Listener& listener : m_listeners) close(listener.fd);
        m_listeners.clear();
        m_routes.clear();
    }
    for (auto& shard : m_shards) {
        std::lock_guard<std::mutex> lock(shard->mutex);
        for (auto& entry : shard->peers) close(entry.second->fd);
        shard->peers.clear();
    }
}

}  // namespace devsim

// The SDK's TCP link to vexio-devsim: one connection per login, one control
// connection. A few I/O threads share the logins' connections (each
// connection stays with the thread it was given); the control connection
// has a thread of its own, so that control requests never wait behind
// media. The sockets and the waiting are the platform's (net_tcp_socket.h);
// the rest is the same everywhere.
//
// Locks: the link's m_mutex (sessions, the control connection, connects in
// progress), each I/O thread's mutex (its connections, those with output to
// write) and each connection's mutex (its output, its requests waiting for
// answers, its streams). The link's or an I/O thread's may be held when a
// connection's is taken, never the other way round, and the two are never
// held together.
//
// Receiving: an I/O thread reads into large chunks of its own and cuts the
// frames where they lie. A media packet goes to its stream as a reference
// into the chunk, which lives as long as some packet of it waits to be
// delivered: a packet reaches the application without a copy.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "client_media.h"
#include "net_calls.h"
#include "net_frame.h"
#include "net_tcp.h"
#include "net_tcp_socket.h"
#include "sdk_codepage.h"
#include "trnetsdk.h"

namespace trsdk {
namespace net {
namespace {

using Clock = std::chrono::steady_clock;

// Wait for a request the caller gave no time-out of its own.
constexpr int kDefaultWaitMs = 5000;
constexpr int kConnectMs = 3000;
// A logout is not held up for long by a device that no longer answers.
constexpr int kLogoutWaitMs = 1000;
// A peer that does not read what it is sent is dead as well.
constexpr size_t kMaxQueuedBytes = 64u << 20;
// The least time between the starts of two rounds of a logins' I/O thread
// (its arrivals wait up to that long).
constexpr auto kRoundGap = std::chrono::milliseconds(2);
// Receive chunks, and the room a read is given at least.
constexpr size_t kChunkBytes = 1u << 20;
constexpr size_t kReadBytes = 64u << 10;

// One waiting caller, shared between the connection's pending map and the thread in Send or Flush,
// so whichever lets go first leaves it valid for the other. Both done and reply are guarded by the
// link's m_mutex.
struct Pending {
    bool done = false;
    bool login = false;  // a successful answer makes the connection's login established
    LinkReply reply;
    std::condition_variable cv;
};
using PendingPtr = std::shared_ptr<Pending>;

// Bytes received by an I/O thread; media packets point into them.
struct RxChunk {
    explicit RxChunk(size_t size) : bytes(new uint8_t[size]), capacity(size) {}
    std::unique_ptr<uint8_t[]> bytes;
    const size_t capacity;
};

class IoThread;

struct Conn {
    uint64_t id = 0;  // the link's own, the key of its I/O thread's map and of its poller entry
    IoThread* io = nullptr;
    SocketHandle fd = kNoSocket;
    bool control = false;
    uint64_t session = 0;  // the login of a device connection
    std::string address;
    uint16_t port = 0;

    // The I/O thread's alone.
    std::vector<uint8_t> carry;  // the start of a frame not yet whole, between reads
    Clock::time_point lastRecv;

    std::mutex mutex;  // guards everything below
    bool pollsOut = false;  // registered for writability: output is waiting
    std::vector<uint8_t> out;
    size_t outPos = 0;
    Clock::time_point lastSend;
    uint32_t nextId = 0;
    std::map<uint32_t, PendingPtr> pending;
    std::unordered_map<uint64_t, std::shared_ptr<MediaSink>> sinks;  // device-side streams by the client's stream id
    bool loggedIn = false;     // a drop of this connection is reported
    bool closeWanted = false;  // logout or a failed login: close without a report
    bool dead = false;
    bool closed = false;  // its socket is closed
};
using ConnPtr = std::shared_ptr<Conn>;

// With the connection's mutex held: the next request id (0 marks reports).
uint32_t NextId(Conn& conn) {
    if (++conn.nextId == 0) ++conn.nextId;
    return conn.nextId;
}

// With the connection's mutex held.
void Queue(Conn& conn, FrameKind kind, uint32_t id, const std::vector<uint8_t>& body) {
    if (!EncodeFrame(kind, id, body, &conn.out)) conn.dead = true;
    if (conn.out.size() - conn.outPos > kMaxQueuedBytes) conn.dead = true;
}

// As much of the output as the socket takes now; with the connection's mutex held.
void WriteTo(Conn& conn) {
    while (!conn.dead && conn.outPos < conn.out.size()) {
        size_t n = 0;
        const IoStatus status = SendSome(conn.fd, conn.out.data() + conn.outPos, conn.out.size() - conn.outPos, &n);
        if (status == IoStatus::kDone) {
            conn.outPos += n;
            conn.lastSend = Clock::now();
            continue;
        }
        if (status == IoStatus::kWouldBlock) return;
        conn.dead = true;
    }
    if (conn.outPos == conn.out.size()) {
        conn.out.clear();
        conn.outPos = 0;
    }
}

// Every request waiting on the connection fails; with its mutex held.
void FailPending(Conn& conn) {
    for (auto& entry : conn.pending) {
        entry.second->reply = LinkReply();
        entry.second->reply.error = TR_ERR_NETWORK;
        entry.second->done = true;
        entry.second->cv.notify_all();
    }
    conn.pending.clear();
}

// One I/O thread: its poller, its connections and its receive chunk.
class IoThread {
public:
    explicit IoThread(std::unique_ptr<Poller> made) : poller(std::move(made)) {}

    void Adopt(const ConnPtr& conn) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            conns[conn->id] = conn;
            dirty.insert(conn->id);
        }
        count.fetch_add(1);
        if (!poller->Add(conn->fd, conn->id)) {
            std::lock_guard<std::mutex> lock(conn->mutex);
            conn->dead = true;
        }
        poller->Wake();
    }

    // The connection has output to write or an end to settle.
    void MarkDirty(uint64_t id) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            dirty.insert(id);
        }
        poller->Wake();
    }

    // A request waits for its answer: the thread does not let arrivals gather.
    void RequestWaits() {
        if (waiting.fetch_add(1) == 0) {
            std::lock_guard<std::mutex> lock(gapMutex);
            gapCv.notify_one();
        }
    }
    void RequestAnswered() { waiting.fetch_sub(1); }

    std::unique_ptr<Poller> poller;
    std::thread thread;
    size_t index = 0;  // among the link's I/O threads
    std::atomic<size_t> count{0};  // connections it serves
    std::atomic<int> waiting{0};   // requests of its connections waiting for their answers
    std::mutex gapMutex;           // with gapCv: the wait between rounds
    std::condition_variable gapCv;

    std::mutex mutex;  // guards the three below
    std::map<uint64_t, ConnPtr> conns;
    std::unordered_set<uint64_t> dirty;
    bool stopping = false;

    // The thread's own: the chunk it reads into and how much of it is used.
    std::shared_ptr<RxChunk> chunk;
    size_t used = 0;
};

// I/O threads for the logins' connections: a quarter of the machine's
// cores, one at least and eight at most.
size_t DeviceIoThreads() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min<size_t>(8, std::max<size_t>(1, cores / 4));
}

class SocketTcpLink final : public TcpLink {
public:
    SocketTcpLink(std::string address, uint16_t port)
        : m_controlAddress(std::move(address)), m_controlPort(port), m_intervalMs(KeepAliveIntervalMs()) {}

    bool Start(std::string* reason) {
        if (!SocketsUp(reason)) return false;
        m_socketsUp = true;
        const size_t threads = 1 + DeviceIoThreads();  // the first serves the control connection
        for (size_t i = 0; i < threads; ++i) {
            std::unique_ptr<Poller> poller = MakePoller(reason);
            if (!poller) return false;
            m_io.push_back(std::make_unique<IoThread>(std::move(poller)));
            m_io.back()->index = i;
        }
        try {
            for (auto& io : m_io) io->thread = std::thread(&SocketTcpLink::Run, this, io.get());
        } catch (const std::exception&) {
            *reason = "no I/O thread";
            return false;
        }
        return true;
    }

    bool ConnectControl() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping.load()) return false;
            if (m_control && !Dead(*m_control)) return true;
        }
        ConnectGuard guard(this);
        if (!guard.entered) return false;
        const SocketHandle fd = ConnectTo(m_controlAddress, m_controlPort, kConnectMs);
        if (fd == kNoSocket) return false;
        auto conn = MakeConn(fd, m_io.front().get());
        conn->control = true;
        conn->address = m_controlAddress;
        conn->port = m_controlPort;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping.load() || (m_control && !Dead(*m_control))) {
                // Stopping, or another caller connected meanwhile.
                CloseSocket(fd);
                return !m_stopping.load();
            }
            m_control = conn;
        }
        // Adopted before the guard ends, so that Stop finds it.
        conn->io->Adopt(conn);
        return true;
    }

    // ---- DeviceLink ----
    void SetEvents(LinkEvents* events) override { m_events.store(events); }

    LoginReply Login(const LoginRequest& request) override {
        LoginReply reply;
        ConnPtr conn;
        {
            ConnectGuard guard(this);
            if (!guard.entered) {
                reply.error = TR_ERR_NETWORK;
                return reply;
            }
            const SocketHandle fd = ConnectTo(request.address, request.port, kConnectMs);
            if (fd == kNoSocket) {
                reply.error = TR_ERR_CONNECT;
                return reply;
            }
            conn = MakeConn(fd, LeastLoaded());
            conn->session = request.session;
            conn->address = request.address;
            conn->port = request.port;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping.load()) {
                    CloseSocket(fd);
                    reply.error = TR_ERR_NETWORK;
                    return reply;
                }
                m_bySession[request.session] = conn;
            }
            // Adopted before the guard ends, so that Stop finds it.
            conn->io->Adopt(conn);
        }
        reply = ReadLogin(Send(conn, MakeLogin(request, SystemCodeset()), kDefaultWaitMs, true));
        if (reply.error != TR_NOERROR) Retire(conn);
        return reply;
    }

    uint32_t Logout(uint64_t session) override {
        ConnPtr conn = Find(session);
        if (!conn) return TR_ERR_INVALID_HANDLE;
        {
            // From now on the connection's end is no drop.
            std::lock_guard<std::mutex> lock(conn->mutex);
            conn->loggedIn = false;
        }
        const LinkReply reply = Send(conn, MakeLogout(session), kLogoutWaitMs, false);
        Retire(conn);
        return reply.error;
    }

    uint32_t Reboot(uint64_t session) override { return OnLogin(MakeReboot(session)).error; }

    uint32_t OpenMedia(uint64_t session, int channel, MediaProfile* profile) override {
        return ReadOpenMedia(OnLogin(MakeOpenMedia(session, channel)), profile);
    }

    uint32_t FindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end,
                         std::vector<RecordFile>* files) override {
        return ReadFindRecords(OnLogin(MakeFindRecords(session, channel, type, start, end)), files);
    }

    uint32_t Snapshot(uint64_t session, int channel, int quality, int imageSize,
                      std::vector<uint8_t>* jpeg) override {
        return ReadSnapshot(OnLogin(MakeSnapshot(session, channel, quality, imageSize)), jpeg);
    }

    uint32_t Listen(uint64_t session, bool start, bool extended) override {
        return OnLogin(MakeListen(session, start, extended)).error;
    }

    uint32_t SetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs) override {
        return OnLogin(MakeSetAlarmOutputs(session, outputs)).error;
    }

    uint32_t GetAlarmOutputs(uint64_t session, std::vector<uint16_t>* states) override {
        return ReadGetAlarmOutputs(OnLogin(MakeGetAlarmOutputs(session)), states);
    }

    LinkReply Request(const LinkRequest& request) override {
        // Session 0 belongs to no login, so such a request goes over the control connection.
        if (request.session == 0) return Control(request);
        return OnLogin(request);
    }

    std::vector<LinkReply> Broadcast(const LinkRequest& request) override {
        std::vector<LinkReply> replies;
        LinkRequest wrapped;
        wrapped.operation = kBroadcastCall;
        wrapped.waitMs = request.waitMs;
        // The whole request is packed as the payload of one control call, so a single answer
        // carries the replies of several devices. A failed call gives an empty list, the same as
        // no replies.
        wrapped.payload = EncodeRequest(request);
        const LinkReply answer = Control(wrapped);
        if (answer.error != TR_NOERROR) return replies;
        DecodeReplies(answer.payload, &replies);
        return replies;
    }

    // ---- device-side streams ----
    uint32_t StartMedia(const LinkRequest& request, uint64_t stream, const std::shared_ptr<MediaSink>& sink) override {
        ConnPtr conn = Find(request.session);
        if (!conn) return TR_ERR_NETWORK;
        {
            // In place before the first packet can arrive.
            std::lock_guard<std::mutex> lock(conn->mutex);
            conn->sinks[stream] = sink;
        }
        const uint32_t error = Send(conn, request, WaitOf(request), false).error;
        if (error != TR_NOERROR) {
            std::lock_guard<std::mutex> lock(conn->mutex);
            conn->sinks.erase(stream);
        }
        return error;
    }

    void StopMedia(uint64_t session, uint64_t stream) override {
        ConnPtr conn = Find(session);
        if (!conn) return;
        {
            // Packets still on their way are dropped from now on.
            std::lock_guard<std::mutex> lock(conn->mutex);
            conn->sinks.erase(stream);
        }
        Send(conn, MakeStreamCall(kStopLiveCall, session, -1, stream), kLogoutWaitMs, false);
    }

    // ---- TcpLink ----
    LinkReply Control(const LinkRequest& request) override {
        LinkReply reply;
        if (!ConnectControl()) {
            reply.error = TR_ERR_NETWORK;
            return reply;
        }
        ConnPtr conn;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            conn = m_control;
        }
        if (!conn) {
            reply.error = TR_ERR_NETWORK;
            return reply;
        }
        return Send(conn, request, WaitOf(request), false);
    }

    int Flush(int timeoutMs) override {
        if (timeoutMs < 0) return -1;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<std::pair<ConnPtr, PendingPtr>> pings;
        for (size_t i = 1; i < m_io.size(); ++i) {
            IoThread& io = *m_io[i];
            std::vector<ConnPtr> conns;
            {
                std::lock_guard<std::mutex> lock(io.mutex);
                for (auto& entry : io.conns) conns.push_back(entry.second);
            }
            for (const ConnPtr& conn : conns) {
                {
                    std::lock_guard<std::mutex> lock(conn->mutex);
                    if (conn->dead) continue;
                    auto pending = std::make_shared<Pending>();
                    const uint32_t id = NextId(*conn);
                    conn->pending[id] = pending;
                    Queue(*conn, FrameKind::kPing, id, {});
                    pings.emplace_back(conn, pending);
                }
                io.MarkDirty(conn->id);
            }
        }
        for (const auto& ping : pings) {
            // A connection that ends before its answer has handed over all it had.
            std::unique_lock<std::mutex> lock(ping.first->mutex);
            if (!ping.second->cv.wait_until(lock, deadline, [&] { return ping.second->done; })) return -1;
        }
        return 0;
    }

    void Stop() override {
        if (m_stopping.exchange(true)) return;
        for (auto& io : m_io) {
            {
                std::lock_guard<std::mutex> lock(io->mutex);
                io->stopping = true;
            }
            io->poller->Wake();
        }
        for (auto& io : m_io) {
            if (io->thread.joinable()) io->thread.join();
        }
        {
            // A login or a control connection still connecting is given
            // up or adopted before the connections are closed.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_connectsDone.wait(lock, [&] { return m_connecting == 0; });
        }
        std::vector<DroppedSession> dropped;
        for (auto& io : m_io) {
            std::map<uint64_t, ConnPtr> conns;
            {
                std::lock_guard<std::mutex> lock(io->mutex);
                conns.swap(io->conns);
                io->dirty.clear();
            }
            for (auto& entry : conns) {
                Conn& conn = *entry.second;
                std::lock_guard<std::mutex> lock(conn.mutex);
                if (conn.loggedIn) dropped.push_back(DroppedSession{conn.session, conn.address, conn.port});
                conn.loggedIn = false;
                conn.dead = true;
                FailPending(conn);
                conn.sinks.clear();
                if (!conn.closed) CloseSocket(conn.fd);
                conn.closed = true;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bySession.clear();
            m_control.reset();
        }
        for (auto& io : m_io) io->poller->Close();
        if (m_socketsUp) SocketsDown();
        m_socketsUp = false;
        LinkEvents* events = m_events.load();
        if (events != nullptr && !dropped.empty()) events->OnSessionsDropped(dropped);
    }

private:
    // Keeps Stop from ending the socket library under a connect in progress.
    struct ConnectGuard {
        explicit ConnectGuard(SocketTcpLink* owner) : link(owner) {
            std::lock_guard<std::mutex> lock(link->m_mutex);
            entered = !link->m_stopping.load();
            if (entered) ++link->m_connecting;
        }
        ~ConnectGuard() {
            if (!entered) return;
            std::lock_guard<std::mutex> lock(link->m_mutex);
            if (--link->m_connecting == 0) link->m_connectsDone.notify_all();
        }
        ConnectGuard(const ConnectGuard&) = delete;
        ConnectGuard& operator=(const ConnectGuard&) = delete;
        SocketTcpLink* link;
        bool entered = false;
    };

    static int WaitOf(const LinkRequest& request) { return request.waitMs > 0 ? request.waitMs : kDefaultWaitMs; }

    static bool Dead(Conn& conn) {
        std::lock_guard<std::mutex> lock(conn.mutex);
        return conn.dead;
    }

    ConnPtr MakeConn(SocketHandle fd, IoThread* io) {
        auto conn = std::make_shared<Conn>();
        conn->fd = fd;
        conn->io = io;
        conn->id = m_nextConn.fetch_add(1) + 1;
        conn->lastRecv = conn->lastSend = Clock::now();
        return conn;
    }

    // The device I/O thread with the fewest connections.
    IoThread* LeastLoaded() {
        IoThread* least = m_io[1].get();
        for (size_t i = 2; i < m_io.size(); ++i) {
            if (m_io[i]->count.load() < least->count.load()) least = m_io[i].get();
        }
        return least;
    }

    ConnPtr Find(uint64_t session) {
        ConnPtr conn;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_bySession.find(session);
            if (it == m_bySession.end()) return nullptr;
            conn = it->second;
        }
        return Dead(*conn) ? nullptr : conn;
    }

    // A request on a login's connection; the link-down error when it is gone.
    LinkReply OnLogin(const LinkRequest& request) {
        ConnPtr conn = Find(request.session);
        if (!conn) {
            LinkReply reply;
            reply.error = TR_ERR_NETWORK;
            return reply;
        }
        return Send(conn, request, WaitOf(request), false);
    }

    LinkReply Send(const ConnPtr& conn, const LinkRequest& request, int waitMs, bool login) {
        LinkReply reply;
        const std::vector<uint8_t> body = EncodeRequest(request);
        if (body.size() > kMaxFrameBytes - kFrameHeaderBytes) {
            reply.error = TR_ERR_PARAM;
            return reply;
        }
        auto pending = std::make_shared<Pending>();
        pending->login = login;
        uint32_t id = 0;
        bool wake = false;
        conn->io->RequestWaits();
        struct Answered {
            IoThread* io;
            ~Answered() { io->RequestAnswered(); }
        } answered{conn->io};
        {
            std::lock_guard<std::mutex> lock(conn->mutex);
            if (conn->dead || m_stopping.load()) {
                reply.error = TR_ERR_NETWORK;
                return reply;
            }
            id = NextId(*conn);
            conn->pending[id] = pending;
            const bool idle = conn->out.empty();
            Queue(*conn, FrameKind::kRequest, id, body);
            // Written at once from this thread when nothing is queued before
            // it: the request does not wait for its I/O thread's next round.
            if (idle) WriteTo(*conn);
            wake = conn->dead || conn->outPos < conn->out.size();
        }
        if (wake) conn->io->MarkDirty(conn->id);
        const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        std::unique_lock<std::mutex> lock(conn->mutex);
        if (!pending->cv.wait_until(lock, deadline, [&] { return pending->done; })) {
            // A late answer finds no one waiting and is dropped.
            conn->pending.erase(id);
            reply.error = TR_ERR_TIMEOUT;
            return reply;
        }
        return std::move(pending->reply);
    }

    // Close a connection whose login ended or never began, without a report.
    void Retire(const ConnPtr& conn) {
        {
            std::lock_guard<std::mutex> lock(conn->mutex);
            conn->loggedIn = false;
            conn->closeWanted = true;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_bySession.find(conn->session);
            if (it != m_bySession.end() && it->second == conn) m_bySession.erase(it);
        }
        conn->io->MarkDirty(conn->id);
    }

    // What a round of an I/O thread hands over once its locks are released.
    struct Delivery {
        struct Media {
            std::shared_ptr<MediaSink> sink;
            uint32_t dataType;
            MediaBytes bytes;
        };
        std::vector<Media> media;
        std::vector<AlarmReport> alarms;
        std::vector<DroppedSession> dropped;
        // Completed after the reports before them were delivered.
        std::vector<std::pair<ConnPtr, PendingPtr>> done;
        std::vector<ConnPtr> closed;
        void Clear() {
            media.clear();
            alarms.clear();
            dropped.clear();
            done.clear();
            closed.clear();
        }
    };

    // One frame read off a connection; false when it breaks the protocol.
    // With the connection's mutex held.
    bool Handle(const ConnPtr& connPtr, const FrameView& frame, const std::shared_ptr<RxChunk>& chunk,
                Delivery* delivery) {
        Conn& conn = *connPtr;
        switch (frame.kind) {
            case FrameKind::kAnswer: {
                LinkReply reply;
                if (!DecodeReply(std::vector<uint8_t>(frame.body, frame.body + frame.size), &reply)) return false;
                const auto it = conn.pending.find(frame.id);
                if (it == conn.pending.end()) return true;  // its caller gave up
                PendingPtr pending = it->second;
                conn.pending.erase(it);
                pending->reply = std::move(reply);
                if (pending->login && pending->reply.error == TR_NOERROR) conn.loggedIn = true;
                delivery->done.emplace_back(connPtr, pending);
                return true;
            }
            case FrameKind::kPing:
                if (frame.size != 0) return false;
                Queue(conn, FrameKind::kPong, frame.id, {});
                return true;
            case FrameKind::kPong: {
                if (frame.size != 0) return false;
                const auto it = conn.pending.find(frame.id);
                if (it != conn.pending.end()) {
                    delivery->done.emplace_back(connPtr, it->second);
                    conn.pending.erase(it);
                }
                return true;
            }
            case FrameKind::kAlarm: {
                AlarmReport alarm;
                if (conn.control || !DecodeAlarm(std::vector<uint8_t>(frame.body, frame.body + frame.size), &alarm)) {
                    return false;
                }
                // The connection's own login, whatever the frame names.
                alarm.session = conn.session;
                alarm.address = conn.address;
                alarm.port = conn.port;
                delivery->alarms.push_back(std::move(alarm));
                return true;
            }
            case FrameKind::kDropped: {
                uint64_t session = 0;
                if (conn.control || !DecodeDropped(std::vector<uint8_t>(frame.body, frame.body + frame.size), &session)) {
                    return false;
                }
                if (conn.loggedIn) {
                    delivery->dropped.push_back(DroppedSession{conn.session, conn.address, conn.port});
                    conn.loggedIn = false;
                }
                conn.dead = true;
                return true;
            }
            case FrameKind::kMedia: {
                MediaView packet;
                if (conn.control || !DecodeMedia(frame.body, frame.size, &packet)) return false;
                const auto sink = conn.sinks.find(packet.stream);
                // A stream stopped meanwhile: its last packets are dropped.
                if (sink == conn.sinks.end()) return true;
                delivery->media.push_back(Delivery::Media{
                    sink->second, packet.dataType, MediaBytes{chunk, packet.data, packet.size}});
                return true;
            }
            case FrameKind::kRequest:
                // Devices answer; they do not ask.
                return false;
        }
        return false;
    }

    void Malformed(Conn& conn) {
        std::fprintf(stderr, "trsdk: malformed frame from %s:%u, link closed\n", conn.address.c_str(), conn.port);
        conn.dead = true;
    }

    // Everything the socket has now, cut into frames in the I/O thread's
    // chunk. Without any lock; the frames are handled under the
    // connection's mutex.
    void ReadFrom(IoThread& io, const ConnPtr& connPtr, Delivery* delivery) {
        Conn& conn = *connPtr;
        for (;;) {
            // Room for the start of a frame carried over from the last read,
            // for the rest of that frame when its length is known, and for a
            // read of a good size.
            size_t need = conn.carry.size() + kReadBytes;
            FrameView ignored;
            size_t frameBytes = 0;
            if (ScanFrame(conn.carry.data(), conn.carry.size(), &ignored, &frameBytes) == ScanResult::kNeedMore &&
                frameBytes > need) {
                need = frameBytes;
            }
            if (!io.chunk || io.chunk->capacity - io.used < need) {
                io.chunk = std::make_shared<RxChunk>(std::max(kChunkBytes, need));
                io.used = 0;
            }
            uint8_t* base = io.chunk->bytes.get() + io.used;
            const size_t carried = conn.carry.size();
            const size_t room = io.chunk->capacity - io.used - carried;
            size_t n = 0;
            const IoStatus status = ReceiveSome(conn.fd, base + carried, room, &n);
            if (status == IoStatus::kWouldBlock) return;
            if (status == IoStatus::kBroken) {
                std::lock_guard<std::mutex> lock(conn.mutex);
                conn.dead = true;  // closed by the peer, or broken
                return;
            }
            conn.lastRecv = Clock::now();
            if (carried > 0) std::memcpy(base, conn.carry.data(), carried);
            conn.carry.clear();
            const size_t have = carried + n;
            size_t pos = 0;
            bool over = false;
            {
                std::lock_guard<std::mutex> lock(conn.mutex);
                while (!over) {
                    FrameView frame;
                    size_t bytes = 0;
                    const ScanResult result = ScanFrame(base + pos, have - pos, &frame, &bytes);
                    if (result == ScanResult::kNeedMore) break;
                    if (result == ScanResult::kMalformed || !Handle(connPtr, frame, io.chunk, delivery)) {
                        Malformed(conn);
                        break;
                    }
                    pos += bytes;
                    over = conn.dead;
                }
                over = conn.dead;
            }
            // The frames handled stay where they are (packets point into
            // them); an unfinished one waits for the next read.
            io.used += over ? have : pos;
            if (over) return;
            if (pos < have) conn.carry.assign(base + pos, base + have);
            if (n < room) return;
        }
    }

    // After reads and writes: a connection that is over is closed, its
    // waiting requests fail and its login is reported dropped; else its
    // interest in writability follows its output. With the I/O thread's
    // mutex held.
    void Settle(IoThread& io, const ConnPtr& connPtr, Delivery* delivery) {
        Conn& conn = *connPtr;
        {
            std::lock_guard<std::mutex> lock(conn.mutex);
            if (conn.closed) return;
            if (!conn.dead) WriteTo(conn);
            if (!conn.dead && !(conn.closeWanted && conn.pending.empty())) {
                const bool wantsOut = conn.outPos < conn.out.size();
                if (wantsOut != conn.pollsOut) {
                    io.poller->WatchWrite(conn.fd, conn.id, wantsOut);
                    conn.pollsOut = wantsOut;
                }
                return;
            }
            if (conn.dead && conn.loggedIn) {
                delivery->dropped.push_back(DroppedSession{conn.session, conn.address, conn.port, true});
            }
            conn.loggedIn = false;
            conn.dead = true;
            for (auto& entry : conn.pending) {
                entry.second->reply = LinkReply();
                entry.second->reply.error = TR_ERR_NETWORK;
                delivery->done.emplace_back(connPtr, entry.second);
            }
            conn.pending.clear();
            conn.sinks.clear();
            io.poller->Remove(conn.fd, conn.id);
            CloseSocket(conn.fd);
            conn.closed = true;
        }
        io.conns.erase(conn.id);
        io.count.fetch_sub(1);
        delivery->closed.push_back(connPtr);
    }

    // Keep-alives: a ping on a connection quiet both ways for an interval
    // (one that receives media needs none), the end of one silent for
    // three. With the I/O thread's mutex held.
    void CheckKeepAlives(IoThread& io, Clock::time_point now) {
        const auto interval = std::chrono::milliseconds(m_intervalMs);
        for (auto& entry : io.conns) {
            Conn& conn = *entry.second;
            std::lock_guard<std::mutex> lock(conn.mutex);
            if (conn.dead || conn.closeWanted) continue;
            if (now - conn.lastRecv > 3 * interval) {
                std::fprintf(stderr, "trsdk: %s:%u silent for %d ms, link closed\n", conn.address.c_str(), conn.port,
                             3 * m_intervalMs);
                conn.dead = true;
                io.dirty.insert(conn.id);
            } else if (now - conn.lastSend >= interval && now - conn.lastRecv >= interval &&
                       conn.outPos == conn.out.size()) {
                Queue(conn, FrameKind::kPing, NextId(conn), {});
                io.dirty.insert(conn.id);
            }
        }
    }

    void Run(IoThread* self) {
        IoThread& io = *self;
        std::vector<Readiness> ready;
        const auto tick = std::chrono::milliseconds(std::max(5, std::min(250, m_intervalMs / 4)));
        auto nextTick = Clock::now() + tick;
        std::vector<std::pair<ConnPtr, bool>> readable;  // and whether it is also writable
        std::vector<ConnPtr> touched;
        Delivery delivery;
        // A logins' thread lets arrivals gather for a moment between rounds
        // (every round costs a wake of this thread and of a stream thread,
        // whatever it carries), unless a request of one of its connections
        // waits for its answer. The control connection's thread never waits.
        const bool gathers = io.index != 0;
        auto roundStart = Clock::now();
        for (;;) {
            if (gathers) {
                std::unique_lock<std::mutex> lock(io.gapMutex);
                io.gapCv.wait_until(lock, roundStart + kRoundGap, [&] { return io.waiting.load() > 0; });
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
            if (!io.poller->Wait(wait < 0 ? 0 : static_cast<int>(wait) + 1, &ready)) std::this_thread::sleep_for(tick);
            roundStart = Clock::now();
            readable.clear();
            touched.clear();
            delivery.Clear();
            {
                std::lock_guard<std::mutex> lock(io.mutex);
                if (io.stopping) return;
                for (const Readiness& r : ready) {
                    const auto it = io.conns.find(r.id);
                    if (it == io.conns.end()) continue;
                    if (r.readable) readable.emplace_back(it->second, r.writable);
                    if (r.writable || !r.readable) touched.push_back(it->second);
                }
            }
            // Reads without the I/O thread's lock: callers adding requests
            // meanwhile do not wait for them.
            for (const auto& entry : readable) {
                ReadFrom(io, entry.first, &delivery);
                touched.push_back(entry.first);
            }
            {
                std::lock_guard<std::mutex> lock(io.mutex);
                const auto now = Clock::now();
                if (now >= nextTick) {
                    CheckKeepAlives(io, now);
                    nextTick = now + tick;
                }
                for (uint64_t id : io.dirty) {
                    const auto it = io.conns.find(id);
                    if (it != io.conns.end()) touched.push_back(it->second);
                }
                io.dirty.clear();
                for (const ConnPtr& conn : touched) Settle(io, conn, &delivery);
            }
            Deliver(io, &delivery);
        }
    }

    // Reports first, without a lock: the client takes its own lock and may
    // call into the link.
    void Deliver(const IoThread& io, Delivery* delivery) {
        if (!delivery->closed.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const ConnPtr& conn : delivery->closed) {
                const auto s = m_bySession.find(conn->session);
                if (s != m_bySession.end() && s->second == conn) m_bySession.erase(s);
                if (m_control == conn) m_control.reset();
            }
        }
        if (!delivery->media.empty()) {
            // The stream threads are woken once for all of them; this I/O
            // thread's streams share one stream thread.
            media::ArrivalBatch batch(io.index);
            for (const auto& m : delivery->media) m.sink->OnMedia(m.dataType, m.bytes);
        }
        LinkEvents* events = m_events.load();
        if (events != nullptr) {
            if (!delivery->alarms.empty()) {
                std::vector<std::vector<uint64_t>> sessions;
                sessions.reserve(delivery->alarms.size());
                std::vector<AlarmReach> reaches;
                reaches.reserve(delivery->alarms.size());
                for (const AlarmReport& alarm : delivery->alarms) {
                    sessions.push_back({alarm.session});
                    reaches.push_back(AlarmReach{&sessions.back(), &alarm.address, alarm.port, alarm.command,
                                                 &alarm.buffer});
                }
                events->OnAlarms(reaches);
            }
            if (!delivery->dropped.empty()) events->OnSessionsDropped(delivery->dropped);
        }
        for (const auto& done : delivery->done) {
            std::lock_guard<std::mutex> lock(done.first->mutex);
            done.second->done = true;
            done.second->cv.notify_all();
        }
    }

    const std::string m_controlAddress;
    const uint16_t m_controlPort;
    const int m_intervalMs;
    bool m_socketsUp = false;  // Start's and Stop's own
    // Made by Start: the control connection's thread first, then the logins'.
    std::vector<std::unique_ptr<IoThread>> m_io;
    std::atomic<bool> m_stopping{false};
    std::atomic<LinkEvents*> m_events{nullptr};
    std::atomic<uint64_t> m_nextConn{0};

    std::mutex m_mutex;  // guards everything below
    int m_connecting = 0;  // logins and control connections in ConnectTo
    std::condition_variable m_connectsDone;
    std::unordered_map<uint64_t, ConnPtr> m_bySession;
    ConnPtr m_control;
};

}  // namespace

int KeepAliveIntervalMs() {
    const char* text = std::getenv("TRSIM_KEEPALIVE_MS");
    if (text == nullptr) return 1000;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number from 20 to 60000, otherwise 1000 is used without a message.
    // The upper limit also keeps three intervals, 180000 ms at most, well within an int.
    if (end == text || *end != '\0' || value < 20 || value > 60000) return 1000;
    return static_cast<int>(value);
}

TcpLink* StartTcpLink(const std::string& address, uint16_t port, bool mustConnect, std::string* reason) {
    auto* link = new SocketTcpLink(address, port);
    if (!link->Start(reason)) {
        // Needed even though Start failed, because the socket library may already be up and Stop
        // is what releases it.
        link->Stop();
        delete link;
        return nullptr;
    }
    // The connect is tried in both cases; mustConnect only decides whether a failure is fatal.
    // Without it the caller gets a running link, and ConnectControl tries again on the next
    // control call.
    if (!link->ConnectControl() && mustConnect) {
        *reason = "devsim does not answer at " + address + ":" + std::to_string(port);
        // Ends the I/O thread before the delete; destroying a std::thread that is still joinable
        // terminates the process.
        link->Stop();
        delete link;  // no one else has seen it
        return nullptr;
    }
    return link;
}

}  // namespace net
}  // namespace trsdk

// The SDK's TCP link to vexio-devsim: one connection per login, one control
// connection, one I/O thread for all of them. The sockets and the waiting
// are the platform's (net_tcp_socket.h); the rest is the same everywhere.
#include <algorithm>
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
// The limit given to ConnectTo. A login that connects slowly and then gets no answer can take
// about 3000 + 5000 ms.
constexpr int kConnectMs = 3000;
// A logout is not held up for long by a device that no longer answers.
constexpr int kLogoutWaitMs = 1000;
// A peer that does not read what it is sent is dead as well.
constexpr size_t kMaxQueuedBytes = 64u << 20;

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

// State of one socket, guarded by the link's m_mutex once Adopt has entered it in m_conns. From
// then on only Settle on the I/O thread, or Stop after that thread has ended, closes the socket;
// other threads just set flags and wake the I/O thread.
struct Conn {
    uint64_t id = 0;  // the link's own, the key of m_conns and of its poller entry
    SocketHandle fd = kNoSocket;
    bool pollsOut = false;  // registered for writability: output is waiting
    bool control = false;
    uint64_t session = 0;  // the login of a device connection
    std::string address;
    uint16_t port = 0;
    // Kept per connection because a frame may be split over several reads; the unfinished part
    // waits here for the next Feed.
    FrameDecoder decoder;
    std::vector<uint8_t> out;
    // Bytes of out before this position have been sent. Equal to out.size() means nothing is
    // waiting.
    size_t outPos = 0;
    // Callers waiting for an answer or a pong, by frame id.
    std::map<uint32_t, PendingPtr> pending;
    Clock::time_point lastRecv;
    Clock::time_point lastSend;
    bool loggedIn = false;   // a drop of this connection is reported
    bool closeWanted = false;  // logout or a failed login: close without a report
    // No more reads or writes; the next Settle closes the connection and fails its waiting
    // requests.
    bool dead = false;
};
using ConnPtr = std::shared_ptr<Conn>;

// Callers queue frames under m_mutex, wake the I/O thread and sleep on their Pending. Run does the
// socket reads and writes, matches answers by frame id and delivers reports without the lock.
// Because that one thread also reads the answers, a report handler that waits for an answer from
// this link holds it back until its own time-out.
class SocketTcpLink final : public TcpLink {
public:
    SocketTcpLink(std::string address, uint16_t port)
        : m_controlAddress(std::move(address)), m_controlPort(port), m_intervalMs(KeepAliveIntervalMs()) {}

    // The thread starts last because Run uses m_poller at once. After a failure Stop still has to
    // be called: m_socketsUp tells it whether the socket library must be released.
    bool Start(std::string* reason) {
        if (!SocketsUp(reason)) return false;
        m_socketsUp = true;
        m_poller = MakePoller(reason);
        if (!m_poller) return false;
        try {
            m_thread = std::thread(&SocketTcpLink::Run, this);
        } catch (const std::exception&) {
            *reason = "no I/O thread";
            return false;
        }
        return true;
    }

    bool ConnectControl() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) return false;
            if (m_control && !m_control->dead) return true;
        }
        ConnectGuard guard(this);
        if (!guard.entered) return false;
        // Connects without m_mutex, which would otherwise stall the I/O thread and other callers
        // for up to kConnectMs. The state is therefore checked again afterwards.
        const SocketHandle fd = ConnectTo(m_controlAddress, m_controlPort, kConnectMs);
        if (fd == kNoSocket) return false;
        auto conn = std::make_shared<Conn>();
        conn->fd = fd;
        conn->control = true;
        conn->address = m_controlAddress;
        conn->port = m_controlPort;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping || (m_control && !m_control->dead)) {
                CloseSocket(fd);
                // Another thread may have connected first. Its connection serves this caller too,
                // so the surplus socket is closed and the result is still true, unless the link is
                // stopping.
                return !m_stopping;
            }
            Adopt(conn);
            m_control = conn;
        }
        Wake();
        return true;
    }

    // ---- DeviceLink ----
    void SetEvents(LinkEvents* events) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events = events;
    }

    // Opens a connection of its own for the session and sends the login over it. A failure at any
    // step leaves no usable session behind: before Adopt the socket is closed here, after it
    // Retire has the I/O thread close it.
    LoginReply Login(const LoginRequest& request) override {
        LoginReply reply;
        auto conn = std::make_shared<Conn>();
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
            conn->fd = fd;
            conn->session = request.session;
            conn->address = request.address;
            conn->port = request.port;
            // Declared after guard so that it is released first: the guard's destructor locks the
            // same non-recursive mutex and would deadlock if the order were reversed.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                CloseSocket(fd);
                reply.error = TR_ERR_NETWORK;
                return reply;
            }
            Adopt(conn);
            m_bySession[request.session] = conn;
        }
        reply = ReadLogin(Send(conn, MakeLogin(request, SystemCodeset()), kDefaultWaitMs, true));
        // Also covers a time-out. Should the answer have been read just as the wait ended, Retire
        // clears loggedIn again, so no drop is reported for a login its caller saw fail.
        if (reply.error != TR_NOERROR) Retire(conn);
        return reply;
    }

    uint32_t Logout(uint64_t session) override {
        ConnPtr conn = Find(session);
        // A session that is unknown or already dropped gives TR_ERR_INVALID_HANDLE here, where
        // other calls get TR_ERR_NETWORK from OnLogin.
        if (!conn) return TR_ERR_INVALID_HANDLE;
        {
            // From now on the connection's end is no drop.
            std::lock_guard<std::mutex> lock(m_mutex);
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
        {
            // In place before the first packet can arrive.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sinks[stream] = SinkEntry{request.session, sink};
        }
        const uint32_t error = OnLogin(request).error;
        // The sink was registered before the request, so a refused or timed-out start has to take
        // it out again.
        if (error != TR_NOERROR) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sinks.erase(stream);
        }
        return error;
    }

    void StopMedia(uint64_t session, uint64_t stream) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Removed before the request goes out, so packets read from now on are dropped even if
            // the stop is never answered. A batch already collected holds its own reference to the
            // sink and may still be delivered.
            m_sinks.erase(stream);
        }
        LinkRequest request = MakeStreamCall(kStopLiveCall, session, -1, stream);
        request.waitMs = kLogoutWaitMs;
        OnLogin(request);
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
        return Send(conn, request, WaitOf(request), false);
    }

    // Pings the login connections and waits for the pongs. TCP keeps order, and Run completes a
    // ping only after delivering the reports read before it, so 0 means that what the peer sent
    // ahead of its pong has been handed over. All pings share one deadline, so the total wait
    // stays within timeoutMs.
    int Flush(int timeoutMs) override {
        if (timeoutMs < 0) return -1;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<PendingPtr> pings;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& entry : m_conns) {
                const ConnPtr& conn = entry.second;
                if (conn->control || conn->dead) continue;
                auto pending = std::make_shared<Pending>();
                const uint32_t id = NextId();
                conn->pending[id] = pending;
                Queue(*conn, FrameKind::kPing, id, {});
                pings.push_back(pending);
            }
        }
        if (pings.empty()) return 0;
        Wake();
        std::unique_lock<std::mutex> lock(m_mutex);
        for (const PendingPtr& ping : pings) {
            // A connection that ends before its answer has handed over all it had.
            if (!ping->cv.wait_until(lock, deadline, [&] { return ping->done; })) return -1;
        }
        return 0;
    }

    // Ends the thread first, then fails the waiting requests, then releases the sockets. Only the
    // first call does the work; a later one returns at once, even while the first is still busy.
    void Stop() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) return;
            m_stopping = true;
        }
        Wake();
        // After the join no one reads, writes or settles any more, so the sockets can be closed
        // below without the I/O thread using them.
        if (m_thread.joinable()) m_thread.join();
        std::vector<DroppedSession> dropped;
        LinkEvents* events = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& entry : m_conns) {
                Conn& conn = *entry.second;
                // Collected before the maps are cleared and reported at the very end without
                // m_mutex, because the receiver may call back into the link.
                if (conn.loggedIn) dropped.push_back(DroppedSession{conn.session, conn.address, conn.port});
                Fail(conn);
                CloseSocket(conn.fd);
            }
            m_conns.clear();
            m_bySession.clear();
            m_control.reset();
            m_dirty.clear();
            m_sinks.clear();
            events = m_events;
        }
        {
            // A login or a control connection still connecting has its
            // socket closed before the socket library goes.
            std::unique_lock<std::mutex> lock(m_mutex);
            // The wait gives up m_mutex, which the guards need to count down. A connect that
            // finishes now sees m_stopping and closes its own socket.
            m_connectsDone.wait(lock, [&] { return m_connecting == 0; });
        }
        if (m_poller) m_poller->Close();
        if (m_socketsUp) SocketsDown();
        m_socketsUp = false;
        if (events != nullptr && !dropped.empty()) events->OnSessionsDropped(dropped);
    }

private:
    // Keeps Stop from ending the socket library under a connect in progress.
    struct ConnectGuard {
        explicit ConnectGuard(SocketTcpLink* owner) : link(owner) {
            std::lock_guard<std::mutex> lock(link->m_mutex);
            // Tested and counted under the same lock that Stop uses to set m_stopping, so a
            // connect is either refused or waited for.
            entered = !link->m_stopping;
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

    uint32_t NextId() {
        // 0 is left out: it marks reports.
        if (++m_nextId == 0) ++m_nextId;
        return m_nextId;
    }

    // With m_mutex held.
    void Adopt(const ConnPtr& conn) {
        // Both times start now, so that CheckKeepAlives does not take a fresh connection for a
        // silent one.
        conn->lastRecv = conn->lastSend = Clock::now();
        conn->id = ++m_nextConn;
        m_conns[conn->id] = conn;
        // A failed registration is not returned. It marks the connection dead, Send then refuses
        // requests on it, and the m_dirty entry below lets Settle close it.
        if (!m_poller->Add(conn->fd, conn->id)) conn->dead = true;
        m_dirty.insert(conn->id);
    }

    ConnPtr Find(uint64_t session) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_bySession.find(session);
        if (it == m_bySession.end() || it->second->dead) return nullptr;
        return it->second;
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

    // With m_mutex held.
    void Queue(Conn& conn, FrameKind kind, uint32_t id, const std::vector<uint8_t>& body) {
        if (!EncodeFrame(kind, id, body, &conn.out)) conn.dead = true;
        // Counts only the unsent part. With 64u << 20 the limit is 67108864 bytes; a peer that
        // leaves more than that unread loses the connection.
        if (conn.out.size() - conn.outPos > kMaxQueuedBytes) conn.dead = true;
        m_dirty.insert(conn.id);
    }

    LinkReply Send(const ConnPtr& conn, const LinkRequest& request, int waitMs, bool login) {
        LinkReply reply;
        const std::vector<uint8_t> body = EncodeRequest(request);
        // Refused before anything is queued: Queue treats a frame it cannot encode as the end of
        // the connection, so an oversized request would take the whole login with it.
        if (body.size() > kMaxFrameBytes - kFrameHeaderBytes) {
            reply.error = TR_ERR_PARAM;
            return reply;
        }
        auto pending = std::make_shared<Pending>();
        pending->login = login;
        uint32_t id = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Checked in the same locked section that enters the pending request. A request added
            // after Settle or Stop had emptied the map would never be failed and would sit out its
            // full wait.
            if (conn->dead || m_stopping) {
                reply.error = TR_ERR_NETWORK;
                return reply;
            }
            id = NextId();
            conn->pending[id] = pending;
            Queue(*conn, FrameKind::kRequest, id, body);
        }
        Wake();
        const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!pending->cv.wait_until(lock, deadline, [&] { return pending->done; })) {
            // A late answer finds no one waiting and is dropped.
            conn->pending.erase(id);
            reply.error = TR_ERR_TIMEOUT;
            return reply;
        }
        // Still under the lock and with done set, after which the I/O thread no longer touches the
        // reply.
        return std::move(pending->reply);
    }

    // Close a connection whose login ended or never began, without a report.
    void Retire(const ConnPtr& conn) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            conn->loggedIn = false;
            conn->closeWanted = true;
            m_dirty.insert(conn->id);
            const auto it = m_bySession.find(conn->session);
            // Compares the connection too, because a newer login may have taken the same session
            // number and its entry must stay.
            if (it != m_bySession.end() && it->second == conn) m_bySession.erase(it);
        }
        Wake();
    }

    void Wake() {
        if (m_poller) m_poller->Wake();
    }

    // Every request waiting on the connection fails; with m_mutex held.
    void Fail(Conn& conn) {
        // Called by Stop, where no reports remain to be delivered first, so the callers are woken
        // at once. Settle instead passes them on through Delivery.
        for (auto& entry : conn.pending) {
            entry.second->reply = LinkReply();
            entry.second->reply.error = TR_ERR_NETWORK;
            entry.second->done = true;
            entry.second->cv.notify_all();
        }
        conn.pending.clear();
    }

    // Collected with m_mutex held and handed out after it is released. Order is kept within a list
    // but not between them: Run delivers media, then alarms, then drops, and completes the waiting
    // callers last.
    struct Delivery {
        std::vector<std::pair<std::shared_ptr<MediaSink>, MediaPacket>> media;
        std::vector<AlarmReport> alarms;
        std::vector<DroppedSession> dropped;
        std::vector<PendingPtr> done;  // completed after the reports before them were delivered
    };

    // One frame read off a connection; false when it breaks the protocol.
    // With m_mutex held.
    bool Handle(Conn& conn, Frame& frame, Delivery* delivery) {
        // Bodies are checked here for every kind of frame, which is why the decoders below are
        // called without looking at a result.
        if (!BodyValid(frame)) return false;
        switch (frame.kind) {
            case FrameKind::kAnswer: {
                const auto it = conn.pending.find(frame.id);
                if (it == conn.pending.end()) return true;  // its caller gave up
                PendingPtr pending = it->second;
                conn.pending.erase(it);
                DecodeReply(frame.body, &pending->reply);
                // Set as the answer is read, not when the caller wakes. If the connection breaks
                // right behind the answer, in the same pass, the login already counts and its drop
                // is reported.
                if (pending->login && pending->reply.error == TR_NOERROR) conn.loggedIn = true;
                // The caller is not woken here. If an alarm and then this answer arrive in one
                // read, OnAlarm runs before the caller's request returns.
                delivery->done.push_back(pending);
                return true;
            }
            case FrameKind::kPing:
                Queue(conn, FrameKind::kPong, frame.id, {});
                return true;
            case FrameKind::kPong: {
                const auto it = conn.pending.find(frame.id);
                // Only pings from Flush have an entry. Keep-alive pings are sent without one, and
                // their pong has done its work by renewing lastRecv.
                if (it != conn.pending.end()) {
                    delivery->done.push_back(it->second);
                    conn.pending.erase(it);
                }
                return true;
            }
            case FrameKind::kAlarm: {
                if (conn.control) return false;
                AlarmReport alarm;
                DecodeAlarm(frame.body, &alarm);
                // The connection's own login, whatever the frame names.
                alarm.session = conn.session;
                alarm.address = conn.address;
                alarm.port = conn.port;
                delivery->alarms.push_back(std::move(alarm));
                return true;
            }
            case FrameKind::kDropped:
                if (conn.control) return false;
                if (conn.loggedIn) {
                    delivery->dropped.push_back(DroppedSession{conn.session, conn.address, conn.port});
                    // Cleared so that Settle, which closes the now dead connection, does not
                    // report the same login a second time.
                    conn.loggedIn = false;
                }
                conn.dead = true;
                return true;
            case FrameKind::kMedia: {
                if (conn.control) return false;
                MediaPacket packet;
                DecodeMedia(frame.body, &packet);
                const auto sink = m_sinks.find(packet.stream);
                // A stream stopped meanwhile: its last packets are dropped.
                if (sink == m_sinks.end() || sink->second.session != conn.session) return true;
                delivery->media.emplace_back(sink->second.sink, std::move(packet));
                return true;
            }
            case FrameKind::kRequest:
                // Devices answer; they do not ask.
                return false;
        }
        return false;
    }

    // Reads until the socket has no more, handling each complete frame as it appears. Frames that
    // came before a close are already in delivery when the connection is marked dead, so the last
    // reports still go out. With m_mutex held.
    void ReadFrom(Conn& conn, Delivery* delivery) {
        uint8_t buffer[64 * 1024];
        for (;;) {
            size_t n = 0;
            const IoStatus status = ReceiveSome(conn.fd, buffer, sizeof buffer, &n);
            if (status == IoStatus::kDone) {
                conn.lastRecv = Clock::now();
                conn.decoder.Feed(buffer, n);
                Frame frame;
                FrameDecoder::Result result;
                // Stops at the first frame that ends the connection; whatever follows it in the
                // buffer is ignored.
                while (!conn.dead && (result = conn.decoder.Next(&frame)) == FrameDecoder::Result::kFrame) {
                    if (!Handle(conn, frame, delivery)) {
                        std::fprintf(stderr, "trsdk: malformed frame from %s:%u, link closed\n",
                                     conn.address.c_str(), conn.port);
                        conn.dead = true;
                    }
                }
                if (conn.decoder.Malformed() && !conn.dead) {
                    std::fprintf(stderr, "trsdk: malformed frame from %s:%u, link closed\n", conn.address.c_str(),
                                 conn.port);
                    conn.dead = true;
                }
                // A read that did not fill the 65536-byte buffer ends the loop without asking the
                // socket again; a full one may have left more behind.
                if (conn.dead || n < sizeof buffer) return;
                continue;
            }
            if (status == IoStatus::kWouldBlock) return;
            conn.dead = true;  // closed by the peer, or broken
            return;
        }
    }

    void WriteTo(Conn& conn) {
        while (conn.outPos < conn.out.size()) {
            size_t n = 0;
            const IoStatus status = SendSome(conn.fd, conn.out.data() + conn.outPos, conn.out.size() - conn.outPos, &n);
            if (status == IoStatus::kDone) {
                conn.outPos += n;
                conn.lastSend = Clock::now();
                continue;
            }
            // The rest stays in out from outPos on. Settle sees it and asks the poller to report
            // when the socket can take more.
            if (status == IoStatus::kWouldBlock) return;
            conn.dead = true;
            return;
        }
        conn.out.clear();
        conn.outPos = 0;
    }

    // After reads and writes: a connection that is over is closed, its
    // waiting requests fail and its login is reported dropped; else its
    // interest in writability follows its output. With m_mutex held.
    void Settle(uint64_t id, Delivery* delivery) {
        const auto it = m_conns.find(id);
        // One pass may list an id twice, as readable and as dirty; the second finds the connection
        // gone.
        if (it == m_conns.end()) return;
        Conn& conn = *it->second;
        // A retired connection is not closed while a request still waits on it; a dead one is
        // closed regardless.
        if (!conn.dead && !(conn.closeWanted && conn.pending.empty())) {
            const bool wantsOut = conn.outPos < conn.out.size();
            // Writability is watched only while output waits, since an idle socket is nearly
            // always writable and could wake the thread for nothing. The poller is called only
            // when the wish changes.
            if (wantsOut != conn.pollsOut) {
                m_poller->WatchWrite(conn.fd, conn.id, wantsOut);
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
            delivery->done.push_back(entry.second);
        }
        conn.pending.clear();
        // Taken out of the poller before the close, because the system may give the descriptor to
        // a new socket as soon as it is closed.
        m_poller->Remove(conn.fd, conn.id);
        CloseSocket(conn.fd);
        const auto s = m_bySession.find(conn.session);
        if (s != m_bySession.end() && s->second == it->second) m_bySession.erase(s);
        if (m_control == it->second) m_control.reset();
        // Comes last: conn refers to the object this entry holds, and erasing it may free that
        // object.
        m_conns.erase(it);
    }

    // Keep-alives: a ping on a connection quiet for an interval, the end of
    // one silent for three. With m_mutex held.
    void CheckKeepAlives(Clock::time_point now) {
        for (auto& entry : m_conns) {
            Conn& conn = *entry.second;
            if (conn.dead || conn.closeWanted) continue;
            // Any received data counts, not just pongs. With an interval of 1000 ms the limit is
            // 3000 ms, noticed at the next tick of 250 ms.
            if (now - conn.lastRecv > std::chrono::milliseconds(3 * m_intervalMs)) {
                std::fprintf(stderr, "trsdk: %s:%u silent for %d ms, link closed\n", conn.address.c_str(), conn.port,
                             3 * m_intervalMs);
                conn.dead = true;
                m_dirty.insert(conn.id);
            } else if (now - conn.lastSend >= std::chrono::milliseconds(m_intervalMs) &&
                       conn.outPos == conn.out.size()) {
                Queue(conn, FrameKind::kPing, NextId(), {});
            }
        }
    }

    void Run() {
        std::vector<Readiness> ready;
        // A quarter of the interval, held between 5 and 250 ms: an interval of 400 gives 100, one
        // of 20 gives 5 and one of 60000 gives 250.
        const auto tick = std::chrono::milliseconds(std::max(5, std::min(250, m_intervalMs / 4)));
        auto nextTick = Clock::now() + tick;
        std::vector<uint64_t> touched;
        for (;;) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
            // The cast cuts off fractions, so one is added: 4.6 ms left becomes a wait of 5, not 4
            // and then a string of zero waits. If waiting fails, the sleep keeps the loop from
            // spinning.
            if (!m_poller->Wait(wait < 0 ? 0 : static_cast<int>(wait) + 1, &ready)) std::this_thread::sleep_for(tick);
            Delivery delivery;
            LinkEvents* events = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping) return;
                touched.clear();
                for (const Readiness& r : ready) {
                    const uint64_t id = r.id;
                    const auto it = m_conns.find(id);
                    if (it == m_conns.end()) continue;
                    Conn& conn = *it->second;
                    if (!conn.dead && r.readable) ReadFrom(conn, &delivery);
                    // Only marked here, so that resumed output, new requests, pongs and
                    // keep-alives are all written by the one loop over m_dirty below.
                    if (r.writable) m_dirty.insert(id);
                    touched.push_back(id);
                }
                const auto now = Clock::now();
                if (now >= nextTick) {
                    CheckKeepAlives(now);
                    nextTick = now + tick;
                }
                for (uint64_t id : m_dirty) {
                    const auto it = m_conns.find(id);
                    if (it != m_conns.end() && !it->second->dead) WriteTo(*it->second);
                    touched.push_back(id);
                }
                m_dirty.clear();
                // Comes after the reads, keep-alives and writes, so a connection that any of them
                // ended is closed in this same pass.
                for (uint64_t id : touched) Settle(id, &delivery);
                events = m_events;
            }
            // Reports first, without the lock: the client takes its own
            // lock and may call into the link.
            for (const auto& media : delivery.media) media.first->OnMedia(media.second.dataType, media.second.data);
            if (events != nullptr) {
                for (const AlarmReport& alarm : delivery.alarms) {
                    events->OnAlarm({alarm.session}, alarm.address, alarm.port, alarm.command, alarm.buffer);
                }
                if (!delivery.dropped.empty()) events->OnSessionsDropped(delivery.dropped);
            }
            // The lock is taken again only now: done must change under m_mutex, or a caller
            // between its check and its sleep could miss the notification.
            if (!delivery.done.empty()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const PendingPtr& pending : delivery.done) {
                    pending->done = true;
                    pending->cv.notify_all();
                }
            }
        }
    }

    const std::string m_controlAddress;
    const uint16_t m_controlPort;
    const int m_intervalMs;
    bool m_socketsUp = false;      // Start's and Stop's own
    std::unique_ptr<Poller> m_poller;  // made by Start before the thread
    std::thread m_thread;

    std::mutex m_mutex;  // guards everything below
    bool m_stopping = false;
    // Stop waits for this to reach 0 before it releases the socket library.
    int m_connecting = 0;  // logins and control connections in ConnectTo
    std::condition_variable m_connectsDone;
    LinkEvents* m_events = nullptr;
    uint32_t m_nextId = 0;
    uint64_t m_nextConn = 0;
    // Holds each adopted connection until Settle or Stop removes it. The poller reports ids, not
    // pointers, so a late event for a closed connection just finds nothing here.
    std::map<uint64_t, ConnPtr> m_conns;
    // Covers logins still in progress too; whether a login succeeded is told by the connection's
    // loggedIn.
    std::unordered_map<uint64_t, ConnPtr> m_bySession;
    // Empty until the first connect and again after a loss; the next Control call then reconnects.
    ConnPtr m_control;
    struct SinkEntry {
        uint64_t session = 0;
        std::shared_ptr<MediaSink> sink;
    };
    std::unordered_map<uint64_t, SinkEntry> m_sinks;  // device-side live streams by the client's stream id
    std::unordered_set<uint64_t> m_dirty;  // connections with output queued or an end to settle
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


// vexio-devsim's server: the simulated fleet behind the framed protocol.
//
// One listener per device address:port and one control listener, served by
// the thread that calls Run: it accepts connections and hands each to one
// of a few server threads (the one with the fewest). A server thread polls
// its connections, serves each request as it is read, in order, and paces
// the live streams and playbacks of its connections. A connection accepted
// on a device's port carries the logins made on it; the fleet's sessions get
// ids of devsim's own, so that the session ids of different clients never
// meet. Reports of the fleet (alarms, dropped logins) arrive on any thread
// and are queued on the connection of the login they concern.
//
// A connection's output has two queues: answers and reports go out before
// any media frame that has not begun to go out, so that a request is
// answered at once however much media waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "devsim_media.h"
#include "sim_media_video.h"
#include "link.h"
#include "net_frame.h"
#include "net_tcp.h"
#include "sim_fleet.h"

namespace devsim {

// What a connection has to send: control frames (answers, reports, pongs)
// and media frames, each queue in its order. The control frames go out
// before every media frame that has not begun to go out.
class PeerOutput {
public:
    std::vector<uint8_t>& Control() { return m_control; }
    std::vector<uint8_t>& Media() { return m_media; }
    size_t Queued() const { return m_control.size() - m_controlPos + m_media.size() - m_mediaPos; }
    bool Empty() const { return Queued() == 0; }
    enum class Result { kDone, kWouldBlock, kBroken };
    // As much as the socket takes now; kDone once everything went out.
    Result WriteTo(int fd);

private:
    bool Send(int fd, std::vector<uint8_t>* queue, size_t* pos, size_t end, Result* result);
    void Compact();

    std::vector<uint8_t> m_control;
    size_t m_controlPos = 0;
    std::vector<uint8_t> m_media;
    size_t m_mediaPos = 0;
    size_t m_mediaFrameEnd = 0;  // end of the media frame at m_mediaPos (0: not known yet)
};

class Server final : public trsdk::LinkEvents {
public:
    // threads: the server threads; 0 for as many as the machine's cores warrant.
    explicit Server(int threads = 0);
    ~Server() override;

    // Listen for the control port; false with the reason.
    bool ListenControl(const std::string& address, uint16_t port, std::string* reason);
    // Add the devices to the fleet and listen on the ports of new ones;
    // a line per device brought up and per port that cannot be had.
    void AddDevices(const std::vector<trsdk::sim::SimDevice>& devices);
    // Encode the pictures of the devices' first channels now, in the
    // background (start-up), with a line once they are all there; any
    // other stream's are encoded when it is first asked for.
    void PrepareVideo(const std::vector<trsdk::sim::SimDevice>& devices);
    static constexpr int kPreparedChannels = 4;
    // Open the listener of a device address:port (once; a port once opened
    // stays open); `what` describes the device in the line written.
    void ListenDevice(const std::string& address, uint16_t port, const std::string& what);
    // Another vexio-devsim serving more devices of the same site (its
    // control port): control requests about its devices go on to it, and
    // alarm batches, resets and searches reach it as well (devsim_peers.cpp).
    void AddPeer(const std::string& address, uint16_t port);
    // Serve until Stop; then end the server threads and close everything.
    void Run();
    // Async-signal-safe.
    void Stop();
    size_t Listening() const;
    size_t Threads() const { return m_shards.size(); }

    // trsdk::LinkEvents
    void OnSessionsDropped(const std::vector<trsdk::DroppedSession>& sessions) override;
    int OnAlarm(const std::vector<uint64_t>& sessions, const std::string& address, int port, uint32_t command,
                const std::vector<uint8_t>& buffer) override;
    int OnAlarms(const std::vector<trsdk::AlarmReach>& alarms) override;

private:
    using DeviceKey = std::pair<std::string, uint16_t>;

    struct Listener {
        int fd = -1;
        bool control = false;
        DeviceKey device;
    };

    struct Peer {
        uint64_t id = 0;  // server-wide, the key of its thread's map and of its epoll entry
        int fd = -1;
        bool pollsOut = false;  // registered for writability: output is waiting
        bool control = false;
        DeviceKey device;       // the device whose port accepted it
        std::string name;       // the peer's address:port, for the log
        trsdk::net::FrameDecoder decoder;  // the server thread's alone
        PeerOutput out;
        std::map<uint64_t, uint64_t> sessions;  // the client's session id -> the fleet's
        bool closeWhenSent = false;  // its login was dropped
        // Requests being served: a login dropped meanwhile (the device
        // switched off by the request itself) is reported after the answer.
        int serving = 0;
        std::vector<uint64_t> droppedLater;  // client session ids
        std::string codeset;  // the client's code page, named at its login
        bool dead = false;
        std::string fault;  // why it ended, when that is a fault
    };
    using PeerPtr = std::shared_ptr<Peer>;

    // A report of the fleet for a connection of a server thread, left in the
    // thread's inbox: other threads never wait for a busy thread's own lock.
    struct Report {
        uint64_t peer = 0;
        bool dropped = false;          // a login dropped (clientSession), else an alarm frame (body)
        uint64_t clientSession = 0;
        std::vector<uint8_t> body;
    };

    // A server thread: its epoll, its connections and the streams it paces.
    struct Shard {
        explicit Shard(trsdk::sim::VideoPreparer* video) : pacer(video) {}
        int epoll = -1;
        int wake = -1;  // an eventfd
        std::thread thread;
        std::atomic<size_t> count{0};  // connections it serves
        std::mutex inboxMutex;  // guards inbox alone, held for a moment
        std::vector<Report> inbox;
        std::mutex mutex;  // guards everything below; the server's m_mutex may be taken with it held
        std::unordered_map<uint64_t, PeerPtr> peers;
        std::set<uint64_t> dirty;  // connections with output queued or an end to settle
        bool quit = false;
        LivePacer pacer;  // its thread's alone
    };

    struct Route {
        uint64_t peer = 0;
        uint64_t clientSession = 0;
        Shard* shard = nullptr;
    };

    struct Incoming {
        uint64_t peer;
        trsdk::net::Frame frame;
    };

    bool Bind(const std::string& address, uint16_t port, int* fd, std::string* reason);
    void Accept(const Listener& listener);
    // With the shard's mutex held.
    void Queue(Shard& shard, Peer& peer, trsdk::net::FrameKind kind, uint32_t id, const std::vector<uint8_t>& body);
    void Read(Shard& shard, Peer& peer, std::vector<Incoming>* incoming);
    void Write(Shard& shard, Peer& peer);
    // The work of one server thread.
    void RunShard(Shard* shard);
    // Serve one frame on the peer's own thread, without a lock held.
    void Serve(Shard& shard, const Incoming& incoming);
    trsdk::LinkReply ServeControl(const trsdk::LinkRequest& request);
    trsdk::LinkReply ServeHere(const trsdk::LinkRequest& request);
    // The peer devsim that has the device, or null (devsim_peers.cpp).
    trsdk::net::TcpLink* PeerOf(const std::string& address, uint16_t port);
    trsdk::LinkReply ServeDevice(Shard& shard, uint64_t peerId, trsdk::LinkRequest request);
    // The device-side live stream calls, on a login's connection.
    trsdk::LinkReply ServeLive(Shard& shard, uint64_t peerId, const trsdk::LinkRequest& request);
    // Queue the drop reports of a peer's logins (its shard's mutex held).
    void ReportDropped(Shard& shard, Peer& peer, const std::vector<uint64_t>& clientSessions);
    // Alarm frames to the listening sessions' connections; how many sessions they reach.
    int QueueAlarms(const std::vector<trsdk::AlarmReach>& alarms);
    static void Post(Shard& shard, std::vector<Report>* reports);
    // The inbox's reports onto the connections (the shard's mutex held).
    void TakeReports(Shard& shard, std::vector<Report>* reports);
    static void WakeShard(Shard& shard);
    void CloseAll();

    int m_wake[2] = {-1, -1};  // wakes Run: a 0 byte is Stop
    int m_epoll = -1;          // Run's: the listeners
    int m_spare = -1;          // a descriptor given up to refuse a connection when none is left
    std::atomic<uint64_t> m_nextPeer{0};
    trsdk::sim::VideoPreparer m_video;  // the loops of every shard's streams
    std::vector<std::unique_ptr<Shard>> m_shards;

    // Peer devsims (AddPeer, before Run): never changed afterwards.
    std::vector<trsdk::net::TcpLink*> m_peers;

    mutable std::mutex m_mutex;  // guards everything below; never held across a call into the fleet
    std::map<DeviceKey, trsdk::net::TcpLink*> m_peerOf;  // devices found at a peer
    std::vector<Listener> m_listeners;
    std::set<DeviceKey> m_listening;
    uint64_t m_nextSession = 0;
    std::unordered_map<uint64_t, Route> m_routes;  // the fleet's session id -> its connection
};

}  // namespace devsim

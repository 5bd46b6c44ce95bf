// vexio-devsim's server: the simulated fleet behind the framed protocol.
//
// One listener per device address:port and one control listener; one thread
// (Run) polls them all and every connection, and serves each request as it
// is read, in order. A connection accepted on a device's port carries the
// logins made on it; the fleet's sessions get ids of devsim's own, so that
// the session ids of different clients never meet. Reports of the fleet
// (alarms, dropped logins) arrive on any thread and are queued on the
// connection of the login they concern.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devsim_media.h"
#include "link.h"
#include "net_frame.h"
#include "sim_fleet.h"

namespace devsim {

class Server final : public trsdk::LinkEvents {
public:
    Server();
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
    // Serve until Stop; then close everything.
    void Run();
    // Async-signal-safe.
    void Stop();
    size_t Listening() const;

    // trsdk::LinkEvents
    void OnSessionsDropped(const std::vector<trsdk::DroppedSession>& sessions) override;
    int OnAlarm(const std::vector<uint64_t>& sessions, const std::string& address, int port, uint32_t command,
                const std::vector<uint8_t>& buffer) override;

private:
    using DeviceKey = std::pair<std::string, uint16_t>;

    struct Listener {
        int fd = -1;
        bool control = false;
        DeviceKey device;
    };

    struct Peer {
        uint64_t id = 0;  // the key of m_peers and of its epoll entry
        int fd = -1;
        bool pollsOut = false;  // registered for writability: output is waiting
        bool control = false;
        DeviceKey device;       // the device whose port accepted it
        std::string name;       // the peer's address:port, for the log
        trsdk::net::FrameDecoder decoder;
        std::vector<uint8_t> out;
        size_t outPos = 0;
        std::map<uint64_t, uint64_t> sessions;  // the client's session id -> the fleet's
        bool closeWhenSent = false;  // its login was dropped
        // Requests being served: a login dropped meanwhile (the device
        // switched off by the request itself) is reported after the answer.
        int serving = 0;
        std::vector<uint64_t> droppedLater;  // client session ids
        std::string codeset;  // the client's code page, named at its login
        bool dead = false;
        std::string fault;           // why it ended, when that is a fault
    };
    using PeerPtr = std::shared_ptr<Peer>;
    // Queue the drop reports of a peer's logins (m_mutex held).
    void ReportDropped(Peer& peer, const std::vector<uint64_t>& clientSessions);

    struct Route {
        uint64_t peer = 0;
        uint64_t clientSession = 0;
    };

    struct Incoming {
        uint64_t peer;
        trsdk::net::Frame frame;
    };

    bool Bind(const std::string& address, uint16_t port, int* fd, std::string* reason);
    bool Watch(int fd, uint64_t tag, bool out, int operation);
    void Accept(const Listener& listener);
    // With m_mutex held.
    void Queue(Peer& peer, trsdk::net::FrameKind kind, uint32_t id, const std::vector<uint8_t>& body);
    void Read(uint64_t id, Peer& peer, std::vector<Incoming>* incoming);
    void Write(Peer& peer);
    // Serve one frame; without m_mutex.
    void Serve(const Incoming& incoming);
    trsdk::LinkReply ServeControl(const trsdk::LinkRequest& request);
    trsdk::LinkReply ServeDevice(uint64_t peerId, trsdk::LinkRequest request);
    // The device-side live stream calls, on a login's connection.
    trsdk::LinkReply ServeLive(uint64_t peerId, const trsdk::LinkRequest& request);
    void Wake();
    void CloseAll();

    int m_wake[2] = {-1, -1};
    int m_epoll = -1;

    mutable std::mutex m_mutex;  // guards everything below; never held across a call into the fleet
    std::vector<Listener> m_listeners;
    std::set<DeviceKey> m_listening;
    std::map<uint64_t, PeerPtr> m_peers;
    uint64_t m_nextPeer = 0;
    uint64_t m_nextSession = 0;
    std::map<uint64_t, Route> m_routes;  // the fleet's session id -> its connection
    std::set<uint64_t> m_dirty;          // connections with output queued or an end to settle

    std::unique_ptr<LivePacer> m_pacer;  // last: its thread sends through the members above
};

}  // namespace devsim

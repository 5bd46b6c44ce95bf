#include "devsim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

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

// A client that does not read what it is sent is dropped.
constexpr size_t kMaxQueuedBytes = 64u << 20;

__attribute__((format(printf, 1, 2))) void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("vexio-devsim: ");
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    va_end(args);
}

std::string Endpoint(const std::string& address, uint16_t port) { return address + ":" + std::to_string(port); }

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// epoll tags: the wake pipe, listeners by index, connections by id.
constexpr uint64_t kWakeTag = 0;
constexpr uint64_t kListenerTag = uint64_t{1} << 63;

LinkReply Error(uint32_t error) {
    LinkReply reply;
    reply.error = error;
    return reply;
}

}  // namespace

Server::Server() {
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_wake[0] = m_wake[1] = -1;
    }
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeTag;
    if (m_epoll >= 0 && m_wake[0] >= 0 && epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake[0], &wake) != 0) {
        close(m_wake[0]);
        m_wake[0] = -1;
    }
    trsdk::sim::Fleet::Instance().SetEvents(this);
    m_pacer = std::make_unique<LivePacer>(
        [this](uint64_t peer, uint64_t stream, uint32_t dataType, std::vector<uint8_t> packet) {
            trsdk::net::MediaPacket media;
            media.stream = stream;
            media.dataType = dataType;
            media.data = std::move(packet);
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_peers.find(peer);
            if (it != m_peers.end()) Queue(*it->second, FrameKind::kMedia, 0, trsdk::net::EncodeMedia(media));
        },
        [this] { Wake(); });
}

Server::~Server() {
    m_pacer.reset();
    trsdk::sim::Fleet::Instance().SetEvents(nullptr);
    CloseAll();
    if (m_wake[0] >= 0) close(m_wake[0]);
    if (m_wake[1] >= 0) close(m_wake[1]);
    if (m_epoll >= 0) close(m_epoll);
}

bool Server::Watch(int fd, uint64_t tag, bool out, int operation) {
    epoll_event event{};
    event.events = EPOLLIN | (out ? EPOLLOUT : 0u);
    event.data.u64 = tag;
    return epoll_ctl(m_epoll, operation, fd, &event) == 0;
}

bool Server::Bind(const std::string& address, uint16_t port, int* fd, std::string* reason) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        *reason = "not a dotted IPv4 address";
        return false;
    }
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || listen(s, 128) != 0) {
        *reason = std::strerror(errno);
        close(s);
        return false;
    }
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
    if (!Bind(address, port, &fd, reason)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Listener listener;
    listener.fd = fd;
    listener.control = true;
    listener.device = DeviceKey(address, port);
    m_listeners.push_back(listener);
    Watch(fd, kListenerTag | (m_listeners.size() - 1), false, EPOLL_CTL_ADD);
    return true;
}

void Server::PrepareVideo(const std::vector<trsdk::sim::SimDevice>& devices) {
    std::vector<VideoLoops::Wanted> wanted;
    std::set<std::tuple<int, int>> seen;  // channel, fps
    for (const trsdk::sim::SimDevice& device : devices) {
        const int prepared = std::min<int>(device.facts.channels, kPreparedChannels);
        const int fps = std::max(1, device.media.fps);
        for (int channel = 0; channel < prepared; ++channel) {
            if (!seen.insert(std::make_tuple(channel, fps)).second) continue;
            // Every channel's first loops before any channel's others.
            wanted.push_back({StreamKind::kMain, channel, fps, device.media.bitrateKbps});
            wanted.push_back({StreamKind::kSub, channel, fps, std::max(16, device.media.bitrateKbps / 4)});
        }
    }
    std::stable_sort(wanted.begin(), wanted.end(), [](const VideoLoops::Wanted& a, const VideoLoops::Wanted& b) {
        return a.channel < b.channel;
    });
    m_pacer->PrepareVideo(std::move(wanted));
}

void Server::AddDevices(const std::vector<trsdk::sim::SimDevice>& devices) {
    trsdk::sim::Fleet::Instance().Add(devices);
    for (const trsdk::sim::SimDevice& device : devices) {
        ListenDevice(device.address, device.port,
                     (device.facts.serial.empty() ? std::string("no serial") : device.facts.serial) + ", " +
                         std::to_string(device.facts.channels) + " channel(s)");
    }
    Wake();
}

void Server::ListenDevice(const std::string& address, uint16_t port, const std::string& what) {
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
        std::lock_guard<std::mutex> lock(m_mutex);
        Listener listener;
        listener.fd = fd;
        listener.device = key;
        m_listeners.push_back(listener);
        Watch(fd, kListenerTag | (m_listeners.size() - 1), false, EPOLL_CTL_ADD);
    }
    Say("device %s up (%s)", Endpoint(address, port).c_str(), what.c_str());
}

size_t Server::Listening() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listening.size();
}

void Server::Wake() {
    const char byte = 1;
    if (m_wake[1] >= 0 && write(m_wake[1], &byte, 1) < 0) return;  // a full pipe wakes it as well
}

void Server::Stop() {
    // Only write(2): this runs in a signal handler.
    const char byte = 0;
    if (m_wake[1] >= 0 && write(m_wake[1], &byte, 1) < 0) return;
}

void Server::Accept(const Listener& listener) {
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
                Say("cannot accept on %s: %s", Endpoint(listener.device.first, listener.device.second).c_str(),
                    std::strerror(errno));
            }
            return;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char text[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        auto peer = std::make_shared<Peer>();
        peer->fd = fd;
        peer->control = listener.control;
        peer->device = listener.device;
        peer->name = Endpoint(text, ntohs(from.sin_port));
        peer->id = ++m_nextPeer;
        if (!Watch(fd, peer->id, false, EPOLL_CTL_ADD)) {
            close(fd);
            continue;
        }
        m_peers[peer->id] = peer;
    }
}

void Server::Queue(Peer& peer, FrameKind kind, uint32_t id, const std::vector<uint8_t>& body) {
    if (peer.dead) return;
    m_dirty.insert(peer.id);
    if (!trsdk::net::EncodeFrame(kind, id, body, &peer.out)) {
        peer.fault = "an answer too large for a frame";
        peer.dead = true;
    } else if (peer.out.size() - peer.outPos > kMaxQueuedBytes) {
        peer.fault = "the client does not read";
        peer.dead = true;
    }
}

void Server::Read(uint64_t id, Peer& peer, std::vector<Incoming>* incoming) {
    uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t n = recv(peer.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            peer.decoder.Feed(buffer, static_cast<size_t>(n));
            Frame frame;
            while (peer.decoder.Next(&frame) == FrameDecoder::Result::kFrame) {
                if (!trsdk::net::BodyValid(frame) || frame.kind == FrameKind::kAnswer ||
                    frame.kind == FrameKind::kAlarm || frame.kind == FrameKind::kDropped ||
                    frame.kind == FrameKind::kMedia) {
                    peer.fault = "a malformed frame";
                    peer.dead = true;
                    return;
                }
                if (frame.kind == FrameKind::kPing) {
                    Queue(peer, FrameKind::kPong, frame.id, {});
                } else if (frame.kind == FrameKind::kRequest) {
                    incoming->push_back(Incoming{id, std::move(frame)});
                }
            }
            if (peer.decoder.Malformed()) {
                peer.fault = "a malformed frame";
                peer.dead = true;
                return;
            }
            if (static_cast<size_t>(n) < sizeof buffer) return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n < 0) peer.fault = std::strerror(errno);
        peer.dead = true;  // closed by the client
        return;
    }
}

void Server::Write(Peer& peer) {
    while (peer.outPos < peer.out.size()) {
        const ssize_t n = send(peer.fd, peer.out.data() + peer.outPos, peer.out.size() - peer.outPos, MSG_NOSIGNAL);
        if (n > 0) {
            peer.outPos += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        peer.fault = n < 0 ? std::strerror(errno) : "the link broke";
        peer.dead = true;
        return;
    }
    peer.out.clear();
    peer.outPos = 0;
    if (peer.closeWhenSent) peer.dead = true;
}

LinkReply Server::ServeControl(const LinkRequest& request) {
    trsdk::sim::Fleet& fleet = trsdk::sim::Fleet::Instance();
    if (request.operation == "TRSIM_Reset") {
        fleet.Reset();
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
        AddDevices(devices);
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
        inner.session = 0;
        LinkReply reply;
        reply.payload = trsdk::net::EncodeReplies(fleet.Broadcast(inner));
        return reply;
    }
    if (request.operation == "TRSIM_MoveDevice") {
        LinkReply reply;
        reply.detail = fleet.Move(request.address, request.port, request.name);
        if (reply.detail == 0) {
            ListenDevice(request.name, request.port, "moved from " + request.address);
            Wake();
        }
        return reply;
    }
    if (request.operation == "TRSIM_SessionCount") {
        LinkReply reply;
        reply.detail = static_cast<int32_t>(fleet.SessionCount());
        return reply;
    }
    if (request.operation == "TRSIM_HasDevice") {
        return Error(fleet.HasDevice(request.address, request.port) ? TR_NOERROR : TR_ERR_CONNECT);
    }
    // The link's own calls need a login's connection.
    if (trsdk::net::IsLinkCall(request)) return Error(TR_ERR_PARAM);
    LinkRequest control = request;
    control.session = 0;
    return trsdk::net::LocalLink().Request(control);
}

LinkReply Server::ServeDevice(uint64_t peerId, LinkRequest request) {
    const bool login = request.operation == trsdk::net::kLoginCall;
    const bool logout = request.operation == trsdk::net::kLogoutCall;
    const uint64_t clientSession = request.session;
    DeviceKey device;
    std::string codeset;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto peer = m_peers.find(peerId);
        if (peer == m_peers.end() || peer->second->dead) return Error(TR_ERR_NETWORK);
        device = peer->second->device;
        if (login) peer->second->codeset = trsdk::net::LoginCodeset(request);
        codeset = peer->second->codeset;
        const auto known = peer->second->sessions.find(clientSession);
        if (login) {
            if (clientSession == 0 || known != peer->second->sessions.end()) return Error(TR_ERR_PARAM);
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
    if (request.operation == trsdk::net::kStartLiveCall || request.operation == trsdk::net::kStopLiveCall ||
        request.operation == trsdk::net::kKeyFrameCall || request.operation == trsdk::net::kStartPlaybackCall ||
        request.operation == trsdk::net::kPausePlaybackCall || request.operation == trsdk::net::kPlaybackSpeedCall) {
        return ServeLive(peerId, request);
    }
    LinkReply reply = trsdk::net::ServeCall(trsdk::net::LocalLink(), request);
    bool orphan = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto peer = m_peers.find(peerId);
        const bool alive = peer != m_peers.end() && !peer->second->dead;
        if (login && reply.error == TR_NOERROR) {
            if (alive) {
                peer->second->sessions[clientSession] = fleetSession;
                m_routes[fleetSession] = Route{peerId, clientSession};
            } else {
                orphan = true;  // the client left while its login was answered
            }
        } else if (logout && alive) {
            peer->second->sessions.erase(clientSession);
            m_routes.erase(fleetSession);
        }
    }
    if (orphan) trsdk::net::LocalLink().Logout(fleetSession);
    return reply;
}

LinkReply Server::ServeLive(uint64_t peerId, const LinkRequest& request) {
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
    if (operation == trsdk::net::kStopLiveCall) {
        m_pacer->Stop(peerId, stream);
        return Error(TR_NOERROR);
    }
    if (operation == trsdk::net::kPausePlaybackCall) {
        return Error(m_pacer->Pause(peerId, stream, request.type != 0) ? TR_NOERROR : TR_ERR_INVALID_HANDLE);
    }
    if (operation == trsdk::net::kPlaybackSpeedCall) {
        double speed = 0;
        std::memcpy(&speed, &speedBits, sizeof speed);
        return Error(m_pacer->Speed(peerId, stream, speed) ? TR_NOERROR : TR_ERR_PARAM);
    }
    trsdk::MediaProfile profile;
    const uint32_t error = trsdk::net::LocalLink().OpenMedia(request.session, request.channel, &profile);
    if (error != TR_NOERROR) return Error(error);
    if (operation == trsdk::net::kKeyFrameCall) {
        m_pacer->KeyFrame(peerId, request.channel);
        return Error(TR_NOERROR);
    }
    if (operation == trsdk::net::kStartPlaybackCall) {
        if (end <= start) return Error(TR_ERR_PARAM);
        const uint64_t frames = static_cast<uint64_t>(end - start) * static_cast<uint64_t>(profile.fps);
        m_pacer->StartPlayback(peerId, stream, request.channel, profile.fps, profile.bitrateKbps, frames,
                               trsdk::net::kPlaybackEnd);
        return Error(TR_NOERROR);
    }
    // A sub-stream carries a quarter of the main stream's bit rate.
    const int bitrate = request.type == 2 ? profile.bitrateKbps : std::max(16, profile.bitrateKbps / 4);
    m_pacer->Start(peerId, stream, request.channel, profile.fps, bitrate,
                   request.type == 2 ? StreamKind::kMain : StreamKind::kSub);
    return Error(TR_NOERROR);
}

void Server::Serve(const Incoming& incoming) {
    LinkRequest request;
    if (!trsdk::net::DecodeRequest(incoming.frame.body, &request)) return;  // checked when read
    bool control = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto peer = m_peers.find(incoming.peer);
        if (peer == m_peers.end() || peer->second->dead) return;
        control = peer->second->control;
        ++peer->second->serving;
    }
    LinkReply reply;
    try {
        reply = control ? ServeControl(request) : ServeDevice(incoming.peer, std::move(request));
    } catch (const std::exception& e) {
        Say("request failed: %s", e.what());
        reply = Error(TR_ERR_SYSTEM);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto peer = m_peers.find(incoming.peer);
        if (peer == m_peers.end()) return;
        Peer& p = *peer->second;
        Queue(p, FrameKind::kAnswer, incoming.frame.id, trsdk::net::EncodeReply(reply));
        if (--p.serving == 0 && !p.droppedLater.empty()) {
            std::vector<uint64_t> dropped;
            dropped.swap(p.droppedLater);
            ReportDropped(p, dropped);
        }
    }
    Wake();
}

void Server::ReportDropped(Peer& peer, const std::vector<uint64_t>& clientSessions) {
    for (uint64_t session : clientSessions) {
        Queue(peer, FrameKind::kDropped, 0, trsdk::net::EncodeDropped(session));
    }
    // The link breaks once the report is out, as a real one does.
    if (peer.sessions.empty()) peer.closeWhenSent = true;
    m_dirty.insert(peer.id);
}

void Server::OnSessionsDropped(const std::vector<trsdk::DroppedSession>& sessions) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const trsdk::DroppedSession& dropped : sessions) {
            const auto route = m_routes.find(dropped.session);
            if (route == m_routes.end()) continue;
            const auto peer = m_peers.find(route->second.peer);
            if (peer != m_peers.end()) {
                peer->second->sessions.erase(route->second.clientSession);
                if (peer->second->serving > 0) {
                    peer->second->droppedLater.push_back(route->second.clientSession);
                } else {
                    ReportDropped(*peer->second, {route->second.clientSession});
                }
            }
            m_routes.erase(route);
        }
    }
    Wake();
}

int Server::OnAlarm(const std::vector<uint64_t>& sessions, const std::string& address, int port, uint32_t command,
                    const std::vector<uint8_t>& buffer) {
    int reached = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (uint64_t session : sessions) {
            const auto route = m_routes.find(session);
            if (route == m_routes.end()) continue;
            const auto peer = m_peers.find(route->second.peer);
            if (peer == m_peers.end() || peer->second->dead) continue;
            trsdk::net::AlarmReport alarm;
            alarm.session = route->second.clientSession;
            alarm.address = address;
            alarm.port = port;
            alarm.command = command;
            alarm.buffer = buffer;
            Queue(*peer->second, FrameKind::kAlarm, 0, trsdk::net::EncodeAlarm(alarm));
            if (!peer->second->dead) ++reached;
        }
    }
    Wake();
    return reached;
}

void Server::Run() {
    constexpr int kEvents = 256;
    epoll_event ready[kEvents];
    std::vector<uint64_t> touched;
    for (;;) {
        const int n = epoll_wait(m_epoll, ready, kEvents, 1000);
        if (n < 0 && errno != EINTR) {
            Say("epoll failed: %s", std::strerror(errno));
            return;
        }
        std::vector<Incoming> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            touched.clear();
            for (int i = 0; i < n; ++i) {
                const uint64_t tag = ready[i].data.u64;
                if (tag == kWakeTag) {
                    char drain[256];
                    ssize_t got = 0;
                    while ((got = read(m_wake[0], drain, sizeof drain)) > 0) {
                        for (ssize_t k = 0; k < got; ++k) {
                            if (drain[k] == 0) return;  // Stop
                        }
                    }
                    continue;
                }
                if (tag & kListenerTag) {
                    const size_t index = static_cast<size_t>(tag & ~kListenerTag);
                    if (index < m_listeners.size()) Accept(m_listeners[index]);
                    continue;
                }
                const auto peer = m_peers.find(tag);
                if (peer == m_peers.end()) continue;
                if (!peer->second->dead && (ready[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                    Read(tag, *peer->second, &incoming);
                }
                if (ready[i].events & EPOLLOUT) m_dirty.insert(tag);
                touched.push_back(tag);
            }
        }
        for (const Incoming& frame : incoming) Serve(frame);
        std::vector<uint64_t> forgotten;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (uint64_t id : m_dirty) touched.push_back(id);
            m_dirty.clear();
            for (uint64_t id : touched) {
                const auto it = m_peers.find(id);
                if (it == m_peers.end()) continue;
                Peer& peer = *it->second;
                if (!peer.dead) Write(peer);
                if (!peer.dead) {
                    const bool wantsOut = peer.outPos < peer.out.size();
                    if (wantsOut != peer.pollsOut) {
                        Watch(peer.fd, peer.id, wantsOut, EPOLL_CTL_MOD);
                        peer.pollsOut = wantsOut;
                    }
                    continue;
                }
                if (!peer.fault.empty()) {
                    Say("link from %s to %s closed: %s", peer.name.c_str(),
                        Endpoint(peer.device.first, peer.device.second).c_str(), peer.fault.c_str());
                }
                for (const auto& session : peer.sessions) {
                    forgotten.push_back(session.second);
                    m_routes.erase(session.second);
                }
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, peer.fd, nullptr);
                close(peer.fd);
                m_pacer->DropPeer(id);
                m_peers.erase(it);
            }
        }
        // The logins of a client that went away end with its connection.
        for (uint64_t session : forgotten) trsdk::net::LocalLink().Logout(session);
    }
}

void Server::CloseAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Listener& listener : m_listeners) close(listener.fd);
    m_listeners.clear();
    for (auto& entry : m_peers) close(entry.second->fd);
    m_peers.clear();
    m_routes.clear();
}

}  // namespace devsim

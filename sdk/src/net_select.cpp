// The link the client uses, chosen at run time: the in-process devices or
// devsim over TCP.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "net_calls.h"
#include "net_frame.h"
#include "net_link.h"
#include "net_tcp.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace net {
namespace {

// Routes the client's device calls to the in-process devices or to one TCP link, whichever
// m_remote names at the moment of the call. SharedDeviceLink hands out the one SelectedLink, whose
// overrides forward through Current; the stream functions below fetch the same pointer through
// Remote, and those that start, pause or change a stream answer TR_ERR_NOT_SUPPORTED without it.
// The first use reads the environment, and SelectLink can replace that choice later. Switches take
// turns under a mutex while calls read the atomic pointer without it, so a replaced link is
// stopped and kept, not freed.
class SelectedLink final : public DeviceLink {
public:
    SelectedLink() {
        // The environment's choice, made at the SDK's first use (TR_Init or
        // a control call, whichever comes first).
        const char* text = std::getenv("TRSIM_DEVSIM");
        if (text == nullptr || *text == '\0') return;
        std::string address;
        uint16_t port = 0;
        std::string reason;
        if (!ParseEndpoint(text, &address, &port)) {
            std::fprintf(stderr, "trsim: TRSIM_DEVSIM=%s is not ADDRESS:PORT; devices stay in process\n", text);
            return;
        }
        // Connected when first used: devsim may come up after this process.
        TcpLink* remote = StartTcpLink(address, port, false, &reason);
        // Null means the link itself could not be started. With mustConnect false, a peer that
        // does not answer still yields a link, whose later control calls try to connect again.
        if (remote == nullptr) {
            std::fprintf(stderr, "trsim: TRSIM_DEVSIM=%s: %s; devices stay in process\n", text, reason.c_str());
            return;
        }
        m_remote.store(remote);
    }

    // Returns 0 after a switch and -1 when the new link fails, with the one in use left as it was.
    // An empty controlAddress goes back to the in-process devices.
    int Select(const std::string& controlAddress, std::string* reason) {
        std::lock_guard<std::mutex> lock(m_selectMutex);
        TcpLink* remote = nullptr;
        if (!controlAddress.empty()) {
            std::string address;
            uint16_t port = 0;
            if (!ParseEndpoint(controlAddress, &address, &port)) {
                *reason = "not ADDRESS:PORT: " + controlAddress;
                return -1;
            }
            remote = StartTcpLink(address, port, true, reason);
            if (remote == nullptr) return -1;
            // Set before the link is published below, so that the first login made through it
            // already has a receiver for its reports.
            remote->SetEvents(m_events.load());
        }
        // The exchange comes before Stop, so calls made while the old link winds down, even from
        // its drop reports, already reach the new choice. Stop runs on this thread with
        // m_selectMutex held.
        TcpLink* previous = m_remote.exchange(remote);
        if (previous != nullptr) {
            previous->Stop();
            // Kept, never deleted: a thread of the application may still be inside it.
            m_retired.push_back(previous);
        }
        return 0;
    }

    // A snapshot that a switch can outdate at once. Callers read it a single time and use that
    // pointer for both the null check and the call, because a second read could give null. A
    // stopped link still answers requests, with TR_ERR_NETWORK.
    TcpLink* Remote() const { return m_remote.load(); }

    void SetEvents(LinkEvents* events) override {
        // Remembered here as well, so that a link chosen later by Select gets the same receiver.
        m_events.store(events);
        LocalLink().SetEvents(events);
        if (TcpLink* remote = m_remote.load()) remote->SetEvents(events);
    }
    LoginReply Login(const LoginRequest& request) override { return Current().Login(request); }
    uint32_t Logout(uint64_t session) override { return Current().Logout(session); }
    uint32_t Reboot(uint64_t session) override { return Current().Reboot(session); }
    uint32_t OpenMedia(uint64_t session, int channel, MediaProfile* profile) override {
        return Current().OpenMedia(session, channel, profile);
    }
    uint32_t FindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end,
                         std::vector<RecordFile>* files) override {
        return Current().FindRecords(session, channel, type, start, end, files);
    }
    uint32_t Snapshot(uint64_t session, int channel, int quality, int imageSize,
                      std::vector<uint8_t>* jpeg) override {
        return Current().Snapshot(session, channel, quality, imageSize, jpeg);
    }
    uint32_t Listen(uint64_t session, bool start, bool extended) override {
        return Current().Listen(session, start, extended);
    }
    uint32_t SetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs) override {
        return Current().SetAlarmOutputs(session, outputs);
    }
    uint32_t GetAlarmOutputs(uint64_t session, std::vector<uint16_t>* states) override {
        return Current().GetAlarmOutputs(session, states);
    }
    LinkReply Request(const LinkRequest& request) override { return Current().Request(request); }
    std::vector<LinkReply> Broadcast(const LinkRequest& request) override { return Current().Broadcast(request); }

private:
    // Decides anew for each call, so a session is not tied to the link that opened it. After a
    // switch its number goes to the new link, and a TCP link answers requests for a session it
    // does not hold with TR_ERR_NETWORK.
    DeviceLink& Current() {
        TcpLink* remote = m_remote.load();
        return remote != nullptr ? static_cast<DeviceLink&>(*remote) : LocalLink();
    }

    std::mutex m_selectMutex;  // one switch at a time
    std::atomic<TcpLink*> m_remote{nullptr};
    std::atomic<LinkEvents*> m_events{nullptr};
    std::vector<TcpLink*> m_retired;  // guarded by m_selectMutex
};

SelectedLink& Selected() {
    // Allocated once and not destroyed, so threads still running at process exit find it intact.
    // The language makes concurrent first callers wait until the constructor has finished.
    static SelectedLink* link = new SelectedLink();
    return *link;
}

}  // namespace

int SelectLink(const std::string& controlAddress, std::string* reason) {
    return Selected().Select(controlAddress, reason);
}

bool Remote() { return Selected().Remote() != nullptr; }

// False means there is no remote link and *reply is untouched. True says only that the request was
// handed on; a failure is then in reply->error.
bool ForwardControl(const LinkRequest& request, LinkReply* reply) {
    TcpLink* remote = Selected().Remote();
    if (remote == nullptr) return false;
    *reply = remote->Control(request);
    return true;
}

bool HasDevice(const std::string& address, int port) {
    TcpLink* remote = Selected().Remote();
    if (remote == nullptr) return sim::Fleet::Instance().HasDevice(address, port);
    // Checked before the cast to 16 bits, which would otherwise fold 103313 into 37777 and ask
    // about another port.
    if (port <= 0 || port > 65535) return false;
    LinkRequest request;
    request.operation = "TRSIM_HasDevice";
    request.address = address;
    request.port = static_cast<uint16_t>(port);
    return remote->Control(request).error == TR_NOERROR;
}

bool RemoteMedia() { return Selected().Remote() != nullptr; }

uint32_t StartRemoteLive(uint64_t session, int channel, int rType, uint64_t stream,
                         const std::shared_ptr<MediaSink>& sink) {
    TcpLink* remote = Selected().Remote();
    if (remote == nullptr) return TR_ERR_NOT_SUPPORTED;
    LinkRequest request = MakeStreamCall(kStartLiveCall, session, channel, stream);
    request.type = rType;
    return remote->StartMedia(request, stream, sink);
}

uint32_t StartRemotePlayback(uint64_t session, int channel, int64_t start, int64_t end, uint64_t stream,
                             const std::shared_ptr<MediaSink>& sink) {
    TcpLink* remote = Selected().Remote();
    if (remote == nullptr) return TR_ERR_NOT_SUPPORTED;
    LinkRequest request = MakeStreamCall(kStartPlaybackCall, session, channel, stream);
    Writer w;
    w.I64(start);
    w.I64(end);
    // Appended behind what MakeStreamCall already put in the payload; start comes before end, and
    // the reader has to take them in that order.
    request.payload.insert(request.payload.end(), w.out().begin(), w.out().end());
    return remote->StartMedia(request, stream, sink);
}

uint32_t PauseRemotePlayback(uint64_t session, uint64_t stream, bool paused) {
    TcpLink* remote = Selected().Remote();
    if (remote == nullptr) return TR_ERR_NOT_SUPPORTED;
    LinkRequest request = MakeStreamCall(kPausePlaybackCall, session, -1, stream);
    // The wanted state travels in the type field, so repeating a call asks for the same state
    // again instead of toggling it.
    request.type = paused ? 1 : 0;
    return remote->Request(request).error;
}

uint32_t SetRemotePlaybackSpeed(uint64_t session, uint64_t stream, double speed) {
    TcpLink* remote = Selected().Remote();
    if (remote == nullptr) return TR_ERR_NOT_SUPPORTED;
    LinkRequest request = MakeStreamCall(kPlaybackSpeedCall, session, -1, stream);
    uint64_t bits = 0;
    // The double's bit pattern is sent as an integer, so no precision is lost: with IEEE doubles
    // 1.0 travels as 0x3FF0000000000000. Copying with memcpy keeps within the aliasing rules.
    std::memcpy(&bits, &speed, sizeof bits);
    Writer w;
    w.U64(bits);
    request.payload.insert(request.payload.end(), w.out().begin(), w.out().end());
    return remote->Request(request).error;
}

void StopRemoteStream(uint64_t session, uint64_t stream) {
    if (TcpLink* remote = Selected().Remote()) remote->StopMedia(session, stream);
}

uint32_t RemoteKeyFrame(uint64_t session, int channel) {
    TcpLink* remote = Selected().Remote();
    if (remote == nullptr) return TR_ERR_NOT_SUPPORTED;
    LinkRequest request;
    request.operation = kKeyFrameCall;
    request.session = session;
    request.channel = channel;
    return remote->Request(request).error;
}

int FlushReports(int timeoutMs) {
    TcpLink* remote = Selected().Remote();
    return remote == nullptr ? 0 : remote->Flush(timeoutMs);
}

// Accepts four decimal parts and a port, not host names. The outputs are written only after every
// check has passed, so a false return leaves them as they were.
bool ParseEndpoint(const std::string& text, std::string* address, uint16_t* port) {
    const size_t colon = text.rfind(':');
    // Bounds the port to one to five digits, which also keeps number from overflowing. With a
    // 9-character host the colon is at 9, so a text of 11 to 15 characters passes and one of 16
    // fails because 9 + 6 < 16.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() || colon + 6 < text.size()) return false;
    const std::string host = text.substr(0, colon);
    unsigned long number = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + static_cast<unsigned long>(text[i] - '0');
    }
    if (number == 0 || number > 65535) return false;
    // Four decimal parts of 0..255.
    int parts = 0;
    size_t i = 0;
    // The bound includes host.size() so that a host ending in a dot gets one more round, finds no
    // digits there and is refused. The normal way out is the break after the last part.
    while (i <= host.size()) {
        size_t digits = 0;
        unsigned value = 0;
        // Stops after a fourth digit, enough to refuse the part below without letting value
        // overflow on a long run of digits.
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && digits < 4) {
            value = value * 10 + static_cast<unsigned>(host[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == host.size()) break;
        if (host[i] != '.') return false;
        ++i;
    }
    if (parts != 4) return false;
    *address = host;
    *port = static_cast<uint16_t>(number);
    return true;
}

}  // namespace net

// The reference may be kept across switches, since the object stays the same and picks its target
// on each call.
DeviceLink& SharedDeviceLink() { return net::Selected(); }

}  // namespace trsdk

// The SDK's choice of link at run time: the in-process simulated fleet (the
// default) or vexio-devsim over TCP (TRSIM_Connect, or TRSIM_DEVSIM at the
// first use of the SDK).
//
// Over TCP every login has a connection of its own to the device's address
// and port; control requests (session 0) travel on one connection to
// devsim's control port. A few I/O threads (as many as the machine's cores
// warrant, at most eight) share the logins' connections, one more serves the
// control connection; they send keep-alives, notice a dead or silent peer
// and report the logins it had as dropped through the link events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link.h"

namespace trsdk {
namespace net {

// Switch to devsim at "ADDRESS:PORT" (its control port answering now), or
// back to the in-process devices for an empty address. Logins held on the
// link left behind are reported as dropped. 0, or -1 with the reason.
int SelectLink(const std::string& controlAddress, std::string* reason);

// True while devsim is the link.
bool Remote();

// A control request to devsim: false when the in-process devices are the
// link (nothing was sent); else true with devsim's answer or the link-down
// error in *reply.
bool ForwardControl(const LinkRequest& request, LinkReply* reply);

// Whether the selected link's devices include address:port.
bool HasDevice(const std::string& address, int port);

// Wait until every report devsim sent on the logins' connections before the
// call has been handed to the link events. 0, or -1 on time-out. 0 at once
// with the in-process devices.
int FlushReports(int timeoutMs);

// ---- streams made on the device side (devsim) ----
// A packet where the link received it: `owner` keeps those bytes as long as
// it is held, so that the packet reaches the application without a copy.
struct MediaBytes {
    std::shared_ptr<const void> owner;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Where a device-side stream's packets go, on one of the link's I/O
// threads: the sink only takes them over; it must not call into the link.
class MediaSink {
public:
    virtual ~MediaSink() = default;
    virtual void OnMedia(uint32_t dataType, const MediaBytes& packet) = 0;
};

// Whether live streams and playbacks come from the device (devsim is the link).
bool RemoteMedia();
// Ask the login's device for a live stream of the channel (counted from 0),
// main stream for rType 2, else a sub-stream, under the client's stream id.
// 0 or the SDK error number.
uint32_t StartRemoteLive(uint64_t session, int channel, int rType, uint64_t stream,
                         const std::shared_ptr<MediaSink>& sink);
// A playback of the channel's recordings over [start, end) (device local
// seconds); the end of the span arrives as a packet of kPlaybackEnd.
uint32_t StartRemotePlayback(uint64_t session, int channel, int64_t start, int64_t end, uint64_t stream,
                             const std::shared_ptr<MediaSink>& sink);
constexpr uint32_t kPlaybackEnd = 0xFFFFFFFFu;
uint32_t PauseRemotePlayback(uint64_t session, uint64_t stream, bool paused);
uint32_t SetRemotePlaybackSpeed(uint64_t session, uint64_t stream, double speed);
// The device stops sending (a live stream or a playback); a packet already
// on its way may still reach the sink, which drops what arrives after its
// stream stopped.
void StopRemoteStream(uint64_t session, uint64_t stream);
// The next packet of the channel's device-side live streams is a key frame.
uint32_t RemoteKeyFrame(uint64_t session, int channel);

// "ADDRESS:PORT" with a dotted IPv4 address and a port 1..65535.
bool ParseEndpoint(const std::string& text, std::string* address, uint16_t* port);

// The in-process devices, whichever link is selected (devsim serves its
// fleet through this one).
DeviceLink& LocalLink();

}  // namespace net
}  // namespace trsdk

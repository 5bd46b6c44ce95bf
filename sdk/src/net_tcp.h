// The TCP side of the devsim link (net_tcp.cpp, on the sockets of
// net_tcp_socket.h: epoll on Linux, WSAPoll on Windows).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link.h"
#include "net_link.h"

namespace trsdk {
namespace net {

class TcpLink : public DeviceLink {
public:
    // A control request on the control connection (connected again when it
    // was lost); TR_ERR_NETWORK when devsim cannot be reached.
    virtual LinkReply Control(const LinkRequest& request) = 0;
    // See FlushReports (net_link.h).
    virtual int Flush(int timeoutMs) = 0;
    // End the I/O thread and close every connection; requests waiting fail
    // with TR_ERR_NETWORK and logins still held are reported as dropped.
    // The object stays valid (calls fail from then on).
    virtual void Stop() = 0;
    // Device-side streams (net_link.h): the request that starts one on the
    // login's connection, with the sink its packets go to from then on.
    virtual uint32_t StartMedia(const LinkRequest& request, uint64_t stream, const std::shared_ptr<MediaSink>& sink) = 0;
    virtual void StopMedia(uint64_t session, uint64_t stream) = 0;
};

// Keep-alive timing: a ping after intervalMs without traffic sent, a peer
// silent for 3 x intervalMs is dead. TRSIM_KEEPALIVE_MS (20..60000) sets
// the interval; 1000 without it.
int KeepAliveIntervalMs();

// A link to devsim's control port at address:port. With `mustConnect` null
// (and the reason) when the control port does not answer now; else a link
// that connects when first used. Null with the reason when the link cannot
// start (no socket library, no I/O thread).
TcpLink* StartTcpLink(const std::string& address, uint16_t port, bool mustConnect, std::string* reason);

}  // namespace net
}  // namespace trsdk

// Generic requests from the client to the devices.
#include <cinttypes>

#include "client.h"
#include "client_log.h"

namespace trsdk {

LinkRequest MakeRequest(const char* operation, int32_t type, int32_t channel, int waitMs) {
    LinkRequest request;
    request.operation = operation;
    request.type = type;
    request.channel = channel;
    request.waitMs = waitMs;
    return request;
}

// The form for device-wide requests: channel -1 stands for no particular channel.
LinkRequest MakeRequest(const char* operation, int32_t type, int waitMs) {
    return MakeRequest(operation, type, -1, waitMs);
}

// Takes the request by value because it fills in the session. The lock covers the login check only
// and is released before the link is used, so a slow device does not hold up other users of the
// mutex. A login that ends in between is answered by the device side with TR_ERR_INVALID_HANDLE.
LinkReply Client::Call(TR_HANDLE handle, LinkRequest request) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t error = CheckLogin(handle, request.operation.c_str());
        if (error != TR_NOERROR) {
            LinkReply reply;
            reply.error = error;
            return reply;
        }
    }
    request.session = static_cast<uint64_t>(handle);
    LinkReply reply = m_link.Request(request);
    SdkLog::Instance().Write("%s %" PRId64 " type %d channel %d%s%s: 0x%08x", request.operation.c_str(), handle,
                             request.type, request.channel, request.name.empty() ? "" : " ", request.name.c_str(),
                             reply.error);
    return reply;
}

LinkReply Client::Control(const LinkRequest& request) {
    LinkRequest control = request;
    // Session 0 marks a control request, which needs no login and is not checked for one.
    control.session = 0;
    return m_link.Request(control);
}

}  // namespace trsdk

// Generic requests from the client to the devices.
#include <cinttypes>

#include "client.h"
#include "client_log.h"

namespace trsdk {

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
    control.session = 0;
    return m_link.Request(control);
}

}  // namespace trsdk

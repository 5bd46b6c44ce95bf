// TRSIM_PushAlarm: a device sends an alarm message to its listening logins.
#include <vector>

#include "net_link.h"
#include "sim_fleet.h"
#include "trsim.h"

TR_API int TR_CALL TRSIM_PushAlarm(const char* address, int port, unsigned int command, const void* buffer,
                                   unsigned int length) {
    if (address == nullptr || (buffer == nullptr && length != 0)) return -1;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const std::vector<uint8_t> message(bytes, bytes + length);
    trsdk::LinkRequest forward;
    forward.operation = "TRSIM_PushAlarm";
    forward.address = address;
    forward.port = static_cast<uint16_t>(port);
    forward.type = static_cast<int32_t>(command);
    forward.payload = message;
    trsdk::LinkReply reply;
    if (port > 0 && port <= 65535 && trsdk::net::ForwardControl(forward, &reply)) {
        return reply.error == 0 ? reply.detail : -1;
    }
    return trsdk::sim::Fleet::Instance().PushAlarm(address, port, command, message);
}

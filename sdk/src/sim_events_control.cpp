// TRSIM_PushAlarm and TRSIM_PushAlarms: a device sends alarm messages to its
// listening logins.
#include <cstdio>
#include <vector>

#include "net_link.h"
#include "sim_alarm_batch.h"
#include "sim_fleet.h"
#include "trsim.h"

TR_API int TR_CALL TRSIM_PushAlarm(const char* address, int port, unsigned int command, const void* buffer,
                                   unsigned int length) {
    // A message without content may come with a null buffer; a null buffer with a length is
    // refused before the bytes are copied.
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
    // The port is tested before forwarding because the field above holds it cut to 16 bits, where
    // 65537 would be 1. A port out of range goes to the local fleet as the full int, which answers
    // 0.
    if (port > 0 && port <= 65535 && trsdk::net::ForwardControl(forward, &reply)) {
        // The detail field carries the number that the local PushAlarm would return.
        return reply.error == 0 ? reply.detail : -1;
    }
    return trsdk::sim::Fleet::Instance().PushAlarm(address, port, command, message);
}

TR_API int TR_CALL TRSIM_PushAlarms(const TRSIM_ALARM* alarms, int count) {
    std::vector<trsdk::sim::AlarmPush> pushes;
    if (!trsdk::sim::ReadAlarmRecords(alarms, count, &pushes)) {
        std::fprintf(stderr, "trsim: TRSIM_PushAlarms: batch of %d alarm(s) refused\n", count);
        return -1;
    }
    // An empty batch is a success that reaches nobody, settled without forwarding.
    if (pushes.empty()) return 0;
    // Address and port stay unset in this request, since the encoded alarms carry their own and
    // one batch may cover several devices.
    trsdk::LinkRequest forward;
    forward.operation = trsdk::sim::kPushAlarmsCall;
    forward.payload = trsdk::sim::EncodeAlarmBatch(pushes);
    trsdk::LinkReply reply;
    if (trsdk::net::ForwardControl(forward, &reply)) {
        if (reply.error == TR_ERR_NETWORK) std::fprintf(stderr, "trsim: TRSIM_PushAlarms: devsim cannot be reached\n");
        return reply.error == 0 ? reply.detail : -1;
    }
    return trsdk::sim::Fleet::Instance().PushAlarms(pushes);
}

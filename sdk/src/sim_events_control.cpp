// TRSIM_PushAlarm: a device sends an alarm message to its listening logins.
#include <vector>

#include "sim_fleet.h"
#include "trsim.h"

TR_API int TR_CALL TRSIM_PushAlarm(const char* address, int port, unsigned int command, const void* buffer,
                                   unsigned int length) {
    if (address == nullptr || (buffer == nullptr && length != 0)) return -1;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const std::vector<uint8_t> message(bytes, bytes + length);
    return trsdk::sim::Fleet::Instance().PushAlarm(address, port, command, message);
}

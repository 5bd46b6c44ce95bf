// Alarm messages pushed in batches (TRSIM_PushAlarms): the records of the
// control API read into pushes, and the batch as the payload of one control
// request to devsim ("TRSIM_PushAlarms").
//
// The payload: a 32-bit count, then per alarm the address (text), the port
// (16 bits), the command (32 bits) and the buffer (byte string), in the
// framed protocol's encoding (net_frame.h). A batch that does not decode
// exactly, or whose count, address, port or buffer is out of bounds, is
// refused as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trsim.h"

namespace trsdk {
namespace sim {

struct AlarmPush {
    std::string address;
    uint16_t port = 0;
    uint32_t command = 0;
    std::vector<uint8_t> buffer;
};

constexpr const char* kPushAlarmsCall = "TRSIM_PushAlarms";

// The caller's records as pushes; false for a batch TRSIM_PushAlarms refuses.
bool ReadAlarmRecords(const TRSIM_ALARM* alarms, int count, std::vector<AlarmPush>* pushes);

std::vector<uint8_t> EncodeAlarmBatch(const std::vector<AlarmPush>& pushes);
// False (and *pushes left empty) for a payload that is no valid batch.
bool DecodeAlarmBatch(const std::vector<uint8_t>& payload, std::vector<AlarmPush>* pushes);

}  // namespace sim
}  // namespace trsdk

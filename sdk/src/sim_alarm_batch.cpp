/*
 * Turns alarm records into AlarmPush lists, and those lists into a payload and back. Both readers
 * fill a local list, hold each entry to the same bounds, and swap it into the caller's list only
 * at the end, so a refused batch leaves that list empty.
 */
#include "sim_alarm_batch.h"

#include <cstring>

#include "net_frame.h"

namespace trsdk {
namespace sim {
namespace {

// Bytes of the shortest alarm on the wire: empty address and buffer.
constexpr size_t kLeastAlarmBytes = 4 + 2 + 4 + 4;
// One byte of the field is kept for the terminating zero.
constexpr size_t kMaxAddressBytes = sizeof(TRSIM_ALARM::szAddress) - 1;

// An empty address passes, port 0 does not. A zero byte inside an address, possible in a payload,
// would cut it short as a C string.
bool InBounds(const AlarmPush& push) {
    return push.port != 0 && push.address.size() <= kMaxAddressBytes &&
           push.address.find('\0') == std::string::npos && push.buffer.size() <= TRSIM_ALARM_BYTES;
}

}  // namespace

bool ReadAlarmRecords(const TRSIM_ALARM* alarms, int count, std::vector<AlarmPush>* pushes) {
    pushes->clear();
    // Null with a count of 0 is a valid, empty batch.
    if (count < 0 || count > TRSIM_MAX_PUSHED_ALARMS || (alarms == nullptr && count > 0)) return false;
    std::vector<AlarmPush> read(static_cast<size_t>(count));
    for (size_t i = 0; i < read.size(); ++i) {
        const TRSIM_ALARM& record = alarms[i];
        const void* end = std::memchr(record.szAddress, '\0', sizeof record.szAddress);
        // Both checks come before the copies below, which would otherwise read past the record's
        // arrays.
        if (end == nullptr || record.wLength > TRSIM_ALARM_BYTES) return false;
        AlarmPush& push = read[i];
        push.address.assign(record.szAddress, static_cast<const char*>(end));
        push.port = record.wPort;
        push.command = record.dwCommand;
        push.buffer.assign(record.byBuffer, record.byBuffer + record.wLength);
        if (!InBounds(push)) return false;
    }
    pushes->swap(read);
    return true;
}

// Checks no bounds itself; DecodeAlarmBatch refuses a batch that breaks them.
std::vector<uint8_t> EncodeAlarmBatch(const std::vector<AlarmPush>& pushes) {
    net::Writer w;
    w.U32(static_cast<uint32_t>(pushes.size()));
    for (const AlarmPush& push : pushes) {
        w.Text(push.address);
        w.U16(push.port);
        w.U32(push.command);
        w.Bytes(push.buffer);
    }
    return std::move(w.out());
}

bool DecodeAlarmBatch(const std::vector<uint8_t>& payload, std::vector<AlarmPush>* pushes) {
    pushes->clear();
    net::Reader r(payload);
    // With 14 bytes as the least per alarm, a 32-byte payload has room for (32 - 4) / 14 = 2, so a
    // count of 3 is refused.
    uint32_t count = 0;
    // The count is checked against the bytes there before anything is
    // reserved for it.
    if (!r.U32(&count) || count > TRSIM_MAX_PUSHED_ALARMS || count > (payload.size() - 4) / kLeastAlarmBytes) {
        return false;
    }
    std::vector<AlarmPush> read(count);
    for (AlarmPush& push : read) {
        if (!r.Text(&push.address) || !r.U16(&push.port) || !r.U32(&push.command) || !r.Bytes(&push.buffer) ||
            !InBounds(push)) {
            return false;
        }
    }
    // Bytes left after the last alarm make the whole batch invalid.
    if (!r.Done()) return false;
    pushes->swap(read);
    return true;
}

}  // namespace sim
}  // namespace trsdk

// Alarm batches: the payload devsim decodes from a control request, and the
// records a caller hands to TRSIM_PushAlarms.
//
// Input: one byte that chooses the reader (even: the payload, odd: the
// records), then the bytes it reads. Records are as many whole TRSIM_ALARM
// as the bytes hold.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "sim_alarm_batch.h"

namespace {

using trsdk::sim::AlarmPush;

void RequireBounds(const std::vector<AlarmPush>& pushes) {
    fuzz::Require(pushes.size() <= TRSIM_MAX_PUSHED_ALARMS, "no more alarms than one call takes");
    for (const AlarmPush& push : pushes) {
        fuzz::Require(push.port != 0, "every alarm names a port");
        fuzz::Require(push.address.size() < sizeof(TRSIM_ALARM::szAddress), "an address fits its record");
        fuzz::Require(push.buffer.size() <= TRSIM_ALARM_BYTES, "a buffer fits its record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const bool records = (in.Byte() & 1) != 0;
    std::vector<AlarmPush> pushes;
    if (!records) {
        const std::vector<uint8_t> payload(in.rest(), in.rest() + in.restSize());
        if (!trsdk::sim::DecodeAlarmBatch(payload, &pushes)) {
            fuzz::Require(pushes.empty(), "a refused batch leaves nothing behind");
            return 0;
        }
        RequireBounds(pushes);
        fuzz::Require(trsdk::sim::EncodeAlarmBatch(pushes) == payload, "a decoded batch encodes back to its bytes");
        return 0;
    }
    const size_t count = in.restSize() / sizeof(TRSIM_ALARM);
    // A vector of exactly that many records: a read past the last is seen.
    std::vector<TRSIM_ALARM> alarms(count);
    if (count > 0) std::memcpy(alarms.data(), in.rest(), count * sizeof(TRSIM_ALARM));
    if (!trsdk::sim::ReadAlarmRecords(count > 0 ? alarms.data() : nullptr, static_cast<int>(count), &pushes)) {
        fuzz::Require(pushes.empty(), "refused records leave nothing behind");
        return 0;
    }
    RequireBounds(pushes);
    // What devsim receives for the records decodes to the same alarms.
    std::vector<AlarmPush> decoded;
    fuzz::Require(trsdk::sim::DecodeAlarmBatch(trsdk::sim::EncodeAlarmBatch(pushes), &decoded) &&
                      decoded.size() == pushes.size(),
                  "records read are a batch devsim takes");
    return 0;
}

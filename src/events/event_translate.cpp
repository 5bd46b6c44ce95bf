// SDK alarm messages to host events: the message handler of the event
// manager and the table from SDK commands to event kinds.
//
// Every read from the SDK's buffer is checked against the length the SDK
// passed; a flag or field beyond it produces no event. The record lives on
// the handler's own stack, so concurrent messages never share one, and it is
// built only once the message has a receiver.
#include <cstdio>
#include <cstring>

#include "events/event_mgr.h"
#include "events/event_record.h"
#include "frame/device_object.h"
#include "frame/log.h"
#include "frame/platform.h"
#include "trnetsdk.h"

namespace vexio {

void StampEventRecord(VexioEventRecord* record, uint32_t source) {
    const platform::LocalTime now = platform::Now();
    record->dwReserved1 = 0;
    record->dwReserved2 = 0;
    record->nMicrosecond = now.microsecond;
    record->nSecond = now.second;
    record->nMinute = now.minute;
    record->nHour = now.hour;
    record->nDay = now.day;
    record->nMonth = now.month;
    record->nYear = now.year;
    record->nIsDst = now.isDst;
    record->nUtcOffsetSeconds = now.utcOffsetSeconds;
    record->dwEventSource = source;
    record->dwEventLevel = kEventLevel;
}

void SetEventText(VexioEventRecord* record, const char* text) {
    // The padding strncpy writes after a short text also clears what a longer earlier text left in
    // the reused record.
    std::strncpy(record->szEventText, text, sizeof(record->szEventText) - 1);
    // strncpy writes no terminator when the text fills all the bytes it may copy, so the last byte
    // is set by hand.
    record->szEventText[sizeof(record->szEventText) - 1] = '\0';
}

namespace {

// Given to VX_LOG_AS by LogSdkChannel and Translate, which log on behalf of the handler but are
// separate functions.
constexpr const char* kHandlerName = "CToriaEventMgr::EventMsgCb";

void LogSdkChannel(const char* commandName, int32_t sdkChannel) {
    VX_LOG_AS(kHandlerName, 2, "EventMsgCb %s: pInfo->nChannelID=%d.", commandName, sdkChannel);
}

// Callback codes.
constexpr uint32_t kCodeVideo = 10000;
constexpr uint32_t kCodeDisk = 30000;
constexpr uint32_t kCodeAlarmInput = 40000;

// What distinguishes one event from another: type and text go into the record, while code travels
// outside it as the second argument of the host callback.
struct EventKind {
    uint32_t type;
    const char* text;
    uint32_t code;
};

constexpr EventKind kIoAlarm{0x90001, "TrSdk IO Alarm Happen", kCodeAlarmInput};
constexpr EventKind kVideoLost{0x20101, "TrSdk VideoLost Alarm Happen", kCodeVideo};
constexpr EventKind kVideoShelter{0x20102, "TrSdk VideoShelter Alarm Happen", kCodeVideo};
constexpr EventKind kMotion{0x20103, "TrSdk MotionDetection Alarm Happen", kCodeVideo};
constexpr EventKind kDiskFull{0x10202, "TrSdk TR_DISK_FULL_ALARM EVENT_DEV_DISKFULL", kCodeDisk};
// Only the type is fixed for disk errors. Their text carries the disk number, so Translate builds
// the kind itself and SetDiskText writes the text per disk.
constexpr uint32_t kDiskErrorType = 0x10206;
constexpr EventKind kPanoramaSwitch{0x2021C, "TrSdk TR_PANORAMA_SWITCH_ALARM_EX TR_PANORAMA_SWITCH_ALARM_EX",
                                    kCodeVideo};
constexpr EventKind kLostFocus{0xE3222, "TrSdk TR_LOSTFOCUS_ALARM_EX EVENT_TYPE_LOSTFOCUS_ALARM", kCodeVideo};
constexpr EventKind kRecordFailed{0x10321, "TrSdk TR_ALARM_RECORD_FAILED EVENT_TYPE_RECORD_FAILED", kCodeVideo};
constexpr EventKind kCrossLine{0x20201, "TrSdk TR_EVENT_CROSSLINE_DETECTION EVENT_TYPE_VCA_TRAVERSE_PLANE",
                               kCodeVideo};
// Same type and code as kCrossLine: a host can tell the two SDK commands apart only by the text.
// The two region kinds below are paired in the same way.
constexpr EventKind kIvsCrossLine{0x20201, "TrSdk EVENT_IVS_CROSSLINEDETECTION EVENT_TYPE_VCA_TRAVERSE_PLANE",
                                  kCodeVideo};
constexpr EventKind kCrossRegion{0x20204, "TrSdk TR_EVENT_CROSSREGION_DETECTION EVENT_TYPE_VCA_INTRUSION",
                                 kCodeVideo};
constexpr EventKind kIvsCrossRegion{0x20204, "TrSdk EVENT_IVS_CROSSREGIONDETECTION EVENT_TYPE_VCA_INTRUSION",
                                    kCodeVideo};
// Follow-ups of a region intrusion: same text and channel, another type.
constexpr uint32_t kRegionEnterType = 0x20202;
constexpr uint32_t kRegionLeaveType = 0x20203;

// Flag arrays without a width of their own (one byte per channel or input,
// as many as the SDK sends) are bounded by the buffer length alone.
constexpr size_t kUnbounded = static_cast<size_t>(-1);
// Passed as both width and count, so the channel count from the login plays no part for these two
// commands.
constexpr size_t kFixedFlagCount = 16;  // panorama switch, lost focus

// One SDK message being handed to the device object that subscribed.
class Delivery {
public:
    // Keeps a reference to the pin and bare pointers to record and buffer, so a Delivery must not
    // outlive the handler call that owns them.
    Delivery(CToriaEventMgr::DevicePin& dev, VexioEventRecord* record, const uint8_t* buffer, uint32_t length)
        : m_dev(dev), m_record(record), m_buffer(buffer), m_length(length) {}

    // Has to run before the first Deliver, since it is what gives m_code and the record's type and
    // text their values. They stay in force for later deliveries until replaced.
    void SetKind(const EventKind& kind) {
        m_code = kind.code;
        m_record->dwEventType = kind.type;
        SetEventText(m_record, kind.text);
    }
    // Changes the type alone; text and code remain those of the last SetKind, which is what the
    // region follow-ups rely on.
    void SetType(uint32_t type) { m_record->dwEventType = type; }
    // Replaces the text stored by SetKind, so it belongs after that call and before Deliver.
    void SetDiskText(int diskNumber) {
        std::snprintf(m_record->szEventText, sizeof(m_record->szEventText), "DiskNo:%d", diskNumber);
    }

    void Deliver(int32_t channel) {
        // The host may have destroyed the object from inside an earlier call.
        if (!m_dev.Alive()) return;
        // Loaded afresh for each event, because the host may unsubscribe between two events of one
        // message. The callback is read before the user value, the reverse of the order in which
        // SetEventCallBack stores them, so a newly stored callback is not paired with the user
        // value from before it.
        VexioEventCallback cb = m_dev->m_pfnEventCB.load();
        if (cb == nullptr) return;
        void* user = m_dev->m_pEventUser.load();
        cb(m_dev.get(), m_code, channel, m_record, nullptr, user);
    }

    // One event of `kind` per flag byte equal to 1 among the first `count`
    // bytes of the array at `offset` that is `width` bytes wide; channel
    // i + 1 for byte i. With a command name, each event is preceded by a
    // line naming its SDK channel i.
    void Flags(const EventKind& kind, size_t offset, size_t width, size_t count, const char* commandName = nullptr) {
        SetKind(kind);
        // Example: count 4 and bytes 0, 1, 0, 1 deliver channels 2 and 4. The count comes from the
        // device's login, so the width keeps a larger count from running into the next array of
        // the structure.
        for (size_t i = 0; i < count && i < width; ++i) {
            // Later offsets only lie further out, so the first one beyond the buffer ends the
            // scan; flags already delivered stand.
            if (!HasBytes(offset + i, 1)) break;
            if (m_buffer[offset + i] != 1) continue;
            if (commandName != nullptr) LogSdkChannel(commandName, static_cast<int32_t>(i));
            Deliver(static_cast<int32_t>(i + 1));
        }
    }

    // Compares against the remaining length instead of adding offset and size, which could wrap.
    // The first test guards the subtraction: with length 4, offset 2 and 4 bytes, 4 <= 2 fails;
    // with offset 6 the subtraction is never reached.
    bool HasBytes(size_t offset, size_t bytes) const {
        return offset <= m_length && bytes <= m_length - offset;
    }

    // A 32-bit field read by its position in the SDK structure.
    template <typename T>
    bool Read32(size_t offset, T* out) const {
        static_assert(sizeof(T) == 4, "32-bit field");
        if (!HasBytes(offset, sizeof(T))) return false;
        // memcpy because the SDK hands over a plain byte buffer with no promise that the field is
        // aligned for T.
        std::memcpy(out, m_buffer + offset, sizeof(T));
        return true;
    }

    bool ReadByte(size_t offset, uint8_t* out) const {
        if (!HasBytes(offset, 1)) return false;
        *out = m_buffer[offset];
        return true;
    }

    uint32_t length() const { return m_length; }

private:
    CToriaEventMgr::DevicePin& m_dev;
    VexioEventRecord* m_record;
    const uint8_t* m_buffer;
    uint32_t m_length;
    uint32_t m_code = 0;
};

// Host channel of an SDK channel number (counted from 0).
int32_t HostChannel(int32_t sdkChannel) {
    // Adds in unsigned arithmetic, since the number comes from the SDK and INT32_MAX + 1 would be
    // undefined in signed. SDK channel 0 becomes 1, and -1 becomes 0.
    return static_cast<int32_t>(static_cast<uint32_t>(sdkChannel) + 1u);
}

// Commands that name one channel: the event, preceded by the log line that
// names the SDK channel.
bool SingleChannel(Delivery& d, const EventKind& kind, size_t channelOffset, const char* commandName,
                   int32_t* channel) {
    int32_t sdkChannel = 0;
    // When the field lies beyond the buffer, nothing is logged or delivered and *channel stays as
    // it was. Only these four bytes need to be present, not the whole structure.
    if (!d.Read32(channelOffset, &sdkChannel)) return false;
    // Logs the SDK's own number: channel 4 appears as 4 here and reaches the host as 5.
    LogSdkChannel(commandName, sdkChannel);
    *channel = HostChannel(sdkChannel);
    d.SetKind(kind);
    d.Deliver(*channel);
    return true;
}

// Alarm inputs and video channels are bounded by separate counts from the login information. A
// device that reported zero of one gets no events from flag arrays bounded by that count.
void Translate(Delivery& d, uint32_t command, const VexioDvrInfo& info) {
    const size_t inputs = info.byAlarmInPortNum;
    const size_t channels = info.byChanNum;
    switch (command) {
        case TR_COMM_ALARM:
            // The three arrays are found by their offsets in TR_CLIENT_STATE, so a message of any
            // other size, shorter or longer, is dropped whole.
            if (d.length() != sizeof(TR_CLIENT_STATE)) return;
            d.Flags(kIoAlarm, offsetof(TR_CLIENT_STATE, byAlarmIn), sizeof(TR_CLIENT_STATE::byAlarmIn), inputs);
            d.Flags(kVideoLost, offsetof(TR_CLIENT_STATE, byVideoLost), sizeof(TR_CLIENT_STATE::byVideoLost),
                    channels);
            d.Flags(kMotion, offsetof(TR_CLIENT_STATE, byMotion), sizeof(TR_CLIENT_STATE::byMotion), channels);
            return;
        case TR_SHELTER_ALARM:
            d.Flags(kVideoShelter, 0, kUnbounded, channels);
            return;
        case TR_DISK_FULL_ALARM: {
            uint32_t full = 0;
            // Exactly four bytes are required; a longer buffer is refused as well. Any nonzero
            // value then counts as full, unlike the extended command, which accepts only a byte
            // equal to 1.
            if (d.length() != sizeof(full) || !d.Read32(0, &full)) {
                VX_LOG_AS(kHandlerName, 5, "dwbufles is too small ");
                return;
            }
            if (full == 0) return;
            d.SetKind(kDiskFull);
            d.Deliver(0);
            return;
        }
        case TR_DISK_ERROR_ALARM: {
            uint32_t bits = 0;
            if (d.length() != sizeof(bits) || !d.Read32(0, &bits)) {
                VX_LOG_AS(kHandlerName, 5, "dwbufles is too small ");
                return;
            }
            // Set once for type and code; the loop then rewrites only the text for each disk.
            d.SetKind(EventKind{kDiskErrorType, "", kCodeDisk});
            for (int b = 0; b < 32; ++b) {
                // Bit b stands for disk b + 1: 0x5 yields DiskNo:1 and DiskNo:3. The shifted one
                // is unsigned so that bit 31 is well defined. Disk events use channel 0, the
                // number being in the text.
                if ((bits & (uint32_t{1} << b)) == 0) continue;
                d.SetDiskText(b + 1);
                d.Deliver(0);
            }
            return;
        }
        case TR_ALARM_ALARM_EX:
            d.Flags(kIoAlarm, 0, kUnbounded, inputs);
            return;
        case TR_MOTION_ALARM_EX:
            d.Flags(kMotion, 0, kUnbounded, channels);
            return;
        case TR_VIDEOLOST_ALARM_EX:
            d.Flags(kVideoLost, 0, kUnbounded, channels);
            return;
        case TR_SHELTER_ALARM_EX:
            d.Flags(kVideoShelter, 0, kUnbounded, channels);
            return;
        case TR_DISKFULL_ALARM_EX: {
            uint8_t full = 0;
            if (!d.ReadByte(0, &full) || full != 1) return;
            d.SetKind(kDiskFull);
            d.Deliver(0);
            return;
        }
        case TR_DISKERROR_ALARM_EX:
            d.SetKind(EventKind{kDiskErrorType, "", kCodeDisk});
            // One byte per disk here instead of one bit, with the message length as the sole
            // bound: bytes 0, 1 yield DiskNo:2.
            for (uint32_t i = 0; i < d.length(); ++i) {
                uint8_t flag = 0;
                if (!d.ReadByte(i, &flag) || flag != 1) continue;
                d.SetDiskText(static_cast<int>(i + 1));
                d.Deliver(0);
            }
            return;
        case TR_PANORAMA_SWITCH_ALARM_EX:
            d.Flags(kPanoramaSwitch, 0, kFixedFlagCount, kFixedFlagCount,
                    "TR_PANORAMA_SWITCH_ALARM_EX");
            return;
        case TR_LOSTFOCUS_ALARM_EX:
            d.Flags(kLostFocus, 0, kFixedFlagCount, kFixedFlagCount,
                    "TR_LOSTFOCUS_ALARM_EX");
            return;
        case TR_ALARM_RECORD_FAILED: {
            int32_t channel = 0;
            SingleChannel(d, kRecordFailed, offsetof(TR_RECORD_FAILED_INFO, nChannelID),
                          "TR_ALARM_RECORD_FAILED", &channel);
            return;
        }
        case TR_EVENT_CROSSLINE_DETECTION: {
            int32_t channel = 0;
            SingleChannel(d, kCrossLine, offsetof(TR_CROSSLINE_INFO, nChannelID),
                          "TR_EVENT_CROSSLINE_DETECTION", &channel);
            return;
        }
        case TR_EVENT_CROSSREGION_DETECTION: {
            int32_t channel = 0;
            // The general intrusion event goes out first. If the channel cannot be read there is
            // nothing to attach a follow-up to, so the case ends.
            if (!SingleChannel(d, kCrossRegion, offsetof(TR_CROSSREGION_INFO, nChannelID),
                               "TR_EVENT_CROSSREGION_DETECTION", &channel)) {
                return;
            }
            uint32_t action = 0;
            // A buffer that ends before the action loses only the follow-up, as the intrusion
            // event has already been delivered. An action that is neither enter nor leave adds
            // nothing either.
            if (!d.Read32(offsetof(TR_CROSSREGION_INFO, dwAction), &action)) return;
            if (action == TR_CROSSREGION_ENTER) {
                d.SetType(kRegionEnterType);
                d.Deliver(channel);
            } else if (action == TR_CROSSREGION_LEAVE) {
                d.SetType(kRegionLeaveType);
                d.Deliver(channel);
            }
            return;
        }
        case TR_EVENT_IVS_CROSSLINEDETECTION: {
            int32_t channel = 0;
            SingleChannel(d, kIvsCrossLine, offsetof(TR_IVS_CROSSLINE_INFO, nChannelID),
                          "EVENT_IVS_CROSSLINEDETECTION", &channel);
            return;
        }
        case TR_EVENT_IVS_CROSSREGIONDETECTION: {
            int32_t channel = 0;
            if (!SingleChannel(d, kIvsCrossRegion, offsetof(TR_IVS_CROSSREGION_INFO, nChannelID),
                               "EVENT_IVS_CROSSREGIONDETECTION", &channel)) {
                return;
            }
            uint8_t direction = 0;
            // Same follow-up scheme as above, but the direction is a single byte in this
            // structure, hence ReadByte.
            if (!d.ReadByte(offsetof(TR_IVS_CROSSREGION_INFO, bDirection), &direction)) return;
            if (direction == TR_IVS_DIRECTION_ENTER) {
                d.SetType(kRegionEnterType);
                d.Deliver(channel);
            } else if (direction == TR_IVS_DIRECTION_LEAVE) {
                d.SetType(kRegionLeaveType);
                d.Deliver(channel);
            }
            return;
        }
        default:  // TR_HEARTBEAT_ALARM_EX and everything else: no event
            return;
    }
}

}  // namespace

int CToriaEventMgr::EventMsgCb(uint32_t command, int64_t loginId, char* buffer, uint32_t length, const char* address,
                               int port, void* user) {
    (void)user;
    VX_LOG(2, "[ip=%s,port=%d,loginId=" VX_PRId64 ",AlarmT=%#x]Event.Deliver", address != nullptr ? address : "",
           port, loginId, command);
    if (buffer == nullptr) return 0;

    DevicePin dev;
    PinSubEventDev(loginId, &dev);
    if (!dev || dev->m_pfnEventCB.load() == nullptr) return 0;
    // Built once someone receives it. Not cleared first: every field is
    // written below before the record is handed over (each event kind
    // writes the whole text field).
    VexioEventRecord record;
    StampEventRecord(&record, kEventSourceAlarm);
    // The counts are the receiving object's, as its login reported them.
    const VexioDvrInfo info = dev->DvrInfo();
    Delivery delivery(dev, &record, reinterpret_cast<const uint8_t*>(buffer), length);
    Translate(delivery, command, info);
    return 1;
}

}  // namespace vexio

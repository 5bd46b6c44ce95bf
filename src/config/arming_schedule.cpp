// Arming schedules: the weekly schedule during which a channel's video-loss,
// blocking or motion detector raises alarms, exchanged with the host as a
// JSON document; on the device the alarm configuration (binary) or the
// detector's structured document.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "config/arming_schedule_doc.h"
#include "config/config_common.h"
#include "config/secret_text.h"
#include "config/week_sections.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"

using vexio::KOR_INVALID_PARAM;
using vexio::KOR_NO_MEMORY;
using vexio::KOR_NOT_SUPPORTED;
using vexio::config::ScheduleRequest;
using vexio::config::WeekSections;

namespace {

using WeekRef = TR_TSECT (&)[TR_N_WEEKS][TR_N_REC_TSECT];

// The detectors, by the host's event type.
struct Detector {
    // The key that FindDetector compares with the event type of the host's document.
    int64_t eventType;
    // The detector's week inside the alarm configuration, for alarm
    // channel index 0 to 15.
    WeekRef (*binaryWeek)(TR_DEV_ALARM_SCHEDULE& alarms, int index);
    const char* name;           // structured configuration
    uint32_t structureSize;
    uint32_t sectionsOffset;    // of the week inside that structure
    const char* allocFailText;
};

// The three accessors return a reference to the array inside the alarm configuration, not a copy.
// StoreWeek can therefore change the structure in place before it is written. The index is used
// unchecked, so AlarmChannel has to pass first.
WeekRef LossWeek(TR_DEV_ALARM_SCHEDULE& alarms, int index) { return alarms.stVideoLost[index].stSect; }
WeekRef BlindWeek(TR_DEV_ALARM_SCHEDULE& alarms, int index) { return alarms.stBlind[index].stSect; }
WeekRef MotionWeek(TR_DEV_ALARM_SCHEDULE& alarms, int index) { return alarms.stMotion[index].stSect; }

// Structure sizes and offsets are taken from the types themselves, so the structured path can
// treat the three different structures as plain bytes. A further detector needs one complete row,
// including its accessor for the binary path.
const Detector kDetectors[] = {
    {VEXIO_EVENT_VIDEO_LOST, &LossWeek, "LossDetect", sizeof(TR_CFG_LOSS_DETECT),
     offsetof(TR_CFG_LOSS_DETECT, stuTimeSection),
     "VexioPlugin: new pstConfigVideolostInfo error"},
    {VEXIO_EVENT_VIDEO_SHELTER, &BlindWeek, "BlindDetect", sizeof(TR_CFG_BLIND_DETECT),
     offsetof(TR_CFG_BLIND_DETECT, stuTimeSection),
     "VexioPlugin: new pstConfigShelterInfo error"},
    {VEXIO_EVENT_MOTION, &MotionWeek, "MotionDetect", sizeof(TR_CFG_MOTION_DETECT),
     offsetof(TR_CFG_MOTION_DETECT, stuTimeSection), "VexioPlugin: new pstConfigMotionInfo error"},
};

// A null result means that the event type has no detector. Callers must test it before they use a
// row.
const Detector* FindDetector(int64_t eventType) {
    for (const Detector& d : kDetectors) {
        if (d.eventType == eventType) return &d;
    }
    return nullptr;
}

// Logs the type, records the last error and returns the code in one step, so that a caller can
// return it directly or keep it as its result.
uint32_t UnknownType(int64_t eventType) {
    VX_LOGC(5, KOR_NOT_SUPPORTED, "[type=" VX_PRId64 "]not support event type", eventType);
    vexio::SetLastError(KOR_NOT_SUPPORTED, "alarm type not support");
    return KOR_NOT_SUPPORTED;
}

// The binary path holds the detectors of channels 1 to 16 only.
uint32_t OutsideAlarmChannels(int32_t channel) {
    VX_LOGC(5, KOR_INVALID_PARAM, "[chan=%d]TR_GetDevConfig need ChannelNo is [1-16].", channel);
    vexio::SetLastError(7, "b3ProDev is false, ChannelNo should in [1-16]");
    return KOR_INVALID_PARAM;
}

// Channels count from 1 here, and callers subtract 1 for the index: channel 1 is index 0, while
// channel 0 is refused.
bool AlarmChannel(int32_t channel) { return channel >= 1 && channel <= TR_MAX_VIDEO_IN_NUM; }

// A failed structured helper has recorded the SDK error; its code again.
uint32_t HelperFailure() { return vexio::CaptureSdkFailure().code; }

// A detector's structure of the structured path and its text buffer.
struct StructuredBlock {
    std::unique_ptr<char[]> text;
    std::unique_ptr<uint8_t[]> structure;
};

uint32_t AllocateStructured(const Detector& detector, StructuredBlock* block) {
    block->text = vexio::config::NewText(vexio::config::kConfigTextSize);
    if (!block->text) return VX_OUT_OF_MEMORY(nullptr);
    // The trailing parentheses zero the bytes, and nothrow turns a failed allocation into a null
    // pointer that is answered with an error code. The text buffer allocated before it is released
    // with the block.
    block->structure.reset(new (std::nothrow) uint8_t[detector.structureSize]());
    if (!block->structure) return VX_OUT_OF_MEMORY(detector.allocFailText);
    return 0;
}

WeekSections StructuredWeek(const Detector& detector, const StructuredBlock& block) {
    WeekSections week;
    // The structure is only a run of bytes here, so the week is copied out and not accessed
    // through a cast pointer. WeekSections must have the same layout as the stuTimeSection member
    // in each of the detector structures.
    std::memcpy(&week, block.structure.get() + detector.sectionsOffset, sizeof(week));
    return week;
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetArmingSchedule(int32_t channel, char* buffer, uint32_t* bufferLen) {
    if (buffer == nullptr || bufferLen == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "param null");
        return KOR_INVALID_PARAM;
    }
    // The request is read within the buffer's size only.
    const std::string text(buffer, strnlen(buffer, *bufferLen));
    VX_LOG(2, "[chan=%d,szConfigJson=%s]", channel, vexio::config::LoggedDocument(text).c_str());
    const int32_t structured = IsSupportJsonConfig();
    ScheduleRequest request;
    uint32_t result = vexio::config::ParseScheduleRequest(text.c_str(), false, &request);
    if (result != 0) return result;

    std::string answer;
    const Detector* detector = FindDetector(request.eventType);
    if (structured != 1) {
        if (!AlarmChannel(channel)) return OutsideAlarmChannels(channel);
        std::unique_ptr<TR_DEV_ALARM_SCHEDULE> alarms = vexio::config::NewZeroed<TR_DEV_ALARM_SCHEDULE>();
        if (!alarms) return VX_OUT_OF_MEMORY("VexioPlugin: new pstAlarmSchedule error");
        const int32_t waitMs = VX_QUERY_WAIT_TIME();
        result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_ALARMCFG, channel - 1, alarms.get(), waitMs,
                                   "TR_GetDevConfig TR_DEV_ALARMCFG fail");
        if (result == 0) {
            if (detector == nullptr) {
                result = UnknownType(request.eventType);
            } else {
                answer = vexio::config::ScheduleAnswer(
                    vexio::config::LoadWeek(detector->binaryWeek(*alarms, channel - 1)));
            }
        }
    } else if (detector == nullptr) {
        result = UnknownType(request.eventType);
    } else {
        StructuredBlock block;
        result = AllocateStructured(*detector, &block);
        if (result != 0) return result;
        if (GetNewDevConfig(detector->name, channel - 1, block.structure.get(), detector->structureSize,
                            block.text.get()) != 1) {
            result = HelperFailure();
        } else {
            answer = vexio::config::ScheduleAnswer(StructuredWeek(*detector, block));
        }
    }

    // The answer only when it fits with its terminator; the buffer stays as
    // it was otherwise.
    const uint64_t needed = static_cast<uint64_t>(answer.size()) + 1;
    if (needed > *bufferLen) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[InOutBufferSize=%u,needBufferSize=" VX_PRId64 "]nInOutBufferSize is insufficient",
                *bufferLen, static_cast<int64_t>(needed));
        return KOR_INVALID_PARAM;
    }
    std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    return result;
}

uint32_t CToriaDeviceObjectImplement::SetArmingSchedule(int32_t channel, const char* text, uint32_t length) {
    (void)length;  // the document is a NUL-terminated text
    VX_LOG(1, "VexioPlugin:SetArmingSchedule begin");
    // The work sits in a method of its own so that the end line is logged whichever of its many
    // returns is taken.
    const uint32_t result = WriteArmingSchedule(channel, text);
    VX_LOG(1, "VexioPlugin:SetArmingSchedule end");
    return result;
}

uint32_t CToriaDeviceObjectImplement::WriteArmingSchedule(int32_t channel, const char* text) {
    if (text == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "param null");
        return KOR_INVALID_PARAM;
    }
    VX_LOG(2, "[chan=%d,szConfigJson=%s]", channel, vexio::config::LoggedDocument(text).c_str());
    const int32_t structured = IsSupportJsonConfig();
    ScheduleRequest request;
    uint32_t result = vexio::config::ParseScheduleRequest(text, true, &request);
    if (result != 0) return result;
    const WeekSections& week = request.week.Week();

    const Detector* detector = FindDetector(request.eventType);
    if (structured != 1) {
        if (!AlarmChannel(channel)) return OutsideAlarmChannels(channel);
        if (detector == nullptr) return UnknownType(request.eventType);
        std::unique_ptr<TR_DEV_ALARM_SCHEDULE> alarms = vexio::config::NewZeroed<TR_DEV_ALARM_SCHEDULE>();
        if (!alarms) return VX_OUT_OF_MEMORY("new pstAlarmSchedule error");
        const int32_t waitMs = VX_QUERY_WAIT_TIME();
        result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_ALARMCFG, channel - 1, alarms.get(), waitMs,
                                   "TR_GetDevConfig TR_DEV_ALARMCFG fail");
        if (result != 0) return result;
        vexio::config::StoreWeek(week, detector->binaryWeek(*alarms, channel - 1));
        return VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_ALARMCFG, channel - 1, alarms.get(),
                                 vexio::config::kWriteWaitMs, "TR_SetDevConfig TR_DEV_ALARMCFG fail");
    }

    if (detector == nullptr) return UnknownType(request.eventType);
    StructuredBlock block;
    result = AllocateStructured(*detector, &block);
    if (result != 0) return result;
    if (GetNewDevConfig(detector->name, channel - 1, block.structure.get(), detector->structureSize,
                        block.text.get()) != 1) {
        return HelperFailure();
    }
    std::memcpy(block.structure.get() + detector->sectionsOffset, &week, sizeof(week));
    std::memset(block.text.get(), 0, vexio::config::kConfigTextSize);
    if (SetNewDevConfig(detector->name, channel - 1, block.structure.get(), detector->structureSize,
                        block.text.get()) != 1) {
        return HelperFailure();
    }
    return 0;
}

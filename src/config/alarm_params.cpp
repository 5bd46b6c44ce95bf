// Alarm detection of a channel: motion detection and its grid, video
// blocking, video loss, privacy cover areas; the alarm inputs and the
// handling of exceptions; the PTZ protocol offer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "config/config_common.h"
#include "config/week_sections.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"

using vexio::KOR_GENERAL;
using vexio::KOR_INVALID_PARAM;
using vexio::config::FieldRule;
using vexio::config::kWriteWaitMs;
using vexio::config::Section;

namespace {

constexpr int32_t kPtzWaitMs = 500;

// The host record of a write, by copy (records are packed).
template <typename T>
T RecordOf(const void* buffer) {
    T record;
    std::memcpy(&record, buffer, sizeof(record));
    return record;
}

// Switching a detector on arms it with handling bit 0 and the first section
// of every day in use all day; the other sections stay as they are.
void ArmAllDay(TR_TSECT (&week)[TR_N_WEEKS][TR_N_REC_TSECT], uint32_t* actionMask) {
    *actionMask |= 1u;
    // Section takes the enable flag, then begin and end as hour, minute and second: in use from
    // 00:00:00 to 24:00:00. Whatever first section the device had for a day is replaced.
    for (auto& day : week) day[0] = Section(1, 0, 0, 0, 24, 0, 0);
}

// One detector structure: its command and the texts of a failed read and write.
struct Block {
    uint32_t command;
    const char* getFail;
    const char* setFail;
};
const Block kMotionBlock = {TR_DEV_MOTIONALARM_CFG, "TR_GetDevConfig TR_DEV_MOTIONALARM_CFG fail!",
                            "TR_SetDevConfig TR_DEV_MOTIONALARM_CFG fail!"};
const Block kBlindBlock = {TR_DEV_BLINDALARM_CFG, "TR_GetDevConfig TR_DEV_BLINDALARM_CFG fail!",
                           "TR_SetDevConfig TR_DEV_BLINDALARM_CFG fail!"};
const Block kVideoLostBlock = {TR_DEV_VIDEOLOSTALARM_CFG, "TR_GetDevConfig TR_DEV_VIDEOLOSTALARM_CFG fail!",
                               "TR_SetDevConfig TR_DEV_VIDEOLOSTALARM_CFG fail!"};
const Block kCoverBlock = {TR_DEV_VIDEO_COVER, "TR_GetDevConfig TR_DEV_VIDEO_COVER fail!",
                           "TR_SetDevConfig TR_DEV_VIDEO_COVER fail!"};

// The structure of a channel read with the query wait time; a null `data`
// (allocation failed) is the out-of-memory answer. Lines are written on
// behalf of the handler at `site`.
template <typename T>
uint32_t FetchBlock(const vexio::LogSite& site, int64_t login, const Block& block, int32_t channel, T* data) {
    const int32_t waitMs = vexio::config::QueryWaitTimeAt(site);
    // Callers pass the result of NewZeroed unchecked, so this test has to come before the device
    // fills the block. After a successful fetch they may use the pointer freely.
    if (data == nullptr) return vexio::config::OutOfMemoryAt(site);
    return vexio::config::GetDevConfigAt(site, login, block.command, channel, data, sizeof(*data), waitMs,
                                         block.getFail);
}

// The start of a read command: the record pointer checked, the channel taken
// from `extra`, the structure read.
template <typename T>
uint32_t FetchForRead(const vexio::LogSite& site, int64_t login, const void* buffer, const void* extra,
                      const Block& block, T* data) {
    // The record pointer is checked first, so a call that has nowhere to put its result does not
    // reach the device. The channel is used as ExtraChannelAt delivers it, while the write
    // commands take it from the record, counted from 1.
    if (buffer == nullptr) return vexio::config::NullArgumentAt(site, "config buffer");
    int32_t channel = 0;
    const uint32_t result = vexio::config::ExtraChannelAt(site, extra, &channel);
    if (result != 0) return result;
    return FetchBlock(site, login, block, channel, data);
}

template <typename T>
uint32_t StoreBlock(const vexio::LogSite& site, int64_t login, const Block& block, int32_t channel, T* data) {
    return vexio::config::SetDevConfigAt(site, login, block.command, channel, data, sizeof(*data), kWriteWaitMs,
                                         block.setFail);
}

// ArmAllDay on a detector structure's own mask and sections.
template <typename T>
void ArmDetector(T* detector) {
    // The mask goes through a local variable so that ArmAllDay gets a pointer to a plain uint32_t
    // and not one into the device structure.
    uint32_t mask = detector->dwActionMask;
    ArmAllDay(detector->stSect, &mask);
    detector->dwActionMask = mask;
}

// ---- record mappings ----
int64_t SensitivityToHost(int64_t device) { return device - 1; }

// Read direction only; SetDevMotionParam does the reverse by hand. The device's levels start one
// higher than the record's, so a device level of 3 reads as 2.
const FieldRule kMotionRules[] = {
    VX_MAP_NUMBER(ReadOnly, VexioMotionParam, wEnable, TR_DEV_MOTION_CFG, byMotionEn, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioMotionParam, wSensitivity, TR_DEV_MOTION_CFG, wSenseLevel, &SensitivityToHost,
                  nullptr),
};

const FieldRule kVideoLostRules[] = {
    VX_MAP_NUMBER(ReadOnly, VexioVideoLostParam, wEnable, TR_DEV_DETECTOR_CFG, byEnable, nullptr, nullptr),
};

// Contact type: the record's 1 is the device's normally-open type 0.
int64_t ContactToHost(int64_t deviceType) { return deviceType == 0 ? 1 : deviceType == 1 ? 0 : 0; }

// Read direction only; SetDevAlarmInParam writes both fields itself. A device type other than 0
// and 1 reads as contact type 0.
const FieldRule kAlarmInRules[] = {
    VX_MAP_NUMBER(ReadOnly, VexioAlarmInParam, wContactType, TR_ALARM_ENTRY, byAlarmType, &ContactToHost, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioAlarmInParam, wEnable, TR_ALARM_ENTRY, byAlarmEn, nullptr, nullptr),
};

// A table of its own because these counts come from the device structure and not from the alarm
// entry. GetAlarmInParam applies both tables to the same record, and they fill different fields.
const FieldRule kAlarmInCountRules[] = {
    VX_MAP_NUMBER(ReadOnly, VexioAlarmInParam, wAlarmOutNum, TR_DEV_DEVICE_CFG, byAlarmOutNum, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioAlarmInParam, wVideoInNum, TR_DEV_DEVICE_CFG, byVideoInNum, nullptr, nullptr),
};

// Handling bits of a mask as record fields: bit b reads as 0 or 1; a
// non-zero value written is combined as value << b (never cleared).
struct HandlingBit {
    // Byte offset of a 16-bit field in the host record; BitsToHost and BitsToSdk copy exactly two
    // bytes there.
    size_t hostOffset;
    int bit;
    // False for a bit that is reported but never taken from a record, such as bit 7 of the
    // exception record.
    bool writable;
};
const HandlingBit kAlarmInBits[] = {
    {offsetof(VexioAlarmInParam, wHandleBit8), 8, true},
    {offsetof(VexioAlarmInParam, wHandleBit0), 0, true},
    {offsetof(VexioAlarmInParam, wHandleBit3), 3, true},
};
// The order of the rows has no effect, as each one names its own field and bit.
const HandlingBit kExceptionBits[] = {
    {offsetof(VexioExceptionParam, wHandleBit8), 8, true},
    {offsetof(VexioExceptionParam, wHandleBit0), 0, true},
    {offsetof(VexioExceptionParam, wHandleBit7), 7, false},
    {offsetof(VexioExceptionParam, wHandleBit3), 3, true},
};

template <size_t N>
void BitsToHost(const HandlingBit (&bits)[N], uint32_t mask, void* record) {
    for (const HandlingBit& b : bits) {
        const uint16_t value = static_cast<uint16_t>((mask >> b.bit) & 1u);
        // Copied as bytes, since a field of a packed record need not be aligned for a uint16_t.
        std::memcpy(static_cast<uint8_t*>(record) + b.hostOffset, &value, sizeof(value));
    }
}

template <size_t N>
void BitsToSdk(const HandlingBit (&bits)[N], const void* record, uint32_t* mask) {
    for (const HandlingBit& b : bits) {
        if (!b.writable) continue;
        uint16_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(record) + b.hostOffset, sizeof(value));
        if (value != 0) *mask |= static_cast<uint32_t>(value) << b.bit;
    }
}

// Cover areas: the record's 352 x 288 space and the device's 0..8191 one.
constexpr int32_t kDeviceSpace = 8192;
// Size of the record's coordinate space. GetHideAreaParam also reports both numbers in the record,
// which tells the host what the corners refer to.
constexpr int32_t kHostWidth = 352;
constexpr int32_t kHostHeight = 288;
// The whole parts of 8192 / 352 (23.27) and 8192 / 288 (28.44). Rounding down keeps the far corner
// inside the device's space: 352 * 23 is 8096 and 288 * 28 is 8064.
constexpr int32_t kXToDevice = 23;
constexpr int32_t kYToDevice = 28;

// Indexed by the device's day number, so the order of the names is part of the record's meaning.
const char* const kDayNames[7] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

}  // namespace

// ---- motion detection ----

uint32_t CToriaDeviceObjectImplement::GetMotionParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    std::unique_ptr<TR_DEV_MOTION_CFG> motion = vexio::config::NewZeroed<TR_DEV_MOTION_CFG>();
    // Also covers a failed allocation of `motion`, which FetchBlock answers before anything is
    // read through the pointer. On any failure the caller's buffer stays as it was.
    const uint32_t result = FetchForRead(VX_SITE, m_hLoginHandle.load(), buffer, extra, kMotionBlock, motion.get());
    if (result != 0) return result;
    VexioMotionParam record{};
    vexio::config::MapToHost(kMotionRules, motion.get(), &record);
    // Switched-off detection is reported as sensitivity 255 whatever level the device holds.
    // SetDevMotionParam takes the same 255 as off, so a record read and written back keeps
    // detection off.
    if (motion->byMotionEn == 0) {
        record.wEnable = 0;
        record.wSensitivity = 255;
    }
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevMotionParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    const VexioMotionParam record = RecordOf<VexioMotionParam>(buffer);
    // The record counts channels from 1 and the device commands from 0: the record's channel 1 is
    // the device's channel 0.
    const int32_t channel = record.wChannel - 1;
    std::unique_ptr<TR_DEV_MOTION_CFG> motion = vexio::config::NewZeroed<TR_DEV_MOTION_CFG>();
    // The current block is read first because the record carries only the enable flag and the
    // sensitivity; the grid and the other sections go back as the device had them.
    const uint32_t result = FetchBlock(VX_SITE, m_hLoginHandle.load(), kMotionBlock, channel, motion.get());
    if (result != 0) return result;
    motion->byMotionEn = static_cast<uint8_t>(record.wEnable);
    // 255 wins over wEnable: even with wEnable 1 the detector ends up off. The stored level is
    // left alone, so it is still on the device afterwards.
    if (record.wSensitivity == 255) {
        motion->byMotionEn = 0;  // switched off; the sensitivity stays
    } else {
        // The reverse of SensitivityToHost: a record value of 2 is stored as 3, and 0 as 1. Only
        // the low byte of the record's value counts.
        motion->wSenseLevel = static_cast<uint16_t>((record.wSensitivity & 0xFF) + 1);
    }
    // Motion detection is armed in both cases.
    ArmDetector(motion.get());
    return StoreBlock(VX_SITE, m_hLoginHandle.load(), kMotionBlock, channel, motion.get());
}

uint32_t CToriaDeviceObjectImplement::GetMotionAreaParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    std::unique_ptr<TR_DEV_MOTION_CFG> motion = vexio::config::NewZeroed<TR_DEV_MOTION_CFG>();
    const uint32_t result = FetchForRead(VX_SITE, m_hLoginHandle.load(), buffer, extra, kMotionBlock, motion.get());
    if (result != 0) return result;
    VexioMotionAreaParam record{};
    // Both sizes are limited to what the record can hold, since they drive the loops below and the
    // shifts that build each row's bits.
    record.wRows = std::min<uint16_t>(motion->wMotionRow, VEXIO_MOTION_READ_ROWS);
    record.wCols = std::min<uint16_t>(motion->wMotionCol, VEXIO_MOTION_READ_COLS);
    for (int r = 0; r < record.wRows; ++r) {
        uint32_t bits = 0;
        for (int c = 0; c < record.wCols; ++c) {
            // Column c is bit c of its row, so a row with cells 0 and 3 set gives 9. Only a cell
            // value of exactly 1 counts as set.
            if (motion->byDetected[r][c] == 1) bits |= 1u << c;
        }
        record.dwRowBits[r] = bits;
    }
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevMotionAreaParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    std::unique_ptr<VexioMotionAreaSet> record = vexio::config::NewZeroed<VexioMotionAreaSet>();
    std::unique_ptr<TR_DEV_MOTION_CFG> motion = vexio::config::NewZeroed<TR_DEV_MOTION_CFG>();
    // Both blocks are checked here because the record is copied into directly, before FetchBlock
    // could notice a missing one.
    if (!record || !motion) return VX_OUT_OF_MEMORY(nullptr);
    std::memcpy(record.get(), buffer, sizeof(*record));
    const int32_t channel = record->wChannel - 1;
    const uint32_t result = FetchBlock(VX_SITE, m_hLoginHandle.load(), kMotionBlock, channel, motion.get());
    if (result != 0) return result;
    // The whole grid is cleared first, so cells outside the area that the record covers end up off
    // instead of keeping an old pattern.
    std::memset(motion->byDetected, 0, sizeof(motion->byDetected));
    for (int r = 0; r < VEXIO_MOTION_READ_ROWS; ++r) {
        for (int c = 0; c < VEXIO_MOTION_READ_COLS; ++c) {
            // The write record has one number for each cell, unlike the read record, which packs a
            // row into bits. Only the cells change: the enable flag, the level and the sections go
            // back as read.
            motion->byDetected[r][c] = static_cast<uint8_t>(record->dwCells[r][c]);
        }
    }
    return StoreBlock(VX_SITE, m_hLoginHandle.load(), kMotionBlock, channel, motion.get());
}

// ---- video blocking and video loss ----

uint32_t CToriaDeviceObjectImplement::GetHideAlarmParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    TR_DEV_DETECTOR_CFG blind{};
    const uint32_t result = FetchForRead(VX_SITE, m_hLoginHandle.load(), buffer, extra, kBlindBlock, &blind);
    if (result != 0) return result;
    VexioHideAlarmParam record{};
    // The record has no enable field, so level 0 stands for off: a disabled detector with level 2
    // reads as 0. An enabled one above 3 is reported as 3.
    record.wLevel = blind.byEnable == 0 ? 0 : std::min<uint16_t>(blind.byLevel, 3);
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevHideAlarmParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    const VexioHideAlarmParam record = RecordOf<VexioHideAlarmParam>(buffer);
    const int32_t channel = record.wChannel - 1;
    TR_DEV_DETECTOR_CFG blind{};
    const uint32_t result = FetchBlock(VX_SITE, m_hLoginHandle.load(), kBlindBlock, channel, &blind);
    if (result != 0) return result;
    // The reverse of the read: 0 switches the detector off and leaves its stored level and
    // sections alone. Any other value switches it on, sets the level and arms it for the whole
    // day.
    if (record.wLevel == 0) {
        blind.byEnable = 0;
    } else {
        blind.byEnable = 1;
        blind.byLevel = static_cast<uint8_t>(record.wLevel);
        ArmDetector(&blind);
    }
    return StoreBlock(VX_SITE, m_hLoginHandle.load(), kBlindBlock, channel, &blind);
}

uint32_t CToriaDeviceObjectImplement::GetVILostParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    TR_DEV_DETECTOR_CFG loss{};
    const uint32_t result = FetchForRead(VX_SITE, m_hLoginHandle.load(), buffer, extra, kVideoLostBlock, &loss);
    if (result != 0) return result;
    VexioVideoLostParam record{};
    // Only the enable flag is carried over; the record's other fields stay zero.
    vexio::config::MapToHost(kVideoLostRules, &loss, &record);
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevVideoLostParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    const VexioVideoLostParam record = RecordOf<VexioVideoLostParam>(buffer);
    const int32_t channel = record.wChannel - 1;
    TR_DEV_DETECTOR_CFG loss{};
    const uint32_t result = FetchBlock(VX_SITE, m_hLoginHandle.load(), kVideoLostBlock, channel, &loss);
    if (result != 0) return result;
    // Switching off leaves the handling mask and the sections as the device has them. Only
    // switching on arms the detector, which differs from motion detection, where both cases do.
    if (record.wEnable == 0) {
        loss.byEnable = 0;
    } else {
        loss.byEnable = static_cast<uint8_t>(record.wEnable);
        ArmDetector(&loss);
    }
    return StoreBlock(VX_SITE, m_hLoginHandle.load(), kVideoLostBlock, channel, &loss);
}

// ---- privacy cover ----

uint32_t CToriaDeviceObjectImplement::GetHideParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    TR_DEV_VIDEO_COVER_CFG cover{};
    const uint32_t result = FetchForRead(VX_SITE, m_hLoginHandle.load(), buffer, extra, kCoverBlock, &cover);
    if (result != 0) return result;
    VexioHideParam record{};
    // Cover counts as on as soon as the device has at least one block; the blocks themselves are
    // read with GetHideAreaParam.
    record.wHide = cover.byCoverBlockNum > 0 ? 1 : 0;
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetHideAreaParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    TR_DEV_VIDEO_COVER_CFG cover{};
    const uint32_t result = FetchForRead(VX_SITE, m_hLoginHandle.load(), buffer, extra, kCoverBlock, &cover);
    if (result != 0) return result;
    VexioHideAreaParam record{};
    // Limited to the areas the record has room for, as the count also bounds the loop below.
    record.wAreaCount = static_cast<int16_t>(std::min<int>(cover.byCoverBlockNum, VEXIO_MAX_COVER_AREAS));
    for (int i = 0; i < record.wAreaCount; ++i) {
        const TR_RECT& rect = cover.stCoverBlock[i].rcBlock;
        VexioCoverArea& area = record.stArea[i];
        // Multiplied before dividing, since dividing first would give 0 for any coordinate below
        // 8192. A left edge of 4096 becomes 176, and 8191 becomes 351, as fractions are dropped.
        area.wLeft = static_cast<int16_t>(rect.left * kHostWidth / kDeviceSpace);
        area.wTop = static_cast<int16_t>(rect.top * kHostHeight / kDeviceSpace);
        area.wRight = static_cast<int16_t>(rect.right * kHostWidth / kDeviceSpace);
        area.wBottom = static_cast<int16_t>(rect.bottom * kHostHeight / kDeviceSpace);
    }
    record.wWidth = kHostWidth;
    record.wHeight = kHostHeight;
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevHideAreaParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    const VexioHideAreaParam record = RecordOf<VexioHideAreaParam>(buffer);
    const int32_t channel = record.wChannel - 1;
    TR_DEV_VIDEO_COVER_CFG cover{};
    const uint32_t result = FetchBlock(VX_SITE, m_hLoginHandle.load(), kCoverBlock, channel, &cover);
    if (result != 0) return result;
    // The record replaces the full set of areas, so the blocks read from the device are cleared
    // first and a removed area does not linger.
    std::memset(cover.stCoverBlock, 0, sizeof(cover.stCoverBlock));
    // The record's count is signed; for the loop it is held between 0 and the number of areas in
    // the record, so a negative one copies nothing.
    const int count = std::max(0, std::min<int>(record.wAreaCount, VEXIO_MAX_COVER_AREAS));
    for (int i = 0; i < count; ++i) {
        const VexioCoverArea& area = record.stArea[i];
        TR_COVER_BLOCK& block = cover.stCoverBlock[i];
        // Uses the whole-number factors and not the exact ratio of the read side, so corners can
        // come back slightly smaller: a left edge of 100 is sent as 2300 and reads back as 98.
        block.rcBlock.left = area.wLeft * kXToDevice;
        block.rcBlock.top = area.wTop * kYToDevice;
        block.rcBlock.right = area.wRight * kXToDevice;
        block.rcBlock.bottom = area.wBottom * kYToDevice;
        block.byBlockType = 0;
        // Both flags are set on every area written; the record has no field to choose between
        // them.
        block.byEncode = 1;
        block.byPreview = 1;
    }
    cover.byCoverBlockNum = static_cast<uint8_t>(record.wAreaCount);
    // Logs the first block only. The blocks were cleared above, so a record without areas logs
    // four zeros.
    VX_LOG(2, "[left=%d,top=%d,right=%d,bottom=%d]", cover.stCoverBlock[0].rcBlock.left,
           cover.stCoverBlock[0].rcBlock.top, cover.stCoverBlock[0].rcBlock.right,
           cover.stCoverBlock[0].rcBlock.bottom);
    return StoreBlock(VX_SITE, m_hLoginHandle.load(), kCoverBlock, channel, &cover);
}

// ---- PTZ protocols ----

uint32_t CToriaDeviceObjectImplement::GetPTZProtocolInfo(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    TR_PTZ_OPT_ATTR attributes{};
    unsigned int returned = 0;
    // A result of 0 means failure here. The query has its own wait time instead of the configured
    // one used for the structure reads.
    if (TR_GetPtzOptAttr(m_hLoginHandle.load(), 1, &attributes, sizeof(attributes), &returned, kPtzWaitMs) == 0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TR_GetPtzOptAttr fail!", VX_SDKERR);
    }
    std::unique_ptr<VexioPTZProtocolInfo> record = vexio::config::NewZeroed<VexioPTZProtocolInfo>();
    if (!record) return VX_OUT_OF_MEMORY(nullptr);
    // One protocol entry is always offered, named "1"; only its attribute comes from the device.
    record->dwCount = 1;
    record->nProtocolAttr = attributes.chProtocolAttr;
    vexio::config::CopyText("1", record->szName, sizeof(record->szName), sizeof(record->szName) - 1,
                            vexio::TextCode::Utf8);
    std::memcpy(buffer, record.get(), sizeof(*record));
    return 0;
}

// ---- alarm inputs and exceptions ----

namespace {

// The alarm configuration and the system attributes, as the alarm-input
// and exception handlers read them.
struct AlarmState {
    std::unique_ptr<TR_DEV_ALARM_SCHEDULE> alarms = vexio::config::NewZeroed<TR_DEV_ALARM_SCHEDULE>();
    TR_DEV_DEVICE_CFG system = vexio::SdkBlock<TR_DEV_DEVICE_CFG>();
};

// Fills the alarm schedule and, if asked, the system attributes. Without `withSystem` the second
// part keeps its initial content and must not be read as device data or written back.
uint32_t ReadAlarmState(int64_t login, int32_t channel, bool withSystem, AlarmState* state) {
    if (!state->alarms) return VX_OUT_OF_MEMORY(nullptr);
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    uint32_t result = VX_GET_DEV_CONFIG(login, TR_DEV_ALARMCFG, channel, state->alarms.get(), waitMs,
                                        "TR_GetDevConfig TR_DEV_ALARMCFG fail!");
    // The first failure ends the call, so its error is not replaced by that of the second read.
    if (result != 0 || !withSystem) return result;
    // Channel -1, because the system attributes belong to the device as a whole and not to one
    // input.
    result = VX_GET_DEV_CONFIG(login, TR_DEV_DEVICECFG, -1, &state->system, waitMs,
                               "TR_GetDevConfig TR_DEV_DEVICECFG fail!");
    return result;
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetAlarmInParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    int32_t channel = 0;
    uint32_t result = VX_EXTRA_CHANNEL(extra, &channel);
    if (result != 0) return result;
    // The channel counts from 0 here and later indexes stAlarmIn, so both ends are checked before
    // the device is asked. The caller gets the general error, while the exact reason is kept as
    // the last error.
    if (channel < 0 || channel >= TR_MAX_ALARM_IN_NUM) {
        vexio::SetLastError(KOR_INVALID_PARAM);
        VX_LOGC(5, KOR_INVALID_PARAM, "iChannelNo >= TR_MAX_ALARM_IN_NUM");
        return KOR_GENERAL;
    }
    AlarmState state;
    result = ReadAlarmState(m_hLoginHandle.load(), channel, true, &state);
    if (result != 0) return result;
    std::unique_ptr<VexioAlarmInParam> record = vexio::config::NewZeroed<VexioAlarmInParam>();
    if (!record) return VX_OUT_OF_MEMORY(nullptr);
    const TR_ALARM_ENTRY& input = state.alarms->stAlarmIn[channel];
    // The name is made up from the number counted from 0, not read from the device: the first
    // input is "Alarmin_0".
    std::snprintf(record->szName, sizeof(record->szName), "Alarmin_%d", channel);
    vexio::config::MapToHost(kAlarmInRules, &input, record.get());
    // The second mapping adds the output and video input counts to the same record.
    // SetDevAlarmInParam later uses the record's video input count to limit the links it writes.
    vexio::config::MapToHost(kAlarmInCountRules, &state.system, record.get());
    BitsToHost(kAlarmInBits, input.dwActionMask, record.get());
    for (int k = 0; k < VEXIO_MAX_PTZ_LINKS; ++k) {
        VexioAlarmPtzLink& link = record->stPtzLink[k];
        link.wType = static_cast<uint16_t>(input.stPtzLink[k].iType);
        link.wValue = static_cast<uint16_t>(input.stPtzLink[k].iValue);
        // The set fields are filled with the current link as well, because SetDevAlarmInParam
        // reads only those. A record that is read and written back then keeps its links.
        link.wSetType = link.wType;
        link.wSetValue = link.wValue;
    }
    // Device day d is the record's day d; the device's day 0 is labelled MON.
    for (int d = 0; d < 7; ++d) {
        VexioAlarmDay& day = record->stDay[d];
        vexio::config::CopyText(kDayNames[d], day.szDay, sizeof(day.szDay), sizeof(day.szDay) - 1,
                                vexio::TextCode::Utf8);
        // The read always fills every segment of the record, whether or not the section is in use
        // on the device; only hours and minutes are carried.
        day.wSegmentCount = VEXIO_ALARM_DAY_SEGMENTS;
        for (int s = 0; s < VEXIO_ALARM_DAY_SEGMENTS; ++s) {
            const TR_TSECT& section = input.stSect[d][s];
            day.stSegment[s].wBeginHour = static_cast<uint16_t>(section.iBeginHour);
            day.stSegment[s].wBeginMinute = static_cast<uint16_t>(section.iBeginMin);
            day.stSegment[s].wEndHour = static_cast<uint16_t>(section.iEndHour);
            day.stSegment[s].wEndMinute = static_cast<uint16_t>(section.iEndMin);
        }
    }
    std::memcpy(buffer, record.get(), sizeof(*record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevAlarmInParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    std::unique_ptr<VexioAlarmInParam> record = vexio::config::NewZeroed<VexioAlarmInParam>();
    if (!record) return VX_OUT_OF_MEMORY(nullptr);
    std::memcpy(record.get(), buffer, sizeof(*record));
    // Counted from 1, as in the other write records, so 1 is subtracted for the device calls and
    // for the index into stAlarmIn.
    const int32_t channel = record->wChannel;
    AlarmState state;
    uint32_t result = ReadAlarmState(m_hLoginHandle.load(), channel - 1, true, &state);
    if (result != 0) return result;
    // Has to stay ahead of the stAlarmIn access below, which this check keeps inside the array.
    if (channel < 1 || channel > TR_MAX_ALARM_IN_NUM) {
        vexio::SetLastError(KOR_INVALID_PARAM);
        VX_LOGC(5, KOR_INVALID_PARAM, "iChannelNo >= TR_MAX_ALARM_IN_NUM");
        return KOR_GENERAL;
    }
    TR_ALARM_ENTRY& input = state.alarms->stAlarmIn[channel - 1];
    // The reverse of ContactToHost: the record's 0 is stored as 1 and its 1 as 0. Any other value
    // matches neither line and keeps the device's type.
    if (record->wContactType == 0) input.byAlarmType = 1;
    if (record->wContactType == 1) input.byAlarmType = 0;
    input.byAlarmEn = static_cast<uint8_t>(record->wEnable);
    uint32_t mask = input.dwActionMask;
    BitsToSdk(kAlarmInBits, record.get(), &mask);
    input.dwActionMask = mask;
    // The smallest of three limits: the record's own count, the device's video inputs and the size
    // of the array. A record with 16 on a device with 8 writes at most 8 links, and the rest keep
    // their device values.
    const int links = std::min<int>(std::min<int>(record->wVideoInNum, state.system.byVideoInNum), VEXIO_MAX_PTZ_LINKS);
    for (int k = 0; k < links; ++k) {
        input.stPtzLink[k].iType = record->stPtzLink[k].wSetType & 0xFF;
        input.stPtzLink[k].iValue = record->stPtzLink[k].wSetValue & 0xFF;
    }
    for (int d = 0; d < 7; ++d) {
        const VexioAlarmDay& day = record->stDay[d];
        // A record may give fewer segments than it has room for; sections past the count keep the
        // times read from the device.
        const int count = std::min<int>(day.wSegmentCount, VEXIO_ALARM_DAY_SEGMENTS);
        for (int s = 0; s < count; ++s) {
            TR_TSECT& section = input.stSect[d][s];
            // Only the low byte of each time field is used. The section's seconds and its enable
            // flag are not touched, as the record has no values for them here.
            section.iBeginHour = day.stSegment[s].wBeginHour & 0xFF;
            section.iBeginMin = day.stSegment[s].wBeginMinute & 0xFF;
            section.iEndHour = day.stSegment[s].wEndHour & 0xFF;
            section.iEndMin = day.stSegment[s].wEndMinute & 0xFF;
        }
    }
    result = VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_ALARMCFG, channel - 1, state.alarms.get(), kWriteWaitMs,
                               "TR_SetDevConfig TR_DEV_ALARMCFG fail!");
    // The system attributes are written only after the alarm schedule was accepted. If the second
    // write fails, the schedule stays changed on the device although the call reports an error.
    if (result != 0) return result;
    return VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_DEVICECFG, -1, &state.system, kWriteWaitMs,
                             "TR_SetDevConfig TR_DEV_DEVICECFG fail!");
}

uint32_t CToriaDeviceObjectImplement::GetExceptionParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    AlarmState state;
    // Channel -1 reads the schedule for the device as a whole, where the alarm input handlers name
    // one input.
    const uint32_t result = ReadAlarmState(m_hLoginHandle.load(), -1, true, &state);
    if (result != 0) return result;
    VexioExceptionParam record{};
    // Exception handling is taken from the mask of the first alarm entry alone; the other entries
    // are not consulted.
    BitsToHost(kExceptionBits, state.alarms->stAlarmIn[0].dwActionMask, &record);
    record.wAlarmOutNum = state.system.byAlarmOutNum;
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevExceptionParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("config buffer");
    const VexioExceptionParam record = RecordOf<VexioExceptionParam>(buffer);
    AlarmState state;
    // The system attributes are not needed for the write, so the second device read is skipped and
    // state.system must not be used below.
    const uint32_t result = ReadAlarmState(m_hLoginHandle.load(), -1, false, &state);
    if (result != 0) return result;
    uint32_t mask = state.alarms->stAlarmIn[0].dwActionMask;
    // Bits 8, 3 and 0 can be added to the mask. Bit 7 is reported by GetExceptionParam, but its
    // row is not writable, so it goes back as the device had it.
    BitsToSdk(kExceptionBits, &record, &mask);
    state.alarms->stAlarmIn[0].dwActionMask = mask;
    // The full schedule is sent with only the first entry's mask changed, so the other inputs keep
    // the settings just read.
    return VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_ALARMCFG, -1, state.alarms.get(), kWriteWaitMs,
                             "TR_SetDevConfig TR_DEV_ALARMCFG fail!");
}

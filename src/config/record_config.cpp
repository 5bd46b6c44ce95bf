// Record schedules of a channel: half-hour cells or explicit segments on the
// host's Monday-first week, the device's Sunday-first week of six sections a
// day, through the binary record configuration or the "Record" document.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "config/config_common.h"
#include "config/secret_text.h"
#include "config/week_sections.h"
#include "frame/channel.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"

using vexio::KOR_GENERAL;
using vexio::KOR_INVALID_PARAM;
using vexio::KOR_NO_MEMORY;
using vexio::KOR_NOT_SUPPORTED;
using vexio::config::HostDayToSdk;
using vexio::config::kDaySections;
using vexio::config::kWeekDays;
using vexio::config::SdkDayToHost;
using vexio::config::Section;
using vexio::config::WeekBuilder;
using vexio::config::WeekSections;

namespace {

// Applies to both device calls when the "Record" document is written. The binary path uses the
// query wait time and kWriteWaitMs instead.
constexpr int32_t kStructuredWaitMs = 3000;
constexpr int kCells = VEXIO_RECORD_CELLS;

// Recording kinds: the host's kind code and cell character against the
// device's record mask.
struct RecordKind {
    // The form used by explicit segments, in dwKind.
    uint32_t code;
    // The form used by the half-hour cells, one character per cell.
    char cell;
    // The form stored in a section's iEnable, where 0 means that the section is off.
    int32_t mask;
};
// Codes and masks are numbered differently, so neither can stand in for the other: code 2 is mask
// 1, code 4 is mask 2 and code 1 is mask 4.
const RecordKind kKinds[] = {
    {1, '1', 4},  // regular
    {2, '2', 1},  // motion
    {4, '4', 2},  // alarm
    {5, '5', 8},  // motion and alarm
};
// Equal to the regular kind's mask, so a host kind without a row, such as 3, is written as regular
// recording and reads back as 1.
constexpr int32_t kOtherKindMask = 4;

// Code 0 would also fall through to the regular mask, so callers must drop empty segments first,
// as WeekOfSegments does.
int32_t MaskOfCode(uint32_t code) {
    for (const RecordKind& kind : kKinds) {
        if (kind.code == code) return kind.mask;
    }
    return kOtherKindMask;
}
// The same holds for '0' and the zero byte: WeekOfCells filters them with EmptyCell before asking
// for a mask.
int32_t MaskOfCell(char cell) {
    for (const RecordKind& kind : kKinds) {
        if (kind.cell == cell) return kind.mask;
    }
    return kOtherKindMask;
}
// A mask the table does not know reads as kind 0 / "0".
const RecordKind* KindOfMask(int32_t mask) {
    // Compares whole masks, not single bits: 8 is motion and alarm, but 3, the bits of motion plus
    // alarm, has no row and gives null.
    for (const RecordKind& kind : kKinds) {
        if (kind.mask == mask) return &kind;
    }
    return nullptr;
}
uint32_t CodeOfMask(int32_t mask) {
    const RecordKind* kind = KindOfMask(mask);
    return kind != nullptr ? kind->code : 0;
}
char CellOfMask(int32_t mask) {
    const RecordKind* kind = KindOfMask(mask);
    return kind != nullptr ? kind->cell : '0';
}

// A cell without recording: "0", and the zero byte a read leaves in cells
// that no section covers.
bool EmptyCell(char cell) { return cell == '0' || cell == '\0'; }

// ---- host record -> sections ----
WeekBuilder WeekOfCells(const VexioRecordConfig& record) {
    // Joins neighbouring cells of the same kind into one section. With '2' in cells 3 to 5, the
    // run starts at 3, which is 1:30, and stops at 6, which is 3:00, giving one motion section
    // from 1:30 to 3:00.
    WeekBuilder week;
    for (int hostDay = 0; hostDay < kWeekDays; ++hostDay) {
        const char* cells = record.szCells[hostDay];
        // Rows of the record start on Monday and the device's days on Sunday, so the row index
        // can't be used for the device directly.
        const int sdkDay = HostDayToSdk(hostDay);
        int cell = 0;
        while (cell < kCells) {
            const char kind = cells[cell];
            if (EmptyCell(kind)) {
                ++cell;
                continue;
            }
            const int start = cell;
            while (cell < kCells && cells[cell] == kind) ++cell;
            // The run ends where the next cell begins; a run through the last
            // cell ends at midnight.
            const TR_TSECT section = cell >= kCells ? Section(MaskOfCell(kind), start / 2, (start % 2) * 30, 0, 24, 0, 0)
                                                    : Section(MaskOfCell(kind), start / 2, (start % 2) * 30, 0,
                                                              cell / 2, (cell % 2) * 30, 0);
            week.Add(sdkDay, section);  // past six sections a day, later runs are dropped
        }
    }
    return week;
}

WeekBuilder WeekOfSegments(const VexioRecordConfigEx& record) {
    WeekBuilder week;
    for (int hostDay = 0; hostDay < kWeekDays; ++hostDay) {
        for (const VexioRecordSegment& segment : record.stSegment[hostDay]) {
            // Without this test an unused segment would become regular recording, because
            // MaskOfCode turns 0 into 4.
            if (segment.dwKind == 0) continue;
            week.Add(HostDayToSdk(hostDay), Section(MaskOfCode(segment.dwKind), segment.byBeginHour,
                                                    segment.byBeginMinute, 0, segment.byEndHour, segment.byEndMinute,
                                                    0));
        }
    }
    return week;
}

// ---- sections -> host record ----
void CellsOfWeek(const WeekSections& week, VexioRecordConfig* record) {
    // Cells that no section covers stay zero bytes, which EmptyCell treats like '0' when the
    // record is written back.
    std::memset(record->szCells, 0, sizeof(record->szCells));
    for (int sdkDay = 0; sdkDay < kWeekDays; ++sdkDay) {
        char* cells = record->szCells[SdkDayToHost(sdkDay)];
        for (const TR_TSECT& section : week.day[sdkDay]) {
            // Skips sections that are off and those ending at 0:00. One ending at 0:15 passes and
            // marks cell 0.
            if (section.iEnable == 0 || (section.iEndHour <= 0 && section.iEndMin < 1)) continue;
            // The reverse of WeekOfCells: 1:30 to 3:00 gives start 3 and end 6, which the boundary
            // rule lowers to 5. With an end of 3:10 the end stays 6, since part of that cell is
            // covered.
            int start = section.iBeginHour * 2 + section.iBeginMin / 30;
            int end = section.iEndHour * 2 + section.iEndMin / 30;
            // An end on a half-hour boundary does not cover the cell there.
            if (end > 0 && section.iEndMin % 30 == 0) --end;
            // Both ends are held inside the day's row, so odd hours from the device can't index
            // outside it.
            if (start < 0) start = 0;
            if (end >= kCells) end = kCells - 1;
            // An empty section ends up here too: 5:00 to 5:00 gives start 10 and end 9.
            if (start > end) continue;  // nothing of the day
            const char kind = CellOfMask(section.iEnable);
            // Both edge cells must be saved before the fill overwrites them. If motion ran to 1:15
            // and regular recording follows until 2:00, both touch cell 2; it holds '2', which is
            // above '1', and so stays '2'.
            const char atStart = cells[start];
            const char atEnd = cells[end];
            for (int cell = start; cell <= end; ++cell) cells[cell] = kind;
            // Where a section already marked a higher kind, its edge cell keeps it.
            if (static_cast<unsigned char>(atStart) > static_cast<unsigned char>(kind)) cells[start] = atStart;
            if (static_cast<unsigned char>(atEnd) > static_cast<unsigned char>(kind)) cells[end] = atEnd;
        }
    }
}

void SegmentsOfWeek(const WeekSections& week, VexioRecordConfigEx* record) {
    for (int sdkDay = 0; sdkDay < kWeekDays; ++sdkDay) {
        VexioRecordSegment* segments = record->stSegment[SdkDayToHost(sdkDay)];
        for (int j = 0; j < kDaySections; ++j) {
            // A section keeps its slot number, so one that is off leaves a gap. The gap is not
            // cleared here; the caller must pass a zeroed record, as GetRecordConfigEx does.
            const TR_TSECT& section = week.day[sdkDay][j];
            if (section.iEnable == 0) continue;
            VexioRecordSegment& segment = segments[j];
            segment.byBeginHour = static_cast<uint8_t>(section.iBeginHour);
            segment.byBeginMinute = static_cast<uint8_t>(section.iBeginMin);
            segment.byEndHour = static_cast<uint8_t>(section.iEndHour);
            segment.byEndMinute = static_cast<uint8_t>(section.iEndMin);
            // A mask without a row gives kind 0 while the times are still filled in.
            // WeekOfSegments skips such a segment if the record is written back.
            segment.dwKind = CodeOfMask(section.iEnable);
        }
    }
}

// ---- arguments ----
struct Target {
    int32_t channel;      // counted from 1
    // Borrowed from the caller's request, not copied, so a Target must not outlive that string.
    const char* address;  // for log lines
};

// The device pointer must already be checked for null. A missing address becomes an empty string
// because the log lines print it with %s.
Target TargetOf(const void* device) {
    VexioStreamRequest request;
    std::memcpy(&request, device, sizeof(request));
    return Target{request.nChannel, request.pszDevAddr != nullptr ? request.pszDevAddr : ""};
}

// The return value is KOR_GENERAL, although the log line carries KOR_INVALID_PARAM.
uint32_t NullRecordArgument() {
    vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
    VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: pstDevice or record config is NULL");
    return KOR_GENERAL;
}

// The device's week, redundancy and stream type of a channel.
struct DeviceSchedule {
    // ReadSchedule fills all three on success. After a failure the two numbers may be unset, so
    // the result has to be tested before the schedule is used.
    WeekSections week;
    uint32_t redundancy;
    uint32_t streamType;
};

}  // namespace

// ---- reading ----

namespace vexio {
namespace config {
namespace {

uint32_t ReadSchedule(CToriaDeviceObjectImplement* dev, const Target& target, DeviceSchedule* out) {
    int32_t sdkChannel = 0;
    if (!SdkChannelOf(target.channel, &sdkChannel)) return VX_REFUSE_CHANNEL(target.channel);
    if (dev->IsSupportJsonConfig() == 1) {
        std::unique_ptr<char[]> text = NewText(kConfigTextSize);
        if (!text) return VX_OUT_OF_MEMORY(nullptr);
        std::unique_ptr<TR_CFG_RECORD> record = NewZeroed<TR_CFG_RECORD>();
        if (!record) return VX_OUT_OF_MEMORY(nullptr);
        if (dev->GetNewDevConfig("Record", sdkChannel, record.get(), text.get()) != 1) {
            return CaptureSdkFailure().code;
        }
        out->week = LoadWeek(record->stuTimeSection);
        out->redundancy = static_cast<uint32_t>(record->bRedundancyEn);
        out->streamType = static_cast<uint32_t>(record->nStreamType);
        return 0;
    }
    TR_DEV_RECORD_CFG record = vexio::SdkBlock<TR_DEV_RECORD_CFG>();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    const uint32_t result = VX_GET_DEV_CONFIG(dev->m_hLoginHandle.load(), TR_DEV_RECORDCFG, sdkChannel, &record,
                                              waitMs, "TR_GetDevConfig TR_DEV_RECORDCFG fail!");
    if (result != 0) return result;
    out->week = LoadWeek(record.stSect);
    out->redundancy = record.byRedundancy;
    out->streamType = record.byRecordType;
    return 0;
}

}  // namespace
}  // namespace config
}  // namespace vexio

uint32_t CToriaDeviceObjectImplement::GetRecordConfig(void* device, void* recordConfig) {
    if (device == nullptr || recordConfig == nullptr) return NullRecordArgument();
    DeviceSchedule schedule;
    const uint32_t result = vexio::config::ReadSchedule(this, TargetOf(device), &schedule);
    if (result != 0) return result;
    // Only the fields a read fills change; the rest is the caller's.
    VexioRecordConfig record;
    // The caller's record is the starting point. Its dwStreamType, for example, is not set below
    // and comes back as it was passed in.
    std::memcpy(&record, recordConfig, sizeof(record));
    record.iRecord = 1;
    record.dwValid = 1;
    record.dwRedundancy = schedule.redundancy;
    for (VexioRecordDay& day : record.stDay) day.dwFirst = 0;
    // Clears all cells before marking them, so no old cell of the caller survives.
    CellsOfWeek(schedule.week, &record);
    std::memcpy(recordConfig, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetRecordConfigEx(void* device, void* recordConfigEx) {
    if (device == nullptr || recordConfigEx == nullptr) return NullRecordArgument();
    DeviceSchedule schedule;
    const uint32_t result = vexio::config::ReadSchedule(this, TargetOf(device), &schedule);
    if (result != 0) return result;
    // Starts from zero, unlike GetRecordConfig: the caller's whole record is replaced, and slots
    // without a section read as kind 0.
    VexioRecordConfigEx record{};
    record.iRecord = 1;
    record.dwValid = 1;
    record.dwRedundancy = schedule.redundancy;
    record.dwStreamType = schedule.streamType;
    SegmentsOfWeek(schedule.week, &record);
    std::memcpy(recordConfigEx, &record, sizeof(record));
    return 0;
}

// ---- writing ----

uint32_t CToriaDeviceObjectImplement::WriteRecordSchedule(const void* device, int32_t iRecord,
                                                          const WeekSections& week, uint32_t streamType,
                                                          bool extended) {
    const Target target = TargetOf(device);
    int32_t sdkChannel = 0;
    if (!vexio::SdkChannelOf(target.channel, &sdkChannel)) return VX_REFUSE_CHANNEL(target.channel);
    char failText[192];

    if (IsSupportJsonConfig() == 1) {
        std::unique_ptr<char[]> text = vexio::config::NewText(vexio::config::kConfigTextSize);
        if (!text) {
            VX_OUT_OF_MEMORY(nullptr);
            return KOR_GENERAL;
        }
        std::unique_ptr<TR_CFG_RECORD> record = vexio::config::NewZeroed<TR_CFG_RECORD>();
        if (!record) return VX_OUT_OF_MEMORY(nullptr);
        int error2 = 0;
        if (TR_GetNewDevConfig(m_hLoginHandle.load(), "Record", sdkChannel, text.get(), vexio::config::kConfigTextSize,
                               &error2, kStructuredWaitMs, nullptr) == 0) {
            VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d,DevIP=%s,chan=%d]Call TR_GetNewDevConfig(CMD:CFG_CMD_RECORD) "
                                  "Fail, error2:%d",
                                  VX_SDKERR, target.address, target.channel, error2);
        }
        unsigned int length = 0;
        if (TR_ParseData("Record", text.get(), record.get(), sizeof(TR_CFG_RECORD), &length) == 0) {
            uint32_t code = 0;
            VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]Call TR_ParseData Fail", VX_SDKERR);
            VX_LOGC(5, code, "[szInBuffer=%s]", vexio::config::LoggedDocument(text.get()).c_str());
            return code;
        }
        if (iRecord != 0) {
            vexio::config::StoreWeek(week, record->stuTimeSection);
            for (auto& day : record->stuTimeSection) {
                for (TR_TSECT& section : day) {
                    if (section.iEnable == 0) section.iEndHour = 24;
                }
            }
        } else {
            std::memset(record->stuTimeSection, 0, sizeof(record->stuTimeSection));
        }
        for (int day = 0; day < kWeekDays; ++day) {
            for (const TR_TSECT& section : record->stuTimeSection[day]) {
                VX_LOG(3, "Time Info %d %d %d %d %d %d %d", day, section.iBeginHour, section.iBeginMin,
                       section.iBeginSec, section.iEndHour, section.iEndMin, section.iEndSec);
                VX_LOG(3, "Mask %d", section.iEnable);
            }
        }
        record->nStreamType = static_cast<int32_t>(streamType);
        std::memset(text.get(), 0, vexio::config::kConfigTextSize);
        if (TR_PacketData("Record", record.get(), sizeof(TR_CFG_RECORD), text.get(), vexio::config::kConfigTextSize) ==
            0) {
            VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]Call TR_PacketData Fail.", VX_SDKERR);
        }
        int restart = 0;
        error2 = 0;
        if (TR_SetNewDevConfig(m_hLoginHandle.load(), "Record", sdkChannel, text.get(), vexio::config::kConfigTextSize,
                               &error2, &restart, kStructuredWaitMs) == 0) {
            VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d,DevIP=%s,chan=%d]Call TR_SetNewDevConfig(CMD:CFG_CMD_RECORD) "
                                  "Fail, error2:%d",
                                  VX_SDKERR, target.address, target.channel, error2);
        }
        if (restart == 1) {
            VX_LOGC(5, KOR_GENERAL,
                    extended ? "[DevIP=%s,chan=%d]VexioPlugin: Call TR_SetNewDevConfig(CMD:CFG_CMD_RECORD) Success and "
                               "Restart!!!"
                             : "[DevIP=%s,Chan=%d]VexioPlugin: Call TR_SetNewDevConfig(CMD:CFG_CMD_RECORD) Success and "
                               "Restart!!!",
                    target.address, target.channel);
        }
        return 0;
    }

    // Binary path: every channel's record is read and written back; only the
    // addressed channel's changes.
    TR_DEV_DEVICE_CFG system = vexio::SdkBlock<TR_DEV_DEVICE_CFG>();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    std::snprintf(failText, sizeof(failText), "[DevIP=%s,chan=%d]Call TR_GetDevConfig(CMD:TR_DEV_DEVICECFG) Fail.",
                  target.address, target.channel);
    uint32_t result = VX_GET_DEV_CONFIG_EXACT(m_hLoginHandle.load(), TR_DEV_DEVICECFG, 0, &system, waitMs, failText);
    if (result != 0) return result;
    const int count = system.byVideoInNum;
    if (target.channel < 1 || target.channel > count) {
        vexio::SetLastError(KOR_INVALID_PARAM);
        VX_LOGC(5, KOR_INVALID_PARAM, "[chan=%d,chanalcount=%d]VexioPlugin: channel out of range", target.channel,
                count);
        return KOR_INVALID_PARAM;
    }
    std::unique_ptr<TR_DEV_RECORD_CFG[]> records(new (std::nothrow) TR_DEV_RECORD_CFG[count]());
    if (records) {
        for (int c = 0; c < count; ++c) vexio::SetSizeWords(records[c]);
    }
    if (!records) {
        if (extended) {
            VX_LOGC(5, KOR_NO_MEMORY, "VexioPlugin: New TRDEV_RECORD_CFG[%d] Fail", count);
            return KOR_NO_MEMORY;
        }
        VX_LOGC(5, KOR_GENERAL, "[chanalcount=%d]VexioPlugin: New TRDEV_RECORD_CFG Fail", count);
        return KOR_GENERAL;
    }
    const uint32_t size = static_cast<uint32_t>(count) * sizeof(TR_DEV_RECORD_CFG);
    std::snprintf(failText, sizeof(failText), "[DevIP=%s,chan=%d]Call TR_GetDevConfig(CMD:TR_DEV_RECORDCFG) Fail.",
                  target.address, target.channel);
    result = vexio::config::GetDevConfigAt(VX_SITE, m_hLoginHandle.load(), TR_DEV_RECORDCFG, -1, records.get(), size,
                                           waitMs, failText);
    if (result != 0) return result;
    TR_DEV_RECORD_CFG& record = records[sdkChannel];
    if (iRecord != 0) {
        record.dwSize = sizeof(TR_DEV_RECORD_CFG);
        vexio::config::StoreWeek(week, record.stSect);
    } else {
        std::memset(record.stSect, 0, sizeof(record.stSect));
    }
    record.byRecordType = static_cast<uint8_t>(streamType);
    std::snprintf(failText, sizeof(failText), "[DevIP=%s,chan=%d]Call TR_SetDevConfig(CMD:TR_DEV_RECORDCFG)",
                  target.address, target.channel);
    return vexio::config::SetDevConfigAt(VX_SITE, m_hLoginHandle.load(), TR_DEV_RECORDCFG, -1, records.get(), size,
                                         vexio::config::kWriteWaitMs, failText);
}

uint32_t CToriaDeviceObjectImplement::SetRecordConfig(void* device, void* recordConfig) {
    if (device == nullptr || recordConfig == nullptr) return NullRecordArgument();
    VexioRecordConfig record;
    std::memcpy(&record, recordConfig, sizeof(record));
    // The cells are converted even if iRecord is 0, in which case the week is not used. The
    // record's dwRedundancy is not passed on, so writing leaves the device's setting alone.
    const WeekBuilder week = WeekOfCells(record);
    return WriteRecordSchedule(device, record.iRecord, week.Week(), record.dwStreamType, false);
}

uint32_t CToriaDeviceObjectImplement::SetRecordConfigEx(void* device, void* recordConfigEx, uint32_t type) {
    // Type 0 writes the schedule and type 2 clears it. The test comes before the null check, so a
    // wrong type is reported as unsupported even with null arguments.
    if (type != 0 && type != 2) {
        VX_LOGC(5, KOR_NOT_SUPPORTED, "[type=%d]not support commond type", static_cast<int32_t>(type));
        return KOR_NOT_SUPPORTED;
    }
    if (device == nullptr || recordConfigEx == nullptr) return NullRecordArgument();
    VexioRecordConfigEx record;
    std::memcpy(&record, recordConfigEx, sizeof(record));
    if (type == 2) {
        // Clearing: the caller's record says so too.
        record.iRecord = 0;
        // Copies just these bytes to the start of the caller's record, so iRecord must remain its
        // first member. This happens before the device is contacted and stands even if the write
        // then fails.
        std::memcpy(recordConfigEx, &record.iRecord, sizeof(record.iRecord));
    }
    const WeekBuilder week = WeekOfSegments(record);
    return WriteRecordSchedule(device, record.iRecord, week.Week(), record.dwStreamType, true);
}

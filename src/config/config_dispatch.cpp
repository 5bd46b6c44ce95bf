// Configuration read and write by command number. Each command has one row
// in a table: its handler, or the fixed answer of a command that has none.
// Read and write commands are numbered separately.
#include <cstring>

#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"

using vexio::KOR_GENERAL;
using vexio::KOR_INVALID_PARAM;
using vexio::KOR_NOT_LOGGED_IN;
using vexio::KOR_NOT_SUPPORTED;

namespace {

using ConfigHandler = uint32_t (CToriaDeviceObjectImplement::*)(void* buffer, uint32_t size, void* extra);

enum class RowKind : uint8_t {
    Handler,        // call the handler; a row without one answers as Unsupported
    Zero,           // return 0 at once, buffer untouched
    Unsupported,    // last error 4020, warning line, 0x8190005C
    Refused,        // last error -1 with the refusal text, 0x81900015
    RefusedLogged,  // as Refused, with an error line
};

struct CommandRow {
    RowKind kind;
    const char* refusal;
    ConfigHandler handler;
    // Bytes of the command's host record; 0 for a record without a fixed
    // size. A buffer size of 0 is taken as a full record.
    uint32_t recordSize;
    // A read clears its whole record before it asks the device, so a refused
    // read leaves nothing of what the host's buffer held. Not the records
    // that carry the host's inputs or whose Part keeps the buffer.
    bool clearsRecord;
    // Answered also without a login: the connection state, which is how the
    // host learns that a device whose login was torn down went offline.
    bool withoutLogin = false;
};

constexpr const char* kToriaSdkNotSupport = "toriaSDK not support";
constexpr const char* kToriaNotSupport = "toria not support";

constexpr CommandRow H(ConfigHandler handler = nullptr, uint32_t recordSize = 0) {
    return CommandRow{RowKind::Handler, nullptr, handler, recordSize, recordSize != 0};
}
// A handler whose fixed record is not cleared first.
constexpr CommandRow Kept(ConfigHandler handler, uint32_t recordSize, bool withoutLogin = false) {
    return CommandRow{RowKind::Handler, nullptr, handler, recordSize, false, withoutLogin};
}
constexpr CommandRow Unsupported() {
    return CommandRow{RowKind::Unsupported, nullptr, nullptr, 0, false};
}
constexpr CommandRow Refused(const char* text) {
    return CommandRow{RowKind::Refused, text, nullptr, 0, false};
}

// Read commands 0 to 37; the comment names the handler of each row.
const CommandRow kReadRows[] = {
    /*  0 */ Unsupported(),
    /*  1 */ H(&CToriaDeviceObjectImplement::GetDevBaseParam, sizeof(VexioDevBaseParam)),
    /*  2 */ H(&CToriaDeviceObjectImplement::GetServerParamInfo, sizeof(VexioServerParam)),
    /*  3 */ CommandRow{RowKind::Zero, nullptr, nullptr, 0, false},
    /*  4 */ H(&CToriaDeviceObjectImplement::GetDevInfoParam, sizeof(VexioDevInfo)),
    /*  5 */ H(&CToriaDeviceObjectImplement::GetDevNetParam, sizeof(VexioNetParam)),
    /*  6 */ H(&CToriaDeviceObjectImplement::GetDevDDNSParam, sizeof(VexioDdnsParam)),
    /*  7 */ H(&CToriaDeviceObjectImplement::GetDevVersionParam, sizeof(VexioVersionParam)),
    /*  8 */ CommandRow{RowKind::RefusedLogged, kToriaSdkNotSupport, nullptr, 0, false},  // GetDevIpcParam
    /*  9 */ H(&CToriaDeviceObjectImplement::GetDevUserParam, sizeof(VexioUserParam)),
    /* 10 */ H(&CToriaDeviceObjectImplement::GetCompressionParam, sizeof(VexioCompressionParam)),
    /* 11 */ H(&CToriaDeviceObjectImplement::GetMotionParam, sizeof(VexioMotionParam)),
    /* 12 */ H(&CToriaDeviceObjectImplement::GetMotionAreaParam, sizeof(VexioMotionAreaParam)),
    /* 13 */ H(&CToriaDeviceObjectImplement::GetHideAlarmParam, sizeof(VexioHideAlarmParam)),
    /* 14 */ Refused(kToriaSdkNotSupport),
    /* 15 */ H(&CToriaDeviceObjectImplement::GetVILostParam, sizeof(VexioVideoLostParam)),
    /* 16 */ H(&CToriaDeviceObjectImplement::GetHideParam, sizeof(VexioHideParam)),
    /* 17 */ H(&CToriaDeviceObjectImplement::GetHideAreaParam, sizeof(VexioHideAreaParam)),
    /* 18 */ H(&CToriaDeviceObjectImplement::GetPicParam, sizeof(VexioPicParam)),
    /* 19 */ H(&CToriaDeviceObjectImplement::GetShowStringParam, sizeof(VexioShowStringParam)),
    /* 20 */ H(&CToriaDeviceObjectImplement::GetRS485Param, sizeof(VexioRS485Param)),
    /* 21 */ Refused(kToriaNotSupport),
    /* 22 */ H(&CToriaDeviceObjectImplement::GetImageParam, sizeof(VexioImageParam)),
    /* 23 */ H(&CToriaDeviceObjectImplement::GetPTZProtocolInfo, sizeof(VexioPTZProtocolInfo)),
    /* 24 */ H(&CToriaDeviceObjectImplement::GetAlarmInParam, sizeof(VexioAlarmInParam)),
    /* 25 */ Refused(kToriaNotSupport),
    /* 26 */ H(&CToriaDeviceObjectImplement::GetExceptionParam, sizeof(VexioExceptionParam)),
    /* 27 */ H(&CToriaDeviceObjectImplement::GetResolutionList, sizeof(VexioResolutionList)),
    /* 28 */ Unsupported(),
    /* 29 */ Unsupported(),
    /* 30 */ Unsupported(),
    /* 31 */ Unsupported(),
    /* 32 */ Kept(&CToriaDeviceObjectImplement::GetDevChannelNum, sizeof(uint32_t)),  // the count
    /* 33 */ Kept(&CToriaDeviceObjectImplement::GetDevInfoParamEx, sizeof(VexioDevInfoEx)),  // holds inputs
    /* 34 */ Unsupported(),
    /* 35 */ Kept(&CToriaDeviceObjectImplement::GetConnStatus, sizeof(uint32_t), true),  // the status word
    /* 36 */ H(&CToriaDeviceObjectImplement::GetDevTime, sizeof(VexioDevTime)),
    /* 37 */ H(&CToriaDeviceObjectImplement::GetDevModel),  // a text of the buffer's size
};
static_assert(sizeof(kReadRows) / sizeof(kReadRows[0]) == 38, "read commands 0 to 37");

// Write commands 0 to 25.
const CommandRow kWriteRows[] = {
    /*  0 */ Unsupported(),
    /*  1 */ H(&CToriaDeviceObjectImplement::SetServerParamInfo, sizeof(VexioServerParam)),
    /*  2 */ H(&CToriaDeviceObjectImplement::SetDevNetParam, sizeof(VexioNetParam)),
    /*  3 */ H(&CToriaDeviceObjectImplement::SetDevDDNSParam, sizeof(VexioDdnsParam)),
    /*  4 */ H(&CToriaDeviceObjectImplement::SetDevUserParam, sizeof(VexioUserParam)),
    /*  5 */ H(&CToriaDeviceObjectImplement::SetDevCompressionParam, sizeof(VexioCompressionParam)),
    /*  6 */ H(&CToriaDeviceObjectImplement::SetDevMotionParam, sizeof(VexioMotionParam)),
    /*  7 */ H(&CToriaDeviceObjectImplement::SetDevMotionAreaParam, sizeof(VexioMotionAreaSet)),
    /*  8 */ H(&CToriaDeviceObjectImplement::SetDevHideAlarmParam, sizeof(VexioHideAlarmParam)),
    /*  9 */ Refused(kToriaSdkNotSupport),
    /* 10 */ H(&CToriaDeviceObjectImplement::SetDevVideoLostParam, sizeof(VexioVideoLostParam)),
    /* 11 */ Refused(kToriaSdkNotSupport),
    /* 12 */ H(&CToriaDeviceObjectImplement::SetDevHideAreaParam, sizeof(VexioHideAreaParam)),
    /* 13 */ H(&CToriaDeviceObjectImplement::SetDevPicParam, sizeof(VexioPicParam)),
    /* 14 */ H(&CToriaDeviceObjectImplement::SetDevShowStringParam, sizeof(VexioShowStringParam)),
    /* 15 */ H(&CToriaDeviceObjectImplement::SetDevRS485Param, sizeof(VexioRS485Param)),
    /* 16 */ Refused(kToriaNotSupport),
    /* 17 */ H(&CToriaDeviceObjectImplement::SetDevImageParam, sizeof(VexioImageParam)),
    /* 18 */ H(&CToriaDeviceObjectImplement::SetDevAlarmInParam, sizeof(VexioAlarmInParam)),
    /* 19 */ Refused(kToriaSdkNotSupport),
    /* 20 */ H(&CToriaDeviceObjectImplement::SetDevExceptionParam, sizeof(VexioExceptionParam)),
    /* 21 */ Refused(kToriaSdkNotSupport),
    /* 22 */ Refused(kToriaSdkNotSupport),
    /* 23 */ H(&CToriaDeviceObjectImplement::SetDevTime, sizeof(VexioDevTime)),
    /* 24 */ H(&CToriaDeviceObjectImplement::SetDevOff),  // takes no buffer
    /* 25 */ H(&CToriaDeviceObjectImplement::SetChannelNameParam),  // channel through extra, name in the buffer
};
static_assert(sizeof(kWriteRows) / sizeof(kWriteRows[0]) == 26, "write commands 0 to 25");

// The row of a command; commands outside the table are unsupported.
template <size_t N>
const CommandRow& RowFor(const CommandRow (&rows)[N], int32_t command) {
    static constexpr CommandRow kOutside = Unsupported();
    if (command < 1 || static_cast<size_t>(command) >= N) return kOutside;
    const CommandRow& row = rows[command];
    if (row.kind == RowKind::Handler && row.handler == nullptr) return kOutside;
    return row;
}

// Shared by reads and writes: the login check, the command's row, its answer.
template <size_t N>
uint32_t Dispatch(CToriaDeviceObjectImplement* dev, const CommandRow (&rows)[N], bool read, const char* notLoggedIn,
                  uint32_t command, void* buffer, uint32_t size, void* extra) {
    const int32_t cmd = static_cast<int32_t>(command);
    const CommandRow& row = RowFor(rows, cmd);
    if (dev->m_hLoginHandle.load() == 0 && !row.withoutLogin) {
        vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN);
        VX_LOGC(5, KOR_NOT_LOGGED_IN, "%s", notLoggedIn);
        return KOR_GENERAL;
    }
    VX_LOG(5, "[command=%d]", cmd);
    switch (row.kind) {
        case RowKind::Handler:
            // A buffer shorter than the record would be written or read past
            // its end: refused before any device traffic.
            if (size != 0 && row.recordSize != 0 && size < row.recordSize) {
                vexio::SetLastError(KOR_INVALID_PARAM);
                VX_LOGC(5, KOR_INVALID_PARAM, "[command=%d,size=%u,needed=%u]VexioPlugin: buffer too small for the record",
                        cmd, size, row.recordSize);
                return KOR_INVALID_PARAM;
            }
            if (read && row.clearsRecord && buffer != nullptr) std::memset(buffer, 0, row.recordSize);
            return (dev->*row.handler)(buffer, size, extra);
        case RowKind::Zero:
            return 0;
        case RowKind::RefusedLogged:
            VX_LOGC(5, KOR_NOT_SUPPORTED, "[command=%d]VexioPlugin: toriaSDK not support config", cmd);
            break;
        case RowKind::Refused:
            break;
        case RowKind::Unsupported:
            vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_COMMAND);
            VX_LOGC(4, KOR_NOT_SUPPORTED, "[command=%d]VexioPlugin: unsupport config", cmd);
            return KOR_GENERAL;
    }
    vexio::SetLastError(vexio::LASTERR_NOT_SUPPORTED, row.refusal);
    return KOR_NOT_SUPPORTED;
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetConfigParam(uint32_t command, void* buffer, uint32_t size, void* extra) {
    return Dispatch(this, kReadRows, true, "VexioPlugin: GetConfigParam Fail, device not login!", command, buffer,
                    size, extra);
}

uint32_t CToriaDeviceObjectImplement::SetConfigParam(uint32_t command, void* buffer, uint32_t size, void* extra) {
    return Dispatch(this, kWriteRows, false, "VexioPlugin: SetConfigParam Fail, device not login!", command, buffer,
                    size, extra);
}

// Read command 1: the device base record, from what the login returned
// about the device; no device traffic.
uint32_t CToriaDeviceObjectImplement::GetDevBaseParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: GetDevBaseParam buffer is NULL");
        return KOR_INVALID_PARAM;
    }
    const VexioDvrInfo info = DvrInfo();
    VexioDevBaseParam record{};
    // Up to 48 bytes; not terminated when the serial fills the field.
    std::memcpy(record.szSerialNumber, info.sSerialNumber,
                strnlen(info.sSerialNumber, sizeof(info.sSerialNumber)));
    record.wChannelNum = info.byChanNum;
    record.wChannelNum2 = info.byChanNum;
    record.wDevType = info.byDVRType;
    record.wDiskNum = info.byDiskNum;
    record.wAlarmInNum = info.byAlarmInPortNum;
    record.wAlarmInNum2 = info.byAlarmInPortNum;
    record.wAlarmOutNum = info.byAlarmOutPortNum;
    record.wAlarmOutNum2 = info.byAlarmOutPortNum;
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

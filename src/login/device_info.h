// The 53-byte device information, from the blocks of the SDK's two login
// methods.
#pragma once

#include <cstring>

#include "trnetsdk.h"
#include "vexio/vexio_records.h"

namespace vexio {

inline VexioDvrInfo FromSdkInfo(const TR_DEVICEINFO& sdk) {
    VexioDvrInfo info{};
    static_assert(sizeof(info.sSerialNumber) == sizeof(sdk.sSerialNumber), "serial number widths");
    std::memcpy(info.sSerialNumber, sdk.sSerialNumber, sizeof(info.sSerialNumber));
    info.byAlarmInPortNum = sdk.byAlarmInPortNum;
    info.byAlarmOutPortNum = sdk.byAlarmOutPortNum;
    info.byDiskNum = sdk.byDiskNum;
    info.byDVRType = sdk.byDVRType;
    info.byChanNum = sdk.byChanNum;
    return info;
}

// The extended block carries 32-bit counts; their low bytes are kept.
inline VexioDvrInfo FromSdkInfoEx(const TR_DEVICEINFO_EX& sdk) {
    VexioDvrInfo info{};
    info.byAlarmInPortNum = static_cast<uint8_t>(sdk.dwAlarmInPortNum & 0xFFu);
    info.byAlarmOutPortNum = static_cast<uint8_t>(sdk.dwAlarmOutPortNum & 0xFFu);
    info.byDiskNum = static_cast<uint8_t>(sdk.dwDiskNum & 0xFFu);
    info.byDVRType = static_cast<uint8_t>(sdk.dwDVRType & 0xFFu);
    info.byChanNum = sdk.byChanNum;
    static_assert(sizeof(info.sSerialNumber) == sizeof(sdk.sSerialNumber), "serial number widths");
    std::memcpy(info.sSerialNumber, sdk.sSerialNumber, sizeof(info.sSerialNumber));
    return info;
}

}  // namespace vexio

// Channels: the host counts them from 1, the SDK from 0.
#pragma once

#include <cstdint>

#include "frame/error.h"
#include "frame/log.h"

namespace vexio {

// The SDK's channel for a host's channel number, as the host's signed or
// unsigned 32-bit field holds it. False for a number below 1 (for an
// unsigned field: 0 and every number from 0x80000000 on), which no device
// has; the SDK's number is then never computed, so nothing overflows.
inline bool SdkChannelOf(int32_t hostChannel, int32_t* sdkChannel) {
    if (hostChannel < 1) return false;
    *sdkChannel = hostChannel - 1;
    return true;
}
inline bool SdkChannelOf(uint32_t hostChannel, int32_t* sdkChannel) {
    return hostChannel >= 1 && hostChannel <= 0x7FFFFFFFu &&
           SdkChannelOf(static_cast<int32_t>(hostChannel), sdkChannel);
}

// The refusal of a channel number that no device has: last error and
// result 0x81900017, a level-5 line on behalf of the caller at `site`.
inline uint32_t RefuseChannelAt(const LogSite& site, int64_t hostChannel) {
    SetLastError(KOR_INVALID_PARAM);
    LogWrite(5, LogForm::Code, site, KOR_INVALID_PARAM, nullptr, nullptr, "[chan=%lld]VexioPlugin: no such channel",
             static_cast<long long>(hostChannel));
    return KOR_INVALID_PARAM;
}
#define VX_REFUSE_CHANNEL(hostChannel) ::vexio::RefuseChannelAt(VX_SITE, (hostChannel))

}  // namespace vexio

// Standard error codes, SDK error conversion, the per-thread last error,
// and the one place that handles a failed SDK call.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "log.h"
#include "singleton.h"

namespace vexio {

enum : uint32_t {
    KOR_OK = 0,
    KOR_FAIL = 0xFFFFFFFFu,
    KOR_JSON_PARSE = 0x81900014u,
    KOR_NOT_SUPPORTED = 0x81900015u,
    KOR_NO_MEMORY = 0x81900016u,
    KOR_INVALID_PARAM = 0x81900017u,
    KOR_MISSING = 0x81900018u,
    KOR_BUFFER_TOO_SMALL = 0x8190002Du,
    KOR_NOT_LOGGED_IN = 0x8190003Eu,
    KOR_LOGIN_REFUSED = 0x8190003Fu,
    KOR_TIMEOUT = 0x81900044u,
    KOR_BUSY = 0x81900045u,
    KOR_CONNECT = 0x8190004Au,
    KOR_SDK_PARAM = 0x8190004Du,
    KOR_MISSING_ARGUMENT = 0x81900053u,
    KOR_GENERAL = 0x8190005Cu,
    KOR_CHANNEL = 0x819000AEu,
};

// Last-error codes recorded by argument checks.
enum : uint32_t {
    LASTERR_NO_MEMORY = 4001,
    LASTERR_NULL_ARGUMENT = 4012,
    LASTERR_BUFFER_TOO_SMALL = 4017,
    LASTERR_UNSUPPORTED_COMMAND = 4020,
    LASTERR_NOT_LOGGED_IN = 4021,
    LASTERR_UNSUPPORTED_PTZ = 4050,
    LASTERR_UNSUPPORTED_VALUE = 5307,
    LASTERR_NOT_SUPPORTED = 0xFFFFFFFFu,
};

// Convert an SDK error number into a standard code; clears bit 31 of *err.
uint32_t SdkError2KorError(uint32_t* err);

class CDeviceObjectTRError : public singleton<CDeviceObjectTRError> {
public:
    CDeviceObjectTRError() = default;
    ~CDeviceObjectTRError() override = default;

    void SetLastErrorInfo(uint32_t code, std::string desc);
    int GetLastErrorInfo(uint32_t* code, char* buffer, int32_t bufferLen);

private:
    std::mutex m_mutex;
    std::map<uint32_t, uint32_t> m_codes;
    std::map<uint32_t, std::string> m_texts;
};

// Shorthand for recording the calling thread's last error.
void SetLastError(uint32_t code, const char* desc = "");

struct SdkFailure {
    uint32_t code;   // standard code
    int32_t sdkErr;  // SDK error number with bit 31 cleared
};

// The failed-SDK-call pattern: read the SDK's last error, convert it,
// record the cleared number as the thread's last error (unless
// recordLastError is false) and return both values. The caller writes the
// level-5 line (see VX_SDK_FAILURE) and returns the code.
SdkFailure CaptureSdkFailure(bool recordLastError = true);

}  // namespace vexio

// Handle a failed SDK call: capture, log at level 5 with the standard code in
// the prefix, and store the code in outCode. The format's arguments may use
// VX_SDKERR for the cleared SDK error number.
#define VX_SDKERR vx_sdk_failure_.sdkErr
#define VX_SDK_FAILURE(outCode, ...)                                              \
    do {                                                                          \
        const ::vexio::SdkFailure vx_sdk_failure_ = ::vexio::CaptureSdkFailure(); \
        VX_LOGC(5, vx_sdk_failure_.code, __VA_ARGS__);                            \
        (outCode) = vx_sdk_failure_.code;                                         \
    } while (0)
// As VX_SDK_FAILURE, for a caller that answers without the code.
#define VX_LOG_SDK_FAILURE(...)                    \
    do {                                           \
        uint32_t vx_sdk_code_ = 0;                 \
        VX_SDK_FAILURE(vx_sdk_code_, __VA_ARGS__); \
        (void)vx_sdk_code_;                        \
    } while (0)
#define VX_RETURN_SDK_FAILURE(...)                 \
    do {                                           \
        uint32_t vx_sdk_code_ = 0;                 \
        VX_SDK_FAILURE(vx_sdk_code_, __VA_ARGS__); \
        return vx_sdk_code_;                       \
    } while (0)

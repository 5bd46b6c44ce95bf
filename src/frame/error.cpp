// SDK error conversion, the per-thread last-error store and the handling of
// a failed SDK call.
#include "error.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "platform.h"
#include "trnetsdk.h"

namespace vexio {

// Turns a failed SDK call into one of the plugin's standard codes and keeps the last error of each
// thread. CaptureSdkFailure reads the SDK's error number and converts it here. It then stores the
// number, with bit 31 cleared, under the calling thread's id, where GetLastErrorInfo finds it
// again. One mutex guards the code map and the text map, so they change together. Example:
// 0x80000064 yields KOR_LOGIN_REFUSED and leaves 100 in *err; an unlisted number yields
// KOR_GENERAL.
uint32_t SdkError2KorError(uint32_t* err) {
    if (err == nullptr) return KOR_GENERAL;
    const uint32_t e = *err;
    VX_LOG(2, "to convert toriasdk err: %x to KorError", e);
    uint32_t code = KOR_GENERAL;
    switch (e) {
        case 0x80000002u:
            code = KOR_SDK_PARAM;
            break;
        case 0x80000064u:
        case 0x80000065u:
            code = KOR_LOGIN_REFUSED;
            break;
        case 0x80000068u:
            code = KOR_TIMEOUT;
            break;
        case 0x80000069u:
            code = KOR_CHANNEL;
            break;
        case 0x8000006Bu:
        case 0x8000006Cu:
            code = KOR_CONNECT;
            break;
        case 0x8000006Eu:
        case 0x80000166u:
        case 0x80000167u:
            code = KOR_BUSY;
            break;
        default:
            break;
    }
    *err = e & 0x7FFFFFFFu;
    VX_LOG(2, "toriasdk err ToStandardErrCode: %d", static_cast<int32_t>(*err));
    return code;
}

// Replaces the calling thread's earlier entry. Code 100 with an empty desc is stored as
// "name:vexioplugin,code:100,desc:toriasdk err"; the code is printed signed, so 0xFFFFFFFF reads
// as -1.
void CDeviceObjectTRError::SetLastErrorInfo(uint32_t code, std::string desc) {
    if (desc.empty()) desc = "toriasdk err";
    std::string text = "name:vexioplugin,code:";
    text += std::to_string(static_cast<int32_t>(code));
    text += ",desc:";
    text += desc;
    const uint32_t tid = platform::CurrentThreadId();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_codes[tid] = code;
    m_texts[tid] = std::move(text);
}

// Returns 0 on every path. When an argument is refused or the thread has no entry, the outputs
// keep what the caller put there. Reading does not remove the entry.
int CDeviceObjectTRError::GetLastErrorInfo(uint32_t* code, char* buffer, int32_t bufferLen) {
    if (code == nullptr || buffer == nullptr || bufferLen < 1) return 0;
    const uint32_t tid = platform::CurrentThreadId();
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_codes.find(tid);
    if (found == m_codes.end()) return 0;
    *code = found->second;
    // Bounded copy: NUL-padded when shorter, no NUL when it fills the buffer.
    const std::string& text = m_texts[tid];
    const size_t len = static_cast<size_t>(bufferLen);
    const size_t n = text.size() < len ? text.size() : len;
    std::memcpy(buffer, text.data(), n);
    if (n < len) std::memset(buffer + n, 0, len - n);
    return 0;
}

void SetLastError(uint32_t code, const char* desc) {
    CDeviceObjectTRError::Instance()->SetLastErrorInfo(code, desc != nullptr ? desc : "");
}

SdkFailure CaptureSdkFailure(bool recordLastError) {
    uint32_t err = TR_GetLastError();
    const uint32_t code = SdkError2KorError(&err);
    if (recordLastError) CDeviceObjectTRError::Instance()->SetLastErrorInfo(err, std::string());
    return SdkFailure{code, static_cast<int32_t>(err)};
}

}  // namespace vexio

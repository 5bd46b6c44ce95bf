// Read commands 35 (is the device online) and 37 (its model text). Every
// online answer also goes to the event manager, which tells the host when the
// device object's status changed.
#include <cstring>
#include <string>

#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/plugin_config.h"
#include "trnetsdk.h"

uint32_t CToriaDeviceObjectImplement::GetConnStatus(void* buffer, uint32_t size, void* extra) {
    (void)size;  // the host supplies at least 4 bytes
    (void)extra;
    if (buffer == nullptr) return vexio::KOR_INVALID_PARAM;
    const std::string address = DevAddr();
    const int port = static_cast<int>(DevPort());
    int32_t online = 0;
    const int64_t handle = m_hLoginHandle.load();
    if (handle != 0) {
        const int32_t waitMs = vexio::CTRPluginConfig::Instance()->GetQueryWaitTime();
        int returned = 0;
        if (TR_QueryDevState(handle, TR_DEVSTATE_ONLINE, reinterpret_cast<char*>(&online), sizeof(online), &returned,
                             waitMs) != 0) {
            VX_LOG(2, "[ip=%s,port=%d,isDevOnline=%d]State:succ", address.c_str(), port,
                   online);
        } else {
            // Answered as offline; the failure shows in the last error and the log.
            uint32_t code = 0;
            VX_SDK_FAILURE(code, "[ip=%s,port=%d,trnetsdk.errorcode=%d]State:failed Query device online status fail",
                           address.c_str(), port, VX_SDKERR);
            (void)code;
        }
    }
    vexio::CToriaEventMgr::Instance()->NotifyConnStatus(this, online, &m_hLoginHandle);
    const uint32_t word = static_cast<uint32_t>(online);
    std::memcpy(buffer, &word, sizeof(word));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetDevModel(void* buffer, uint32_t size, void* extra) {
    (void)extra;
    if (buffer == nullptr) {
        VX_LOGC(5, vexio::KOR_MISSING, "pOutBuffer is null");
        return vexio::KOR_MISSING;
    }
    const std::string address = DevAddr();
    const int port = static_cast<int>(DevPort());
    const int32_t waitMs = vexio::CTRPluginConfig::Instance()->GetQueryWaitTime();
    VX_LOG(3, "[nQueryWaittime=%d]", waitMs);
    TR_DEV_TYPE_INFO block;
    std::memset(&block, 0, sizeof(block));
    int returned = 0;
    if (TR_QueryDevState(m_hLoginHandle.load(), TR_DEVSTATE_TYPE, reinterpret_cast<char*>(&block), sizeof(block),
                         &returned, waitMs) == 0) {
        VX_RETURN_SDK_FAILURE("[ip=%s,port=%d,trnetsdk.errorcode=%d]TR_QueryDevState Fail", address.c_str(), port,
                              VX_SDKERR);
    }
    // The text ends at its NUL, or at the end of its field.
    const size_t length = strnlen(block.szDevType, sizeof(block.szDevType));
    const std::string model(block.szDevType, length);
    VX_LOG(2, "[ip=%s,port=%d,DevType=%s]Remote.Type", address.c_str(), port,
           model.c_str());
    if (size == 0) return 0;  // no room even for the terminating NUL
    const size_t copied = length < size - 1 ? length : size - 1;
    char* out = static_cast<char*>(buffer);
    std::memcpy(out, model.data(), copied);
    out[copied] = '\0';
    return 0;
}

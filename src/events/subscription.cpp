// Event subscription of a device object: alarm listening on its login, with
// the listen call that suits the device's software version, and its entry in
// the event manager's subscriber list.
#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/plugin_config.h"
#include "login/handle_mgr.h"
#include "trnetsdk.h"

namespace {

// Devices from this software version on take the extended listen call.
constexpr int32_t kListenExVersion = 5;

}  // namespace

uint32_t CToriaDeviceObjectImplement::SetEventCallBack(VexioEventCallback cb, void* user, int32_t store) {
    const Identity id = GetIdentity();
    const int port = static_cast<int>(id.devPort);
    const char* ip = id.devAddr.c_str();
    const int32_t waitMs = vexio::CTRPluginConfig::Instance()->GetQueryWaitTime();
    VX_LOG(3, "[ip=%s,port=%d]Event.Sub", ip, port);
    VX_LOG(3, "[nQueryWaittime=%d]", waitMs);

    const int64_t handle = m_hLoginHandle.load();
    int32_t version = 0;
    int returned = 0;
    if (TR_QueryDevState(handle, TR_DEVSTATE_SOFTWARE, reinterpret_cast<char*>(&version), sizeof(version), &returned,
                         waitMs) == 0) {
        VX_RETURN_SDK_FAILURE("[ip=%s,port=%d,trnetsdk.errorcode=%d]TR_QueryDevState failed", ip, port, VX_SDKERR);
    }
    VX_LOG(2, "[loginId=" VX_PRId64 "]Event.Sub Toria Equipment Software Version is %d\r\n", handle, version);

    const bool extended = version >= kListenExVersion;
    if (cb != nullptr) {
        const TR_BOOL started = extended ? TR_StartListenEx(handle) : TR_StartListen(handle);
        if (started != 1) {
            uint32_t code = 0;
            if (extended) {
                VX_SDK_FAILURE(code, "[ip=%s,port=%d,trnetsdk.errorcode=%d]Event.Sub TR_StartListenEx failed", ip,
                               port, VX_SDKERR);
            } else {
                VX_SDK_FAILURE(code, "[ip=%s,port=%d,trnetsdk.errorcode=%d]Event.Sub TR_StartListen failed", ip, port,
                               VX_SDKERR);
            }
            // The object gives up the login it cannot listen on; its
            // reference goes back to the registry, so that the login does not
            // outlive every object that used it.
            if (m_hLoginHandle.exchange(0) == handle && handle != 0) {
                vexio::CTRHandleMgr::Instance()->LogoutDevice(&id.key, handle);
            }
            return code;
        }
    } else if (TR_StopListen(handle) != 1) {
        if (extended) {
            VX_RETURN_SDK_FAILURE("[ip=%s,port=%d,trnetsdk.errorcode=%d]Event.Sub TR_StopListen failed,", ip, port,
                                  VX_SDKERR);
        }
        VX_RETURN_SDK_FAILURE("[ip=%s,port=%d,trnetsdk.errorcode=%d]Event.Sub TR_StopListen failed", ip, port,
                              VX_SDKERR);
    }

    if (store != 0) {
        // The user value first: a message that finds the new callback also
        // finds its user value.
        m_pEventUser.store(user);
        m_pfnEventCB.store(cb);
    }
    vexio::CToriaEventMgr::Instance()->SetSubEventDev(this, cb != nullptr ? 1 : 0);
    VX_LOG(3, "Finished");
    return 0;
}

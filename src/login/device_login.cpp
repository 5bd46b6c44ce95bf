// Device login and logout members of the device object.
#include <cstring>
#include <string>

#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "login/handle_mgr.h"
#include "login/login_status.h"
#include "trnetsdk.h"

namespace {

// Text of a fixed host field, bounded by the field even without a NUL.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::OpenDevice(const VexioDevLoginPara* login) {
    VX_LOG(1, "VexioPlugin:OpenDevice begin");
    if (login == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "login record is NULL");
        VX_LOG(1, "VexioPlugin:OpenDevice end");
        return vexio::KOR_FAIL;
    }
    const std::string ipv4 = FieldText(login->szDevIp);
    const std::string ipv6 = FieldText(login->szDevIPv6);
    const int port = login->nPort;
    VX_LOG(2, "[szDevIp=%s, szDevIPv6=%s, nPort=%d]", ipv4.c_str(), ipv6.c_str(), port);

    // A login the object already holds (it is opened again) is given back
    // once the new one succeeded; until then it stays as it is, with its key.
    const Identity earlier = GetIdentity();
    const bool heldEarlier = m_hLoginHandle.load() != 0;

    // An IPv6 address typed into the IPv4 field switches to the IPv6 field.
    const bool useIPv6 = ipv4.find(':') != std::string::npos || ipv6.find(':') != std::string::npos;
    const std::string& address = useIPv6 ? ipv6 : ipv4;
    vexio::trInfo key = earlier.key;  // the stream type stays as it is
    key.address = address;
    key.port = login->nPort;
    key.userName = FieldText(login->szUserName);
    key.password = FieldText(login->szPassword);
    SetLoginKey(key);
    VX_LOG(2, "[dvr_ip=%s, dvr_port=%d]", address.c_str(), port);

    if (!heldEarlier) SetDvrInfo(VexioDvrInfo{});
    m_stDevLoginPara = *login;

    // A failed attempt leaves an earlier login in place together with its key.
    auto keepEarlier = [&] {
        if (heldEarlier) SetLoginKey(earlier.key);
    };
    if (vexio::CLoginStatus::Instance()->CheckIfLimitLogin(&key) == 1) {
        keepEarlier();
        return vexio::KOR_LOGIN_REFUSED;
    }

    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    if (vexio::CTRHandleMgr::Instance()->QueryLoginId(&key, &handle, &info, this) == 0) {
        SetLoginResult(info, address, login->nPort);  // replaces the earlier login's facts in one step
        const int64_t replaced = m_hLoginHandle.exchange(handle.load());
        // A subscribed object receives the events of its new login.
        if (replaced != handle.load()) vexio::CToriaEventMgr::Instance()->RekeySubEventDev(this);
        VX_LOG(3, "[ip=%s,port=%d,handle=" VX_PRId64 "]VexioPlugin: Login succ!", ipv4.c_str(), port, handle.load());
        // (0 when a disconnect worker tore the earlier login down meanwhile.)
        if (replaced != 0) {
            const vexio::trInfo replacedKey = vexio::CTRHandleMgr::Instance()->KeyHolding(replaced, earlier.key);
            vexio::CTRHandleMgr::Instance()->LogoutDevice(&replacedKey, replaced);
        }
        VX_LOG(1, "VexioPlugin:OpenDevice end");
        return 0;
    }

    const vexio::SdkFailure failure = vexio::CaptureSdkFailure();
    if (failure.code == vexio::KOR_LOGIN_REFUSED) vexio::CLoginStatus::Instance()->RecordLoginFailure(&key);
    keepEarlier();
    VX_LOGC(5, failure.code, "[ip=%s,port=%d,trnetsdk.errorcode=%d]DevConn:conn failed, TR_Login Fail", ipv4.c_str(),
            port, failure.sdkErr);
    VX_LOG(1, "VexioPlugin:OpenDevice end");
    return failure.code;
}

uint32_t CToriaDeviceObjectImplement::CloseDevice() {
    const Identity id = GetIdentity();
    const int64_t handle = m_hLoginHandle.load();
    VX_LOG(2, "[dev=%s:%d,handle=" VX_PRId64 "]VexioPlugin: Logout dev", id.devAddr.c_str(),
           static_cast<int>(id.devPort), handle);
    if (handle == 0) return 0;
    // The login goes back under the key it was taken with: a playback on the
    // object refills the object's key with the playback's device.
    const vexio::trInfo key = vexio::CTRHandleMgr::Instance()->KeyHolding(handle, id.key);
    vexio::CTRHandleMgr::Instance()->LogoutDevice(&key, handle);
    m_hLoginHandle.store(0);
    return 0;
}

void CToriaDeviceObjectImplement::DisconnectFuncDevice(int64_t disconnected) {
    int64_t handle = m_hLoginHandle.load();
    VX_LOG(2, "[dev=%s:%d,handle=" VX_PRId64 "]VexioPlugin: Logout dev", DevAddr().c_str(),
           static_cast<int>(DevPort()), handle);
    if (handle == 0) return;
    if (disconnected != 0 && handle != disconnected) {
        VX_LOG(3, "[handle=" VX_PRId64 ",disconnected=" VX_PRId64 "]the object holds another login now, it stays",
               handle, disconnected);
        return;
    }
    if (SetEventCallBack(nullptr, nullptr, 0) != 0) {
        // A dropped login no longer answers the version query that stopping
        // the listening starts with; the subscription ends all the same, so
        // that the object does not stay listed under a dead login.
        vexio::CToriaEventMgr::Instance()->SetSubEventDev(this, 0);
    }
    // Cleared before the registry lets the login go: once the registry's line
    // is written, the object is logged out. A host that opened the object
    // again meanwhile keeps its new login.
    if (!m_hLoginHandle.compare_exchange_strong(handle, 0)) return;
    const vexio::trInfo key = vexio::CTRHandleMgr::Instance()->KeyHolding(handle, LoginKey());
    vexio::CTRHandleMgr::Instance()->ForceLogoutDevice(&key, handle);
}

uint32_t CToriaDeviceObjectImplement::RebootDevice() {
    const int64_t handle = m_hLoginHandle.load();
    if (handle < 1) return vexio::KOR_GENERAL;
    if (TR_RebootDevice(handle) == 0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: toriasdk reboot dev fail!", VX_SDKERR);
    }
    // The device drops its logins when it restarts. The login leaves the
    // registry now: the disconnect report that follows cannot find this
    // object any more (its handle is cleared), and a stale entry would hand
    // the dead handle to every later login with the same key.
    m_hLoginHandle.store(0);
    const vexio::trInfo key = vexio::CTRHandleMgr::Instance()->KeyHolding(handle, LoginKey());
    vexio::CTRHandleMgr::Instance()->ForceLogoutDevice(&key, handle);
    return 0;
}

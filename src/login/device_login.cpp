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

    // An IPv6 address typed into the IPv4 field switches to the IPv6 field.
    const bool useIPv6 = ipv4.find(':') != std::string::npos || ipv6.find(':') != std::string::npos;
    const std::string& address = useIPv6 ? ipv6 : ipv4;
    m_trInfo.address = address;
    m_trInfo.port = login->nPort;
    m_trInfo.userName = FieldText(login->szUserName);
    m_trInfo.password = FieldText(login->szPassword);
    VX_LOG(2, "[dvr_ip=%s, dvr_port=%d]", address.c_str(), port);

    m_stDvrInfo = VexioDvrInfo{};
    m_stDevLoginPara = *login;

    if (vexio::CLoginStatus::Instance()->CheckIfLimitLogin(&m_trInfo) == 1) return vexio::KOR_LOGIN_REFUSED;

    if (vexio::CTRHandleMgr::Instance()->QueryLoginId(&m_trInfo, &m_hLoginHandle, &m_stDvrInfo, this) == 0) {
        m_strDevAddr = address;
        m_nDevPort = login->nPort;
        VX_LOG(3, "[ip=%s,port=%d,handle=" VX_PRId64 "]VexioPlugin: Login succ!", ipv4.c_str(), port,
               m_hLoginHandle.load());
        VX_LOG(1, "VexioPlugin:OpenDevice end");
        return 0;
    }

    const vexio::SdkFailure failure = vexio::CaptureSdkFailure();
    if (failure.code == vexio::KOR_LOGIN_REFUSED) vexio::CLoginStatus::Instance()->RecordLoginFailure(&m_trInfo);
    VX_LOGC(5, failure.code, "[ip=%s,port=%d,trnetsdk.errorcode=%d]DevConn:conn failed, TR_Login Fail", ipv4.c_str(),
            port, failure.sdkErr);
    VX_LOG(1, "VexioPlugin:OpenDevice end");
    return failure.code;
}

uint32_t CToriaDeviceObjectImplement::CloseDevice() {
    const int64_t handle = m_hLoginHandle.load();
    VX_LOG(2, "[dev=%s:%d,handle=" VX_PRId64 "]VexioPlugin: Logout dev", m_strDevAddr.c_str(),
           static_cast<int>(m_nDevPort), handle);
    if (handle == 0) return 0;
    vexio::CTRHandleMgr::Instance()->LogoutDevice(&m_trInfo, handle);
    m_hLoginHandle.store(0);
    return 0;
}

void CToriaDeviceObjectImplement::DisconnectFuncDevice() {
    const int64_t handle = m_hLoginHandle.load();
    VX_LOG(2, "[dev=%s:%d,handle=" VX_PRId64 "]VexioPlugin: Logout dev", m_strDevAddr.c_str(),
           static_cast<int>(m_nDevPort), handle);
    if (handle == 0) return;
    if (SetEventCallBack(nullptr, nullptr, 0) != 0) {
        // A dropped login no longer answers the version query that stopping
        // the listening starts with; the subscription ends all the same, so
        // that the object does not stay listed under a dead login.
        vexio::CToriaEventMgr::Instance()->SetSubEventDev(this, 0);
    }
    vexio::CTRHandleMgr::Instance()->ForceLogoutDevice(&m_trInfo, handle);
    m_hLoginHandle.store(0);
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
    vexio::CTRHandleMgr::Instance()->ForceLogoutDevice(&m_trInfo, handle);
    m_hLoginHandle.store(0);
    return 0;
}

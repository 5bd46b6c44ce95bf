// Logins of live and playback streams and the call trace around them.
#include <cstring>

#include "frame/error.h"
#include "frame/log.h"
#include "frame/trace.h"
#include "login/handle_mgr.h"
#include "login/device_info.h"
#include "media/media_common.h"

namespace vexio {
namespace media {
namespace {

// Error value of TR_Login when the device takes only the second method.
constexpr int kUseSecondLogin = -1;

}  // namespace

bool StreamLogin(CToriaDeviceObjectImplement* dev, bool reuse, std::atomic<int64_t>* handle, const char* member,
                 const char* registrySuffix, uint32_t* code, int32_t* sdkErr) {
    const trInfo key = dev->LoginKey();
    const int port = static_cast<int>(key.port);
    VexioDvrInfo info{};
    if (reuse) {
        if (CTRHandleMgr::Instance()->QueryLoginId(&key, handle, &info) == 0) {
            dev->SetDvrInfo(info);
            return true;
        }
        const SdkFailure failure = CaptureSdkFailure();
        VX_LOGC_AS(member, 5, failure.code, "[Addr=%s:%d,trnetsdk.errorcode=%d]VexioPlugin: Login dev Fail%s",
                   key.address.c_str(), port, failure.sdkErr, registrySuffix);
        *code = failure.code;
        *sdkErr = failure.sdkErr;
        return false;
    }
    int error = -1;
    TR_DEVICEINFO sdkInfo{};
    const uint16_t port16 = static_cast<uint16_t>(key.port & 0xFFFFu);
    int64_t loginId = TR_Login(key.address.c_str(), port16, key.userName.c_str(), key.password.c_str(), &sdkInfo,
                               &error);
    if (loginId != 0) info = FromSdkInfo(sdkInfo);
    handle->store(loginId);
    if (loginId == 0 && error == kUseSecondLogin) {
        loginId = CTRHandleMgr::Instance()->LoginSecondDevice(key.address.c_str(), port16, key.userName.c_str(),
                                                              key.password.c_str(), &info);
        handle->store(loginId);
    }
    if (loginId != 0) {
        dev->SetDvrInfo(info);
        return true;
    }
    const SdkFailure failure = CaptureSdkFailure();
    VX_LOGC_AS(member, 5, failure.code, "[DevIP=%s,port=%d,trnetsdk.errorcode=%d]TR_Login Fail", key.address.c_str(),
               port, failure.sdkErr);
    *code = failure.code;
    *sdkErr = failure.sdkErr;
    return false;
}

void StreamLogout(CToriaDeviceObjectImplement* dev, bool reuse, int64_t handle) {
    if (handle == 0) return;
    if (reuse) {
        // Under the key the login was taken with: an OpenDevice or another
        // stream on the object may have refilled the object's key since.
        const trInfo key = CTRHandleMgr::Instance()->KeyHolding(handle, dev->LoginKey());
        CTRHandleMgr::Instance()->LogoutDevice(&key, handle);
    } else {
        TR_Logout(handle);
    }
}

void CallTrace::Open(const char* member) {
    if (LogClientSendInfo("call toria sdk", a, b) != 0) {
        a[0] = '\0';
        b[0] = '\0';
        return;
    }
    if (traced()) {
        LogWrite(3, LogForm::Traced, LogSite{member, __LINE__}, 0, a, b, "Send Client, call toria sdk");
    } else {
        VX_LOG_AS(member, 3, "Send Client, call toria sdk");
    }
}

void CallTrace::Failed(const char* member, uint32_t code, int32_t sdkErr, const CToriaDeviceObjectImplement* dev,
                       const char* what) {
    const trInfo key = dev->LoginKey();
    const int port = static_cast<int>(key.port);
    if (traced()) {
        LogClientReceiveInfo(a, b, 0, static_cast<uint32_t>(sdkErr), "call toria sdk fail");
        LogWrite(5, LogForm::TracedCode, LogSite{member, __LINE__}, code, a, b, "[DevIP=%s,port=%d,chan=%d]%s",
                 key.address.c_str(), port, dev->m_nChannel, what);
    } else {
        VX_LOGC_AS(member, 5, code, "[DevIP=%s,port=%d,chan=%d]%s", key.address.c_str(), port, dev->m_nChannel, what);
    }
}

void CallTrace::Succeeded(const char* member) {
    if (traced()) {
        LogClientReceiveInfo(a, b, 1, 0, "call toria sdk success");
        LogWrite(3, LogForm::Traced, LogSite{member, __LINE__}, 0, a, b, "call toria sdk success");
    } else {
        VX_LOG_AS(member, 3, "call toria sdk success");
    }
}

}  // namespace media
}  // namespace vexio

// The device's user accounts: read 9 lists them, write 4 changes the
// password of the device's first account. Passwords never reach a log line.
#include <cstring>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "trnetsdk.h"

using vexio::config::NewZeroed;

namespace {

constexpr int kUserWaitMs = 1000;

// The device's accounts; 0 or the converted code of the failed query.
uint32_t QueryUsers(int64_t login, TR_USER_MANAGE_INFO* info, const vexio::LogSite& site) {
    if (TR_QueryUserInfoEx(login, info, kUserWaitMs) != 0) return 0;
    const vexio::SdkFailure failure = vexio::CaptureSdkFailure();
    vexio::LogWrite(5, vexio::LogForm::Code, site, failure.code, nullptr, nullptr,
                    "[trnetsdk.errorcode=%d]VexioPlugin: TR_QueryUserInfoEx fail!", failure.sdkErr);
    return failure.code;
}

template <size_t N>
bool Empty(const char (&field)[N]) {
    return field[0] == '\0';
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetDevUserParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("GetDevUserParam buffer");
    auto info = NewZeroed<TR_USER_MANAGE_INFO>();
    auto record = NewZeroed<VexioUserParam>();
    if (!info || !record) return VX_OUT_OF_MEMORY(nullptr);
    const uint32_t result = QueryUsers(m_hLoginHandle.load(), info.get(), VX_SITE);
    if (result != 0) return result;
    // An account without a name or without a password is reported empty.
    for (int i = 0; i < VEXIO_USER_ENTRIES; ++i) {
        const TR_USER_INFO& user = info->userList[i];
        VexioUserEntry& entry = record->stUsers[i];
        if (Empty(user.name) || Empty(user.passWord)) continue;
        vexio::config::CopyText(vexio::config::FieldText(user.name, sizeof(user.name)), entry.szUserName,
                                sizeof(entry.szUserName), sizeof(user.name), vexio::TextCode::System);
        vexio::config::CopyText(vexio::config::FieldText(user.passWord, sizeof(user.passWord)), entry.szPassword,
                                sizeof(entry.szPassword), sizeof(user.passWord), vexio::TextCode::System);
    }
    record->wUserCount = VEXIO_USER_ENTRIES;
    std::memcpy(buffer, record.get(), sizeof(VexioUserParam));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevUserParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("SetDevUserParam buffer");
    auto info = NewZeroed<TR_USER_MANAGE_INFO>();
    auto record = NewZeroed<VexioUserParam>();
    if (!info || !record) return VX_OUT_OF_MEMORY(nullptr);
    std::memcpy(record.get(), buffer, sizeof(VexioUserParam));
    const int64_t login = m_hLoginHandle.load();
    const uint32_t result = QueryUsers(login, info.get(), VX_SITE);
    if (result != 0) return result;
    // Only the record's first entry counts: its name and new password, and
    // the device's first account with its current password.
    const VexioUserEntry& wanted = record->stUsers[0];
    const TR_USER_INFO& current = info->userList[0];
    TR_USER_INFO changed{};
    TR_USER_INFO before{};
    vexio::config::CopyText(vexio::config::FieldText(wanted.szUserName, sizeof(wanted.szUserName)), changed.name,
                            sizeof(changed.name), sizeof(changed.name), vexio::TextCode::Utf8);
    vexio::config::CopyText(vexio::config::FieldText(wanted.szPassword, sizeof(wanted.szPassword)), changed.passWord,
                            sizeof(changed.passWord), sizeof(changed.passWord), vexio::TextCode::Utf8);
    std::memcpy(before.name, current.name, sizeof(before.name));
    std::memcpy(before.passWord, current.passWord, sizeof(before.passWord));
    const int ok = TR_OperateUserInfoEx(login, TR_USER_OP_MODIFY_PSW, &changed, &before, kUserWaitMs);
    // The working copies hold passwords: cleared before they are released.
    std::memset(&changed, 0, sizeof(changed));
    std::memset(&before, 0, sizeof(before));
    std::memset(info.get(), 0, sizeof(TR_USER_MANAGE_INFO));
    if (ok == 0) VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TR_OperateUserInfoEx fail!", VX_SDKERR);
    return 0;
}

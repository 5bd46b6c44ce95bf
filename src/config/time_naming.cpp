// The device clock (read 36, write 23), switching the device off (write 24),
// channel names (write 25 and DeviceObject_SetChannelName), the NTP client
// (DeviceObject_GetNtpCfg / DeviceObject_SetNtpCfg) and the device name
// (DeviceObject_SetDevName).
#include <cstring>
#include <string>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/platform.h"
#include "frame/plugin_config.h"
#include "trnetsdk.h"

using vexio::config::CopyText;
using vexio::config::FieldText;

namespace {

// Passed in the channel argument for settings that belong to the whole device.
constexpr int32_t kDevice = -1;
constexpr int kClockReadWaitMs = 2000;
constexpr int kControlWaitMs = 1000;


// The six words the host record and the SDK's time structure share.
const vexio::config::FieldRule kTimeRules[] = {
    VX_MAP_NUMBER(Both, VexioDevTime, dwYear, TR_TIME, dwYear, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioDevTime, dwMonth, TR_TIME, dwMonth, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioDevTime, dwDay, TR_TIME, dwDay, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioDevTime, dwHour, TR_TIME, dwHour, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioDevTime, dwMinute, TR_TIME, dwMinute, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioDevTime, dwSecond, TR_TIME, dwSecond, nullptr, nullptr),
};

// The server text the NTP write sends (see SetNtpCfg).
std::string NtpServerText(const VexioNtpConfig& ntp, uint32_t addressType) {
    // The IPv6 field wins when it holds a ':', which a written IPv6 address has to contain. Any
    // other content there is ignored and the ordinary server field decides.
    const std::string ipv6 = FieldText(ntp.szIPv6Server, sizeof(ntp.szIPv6Server));
    if (ipv6.find(':') != std::string::npos) return ipv6;
    std::string server = FieldText(ntp.szServer, sizeof(ntp.szServer));
    if (addressType != TR_NTP_ADDRESS_IP) return server;
    // The device addresses its server by IP address: a name becomes the
    // first IPv4 address it resolves to (or the empty text when it resolves
    // to none); a name that does not resolve is sent as it is.
    if (server.empty() || vexio::platform::InetAddrAccepts(server.c_str())) return server;
    std::string address;
    if (vexio::platform::ResolveHostIPv4(server.c_str(), &address)) return address;
    return server;
}

}  // namespace

// ---- the device clock ----

uint32_t CToriaDeviceObjectImplement::SetDevTime(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("SetDevTime buffer");
    // The record is copied out of the untyped buffer, so the host's pointer needs no particular
    // alignment. The size argument is not looked at: the buffer has to hold a whole VexioDevTime.
    VexioDevTime record;
    std::memcpy(&record, buffer, sizeof(record));
    // Starts zeroed because the rules fill only the six date and time words.
    TR_TIME time{};
    vexio::config::MapToSdk(kTimeRules, &record, &time);
    if (TR_SetupDeviceTime(m_hLoginHandle.load(), &time) == 0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TR_SetupDeviceTime fail!", VX_SDKERR);
    }
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetDevTime(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("GetDevTime buffer");
    VexioDevTime record{};
    // The host's record is cleared before the device is asked, so after a failed query it reads as
    // zeros and not as an old time.
    std::memcpy(buffer, &record, sizeof(record));
    TR_TIME time{};
    if (TR_QueryDeviceTime(m_hLoginHandle.load(), &time, kClockReadWaitMs) == 0) {
        VX_RETURN_SDK_FAILURE("[[DevIP=%s,trnetsdk.errorcode=%d]] TR_QueryDeviceTime failed ", DevAddr().c_str(),
                              VX_SDKERR);
    }
    // The same rule table as in SetDevTime, run in the other direction, so a field added there
    // takes part in both reading and writing the clock.
    vexio::config::MapToHost(kTimeRules, &time, &record);
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

// ---- switching off ----

uint32_t CToriaDeviceObjectImplement::SetDevOff(void* buffer, uint32_t size, void* extra) {
    (void)buffer;
    (void)size;
    (void)extra;
    const std::string address = FieldText(m_stDevLoginPara.szDevIp, sizeof(m_stDevLoginPara.szDevIp));
    const int port = m_stDevLoginPara.nPort;
    VX_LOG(2, "VexioPlugin: Device<%s:%d> SetDevOff begin.", address.c_str(), port);
    uint32_t result = 0;
    // The outcome is kept in a variable, not returned at once, so that the closing log line is
    // written on failure too.
    if (TR_ControlDevice(m_hLoginHandle.load(), TR_CTRL_SHUTDOWN, nullptr, kControlWaitMs) == 0) {
        // Answered as a plain failure: no last error, no conversion.
        VX_LOG(5, "[trnetsdk.errorcode=0x%08x]VexioPlugin: TR_ControlDevice fail!", TR_GetLastError());
        result = vexio::KOR_FAIL;
    }
    VX_LOG(2, "VexioPlugin: Device<%s:%d> SetDevOff end. (trnetsdk can not support zone and daylight set.)",
           address.c_str(), port);
    return result;
}

// ---- channel names ----

uint32_t CToriaDeviceObjectImplement::SetChannelNameParam(void* buffer, uint32_t size, void* extra) {
    int32_t sdkChannel = 0;
    // Fills in the channel as the SDK counts it, from 0, or gives the code to return when the
    // extra argument is not usable.
    const uint32_t result = VX_EXTRA_CHANNEL(extra, &sdkChannel);
    if (result != 0) return result;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("SetChannelName name");
    // The name ends at its first NUL and never past the buffer the host gave.
    const char* text = static_cast<const char*>(buffer);
    // A size of 0 means the host gave no length, and then the text must end with a NUL. With a
    // size, a name that fills the whole buffer needs no NUL.
    const std::string name = size != 0 ? FieldText(text, size) : std::string(text);
    // SetChannelName counts channels from 1 and subtracts one again, so SDK channel 0 is passed as
    // 1 and arrives at the SDK as 0.
    return SetChannelName(sdkChannel + 1, name.c_str());
}

uint32_t CToriaDeviceObjectImplement::SetChannelName(int32_t channel, const char* name) {
    const int64_t login = m_hLoginHandle.load();
    if (login == 0) {
        VX_LOGC(5, vexio::KOR_NOT_LOGGED_IN, "VexioPlugin: SetChannelName Fail, device not login!");
        vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN, "device not login!");
        return vexio::KOR_NOT_LOGGED_IN;
    }
    if (name == nullptr) return VX_NULL_ARGUMENT("SetChannelName name");
    const int32_t sdkChannel = channel - 1;
    VX_LOG(5, "[nChannel=%d,szName=%s]VexioPlugin: SetChannelName", sdkChannel, name);
    const int waitMs = vexio::CTRPluginConfig::Instance()->GetQueryWaitTime() > 1000 ? 6000 : 3000;

    TR_CFG_ENCODE_CHANNEL_TITLE title{};
    title.dwSize = sizeof(title);
    uint32_t result = 0;
    if (TR_GetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, sdkChannel, &title, sizeof(title), waitMs, nullptr) ==
        0) {
        VX_SDK_FAILURE(result, "[trnetsdk.errorcode=%d]VexioPlugin: TR_GetConfig NET_EM_CFG_ENCODE_CHANNELTITLE fail!",
                       VX_SDKERR);
    } else {
        VX_LOG(5, "[szOldName=%s]VexioPlugin: SetChannelName",
               FieldText(title.szChannelName, sizeof(title.szChannelName)).c_str());
        // The host's name goes to the device as it is (UTF-8).
        CopyText(name, title.szChannelName, sizeof(title.szChannelName), sizeof(title.szChannelName) - 1,
                 vexio::TextCode::Utf8);
        if (TR_SetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, sdkChannel, &title, sizeof(title), waitMs, nullptr,
                         nullptr) == 0) {
            VX_SDK_FAILURE(result,
                           "[trnetsdk.errorcode=%d]VexioPlugin: TR_SetConfig NET_EM_CFG_ENCODE_CHANNELTITLE fail!",
                           VX_SDKERR);
        }
    }
    // The name as the device holds it now, whatever happened above.
    if (TR_GetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, sdkChannel, &title, sizeof(title), waitMs, nullptr) ==
        0) {
        VX_SDK_FAILURE(result, "[trnetsdk.errorcode=%d]VexioPlugin: TR_GetConfig NET_EM_CFG_ENCODE_CHANNELTITLE fail!",
                       VX_SDKERR);
    } else {
        VX_LOG(5, "[szNewName=%s]VexioPlugin: SetChannelName",
               FieldText(title.szChannelName, sizeof(title.szChannelName)).c_str());
    }
    return result;
}

// ---- NTP ----

uint32_t CToriaDeviceObjectImplement::GetNtpCfg(VexioNtpConfig* ntp) {
    if (ntp == nullptr) return VX_NULL_ARGUMENT("GetNtpCfg record");
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_NTP block{};
    const uint32_t result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_NTP_CFG, kDevice, &block, waitMs,
                                              "TR_GetDevConfig TR_DEV_NTP_CFG fail!");
    if (result != 0) return result;
    // Only these fields: the padding and the IPv6 text keep the host's bytes.
    ntp->byEnable = block.bEnable == 1 ? 1 : 0;
    ntp->dwPort = block.dwPort;
    ntp->dwInterval = block.dwUpdatePeriod;
    const std::string server = block.dwAddressType == TR_NTP_ADDRESS_IP
                                   ? FieldText(block.szHostIp, sizeof(block.szHostIp))
                                   : FieldText(block.szDomainName, sizeof(block.szDomainName));
    CopyText(server, ntp->szServer, sizeof(ntp->szServer), sizeof(ntp->szServer) - 1, vexio::TextCode::System);
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetNtpCfg(VexioNtpConfig ntp) {
    const int64_t login = m_hLoginHandle.load();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_NTP block{};
    uint32_t result =
        VX_GET_DEV_CONFIG(login, TR_DEV_NTP_CFG, kDevice, &block, waitMs, "TR_GetDevConfig TR_DEV_NTP_CFG fail!");
    if (result != 0) return result;
    block.bEnable = ntp.byEnable;
    block.dwPort = ntp.dwPort;
    block.dwUpdatePeriod = ntp.dwInterval;
    const std::string server = NtpServerText(ntp, block.dwAddressType);
    CopyText(server, block.szHostIp, sizeof(block.szHostIp), sizeof(block.szHostIp) - 1, vexio::TextCode::Utf8);
    CopyText(server, block.szDomainName, sizeof(block.szDomainName), sizeof(block.szDomainName) - 1,
             vexio::TextCode::Utf8);
    VX_LOG(3, "[NtpCfgtype=%d,szHostIp=%s,szDomainName=%s]", static_cast<int32_t>(block.dwAddressType),
           FieldText(block.szHostIp, sizeof(block.szHostIp)).c_str(),
           FieldText(block.szDomainName, sizeof(block.szDomainName)).c_str());
    result = VX_SET_DEV_CONFIG(login, TR_DEV_NTP_CFG, kDevice, &block, vexio::config::kWriteWaitMs,
                               "TR_SetDevConfig TR_DEV_NTP_CFG fail!");
    return result;
}

// ---- the device name ----

uint32_t CToriaDeviceObjectImplement::SetDevName(const char* name) {
    if (name == nullptr) return VX_NULL_ARGUMENT("SetDevName name");
    auto net = vexio::config::NewZeroed<TR_DEV_NET_CFG>();
    if (!net) return VX_OUT_OF_MEMORY(nullptr);
    const int64_t login = m_hLoginHandle.load();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    uint32_t result =
        VX_GET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), waitMs, "TR_GetDevConfig TR_DEV_NETCFG fail!");
    if (result != 0) return result;
    CopyText(vexio::config::Utf8ToSystem(name), net->sDevName, sizeof(net->sDevName), sizeof(net->sDevName) - 1,
             vexio::TextCode::System);
    return VX_SET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), vexio::config::kWriteWaitMs,
                             "TR_SetDevConfig TR_DEV_NETCFG fail!");
}

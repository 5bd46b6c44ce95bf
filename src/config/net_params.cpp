// Device-wide network configuration: server facts and the device name and
// number (read 2, write 1), the first Ethernet interface with DNS (read 5,
// write 2), the DDNS server list (read 6, write 3) and the firmware versions
// (read 7). Every SDK command here is device-wide (channel -1).
#include <cstdio>
#include <cstring>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "trnetsdk.h"

using vexio::config::FieldRule;
using vexio::config::NewZeroed;

namespace {

constexpr int32_t kDevice = -1;
// Used by the two writes of SetDevNetParam; the other writes here wait kWriteWaitMs.
constexpr int32_t kNetWriteWaitMs = 1000;


// ---- interface types ----
struct InterfaceCode {
    uint32_t host;
    uint8_t sdk;
};
// Host code and the SDK value it is written as; reading maps the SDK values
// listed back to the host code.
constexpr InterfaceCode kInterfaceWrite[] = {
    {VEXIO_NET_IF_100M_HALF, TR_NET_IF_100M_HALF}, {VEXIO_NET_IF_10M_HALF, TR_NET_IF_10M_HALF},
    {VEXIO_NET_IF_1000M_FULL, TR_NET_IF_1000M_FULL}, {VEXIO_NET_IF_100M_FULL, TR_NET_IF_100M_FULL},
    {VEXIO_NET_IF_AUTO, TR_NET_IF_AUTO},
};
// Two rows longer than the write table, since several SDK values share one host code. 10M full and
// 10/100 auto both read as auto, so writing back an unchanged record sends TR_NET_IF_AUTO for
// them. The original SDK value cannot be recovered from the host code.
constexpr InterfaceCode kInterfaceRead[] = {
    {VEXIO_NET_IF_100M_HALF, TR_NET_IF_100M_HALF}, {VEXIO_NET_IF_10M_HALF, TR_NET_IF_10M_HALF},
    {VEXIO_NET_IF_1000M_FULL, TR_NET_IF_1000M_FULL}, {VEXIO_NET_IF_100M_FULL, TR_NET_IF_100M_FULL},
    {VEXIO_NET_IF_AUTO, TR_NET_IF_10M_FULL},       {VEXIO_NET_IF_AUTO, TR_NET_IF_AUTO_10_100},
    {VEXIO_NET_IF_AUTO, TR_NET_IF_AUTO},
};

// Linear search in which the first match wins; the SDK values in the table must therefore stay
// distinct for each row to be reachable.
int64_t InterfaceToHost(int64_t sdk) {
    for (const InterfaceCode& code : kInterfaceRead) {
        if (code.sdk == sdk) return code.host;
    }
    // An SDK value without a row is reported as 0 and does not fail the read.
    return 0;
}

int64_t InterfaceToSdk(int64_t host) {
    for (const InterfaceCode& code : kInterfaceWrite) {
        if (code.host == host) return code.sdk;
    }
    // A host code without a row falls back to automatic negotiation, so an unknown code does not
    // stop the write either.
    return TR_NET_IF_AUTO;
}

// ---- server parameters (read 2, write 1) ----
const FieldRule kServerFromDevice[] = {
    VX_MAP_TEXT(ReadOnly, VexioServerParam, szSerialNumber, TR_DEV_DEVICE_CFG, sSerialNumber, 48, 0, false),
    VX_MAP_NUMBER(Both, VexioServerParam, dwDevNo, TR_DEV_DEVICE_CFG, wDevNo, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioServerParam, dwOverWrite, TR_DEV_DEVICE_CFG, byOverWrite, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioServerParam, wDevType, TR_DEV_DEVICE_CFG, byDevType, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioServerParam, wAlarmInNum, TR_DEV_DEVICE_CFG, byAlarmInNum, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioServerParam, wAlarmOutNum, TR_DEV_DEVICE_CFG, byAlarmOutNum, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioServerParam, wNetIfNum, TR_DEV_DEVICE_CFG, byNetIONum, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioServerParam, wAudioInNum, TR_DEV_DEVICE_CFG, byAudioInNum, nullptr, nullptr),
    VX_MAP_CONSTANT(VexioServerParam, dwConstant1, 2),
    VX_MAP_CONSTANT(VexioServerParam, dwConstant2, 2),
};
// The record draws on three device structures, and each mapping call pairs one table with one
// structure, hence three tables. The device name is the one server field kept in the network
// structure, which is why SetServerParamInfo must write two structures.
const FieldRule kServerFromNet[] = {
    VX_MAP_TEXT(Both, VexioServerParam, szDevName, TR_DEV_NET_CFG, sDevName, 255, 15, true),
};
// Read-only, so the write handler has no need to fetch or send the serial port structure.
const FieldRule kServerFromComm[] = {
    VX_MAP_NUMBER(ReadOnly, VexioServerParam, wRS232Num, TR_DEV_COMM_CFG, dwRS232FuncNameNum, nullptr, nullptr),
};

// ---- network parameters (read 5, write 2) ----
const FieldRule kNetFromNet[] = {
    VX_MAP_NUMBER(Both, VexioNetParam, dwInterfaceType, TR_DEV_NET_CFG, byInterfaceType, &InterfaceToHost,
                  &InterfaceToSdk),
    VX_MAP_TEXT(Both, VexioNetParam, szIPAddress, TR_DEV_NET_CFG, sIPAddress, 15, 16, false),
    VX_MAP_NUMBER(Both, VexioNetParam, dwPort, TR_DEV_NET_CFG, wTcpPort, nullptr, nullptr),
    VX_MAP_TEXT(Both, VexioNetParam, szSubnetMask, TR_DEV_NET_CFG, sSubnetMask, 15, 16, false),
    VX_MAP_TEXT(Both, VexioNetParam, szGateway, TR_DEV_NET_CFG, sGateway, 15, 16, false),
    VX_MAP_TEXT(Both, VexioNetParam, szMulticast, TR_DEV_NET_CFG, sMultiCastIP, 15, 16, false),
    VX_MAP_TEXT(ReadOnly, VexioNetParam, szMacAddress, TR_DEV_NET_CFG, sMacAddress, 40, 0, false),
    VX_MAP_NUMBER(Both, VexioNetParam, dwHttpPort, TR_DEV_NET_CFG, wHttpPort, nullptr, nullptr),
    VX_MAP_CONSTANT(VexioNetParam, wMtu, 1480),
    VX_MAP_TEXT(Both, VexioNetParam, szAlarmHost, TR_DEV_NET_CFG, sAlarmHostIP, 15, 16, false),
    VX_MAP_NUMBER(Both, VexioNetParam, dwAlarmHostPort, TR_DEV_NET_CFG, wAlarmHostPort, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioNetParam, wPPPoEEnable, TR_DEV_NET_CFG, byPPPoEEnable, nullptr, nullptr),
    VX_MAP_TEXT(Both, VexioNetParam, szPPPoEUser, TR_DEV_NET_CFG, sPPPoEUser, 63, 64, false),
    VX_MAP_TEXT(Both, VexioNetParam, szPPPoEPassword, TR_DEV_NET_CFG, sPPPoEPassword, 63, 32, false),
    VX_MAP_TEXT(Both, VexioNetParam, szPPPoEAddress, TR_DEV_NET_CFG, sPPPoEIP, 15, 16, false),
};
// The DNS addresses live in a structure of their own, so they have a separate table and need their
// own read and write next to the network structure.
const FieldRule kNetFromDns[] = {
    VX_MAP_TEXT(Both, VexioNetParam, szPrimaryDns, TR_DEV_DNS, szPrimaryDns, 15, 16, false),
    VX_MAP_TEXT(Both, VexioNetParam, szSecondaryDns, TR_DEV_DNS, szSecondaryDns, 15, 16, false),
};

// ---- DDNS (read 6, write 3) ----
constexpr int kDdnsServers = TR_MAX_DDNS_SERVERS;
// GetDevDDNSParam fills one entry per device server without a further bound check, so a larger
// server count in the SDK has to stop the build here.
static_assert(kDdnsServers <= VEXIO_DDNS_ENTRIES, "every device server has an entry");

// Used only on the way to the device: an enable word of 0x0101 is sent as 1, since the upper byte
// is dropped.
int64_t LowByte(int64_t value) { return value & 0xFF; }

// The record's enable flag is the first server's.
const FieldRule kDdnsEnable[] = {
    VX_MAP_NUMBER(Both, VexioDdnsParam, wEnable, TR_DDNS_SERVER, bEnable, nullptr, &LowByte),
};
// Applied once per server, with the same index on both sides. The enable flag and the server type
// are not in it, because the record holds them once for the whole list.
const FieldRule kDdnsServer[] = {
    VX_MAP_TEXT(Both, VexioDdnsServer, szAlias, TR_DDNS_SERVER, szAlias, 32, 32, false),
    VX_MAP_TEXT(Both, VexioDdnsServer, szUserName, TR_DDNS_SERVER, szUserName, 63, 64, false),
    VX_MAP_TEXT(Both, VexioDdnsServer, szPassword, TR_DDNS_SERVER, szUserPsw, 32, 32, false),
    VX_MAP_TEXT(Both, VexioDdnsServer, szDomainName, TR_DDNS_SERVER, szDomainName, 255, 256, false),
    VX_MAP_NUMBER(Both, VexioDdnsServer, wPort, TR_DDNS_SERVER, dwServerPort, nullptr, nullptr),
};

// ---- versions (read 7) ----
// "V<major>.<minor> build <yy><mm><dd>" from a version and a build-date word.
void VersionText(uint32_t version, uint32_t buildDate, char* field, size_t width) {
    char text[64];
    std::snprintf(text, sizeof(text), "V%d.%d build %02d%02d%02d", static_cast<int32_t>(version) >> 16,
                  static_cast<int>(version & 0xFFFF), static_cast<int>(buildDate >> 16),
                  static_cast<int>((buildDate >> 8) & 0xFF), static_cast<int>(buildDate & 0xFF));
    vexio::config::CopyText(text, field, width, 64, vexio::TextCode::Utf8);
}

}  // namespace

// Merges three device reads and the login's device information into one record. It is the tolerant
// one among the read handlers here: the buffer is filled even if reads fail, so the caller can get
// a partial record together with an error code.
uint32_t CToriaDeviceObjectImplement::GetServerParamInfo(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("GetServerParamInfo buffer");
    auto net = NewZeroed<TR_DEV_NET_CFG>();
    auto device = NewZeroed<TR_DEV_DEVICE_CFG>();
    auto comm = NewZeroed<TR_DEV_COMM_CFG>();
    auto record = NewZeroed<VexioServerParam>();
    // One check covers all the allocations; those that succeeded are released by their owning
    // pointers on return.
    if (!net || !device || !comm || !record) return VX_OUT_OF_MEMORY(nullptr);
    // The handle is loaded once, so all three reads go to the same login even if the member
    // changes in the meantime.
    const int64_t login = m_hLoginHandle.load();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    // A failed read leaves its structure zeroed and the handler goes on;
    // only the last read decides the result.
    if (VX_GET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), waitMs, "TR_GetDevConfig TR_DEV_NETCFG fail,!") !=
        0) {
        *net = TR_DEV_NET_CFG{};
    }
    if (VX_GET_DEV_CONFIG(login, TR_DEV_DEVICECFG, kDevice, device.get(), waitMs,
                          "TR_GetDevConfig TR_DEV_DEVICECFG fail,!") != 0) {
        *device = TR_DEV_DEVICE_CFG{};
    }
    // This read's code is kept for the return value. If it fails, the serial port count is 0 while
    // the name and device fields may still be good; if it succeeds, the call returns 0 whatever
    // became of the two reads before it.
    const uint32_t result =
        VX_GET_DEV_CONFIG(login, TR_DEV_COMMCFG, kDevice, comm.get(), waitMs, "TR_GetDevConfig TR_DEV_COMMCFG fail!");
    if (result != 0) *comm = TR_DEV_COMM_CFG{};
    vexio::config::MapToHost(kServerFromNet, net.get(), record.get());
    vexio::config::MapToHost(kServerFromDevice, device.get(), record.get());
    vexio::config::MapToHost(kServerFromComm, comm.get(), record.get());
    // These counts come from DvrInfo and not from the three reads, so they are filled in even when
    // every read failed. Both channel fields get the same number.
    record->wChannelNum = DvrInfo().byChanNum;
    record->wChannelNum2 = DvrInfo().byChanNum;
    record->wDiskNum = DvrInfo().byDiskNum;
    std::memcpy(buffer, record.get(), sizeof(VexioServerParam));
    return result;
}

// Changes the device name and the device number by reading both structures, overlaying the record
// and writing both back. Unlike GetServerParamInfo it stops at the first failed read, because
// writing back a zeroed structure would erase the device's other settings.
uint32_t CToriaDeviceObjectImplement::SetServerParamInfo(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("SetServerParamInfo buffer");
    auto net = NewZeroed<TR_DEV_NET_CFG>();
    auto device = NewZeroed<TR_DEV_DEVICE_CFG>();
    auto record = NewZeroed<VexioServerParam>();
    if (!net || !device || !record) return VX_OUT_OF_MEMORY(nullptr);
    std::memcpy(record.get(), buffer, sizeof(VexioServerParam));
    const int64_t login = m_hLoginHandle.load();
    uint32_t result = VX_GET_DEV_CONFIG(login, TR_DEV_DEVICECFG, kDevice, device.get(), vexio::config::kWriteWaitMs,
                                        "TR_GetDevConfig TR_DEV_DEVICECFG fail, !");
    if (result != 0) return result;
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    result = VX_GET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), waitMs, "TR_GetDevConfig TR_DEV_NETCFG fail!");
    if (result != 0) return result;
    // The overlay needs both reads to have finished: it replaces the mapped fields and leaves the
    // remaining ones as the device reported them.
    vexio::config::MapToSdk(kServerFromNet, record.get(), net.get());
    vexio::config::MapToSdk(kServerFromDevice, record.get(), device.get());
    // The name goes out first, and the number is sent only if that succeeded. An error from the
    // second write therefore means that the name has already been accepted.
    result = VX_SET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), vexio::config::kWriteWaitMs,
                               "TR_SetDevConfig TR_DEV_NETCFG fail!");
    if (result != 0) return result;
    return VX_SET_DEV_CONFIG(login, TR_DEV_DEVICECFG, kDevice, device.get(), vexio::config::kWriteWaitMs,
                             "TR_SetDevConfig TR_DEV_DEVICECFG fail,!");
}

// Both reads must succeed before anything is copied, so the host gets either a complete record or
// an error with its buffer unchanged.
uint32_t CToriaDeviceObjectImplement::GetDevNetParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("GetDevNetParam buffer");
    auto net = NewZeroed<TR_DEV_NET_CFG>();
    auto dns = NewZeroed<TR_DEV_DNS>();
    auto record = NewZeroed<VexioNetParam>();
    if (!net || !dns || !record) return VX_OUT_OF_MEMORY(nullptr);
    const int64_t login = m_hLoginHandle.load();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    uint32_t result = VX_GET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), vexio::config::kWriteWaitMs,
                                        "TR_GetDevConfig TR_DEV_NETCFG fail!");
    if (result != 0) return result;
    result = VX_GET_DEV_CONFIG(login, TR_DEV_DNS_CFG, kDevice, dns.get(), waitMs, "TR_GetDevConfig TR_DEV_DNS_CFG fail!");
    if (result != 0) return result;
    // The two tables fill different fields of the same record, so neither mapping overwrites the
    // other.
    vexio::config::MapToHost(kNetFromNet, net.get(), record.get());
    vexio::config::MapToHost(kNetFromDns, dns.get(), record.get());
    std::memcpy(buffer, record.get(), sizeof(VexioNetParam));
    return 0;
}

// Here extra is an output: a 32-bit word that is set to 1 when the address or port differs from
// the device's current one. The order is read both structures, compare, overlay, write both, then
// restart if the port is new.
uint32_t CToriaDeviceObjectImplement::SetDevNetParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("SetDevNetParam buffer");
    auto net = NewZeroed<TR_DEV_NET_CFG>();
    auto dns = NewZeroed<TR_DEV_DNS>();
    auto record = NewZeroed<VexioNetParam>();
    if (!net || !dns || !record) return VX_OUT_OF_MEMORY(nullptr);
    std::memcpy(record.get(), buffer, sizeof(VexioNetParam));
    const int64_t login = m_hLoginHandle.load();
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    uint32_t result =
        VX_GET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), waitMs, "TR_GetDevConfig TR_DEV_NETCFG fail!");
    if (result != 0) return result;
    result = VX_GET_DEV_CONFIG(login, TR_DEV_DNS_CFG, kDevice, dns.get(), waitMs, "TR_GetDevConfig TR_DEV_DNS_CFG fail!");
    if (result != 0) return result;

    // A new address or port: the host learns it through the extra word
    // (set, never cleared); a new port restarts the device below.
    const bool addressChanged = vexio::config::FieldText(record->szIPAddress, sizeof(record->szIPAddress)) !=
                                vexio::config::FieldText(net->sIPAddress, sizeof(net->sIPAddress));
    // Both comparisons must come before the mapping below, which overwrites the device's values
    // with the record's and would make them always equal. With 8000 on the device and 8001 in the
    // record, the word is set and the restart follows; a new address alone sets the word without a
    // restart.
    const bool portChanged = record->dwPort != net->wTcpPort;
    // A null extra only means that the host is not told; the write and a restart still go ahead.
    if ((addressChanged || portChanged) && extra != nullptr) {
        const uint32_t one = 1;
        // Copies four bytes, so extra must point to room for a full 32-bit word here, more than
        // the two bytes the compression read takes from its extra.
        std::memcpy(extra, &one, sizeof(one));
    }
    vexio::config::MapToSdk(kNetFromNet, record.get(), net.get());
    vexio::config::MapToSdk(kNetFromDns, record.get(), dns.get());
    result = VX_SET_DEV_CONFIG(login, TR_DEV_NETCFG, kDevice, net.get(), kNetWriteWaitMs,
                               "TR_SetDevConfig TR_DEV_NETCFG fail!");
    if (result != 0) return result;
    // Sent before any restart, so that the restart cannot cut off the DNS write. If it fails, the
    // call ends here and a new port is not followed by a restart.
    result = VX_SET_DEV_CONFIG(login, TR_DEV_DNS_CFG, kDevice, dns.get(), kNetWriteWaitMs,
                               "TR_SetDevConfig TR_DEV_DNS_CFG fail!");
    if (result != 0) return result;
    // The device takes a new port only after a restart; the restart's own
    // result is not the write's.
    if (portChanged) (void)RebootDevice();
    return 0;
}

// Reads all the servers in one device call and spreads them over the record's entries.
uint32_t CToriaDeviceObjectImplement::GetDevDDNSParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("GetDevDDNSParam buffer");
    auto ddns = NewZeroed<TR_DEV_MULTI_DDNS_CFG>();
    auto record = NewZeroed<VexioDdnsParam>();
    if (!ddns || !record) return VX_OUT_OF_MEMORY(nullptr);
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    const uint32_t result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_MULTI_DDNS, kDevice, ddns.get(), waitMs,
                                              "TR_GetDevConfig TR_DEV_MULTI_DDNS fail!");
    if (result != 0) return result;
    // Only server 0 supplies the enable flag; the flags of the other servers are not reported.
    vexio::config::MapToHost(kDdnsEnable, &ddns->struDdnsServer[0], record.get());
    // A fixed 0, not the server type text held by the device.
    record->nServerType = 0;
    // The number of server slots the device structure has, not of those in use, so blank servers
    // are counted and listed too.
    record->nServerCount = kDdnsServers;
    for (int i = 0; i < kDdnsServers; ++i) {
        vexio::config::MapToHost(kDdnsServer, &ddns->struDdnsServer[i], &record->stServers[i]);
    }
    std::memcpy(buffer, record.get(), sizeof(VexioDdnsParam));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevDDNSParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("SetDevDDNSParam buffer");
    auto ddns = NewZeroed<TR_DEV_MULTI_DDNS_CFG>();
    auto record = NewZeroed<VexioDdnsParam>();
    if (!ddns || !record) return VX_OUT_OF_MEMORY(nullptr);
    std::memcpy(record.get(), buffer, sizeof(VexioDdnsParam));
    const int64_t login = m_hLoginHandle.load();
    (void)VX_QUERY_WAIT_TIME();  // logged; the read waits the fixed write wait
    uint32_t result = VX_GET_DEV_CONFIG(login, TR_DEV_MULTI_DDNS, kDevice, ddns.get(), vexio::config::kWriteWaitMs,
                                        "TR_GetDevConfig TR_DEV_MULTI_DDNS fail!");
    if (result != 0) return result;
    TR_DDNS_SERVER& first = ddns->struDdnsServer[0];
    vexio::config::MapToSdk(kDdnsEnable, record.get(), &first);
    char type[sizeof(first.szServerType)];
    std::snprintf(type, sizeof(type), "%d", static_cast<int>(record->nServerType));
    vexio::config::CopyText(type, first.szServerType, sizeof(first.szServerType), sizeof(type),
                            vexio::TextCode::System);
    // At most the device's servers; none for a count of 0 or below. Every
    // other server field stays as the device reported it.
    const int count = record->nServerCount < 0 ? 0 : (record->nServerCount > kDdnsServers ? kDdnsServers
                                                                                           : record->nServerCount);
    for (int i = 0; i < count; ++i) {
        vexio::config::MapToSdk(kDdnsServer, &record->stServers[i], &ddns->struDdnsServer[i]);
    }
    result = VX_SET_DEV_CONFIG(login, TR_DEV_MULTI_DDNS, kDevice, ddns.get(), vexio::config::kWriteWaitMs,
                               "TR_SetDevConfig TR_DEV_MULTI_DDNS fail!");
    return result;
}

// All versions come from a single device read; if it fails, the code is returned and the buffer
// stays as it was.
uint32_t CToriaDeviceObjectImplement::GetDevVersionParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("GetDevVersionParam buffer");
    auto device = NewZeroed<TR_DEV_DEVICE_CFG>();
    auto record = NewZeroed<VexioVersionParam>();
    if (!device || !record) return VX_OUT_OF_MEMORY(nullptr);
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    const uint32_t result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_DEVICECFG, kDevice, device.get(), waitMs,
                                              "TR_GetDevConfig TR_DEV_DEVICECFG fail!");
    if (result != 0) return result;
    VersionText(device->dwSoftwareVersion, device->dwSoftwareBuildDate, record->szSoftwareVersion,
                sizeof(record->szSoftwareVersion));
    // The DSP version uses the same packing and text form as the main software version.
    VersionText(device->dwDspSoftwareVersion, device->dwDspSoftwareBuildDate, record->szDspVersion,
                sizeof(record->szDspVersion));
    // Passed on as the raw number, with no text form, unlike the other three versions.
    record->dwPanelVersion = device->dwPanelVersion;
    // Printed as one signed decimal and not split into major and minor: 0x00010002 appears as
    // "65538".
    std::snprintf(record->szHardwareVersion, sizeof(record->szHardwareVersion), "%d",
                  static_cast<int32_t>(device->dwHardwareVersion));
    // Copies the whole record regardless of size, so the buffer must have room for a full
    // VexioVersionParam.
    std::memcpy(buffer, record.get(), sizeof(VexioVersionParam));
    return 0;
}

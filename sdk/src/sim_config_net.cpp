// Network services of a device: DNS servers, the DDNS server list, the NTP
// client, and the channel title of the second configuration interface.
//
// Model (see sim_config.h):
//   device.DNS    Primary, Secondary          (TR_DEV_DNS_CFG and "DNS")
//   device.DDNS   ServerCount; Servers[0..9] {Id, Enable, Type, Address, Port,
//                 Domain, User, Password, Alias, KeepAlive}
//                                             (TR_DEV_MULTI_DDNS and "DDNS")
//   device.NTP    Enable, Port, Address, Domain, AddressType, UpdatePeriod,
//                 TimeZone                    (TR_DEV_NTP_CFG and "NTP")
//   channel.ChannelTitle.Name                 (also NET_EM_CFG_ENCODE_CHANNELTITLE)
#include <string>

#include "sim_config.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Maps the DNS, DDNS and NTP settings twice, once as a binary command and once as a named
// document, and adds a further binary route to the channel title. Both forms lead to the same
// model paths, so they read and write the same facts. SeedNet supplies the starting values, and
// AddNetConfig registers everything without looking at what the tables already hold. Settings that
// have no row in a form are not carried by it.
BinaryCommand DnsCommand() {
    using T = TR_DEV_DNS;
    return BinaryCommand{"DevConfig", TR_DEV_DNS_CFG, sizeof(T), Scope::Device, false, {},
                         {
                             TRSIM_TEXT("device.DNS.Primary", T, szPrimaryDns),
                             TRSIM_TEXT("device.DNS.Secondary", T, szSecondaryDns),
                         }};
}

// "Primary" here is device.DNS.Primary in the binary command. SeedNet fills only that one; the
// secondary server gets no starting value.
StructuredName DnsName() {
    using T = TR_CFG_DNS;
    return StructuredName{"DNS", sizeof(T), Scope::Device, {},
                          {TRSIM_TEXT("Primary", T, szPrimary), TRSIM_TEXT("Secondary", T, szSecondary)}};
}

BinaryCommand DdnsCommand() {
    using T = TR_DEV_MULTI_DDNS_CFG;
    using S = TR_DDNS_SERVER;
    // Every row is repeated for each server slot, with # as the index. The port of slot 3 lies at
    // the start of struDdnsServer plus 3 * sizeof(S) plus the offset of dwServerPort.
    std::vector<FieldMap> fields = Repeat(
        {
            TRSIM_FIELD("device.DDNS.Servers[#].Id", S, dwId, U32),
            TRSIM_FIELD("device.DDNS.Servers[#].Enable", S, bEnable, Bool32),
            TRSIM_TEXT("device.DDNS.Servers[#].Type", S, szServerType),
            TRSIM_TEXT("device.DDNS.Servers[#].Address", S, szServerIp),
            TRSIM_FIELD("device.DDNS.Servers[#].Port", S, dwServerPort, U32),
            TRSIM_TEXT("device.DDNS.Servers[#].Domain", S, szDomainName),
            TRSIM_TEXT("device.DDNS.Servers[#].User", S, szUserName),
            TRSIM_TEXT("device.DDNS.Servers[#].Password", S, szUserPsw),
            TRSIM_TEXT("device.DDNS.Servers[#].Alias", S, szAlias),
            TRSIM_FIELD("device.DDNS.Servers[#].KeepAlive", S, dwAlivePeriod, U32),
        },
        TR_MAX_DDNS_SERVERS, offsetof(T, struDdnsServer), sizeof(S));
    // The server count belongs to the outer struct, so it must stay outside the repeated rows.
    fields.push_back(TRSIM_FIELD("device.DDNS.ServerCount", T, dwDdnsServerNum, U32));
    return BinaryCommand{"DevConfig", TR_DEV_MULTI_DDNS, sizeof(T), Scope::Device, false, {{0, sizeof(T)}},
                         std::move(fields)};
}

// Carries the same server slots as DdnsCommand, but has no rows for Id and ServerCount, which this
// document therefore does not show. The keys in front of each field must stay equal to the binary
// ones, because the struct members are named differently and only the paths connect the two.
StructuredName DdnsName() {
    using T = TR_CFG_DDNS;
    using S = TR_CFG_DDNS_SERVER;
    return StructuredName{"DDNS", sizeof(T), Scope::Device, {},
                          Repeat(
                              {
                                  TRSIM_FIELD("Servers[#].Enable", S, bEnable, Bool32),
                                  TRSIM_TEXT("Servers[#].Type", S, szType),
                                  TRSIM_TEXT("Servers[#].Address", S, szAddress),
                                  TRSIM_FIELD("Servers[#].Port", S, dwPort, U32),
                                  TRSIM_TEXT("Servers[#].Domain", S, szDomainName),
                                  TRSIM_TEXT("Servers[#].User", S, szUserName),
                                  TRSIM_TEXT("Servers[#].Password", S, szPassword),
                                  TRSIM_TEXT("Servers[#].Alias", S, szAlias),
                                  TRSIM_FIELD("Servers[#].KeepAlive", S, dwKeepAlive, U32),
                              },
                              TR_MAX_DDNS_SERVERS, offsetof(T, stServers), sizeof(S))};
}

BinaryCommand NtpCommand() {
    using T = TR_DEV_NTP;
    return BinaryCommand{"DevConfig", TR_DEV_NTP_CFG, sizeof(T), Scope::Device, false, {},
                         {
                             // A number, not a flag: the device keeps whatever word it was given.
                             TRSIM_FIELD("device.NTP.Enable", T, bEnable, U32),
                             TRSIM_FIELD("device.NTP.Port", T, dwPort, U32),
                             TRSIM_TEXT("device.NTP.Address", T, szHostIp),
                             TRSIM_TEXT("device.NTP.Domain", T, szDomainName),
                             TRSIM_FIELD("device.NTP.AddressType", T, dwAddressType, U32),
                             TRSIM_FIELD("device.NTP.UpdatePeriod", T, dwUpdatePeriod, U32),
                             TRSIM_FIELD("device.NTP.TimeZone", T, nTimeZone, I32),
                         }};
}

// Enable is mapped as a number here too. If it were a flag in this table, a stored 2 could not be
// relied on to read as 2 through both interfaces.
StructuredName NtpName() {
    using T = TR_CFG_NTP;
    return StructuredName{"NTP", sizeof(T), Scope::Device, {},
                          {
                              TRSIM_FIELD("Enable", T, bEnable, U32),
                              TRSIM_FIELD("Port", T, dwPort, U32),
                              TRSIM_TEXT("Address", T, szAddress),
                              TRSIM_TEXT("Domain", T, szDomainName),
                              TRSIM_FIELD("AddressType", T, dwAddressType, U32),
                              TRSIM_FIELD("UpdatePeriod", T, dwUpdatePeriod, U32),
                              TRSIM_FIELD("TimeZone", T, nTimeZone, I32),
                          }};
}

// A third way to the channel's name, next to ChannelCommand and the "ChannelTitle" document. Its
// family is "Config", so AddEncodeConfig, which looks for a "DevConfig" command, never adds stream
// rows to it.
BinaryCommand ChannelTitleCommand() {
    using T = TR_CFG_ENCODE_CHANNEL_TITLE;
    return BinaryCommand{"Config", NET_EM_CFG_ENCODE_CHANNELTITLE, sizeof(T), Scope::Channel, false,
                         {{0, sizeof(T)}}, {TRSIM_TEXT("channel.ChannelTitle.Name", T, szChannelName)}};
}

// Writes only under device, in the DNS, DDNS and NTP branches, which no other seeder here touches.
// It can therefore run before or after the others.
void SeedNet(const SimDevice& device, Json::Value* model) {
    Json::Value& root = (*model)["device"];
    // Same rule as the gateway in SeedBase: cut at the last dot and append 1. Without a dot the
    // result is empty, and so are the DNS and NTP addresses seeded from it.
    const size_t lastDot = device.address.rfind('.');
    const std::string gateway =
        lastDot == std::string::npos ? std::string() : device.address.substr(0, lastDot) + ".1";
    root["DNS"]["Primary"] = gateway;
    Json::Value& servers = root["DDNS"]["Servers"];
    // Walks the slots the array already has and adds none, so the slots have to be in the model
    // before seeding.
    for (Json::ArrayIndex i = 0; i < servers.size(); ++i) {
        // Ids count from 1: slot 0 gets 1 and slot 9 gets 10.
        servers[i]["Id"] = i + 1;
        servers[i]["Port"] = 80;
        servers[i]["KeepAlive"] = 10;
    }
    // The type is a text field in both tables, hence the string rather than a number. Only the
    // first slot is given one.
    servers[0]["Type"] = "1";
    // The count is the capacity of the list, not the number of servers in use; no slot is enabled
    // here.
    root["DDNS"]["ServerCount"] = TR_MAX_DDNS_SERVERS;
    Json::Value& ntp = root["NTP"];
    // 123 is the standard NTP port.
    ntp["Port"] = 123;
    ntp["Address"] = gateway;
    // Goes with the line above: the server is given by Address, and Domain is left unset.
    ntp["AddressType"] = TR_NTP_ADDRESS_IP;
    ntp["UpdatePeriod"] = 60;
}

}  // namespace

// May run before or after the other Add functions, since it only appends. SeedNet is stored as a
// pointer for later use and does nothing at this point.
void AddNetConfig(ConfigTables* tables) {
    tables->commands.push_back(DnsCommand());
    tables->commands.push_back(DdnsCommand());
    tables->commands.push_back(NtpCommand());
    tables->commands.push_back(ChannelTitleCommand());
    tables->names.push_back(DnsName());
    tables->names.push_back(DdnsName());
    tables->names.push_back(NtpName());
    tables->seeders.push_back(&SeedNet);
}

}  // namespace sim
}  // namespace trsdk

// Readable descriptions of the network, server, DDNS, version, user and
// clock records for `config get` / `config set`.
#include <cstddef>

#include "records.h"
#include "vexio/vexio_plugin.h"

namespace probe {
namespace {

using K = RecordField::Kind;

std::vector<RecordField> ServerFields() {
    return {
        VEXIO_PROBE_FIELD(VexioServerParam, szSerialNumber, Text),
        VEXIO_PROBE_FIELD(VexioServerParam, szDevName, Text),
        VEXIO_PROBE_RANGED(VexioServerParam, dwDevNo, U32, 0, 65535),
        VEXIO_PROBE_FIELD(VexioServerParam, dwOverWrite, U32),
        VEXIO_PROBE_FIELD(VexioServerParam, wDevType, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wChannelNum, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wChannelNum2, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wDiskNum, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wAlarmInNum, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wAlarmOutNum, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wRS232Num, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wNetIfNum, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, wAudioInNum, U16),
        VEXIO_PROBE_FIELD(VexioServerParam, dwConstant1, U32),
        VEXIO_PROBE_FIELD(VexioServerParam, dwConstant2, U32),
    };
}

std::vector<RecordField> NetFields() {
    return {
        VEXIO_PROBE_FIELD(VexioNetParam, dwInterfaceType, U32),
        VEXIO_PROBE_FIELD(VexioNetParam, szIPAddress, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, dwPort, U32),
        VEXIO_PROBE_FIELD(VexioNetParam, szSubnetMask, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, szGateway, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, szMulticast, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, szMacAddress, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, dwHttpPort, U32),
        VEXIO_PROBE_FIELD(VexioNetParam, wMtu, U16),
        VEXIO_PROBE_FIELD(VexioNetParam, szPrimaryDns, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, szSecondaryDns, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, szAlarmHost, Text),
        VEXIO_PROBE_RANGED(VexioNetParam, dwAlarmHostPort, U32, 0, 65535),
        VEXIO_PROBE_FIELD(VexioNetParam, wPPPoEEnable, U16),
        VEXIO_PROBE_FIELD(VexioNetParam, szPPPoEUser, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, szPPPoEPassword, Text),
        VEXIO_PROBE_FIELD(VexioNetParam, szPPPoEAddress, Text),
    };
}

// The DDNS record's head and its first entries by name: "stServers[0].szDomainName", ...
std::vector<RecordField> DdnsFields() {
    // The names are spelled out as literals because RecordField keeps only a pointer. The columns
    // must stay in the order in which the loop below uses them: alias, user name, password, domain
    // name, port. To describe another server, add a row; the loop takes its count from the table,
    // and the row must still lie within stServers.
    static const char* const kNames[][5] = {
        {"stServers[0].szAlias", "stServers[0].szUserName", "stServers[0].szPassword", "stServers[0].szDomainName",
         "stServers[0].wPort"},
        {"stServers[1].szAlias", "stServers[1].szUserName", "stServers[1].szPassword", "stServers[1].szDomainName",
         "stServers[1].wPort"},
        {"stServers[2].szAlias", "stServers[2].szUserName", "stServers[2].szPassword", "stServers[2].szDomainName",
         "stServers[2].wPort"},
    };
    // The head comes first, so nServerCount precedes the servers. It does not limit them: all
    // three are listed whatever it holds.
    std::vector<RecordField> fields = {
        VEXIO_PROBE_FIELD(VexioDdnsParam, wEnable, U16),
        VEXIO_PROBE_FIELD(VexioDdnsParam, nServerType, I16),
        VEXIO_PROBE_FIELD(VexioDdnsParam, nServerCount, I16),
    };
    // The size of the table divided by the size of a row gives the number of rows, here 3.
    for (uint32_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
        // Start of server i within the whole record; for i = 2 it is two whole VexioDdnsServer
        // entries past stServers. The sum is stored as uint32_t first because the braced entries
        // below do not accept a narrowing conversion from size_t.
        const uint32_t base = static_cast<uint32_t>(offsetof(VexioDdnsParam, stServers)) + i * sizeof(VexioDdnsServer);
        // The offsets follow the structure, but the widths in this loop (32, 64, 32, 256 and 2)
        // are written by hand and must match the member sizes in VexioDdnsServer. If a text there
        // is resized, change its width here too.
        fields.push_back({kNames[i][0], base + static_cast<uint32_t>(offsetof(VexioDdnsServer, szAlias)), K::Text, 32, 1});
        fields.push_back(
            {kNames[i][1], base + static_cast<uint32_t>(offsetof(VexioDdnsServer, szUserName)), K::Text, 64, 1});
        fields.push_back(
            {kNames[i][2], base + static_cast<uint32_t>(offsetof(VexioDdnsServer, szPassword)), K::Text, 32, 1});
        fields.push_back(
            {kNames[i][3], base + static_cast<uint32_t>(offsetof(VexioDdnsServer, szDomainName)), K::Text, 256, 1});
        // The port is the one number in a server's entry: a U16 of 2 bytes.
        fields.push_back({kNames[i][4], base + static_cast<uint32_t>(offsetof(VexioDdnsServer, wPort)), K::U16, 2, 1});
    }
    // 3 head fields and 3 servers of 5 fields each make 18 entries.
    return fields;
}

// Used by a single registration, the version read; this file registers no write for it.
std::vector<RecordField> VersionFields() {
    return {
        VEXIO_PROBE_FIELD(VexioVersionParam, szSoftwareVersion, Text),
        VEXIO_PROBE_FIELD(VexioVersionParam, szDspVersion, Text),
        VEXIO_PROBE_FIELD(VexioVersionParam, dwPanelVersion, U32),
        VEXIO_PROBE_FIELD(VexioVersionParam, szHardwareVersion, Text),
    };
}

// The user record's count and its first accounts.
std::vector<RecordField> UserFields() {
    // One row per described account, user name first and password second, as the loop below
    // expects.
    static const char* const kNames[][2] = {
        {"stUsers[0].szUserName", "stUsers[0].szPassword"},
        {"stUsers[1].szUserName", "stUsers[1].szPassword"},
        {"stUsers[2].szUserName", "stUsers[2].szPassword"},
        {"stUsers[3].szUserName", "stUsers[3].szPassword"},
    };
    // wUserCount may be larger than the four accounts listed; accounts past the fourth have no
    // field here.
    std::vector<RecordField> fields = {VEXIO_PROBE_FIELD(VexioUserParam, wUserCount, U16)};
    for (uint32_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
        // Start of account i; both fields of the account add their own offset to it.
        const uint32_t base = static_cast<uint32_t>(offsetof(VexioUserParam, stUsers)) + i * sizeof(VexioUserEntry);
        // As with the servers, the width of 64 is written by hand here and for the password, and
        // must match VexioUserEntry.
        fields.push_back({kNames[i][0], base + static_cast<uint32_t>(offsetof(VexioUserEntry, szUserName)), K::Text, 64, 1});
        fields.push_back({kNames[i][1], base + static_cast<uint32_t>(offsetof(VexioUserEntry, szPassword)), K::Text, 64, 1});
    }
    // The count and 4 accounts of 2 fields each make 9 entries.
    return fields;
}

// Six separate U32 numbers, so each part of the clock has a name of its own.
std::vector<RecordField> TimeFields() {
    return {
        VEXIO_PROBE_FIELD(VexioDevTime, dwYear, U32),   VEXIO_PROBE_FIELD(VexioDevTime, dwMonth, U32),
        VEXIO_PROBE_FIELD(VexioDevTime, dwDay, U32),    VEXIO_PROBE_FIELD(VexioDevTime, dwHour, U32),
        VEXIO_PROBE_FIELD(VexioDevTime, dwMinute, U32), VEXIO_PROBE_FIELD(VexioDevTime, dwSecond, U32),
    };
}

}  // namespace

// Each registration is a static object whose constructor adds the description to the registry at
// start-up, in the order of these lines. Its variable name is built from the line number, so two
// registrations cannot share a line. None of the records in this file takes a channel, so
// needsChannel is false throughout.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_SERVER, "VexioServerParam", sizeof(VexioServerParam), false, ServerFields()});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_SERVER, "VexioServerParam", sizeof(VexioServerParam), false, ServerFields()});
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_DEV_NET, "VexioNetParam", sizeof(VexioNetParam), false, NetFields()});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_DEV_NET, "VexioNetParam", sizeof(VexioNetParam), false, NetFields()});
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_DEV_DDNS, "VexioDdnsParam", sizeof(VexioDdnsParam), false, DdnsFields()});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_DEV_DDNS, "VexioDdnsParam", sizeof(VexioDdnsParam), false, DdnsFields()});
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_DEV_VERSION, "VexioVersionParam", sizeof(VexioVersionParam), false,
                                     VersionFields()});
// The read and the write share UserFields, so the passwords are among the named fields in both
// directions.
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_DEV_USER, "VexioUserParam", sizeof(VexioUserParam), false, UserFields()});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_DEV_USER, "VexioUserParam", sizeof(VexioUserParam), false, UserFields()});
VEXIO_PROBE_RECORD(RecordDescription{false, VEXIO_GET_DEV_TIME, "VexioDevTime", sizeof(VexioDevTime), false, TimeFields()});
VEXIO_PROBE_RECORD(RecordDescription{true, VEXIO_SET_DEV_TIME, "VexioDevTime", sizeof(VexioDevTime), false, TimeFields()});

}  // namespace probe

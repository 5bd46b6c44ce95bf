// Network, server, DDNS, version and user parameters through the host door,
// on a device of each kind (binary structures only, and structured
// configuration), checked against the device's own view.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/device_view.h"
#include "host/host_support.h"
#include "trnetsdk.h"

namespace hosttest {
namespace {

// The version command has no write alias because nothing here writes it. The other four come as
// read and write pairs that share one record type each.
constexpr uint32_t kReadServer = VEXIO_GET_SERVER;
constexpr uint32_t kReadNet = VEXIO_GET_DEV_NET;
constexpr uint32_t kReadDdns = VEXIO_GET_DEV_DDNS;
constexpr uint32_t kReadVersion = VEXIO_GET_DEV_VERSION;
constexpr uint32_t kReadUsers = VEXIO_GET_DEV_USER;
constexpr uint32_t kWriteServer = VEXIO_SET_SERVER;
constexpr uint32_t kWriteNet = VEXIO_SET_DEV_NET;
constexpr uint32_t kWriteDdns = VEXIO_SET_DEV_DDNS;
constexpr uint32_t kWriteUsers = VEXIO_SET_DEV_USER;

// This second account fills row 1 of the user list. Its name is also the one put into row 0 to
// provoke the device's refusal.
constexpr const char* kSecondUser = "viewer";
constexpr const char* kSecondPassword = "sim-only-V1ew";

// One simulated device and whether it takes structured configuration. The label goes into
// SCOPED_TRACE, so a failure inside a loop over the kinds names the device it happened on.
struct Kind {
    const char* label;
    SimDevice device;
    bool structured;
};

// The order matters: tests that need one kind index the table directly, 0 for the binary device
// and 1 for the structured one. The counts are repeated as literals in KindFleet, so a change here
// has to be made there too.
const Kind kKinds[] = {
    {"binary", {"127.0.0.21", 39010, "NET-BIN-01", 4, 2, 1, 2, 3}, false},
    {"structured", {"127.0.0.22", 39010, "NET-STR-02", 4, 2, 1, 2, 3}, true},
};

// Builds the simulator's fleet from the table. Address, port, serial and the structured flag
// follow kKinds, while the counts, the name "Lager" and the three accounts are the same for both
// devices.
std::string KindFleet() {
    std::string json = R"({"devices": [)";
    // The bound is a literal, so a third entry in kKinds would not reach the simulator until this
    // number grows with it.
    for (size_t i = 0; i < 2; ++i) {
        const Kind& k = kKinds[i];
        if (i != 0) json += ",";
        json += std::string(R"({"address": ")") + k.device.address + R"(", "port": )" +
                std::to_string(k.device.port) + R"(, "serial": ")" + k.device.serial +
                R"(", "channels": 4, "alarmInputs": 2, "alarmOutputs": 1, "disks": 2, "deviceType": 3,)" +
                R"( "audioChannels": 2, "name": "Lager", "structuredConfig": )" + (k.structured ? "true" : "false") +
                R"(, "users": [{"name": ")" + kUser + R"(", "password": ")" + kPassword + R"("}, {"name": ")" +
                kSecondUser + R"(", "password": ")" + kSecondPassword + R"("}, {"name": "nopass", "password": ""}]})";
    }
    return json + "]}";
}

// Gives a plain record on the heap with all its bytes zero, padding included. The heap suits the
// large ones, such as the user record of 76880 bytes. T must be a type that memset may overwrite,
// without constructors or virtual functions that matter.
template <typename T>
std::unique_ptr<T> Zeroed() {
    std::unique_ptr<T> p(new T);
    std::memset(p.get(), 0, sizeof(T));
    return p;
}

class NetConfig : public StartedLibrary {
protected:
    // The base set-up has to come first, since the two devices are added to the simulator it
    // prepares. A malformed fleet text stops the test here, before any login is tried.
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(KindFleet().c_str()), 0);
    }

    // No password of the fleet or of the records written reached a line.
    void ExpectNoSecretLogged(const std::vector<std::string>& secrets) {
        // The search is for a substring, so a caller can pass a common prefix. "ddns-Secret"
        // covers the passwords of all twelve servers, and also finds one that was cut short before
        // it was logged.
        for (const LogLine& line : Log().Lines()) {
            for (const std::string& secret : secrets) {
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
            }
        }
    }
};

TEST_F(NetConfig, ServerParametersReadAndWriteTheDeviceNameAndNumber) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        // The device number and the overwrite flag are not in the fleet text, so they are planted
        // through the device's own view. Reading the block first keeps its other fields as the
        // simulator set them.
        TR_DEV_DEVICE_CFG system = DeviceView<TR_DEV_DEVICE_CFG>(d, TR_DEV_DEVICECFG);
        system.wDevNo = 42;
        system.byOverWrite = 1;
        SetDeviceView(d, TR_DEV_DEVICECFG, system);

        auto rec = Zeroed<VexioServerParam>();
        ASSERT_EQ(api().GetConfigParam(dev, kReadServer, rec.get(), sizeof(VexioServerParam), nullptr), 0u);
        EXPECT_EQ(std::string(rec->szSerialNumber), d.serial);
        EXPECT_STREQ(rec->szDevName, "Lager");
        EXPECT_EQ(rec->dwDevNo, 42u);
        EXPECT_EQ(rec->dwOverWrite, 1u);
        EXPECT_EQ(rec->wDevType, 3);
        EXPECT_EQ(rec->wChannelNum, 4);
        EXPECT_EQ(rec->wChannelNum2, 4);
        EXPECT_EQ(rec->wDiskNum, 2);
        EXPECT_EQ(rec->wAlarmInNum, 2);
        EXPECT_EQ(rec->wAlarmOutNum, 1);
        EXPECT_EQ(rec->wRS232Num, 4);
        EXPECT_EQ(rec->wNetIfNum, 1);
        EXPECT_EQ(rec->wAudioInNum, 2);
        EXPECT_EQ(rec->dwConstant1, 2u);
        EXPECT_EQ(rec->dwConstant2, 2u);

        // A name longer than the device keeps is cut at 15 bytes; the
        // number keeps its low 16 bits.
        std::snprintf(rec->szDevName, sizeof(rec->szDevName), "%s", "Warehouse-North-Gate");
        // 0x10007 is 65543; its low 16 bits are 7, the number expected from the device below. The
        // name is 20 characters long, and its first 15 are "Warehouse-North".
        rec->dwDevNo = 0x10007;
        ASSERT_EQ(api().SetConfigParam(dev, kWriteServer, rec.get(), sizeof(VexioServerParam), nullptr), 0u);
        EXPECT_STREQ(DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG).sDevName, "Warehouse-North");
        EXPECT_EQ(DeviceView<TR_DEV_DEVICE_CFG>(d, TR_DEV_DEVICECFG).wDevNo, 7);
        // This is checked for both kinds, without looking at k.structured: the simulator shows the
        // name in its structured document even when the write went through the binary block.
        EXPECT_NE(Document(d, "Network").find("\"DeviceName\":\"Warehouse-North\""), std::string::npos)
            << Document(d, "Network");
    }
}

TEST_F(NetConfig, ServerReadGoesOnAfterFailedReadsAndAnswersTheLastOne) {
    const SimDevice& d = kKinds[0].device;
    VexioDevice dev = LoggedIn(d);
    auto rec = Zeroed<VexioServerParam>();
    // The first two reads fail: their fields stay zero, the result is the
    // third read's.
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", TR_ERR_TIMEOUT, 2), 0);
    // Size 0 is taken when a buffer is given. A stated size that is one byte short is refused, as
    // RecordSizesOfTheCommands checks.
    EXPECT_EQ(api().GetConfigParam(dev, kReadServer, rec.get(), 0, nullptr), 0u);
    EXPECT_STREQ(rec->szDevName, "");
    // The serial number is empty although the login succeeded, so it is filled from one of the
    // failed reads and not from the login.
    EXPECT_STREQ(rec->szSerialNumber, "");
    // The RS-232 count comes with the third read, the only one that succeeded. The channel count
    // does not depend on the reads: it is still 4 below, when all three fail.
    EXPECT_EQ(rec->wRS232Num, 4);
    EXPECT_EQ(rec->wChannelNum, 4);
    // Exactly three calls: a failed read is neither repeated nor does it stop the ones after it.
    EXPECT_EQ(TRSIM_CallCount("TR_GetDevConfig"), 3);
    // The server read ends its failure lines with "fail,!", where the other handlers write
    // "fail!". The text is matched literally, so the comma counts.
    EXPECT_GE(Log().Find("[trnetsdk.errorcode=104]VexioPlugin: TR_GetDevConfig TR_DEV_NETCFG fail,!"), 0);
    EXPECT_GE(Log().Find("[trnetsdk.errorcode=104]VexioPlugin: TR_GetDevConfig TR_DEV_DEVICECFG fail,!"), 0);
    // All three fail: the third one's code, the counts of the login still there.
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", TR_ERR_CHANNEL, 3), 0);
    EXPECT_EQ(api().GetConfigParam(dev, kReadServer, rec.get(), 0, nullptr), 0x819000AEu);
    // The last error is the SDK's code without its top bit, while the call itself returns the
    // converted 0x8190... code. The same mask is applied wherever an SDK error is compared here.
    EXPECT_EQ(ReadLastError().code, TR_ERR_CHANNEL & 0x7FFFFFFFu);
    // The same record held 4 here after the call before. Reading 0 now shows that the handler
    // clears the record before it fills it, so no value of an earlier read survives.
    EXPECT_EQ(rec->wRS232Num, 0);
    EXPECT_EQ(rec->wChannelNum, 4);
}

// SDK values of the interface type and the host code they read as, and the
// host codes and the value each is written as.
TEST_F(NetConfig, InterfaceTypesFollowTheTable) {
    const SimDevice& d = kKinds[1].device;
    VexioDevice dev = LoggedIn(d);
    const struct {
        uint8_t sdk;
        uint32_t host;
    } reads[] = {{0, 0}, {1, 2}, {2, 5}, {3, 1}, {4, 4}, {5, 5}, {6, 3}, {7, 5}, {8, 0}, {200, 0}};
    // Several SDK values share a host code: 2, 5 and 7 all read as 5. Values outside the table,
    // such as 8 and 200, read as 0, just like 0 itself.
    for (const auto& c : reads) {
        SCOPED_TRACE("sdk " + std::to_string(c.sdk));
        TR_DEV_NET_CFG net = DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG);
        net.byInterfaceType = c.sdk;
        SetDeviceView(d, TR_DEV_NETCFG, net);
        VexioNetParam rec;
        ASSERT_EQ(api().GetConfigParam(dev, kReadNet, &rec, sizeof(rec), nullptr), 0u);
        EXPECT_EQ(rec.dwInterfaceType, c.host);
    }
    // This table is not the first one reversed. SDK value 2 reads as host 5, but host 5 is written
    // as 7. Host codes outside 1 to 5 are also written as 7, so a host 0 becomes 7 and would read
    // back as 5.
    const struct {
        uint32_t host;
        uint8_t sdk;
    } writes[] = {{1, 3}, {2, 1}, {3, 6}, {4, 4}, {5, 7}, {0, 7}, {6, 7}, {0xFFFFFFFFu, 7}};
    for (const auto& c : writes) {
        SCOPED_TRACE("host " + std::to_string(c.host));
        VexioNetParam rec;
        // Each pass starts from a fresh read, so the interface type is the only field that
        // differs. Address and port stay equal to the device's, which keeps the write from
        // restarting it and ending the login that the next pass needs.
        ASSERT_EQ(api().GetConfigParam(dev, kReadNet, &rec, sizeof(rec), nullptr), 0u);
        rec.dwInterfaceType = c.host;
        ASSERT_EQ(api().SetConfigParam(dev, kWriteNet, &rec, sizeof(rec), nullptr), 0u);
        EXPECT_EQ(DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG).byInterfaceType, c.sdk);
    }
}

TEST_F(NetConfig, NetworkParametersRoundTrip) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        VexioNetParam rec;
        // The fill makes the reserved fields non-zero beforehand, so the zeros expected of them
        // below can only come from the handler.
        std::memset(&rec, 0x5A, sizeof(rec));
        ASSERT_EQ(api().GetConfigParam(dev, kReadNet, &rec, sizeof(rec), nullptr), 0u);
        // Gateway and MAC address are the simulator's own choice, not in the fleet text, so they
        // are taken from the device to compare with. The copy also serves after the write, to show
        // that the MAC address did not change.
        const TR_DEV_NET_CFG before = DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG);
        EXPECT_STREQ(rec.szIPAddress, d.address);
        EXPECT_EQ(rec.dwPort, static_cast<uint32_t>(d.port));
        EXPECT_STREQ(rec.szSubnetMask, "255.255.255.0");
        EXPECT_STREQ(rec.szGateway, before.sGateway);
        EXPECT_STREQ(rec.szMacAddress, before.sMacAddress);
        EXPECT_EQ(rec.dwHttpPort, 80u);
        EXPECT_EQ(rec.wMtu, 1480);
        // Until a DNS server is written, the device's primary one equals its gateway.
        EXPECT_STREQ(rec.szPrimaryDns, before.sGateway);
        EXPECT_EQ(rec.szReserved2[0], 0);
        EXPECT_EQ(rec.dwReserved3, 0u);
        EXPECT_EQ(rec.byReserved4[0], 0);

        // A new address with the same port: the extra word says so, and the
        // device is not restarted.
        std::snprintf(rec.szIPAddress, sizeof(rec.szIPAddress), "%s", "127.0.0.99");
        std::snprintf(rec.szSubnetMask, sizeof(rec.szSubnetMask), "%s", "255.255.0.0");
        std::snprintf(rec.szGateway, sizeof(rec.szGateway), "%s", "127.0.0.254");
        std::snprintf(rec.szMulticast, sizeof(rec.szMulticast), "%s", "239.1.2.3");
        // The MAC address is read-only for the host. This text must not arrive, and the device's
        // view is compared with the copy in before.
        std::snprintf(rec.szMacAddress, sizeof(rec.szMacAddress), "%s", "ignored");
        std::snprintf(rec.szPrimaryDns, sizeof(rec.szPrimaryDns), "%s", "127.0.0.53");
        std::snprintf(rec.szSecondaryDns, sizeof(rec.szSecondaryDns), "%s", "127.0.0.54");
        std::snprintf(rec.szAlarmHost, sizeof(rec.szAlarmHost), "%s", "127.0.0.77");
        rec.dwAlarmHostPort = 39100;
        rec.dwHttpPort = 8080;
        rec.wPPPoEEnable = 1;
        std::snprintf(rec.szPPPoEUser, sizeof(rec.szPPPoEUser), "%s", "dsl-user");
        // 40 bytes: the device keeps 32.
        std::snprintf(rec.szPPPoEPassword, sizeof(rec.szPPPoEPassword), "%s", "pppoe-Secret-0123456789abcdefghijklmn");
        std::snprintf(rec.szPPPoEAddress, sizeof(rec.szPPPoEAddress), "%s", "127.0.0.88");
        uint32_t changed = 0;
        ASSERT_EQ(api().SetConfigParam(dev, kWriteNet, &rec, sizeof(rec), &changed), 0u);
        // The word becomes 1 because the address differs. The restart hangs on the port alone,
        // which is why no reboot is counted although the word was set.
        EXPECT_EQ(changed, 1u);
        EXPECT_EQ(TRSIM_CallCount("TR_RebootDevice"), 0);

        const TR_DEV_NET_CFG net = DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG);
        EXPECT_STREQ(net.sIPAddress, "127.0.0.99");
        EXPECT_STREQ(net.sSubnetMask, "255.255.0.0");
        EXPECT_STREQ(net.sGateway, "127.0.0.254");
        EXPECT_STREQ(net.sMultiCastIP, "239.1.2.3");
        EXPECT_STREQ(net.sMacAddress, before.sMacAddress);
        EXPECT_STREQ(net.sAlarmHostIP, "127.0.0.77");
        EXPECT_EQ(net.wAlarmHostPort, 39100);
        EXPECT_EQ(net.wHttpPort, 8080);
        EXPECT_EQ(net.wTcpPort, d.port);
        EXPECT_EQ(net.byPPPoEEnable, 1);
        EXPECT_STREQ(net.sPPPoEUser, "dsl-user");
        // The part that is kept is 13 characters of "pppoe-Secret-", 10 digits and the letters a
        // to i: 32 in all. They fill the field and leave no room for a NUL, so it is compared by
        // its size and not as a C string.
        EXPECT_EQ(std::string(net.sPPPoEPassword, sizeof(net.sPPPoEPassword)), "pppoe-Secret-0123456789abcdefghi");
        EXPECT_STREQ(net.sPPPoEIP, "127.0.0.88");
        // The DNS servers live in a block of their own, so one host write makes two device writes,
        // first the network block and then this one.
        const TR_DEV_DNS dns = DeviceView<TR_DEV_DNS>(d, TR_DEV_DNS_CFG);
        EXPECT_STREQ(dns.szPrimaryDns, "127.0.0.53");
        EXPECT_STREQ(dns.szSecondaryDns, "127.0.0.54");
        if (k.structured) {
            EXPECT_NE(Document(d, "DNS").find("\"Secondary\":\"127.0.0.54\""), std::string::npos);
        }

        // Read back: the password as far as the device kept it.
        VexioNetParam again;
        ASSERT_EQ(api().GetConfigParam(dev, kReadNet, &again, sizeof(again), nullptr), 0u);
        // STREQ works here, unlike on the device's field, because the host's record ends the 32
        // characters with a NUL.
        EXPECT_STREQ(again.szPPPoEPassword, "pppoe-Secret-0123456789abcdefghi");
        EXPECT_STREQ(again.szSecondaryDns, "127.0.0.54");

        // Unchanged address and port: the word stays as the host left it.
        changed = 0xABu;
        ASSERT_EQ(api().SetConfigParam(dev, kWriteNet, &again, sizeof(again), &changed), 0u);
        EXPECT_EQ(changed, 0xABu);
        EXPECT_EQ(TRSIM_CallCount("TR_RebootDevice"), 0);
        ExpectNoSecretLogged({"pppoe-Secret", kPassword});
    }
}

TEST_F(NetConfig, ANewPortRestartsTheDeviceAndLogsTheObjectOut) {
    const SimDevice& d = kKinds[0].device;
    VexioDevice dev = LoggedIn(d);
    VexioNetParam rec;
    ASSERT_EQ(api().GetConfigParam(dev, kReadNet, &rec, sizeof(rec), nullptr), 0u);
    // The fleet puts the device on port 39010, so this is a real change while the address stays
    // the same.
    rec.dwPort = 39020;
    uint32_t changed = 0;
    ASSERT_EQ(api().SetConfigParam(dev, kWriteNet, &rec, sizeof(rec), &changed), 0u);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(TRSIM_CallCount("TR_RebootDevice"), 1);
    EXPECT_EQ(DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG).wTcpPort, 39020);
    // After the restart the object no longer has a login. A read fails with the result for that
    // state, 0x8190005C, and with last error 4021, instead of reaching the device.
    EXPECT_EQ(api().GetConfigParam(dev, kReadNet, &rec, sizeof(rec), nullptr), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, 4021u);
}

TEST_F(NetConfig, NetworkFailuresEndTheHandlerBeforeAnyWrite) {
    const SimDevice& d = kKinds[0].device;
    VexioDevice dev = LoggedIn(d);
    VexioNetParam rec;
    ASSERT_EQ(api().GetConfigParam(dev, kReadNet, &rec, sizeof(rec), nullptr), 0u);
    // The new address is what a write that slipped through would leave behind. The check at the
    // end of each case looks for the old one.
    std::snprintf(rec.szIPAddress, sizeof(rec.szIPAddress), "%s", "127.0.0.98");
    // The first read failing ends it before any write; the network write
    // failing ends it before the DNS write.
    const struct {
        const char* operation;
        int writes;  // TR_SetDevConfig calls made
        const char* line;
    } cases[] = {{"TR_GetDevConfig", 0, "TR_GetDevConfig TR_DEV_NETCFG fail!"},
                 {"TR_SetDevConfig", 1, "TR_SetDevConfig TR_DEV_NETCFG fail!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // The count runs on from case to case, so only the difference belongs to this one. The
        // failed call is counted as well: 1 in the second case is the network write itself, and a
        // DNS write after it would make it 2.
        const int writesBefore = TRSIM_CallCount("TR_SetDevConfig");
        // Only the next call of this operation fails. The read in the first case is the one the
        // write handler makes before it changes anything, since the record was fetched earlier.
        ASSERT_EQ(TRSIM_FailNext(c.operation, TR_ERR_BUSY, 1), 0);
        Log().Clear();
        uint32_t changed = 0;
        EXPECT_EQ(api().SetConfigParam(dev, kWriteNet, &rec, sizeof(rec), &changed), 0x81900045u);
        EXPECT_EQ(ReadLastError().code, TR_ERR_BUSY & 0x7FFFFFFFu);
        EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig") - writesBefore, c.writes);
        EXPECT_GE(Log().Find(std::string("[trnetsdk.errorcode=110]VexioPlugin: ") + c.line), 0);
        EXPECT_STREQ(DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG).sIPAddress, d.address);
    }
}

TEST_F(NetConfig, DdnsServersRoundTrip) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        auto device = Zeroed<TR_DEV_MULTI_DDNS_CFG>();
        *device = DeviceView<TR_DEV_MULTI_DDNS_CFG>(d, TR_DEV_MULTI_DDNS);
        // The host's record has one enable word for the whole list, and the device keeps it with
        // the first server. The other servers' flags are left alone.
        device->struDdnsServer[0].bEnable = 1;
        for (int i = 0; i < TR_MAX_DDNS_SERVERS; ++i) {
            TR_DDNS_SERVER& s = device->struDdnsServer[i];
            std::snprintf(s.szAlias, sizeof(s.szAlias), "alias-%d", i);
            std::snprintf(s.szDomainName, sizeof(s.szDomainName), "cam%d.ddns.example", i);
            std::snprintf(s.szServerIp, sizeof(s.szServerIp), "127.0.1.%d", i);
            s.dwServerPort = 8000u + static_cast<uint32_t>(i);
        }
        SetDeviceView(d, TR_DEV_MULTI_DDNS, *device);

        auto rec = Zeroed<VexioDdnsParam>();
        ASSERT_EQ(api().GetConfigParam(dev, kReadDdns, rec.get(), sizeof(VexioDdnsParam), nullptr), 0u);
        EXPECT_EQ(rec->wEnable, 1);
        EXPECT_EQ(rec->nServerType, 0);
        // The count is the device's full ten servers, enabled or not. Ports follow the index, so
        // server 9 has 8000 + 9 = 8009, and the entry after the last one reads as empty.
        EXPECT_EQ(rec->nServerCount, 10);
        EXPECT_STREQ(rec->stServers[9].szAlias, "alias-9");
        EXPECT_STREQ(rec->stServers[9].szDomainName, "cam9.ddns.example");
        EXPECT_EQ(rec->stServers[9].wPort, 8009);
        EXPECT_STREQ(rec->stServers[10].szDomainName, "");

        // Count 12: the device's ten servers; the server address stays.
        rec->wEnable = 0x100;  // low byte 0
        rec->nServerType = 3;
        rec->nServerCount = 12;
        // Twelve entries are filled, two more than the device has. The last one kept is index 9,
        // with port 9000 + 9 = 9009; entries 10 and 11 have no place to go.
        for (int i = 0; i < 12; ++i) {
            VexioDdnsServer& e = rec->stServers[i];
            std::snprintf(e.szDomainName, sizeof(e.szDomainName), "new%d.ddns.example", i);
            std::snprintf(e.szUserName, sizeof(e.szUserName), "ddns-user-%d", i);
            std::snprintf(e.szPassword, sizeof(e.szPassword), "ddns-Secret-%d", i);
            e.wPort = static_cast<uint16_t>(9000 + i);
        }
        ASSERT_EQ(api().SetConfigParam(dev, kWriteDdns, rec.get(), sizeof(VexioDdnsParam), nullptr), 0u);
        *device = DeviceView<TR_DEV_MULTI_DDNS_CFG>(d, TR_DEV_MULTI_DDNS);
        EXPECT_EQ(device->struDdnsServer[0].bEnable, 0u);
        // The type is a number for the host and decimal text on the device. The sign is kept too,
        // as the -7 further down shows.
        EXPECT_STREQ(device->struDdnsServer[0].szServerType, "3");
        EXPECT_STREQ(device->struDdnsServer[9].szDomainName, "new9.ddns.example");
        EXPECT_STREQ(device->struDdnsServer[9].szUserName, "ddns-user-9");
        EXPECT_STREQ(device->struDdnsServer[9].szUserPsw, "ddns-Secret-9");
        EXPECT_EQ(device->struDdnsServer[9].dwServerPort, 9009u);
        EXPECT_STREQ(device->struDdnsServer[9].szServerIp, "127.0.1.9");
        if (k.structured) {
            EXPECT_NE(Document(d, "DDNS").find("new9.ddns.example"), std::string::npos);
        }

        // Count 0 and below: the enable flag and the type, no server.
        for (int16_t count : {int16_t{0}, int16_t{-3}}) {
            SCOPED_TRACE(count);
            rec->wEnable = 1;
            rec->nServerType = -7;
            rec->nServerCount = count;
            // This name must not reach the device. With no servers to write, the first one keeps
            // "new0.ddns.example" from the write before.
            std::snprintf(rec->stServers[0].szDomainName, sizeof(rec->stServers[0].szDomainName), "%s", "unused");
            ASSERT_EQ(api().SetConfigParam(dev, kWriteDdns, rec.get(), sizeof(VexioDdnsParam), nullptr), 0u);
            *device = DeviceView<TR_DEV_MULTI_DDNS_CFG>(d, TR_DEV_MULTI_DDNS);
            EXPECT_EQ(device->struDdnsServer[0].bEnable, 1u);
            EXPECT_STREQ(device->struDdnsServer[0].szServerType, "-7");
            EXPECT_STREQ(device->struDdnsServer[0].szDomainName, "new0.ddns.example");
        }
        ExpectNoSecretLogged({"ddns-Secret"});
    }
}

// The list's enable word is at byte 12 and its type text at byte 16 of the
// DDNS structure as the device holds it (the first server's words); the
// server address behind them is not the type's.
TEST_F(NetConfig, DdnsEnableAndTypeAreTheWordsAtBytes12And16) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        // The block is handled as raw bytes so that the offsets are checked by themselves. Through
        // the structure's field names, a misplaced field would agree with itself on both sides.
        std::vector<uint8_t> raw(sizeof(TR_DEV_MULTI_DDNS_CFG), 0);
        ASSERT_EQ(TRSIM_GetDevConfig(d.address, d.port, TR_DEV_MULTI_DDNS, -1, raw.data(),
                                     static_cast<unsigned int>(raw.size())),
                  0);
        const uint32_t on = 1;
        std::memcpy(raw.data() + 12, &on, sizeof(on));
        // The type text takes bytes 16 to 47, so the address begins at 16 + 32 = 48. Clearing all
        // of it first gives the single character copied next its terminating NUL.
        std::memset(raw.data() + 16, 0, 32);
        std::memcpy(raw.data() + 16, "7", 1);
        std::snprintf(reinterpret_cast<char*>(raw.data()) + 48, 200, "%s", "ddns.example.net");
        ASSERT_EQ(TRSIM_SetDevConfig(d.address, d.port, TR_DEV_MULTI_DDNS, -1, raw.data(),
                                     static_cast<unsigned int>(raw.size())),
                  0);

        auto rec = Zeroed<VexioDdnsParam>();
        ASSERT_EQ(api().GetConfigParam(dev, kReadDdns, rec.get(), sizeof(VexioDdnsParam), nullptr), 0u);
        EXPECT_EQ(rec->wEnable, 1);

        rec->wEnable = 0;
        rec->nServerType = 5;
        // With a count of 0 the write touches only the enable word and the type, so the address at
        // byte 48 has to survive it.
        rec->nServerCount = 0;
        ASSERT_EQ(api().SetConfigParam(dev, kWriteDdns, rec.get(), sizeof(VexioDdnsParam), nullptr), 0u);
        ASSERT_EQ(TRSIM_GetDevConfig(d.address, d.port, TR_DEV_MULTI_DDNS, -1, raw.data(),
                                     static_cast<unsigned int>(raw.size())),
                  0);
        // The start value is not zero, so the 0 expected below must have been copied from the
        // block. The memcpy avoids reading a 32-bit word through a byte pointer.
        uint32_t enable = 0xFFFFFFFFu;
        std::memcpy(&enable, raw.data() + 12, sizeof(enable));
        EXPECT_EQ(enable, 0u);
        EXPECT_STREQ(reinterpret_cast<const char*>(raw.data()) + 16, "5");
        EXPECT_STREQ(reinterpret_cast<const char*>(raw.data()) + 48, "ddns.example.net");
        if (k.structured) {
            Json::Value document;
            std::istringstream text(Document(d, "DDNS"));
            std::string errors;
            ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &document, &errors)) << errors;
            // The document is parsed and not searched as text, so the values are tied to the first
            // server and to their JSON types: the flag must be the boolean false, and the type the
            // string "5", not a number.
            const Json::Value& first = document["Servers"][0];
            EXPECT_EQ(first["Enable"], Json::Value(false));
            EXPECT_EQ(first["Type"], Json::Value("5"));
            EXPECT_EQ(first["Address"], Json::Value("ddns.example.net"));
        }
    }
}

TEST_F(NetConfig, VersionTextsFromTheVersionWords) {
    const SimDevice& d = kKinds[0].device;
    VexioDevice dev = LoggedIn(d);
    TR_DEV_DEVICE_CFG system = DeviceView<TR_DEV_DEVICE_CFG>(d, TR_DEV_DEVICECFG);
    // The high half is the major and the low half the minor number: 2 and 16 give "V2.16". The
    // build date holds year, month and day in one byte each, so 14, 10 and 5 become "141005", each
    // padded to two digits.
    system.dwSoftwareVersion = 2u << 16 | 16u;
    system.dwSoftwareBuildDate = 14u << 16 | 10u << 8 | 5u;
    // The high half is read as a signed 16-bit number: 0xFFFF is -1, and with the low half 3 the
    // text is "V-1.3".
    system.dwDspSoftwareVersion = 0xFFFF0003u;  // major -1
    system.dwDspSoftwareBuildDate = 26u << 16 | 12u << 8 | 31u;
    system.dwPanelVersion = 0x01020304u;
    // The hardware version is written as a signed decimal, so 0xFFFFFFFE reads "-2". The panel
    // version before it is passed on as a number, without a text.
    system.dwHardwareVersion = 0xFFFFFFFEu;
    SetDeviceView(d, TR_DEV_DEVICECFG, system);
    VexioVersionParam rec;
    std::memset(&rec, 0x5A, sizeof(rec));
    ASSERT_EQ(api().GetConfigParam(dev, kReadVersion, &rec, sizeof(rec), nullptr), 0u);
    EXPECT_STREQ(rec.szSoftwareVersion, "V2.16 build 141005");
    EXPECT_STREQ(rec.szDspVersion, "V-1.3 build 261231");
    EXPECT_EQ(rec.dwPanelVersion, 0x01020304u);
    EXPECT_STREQ(rec.szHardwareVersion, "-2");
    EXPECT_EQ(rec.byReserved1[0], 0);
    EXPECT_EQ(rec.byReserved3[71], 0);
}

TEST_F(NetConfig, UsersAreListedAndTheFirstPasswordChangesTheLogin) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        auto rec = Zeroed<VexioUserParam>();
        // This replaces the zeros from Zeroed, so that empty rows and zero reserved bytes can only
        // be the handler's doing.
        std::memset(rec.get(), 0x5A, sizeof(VexioUserParam));
        ASSERT_EQ(api().GetConfigParam(dev, kReadUsers, rec.get(), sizeof(VexioUserParam), nullptr), 0u);
        // The count is the number of rows in the record, not of accounts: the device has three.
        EXPECT_EQ(rec->wUserCount, 32);
        EXPECT_STREQ(rec->stUsers[0].szUserName, kUser);
        EXPECT_STREQ(rec->stUsers[0].szPassword, kPassword);
        EXPECT_STREQ(rec->stUsers[1].szUserName, kSecondUser);
        EXPECT_STREQ(rec->stUsers[1].szPassword, kSecondPassword);
        // An account without a password, and the missing ones: empty.
        for (int i = 2; i < 32; ++i) {
            // Row 2 belongs to the account "nopass". Its name is left out along with the missing
            // password, so the row looks the same as one without an account.
            EXPECT_STREQ(rec->stUsers[i].szUserName, "") << i;
            EXPECT_STREQ(rec->stUsers[i].szPassword, "") << i;
            EXPECT_EQ(rec->stUsers[i].byReserved[0], 0) << i;
        }

        std::snprintf(rec->stUsers[0].szPassword, sizeof(rec->stUsers[0].szPassword), "%s", "sim-New-Pw2");
        // The whole list is sent, but only the first row's password differs from what the device
        // holds.
        ASSERT_EQ(api().SetConfigParam(dev, kWriteUsers, rec.get(), sizeof(VexioUserParam), nullptr), 0u);
        // The device's own login check (the plugin's registry would hand
        // out the login it holds under the old password).
        int error = 0;
        EXPECT_EQ(TR_Login(d.address, static_cast<unsigned short>(d.port), kUser, kPassword, nullptr, &error), 0);
        const TR_HANDLE login =
            TR_Login(d.address, static_cast<unsigned short>(d.port), kUser, "sim-New-Pw2", nullptr, &error);
        EXPECT_NE(login, 0);
        TR_Logout(login);
        // A second object logs in through the plugin with the new password, while the first one
        // keeps the login it opened with the old one.
        VexioDevice again = Create();
        const VexioDevLoginPara newLogin = LoginRecord(d, "sim-New-Pw2");
        EXPECT_EQ(api().OpenDevice(again, &newLogin), 0u);

        // Another name than the device's first account's is refused by the device.
        std::snprintf(rec->stUsers[0].szUserName, sizeof(rec->stUsers[0].szUserName), "%s", kSecondUser);
        // The device accepts a change only under its first account's own name. Row 0 now says
        // "viewer", an account that does exist, and is still refused.
        EXPECT_EQ(api().SetConfigParam(dev, kWriteUsers, rec.get(), sizeof(VexioUserParam), nullptr), 0x8190003Fu);
        EXPECT_EQ(ReadLastError().code, TR_ERR_USER & 0x7FFFFFFFu);
        EXPECT_GE(Log().Find("VexioPlugin: TR_OperateUserInfoEx fail!"), 0);
        ExpectNoSecretLogged({kPassword, kSecondPassword, "sim-New-Pw2"});
    }
}

TEST_F(NetConfig, UserQueryFailureIsConverted) {
    VexioDevice dev = LoggedIn(kKinds[0].device);
    auto rec = Zeroed<VexioUserParam>();
    for (uint32_t command : {kReadUsers, kWriteUsers}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(TRSIM_FailNext("TR_QueryUserInfoEx", TR_ERR_TIMEOUT, 1), 0);
        Log().Clear();
        // Both directions begin with the same user query, so a single injected failure serves them
        // both. The write must stop there: the record is all zeros, and the count of
        // TR_OperateUserInfoEx shows that it never went out.
        const uint32_t result = command == kReadUsers
                                    ? api().GetConfigParam(dev, command, rec.get(), 0, nullptr)
                                    : api().SetConfigParam(dev, command, rec.get(), 0, nullptr);
        EXPECT_EQ(result, 0x81900044u);
        EXPECT_EQ(ReadLastError().code, TR_ERR_TIMEOUT & 0x7FFFFFFFu);
        EXPECT_GE(Log().Find("[trnetsdk.errorcode=104]VexioPlugin: TR_QueryUserInfoEx fail!"), 0);
        EXPECT_EQ(TRSIM_CallCount("TR_OperateUserInfoEx"), 0);
    }
}

// Each read's failed SDK call: the converted code, the SDK number as the
// last error, the failure line, and the record cleared (nothing of what the
// host's buffer held reads as the device's); the bytes past it stay.
TEST_F(NetConfig, FailedReadsLeaveTheRecordCleared) {
    VexioDevice dev = LoggedIn(kKinds[1].device);
    const struct {
        uint32_t command;
        const char* line;
    } cases[] = {
        {kReadNet, "TR_GetDevConfig TR_DEV_NETCFG fail!"},
        {kReadDdns, "TR_GetDevConfig TR_DEV_MULTI_DDNS fail!"},
        {kReadVersion, "TR_GetDevConfig TR_DEV_DEVICECFG fail!"},
    };
    // The buffer has the size of the DDNS record, the largest of the three at 11502 bytes. The
    // shorter records leave a tail, which must keep its 0x5A.
    std::vector<unsigned char> buffer(sizeof(VexioDdnsParam));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::fill(buffer.begin(), buffer.end(), 0x5A);
        ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", TR_ERR_CHANNEL, 1), 0);
        Log().Clear();
        // Size 0 is passed, so the handler gets no length from the caller, and what it clears has
        // to come from the command's own record size.
        EXPECT_EQ(api().GetConfigParam(dev, c.command, buffer.data(), 0, nullptr), 0x819000AEu);
        EXPECT_EQ(ReadLastError().code, TR_ERR_CHANNEL & 0x7FFFFFFFu);
        EXPECT_GE(Log().Find(std::string("[trnetsdk.errorcode=105]VexioPlugin: ") + c.line), 0);
        const size_t record = c.command == kReadNet ? sizeof(VexioNetParam)
                              : c.command == kReadDdns ? sizeof(VexioDdnsParam)
                                                       : sizeof(VexioVersionParam);
        // ASSERT ends the test at the first wrong byte, where EXPECT could report thousands of
        // them.
        for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], i < record ? 0 : 0x5A) << "offset " << i;
    }
}

// The SDK calls these handlers make.
int DeviceCalls() {
    int n = 0;
    for (const char* op : {"TR_GetDevConfig", "TR_SetDevConfig", "TR_QueryUserInfoEx", "TR_OperateUserInfoEx",
                           "TR_QueryDeviceTime", "TR_SetupDeviceTime"}) {
        n += TRSIM_CallCount(op);
    }
    return n;
}

// Each command's record size: one byte short is refused without device
// traffic, the exact size is taken.
TEST_F(NetConfig, RecordSizesOfTheCommands) {
    VexioDevice dev = LoggedIn(kKinds[0].device);
    // The sizes are plain numbers, not sizeof, so a record whose layout shifts in the headers
    // fails here instead of moving the expectation along with it.
    const struct {
        bool write;
        uint32_t command;
        uint32_t size;
    } cases[] = {
        {false, VEXIO_GET_SERVER, 496},   {false, VEXIO_GET_DEV_NET, 676},    {false, VEXIO_GET_DEV_DDNS, 11502},
        {false, VEXIO_GET_DEV_VERSION, 460}, {false, VEXIO_GET_DEV_USER, 76880}, {false, VEXIO_GET_DEV_TIME, 96},
        {true, VEXIO_SET_SERVER, 496},    {true, VEXIO_SET_DEV_NET, 676},     {true, VEXIO_SET_DEV_DDNS, 11502},
        {true, VEXIO_SET_DEV_USER, 76880}, {true, VEXIO_SET_DEV_TIME, 96},
    };
    // This is large enough for the biggest record, the user list, so every case can use the same
    // buffer.
    std::vector<unsigned char> buffer(76880, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.write ? "write " : "read ") + std::to_string(c.command));
        // Taken anew for each case, because the accepted read at the end of a case adds to the
        // calls.
        const int before = DeviceCalls();
        const uint32_t shortResult = c.write ? api().SetConfigParam(dev, c.command, buffer.data(), c.size - 1, nullptr)
                                             : api().GetConfigParam(dev, c.command, buffer.data(), c.size - 1, nullptr);
        EXPECT_EQ(shortResult, 0x81900017u);
        EXPECT_EQ(DeviceCalls(), before);
        // No buffer at all: refused the same way, last error 4012.
        const uint32_t nullResult = c.write ? api().SetConfigParam(dev, c.command, nullptr, 0, nullptr)
                                            : api().GetConfigParam(dev, c.command, nullptr, 0, nullptr);
        EXPECT_EQ(nullResult, 0x81900017u);
        EXPECT_EQ(ReadLastError().code, 4012u);
        EXPECT_EQ(DeviceCalls(), before);
        // Only the reads go on to the exact size. A write here would send the device whatever the
        // earlier reads left in the shared buffer.
        if (!c.write) {
            EXPECT_EQ(api().GetConfigParam(dev, c.command, buffer.data(), c.size, nullptr), 0u);
        }
    }
    // The entry points' own records and texts.
    const int before = DeviceCalls();
    EXPECT_EQ(api().GetNtpCfg(dev, nullptr), 0x81900017u);
    EXPECT_EQ(api().SetDevName(dev, nullptr), 0x81900017u);
    EXPECT_EQ(api().SetChannelName(dev, "chan_1", nullptr), 0x81900017u);
    EXPECT_EQ(ReadLastError().code, 4012u);
    EXPECT_EQ(DeviceCalls(), before);
    // TR_GetConfig is not among the operations DeviceCalls adds up, so it is checked by itself.
    EXPECT_EQ(TRSIM_CallCount("TR_GetConfig"), 0);
}

}  // namespace
}  // namespace hosttest

// The device clock, switching a device off, channel and device names and the
// NTP client through the host door, on a device of each kind, checked
// against the device's own view.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/device_view.h"
#include "host/host_support.h"
#include "trnetsdk.h"

namespace hosttest {
namespace {

// The command decides what the untyped pointer of GetConfigParam and SetConfigParam stands for: a
// VexioDevTime record for the two clock commands, null for switching off, and the bytes of the
// name, with their count as the size, for a channel name.
constexpr uint32_t kReadTime = VEXIO_GET_DEV_TIME;
constexpr uint32_t kWriteTime = VEXIO_SET_DEV_TIME;
constexpr uint32_t kWriteOff = VEXIO_SET_DEV_OFF;
constexpr uint32_t kWriteChannelName = VEXIO_SET_CHANNEL_NAME;

// The structured flag goes into the fleet's JSON and also decides whether a test looks for the new
// value in the device's structured document.
struct Kind {
    const char* label;
    SimDevice device;
    bool structured;
};

// Several tests pick a device by its place here, 0 for binary and 1 for structured, so the order
// matters. KindFleet writes the four channels as a literal of its own; a change of the channel
// count has to be made in both places.
const Kind kKinds[] = {
    {"binary", {"127.0.0.31", 39030, "TIME-BIN-01", 4, 0, 0, 1, 3}, false},
    {"structured", {"127.0.0.32", 39030, "TIME-STR-02", 4, 0, 0, 1, 3}, true},
};

// The fleet text comes from kKinds, so address, port and serial match the records the tests log in
// with. "offSeconds": 1 is the time the switching-off test relies on.
std::string KindFleet() {
    std::string json = R"({"devices": [)";
    // The bound is the number of entries in kKinds; an entry added there needs a larger bound
    // here, or its device never joins the fleet.
    for (size_t i = 0; i < 2; ++i) {
        const Kind& k = kKinds[i];
        if (i != 0) json += ",";
        json += std::string(R"({"address": ")") + k.device.address + R"(", "port": )" +
                std::to_string(k.device.port) + R"(, "serial": ")" + k.device.serial +
                R"(", "channels": 4, "offSeconds": 1, "name": "Lager", "structuredConfig": )" +
                (k.structured ? "true" : "false") + R"(, "users": [{"name": ")" + kUser + R"(", "password": ")" +
                kPassword + R"("}]})";
    }
    return json + "]}";
}

// The channel counts from zero here, while the host's names and channel pointers count from one:
// "chan_2" is read back with 1.
std::string TitleOnDevice(const SimDevice& d, int sdkChannel) {
    TR_CFG_ENCODE_CHANNEL_TITLE title = DeviceView<TR_CFG_ENCODE_CHANNEL_TITLE>(d, NET_EM_CFG_ENCODE_CHANNELTITLE,
                                                                                sdkChannel);
    // strnlen keeps the read inside the field when a title fills it with no terminating zero.
    return std::string(title.szChannelName, strnlen(title.szChannelName, sizeof(title.szChannelName)));
}

// Serves as the callback of a subscription whose events do not matter to the test.
void IgnoreEvent(VexioDevice, uint32_t, int32_t, void*, void*, void*) {}

class TimeNaming : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test starts without its
        // two devices.
        ASSERT_EQ(TRSIM_AddDevices(KindFleet().c_str()), 0);
    }
};

// 2031 is not a leap year, so two seconds after the time set the clock passes a minute, hour, day
// and month at once. The read may fall on either side of that step, and both outcomes are
// accepted.
TEST_F(TimeNaming, TheClockRunsOnFromTheTimeSet) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        VexioDevice dev = LoggedIn(k.device);
        VexioDevTime set;
        std::memset(&set, 0x5A, sizeof(set));  // the rest of the record is not read
        set.dwYear = 2031;
        set.dwMonth = 2;
        set.dwDay = 28;
        set.dwHour = 23;
        set.dwMinute = 59;
        set.dwSecond = 58;
        ASSERT_EQ(api().SetConfigParam(dev, kWriteTime, &set, sizeof(set), nullptr), 0u);

        VexioDevTime read;
        // With the record filled beforehand, the zeros found in byReserved below can only have
        // been written by the read.
        std::memset(&read, 0x5A, sizeof(read));
        ASSERT_EQ(api().GetConfigParam(dev, kReadTime, &read, sizeof(read), nullptr), 0u);
        // The device's clock went on from there (a few seconds at most).
        const bool sameMinute = read.dwDay == 28 && read.dwHour == 23 && read.dwMinute == 59 && read.dwSecond >= 58;
        // From 23:59:58 the clock reaches 1 March 00:00:00 after two seconds; up to 00:00:05 is
        // accepted, about seven seconds for the two calls.
        const bool nextDay = read.dwMonth == 3 && read.dwDay == 1 && read.dwHour == 0 && read.dwMinute == 0 &&
                             read.dwSecond <= 5;
        EXPECT_EQ(read.dwYear, 2031u);
        EXPECT_TRUE(sameMinute || nextDay) << read.dwMonth << "-" << read.dwDay << " " << read.dwHour << ":"
                                           << read.dwMinute << ":" << read.dwSecond;
        for (uint8_t b : read.byReserved) ASSERT_EQ(b, 0);

        // A time that does not exist is the device's to refuse.
        set.dwMonth = 2;
        // The rest of the record still holds the valid values from above, so the day is what gets
        // it refused.
        set.dwDay = 30;
        EXPECT_EQ(api().SetConfigParam(dev, kWriteTime, &set, sizeof(set), nullptr), 0x8190004Du);
        // The mask takes off the top bit of the SDK's error, the form in which the last error
        // keeps it.
        EXPECT_EQ(ReadLastError().code, TR_ERR_PARAM & 0x7FFFFFFFu);
    }
}

TEST_F(TimeNaming, AFailedClockReadLeavesTheRecordZero) {
    VexioDevice dev = LoggedIn(kKinds[0].device);
    VexioDevTime read;
    std::memset(&read, 0x5A, sizeof(read));
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDeviceTime", TR_ERR_TIMEOUT, 1), 0);
    // The size is given as 0 and the call still reaches the SDK: the code that comes back is the
    // injected timeout.
    EXPECT_EQ(api().GetConfigParam(dev, kReadTime, &read, 0, nullptr), 0x81900044u);
    // Without its top bit TR_ERR_TIMEOUT is 104, the number the log lines of this test show.
    EXPECT_EQ(ReadLastError().code, TR_ERR_TIMEOUT & 0x7FFFFFFFu);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&read);
    for (size_t i = 0; i < sizeof(read); ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_GE(Log().Find(std::string("[[DevIP=") + kKinds[0].device.address +
                         ",trnetsdk.errorcode=104]] TR_QueryDeviceTime failed"),
              0);

    ASSERT_EQ(TRSIM_FailNext("TR_SetupDeviceTime", TR_ERR_TIMEOUT, 1), 0);
    // The record is all zero after the failed read. The code expected is again the timeout, not
    // the 0x8190004D that an impossible date gets.
    EXPECT_EQ(api().SetConfigParam(dev, kWriteTime, &read, 0, nullptr), 0x81900044u);
    EXPECT_GE(Log().Find("[trnetsdk.errorcode=104]VexioPlugin: TR_SetupDeviceTime fail!"), 0);
}

// The order matters: switch off, wait until the disconnect has been handled, try a login while the
// device is still away, then repeat it until the device is back.
TEST_F(TimeNaming, SwitchingOffDropsTheLoginsUntilTheDeviceIsBack) {
    const SimDevice& d = kKinds[1].device;
    VexioDevice dev = LoggedIn(d);
    // A subscribed object: the plugin ends its login when the device drops it.
    ASSERT_EQ(api().SetEventCallBack(dev, &IgnoreEvent, nullptr), 0u);
    // Cleared here so that the lines waited for below come from the switching off and not from the
    // login.
    Log().Clear();
    EXPECT_EQ(api().SetConfigParam(dev, kWriteOff, nullptr, 0, nullptr), 0u);
    // This is a total, not a difference, so the test must make no other control call before it.
    EXPECT_EQ(TRSIM_CallCount("TR_ControlDevice"), 1);
    const std::string device = std::string("Device<") + d.address + ":" + std::to_string(d.port) + ">";
    EXPECT_GE(Log().Find("VexioPlugin: " + device + " SetDevOff begin."), 0);
    EXPECT_GE(Log().Find("VexioPlugin: " + device +
                         " SetDevOff end. (trnetsdk can not support zone and daylight set.)"),
              0);
    // The disconnect reaches the plugin, which ends the object's login.
    ASSERT_EQ(TRSIM_WaitIdle(5000), 0);
    ASSERT_TRUE(Log().WaitFor("VexioPlugin: Logout dev"));
    // Two steps are awaited: the line before is the object's own logout, this one the end of the
    // login underneath it.
    ASSERT_TRUE(Log().WaitFor("]TR ForceLogoutDevice"));  // the shared login is gone
    // Unreachable while off, reachable again after "offSeconds".
    VexioDevice other = Create();
    const VexioDevLoginPara login = LoginRecord(d);
    // The device stays away for one second, so this attempt has to come within that second of the
    // switching off.
    EXPECT_EQ(api().OpenDevice(other, &login), 0x8190004Au);
    uint32_t result = 0x8190004Au;
    // Forty pauses of 100 ms give the device at least 4 seconds to return from its 1 second off;
    // the loop ends at the first login that succeeds.
    for (int i = 0; i < 40 && result != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        result = api().OpenDevice(other, &login);
    }
    EXPECT_EQ(result, 0u);
}

TEST_F(TimeNaming, AFailedSwitchOffIsAPlainFailure) {
    VexioDevice dev = LoggedIn(kKinds[0].device);
    ASSERT_EQ(TRSIM_FailNext("TR_ControlDevice", TR_ERR_BUSY, 1), 0);
    // Puts a known code in the last error. Finding it unchanged afterwards shows that this failure
    // records nothing, unlike a failed clock command.
    PrimeLastError();
    Log().Clear();
    EXPECT_EQ(api().SetConfigParam(dev, kWriteOff, nullptr, 0, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(ReadLastError().code, kPrimedCode);
    // The error is logged here in its raw form: 0x6e is 110, the number other log lines show for
    // TR_ERR_BUSY.
    EXPECT_GE(Log().Find("0x8000006e"), 0);
    EXPECT_GE(Log().Find("SetDevOff end."), 0);
}

TEST_F(TimeNaming, ChannelNamesReachEveryViewOfTheDevice) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        // The counts run on through both rounds of the loop, so each round compares with its own
        // starting values.
        const int reads = TRSIM_CallCount("TR_GetConfig");
        const int writes = TRSIM_CallCount("TR_SetConfig");
        ASSERT_EQ(api().SetChannelName(dev, "chan_2", "Yard East"), 0u);
        EXPECT_EQ(TitleOnDevice(d, 1), "Yard East");
        EXPECT_STREQ(DeviceView<TR_DEV_CHANNEL_CFG>(d, TR_DEV_CHANNELCFG, 1).szChannelName, "Yard East");
        if (k.structured) {
            EXPECT_NE(Document(d, "ChannelTitle", 1).find("Yard East"), std::string::npos);
        }
        // One read comes before the write and one after it; the test's own looks at the title are
        // not counted.
        EXPECT_EQ(TRSIM_CallCount("TR_GetConfig") - reads, 2);
        EXPECT_EQ(TRSIM_CallCount("TR_SetConfig") - writes, 1);

        // Write 25: the channel behind the extra pointer; the name never
        // read past the size given.
        const char unterminated[] = {'G', 'a', 't', 'e', 'X', 'Y', 'Z'};
        // Counted from one, so 3 is the SDK's channel 2, where the title is looked up below.
        uint32_t channel = 3;
        ASSERT_EQ(api().SetConfigParam(dev, kWriteChannelName, const_cast<char*>(unterminated), 4, &channel), 0u);
        EXPECT_EQ(TitleOnDevice(d, 2), "Gate");

        // 300 bytes: the first 255 are kept.
        const std::string longName(300, 'n');
        ASSERT_EQ(api().SetChannelName(dev, "chan_4", longName.c_str()), 0u);
        EXPECT_EQ(TitleOnDevice(d, 3), longName.substr(0, 255));
    }
}

TEST_F(TimeNaming, ChannelNameFailures) {
    const SimDevice& d = kKinds[0].device;
    VexioDevice idle = Create();
    // An object that was never logged in is refused with the plugin's own error 4021, not with one
    // from the SDK.
    EXPECT_EQ(api().SetChannelName(idle, "chan_1", "x"), 0x8190003Eu);
    const LastError notLoggedIn = ReadLastError();
    EXPECT_EQ(notLoggedIn.code, 4021u);
    EXPECT_EQ(notLoggedIn.text, StoredText(4021, "device not login!"));

    VexioDevice dev = LoggedIn(d);
    // The write fails, the final read does not: the write's code, the name
    // as it was.
    ASSERT_EQ(TRSIM_FailNext("TR_SetConfig", TR_ERR_BUSY, 1), 0);
    // The final read succeeds but must not hide the failed write: busy comes back as 0x81900045,
    // and the title is still the one the device started with.
    EXPECT_EQ(api().SetChannelName(dev, "chan_1", "Never"), 0x81900045u);
    EXPECT_EQ(TitleOnDevice(d, 0), "Channel 1");
    EXPECT_GE(Log().Find("[trnetsdk.errorcode=110]VexioPlugin: TR_SetConfig NET_EM_CFG_ENCODE_CHANNELTITLE fail!"), 0);
    // Both reads fail: no write, and the final read's code.
    const int writes = TRSIM_CallCount("TR_SetConfig");
    // The count of 2 covers the read before the write and the final one. With a single failure the
    // final read would succeed, and its code could not be checked.
    ASSERT_EQ(TRSIM_FailNext("TR_GetConfig", TR_ERR_TIMEOUT, 2), 0);
    EXPECT_EQ(api().SetChannelName(dev, "chan_1", "Never"), 0x81900044u);
    EXPECT_EQ(TRSIM_CallCount("TR_SetConfig"), writes);
    // A channel the device does not have, and a missing channel pointer.
    EXPECT_EQ(api().SetChannelName(dev, "chan_9", "Nine"), 0x819000AEu);
    EXPECT_EQ(api().SetConfigParam(dev, kWriteChannelName, const_cast<char*>("x"), 2, nullptr), 0x81900017u);
}

TEST_F(TimeNaming, DeviceNameIsCutToWhatTheDeviceKeeps) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        ASSERT_EQ(api().SetDevName(dev, "Loading-Bay-Seventeen"), 0u);
        // "Loading-Bay-Seventeen" has 21 characters; the first 15 remain.
        EXPECT_EQ(std::string(DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG).sDevName), "Loading-Bay-Sev");
        if (k.structured) {
            // The quotes in the search text make it match the whole value, so a longer name in the
            // document would not pass.
            EXPECT_NE(Document(d, "Network").find("\"Loading-Bay-Sev\""), std::string::npos);
        }
        // An empty name is accepted and clears the one on the device.
        ASSERT_EQ(api().SetDevName(dev, ""), 0u);
        EXPECT_EQ(std::string(DeviceView<TR_DEV_NET_CFG>(d, TR_DEV_NETCFG).sDevName), "");
    }
    // Without a login the first SDK call fails and its code comes back.
    VexioDevice idle = Create();
    // Unlike SetChannelName, which answers 4021 without a login, this call gets as far as the SDK
    // and returns its invalid handle error converted.
    EXPECT_EQ(api().SetDevName(idle, "x"), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, TR_ERR_INVALID_HANDLE & 0x7FFFFFFFu);
}

// The start of `whole` that `cut` is: not empty, and not ending inside a
// character of the UTF-8 text.
void ExpectWholeCharacters(const std::string& cut, const std::string& whole) {
    // An empty text is a prefix of any other and would pass the comparison below unnoticed.
    ASSERT_FALSE(cut.empty());
    ASSERT_LE(cut.size(), whole.size());
    EXPECT_EQ(whole.compare(0, cut.size(), cut), 0) << cut;
    // An uncut text has no next byte to look at.
    if (cut.size() < whole.size()) {
        // Bytes inside a UTF-8 character have the form 10xxxxxx, so the first byte left out must
        // not be one. An é is C3 A9: a cut between the two leaves out A9, and A9 & C0 is 80, which
        // fails here.
        EXPECT_NE(static_cast<unsigned char>(whole[cut.size()]) & 0xC0u, 0x80u) << cut;
    }
}

// A name cut at its bound ends with the last whole character that fits,
// whatever the code page: here "Caméra d'entrée" (17 bytes of UTF-8) in the
// device name's 15 bytes, a channel name of 30 letters and an é in the
// picture record's 31, and 254 letters and an é in the channel title's 255.
TEST_F(TimeNaming, NamesCutAtTheirBoundEndWithAWholeCharacter) {
    // The literal is split before the last letter because a hex escape takes in all hex digits
    // that follow, and "e" is one.
    const std::string device = "Cam\xC3\xA9ra d'entr\xC3\xA9" "e";
    // 30 letters and the two bytes of é make 32 bytes, one more than the bound of 31, which falls
    // inside the é.
    const std::string channel = std::string(30, 'c') + "\xC3\xA9";
    const std::string title = std::string(254, 't') + "\xC3\xA9";
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);

        ASSERT_EQ(api().SetDevName(dev, device.c_str()), 0u);
        VexioServerParam server;
        ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_SERVER, &server, sizeof(server), nullptr), 0u);
        ExpectWholeCharacters(server.szDevName, device);
#if !defined(_WIN32)
        // The second é takes bytes 15 and 16, so a plain cut at 15 would keep half of it; 14 bytes
        // remain.
        EXPECT_STREQ(server.szDevName, "Cam\xC3\xA9ra d'entr");  // UTF-8 as the system's code page
#endif

        VexioPicParam picture;
        uint32_t one = 1;
        // Reading first fills the record, which is not initialised, so that the write below sends
        // the device's own values back for all but the name and channel.
        ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_PICTURE, &picture, sizeof(picture), &one), 0u);
        std::snprintf(picture.szChannelName, sizeof(picture.szChannelName), "%s", channel.c_str());
        // The write gets no channel pointer, so the channel is named in the record; the reads take
        // it from the pointer.
        picture.wChannel = 1;
        ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_PICTURE, &picture, sizeof(picture), nullptr), 0u);
        ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_PICTURE, &picture, sizeof(picture), &one), 0u);
        ExpectWholeCharacters(picture.szChannelName, channel);
#if !defined(_WIN32)
        EXPECT_EQ(std::string(picture.szChannelName), std::string(30, 'c'));
#endif

        // The title takes the host's text as it is: cut as UTF-8 everywhere.
        ASSERT_EQ(api().SetChannelName(dev, "chan_2", title.c_str()), 0u);
        EXPECT_EQ(TitleOnDevice(d, 1), std::string(254, 't'));
    }
}

// Port 1123 and interval 30 are the values the write test expects on the device. Both texts are
// cut to their fields and terminated; an empty second text means no IPv6 server.
VexioNtpConfig NtpRecord(const char* server, const char* ipv6 = "") {
    VexioNtpConfig ntp;
    std::memset(&ntp, 0, sizeof(ntp));
    ntp.byEnable = 1;
    std::snprintf(ntp.szServer, sizeof(ntp.szServer), "%s", server);
    std::snprintf(ntp.szIPv6Server, sizeof(ntp.szIPv6Server), "%s", ipv6);
    ntp.dwPort = 1123;
    ntp.dwInterval = 30;
    return ntp;
}

TEST_F(TimeNaming, NtpReadReportsWhatTheDeviceAddresses) {
    const SimDevice& d = kKinds[1].device;
    VexioDevice dev = LoggedIn(d);
    // Starting from the device's own block keeps the fields the test does not set as the device
    // had them.
    TR_DEV_NTP block = DeviceView<TR_DEV_NTP>(d, TR_DEV_NTP_CFG);
    block.bEnable = 2;  // only 1 is on
    block.dwPort = 4123;
    block.dwUpdatePeriod = 15;
    // Both texts are set and differ, so the server text read back shows which one was taken.
    std::snprintf(block.szHostIp, sizeof(block.szHostIp), "%s", "127.0.0.123");
    std::snprintf(block.szDomainName, sizeof(block.szDomainName), "%s", "time.lan.example");
    SetDeviceView(d, TR_DEV_NTP_CFG, block);

    VexioNtpConfig ntp;
    std::memset(&ntp, 0x5A, sizeof(ntp));
    // This text and the filled padding must come through the read unchanged: it writes neither.
    std::snprintf(ntp.szIPv6Server, sizeof(ntp.szIPv6Server), "%s", "host-text");
    ASSERT_EQ(api().GetNtpCfg(dev, &ntp), 0u);
    EXPECT_EQ(ntp.byEnable, 0);
    EXPECT_EQ(ntp.dwPort, 4123u);
    EXPECT_EQ(ntp.dwInterval, 15u);
    EXPECT_STREQ(ntp.szServer, "127.0.0.123");
    EXPECT_STREQ(ntp.szIPv6Server, "host-text");
    EXPECT_EQ(ntp.byPadding[0], 0x5A);

    block.bEnable = 1;
    // With the same two texts on the device, changing the address type alone moves the answer from
    // the address to the name.
    block.dwAddressType = TR_NTP_ADDRESS_DOMAIN;
    SetDeviceView(d, TR_DEV_NTP_CFG, block);
    ASSERT_EQ(api().GetNtpCfg(dev, &ntp), 0u);
    EXPECT_EQ(ntp.byEnable, 1);
    EXPECT_STREQ(ntp.szServer, "time.lan.example");

    // A failed read leaves the record alone.
    VexioNtpConfig before = ntp;
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_EQ(api().GetNtpCfg(dev, &ntp), 0x81900044u);
    // The comparison covers the whole record, padding and IPv6 text included.
    EXPECT_EQ(std::memcmp(&before, &ntp, sizeof(ntp)), 0);
}

// The choice depends on the record alone: an IPv6 text with a colon wins, otherwise szServer is
// taken. The chosen text goes into both the address and the name field, whatever address type the
// device holds.
TEST_F(TimeNaming, NtpWriteChoosesTheServerText) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.label);
        const SimDevice& d = k.device;
        VexioDevice dev = LoggedIn(d);
        struct Case {
            uint32_t addressType;
            VexioNtpConfig record;
            const char* written;
        };
        const Case cases[] = {
            {TR_NTP_ADDRESS_IP, NtpRecord("127.0.0.123"), "127.0.0.123"},
            {TR_NTP_ADDRESS_IP, NtpRecord("127.0.0.123", "fd00::123"), "fd00::123"},
            {TR_NTP_ADDRESS_DOMAIN, NtpRecord("127.0.0.124", "fd00::124"), "fd00::124"},
            {TR_NTP_ADDRESS_DOMAIN, NtpRecord("time.lan.example"), "time.lan.example"},
            {TR_NTP_ADDRESS_DOMAIN, NtpRecord("time.lan.example", "no colon"), "time.lan.example"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.written);
            TR_DEV_NTP block = DeviceView<TR_DEV_NTP>(d, TR_DEV_NTP_CFG);
            // Set on the device beforehand because the host's record carries no address type; the
            // write has to leave it as it is.
            block.dwAddressType = c.addressType;
            SetDeviceView(d, TR_DEV_NTP_CFG, block);
            ASSERT_EQ(api().SetNtpCfg(dev, c.record), 0u);
            block = DeviceView<TR_DEV_NTP>(d, TR_DEV_NTP_CFG);
            EXPECT_STREQ(block.szHostIp, c.written);
            EXPECT_STREQ(block.szDomainName, c.written);
            EXPECT_EQ(block.bEnable, 1u);
            EXPECT_EQ(block.dwPort, 1123u);
            EXPECT_EQ(block.dwUpdatePeriod, 30u);
            EXPECT_EQ(block.dwAddressType, c.addressType);
            if (k.structured) {
            EXPECT_NE(Document(d, "NTP").find(c.written), std::string::npos);
        }
        }
        // A server text filling its field is read no further: the address
        // field keeps 31 bytes of it, the name field all 32.
        VexioNtpConfig full = NtpRecord("");
        // Each field gets its own letter, so reading past the end of one would show up as a
        // different letter on the device. The b's hold no colon, so szServer is still the text
        // chosen.
        std::memset(full.szServer, 'a', sizeof(full.szServer));
        std::memset(full.byPadding, 'c', sizeof(full.byPadding));
        std::memset(full.szIPv6Server, 'b', sizeof(full.szIPv6Server));
        TR_DEV_NTP block = DeviceView<TR_DEV_NTP>(d, TR_DEV_NTP_CFG);
        block.dwAddressType = TR_NTP_ADDRESS_DOMAIN;
        SetDeviceView(d, TR_DEV_NTP_CFG, block);
        ASSERT_EQ(api().SetNtpCfg(dev, full), 0u);
        block = DeviceView<TR_DEV_NTP>(d, TR_DEV_NTP_CFG);
        EXPECT_EQ(std::string(block.szDomainName), std::string(32, 'a'));
        EXPECT_EQ(std::string(block.szHostIp), std::string(31, 'a'));
    }
}

}  // namespace
}  // namespace hosttest

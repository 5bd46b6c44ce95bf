// The stand-in SDK's status side: state queries answered from the device's
// state, the LAN search entries, and devices that change their address.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk_fixture.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace sdk_test {
namespace {

// Adds one device with disks, a card, lost video and a running recording to the common fleet, then
// compares what the SDK reports with these values. StatusSdk logs in to it and its State helper
// runs the fixed-size state queries, while Search and Find read the LAN search. Expected numbers
// in the tests come straight from this document, whose channels count from 1 while the answers
// count from 0. The recording spans 2020 to 2099 so that channel 1 records whenever the tests run.
constexpr const char* kStatusFleet = R"({"devices": [
  {"address": "127.0.0.31", "port": 39020, "channels": 4, "alarmInputs": 3,
   "disks": [{"capacityMB": 1000, "freeMB": 400, "state": 18}, {"state": 1}],
   "sdCards": [{"capacityMB": 64, "freeMB": 8, "state": 2}], "videoLoss": [2, 4],
   "records": [{"channel": 1, "start": "2020-01-01 00:00:00", "end": "2099-01-01 00:00:00"}],
   "netmask": "255.255.0.0", "gateway": "127.0.255.254", "mac": "02:00:00:00:00:31",
   "series": "SERIES-FILLS-THE-32-BYTE-FIELD!!",
   "users": [{"name": "admin", "password": "st-Adm1n"}]}
]})";

class StatusSdk : public SdkTest {
protected:
    // The base set-up comes first because it resets the simulator and would remove a device added
    // earlier.
    void SetUp() override {
        SdkTest::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(kStatusFleet), 0);
        login = TR_Login("127.0.0.31", 39020, "admin", "st-Adm1n", nullptr, nullptr);
        ASSERT_NE(login, 0);
    }

    template <typename T>
    bool State(int type, T* out) {
        *out = sdk_test::Sized<T>();
        int returned = 0;
        return TR_QueryDevState(login, type, reinterpret_cast<char*>(out), sizeof(T), &returned, 1000) != 0 &&
               returned == static_cast<int>(sizeof(T));
    }

    TR_HANDLE login = 0;
};

TEST_F(StatusSdk, StateQueriesAnswerFromTheDevice) {
    TR_DEV_DISK_STATE disks;
    ASSERT_TRUE(State(TR_DEVSTATE_DISK, &disks));
    ASSERT_EQ(disks.dwDiskNum, 2u);
    EXPECT_EQ(disks.stDisks[0].dwVolume, 1000u);
    EXPECT_EQ(disks.stDisks[0].dwFreeSpace, 400u);
    EXPECT_EQ(disks.stDisks[0].byStatus, 18);
    EXPECT_EQ(disks.stDisks[1].byStatus, 1);
    EXPECT_EQ(disks.stDisks[1].dwVolume, 2000000u);  // defaults

    TR_DEV_DISK_STATE cards;
    ASSERT_TRUE(State(TR_DEVSTATE_SD_CARD, &cards));
    ASSERT_EQ(cards.dwDiskNum, 1u);
    EXPECT_EQ(cards.stDisks[0].dwFreeSpace, 8u);

    TR_VIDEO_LOST_STATE lost = sdk_test::Sized<TR_VIDEO_LOST_STATE>();
    ASSERT_TRUE(State(TR_DEVSTATE_VIDEOLOST, &lost));
    EXPECT_EQ(lost.dwChannelCount, 4u);
    EXPECT_EQ(lost.dwMask[0], (1u << 1) | (1u << 3));

    char recording[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    int returned = 0;
    ASSERT_EQ(TR_QueryRecordState(login, recording, sizeof(recording), &returned, 1000), 1);
    ASSERT_EQ(returned, 4);
    EXPECT_EQ(std::vector<int>(recording, recording + 4), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(recording[4], 9);  // nothing past the channels

    auto states = std::make_unique<TR_CAMERA_STATE_INFO[]>(8);
    TR_IN_CAMERA_STATE in{};
    in.dwSize = sizeof(in);
    in.bAllChannel = 1;
    TR_OUT_CAMERA_STATE out{};
    out.dwSize = sizeof(out);
    out.nMaxCount = 3;  // fewer than the channels: the answer is cut
    out.pCameraStates = states.get();
    ASSERT_EQ(TR_QueryDevInfo(login, NET_QUERY_GET_CAMERA_STATE, &in, &out, nullptr, 5000), 1);
    ASSERT_EQ(out.nRetCount, 3);
    EXPECT_EQ(states[1].nChannel, 1);
    EXPECT_EQ(states[0].emConnectionState, TR_CAMERA_STATE_CONNECTED);
    EXPECT_EQ(states[1].emConnectionState, TR_CAMERA_STATE_UNCONNECTED);
    EXPECT_EQ(states[3].nChannel, 0);  // untouched
    out.dwSize = 0;
    EXPECT_EQ(TR_QueryDevInfo(login, NET_QUERY_GET_CAMERA_STATE, &in, &out, nullptr, 5000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
}

TEST_F(StatusSdk, AlarmInputsReadTriggeredOnceAnAlarmRaisedThem) {
    TR_ALARM_INPUT_STATE alarms = sdk_test::Sized<TR_ALARM_INPUT_STATE>();
    ASSERT_TRUE(State(TR_DEVSTATE_ALARM, &alarms));
    EXPECT_EQ(alarms.dwAlarmInCount, 3u);
    EXPECT_EQ(alarms.nState[1], 0);
    const uint8_t flags[3] = {0, 1, 0};
    TRSIM_PushAlarm("127.0.0.31", 39020, TR_ALARM_ALARM_EX, flags, sizeof(flags));
    ASSERT_TRUE(State(TR_DEVSTATE_ALARM, &alarms));
    EXPECT_EQ(alarms.nState[0], 0);
    EXPECT_EQ(alarms.nState[1], 1);
    EXPECT_EQ(alarms.nState[2], 0);
}

// Runs a search with room for the given number of entries and returns those filled. The vector
// holds one entry more than the SDK is told about, which also keeps the buffer non-empty for a
// capacity of 0. The SDK reports bytes, so the result must be a multiple of the entry size before
// it is divided.
std::vector<TR_DEVICE_NET_INFO> Search(int capacity) {
    std::vector<TR_DEVICE_NET_INFO> entries(static_cast<size_t>(capacity) + 1);
    int returned = -1;
    EXPECT_EQ(TR_SearchDevices(reinterpret_cast<char*>(entries.data()), capacity * TR_SEARCH_ENTRY_SIZE, &returned,
                               5000, nullptr),
              1);
    EXPECT_EQ(returned % TR_SEARCH_ENTRY_SIZE, 0);
    entries.resize(static_cast<size_t>(returned) / TR_SEARCH_ENTRY_SIZE);
    return entries;
}

// Matches address and port together, as devices may share an address. The result points into the
// given vector and is valid only while that vector lives unchanged; null means not found.
const TR_DEVICE_NET_INFO* Find(const std::vector<TR_DEVICE_NET_INFO>& entries, const std::string& address,
                               uint32_t port) {
    for (const TR_DEVICE_NET_INFO& e : entries) {
        // The length is bounded by the field, because an address that fills it would have no NUL.
        if (std::string(e.szIP, strnlen(e.szIP, sizeof(e.szIP))) == address && e.nPort == port) return &e;
    }
    return nullptr;
}

TEST_F(StatusSdk, SearchFindsEveryDeviceLoggedInOrNot) {
    const std::vector<TR_DEVICE_NET_INFO> entries = Search(16);
    ASSERT_EQ(entries.size(), 4u);  // three of the common fleet and this one
    EXPECT_NE(Find(entries, kRecorder, 39001), nullptr);  // nobody logged in to it
    const TR_DEVICE_NET_INFO* mine = Find(entries, "127.0.0.31", 39020);
    ASSERT_NE(mine, nullptr);
    EXPECT_STREQ(mine->szSubmask, "255.255.0.0");
    EXPECT_STREQ(mine->szGateway, "127.0.255.254");
    EXPECT_STREQ(mine->szMac, "02:00:00:00:00:31");
    // A text that fills its field has no terminating NUL.
    EXPECT_EQ(std::string(mine->szDeviceType, sizeof(mine->szDeviceType)), "SERIES-FILLS-THE-32-BYTE-FIELD!!");
    // The network configuration tells the same facts.
    TR_DEV_NET_CFG net = sdk_test::Sized<TR_DEV_NET_CFG>();
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_NETCFG, -1, &net, sizeof(net), nullptr, 500), 1);
    EXPECT_STREQ(net.sSubnetMask, "255.255.0.0");
    EXPECT_STREQ(net.sMacAddress, "02:00:00:00:00:31");
    const TR_DEVICE_NET_INFO* recorder = Find(entries, kRecorder, kPort);
    ASSERT_NE(recorder, nullptr);
    EXPECT_STREQ(recorder->szDeviceType, "NVR-8");  // the model by default

    EXPECT_EQ(Search(2).size(), 2u);  // as many as the buffer holds
    int returned = 0;
    char small[TR_SEARCH_ENTRY_SIZE - 1];
    EXPECT_EQ(TR_SearchDevices(small, sizeof(small), &returned, 5000, "127.0.0.1"), 1);
    EXPECT_EQ(returned, 0);
    EXPECT_EQ(TRSIM_CallCount("TR_SearchDevices"), 3);
    TR_Cleanup();
    EXPECT_EQ(TR_SearchDevices(small, sizeof(small), &returned, 5000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOINIT);
}

TEST_F(StatusSdk, MovedDeviceDropsItsLoginsAndAnswersAtTheNewAddress) {
    EXPECT_EQ(TRSIM_MoveDevice("127.0.0.99", 39020, "127.0.0.98"), -1);  // unknown
    EXPECT_EQ(TRSIM_MoveDevice("127.0.0.31", 39020, "127.0.0.31"), -1);  // taken (by itself)
    ASSERT_EQ(TRSIM_MoveDevice("127.0.0.31", 39020, "127.0.0.32"), 0);
    ASSERT_EQ(TRSIM_WaitIdle(5000), 0);
    const std::vector<DisconnectReport> reports = disconnects.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].handle, login);
    EXPECT_EQ(reports[0].address, "127.0.0.31");

    TR_DEV_DISK_STATE disks;
    EXPECT_FALSE(State(TR_DEVSTATE_DISK, &disks));
    EXPECT_EQ(TR_Login("127.0.0.31", 39020, "admin", "st-Adm1n", nullptr, nullptr), 0);
    login = TR_Login("127.0.0.32", 39020, "admin", "st-Adm1n", nullptr, nullptr);
    ASSERT_NE(login, 0);
    ASSERT_TRUE(State(TR_DEVSTATE_DISK, &disks));
    EXPECT_EQ(disks.dwDiskNum, 2u);  // the same device

    const std::vector<TR_DEVICE_NET_INFO> entries = Search(16);
    EXPECT_EQ(Find(entries, "127.0.0.31", 39020), nullptr);
    EXPECT_NE(Find(entries, "127.0.0.32", 39020), nullptr);
    TR_DEV_NET_CFG net = sdk_test::Sized<TR_DEV_NET_CFG>();
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_NETCFG, -1, &net, sizeof(net), nullptr, 500), 1);
    EXPECT_STREQ(net.sIPAddress, "127.0.0.32");
    EXPECT_EQ(TRSIM_MoveDevice("127.0.0.32", 39020, kRecorder), 0);  // another port: not taken
}

TEST(StatusFleet, MalformedStatusKeysAreRefused) {
    const char* cases[] = {
        R"({"devices": [{"address": "a", "port": 1, "disks": [{"state": 256}]}]})",
        R"({"devices": [{"address": "a", "port": 1, "disks": [{"capacityMB": 1, "freeMB": 2}]}]})",
        R"({"devices": [{"address": "a", "port": 1, "disks": [1]}]})",
        R"({"devices": [{"address": "a", "port": 1, "sdCards": 2}]})",
        R"({"devices": [{"address": "a", "port": 1, "channels": 2, "videoLoss": [3]}]})",
        R"({"devices": [{"address": "a", "port": 1, "videoLoss": [0]}]})",
        R"({"devices": [{"address": "a", "port": 1, "netmask": "255.255.255.255.0"}]})",
        R"({"devices": [{"address": "a", "port": 1, "series": "123456789012345678901234567890123"}]})",
        R"({"devices": [{"address": "a", "port": 1, "mac": 5}]})",
        R"({"devices": [{"address": "a", "port": 1, "failingSnapshots": [2]}]})",
        R"({"devices": [{"address": "a", "port": 1, "clockOffsetSeconds": 1.5}]})",
        R"({"devices": [{"address": "a", "port": 1, "clockOffsetSeconds": 400000000}]})",
    };
    for (const char* fleet : cases) EXPECT_EQ(TRSIM_AddDevices(fleet), -1) << fleet;
    EXPECT_EQ(TRSIM_AddDevices(R"({"devices": [{"address": "a", "port": 1, "disks": 3, "sdCards": []}]})"), 0);
    TRSIM_Reset();
}

}  // namespace
}  // namespace sdk_test

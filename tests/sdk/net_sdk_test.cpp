// User accounts, the device clock, device control, and the DNS, DDNS, NTP
// and channel-title facts of the device model through both views.
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

// Adds a login to the recorder on top of the base fixture, so that its tests can start with
// account and device calls at once.
class NetSdkTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        recorder = LoginRecorder();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a
        // handle of 0.
        ASSERT_NE(recorder, 0);
    }

    // Returns a picture of the accounts at the time of the call, which does not follow later
    // changes. A test has to ask again after each operation it wants to see.
    std::unique_ptr<TR_USER_MANAGE_INFO> Accounts() {
        std::unique_ptr<TR_USER_MANAGE_INFO> info(new TR_USER_MANAGE_INFO());
        EXPECT_EQ(TR_QueryUserInfoEx(recorder, info.get(), 1000), 1);
        return info;
    }

    // The empty braces zero the fields not set here, and snprintf cuts a name that is too long
    // while still terminating it. With its defaults the record names an account and nothing else,
    // which is enough to say which user is meant.
    static TR_USER_INFO User(const char* name, const char* password = "", uint32_t group = 0) {
        TR_USER_INFO user{};
        std::snprintf(user.name, sizeof(user.name), "%s", name);
        std::snprintf(user.passWord, sizeof(user.passWord), "%s", password);
        user.dwGroupID = group;
        return user;
    }

    // Leaves the id at 0, since the device hands out ids. The group operations below therefore
    // have to find a group by its name.
    static TR_USER_GROUP_INFO Group(const char* name) {
        TR_USER_GROUP_INFO group{};
        std::snprintf(group.name, sizeof(group.name), "%s", name);
        return group;
    }

    // The administrator's handle for the recorder, 0 until SetUp has run.
    TR_HANDLE recorder = 0;
};

TEST_F(NetSdkTest, AccountsListUsersGroupsAndRights) {
    const auto info = Accounts();
    // A wrong count ends the test here, before the entries are read by position.
    ASSERT_EQ(info->dwUserNum, 2u);
    EXPECT_STREQ(info->userList[0].name, "admin");
    EXPECT_STREQ(info->userList[0].passWord, kAdminPassword);
    EXPECT_EQ(info->userList[0].dwGroupID, 1u);
    EXPECT_STREQ(info->userList[1].name, "viewer");
    EXPECT_EQ(info->userList[1].dwGroupID, 2u);
    ASSERT_EQ(info->dwGroupNum, 2u);
    EXPECT_STREQ(info->groupList[0].name, "admin");
    EXPECT_STREQ(info->groupList[1].name, "user");
    EXPECT_GT(info->dwRightNum, 0u);
    // Compares the two groups with each other and not with fixed numbers, so the list of rights
    // can grow without breaking the test.
    EXPECT_GT(info->groupList[0].dwRightNum, info->groupList[1].dwRightNum);
    EXPECT_EQ(TR_QueryUserInfoEx(recorder, nullptr, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
}

TEST_F(NetSdkTest, APasswordChangeIsWhatTheNextLoginChecks) {
    // The operation takes the new record first and the present one second: the first brings the
    // new password, the second has to prove the old one.
    TR_USER_INFO changed = User("viewer", "new-V1ew");
    TR_USER_INFO wrongOld = User("viewer", "not-it");
    EXPECT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_MODIFY_PSW, &changed, &wrongOld, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PASSWORD);
    // This succeeds with the old password, which also shows that the refused attempt before it
    // changed nothing.
    TR_USER_INFO old = User("viewer", kViewerPassword);
    ASSERT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_MODIFY_PSW, &changed, &old, 1000), 1);
    int error = 0;
    // The change counts at once, without a new login by the administrator: the old password fails
    // and the new one opens a session.
    EXPECT_EQ(TR_Login(kRecorder, kPort, "viewer", kViewerPassword, nullptr, &error), 0);
    const TR_HANDLE viewer = TR_Login(kRecorder, kPort, "viewer", "new-V1ew", nullptr, &error);
    EXPECT_NE(viewer, 0);
    TR_Logout(viewer);
    // Unknown account, and one record naming another account than the other.
    TR_USER_INFO nobody = User("nobody", "x");
    // The same unknown name stands in both records, so the refusal comes from the lookup and not
    // from a mismatch between them.
    EXPECT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_MODIFY_PSW, &nobody, &nobody, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_USER);
    // The administrator's password is correct, yet it must not authorise a change to the viewer's
    // account.
    TR_USER_INFO admin = User("admin", kAdminPassword);
    EXPECT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_MODIFY_PSW, &changed, &admin, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_USER);
}

TEST_F(NetSdkTest, AccountsAndGroupsAreAddedChangedAndRemoved) {
    TR_USER_GROUP_INFO guards = Group("guards");
    ASSERT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_ADD_GROUP, &guards, nullptr, 1000), 1);
    auto info = Accounts();
    ASSERT_EQ(info->dwGroupNum, 3u);
    // The id comes from the device. Groups 1 and 2 exist already, so the new one gets 3, and the
    // user below joins it by that number.
    const uint32_t guardsId = info->groupList[2].dwID;
    EXPECT_EQ(guardsId, 3u);

    TR_USER_INFO guard = User("guard", "Gu4rd-pw", guardsId);
    ASSERT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_ADD_USER, &guard, nullptr, 1000), 1);
    // The same record again: a user name can exist just once, and the second attempt must be
    // refused.
    EXPECT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_ADD_USER, &guard, nullptr, 1000), 0);  // taken
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    const TR_HANDLE login = TR_Login(kRecorder, kPort, "guard", "Gu4rd-pw", nullptr, nullptr);
    EXPECT_NE(login, 0);
    TR_Logout(login);

    // A group with users stays; renamed, the user moves with it.
    EXPECT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_DELETE_GROUP, &guards, nullptr, 1000), 0);
    TR_USER_GROUP_INFO watch = Group("watch");
    // The new record comes first and the present one second, as for users. The group is found by
    // its old name and stays in its place in the list.
    ASSERT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_MODIFY_GROUP, &watch, &guards, 1000), 1);
    // The empty password means no change, as the check below still finds the old one. Moving the
    // user from group 3 to group 2 also empties the renamed group, and the delete further down
    // depends on that.
    TR_USER_INFO renamed = User("night-guard", "", 2);
    TR_USER_INFO current = User("guard");
    ASSERT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_MODIFY_USER, &renamed, &current, 1000), 1);
    info = Accounts();
    ASSERT_EQ(info->dwUserNum, 3u);
    EXPECT_STREQ(info->userList[2].name, "night-guard");
    EXPECT_STREQ(info->userList[2].passWord, "Gu4rd-pw");
    EXPECT_EQ(info->userList[2].dwGroupID, 2u);
    EXPECT_STREQ(info->groupList[2].name, "watch");

    ASSERT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_DELETE_USER, &renamed, nullptr, 1000), 1);
    // The same group could not be deleted while it had a user. It can go now because the user was
    // moved to group 2 before being removed.
    ASSERT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_DELETE_GROUP, &watch, nullptr, 1000), 1);
    info = Accounts();
    EXPECT_EQ(info->dwUserNum, 2u);
    EXPECT_EQ(info->dwGroupNum, 2u);
    // An unknown operation number is reported as not supported, while a known one without its
    // second record, as in the next call, is a bad parameter.
    EXPECT_EQ(TR_OperateUserInfoEx(recorder, 7, &renamed, &renamed, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
    EXPECT_EQ(TR_OperateUserInfoEx(recorder, TR_USER_OP_MODIFY_PSW, &renamed, nullptr, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
}

TEST_F(NetSdkTest, EachDeviceKeepsItsOwnClock) {
    // The same host with another port is another device, so the two must not share a clock.
    const TR_HANDLE other = TR_Login(kRecorder, 39001, "admin", kAdminPassword, nullptr, nullptr);
    ASSERT_NE(other, 0);
    const TR_TIME set{2030, 6, 15, 12, 0, 0};
    ASSERT_EQ(TR_SetupDeviceTime(recorder, &set), 1);
    TR_TIME now{};
    ASSERT_EQ(TR_QueryDeviceTime(recorder, &now, 2000), 1);
    EXPECT_EQ(now.dwYear, 2030u);
    EXPECT_EQ(now.dwMonth, 6u);
    EXPECT_EQ(now.dwDay, 15u);
    EXPECT_EQ(now.dwHour, 12u);
    // The clock runs on after being set, so a few seconds may have passed by the time it is read.
    EXPECT_LE(now.dwSecond, 5u);
    TR_TIME untouched{};
    ASSERT_EQ(TR_QueryDeviceTime(other, &untouched, 2000), 1);
    EXPECT_NE(untouched.dwYear, 2030u);
    // Month 13 does not exist. The call must fail, but it still counts as a call below.
    const TR_TIME bad{2030, 13, 1, 0, 0, 0};
    EXPECT_EQ(TR_SetupDeviceTime(recorder, &bad), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    // Two calls each: the accepted and the refused setting, and one query to each of the two
    // devices. A refused call is counted like any other.
    EXPECT_EQ(TRSIM_CallCount("TR_SetupDeviceTime"), 2);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryDeviceTime"), 2);
    TR_Logout(other);
}

TEST_F(NetSdkTest, SwitchingOffDropsLoginsAndRefusesNewOnes) {
    // The test switches off a device of its own, which comes back after one second, so the
    // fixture's recorder is left running.
    ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [{"address": "127.0.0.6", "port": 39000, "offSeconds": 1,
                                   "users": [{"name": "admin", "password": "off-Adm1n"}]}]})"),
              0);
    const TR_HANDLE login = TR_Login("127.0.0.6", kPort, "admin", "off-Adm1n", nullptr, nullptr);
    ASSERT_NE(login, 0);
    // The refused command leaves the login intact, as the shutdown right after it uses the same
    // handle.
    EXPECT_EQ(TR_ControlDevice(login, 2, nullptr, 1000), 0);  // only switching off is offered
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
    ASSERT_EQ(TR_ControlDevice(login, TR_CTRL_SHUTDOWN, nullptr, 1000), 1);
    // Waits until the SDK has finished its pending work, so that the reports are read after the
    // disconnect callback has run.
    ASSERT_EQ(TRSIM_WaitIdle(5000), 0);
    const auto reports = disconnects.Reports();
    // Exactly one report: the fixture's login to the recorder is still open and must not be
    // dropped along with this one.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].handle, login);
    TR_TIME now{};
    EXPECT_EQ(TR_QueryDeviceTime(login, &now, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    int error = 0;
    EXPECT_EQ(TR_Login("127.0.0.6", kPort, "admin", "off-Adm1n", nullptr, &error), 0);
    // The error parameter is a signed int and carries the code without its top bit. The constant
    // is masked in the same way, so that a code of 0x80000007, for example, would be compared as
    // 7.
    EXPECT_EQ(static_cast<uint32_t>(error), TR_ERR_CONNECT & 0x7FFFFFFFu);
    TR_HANDLE again = 0;
    // Tries again every 100 milliseconds, 40 times at most, which gives the device about four
    // seconds to return from its one second off. The loop ends with the first login that succeeds.
    for (int i = 0; i < 40 && again == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        again = TR_Login("127.0.0.6", kPort, "admin", "off-Adm1n", nullptr, nullptr);
    }
    EXPECT_NE(again, 0);
    TR_Logout(again);
}

TEST_F(NetSdkTest, NetworkServicesAreOneFactInBothViews) {
    ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [{"address": "127.0.0.7", "port": 39000, "channels": 2,
                                   "structuredConfig": true,
                                   "users": [{"name": "admin", "password": "str-Adm1n"}]}]})"),
              0);
    const TR_HANDLE login = TR_Login("127.0.0.7", kPort, "admin", "str-Adm1n", nullptr, nullptr);
    ASSERT_NE(login, 0);
    // Defaults seeded from the device's address.
    TR_DEV_NTP ntp{};
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_NTP_CFG, -1, &ntp, sizeof(ntp), nullptr, 1000), 1);
    EXPECT_EQ(ntp.dwPort, 123u);
    EXPECT_STREQ(ntp.szHostIp, "127.0.0.1");
    EXPECT_EQ(ntp.dwAddressType, static_cast<uint32_t>(TR_NTP_ADDRESS_IP));
    ntp.bEnable = 2;
    std::snprintf(ntp.szDomainName, sizeof(ntp.szDomainName), "%s", "time.lan.example");
    ASSERT_EQ(TR_SetDevConfig(login, TR_DEV_NTP_CFG, -1, &ntp, sizeof(ntp), 500), 1);
    std::vector<char> text(32768, 0);
    ASSERT_EQ(TR_GetNewDevConfig(login, "NTP", -1, text.data(), 32768, nullptr, 3000, nullptr), 1);
    TR_CFG_NTP parsed{};
    ASSERT_EQ(TR_ParseData("NTP", text.data(), &parsed, sizeof(parsed), nullptr), 1);
    EXPECT_EQ(parsed.bEnable, 2u);
    EXPECT_STREQ(parsed.szDomainName, "time.lan.example");

    ASSERT_EQ(TR_SetNewDevConfig(login, "DDNS", -1, R"({"Servers":[{"Domain":"cam.ddns.example","Port":8081}]})",
                                 32768, nullptr, nullptr, 3000),
              1);
    auto ddns = std::unique_ptr<TR_DEV_MULTI_DDNS_CFG>(new TR_DEV_MULTI_DDNS_CFG());
    vexio::SetSizeWords(*ddns);
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_MULTI_DDNS, -1, ddns.get(), sizeof(*ddns), nullptr, 1000), 1);
    EXPECT_EQ(ddns->dwSize, sizeof(*ddns));
    EXPECT_EQ(ddns->dwDdnsServerNum, static_cast<uint32_t>(TR_MAX_DDNS_SERVERS));
    EXPECT_STREQ(ddns->struDdnsServer[0].szDomainName, "cam.ddns.example");
    EXPECT_EQ(ddns->struDdnsServer[0].dwServerPort, 8081u);
    EXPECT_EQ(ddns->struDdnsServer[9].dwId, 10u);

    ASSERT_EQ(TR_SetNewDevConfig(login, "DNS", -1, R"({"Secondary":"127.0.0.54"})", 32768, nullptr, nullptr, 3000), 1);
    TR_DEV_DNS dns{};
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_DNS_CFG, -1, &dns, sizeof(dns), nullptr, 1000), 1);
    EXPECT_STREQ(dns.szSecondaryDns, "127.0.0.54");

    // The channel title of the second interface is the channel's name.
    TR_CFG_ENCODE_CHANNEL_TITLE title = sdk_test::Sized<TR_CFG_ENCODE_CHANNEL_TITLE>();
    title.dwSize = sizeof(title);
    std::snprintf(title.szChannelName, sizeof(title.szChannelName), "%s", "Dock");
    ASSERT_EQ(TR_SetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, 1, &title, sizeof(title), 3000, nullptr, nullptr),
              1);
    TR_DEV_CHANNEL_CFG channel = sdk_test::Sized<TR_DEV_CHANNEL_CFG>();
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_CHANNELCFG, 1, &channel, sizeof(channel), nullptr, 1000), 1);
    EXPECT_STREQ(channel.szChannelName, "Dock");
    EXPECT_EQ(TR_GetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, 2, &title, sizeof(title), 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CHANNEL);
    EXPECT_EQ(TR_GetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, 0, &title, sizeof(title) - 4, 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    TR_Logout(login);
}

}  // namespace
}  // namespace sdk_test

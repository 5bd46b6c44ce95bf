// Shared login registry: one SDK login per key, the wait for a login in
// progress, the second-method fallback and the logout rules.
#include <cstring>
#include <thread>

#include "login_fixture.h"

namespace login_test {
namespace {

using vexio::CTRHandleMgr;

class LoginRegistryTest : public LoginFixture {
protected:
    // Runs QueryLoginId on a partner thread that is held at the log line
    // containing holdAt, with its login's entry still marked in progress.
    void StartHeldPartner(const vexio::trInfo& key, const std::string& holdAt) {
        log.HoldAt(holdAt);
        partner = std::thread([this, key] { partnerResult = Registry()->QueryLoginId(&key, &partnerHandle, &partnerInfo); });
        ASSERT_TRUE(log.WaitHeld());
    }
    // Lets the partner finish, from inside the waiting caller's first sleep.
    void ReleasePartnerOnFirstSleep() {
        clock.onSleep = [this](uint32_t) {
            if (partner.joinable()) {
                log.Release();
                partner.join();
            }
        };
    }
    void TearDown() override {
        log.Release();
        if (partner.joinable()) partner.join();
        LoginFixture::TearDown();
    }

    std::thread partner;
    int partnerResult = 99;
    std::atomic<int64_t> partnerHandle{0};
    VexioDvrInfo partnerInfo{};
};

TEST_F(LoginRegistryTest, EqualKeysOnTwoThreadsShareOneLoginAndTheLastLogoutEndsIt) {
    const vexio::trInfo key = Key(kRecorderAddress, "admin", kAdminPassword);
    StartHeldPartner(key, "TR device logined");
    ReleasePartnerOnFirstSleep();

    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    ASSERT_EQ(Registry()->QueryLoginId(&key, &handle, &info), 0);

    EXPECT_EQ(partnerResult, 0);
    EXPECT_NE(handle.load(), 0);
    EXPECT_EQ(handle.load(), partnerHandle.load());
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    EXPECT_EQ(clock.sleeps.load(), 1);
    EXPECT_STREQ(info.sSerialNumber, "REC-0001");
    EXPECT_EQ(info.byChanNum, 8);
    EXPECT_EQ(std::memcmp(&info, &partnerInfo, sizeof(info)), 0);

    const auto waiting = log.Find("[device=127.0.0.1:39000:admin,streamtype = 0]TR device is logining");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].level, 4u);
    EXPECT_EQ(waiting[0].text.rfind("[CTRHandleMgr::QueryLoginId(", 0), 0u) << waiting[0].text;
    EXPECT_NE(waiting[0].text.find("[0x0190005c] - "), std::string::npos);
    const std::string shared = "[UserID=" + std::to_string(handle.load()) +
                               ",count=2,device=127.0.0.1:39000:admin,streamtype=0]TR device login, get login id";
    const auto sharedLines = log.Find(shared);
    ASSERT_EQ(sharedLines.size(), 1u);
    EXPECT_EQ(sharedLines[0].text.rfind("[CTRHandleMgr::QueryLoginId(", 0), 0u) << sharedLines[0].text;

    Registry()->LogoutDevice(&key, handle.load());
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 0);
    EXPECT_EQ(Registry()->EntryCount(), 1u);
    Registry()->LogoutDevice(&key, handle.load());
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    EXPECT_EQ(Registry()->EntryCount(), 0u);

    // A third give-back finds no entry: only the error line, no SDK call.
    Registry()->LogoutDevice(&key, handle.load());
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    const auto errors = log.Find("]TR device logout error !!!");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, 5u);
}

TEST_F(LoginRegistryTest, WaitingCallerFailsWhenThePartnersLoginFails) {
    const vexio::trInfo key = Key(kRecorderAddress, "admin", kWrongPasswords[0]);
    StartHeldPartner(key, "TR_Login Fail");
    ReleasePartnerOnFirstSleep();

    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    EXPECT_EQ(Registry()->QueryLoginId(&key, &handle, &info), -1);
    EXPECT_EQ(partnerResult, -1);
    EXPECT_EQ(partnerHandle.load(), 0);
    EXPECT_EQ(clock.sleeps.load(), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(log.Count("TR device is logining"), 1u);
}

// The partner's login succeeds and is given back while the waiter sleeps:
// the waiter looks the key up again and logs in itself.
TEST_F(LoginRegistryTest, WaitingCallerStartsOverWhenThePartnersGoodLoginWasGivenBack) {
    const vexio::trInfo key = Key(kRecorderAddress, "admin", kAdminPassword);
    StartHeldPartner(key, "TR device logined");
    clock.onSleep = [this, &key](uint32_t) {
        if (!partner.joinable()) return;
        log.Release();
        partner.join();
        Registry()->LogoutDevice(&key, partnerHandle.load());
    };

    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    ASSERT_EQ(Registry()->QueryLoginId(&key, &handle, &info), 0);
    EXPECT_EQ(partnerResult, 0);
    EXPECT_NE(handle.load(), 0);
    EXPECT_NE(handle.load(), partnerHandle.load());
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 2);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    EXPECT_EQ(clock.sleeps.load(), 1);
    EXPECT_STREQ(info.sSerialNumber, "REC-0001");
    EXPECT_EQ(Registry()->EntryCount(), 1u);
    Registry()->LogoutDevice(&key, handle.load());
    EXPECT_EQ(Registry()->EntryCount(), 0u);
}

TEST_F(LoginRegistryTest, LoginStuckInProgressGivesUpAfterTwentySleepsOfOneHundredMs) {
    const vexio::trInfo key = Key(kRecorderAddress, "admin", kAdminPassword);
    StartHeldPartner(key, "TR device logined");
    const uint64_t start = clock.now.load();

    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    EXPECT_EQ(Registry()->QueryLoginId(&key, &handle, &info), -1);
    EXPECT_EQ(clock.sleeps.load(), 20);
    EXPECT_EQ(clock.now.load() - start, 2000u);
    EXPECT_EQ(handle.load(), 0);

    // The entry in progress has no handle yet: giving back or forcing out
    // handle 0 must not remove it from under the partner.
    Registry()->LogoutDevice(&key, 0);
    Registry()->ForceLogoutDevice(&key, 0);
    EXPECT_EQ(Registry()->EntryCount(), 1u);
    EXPECT_EQ(log.Count("]TR device logout error !!!"), 1u);
    EXPECT_EQ(log.Count("]TR ForceLogoutDevice error !"), 1u);

    log.Release();
    partner.join();
    ASSERT_EQ(partnerResult, 0);
    Registry()->LogoutDevice(&key, partnerHandle.load());
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
}

TEST_F(LoginRegistryTest, KeysDifferingOnlyInStreamTypeAreSeparateLogins) {
    const vexio::trInfo main = Key(kRecorderAddress, "admin", kAdminPassword, 0);
    const vexio::trInfo sub = Key(kRecorderAddress, "admin", kAdminPassword, 1);
    std::atomic<int64_t> mainHandle{0}, subHandle{0};
    VexioDvrInfo info{};
    ASSERT_EQ(Registry()->QueryLoginId(&main, &mainHandle, &info), 0);
    ASSERT_EQ(Registry()->QueryLoginId(&sub, &subHandle, &info), 0);
    EXPECT_NE(mainHandle.load(), subHandle.load());
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 2);
    EXPECT_EQ(Registry()->EntryCount(), 2u);

    // A handle of another key is not this key's: nothing changes.
    Registry()->LogoutDevice(&main, subHandle.load());
    EXPECT_EQ(Registry()->EntryCount(), 2u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 0);
    EXPECT_EQ(log.Count("streamtype=0]TR device logout error !!!"), 1u);
    Registry()->LogoutDevice(&main, mainHandle.load());
    EXPECT_EQ(Registry()->EntryCount(), 1u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
}

TEST_F(LoginRegistryTest, ForceLogoutEndsALoginOfThreeHoldersAtOnce) {
    const vexio::trInfo key = Key(kRecorderAddress, "admin", kAdminPassword);
    std::atomic<int64_t> handles[3] = {};
    VexioDvrInfo info{};
    for (auto& handle : handles) ASSERT_EQ(Registry()->QueryLoginId(&key, &handle, &info), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    EXPECT_NE(log.Count(",count=3,device=127.0.0.1:39000:admin,streamtype=0]TR device login, get login id"), 0u);

    const int64_t handle = handles[0].load();
    Registry()->ForceLogoutDevice(&key, handle + 1);  // not the entry's handle
    EXPECT_EQ(Registry()->EntryCount(), 1u);
    EXPECT_EQ(log.Count("]TR ForceLogoutDevice error !"), 1u);

    Registry()->ForceLogoutDevice(&key, handle);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    const std::string forced =
        "[UserID=" + std::to_string(handle) + ",device=127.0.0.1:39000:admin,streamtype=0]TR ForceLogoutDevice";
    EXPECT_EQ(log.Count(forced), 1u);

    for (auto& holder : handles) Registry()->LogoutDevice(&key, holder.load());
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    EXPECT_EQ(log.Count("]TR device logout error !!!"), 3u);

    Registry()->ForceLogoutDevice(nullptr, handle);
    Registry()->LogoutDevice(nullptr, handle);
    EXPECT_EQ(log.Count("ForceLogoutDevice trInfo is NULL"), 1u);
}

TEST_F(LoginRegistryTest, SecondMethodFallbackDerivesTheDeviceInformationFromTheExtendedBlock) {
    const vexio::trInfo key = Key(kCameraAddress, "admin", kCameraPassword);
    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    std::memset(&info, 0xEE, sizeof(info));
    ASSERT_EQ(Registry()->QueryLoginId(&key, &handle, &info), 0);
    EXPECT_NE(handle.load(), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_LoginEx"), 1);

    const char serial[] = "CAM-SERIAL-0002-ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    static_assert(sizeof(serial) - 1 == sizeof(info.sSerialNumber), "serial fills the field");
    EXPECT_EQ(std::memcmp(info.sSerialNumber, serial, sizeof(info.sSerialNumber)), 0);
    EXPECT_EQ(info.byAlarmInPortNum, 3);
    EXPECT_EQ(info.byAlarmOutPortNum, 1);
    EXPECT_EQ(info.byDiskNum, 0);
    EXPECT_EQ(info.byDVRType, 7);
    EXPECT_EQ(info.byChanNum, 1);

    // A later holder receives the same information from the entry.
    std::atomic<int64_t> second{0};
    VexioDvrInfo secondInfo{};
    ASSERT_EQ(Registry()->QueryLoginId(&key, &second, &secondInfo), 0);
    EXPECT_EQ(std::memcmp(&info, &secondInfo, sizeof(info)), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_LoginEx"), 1);
}

TEST_F(LoginRegistryTest, FailedLoginsLeaveNoEntryAndRecordTheSdkError) {
    struct Case {
        const char* address;
        const char* user;
        const char* password;
        uint32_t lastError;  // SDK number with bit 31 cleared
        int secondLogins;    // the fallback only follows the error value -1
        const char* failLine;
    };
    const Case cases[] = {
        {"127.0.0.9", "admin", kAdminPassword, 0x6B, 0, "[DevIP=127.0.0.9,port=39000,trnetsdk.errorcode=107]TR_Login Fail"},
        {kRecorderAddress, "nobody", kAdminPassword, 0x65, 0,
         "[DevIP=127.0.0.1,port=39000,trnetsdk.errorcode=101]TR_Login Fail"},
        {kRecorderAddress, "admin", kWrongPasswords[0], 0x64, 0,
         "[DevIP=127.0.0.1,port=39000,trnetsdk.errorcode=100]TR_Login Fail"},
        {kCameraAddress, "admin", kWrongPasswords[1], 0x64, 1,
         "[DevIP=127.0.0.2,port=39000,trnetsdk.errorcode=100, i32Error="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failLine);
        TRSIM_Reset();
        ASSERT_EQ(TRSIM_AddDevices(FleetJson()), 0);
        log.Clear();
        const vexio::trInfo key = Key(c.address, c.user, c.password);
        std::atomic<int64_t> handle{0};
        VexioDvrInfo info{};
        EXPECT_EQ(Registry()->QueryLoginId(&key, &handle, &info), -1);
        EXPECT_EQ(handle.load(), 0);
        EXPECT_EQ(Registry()->EntryCount(), 0u);
        EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
        EXPECT_EQ(TRSIM_CallCount("TR_LoginEx"), c.secondLogins);
        EXPECT_EQ(LastErrorCode(), c.lastError);
        const auto lines = log.Find(c.failLine);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, 5u);
    }
}

TEST_F(LoginRegistryTest, MissingArgumentsRecordLastError4012) {
    const vexio::trInfo key = Key(kRecorderAddress, "admin", kAdminPassword);
    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    struct Case {
        const vexio::trInfo* key;
        std::atomic<int64_t>* handle;
        VexioDvrInfo* info;
    };
    for (const Case& c : {Case{nullptr, &handle, &info}, Case{&key, nullptr, &info}, Case{&key, &handle, nullptr}}) {
        vexio::SetLastError(1);
        EXPECT_EQ(Registry()->QueryLoginId(c.key, c.handle, c.info), -1);
        EXPECT_EQ(LastErrorCode(), 4012u);
    }
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 0);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
}

TEST_F(LoginRegistryTest, DestroyDropsEntriesWithoutAnSdkLogout) {
    const vexio::trInfo key = Key(kRecorderAddress, "admin", kAdminPassword);
    std::atomic<int64_t> handle{0};
    VexioDvrInfo info{};
    ASSERT_EQ(Registry()->QueryLoginId(&key, &handle, &info), 0);
    CTRHandleMgr::Destroy();
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 0);
    EXPECT_EQ(Registry()->EntryCount(), 0u);  // a fresh, empty registry
    ASSERT_EQ(Registry()->QueryLoginId(&key, &handle, &info), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 2);
}

}  // namespace
}  // namespace login_test

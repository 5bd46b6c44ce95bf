// Device object login members: OpenDevice with the limiter and the shared
// registry, CloseDevice, DisconnectFuncDevice and RebootDevice.
#include <algorithm>
#include <cstring>
#include <memory>

#include "frame/device_object.h"
#include "login_fixture.h"

namespace login_test {
namespace {

// Copies the text with its NUL, but at most N - 1 bytes. A text that fills or exceeds the field
// gets its terminator from the field's untouched last byte, so the field must be zeroed
// beforehand: "abcdef" into char[4] copies "abc" and relies on the fourth byte being 0.
template <size_t N>
void Put(char (&field)[N], const char* text) {
    std::memcpy(field, text, std::min(std::strlen(text) + 1, N - 1));
}

VexioDevLoginPara Record(const char* ipv4, const char* ipv6, const char* user, const char* password,
                         uint16_t port = kPort) {
    // Zeroing the record first is what terminates texts that Put cuts.
    VexioDevLoginPara record{};
    Put(record.szDevIp, ipv4);
    Put(record.szDevIPv6, ipv6);
    Put(record.szUserName, user);
    Put(record.szPassword, password);
    record.nPort = port;
    return record;
}

// Open checks the result with EXPECT and returns the object even after a failed login, so a test
// can inspect what the failure left behind. A caller that ignores the return value destroys the
// object at once.
class DeviceLoginTest : public LoginFixture {
protected:
    std::unique_ptr<CToriaDeviceObjectImplement> Open(const VexioDevLoginPara& record, uint32_t expected) {
        auto dev = std::make_unique<CToriaDeviceObjectImplement>();
        EXPECT_EQ(dev->OpenDevice(&record), expected);
        return dev;
    }
};

// The IPv6 field wins when it holds an address. An IPv6 address in the IPv4 field is not used from
// there: the empty IPv6 field is taken and the login ends in KOR_CONNECT.
TEST_F(DeviceLoginTest, AddressFieldIsChosenByTheColonRule) {
    VexioDevLoginPara unterminated = Record("", "", "admin", kAdminPassword);
    // Fills the field to its last byte with no NUL. The expected key is exactly 16 nines, so
    // reading must stop at the end of the field.
    std::memset(unterminated.szDevIp, '9', sizeof(unterminated.szDevIp));
    struct Case {
        VexioDevLoginPara record;
        const char* address;
        uint32_t result;
    };
    const Case cases[] = {
        {Record(kRecorderAddress, "", "admin", kAdminPassword), kRecorderAddress, 0},
        {Record(kRecorderAddress, kIPv6Address, "admin", kAdminPassword), kIPv6Address, 0},
        {Record("any:text", kIPv6Address, "admin", kAdminPassword), kIPv6Address, 0},
        {Record(kIPv6Address, "", "admin", kAdminPassword), "", vexio::KOR_CONNECT},
        {unterminated, "9999999999999999", vexio::KOR_CONNECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto dev = Open(c.record, c.result);
        EXPECT_EQ(dev->LoginKey().address, c.address);
        EXPECT_EQ(dev->LoginKey().port, kPort);
        // After a failed login the key still names the address that was tried, while DevAddr stays
        // empty.
        EXPECT_EQ(dev->DevAddr(), c.result == 0 ? c.address : "");
        EXPECT_EQ(std::memcmp(&dev->m_stDevLoginPara, &c.record, sizeof(c.record)), 0);
        EXPECT_EQ(dev->m_hLoginHandle.load() != 0, c.result == 0);
        EXPECT_EQ(dev->CloseDevice(), 0u);
    }
    // The five rows each reach TR_Login, even the one with an empty address. Only the three that
    // succeeded have something to log out, though CloseDevice returns 0 for the others too.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 5);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 3);
    const auto opened = log.Find("[ip=127.0.0.1,port=39000,handle=");
    ASSERT_EQ(opened.size(), 2u);  // the IPv4 field is shown whatever was chosen
    EXPECT_NE(opened[1].text.find("]VexioPlugin: Login succ!"), std::string::npos);
    // Only the second and third rows log in with the IPv6 address.
    EXPECT_EQ(log.Count("[dvr_ip=fe80::5, dvr_port=39000]"), 2u);
}

TEST_F(DeviceLoginTest, ObjectsWithEqualCredentialsShareOneLogin) {
    const VexioDevLoginPara record = Record(kRecorderAddress, "", "admin", kAdminPassword);
    auto first = Open(record, 0);
    auto second = Open(record, 0);
    EXPECT_NE(first->m_hLoginHandle.load(), 0);
    EXPECT_EQ(first->m_hLoginHandle.load(), second->m_hLoginHandle.load());
    // The second object never called TR_Login itself, yet it must carry the device details from
    // the shared login.
    EXPECT_EQ(second->DvrInfo().byChanNum, 8);
    EXPECT_STREQ(second->DvrInfo().sSerialNumber, "REC-0001");
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);

    // Closing the first object clears only its own handle. The registry entry and the SDK login
    // last until the second holder closes.
    EXPECT_EQ(first->CloseDevice(), 0u);
    EXPECT_EQ(first->m_hLoginHandle.load(), 0);
    EXPECT_EQ(Registry()->EntryCount(), 1u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 0);
    EXPECT_EQ(second->CloseDevice(), 0u);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    // The log has a line for each CloseDevice, although TR_Logout ran once.
    EXPECT_EQ(log.Count("[dev=127.0.0.1:39000,handle="), 2u);
}

TEST_F(DeviceLoginTest, RefusedCredentialsAreCountedAndRefusedAgainWithoutContactingTheDevice) {
    auto refused = Open(Record(kRecorderAddress, "", "admin", kWrongPasswords[0]), vexio::KOR_LOGIN_REFUSED);
    EXPECT_EQ(LastErrorCode(), 100u);
    EXPECT_EQ(Limiter()->FailedTimes("127.0.0.1:39000"), 1u);
    const auto failed = log.Find("[ip=127.0.0.1,port=39000,trnetsdk.errorcode=100]DevConn:conn failed, TR_Login Fail");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 5u);
    EXPECT_NE(failed[0].text.find("[0x0190003f] - "), std::string::npos);

    // The same credentials again: refused by the limiter alone, no closing
    // line and the last error left as it was.
    vexio::SetLastError(1);
    const size_t ends = log.Count("VexioPlugin:OpenDevice end");
    auto again = Open(Record(kRecorderAddress, "", "admin", kWrongPasswords[0]), vexio::KOR_LOGIN_REFUSED);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
    EXPECT_EQ(LastErrorCode(), 1u);
    EXPECT_EQ(log.Count("VexioPlugin:OpenDevice end"), ends);

    // A successful login leaves the entry alone.
    auto good = Open(Record(kRecorderAddress, "", "admin", kAdminPassword), 0);
    EXPECT_EQ(Limiter()->FailedTimes("127.0.0.1:39000"), 1u);
    EXPECT_EQ(good->CloseDevice(), 0u);

    // Three further wrong credentials bring the count from 1 to 4. One of them uses another user
    // name, so failures add up per address and port, not per user.
    for (int i = 1; i < 4; ++i) {
        Open(Record(kRecorderAddress, "", i == 2 ? "viewer" : "admin", kWrongPasswords[i]), vexio::KOR_LOGIN_REFUSED);
    }
    EXPECT_EQ(Limiter()->FailedTimes("127.0.0.1:39000"), 4u);
    const int logins = TRSIM_CallCount("TR_Login");
    // With four failures counted, even the right password is refused without a call to TR_Login.
    auto locked = Open(Record(kRecorderAddress, "", "admin", kAdminPassword), vexio::KOR_LOGIN_REFUSED);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), logins);
    EXPECT_EQ(locked->m_hLoginHandle.load(), 0);

    // Another port of the same address is not locked.
    Open(Record(kRecorderAddress, "", "admin", kAdminPassword, 39001), vexio::KOR_CONNECT);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), logins + 1);
}

// A wrong password is tried twice in each case. If the first failure were remembered as a refusal,
// the second attempt would not reach TR_Login and its count would stay put.
TEST_F(DeviceLoginTest, RefusalsOfOtherKindsAreNotCounted) {
    struct Case {
        const char* address;
        const char* injectedOperation;  // null: none
        uint32_t result;
    };
    const Case cases[] = {
        {"127.0.0.9", nullptr, vexio::KOR_CONNECT},
        {kRecorderAddress, "TR_Login", vexio::KOR_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (c.injectedOperation != nullptr) {
                // Set again for each attempt: without it the wrong password would be refused by
                // the recorder and counted.
                ASSERT_EQ(TRSIM_FailNext(c.injectedOperation, 0x80000068u, 1), 0);
            }
            const int logins = TRSIM_CallCount("TR_Login");
            Open(Record(c.address, "", "admin", kWrongPasswords[0]), c.result);
            EXPECT_EQ(TRSIM_CallCount("TR_Login"), logins + 1);
        }
        EXPECT_EQ(Limiter()->FailedTimes(std::string(c.address) + ":39000"), 0u);
    }
}

// Closing without a login succeeds and logs an empty address, port 0 and handle 0. Rebooting needs
// a login and fails before the SDK is called.
TEST_F(DeviceLoginTest, CloseAndRebootOfAnObjectWithoutLogin) {
    CToriaDeviceObjectImplement dev;
    EXPECT_EQ(dev.CloseDevice(), 0u);
    EXPECT_EQ(dev.RebootDevice(), vexio::KOR_GENERAL);
    EXPECT_EQ(TRSIM_CallCount("TR_RebootDevice"), 0);
    EXPECT_EQ(log.Count("[dev=:0,handle=0]VexioPlugin: Logout dev"), 1u);
    EXPECT_EQ(log.Count("TR device logout error"), 0u);
}

TEST_F(DeviceLoginTest, RebootEndsTheLoginOfTheObject) {
    const VexioDevLoginPara record = Record(kRecorderAddress, "", "admin", kAdminPassword);
    auto dev = Open(record, 0);
    EXPECT_EQ(dev->RebootDevice(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_RebootDevice"), 1);
    EXPECT_EQ(dev->m_hLoginHandle.load(), 0);
    // The restarting device drops the login: a later open logs in afresh
    // instead of being handed the dead handle.
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);

    // Clears the earlier lines so that the counts below cover this CloseDevice alone, which has no
    // login left to release.
    log.Clear();
    EXPECT_EQ(dev->CloseDevice(), 0u);
    EXPECT_EQ(log.Count("TR device Logout"), 0u);
    EXPECT_EQ(log.Count("TR device logout error"), 0u);

    // The same object can be opened again after a reboot; the second TR_Login shows that no old
    // login was reused.
    EXPECT_EQ(dev->OpenDevice(&record), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 2);
    EXPECT_EQ(dev->CloseDevice(), 0u);
}

TEST_F(DeviceLoginTest, RebootRefusedBySdkKeepsTheLogin) {
    auto dev = Open(Record(kRecorderAddress, "", "admin", kAdminPassword), 0);
    const int64_t handle = dev->m_hLoginHandle.load();
    // The injected code 0x80000068 shows up in three forms: the last error keeps 0x68, the log
    // prints it in decimal as 104, and the caller gets KOR_TIMEOUT.
    ASSERT_EQ(TRSIM_FailNext("TR_RebootDevice", 0x80000068u, 1), 0);
    EXPECT_EQ(dev->RebootDevice(), vexio::KOR_TIMEOUT);
    EXPECT_EQ(LastErrorCode(), 0x68u);
    // A failed reboot must leave the handle usable, so that CloseDevice can still release the
    // login and empty the registry.
    EXPECT_EQ(dev->m_hLoginHandle.load(), handle);
    const auto lines = log.Find("[trnetsdk.errorcode=104]VexioPlugin: toriasdk reboot dev fail!");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 5u);
    EXPECT_NE(lines[0].text.find("[0x01900044] - "), std::string::npos);
    EXPECT_EQ(dev->CloseDevice(), 0u);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
}

// Unlike CloseDevice, which waits for the last holder, DisconnectFuncDevice removes the registry
// entry and logs out while another object still shares the login.
TEST_F(DeviceLoginTest, DisconnectRemovesTheSharedLoginAtOnce) {
    const VexioDevLoginPara record = Record(kRecorderAddress, "", "admin", kAdminPassword);
    auto lost = Open(record, 0);
    auto other = Open(record, 0);
    // Saved beforehand because the disconnect zeroes the member, while the log line and the other
    // holder still show the old value.
    const int64_t handle = lost->m_hLoginHandle.load();

    lost->DisconnectFuncDevice();
    EXPECT_EQ(lost->m_hLoginHandle.load(), 0);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    EXPECT_EQ(log.Count("[UserID=" + std::to_string(handle) +
                        ",device=127.0.0.1:39000:admin,streamtype=0]TR ForceLogoutDevice"),
              1u);

    lost->DisconnectFuncDevice();  // nothing left to release
    EXPECT_EQ(log.Count("TR ForceLogoutDevice error"), 0u);

    // The other holder keeps the stale handle; giving it back only logs.
    EXPECT_EQ(other->m_hLoginHandle.load(), handle);
    EXPECT_EQ(other->CloseDevice(), 0u);
    EXPECT_EQ(other->m_hLoginHandle.load(), 0);
    // Still one: the stale handle has no registry entry any more, so it must not cause a second
    // logout.
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), 1);
    EXPECT_EQ(log.Count("]TR device logout error !!!"), 1u);
}

}  // namespace
}  // namespace login_test

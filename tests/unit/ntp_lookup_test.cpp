// The NTP write's server name lookup, through the platform layer's resolver
// (replaced here, so no name ever leaves the machine).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/device_object.h"
#include "frame/platform.h"
#include "login_fixture.h"

namespace login_test {
namespace {

// Checks which server address reaches a device's NTP settings for different kinds of name. SetUp
// installs a resolver that notes each name in asked and replies from resolves and answer, then
// opens the device. A test picks the device's address type with SetAddressType, writes with
// SetNtpCfg and reads the simulated device back through Written. The resolver captures this, so
// TearDown must remove it before the fixture is destroyed.
class NtpLookupTest : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        vexio::platform::SetHostResolverForTest([this](const char* name, std::string* address) {
            // A std::string cannot be built from a null pointer, so null is noted as text.
            asked.push_back(name != nullptr ? name : "(null)");
            if (!resolves) return false;
            *address = answer;
            return true;
        });
        VexioDevLoginPara record{};
        std::snprintf(record.szDevIp, sizeof(record.szDevIp), "%s", kRecorderAddress);
        std::snprintf(record.szUserName, sizeof(record.szUserName), "%s", "admin");
        std::snprintf(record.szPassword, sizeof(record.szPassword), "%s", kAdminPassword);
        record.nPort = kPort;
        ASSERT_EQ(dev.OpenDevice(&record), 0u);
    }

    void TearDown() override {
        dev.CloseDevice();
        vexio::platform::SetHostResolverForTest(nullptr);
        LoginFixture::TearDown();
    }

    // Reads the block first and changes one field, so the rest of the device's NTP settings stay
    // as they were. A failed ASSERT here leaves only this helper, not the calling test.
    void SetAddressType(uint32_t type) {
        TR_DEV_NTP block{};
        ASSERT_EQ(TRSIM_GetDevConfig(kRecorderAddress, kPort, TR_DEV_NTP_CFG, -1, &block, sizeof(block)), 0);
        block.dwAddressType = type;
        ASSERT_EQ(TRSIM_SetDevConfig(kRecorderAddress, kPort, TR_DEV_NTP_CFG, -1, &block, sizeof(block)), 0);
    }

    TR_DEV_NTP Written() {
        TR_DEV_NTP block{};
        EXPECT_EQ(TRSIM_GetDevConfig(kRecorderAddress, kPort, TR_DEV_NTP_CFG, -1, &block, sizeof(block)), 0);
        return block;
    }

    CToriaDeviceObjectImplement dev;
    std::vector<std::string> asked;
    bool resolves = true;
    std::string answer;
};

// snprintf cuts a long name to fit the field and terminates it, so a name without a terminator has
// to be built by hand, as a later test does.
VexioNtpConfig Record(const char* server) {
    VexioNtpConfig ntp{};
    ntp.byEnable = 1;
    ntp.dwPort = 123;
    ntp.dwInterval = 60;
    std::snprintf(ntp.szServer, sizeof(ntp.szServer), "%s", server);
    return ntp;
}

TEST_F(NtpLookupTest, ADeviceAddressingByIpGetsTheResolvedAddress) {
    SetAddressType(TR_NTP_ADDRESS_IP);
    struct Case {
        const char* server;
        bool resolves;
        const char* answer;
        const char* written;
        size_t lookups;
    };
    const Case cases[] = {
        {"127.0.0.5", true, "unused", "127.0.0.5", 0},        // dotted: no lookup
        {"127.1", true, "unused", "127.1", 0},                // inet_addr takes it as it is
        {"time.lan.example", true, "127.0.0.77", "127.0.0.77", 1},
        {"time.lan.example", true, "", "", 1},                // resolved to no IPv4 address
        {"no-such.lan.example", false, "", "no-such.lan.example", 1},
        {"", true, "unused", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        asked.clear();
        // The resolver reads these members when it is called, so each case changes its reply
        // without installing it again.
        resolves = c.resolves;
        answer = c.answer;
        ASSERT_EQ(dev.SetNtpCfg(Record(c.server)), 0u);
        EXPECT_EQ(asked.size(), c.lookups);
        if (c.lookups != 0) {
            EXPECT_EQ(asked[0], c.server);
        }
        const TR_DEV_NTP block = Written();
        // Both fields receive the same text. A lookup that succeeds with an empty answer writes an
        // empty string, while one that fails leaves the name itself: no-such.lan.example arrives
        // unchanged.
        EXPECT_STREQ(block.szHostIp, c.written);
        EXPECT_STREQ(block.szDomainName, c.written);
    }
    EXPECT_GE(log.Count("[NtpCfgtype=0,szHostIp=127.0.0.77,szDomainName=127.0.0.77]"), 1u);
}

TEST_F(NtpLookupTest, NoLookupForADeviceThatAddressesByName) {
    SetAddressType(TR_NTP_ADDRESS_DOMAIN);
    ASSERT_EQ(dev.SetNtpCfg(Record("time.lan.example")), 0u);
    EXPECT_TRUE(asked.empty());
    EXPECT_STREQ(Written().szDomainName, "time.lan.example");
}

TEST_F(NtpLookupTest, AnUnterminatedNameIsLookedUpWithinItsField) {
    SetAddressType(TR_NTP_ADDRESS_IP);
    VexioNtpConfig ntp = Record("");
    // The name fills its field with no terminator, and the padding holds another letter, so
    // reading too far would put a p into the name asked for.
    std::memset(ntp.szServer, 'h', sizeof(ntp.szServer));
    std::memset(ntp.byPadding, 'p', sizeof(ntp.byPadding));
    resolves = false;
    ASSERT_EQ(dev.SetNtpCfg(ntp), 0u);
    ASSERT_EQ(asked.size(), 1u);
    // Exactly 32 letters h, the name as bounded by its field.
    EXPECT_EQ(asked[0], std::string(32, 'h'));
}

TEST(PlatformInetAddr, AcceptsWhatInetAddrAccepts) {
    EXPECT_TRUE(vexio::platform::InetAddrAccepts("127.0.0.1"));
    EXPECT_TRUE(vexio::platform::InetAddrAccepts("127.1"));
    EXPECT_FALSE(vexio::platform::InetAddrAccepts("time.lan.example"));
    EXPECT_FALSE(vexio::platform::InetAddrAccepts(nullptr));
}

}  // namespace
}  // namespace login_test

// A device at an IPv6 address, logged in through the login record's IPv6
// field: in process, and over TCP when the suite runs against vexio-devsim
// (TRSIM_DEVSIM), which then listens on the device's IPv6 address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_support.h"

#if !defined(_WIN32)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace hosttest {
namespace {

constexpr const char* kV6Address = "::1";
constexpr int kV6Port = 39061;

std::string V6Fleet() {
    return std::string(R"({"devices": [{"address": "::1", "port": 39061, "serial": "V6-0001", "channels": 2,
        "alarmInputs": 1, "deviceType": 4, "name": "Sechs", "users": [{"name": ")") +
           kUser + R"(", "password": ")" + kPassword + R"("}]}]})";
}

// Whether this machine has an IPv6 loopback address to listen on.
bool Ipv6Loopback() {
#if defined(_WIN32)
    return true;
#else
    const int s = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in6 local{};
    local.sin6_family = AF_INET6;
    local.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    ::close(s);
    return bound;
#endif
}

class Ipv6Login : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        const char* devsim = std::getenv("TRSIM_DEVSIM");
        if (devsim != nullptr && *devsim != '\0' && !Ipv6Loopback()) GTEST_SKIP() << "no IPv6 loopback address";
        ASSERT_EQ(TRSIM_AddDevices(V6Fleet().c_str()), 0);
    }
};

TEST_F(Ipv6Login, TheIpv6FieldReachesTheDevice) {
    VexioDevice dev = Create();
    VexioDevLoginPara login;
    std::memset(&login, 0, sizeof(login));
    login.nPort = kV6Port;
    std::snprintf(login.szUserName, sizeof(login.szUserName), "%s", kUser);
    std::snprintf(login.szPassword, sizeof(login.szPassword), "%s", kPassword);
    std::snprintf(login.szDevIPv6, sizeof(login.szDevIPv6), "%s", kV6Address);
    ASSERT_EQ(api().OpenDevice(dev, &login), 0u);

    VexioDevBaseParam base;
    ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_BASE, &base, sizeof(base), nullptr), 0u);
    EXPECT_STREQ(base.szSerialNumber, "V6-0001");
    EXPECT_EQ(base.wChannelNum, 2);
    uint32_t online = 0;
    ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_CONN_STATUS, &online, sizeof(online), nullptr), 0u);
    EXPECT_EQ(online, 1u);
    // A configuration round trip over the login.
    ASSERT_EQ(api().SetDevName(dev, "Sechs-Neu"), 0u);
    VexioServerParam server;
    ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_SERVER, &server, sizeof(server), nullptr), 0u);
    EXPECT_STREQ(server.szDevName, "Sechs-Neu");
    EXPECT_EQ(api().CloseDevice(dev), 0u);
    EXPECT_GE(Log().Find("[dvr_ip=::1, dvr_port=39061]"), 0);
}

}  // namespace
}  // namespace hosttest

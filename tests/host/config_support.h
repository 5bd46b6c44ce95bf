// Shared pieces of the configuration tests of alarm detection and schedules:
// one device of each kind (binary structures only, and structured
// configuration), logged in, and the device's own view of its alarm and
// record configuration through the control API.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host_support.h"
#include "trnetsdk.h"

namespace hosttest {

struct KindDevice {
    const char* address;
    int port;
    bool structured;
};

constexpr KindDevice kBinaryDevice{"127.0.0.31", 39020, false};
constexpr KindDevice kStructuredDevice{"127.0.0.32", 39020, true};
constexpr int kKindChannels = 4;

inline std::string KindFleet() {
    std::string json = R"({"devices": [)";
    for (const KindDevice& d : {kBinaryDevice, kStructuredDevice}) {
        if (json.back() != '[') json += ",";
        json += std::string(R"({"address": ")") + d.address + R"(", "port": )" + std::to_string(d.port) +
                R"(, "users": [{"name": ")" + kUser + R"(", "password": ")" + kPassword +
                R"("}], "serial": "KIND-0001", "channels": 4, "alarmInputs": 4, "alarmOutputs": 2, "structuredConfig": )" +
                (d.structured ? "true" : "false") + "}";
    }
    return json + "]}";
}

inline SimDevice AsSimDevice(const KindDevice& d) {
    return SimDevice{d.address, d.port, "KIND-0001", kKindChannels, 4, 2, 0, 1};
}

// Device calls that read or change configuration.
inline int ConfigTraffic() {
    int n = 0;
    for (const char* op : {"TR_GetDevConfig", "TR_SetDevConfig", "TR_GetNewDevConfig", "TR_SetNewDevConfig"}) {
        n += TRSIM_CallCount(op);
    }
    return n;
}

// The device's alarm configuration as it holds it.
inline std::unique_ptr<TR_DEV_ALARM_SCHEDULE> DeviceAlarms(const KindDevice& d) {
    std::unique_ptr<TR_DEV_ALARM_SCHEDULE> alarms(new TR_DEV_ALARM_SCHEDULE());
    EXPECT_EQ(TRSIM_GetDevConfig(d.address, d.port, TR_DEV_ALARMCFG, -1, alarms.get(), sizeof(*alarms)), 0);
    return alarms;
}

inline void PutDeviceAlarms(const KindDevice& d, const TR_DEV_ALARM_SCHEDULE& alarms) {
    EXPECT_EQ(TRSIM_SetDevConfig(d.address, d.port, TR_DEV_ALARMCFG, -1, &alarms, sizeof(alarms)), 0);
}

template <typename T>
T DeviceStructure(const KindDevice& d, unsigned int command, int channel) {
    T block{};
    EXPECT_EQ(TRSIM_GetDevConfig(d.address, d.port, command, channel, &block, sizeof(block)), 0);
    return block;
}

template <typename T>
void PutDeviceStructure(const KindDevice& d, unsigned int command, int channel, const T& block) {
    EXPECT_EQ(TRSIM_SetDevConfig(d.address, d.port, command, channel, &block, sizeof(block)), 0);
}

inline bool SameSection(const TR_TSECT& s, std::vector<int32_t> v) {
    return s.iEnable == v[0] && s.iBeginHour == v[1] && s.iBeginMin == v[2] && s.iBeginSec == v[3] &&
           s.iEndHour == v[4] && s.iEndMin == v[5] && s.iEndSec == v[6];
}

// The library started over the standard fleet and the two kind devices.
class KindFixture : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(KindFleet().c_str()), 0);
    }
    VexioDevice Open(const KindDevice& d) { return LoggedIn(AsSimDevice(d)); }
};

}  // namespace hosttest

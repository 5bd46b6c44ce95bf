// Devices of both kinds for the configuration tests through the host's door:
// an older recorder that takes only the binary structures and a camera that
// takes structured configuration, with names, talk formats and daylight
// saving; and helpers that read the device's own views.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "host/host_support.h"
#include "trsim.h"

namespace hosttest {

constexpr const char* kForty = "Forty-byte-channel-name-0123456789ABCDEF";

struct ConfigDevice {
    SimDevice sim;
    bool structured;
};

// Recorder: 4 channels, 1 audio channel, 2 alarm inputs, 1 alarm output.
inline const ConfigDevice kRecorder{{"127.0.0.31", 39020, "DVR-ENC-1", 4, 2, 1, 2, 9}, false};
// Camera: structured configuration, no device name.
inline const ConfigDevice kCamera{{"127.0.0.32", 39020, "IPC-ENC-2", 2, 0, 0, 1, 3}, true};

inline std::string ConfigFleetJson() {
    const std::string users = std::string(R"("users": [{"name": ")") + kUser + R"(", "password": ")" + kPassword +
                              R"("}])";
    return std::string(R"({"devices": [)") +
           R"({"address": "127.0.0.31", "port": 39020, )" + users +
           R"(, "serial": "DVR-ENC-1", "channels": 4, "alarmInputs": 2, "alarmOutputs": 1, "disks": 2,
              "deviceType": 9, "name": "Lobby", "audioChannels": 1, "talkFormats": [3, 5],
              "channelNames": ["Gate", ")" + kForty + R"(", "Yard", "Hall"],
              "dst": {"enable": true, "type": 1,
                      "begin": {"month": 3, "week": -1, "weekday": 0, "hour": 2, "minute": 30},
                      "end": {"month": 10, "week": 2, "weekday": 6, "hour": 3, "minute": 15}}},)" +
           R"({"address": "127.0.0.32", "port": 39020, )" + users +
           R"(, "serial": "IPC-ENC-2", "channels": 2, "disks": 1, "deviceType": 3, "structuredConfig": true,
              "talkFormats": [4, 2], "channelNames": ["Door", ")" + kForty + R"("]}]})";
}

// The library started with the common fleet and the two devices above.
class ConfigLibrary : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(ConfigFleetJson().c_str()), 0);
    }

    template <typename T>
    static T DeviceView(const ConfigDevice& d, unsigned int command, int channel) {
        T block;
        std::memset(&block, 0, sizeof(block));
        EXPECT_EQ(TRSIM_GetDevConfig(d.sim.address, d.sim.port, command, channel, &block, sizeof(block)), 0);
        return block;
    }
    template <typename T>
    static void SetDeviceView(const ConfigDevice& d, unsigned int command, int channel, const T& block) {
        ASSERT_EQ(TRSIM_SetDevConfig(d.sim.address, d.sim.port, command, channel, &block, sizeof(block)), 0);
    }
    static std::string Document(const ConfigDevice& d, const char* name, int channel) {
        std::vector<char> text(65536, 0);
        EXPECT_EQ(TRSIM_GetNewDevConfig(d.sim.address, d.sim.port, name, channel, text.data(),
                                        static_cast<unsigned int>(text.size())),
                  0);
        return text.data();
    }

    uint32_t Read(VexioDevice dev, uint32_t command, void* record, uint32_t size, uint32_t channel = 1) {
        return api().GetConfigParam(dev, command, record, size, &channel);
    }
};

}  // namespace hosttest

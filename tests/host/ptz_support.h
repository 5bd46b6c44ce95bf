// Shared pieces of the PTZ host-door tests: a fleet with PTZ heads, the PTZ
// journal of a device, and the extended-method call.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_support.h"

namespace hosttest {

// Channel 1 of the dome has a head (channel 2 not); it takes structured
// configuration and knows its location. The speed dome is an older device
// with binary structures only. The small dome has four routes, and its
// first route eight positions.
inline const SimDevice kDome = {"127.0.0.51", 39000, "DOME-0001", 2, 0, 0, 0, 1};
inline const SimDevice kSpeedDome = {"127.0.0.52", 39000, "SD-0002", 1, 0, 0, 0, 1};
inline const SimDevice kSmallDome = {"127.0.0.53", 39000, "DOME-0003", 1, 0, 0, 0, 1};

inline std::string PtzFleetJson() {
    const std::string users = std::string(R"("users": [{"name": ")") + kUser + R"(", "password": ")" + kPassword +
                              R"("}])";
    return std::string(R"({"devices": [)") +
           R"({"address": "127.0.0.51", "port": 39000, "model": "TR-PTZ4220", "channels": 2, "ptz": [1],
               "structuredConfig": true, "location": {"longitude": 296.5, "latitude": 129.25},
               "records": [{"channel": 1, "start": "2026-11-03 08:00:00", "end": "2026-11-03 09:00:00"},
                           {"channel": 1, "start": "2026-11-29 23:30:00", "end": "2026-11-30 00:30:00"}], )" +
           users + "}," +
           R"({"address": "127.0.0.52", "port": 39000, "model": "TR-SD6C230", )" + users + "}," +
           R"({"address": "127.0.0.53", "port": 39000, "ptz": true, "structuredConfig": true,
               "config": {"channels": [{"PtzTour": {"Count": 4, "Tours": [{"PointCount": 8}]}}]}, )" +
           users + "}]}";
}

inline std::vector<TRSIM_PTZ_CALL> PtzCalls(const SimDevice& d) {
    const int total = TRSIM_PtzCalls(d.address, d.port, nullptr, 0);
    std::vector<TRSIM_PTZ_CALL> calls(total > 0 ? static_cast<size_t>(total) : 0);
    if (total > 0) TRSIM_PtzCalls(d.address, d.port, calls.data(), total);
    return calls;
}

struct MethodAnswer {
    uint32_t result;
    uint32_t length;  // the size word afterwards
    std::string text;
};

inline MethodAnswer CallMethod(VexioDevice dev, const std::string& request, uint32_t size = 4096) {
    std::vector<char> buffer(size + 1, '\x5A');
    uint32_t length = size;
    const uint32_t result =
        api().TransMethod(dev, request.c_str(), static_cast<uint32_t>(request.size()), buffer.data(), &length);
    std::string text;
    if (result == 0) text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return MethodAnswer{result, length, text};
}

class PtzLibrary : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(PtzFleetJson().c_str()), 0);
    }

    static void Position(const SimDevice& d, int* pan, int* tilt, int* zoom, int channel = 0) {
        ASSERT_EQ(TRSIM_PtzPosition(d.address, d.port, channel, pan, tilt, zoom), 0);
    }
};

}  // namespace hosttest

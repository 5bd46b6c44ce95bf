// Shared pieces of the event tests through the host's door: a host event
// callback that records every call, and a fixture with two more simulated
// devices (an older one that takes the first listen call, and a 20-channel
// recorder).
#pragma once

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host_support.h"

namespace hosttest {

struct HostEvent {
    VexioDevice dev;
    uint32_t code;
    int32_t channel;
    uint32_t type;
    std::string text;
    void* reserved;
    void* user;
    VexioEventRecord record;  // a copy: the plugin's record lives only during the call
};

// The host's event callback; the user value is the recorder.
class EventRecorder {
public:
    static void Callback(VexioDevice dev, uint32_t code, int32_t channel, void* record, void* reserved, void* user) {
        auto* self = static_cast<EventRecorder*>(user);
        HostEvent e{dev, code, channel, 0, "", reserved, user, VexioEventRecord()};
        std::memcpy(&e.record, record, sizeof(e.record));
        e.type = e.record.dwEventType;
        e.text.assign(e.record.szEventText, strnlen(e.record.szEventText, sizeof(e.record.szEventText)));
        std::function<void(const HostEvent&)> hook;
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_events.push_back(e);
            hook = self->m_hook;
        }
        if (hook) hook(e);
    }

    std::vector<HostEvent> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    // Runs inside the callback after the event was recorded.
    void SetHook(std::function<void(const HostEvent&)> hook) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hook = std::move(hook);
    }

private:
    std::mutex m_mutex;
    std::vector<HostEvent> m_events;
    std::function<void(const HostEvent&)> m_hook;
};

// Devices of the event tests, added to the fixture's fleet.
constexpr SimDevice kOlderCamera = {"127.0.0.21", 39000, "CAM-V4", 3, 2, 2, 0, 7};
constexpr SimDevice kRecorder20 = {"127.0.0.22", 39000, "NVR-20", 20, 3, 2, 4, 3};
constexpr const char* kOlderCameraModel = "TR-IPC-V4";
// 63 characters: the longest model text the device sends.
constexpr const char* kRecorder20Model = "TR-NVR-20-CHANNEL-RECORDER-WITH-A-MODEL-NAME-OF-63-CHARACTERS-X";

inline std::string EventsFleetJson(int recorderAlarmOutputs = kRecorder20.alarmOutputs) {
    auto device = [](const SimDevice& d, const char* model, int version, int outputs) {
        return std::string(R"({"address": ")") + d.address + R"(", "port": )" + std::to_string(d.port) +
               R"(, "users": [{"name": ")" + kUser + R"(", "password": ")" + kPassword + R"("}], "serial": ")" +
               d.serial + R"(", "channels": )" + std::to_string(d.channels) +
               R"(, "alarmInputs": )" + std::to_string(d.alarmInputs) + R"(, "alarmOutputs": )" +
               std::to_string(outputs) + R"(, "disks": )" + std::to_string(d.disks) + R"(, "deviceType": )" +
               std::to_string(d.deviceType) + R"(, "model": ")" + model + R"(", "softwareVersion": )" +
               std::to_string(version) + "}";
    };
    return R"({"devices": [)" + device(kOlderCamera, kOlderCameraModel, 4, kOlderCamera.alarmOutputs) + "," +
           device(kRecorder20, kRecorder20Model, 5, recorderAlarmOutputs) + "]}";
}

class EventsLibrary : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(EventsFleetJson().c_str()), 0);
    }

    // A logged-in device object subscribed to its events.
    VexioDevice Subscribed(const SimDevice& d) {
        VexioDevice dev = LoggedIn(d);
        EXPECT_EQ(api().SetEventCallBack(dev, &EventRecorder::Callback, &events), 0u) << d.address;
        return dev;
    }

    // Read command 35: the online word, or ~0 when the read failed.
    static uint32_t ConnStatus(VexioDevice dev) {
        uint32_t online = 0xA5A5A5A5u;
        return api().GetConfigParam(dev, VEXIO_GET_CONN_STATUS, &online, sizeof(online), nullptr) == 0 ? online : ~0u;
    }

    static void Push(const SimDevice& d, unsigned int command, const std::vector<uint8_t>& bytes,
                     int expectedLogins = 1) {
        EXPECT_EQ(TRSIM_PushAlarm(d.address, d.port, command, bytes.data(), static_cast<unsigned>(bytes.size())),
                  expectedLogins);
        ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    }

    EventRecorder events;
};

}  // namespace hosttest

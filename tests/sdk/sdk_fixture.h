// Shared fixture of the SDK tests: a small fleet, an initialised SDK and a
// record of every disconnect callback.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/sdk_block.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace sdk_test {

// A zeroed SDK structure with its size words, as every call takes it.
template <typename T>
T Sized() {
    return vexio::SdkBlock<T>();
}

// Gives SDK tests a known fleet and a record of lost logins. SdkTest resets the simulator, adds
// the fleet and then initialises the SDK with a callback that writes into its DisconnectRecorder;
// the login helpers supply the matching credentials. The constants repeat values from the fleet
// document, so both must be changed together.
constexpr const char* kRecorder = "127.0.0.1";
constexpr const char* kCamera = "127.0.0.2";  // takes only the second login method
constexpr unsigned short kPort = 39000;
constexpr const char* kAdminPassword = "rec-Adm1n";
constexpr const char* kViewerPassword = "rec-V1ew";
constexpr const char* kCameraPassword = "cam-Adm1n";
// Exactly 48 bytes: fills the serial field without a terminating NUL.
constexpr const char* kCameraSerial = "CAM-00000000000000000000000000000000000000000048";

inline const char* Fleet() {
    return R"({"devices": [
      {"address": "127.0.0.1", "port": 39000, "serial": "REC-0001", "channels": 8, "alarmInputs": 4,
       "alarmOutputs": 2, "disks": 2, "deviceType": 3, "model": "NVR-8", "softwareVersion": 5,
       "channelNames": ["Entr\u00e9e", "Yard"],
       "users": [{"name": "admin", "password": "rec-Adm1n"}, {"name": "viewer", "password": "rec-V1ew"}]},
      {"address": "127.0.0.1", "port": 39001, "serial": "REC-0002",
       "users": [{"name": "admin", "password": "rec-Adm1n"}]},
      {"address": "127.0.0.2", "port": 39000, "serial": "CAM-00000000000000000000000000000000000000000048",
       "channels": 1, "alarmInputs": 1, "alarmOutputs": 1, "deviceType": 7, "softwareVersion": 4,
       "secondLoginOnly": true, "users": [{"name": "admin", "password": "cam-Adm1n"}]}
    ]})";
}

struct DisconnectReport {
    TR_HANDLE handle;
    std::string address;
    int port;
    void* user;
    std::thread::id thread;
};

class DisconnectRecorder {
public:
    // Static, because the SDK takes a plain function; the user pointer leads back to the recorder.
    // The lock allows calls from another thread than the test's.
    static void TR_CALL Callback(TR_HANDLE handle, const char* address, int port, void* user) {
        auto* self = static_cast<DisconnectRecorder*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_reports.push_back({handle, address, port, user, std::this_thread::get_id()});
    }

    // Returns a copy taken under the lock, so the caller can read it while further reports arrive.
    std::vector<DisconnectReport> Reports() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }

private:
    std::mutex m_mutex;
    std::vector<DisconnectReport> m_reports;
};

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TRSIM_Reset(), 0);
        ASSERT_EQ(TRSIM_AddDevices(Fleet()), 0);
        ASSERT_EQ(TR_Init(&DisconnectRecorder::Callback, &disconnects), 1);
    }

    // Cleans up the SDK while the recorder it points to still exists.
    void TearDown() override {
        TR_Cleanup();
        TRSIM_Reset();
    }

    static TR_HANDLE LoginRecorder(const char* user = "admin", const char* password = kAdminPassword) {
        return TR_Login(kRecorder, kPort, user, password, nullptr, nullptr);
    }

    // Uses TR_LoginEx, since this device refuses TR_Login.
    static TR_HANDLE LoginCamera() {
        return TR_LoginEx(kCamera, kPort, "admin", kCameraPassword, 0, nullptr, nullptr, nullptr);
    }

    DisconnectRecorder disconnects;
};

}  // namespace sdk_test

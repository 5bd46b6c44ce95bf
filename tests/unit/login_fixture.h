// Shared fixture of the login tests: simulated devices, the manual test
// clock, a log capture that can hold a thread at a chosen
// line, and a check that no captured line carries a password.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "frame/error.h"
#include "frame/log.h"
#include "frame/platform.h"
#include "login/handle_mgr.h"
#include "login/login_status.h"
#include "test_clock.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace login_test {

// Every password the login tests use; none may appear in a log line.
constexpr const char* kAdminPassword = "Adm1n-Secret";
constexpr const char* kViewerPassword = "V1ewer-Secret";
constexpr const char* kCameraPassword = "Cam-Secret-9";
constexpr const char* kWrongPasswords[] = {"Wr0ng-Pass-1", "Wr0ng-Pass-2", "Wr0ng-Pass-3", "Wr0ng-Pass-4"};

constexpr const char* kRecorderAddress = "127.0.0.1";
constexpr const char* kCameraAddress = "127.0.0.2";  // takes only the second login method
constexpr const char* kIPv6Address = "fe80::5";
constexpr uint32_t kPort = 39000;

inline const char* FleetJson() {
    return R"({"devices": [
      {"address": "127.0.0.1", "port": 39000, "serial": "REC-0001", "channels": 8, "alarmInputs": 4,
       "alarmOutputs": 2, "disks": 2, "deviceType": 3,
       "users": [{"name": "admin", "password": "Adm1n-Secret"}, {"name": "viewer", "password": "V1ewer-Secret"}]},
      {"address": "127.0.0.2", "port": 39000, "serial": "CAM-SERIAL-0002-ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
       "channels": 1, "alarmInputs": 3, "alarmOutputs": 1, "disks": 0, "deviceType": 7, "secondLoginOnly": true,
       "users": [{"name": "admin", "password": "Cam-Secret-9"}]},
      {"address": "fe80::5", "port": 39000, "serial": "REC-V6", "channels": 16,
       "users": [{"name": "admin", "password": "Adm1n-Secret"}]}
    ]})";
}

struct LogLine {
    uint32_t level;
    std::string text;
};

// Captures every log line; optionally holds the first thread that writes a
// line containing `holdAt` until Release() is called.
class LogCapture {
public:
    static LogCapture*& Current() {
        static LogCapture* current = nullptr;
        return current;
    }

    static int Callback(uint32_t level, const char* module, const char* line) {
        LogCapture* self = Current();
        if (self != nullptr) self->Add(level, module, line);
        return 0;
    }

    void Add(uint32_t level, const char* module, const char* line) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_lines.push_back({level, line});
        if (std::string(module) != "TNQ") m_badModule = true;
        if (!m_holdAt.empty() && !m_held && m_lines.back().text.find(m_holdAt) != std::string::npos) {
            m_held = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_released; });
        }
    }

    void HoldAt(const std::string& fragment) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdAt = fragment;
        m_held = false;
        m_released = false;
    }
    // Wait until a thread is held (a hang guard only, never a timing check).
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(30), [this] { return m_held; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cv.notify_all();
    }

    std::vector<LogLine> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Lines that contain the fragment.
    std::vector<LogLine> Find(const std::string& fragment) {
        std::vector<LogLine> found;
        for (const LogLine& line : Lines()) {
            if (line.text.find(fragment) != std::string::npos) found.push_back(line);
        }
        return found;
    }
    size_t Count(const std::string& fragment) { return Find(fragment).size(); }
    bool BadModule() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_badModule;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<LogLine> m_lines;
    std::string m_holdAt;
    bool m_held = false;
    bool m_released = false;
    bool m_badModule = false;
};

inline void NoDisconnect(TR_HANDLE, const char*, int, void*) {}

inline vexio::trInfo Key(const char* address, const char* user, const char* password, int32_t streamType = 0,
                         uint32_t port = kPort) {
    vexio::trInfo key;
    key.address = address;
    key.port = port;
    key.userName = user;
    key.password = password;
    key.streamType = streamType;
    return key;
}

// The calling thread's last error code; 0 when none was recorded.
inline uint32_t LastErrorCode() {
    uint32_t code = 0;
    char text[256] = {};
    vexio::CDeviceObjectTRError::Instance()->GetLastErrorInfo(&code, text, sizeof(text));
    return code;
}

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture::Current() = &log;
        vexio::SetLogCallback(&LogCapture::Callback);
        clock.now = 1000000;
        clock.Install();
        ASSERT_NE(TR_Init(&NoDisconnect, nullptr), 0);
        ASSERT_EQ(TRSIM_Reset(), 0);
        ASSERT_EQ(TRSIM_AddDevices(FleetJson()), 0);
        vexio::CLoginStatus::Instance()->ResetForTest();
        vexio::CTRHandleMgr::Destroy();
        // Every thread records some last error first, so a stale value of an
        // earlier test cannot pass for the expected one.
        vexio::SetLastError(1);
    }

    void TearDown() override {
        vexio::CTRHandleMgr::Destroy();
        vexio::CLoginStatus::Instance()->ResetForTest();
        TRSIM_Reset();
        clock.Remove();
        vexio::SetLogCallback(nullptr);
        LogCapture::Current() = nullptr;
        EXPECT_FALSE(log.BadModule());
        std::vector<std::string> passwords = {kAdminPassword, kViewerPassword, kCameraPassword};
        for (const char* wrong : kWrongPasswords) passwords.push_back(wrong);
        for (const LogLine& line : log.Lines()) {
            for (const std::string& password : passwords) {
                EXPECT_EQ(line.text.find(password), std::string::npos) << "password logged: " << line.text;
            }
        }
    }

    static vexio::CTRHandleMgr* Registry() { return vexio::CTRHandleMgr::Instance(); }
    static vexio::CLoginStatus* Limiter() { return vexio::CLoginStatus::Instance(); }

    LogCapture log;
    vexio_test::ManualClock clock;
};

}  // namespace login_test

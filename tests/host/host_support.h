// Shared pieces of the host-door tests: the log callback that records every
// line, last-error reading, SDK call counts and a fixture with the library
// started and a few simulated devices.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/module.h"
#include "trsim.h"

namespace hosttest {

inline const Api& api() {
    static const Api instance;
    return instance;
}

struct LogLine {
    uint32_t level;
    std::string module;
    std::string text;
};

// Records every line the plugin logs, from any thread.
class LogCapture {
public:
    static LogCapture& Get() {
        static LogCapture capture;
        return capture;
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

    std::vector<LogLine> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    // Index of the first line at or after `from` containing needle, or -1.
    int Find(const std::string& needle, int from = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        return FindLocked(needle, from);
    }

    int Count(const std::string& needle) {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const LogLine& l : lines_) n += l.text.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }

    // Waits until a line containing needle arrived (lines come from plugin
    // and SDK threads too). The bound only keeps a broken build from hanging.
    bool WaitFor(const std::string& needle, int count = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] {
            int n = 0;
            for (const LogLine& l : lines_) n += l.text.find(needle) != std::string::npos ? 1 : 0;
            return n >= count;
        });
    }

    static int Callback(uint32_t level, const char* module, const char* line) {
        LogCapture& self = Get();
        {
            std::lock_guard<std::mutex> lock(self.mutex_);
            self.lines_.push_back(LogLine{level, module != nullptr ? module : "", line != nullptr ? line : ""});
        }
        self.cv_.notify_all();
        return 0;
    }

private:
    LogCapture() { api().SetLogCB(&LogCapture::Callback); }

    int FindLocked(const std::string& needle, int from) {
        for (size_t i = static_cast<size_t>(from < 0 ? 0 : from); i < lines_.size(); ++i) {
            if (lines_[i].text.find(needle) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<LogLine> lines_;
};

inline LogCapture& Log() {
    return LogCapture::Get();
}

// ---- last error of the calling thread ----------------------------------------------

constexpr uint32_t kUntouched = 0xDEADBEEFu;

struct LastError {
    uint32_t code;
    std::string text;
};

inline LastError ReadLastError() {
    uint32_t code = kUntouched;
    char text[512];
    std::memset(text, 0, sizeof(text));
    api().GetLastErrorEx(&code, text, static_cast<int32_t>(sizeof(text) - 1));
    return LastError{code, text};
}

inline std::string StoredText(int32_t code, const std::string& desc) {
    return "name:vexioplugin,code:" + std::to_string(code) + ",desc:" + (desc.empty() ? "toriasdk err" : desc);
}

// Puts a known entry in the calling thread's last error (code 0x81900017
// from a refused physical id), so a call that records nothing is seen.
constexpr uint32_t kPrimedCode = 0x81900017u;
inline void PrimeLastError() {
    api().SetChannelName(nullptr, "no-channel", nullptr);
}

// ---- SDK call counts ------------------------------------------------------------------

// Every operation the SDK header declares.
inline std::vector<std::string> SdkOperations() {
    std::ifstream in(std::string(VEXIO_SOURCE_DIR) + "/sdk/include/trnetsdk.h");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<std::string> names;
    const std::regex decl(R"(TR_CALL\s+(TR_[A-Za-z0-9_]+)\s*\()");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), decl); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1].str());
    }
    return names;
}

inline std::map<std::string, int> SdkCallCounts() {
    std::map<std::string, int> counts;
    for (const std::string& name : SdkOperations()) counts[name] = TRSIM_CallCount(name.c_str());
    return counts;
}

// ---- simulated devices --------------------------------------------------------------------

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "sim-only-Pw1";

struct SimDevice {
    const char* address;
    int port;
    const char* serial;
    int channels;
    int alarmInputs;
    int alarmOutputs;
    int disks;
    int deviceType;
};

// The serial of the first device fills all 48 bytes of its field.
inline const SimDevice kDevices[] = {
    {"127.0.0.11", 39000, "SN-FULL-WIDTH-0123456789ABCDEFGHIJKLMNOPQRSTUVWX", 16, 4, 2, 3, 7},
    {"127.0.0.12", 39000, "NVR-0002", 8, 1, 1, 1, 2},
    {"127.0.0.13", 39001, "IPC-0003", 1, 0, 0, 0, 1},
    {"127.0.0.14", 39000, "IPC-0004", 1, 0, 0, 0, 1},  // refused-login cases only
};
constexpr size_t kDeviceCount = sizeof(kDevices) / sizeof(kDevices[0]);

inline std::string FleetJson() {
    std::string json = R"({"devices": [)";
    for (size_t i = 0; i < kDeviceCount; ++i) {
        const SimDevice& d = kDevices[i];
        if (i != 0) json += ",";
        json += std::string(R"({"address": ")") + d.address + R"(", "port": )" + std::to_string(d.port) +
                R"(, "users": [{"name": ")" + kUser + R"(", "password": ")" + kPassword + R"("}], "serial": ")" +
                d.serial + R"(", "channels": )" + std::to_string(d.channels) +
                R"(, "alarmInputs": )" + std::to_string(d.alarmInputs) +
                R"(, "alarmOutputs": )" + std::to_string(d.alarmOutputs) + R"(, "disks": )" +
                std::to_string(d.disks) + R"(, "deviceType": )" + std::to_string(d.deviceType) + "}";
    }
    return json + "]}";
}

inline VexioDevLoginPara LoginRecord(const SimDevice& d, const char* password = kPassword) {
    VexioDevLoginPara login;
    std::memset(&login, 0, sizeof(login));
    std::snprintf(login.szDevIp, sizeof(login.szDevIp), "%s", d.address);
    login.nPort = static_cast<uint16_t>(d.port);
    std::snprintf(login.szUserName, sizeof(login.szUserName), "%s", kUser);
    std::snprintf(login.szPassword, sizeof(login.szPassword), "%s", password);
    return login;
}

// The handle that the login line of the most recent successful OpenDevice
// to this address reports; 0 when there is none.
inline int64_t LoggedLoginHandle(const SimDevice& d) {
    const std::regex re(std::string(R"(\[ip=)") + d.address + ",port=" + std::to_string(d.port) +
                        R"(,handle=(-?\d+)\]VexioPlugin: Login succ!)");
    int64_t handle = 0;
    for (const LogLine& l : Log().Lines()) {
        std::smatch m;
        if (std::regex_search(l.text, m, re)) handle = std::stoll(m[1].str());
    }
    return handle;
}

// The library started with DeviceObject_Init over a fresh simulated fleet;
// device objects created through Create() are destroyed afterwards.
class StartedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        Log();  // install the log callback before anything runs
        ASSERT_EQ(TRSIM_Reset(), 0);
        ASSERT_EQ(TRSIM_AddDevices(FleetJson().c_str()), 0);
        ASSERT_EQ(api().Init(nullptr), 0u);
        Log().Clear();
    }

    void TearDown() override {
        for (VexioDevice dev : devices_) {
            api().CloseDevice(dev);
            api().DestroyInstance(dev);
        }
        devices_.clear();
        api().Fini();
    }

    VexioDevice Create() {
        VexioDevice dev = api().CreateInstance();
        EXPECT_NE(dev, nullptr);
        devices_.push_back(dev);
        return dev;
    }

    VexioDevice LoggedIn(const SimDevice& d) {
        VexioDevice dev = Create();
        const VexioDevLoginPara login = LoginRecord(d);
        EXPECT_EQ(api().OpenDevice(dev, &login), 0u) << d.address;
        return dev;
    }

    std::vector<VexioDevice> devices_;
};

}  // namespace hosttest

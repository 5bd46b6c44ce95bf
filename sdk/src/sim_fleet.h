// The simulated devices behind the SDK: the fleet, its devices and users,
// and the logins the devices hold.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "link.h"

namespace trsdk {
namespace sim {

struct SimUser {
    std::string name;
    std::string password;
};

struct SimDevice {
    std::string address;
    uint16_t port = 0;
    std::vector<SimUser> users;
    bool secondLoginOnly = false;  // only the second login method succeeds
    DeviceFacts facts;
};

// Parse a fleet document {"devices": [ ... ]}. On failure returns false,
// leaves *devices alone and says why in *reason.
bool ParseFleetDocument(const std::string& text, std::vector<SimDevice>* devices, std::string* reason);

// The process-wide fleet. Thread-safe; never destroyed, so that SDK threads
// still running at process exit find it intact.
class Fleet {
public:
    static Fleet& Instance();

    // Forget every device and every login, without reports.
    void Reset();
    // Add devices; one with the address and port of a known device replaces
    // it. Logins held on a replaced device stay valid.
    void Add(const std::vector<SimDevice>& devices);
    // Drop every login on the device at address:port and report them through
    // the link events. Returns how many were dropped.
    int Disconnect(const std::string& address, int port);

    void SetEvents(LinkEvents* events);
    LoginReply Login(const LoginRequest& request);
    uint32_t Logout(uint64_t session);
    uint32_t Reboot(uint64_t session);

private:
    Fleet() = default;

    using DeviceKey = std::pair<std::string, uint16_t>;
    struct Session {
        DeviceKey device;
        std::string user;
    };

    std::mutex m_mutex;  // guards everything below
    std::map<DeviceKey, SimDevice> m_devices;
    std::map<uint64_t, Session> m_sessions;
    LinkEvents* m_events = nullptr;
};

}  // namespace sim
}  // namespace trsdk

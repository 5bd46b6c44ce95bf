// The simulated fleet: devices, users and the logins they hold.
#include "sim_fleet.h"

#include <algorithm>

#include "trnetsdk.h"

namespace trsdk {
namespace sim {

Fleet& Fleet::Instance() {
    static Fleet* fleet = new Fleet();
    return *fleet;
}

void Fleet::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.clear();
    m_sessions.clear();
    m_listening.clear();
    m_scenarioWake.notify_all();
}

void Fleet::SetListening(uint64_t session, const DeviceKey& device, bool listening) {
    Listening& entry = m_listening[device];
    auto sessions = entry ? std::make_shared<std::vector<uint64_t>>(*entry) : std::make_shared<std::vector<uint64_t>>();
    const auto at = std::lower_bound(sessions->begin(), sessions->end(), session);
    const bool listed = at != sessions->end() && *at == session;
    if (listening && !listed) sessions->insert(at, session);
    if (!listening && listed) sessions->erase(at);
    if (sessions->empty()) {
        m_listening.erase(device);
    } else {
        entry = std::move(sessions);
    }
}

Fleet::Sessions::iterator Fleet::EraseSession(Sessions::iterator session) {
    if (session->second.listens > 0) SetListening(session->first, session->second.device, false);
    return m_sessions.erase(session);
}

void Fleet::Add(const std::vector<SimDevice>& devices) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SimDevice& device : devices) {
        m_devices[DeviceKey(device.address, device.port)] = device;
    }
    ArmScenarios();
}

int Fleet::Disconnect(const std::string& address, int port) {
    std::vector<DroppedSession> dropped;
    LinkEvents* events = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (it->second.device.first == address && it->second.device.second == port) {
                dropped.push_back(DroppedSession{it->first, address, port});
                it = EraseSession(it);
            } else {
                ++it;
            }
        }
        events = m_events;
    }
    // Reported without the fleet's lock: the client takes its own lock here
    // and may call back into the fleet.
    if (events != nullptr && !dropped.empty()) events->OnSessionsDropped(dropped);
    return static_cast<int>(dropped.size());
}

void Fleet::SetEvents(LinkEvents* events) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events = events;
}

size_t Fleet::SessionCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.size();
}

LoginReply Fleet::Login(const LoginRequest& request) {
    LoginReply reply;
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceKey key(request.address, request.port);
    const auto device = m_devices.find(key);
    if (device == m_devices.end()) {
        reply.error = TR_ERR_CONNECT;
        return reply;
    }
    if (SwitchedOff(device->second)) {
        reply.error = TR_ERR_CONNECT;
        return reply;
    }
    if (device->second.secondLoginOnly && request.method == LoginMethod::First) {
        // The device does not speak the first method at all; it never gets
        // as far as the credentials.
        reply.error = TR_ERR_NOT_SUPPORTED;
        reply.secondMethodOnly = true;
        return reply;
    }
    const SimUser* user = nullptr;
    for (const SimUser& candidate : device->second.users) {
        if (candidate.name == request.user) {
            user = &candidate;
            break;
        }
    }
    if (user == nullptr) {
        reply.error = TR_ERR_USER;
        return reply;
    }
    if (user->password != request.password) {
        reply.error = TR_ERR_PASSWORD;
        return reply;
    }
    if (request.session == 0 || m_sessions.count(request.session) != 0) {
        reply.error = TR_ERR_PARAM;
        return reply;
    }
    m_sessions[request.session] = Session{key, request.user};
    reply.facts = device->second.facts;
    return reply;
}

uint32_t Fleet::Logout(uint64_t session) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(session);
    if (it == m_sessions.end()) return TR_ERR_INVALID_HANDLE;
    EraseSession(it);
    return TR_NOERROR;
}

uint32_t Fleet::Reboot(uint64_t session) {
    // The device accepts the request; the login stays until the link drops.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.count(session) != 0 ? TR_NOERROR : TR_ERR_INVALID_HANDLE;
}

}  // namespace sim
}  // namespace trsdk

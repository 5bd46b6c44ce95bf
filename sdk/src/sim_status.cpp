// The fleet-wide side of the status area: devices that change their
// address, and requests that every device answers.
#include "net_link.h"
#include "sim_config.h"
#include "sim_fleet.h"
#include "sim_ops.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace trsdk {
namespace sim {

// Re-keys a device under the same port and ends the sessions it had at the old address. An unknown
// device, an empty new address or one already taken on that port gives -1, with nothing changed;
// this includes a move to the address the device already has.
int Fleet::Move(const std::string& address, int port, const std::string& newAddress) {
    std::vector<DroppedSession> dropped;
    LinkEvents* events = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const DeviceKey from(address, static_cast<uint16_t>(port));
        const DeviceKey to(newAddress, static_cast<uint16_t>(port));
        const auto it = m_devices.find(from);
        if (it == m_devices.end() || newAddress.empty() || m_devices.count(to) != 0) return -1;
        // The device is moved out before the erase, which destroys the map entry that `it` refers
        // to.
        SimDevice device = std::move(it->second);
        m_devices.erase(it);
        // The model keeps what it was built with at the old address (its
        // gateway, its MAC address); only the address changes.
        Json::Value& model = DeviceModel(device);
        device.address = newAddress;
        Json::Value* configured = MutableModelValue(&model, "device.Net.Ethernet.Address");
        if (configured != nullptr) *configured = newAddress;
        m_devices.emplace(to, std::move(device));
        for (auto session = m_sessions.begin(); session != m_sessions.end();) {
            if (session->second.device == from) {
                // The session id and the old address are noted before EraseSession, whose result
                // carries the loop on; advancing as well would skip a session.
                dropped.push_back(DroppedSession{session->first, address, port});
                session = EraseSession(session);
            } else {
                ++session;
            }
        }
        events = m_events;
    }
    // Reported without the fleet's lock, as every disconnect is.
    if (events != nullptr && !dropped.empty()) events->OnSessionsDropped(dropped);
    return 0;
}

// Runs one request against every device in the fleet under one lock and gives one reply for each.
// An operation without a handler gives an empty list.
std::vector<LinkReply> Fleet::Broadcast(const LinkRequest& request) {
    std::vector<LinkReply> replies;
    std::vector<std::function<void()>> after;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const OpHandler handler = FindOperation(request.operation, request.type);
        if (handler == nullptr) return replies;
        for (auto& entry : m_devices) {
            LinkReply reply;
            OpContext context{*this, entry.second, request, reply, nullptr, {}};
            reply.error = handler(context);
            // A device that fails still has its place in the list, with its error and no
            // half-written payload.
            if (reply.error != TR_NOERROR) reply.payload.clear();
            for (auto& work : context.after) after.push_back(std::move(work));
            replies.push_back(std::move(reply));
        }
    }
    // Work that the handlers put off runs once the lock is released, so it may call back into the
    // fleet without blocking on m_mutex.
    for (const auto& work : after) work();
    return replies;
}

}  // namespace sim
}  // namespace trsdk

TR_API int TR_CALL TRSIM_MoveDevice(const char* address, int port, const char* newAddress) {
    // The range is checked while the port is still an int, because the cast to uint16_t would turn
    // 65536 into 0.
    if (address == nullptr || newAddress == nullptr || port <= 0 || port > 65535) return -1;
    trsdk::LinkRequest forward;
    forward.operation = "TRSIM_MoveDevice";
    forward.address = address;
    forward.port = static_cast<uint16_t>(port);
    forward.name = newAddress;
    trsdk::LinkReply reply;
    // When the call is forwarded, the reply decides the result and the local fleet is not touched;
    // otherwise the move happens in this process.
    if (trsdk::net::ForwardControl(forward, &reply)) return reply.error == TR_NOERROR ? reply.detail : -1;
    return trsdk::sim::Fleet::Instance().Move(address, port, newAddress);
}

// Generic requests on the device side: find the login or the device, apply a
// test's fixed answer, run the operation's handler.
#include "sim_ops.h"

#include <cstring>

#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// The control requests that every device answers.
uint32_t SetQueryAnswer(OpContext& context) {
    const LinkRequest& request = context.request;
    // The key is the operation to be answered, taken from request.name, not the control request's
    // own operation. Fleet::Request looks it up with the operation and type of later requests.
    const auto key = std::make_pair(request.name, request.type);
    // An empty payload removes the fixed answer, and the device's own handler answers again.
    if (request.payload.empty()) {
        context.device.answers.erase(key);
    } else {
        context.device.answers[key] = request.payload;
    }
    return TR_NOERROR;
}

const OpRow kControlRows[] = {
    {"TRSIM_SetQueryAnswer", kAnyType, &SetQueryAnswer},
};

// The areas: one line each.
const std::vector<OpTable>& Areas() {
    // Built on first use and never deleted, so the list stays usable until the process ends. When
    // several rows fit equally well, the earlier table wins.
    static const std::vector<OpTable>* areas = new std::vector<OpTable>{
        MakeOpTable(kControlRows),
        ConfigOperations(),
        QueryOperations(),
        StatusOperations(),
        PtzOperations(),
        NetOperations(),
    };
    return *areas;
}

}  // namespace

OpHandler FindOperation(const std::string& operation, int32_t type) {
    OpHandler any = nullptr;
    for (const OpTable& table : Areas()) {
        for (size_t i = 0; i < table.count; ++i) {
            const OpRow& row = table.rows[i];
            if (operation != row.operation) continue;
            if (row.type == type) return row.handler;
            // Only remembered, because a later row or table may still hold the exact type.
            if (row.type == kAnyType && any == nullptr) any = row.handler;
        }
    }
    return any;
}

// Finds the device through the session or, when that is 0, through address and port; user then
// stays null. Lookup and handler run under the lock, the deferred work after it.
LinkReply Fleet::Request(const LinkRequest& request) {
    LinkReply reply;
    std::vector<std::function<void()>> after;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SimDevice* device = nullptr;
        const std::string* user = nullptr;
        if (request.session != 0) {
            const auto session = m_sessions.find(request.session);
            if (session == m_sessions.end()) {
                reply.error = TR_ERR_INVALID_HANDLE;
                return reply;
            }
            const auto it = m_devices.find(session->second.device);
            if (it == m_devices.end()) {
                reply.error = TR_ERR_INVALID_HANDLE;
                return reply;
            }
            device = &it->second;
            user = &session->second.user;
            // A test's fixed answer replaces the device's own.
            const auto answer = device->answers.find(std::make_pair(request.operation, request.type));
            // Checked before the handler lookup, so a fixed answer also works for an operation
            // that has no handler.
            if (answer != device->answers.end()) {
                reply.payload = answer->second;
                return reply;
            }
        } else {
            const auto it = m_devices.find(DeviceKey(request.address, request.port));
            if (it == m_devices.end()) {
                reply.error = TR_ERR_CONNECT;
                return reply;
            }
            device = &it->second;
        }
        const OpHandler handler = FindOperation(request.operation, request.type);
        if (handler == nullptr) {
            reply.error = TR_ERR_NOT_SUPPORTED;
            return reply;
        }
        OpContext context{*this, *device, request, reply, user, {}};
        reply.error = handler(context);
        // A handler may fail after writing part of its answer; the client then gets the error
        // without data.
        if (reply.error != TR_NOERROR) reply.payload.clear();
        // The context ends with this block, so its work moves to the outer list, which outlives
        // the lock.
        after.swap(context.after);
    }
    // The lock is free here, so the work may call the fleet, as the disconnect after a shutdown
    // does. It finishes before the reply is returned.
    for (const auto& work : after) work();
    return reply;
}

}  // namespace sim
}  // namespace trsdk

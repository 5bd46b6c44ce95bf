// The device side of the generic requests: each operation the simulated
// devices answer is a row of a table (operation name, type, handler). Areas
// keep their rows in their own files; sim_ops.cpp lists the areas.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link.h"

namespace trsdk {
namespace sim {

struct SimDevice;
class Fleet;

// What a handler works with. The fleet's lock is held while it runs, so it
// may read and change the device freely but must not call back into the
// fleet or the link; work that must run without the lock (reports to the
// client, such as dropped logins) goes into `after`.
struct OpContext {
    Fleet& fleet;
    SimDevice& device;
    const LinkRequest& request;
    LinkReply& reply;
    const std::string* user;  // the login's user name; null for control requests
    std::vector<std::function<void()>> after;
};

// Returns 0 or the SDK error number (stored into the reply's error).
using OpHandler = uint32_t (*)(OpContext& context);

// The type a row answers: one value, or every type.
constexpr int32_t kAnyType = INT32_MIN;

struct OpRow {
    const char* operation;  // "TR_GetDevConfig", "TRSIM_GetDevConfig", ...
    int32_t type;           // or kAnyType
    OpHandler handler;
};

struct OpTable {
    const OpRow* rows;
    size_t count;
};

template <size_t N>
constexpr OpTable MakeOpTable(const OpRow (&rows)[N]) {
    return OpTable{rows, N};
}

// The areas' tables (each defined beside the area's device code).
OpTable ConfigOperations();
OpTable QueryOperations();
OpTable StatusOperations();
OpTable PtzOperations();  // sim_ptz_ops.cpp
OpTable NetOperations();  // accounts, clock, device control (sim_net_ops.cpp)

// The handler of operation and type: an exact row first, then the
// operation's kAnyType row; null when the devices do not know it.
OpHandler FindOperation(const std::string& operation, int32_t type);

// Write a fixed-size answer into the reply.
template <typename T>
void ReplyWith(OpContext& context, const T& answer) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&answer);
    context.reply.payload.assign(bytes, bytes + sizeof(T));
}

}  // namespace sim
}  // namespace trsdk

// User accounts, the device clock and device control of the simulated
// devices. Accounts are the device's users (the ones its logins check) with
// the groups they belong to; the clock is the machine's local clock plus the
// device's own offset.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "media_time.h"
#include "sim_fleet.h"
#include "sim_ops.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Answers the account, clock and shutdown requests of a simulated device. The rows of kRows tie
// operation names to handlers, and NetOperations hands them to the operation lookup. The handlers
// read fixed-size records from the request payload, work on the device in the context and return
// an error number; the queries write their answer with ReplyWith. Both account handlers call
// EnsureAccounts first, because the code after it relies on groups being there. A shutdown only
// sets a flag and a deadline, which SwitchedOff evaluates later.
struct Right {
    uint32_t id;
    const char* name;
    const char* memo;
};
// The order here is the order of the rights in the replies. FillRights selects by id, so a new
// right with an id above 2 goes to the admin group alone.
const Right kRights[] = {
    {1, "Live", "live video"}, {2, "Playback", "recordings"}, {3, "PTZ", "camera control"},
    {4, "Config", "configuration"}, {5, "Account", "users and groups"},
};
// Rights depend on this id and not on the group's name, so a renamed admin group keeps them all.
constexpr uint32_t kAdminGroup = 1;
constexpr uint32_t kUserGroup = 2;

// Every device starts with the groups "admin" (its first user) and "user"
// (the others).
void EnsureAccounts(SimDevice& device) {
    // Runs before each account request, so it must not undo earlier changes: the two groups are
    // added only while the list is empty.
    if (device.groups.empty()) {
        device.groups.push_back(SimGroup{kAdminGroup, "admin"});
        device.groups.push_back(SimGroup{kUserGroup, "user"});
    }
    for (size_t i = 0; i < device.users.size(); ++i) {
        // Group 0 means not yet assigned. When the first user is deleted, the second moves to
        // index 0 but keeps group 2, since its group is no longer 0.
        if (device.users[i].group == 0) device.users[i].group = i == 0 ? kAdminGroup : kUserGroup;
    }
}

// A fixed-width text field: up to its first NUL, never past its width.
template <size_t N>
std::string Field(const char (&field)[N]) {
    // A field filled to its last byte has no NUL; strnlen then stops at N.
    return std::string(field, strnlen(field, N));
}
template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
    // Clearing first leaves zeros after a short text. A text of N bytes or more is cut to N and
    // fills the field without a NUL, which Field can still read.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// Writes the right ids to the front of the array and their number to count. Group 1 gets all five,
// 1 to 5; any other group, including ones added later, gets 1 and 2. The array needs room for
// every entry of kRights.
void FillRights(uint32_t groupId, uint32_t* count, uint32_t* rights) {
    uint32_t n = 0;
    for (const Right& right : kRights) {
        if (groupId == kAdminGroup || right.id <= 2) rights[n++] = right.id;
    }
    *count = n;
}

uint32_t QueryUserInfo(OpContext& context) {
    SimDevice& device = context.device;
    EnsureAccounts(device);
    // The parentheses value-initialise the structure. The counters below are incremented in place
    // and serve as the next free index, so they have to start at zero.
    auto info = std::unique_ptr<TR_USER_MANAGE_INFO>(new TR_USER_MANAGE_INFO());
    for (const Right& right : kRights) {
        TR_OPR_RIGHT& entry = info->rightList[info->dwRightNum++];
        entry.dwID = right.id;
        PutText(entry.name, right.name);
        PutText(entry.memo, right.memo);
    }
    for (const SimGroup& group : device.groups) {
        // The reply has a fixed number of slots; groups beyond it are left out, and the same holds
        // for users below.
        if (info->dwGroupNum >= TR_MAX_GROUPS) break;
        TR_USER_GROUP_INFO& entry = info->groupList[info->dwGroupNum++];
        entry.dwID = group.id;
        PutText(entry.name, group.name);
        FillRights(group.id, &entry.dwRightNum, entry.rights);
    }
    for (size_t i = 0; i < device.users.size() && info->dwUserNum < TR_MAX_USERS; ++i) {
        const SimUser& user = device.users[i];
        TR_USER_INFO& entry = info->userList[info->dwUserNum++];
        // The id is the user's place in the list, not a stored value: after the first user is
        // deleted, the former number 2 is reported as 1.
        entry.dwID = static_cast<uint32_t>(i + 1);
        entry.dwGroupID = user.group;
        PutText(entry.name, user.name);
        PutText(entry.passWord, user.password);
        FillRights(user.group, &entry.dwRightNum, entry.rights);
        entry.dwReusable = 1;
    }
    ReplyWith(context, *info);
    return TR_NOERROR;
}

// The pointer leads into the device's vector and is good only until a user is added or erased.
// Names must match exactly, including case.
SimUser* FindUser(SimDevice& device, const std::string& name) {
    for (SimUser& user : device.users) {
        if (user.name == name) return &user;
    }
    return nullptr;
}

SimGroup* FindGroup(SimDevice& device, const std::string& name) {
    for (SimGroup& group : device.groups) {
        if (group.name == name) return &group;
    }
    return nullptr;
}

bool KnownGroup(const SimDevice& device, uint32_t id) {
    for (const SimGroup& group : device.groups) {
        if (group.id == id) return true;
    }
    return false;
}

// For the two modify operations sub must not be null; OperateUserInfo makes sure of it. An unknown
// account or group gives TR_ERR_USER, while an empty or taken name gives TR_ERR_PARAM.
uint32_t OperateUser(SimDevice& device, int type, const TR_USER_INFO& op, const TR_USER_INFO* sub) {
    const std::string name = Field(op.name);
    switch (type) {
        case TR_USER_OP_ADD_USER: {
            if (name.empty() || FindUser(device, name) != nullptr || device.users.size() >= TR_MAX_USERS) {
                return TR_ERR_PARAM;
            }
            if (!KnownGroup(device, op.dwGroupID)) return TR_ERR_USER;
            SimUser user;
            user.name = name;
            user.password = Field(op.passWord);
            user.group = op.dwGroupID;
            device.users.push_back(user);
            return TR_NOERROR;
        }
        case TR_USER_OP_DELETE_USER: {
            const auto it = std::find_if(device.users.begin(), device.users.end(),
                                         [&](const SimUser& u) { return u.name == name; });
            if (it == device.users.end()) return TR_ERR_USER;
            device.users.erase(it);
            return TR_NOERROR;
        }
        case TR_USER_OP_MODIFY_USER: {
            // The second record names the account as it is now, the first one carries its new name
            // and group.
            SimUser* user = FindUser(device, Field(sub->name));
            if (user == nullptr || !KnownGroup(device, op.dwGroupID)) return TR_ERR_USER;
            if (name.empty()) return TR_ERR_PARAM;
            const SimUser* other = FindUser(device, name);
            // Finding the account itself is allowed, so a change of group alone can send the same
            // name in both records. The password in the record is not applied here.
            if (other != nullptr && other != user) return TR_ERR_PARAM;
            user->name = name;
            user->group = op.dwGroupID;
            return TR_NOERROR;
        }
        case TR_USER_OP_MODIFY_PSW: {
            // Both records name the account; the old one carries the
            // current password, which must be right.
            SimUser* user = FindUser(device, Field(sub->name));
            if (user == nullptr || Field(sub->name) != name) return TR_ERR_USER;
            if (user->password != Field(sub->passWord)) return TR_ERR_PASSWORD;
            user->password = Field(op.passWord);
            return TR_NOERROR;
        }
    }
    return TR_ERR_NOT_SUPPORTED;
}

uint32_t OperateGroup(SimDevice& device, int type, const TR_USER_GROUP_INFO& op, const TR_USER_GROUP_INFO* sub) {
    const std::string name = Field(op.name);
    switch (type) {
        case TR_USER_OP_ADD_GROUP: {
            if (name.empty() || FindGroup(device, name) != nullptr || device.groups.size() >= TR_MAX_GROUPS) {
                return TR_ERR_PARAM;
            }
            uint32_t id = 1;
            // One above the highest id in use: groups 1 and 2 give 3, and an empty list gives 1.
            for (const SimGroup& g : device.groups) id = std::max(id, g.id + 1);
            device.groups.push_back(SimGroup{id, name});
            return TR_NOERROR;
        }
        case TR_USER_OP_DELETE_GROUP: {
            const SimGroup* group = FindGroup(device, name);
            if (group == nullptr) return TR_ERR_USER;
            // Copied because group points into the vector: remove_if moves elements while it runs,
            // so group->id could change under the comparison.
            const uint32_t id = group->id;
            for (const SimUser& user : device.users) {
                // A group with members stays, otherwise its users would refer to an id that no
                // longer exists.
                if (user.group == id) return TR_ERR_PARAM;
            }
            device.groups.erase(std::remove_if(device.groups.begin(), device.groups.end(),
                                               [&](const SimGroup& g) { return g.id == id; }),
                                device.groups.end());
            return TR_NOERROR;
        }
        case TR_USER_OP_MODIFY_GROUP: {
            SimGroup* group = FindGroup(device, Field(sub->name));
            if (group == nullptr) return TR_ERR_USER;
            const SimGroup* other = FindGroup(device, name);
            if (name.empty() || (other != nullptr && other != group)) return TR_ERR_PARAM;
            // Only the name changes. Users refer to the group by id, so their membership and
            // rights stay as they are.
            group->name = name;
            return TR_NOERROR;
        }
    }
    return TR_ERR_NOT_SUPPORTED;
}

// The records arrive one after the other, the second for the operations
// that take one.
template <typename T>
bool Records(const std::vector<uint8_t>& payload, T* op, T* sub, bool* hasSub) {
    // Exactly one or two whole records are accepted, so the copies below never read past the
    // payload.
    if (payload.size() != sizeof(T) && payload.size() != 2 * sizeof(T)) return false;
    std::memcpy(op, payload.data(), sizeof(T));
    *hasSub = payload.size() == 2 * sizeof(T);
    if (*hasSub) std::memcpy(sub, payload.data() + sizeof(T), sizeof(T));
    return true;
}

uint32_t OperateUserInfo(OpContext& context) {
    SimDevice& device = context.device;
    EnsureAccounts(device);
    const int type = context.request.type;
    bool hasSub = false;
    // A type inside the range but without a case in OperateUser still ends in
    // TR_ERR_NOT_SUPPORTED.
    if (type >= TR_USER_OP_ADD_USER && type <= TR_USER_OP_MODIFY_PSW) {
        TR_USER_INFO op{};
        TR_USER_INFO sub{};
        if (!Records(context.request.payload, &op, &sub, &hasSub)) return TR_ERR_PARAM;
        // Adding and deleting need one record. The other operations read sub, so they are refused
        // here before a null could reach them.
        if (type != TR_USER_OP_ADD_USER && type != TR_USER_OP_DELETE_USER && !hasSub) return TR_ERR_PARAM;
        return OperateUser(device, type, op, hasSub ? &sub : nullptr);
    }
    if (type >= TR_USER_OP_ADD_GROUP && type <= TR_USER_OP_MODIFY_GROUP) {
        TR_USER_GROUP_INFO op{};
        TR_USER_GROUP_INFO sub{};
        if (!Records(context.request.payload, &op, &sub, &hasSub)) return TR_ERR_PARAM;
        if (type == TR_USER_OP_MODIFY_GROUP && !hasSub) return TR_ERR_PARAM;
        return OperateGroup(device, type, op, hasSub ? &sub : nullptr);
    }
    return TR_ERR_NOT_SUPPORTED;
}

// ---- the device clock ----
uint32_t QueryDeviceTime(OpContext& context) {
    ReplyWith(context, media_time::FromSeconds(media_time::LocalNow() + context.device.clockOffsetSeconds));
    return TR_NOERROR;
}

uint32_t SetupDeviceTime(OpContext& context) {
    const std::vector<uint8_t>& payload = context.request.payload;
    TR_TIME time{};
    if (payload.size() != sizeof(time)) return TR_ERR_PARAM;
    std::memcpy(&time, payload.data(), sizeof(time));
    int64_t seconds = 0;
    if (!media_time::ToSeconds(time, &seconds)) return TR_ERR_PARAM;
    // Keeping the difference and not the time lets the clock run on. If it is set to 4600 when the
    // local clock reads 1000, the offset is 3600, and ten seconds later a query gives 1010 + 3600
    // = 4610.
    context.device.clockOffsetSeconds = seconds - media_time::LocalNow();
    return TR_NOERROR;
}

// ---- device control ----
uint32_t SwitchOff(OpContext& context) {
    SimDevice& device = context.device;
    device.switchedOff = true;
    // The steady clock keeps the length of the outage independent of changes to the machine's
    // time.
    device.onAgain = std::chrono::steady_clock::now() + std::chrono::seconds(device.offSeconds);
    // Its logins drop as the link goes down (without the fleet's lock).
    Fleet& fleet = context.fleet;
    // Address and port are copied because the work runs after the lock is released, when a
    // reference to the device might no longer hold.
    const std::string address = device.address;
    const int port = device.port;
    context.after.push_back([&fleet, address, port] { fleet.Disconnect(address, port); });
    return TR_NOERROR;
}

const OpRow kRows[] = {
    {"TR_QueryUserInfoEx", kAnyType, &QueryUserInfo},
    {"TR_OperateUserInfoEx", kAnyType, &OperateUserInfo},
    {"TR_QueryDeviceTime", kAnyType, &QueryDeviceTime},
    {"TR_SetupDeviceTime", kAnyType, &SetupDeviceTime},
    {"TR_ControlDevice", TR_CTRL_SHUTDOWN, &SwitchOff},
};

}  // namespace

// No timer ends the outage: the first call at or after onAgain clears the flag and reports the
// device as on. The call may therefore change the device.
bool SwitchedOff(SimDevice& device) {
    if (!device.switchedOff) return false;
    if (std::chrono::steady_clock::now() < device.onAgain) return true;
    device.switchedOff = false;
    return false;
}

OpTable NetOperations() { return MakeOpTable(kRows); }

}  // namespace sim
}  // namespace trsdk

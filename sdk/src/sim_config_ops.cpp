// The configuration operations of the simulated devices: both views of the
// model for logins, and the same views for the control API.
#include <cstring>

#include "sim_config.h"
#include "sim_fleet.h"
#include "sim_ops.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// ---- binary view ----
uint32_t ReadCommand(OpContext& context, const BinaryCommand* command) {
    // FindCommand's result is passed in unchecked, so this one test turns an unknown command
    // number into "not supported" for every reading operation.
    if (command == nullptr) return TR_ERR_NOT_SUPPORTED;
    // The caller's answer size goes along with the request, and the bytes are written straight
    // into the reply's payload.
    return ReadBinary(DeviceModel(context.device), *command, context.request.channel, context.request.answerSize,
                      &context.reply.payload);
}

// Counterpart of ReadCommand with the same null test. It passes the address of the device's model,
// so an accepted structure changes the model that later reads use.
uint32_t WriteCommand(OpContext& context, const BinaryCommand* command) {
    if (command == nullptr) return TR_ERR_NOT_SUPPORTED;
    return WriteBinary(&DeviceModel(context.device), *command, context.request.channel, context.request.payload);
}

const BinaryCommand* Command(OpContext& context, const char* family) {
    // The request's type carries the command number. It travels signed and is turned back here, so
    // a number above the signed range survives the trip.
    return FindCommand(family, static_cast<uint32_t>(context.request.type));
}

// The four login operations differ only in direction and in family. A number found in one family
// is not looked up in the other.
uint32_t GetDevConfig(OpContext& context) { return ReadCommand(context, Command(context, "DevConfig")); }
uint32_t SetDevConfig(OpContext& context) { return WriteCommand(context, Command(context, "DevConfig")); }
uint32_t GetConfig(OpContext& context) { return ReadCommand(context, Command(context, "Config")); }
uint32_t SetConfig(OpContext& context) { return WriteCommand(context, Command(context, "Config")); }

// ---- structured view ----
uint32_t ReadDocument(OpContext& context) {
    const StructuredName* name = FindName(context.request.name);
    if (name == nullptr) return TR_ERR_NOT_SUPPORTED;
    std::string text;
    // The document is built in a local string and copied only on success, so an error leaves the
    // payload as it was.
    const uint32_t error = GetDocument(DeviceModel(context.device), *name, context.request.channel, &text);
    if (error != TR_NOERROR) return error;
    // Copies the characters without a closing NUL; TRSIM_GetNewDevConfig adds one in the caller's
    // buffer.
    context.reply.payload.assign(text.begin(), text.end());
    return TR_NOERROR;
}

uint32_t WriteDocument(OpContext& context) {
    const StructuredName* name = FindName(context.request.name);
    if (name == nullptr) return TR_ERR_NOT_SUPPORTED;
    const std::vector<uint8_t>& payload = context.request.payload;
    // The text ends at its first NUL, as the caller's buffer does; an empty
    // request has no buffer at all.
    const char* text = reinterpret_cast<const char*>(payload.data());
    // The search is bounded by the payload, which need not contain a NUL. Ten bytes with a NUL at
    // index 4 give a text of four characters; ten bytes without one are all taken.
    const std::string document = payload.empty() ? std::string() : std::string(text, strnlen(text, payload.size()));
    return SetDocument(&DeviceModel(context.device), *name, context.request.channel, document);
}

// Older devices know only the binary structures.
uint32_t GetNewDevConfig(OpContext& context) {
    // This test applies to logins only. The control rows in the table point directly at
    // ReadDocument and WriteDocument and so reach the documents of older devices too.
    if (!context.device.facts.structuredConfig) return TR_ERR_NOT_SUPPORTED;
    return ReadDocument(context);
}

uint32_t SetNewDevConfig(OpContext& context) {
    if (!context.device.facts.structuredConfig) return TR_ERR_NOT_SUPPORTED;
    return WriteDocument(context);
}

// ---- control API: the device's views whatever its kind ----
const BinaryCommand* AnyCommand(OpContext& context) {
    // The control API has one pair of functions for both families and no parameter to choose
    // between them. "DevConfig" is tried first and wins if both families know the number.
    const BinaryCommand* command = Command(context, "DevConfig");
    return command != nullptr ? command : Command(context, "Config");
}

uint32_t ControlGetDevConfig(OpContext& context) { return ReadCommand(context, AnyCommand(context)); }
uint32_t ControlSetDevConfig(OpContext& context) { return WriteCommand(context, AnyCommand(context)); }

// The names must equal the operation strings placed in the requests. Each row accepts any type,
// because the type holds a command number that the handler itself looks up.
const OpRow kRows[] = {
    {"TR_GetDevConfig", kAnyType, &GetDevConfig},
    {"TR_SetDevConfig", kAnyType, &SetDevConfig},
    {"TR_GetConfig", kAnyType, &GetConfig},
    {"TR_SetConfig", kAnyType, &SetConfig},
    {"TR_GetNewDevConfig", kAnyType, &GetNewDevConfig},
    {"TR_SetNewDevConfig", kAnyType, &SetNewDevConfig},
    {"TRSIM_GetDevConfig", kAnyType, &ControlGetDevConfig},
    {"TRSIM_SetDevConfig", kAnyType, &ControlSetDevConfig},
    {"TRSIM_GetNewDevConfig", kAnyType, &ReadDocument},
    {"TRSIM_SetNewDevConfig", kAnyType, &WriteDocument},
};

}  // namespace

OpTable ConfigOperations() { return MakeOpTable(kRows); }

}  // namespace sim
}  // namespace trsdk

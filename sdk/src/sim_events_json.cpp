// The alarm keys of a fleet device: "alarmScenario", a list of alarms the
// device sends to its listening logins again and again:
//
//   "alarmScenario": [{"alarm": "motion", "channel": 2, "everyMs": 4000}, ...]
//
// "alarm" is one of "motion", "videoLoss", "shelter" (channel: a channel of
// the device), "alarmInput" (channel: an alarm input of the device),
// "crossLine", "crossRegion" (a channel) and "diskFull" (no channel);
// "everyMs" from 10 to 3600000 is the time between two sendings, the first
// one an interval after the device was added.
#include <json/json.h>

#include <cstring>
#include <sstream>

#include "sim_fleet.h"
#include "sim_json_util.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

constexpr int64_t kMinPeriodMs = 10;
constexpr int64_t kMaxPeriodMs = 3600000;


// One flag byte per channel (or input), the given one set.
std::vector<uint8_t> Flags(size_t count, int64_t channel) {
    std::vector<uint8_t> flags(count, 0);
    // Channels count from 1 and the bytes from 0: with 4 channels, channel 2 gives 0, 1, 0, 0. The
    // channel must lie between 1 and the count, which ReadStep has checked before it builds the
    // message.
    flags[static_cast<size_t>(channel - 1)] = 1;
    return flags;
}

// Copies the memory of the value as it stands, so T must be a plain structure without pointers or
// owning members.
template <typename T>
std::vector<uint8_t> Bytes(const T& value) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

struct AlarmKind {
    const char* name;
    uint32_t command;
    // The target chooses the count that bounds "channel" in ReadStep: the device's channels, its
    // alarm inputs, or no check at all.
    enum class Target { Channel, Input, None } target;
};

// A new kind needs more than a row here. Its name belongs in the error text of ReadStep too, and
// Message gives it channel flags unless it gets a case of its own.
const AlarmKind kKinds[] = {
    {"motion", TR_MOTION_ALARM_EX, AlarmKind::Target::Channel},
    {"videoLoss", TR_VIDEOLOST_ALARM_EX, AlarmKind::Target::Channel},
    {"shelter", TR_SHELTER_ALARM_EX, AlarmKind::Target::Channel},
    {"alarmInput", TR_ALARM_ALARM_EX, AlarmKind::Target::Input},
    {"crossLine", TR_EVENT_CROSSLINE_DETECTION, AlarmKind::Target::Channel},
    {"crossRegion", TR_EVENT_CROSSREGION_DETECTION, AlarmKind::Target::Channel},
    {"diskFull", TR_DISKFULL_ALARM_EX, AlarmKind::Target::None},
};

std::vector<uint8_t> Message(const AlarmKind& kind, const DeviceFacts& facts, int64_t channel) {
    switch (kind.command) {
        case TR_ALARM_ALARM_EX:
            return Flags(facts.alarmInputs, channel);
        case TR_EVENT_CROSSLINE_DETECTION: {
            TR_CROSSLINE_INFO info{};
            // The structure states its own size, and the remaining fields are zero from the
            // initialisation above.
            info.dwSize = sizeof(info);
            // The document counts channels from 1 and the structure from 0, so channel 2 is sent
            // as 1.
            info.nChannelID = static_cast<int32_t>(channel - 1);
            return Bytes(info);
        }
        case TR_EVENT_CROSSREGION_DETECTION: {
            TR_CROSSREGION_INFO info{};
            info.dwSize = sizeof(info);
            info.nChannelID = static_cast<int32_t>(channel - 1);
            info.dwAction = TR_CROSSREGION_ENTER;
            return Bytes(info);
        }
        case TR_DISKFULL_ALARM_EX:
            // This alarm concerns the device as a whole: a single set byte, with the channel left
            // unused.
            return std::vector<uint8_t>{1};
        default:
            // Motion, video loss and shelter share this form, one flag for each channel of the
            // device.
            return Flags(facts.channels, channel);
    }
}

bool ReadStep(const Json::Value& step, const DeviceFacts& facts, int index, Json::ArrayIndex at, SimAlarmStep* out,
              std::string* reason) {
    const std::string where = "\"alarmScenario\"[" + std::to_string(at) + "]";
    if (!step.isObject()) return FailDevice(index, where + " must be an object", reason);
    const AlarmKind* kind = nullptr;
    // The type is tested before asString, which throws for an array or an object. A missing or
    // wrongly typed alarm thus ends in the same message as an unknown name.
    if (step.isMember("alarm") && step["alarm"].isString()) {
        for (const AlarmKind& k : kKinds) {
            if (step["alarm"].asString() == k.name) kind = &k;
        }
    }
    if (kind == nullptr) {
        return FailDevice(index,
                    where + ": \"alarm\" must be one of \"motion\", \"videoLoss\", \"shelter\", \"alarmInput\", "
                            "\"crossLine\", \"crossRegion\", \"diskFull\"",
                    reason);
    }
    // For a kind without a target this value stays, and a "channel" key in the document is neither
    // read nor refused.
    int64_t channel = 1;
    if (kind->target != AlarmKind::Target::None) {
        const bool input = kind->target == AlarmKind::Target::Input;
        // On a device without alarm inputs the count is 0, so the range from 1 to 0 admits no
        // number and an "alarmInput" step is refused.
        const int64_t count = input ? facts.alarmInputs : facts.channels;
        if (!step.isMember("channel") || !WholeNumber(step["channel"], 1, count, &channel)) {
            return FailDevice(index,
                        where + ": \"channel\" must be " + (input ? "an alarm input" : "a channel") +
                            " of the device, from 1 to " + std::to_string(count),
                        reason);
        }
    }
    int64_t period = 0;
    if (!step.isMember("everyMs") || !WholeNumber(step["everyMs"], kMinPeriodMs, kMaxPeriodMs, &period)) {
        return FailDevice(index,
                    where + ": \"everyMs\" must be a whole number from " + std::to_string(kMinPeriodMs) + " to " +
                        std::to_string(kMaxPeriodMs),
                    reason);
    }
    // The step is written after the checks have passed, so a refused one leaves out untouched. Its
    // due time is left alone here; ArmScenarios sets it when the device joins the fleet.
    out->command = kind->command;
    out->buffer = Message(*kind, facts, channel);
    // The conversion loses nothing, as the range check above keeps the period at 3600000 or less.
    out->periodMs = static_cast<int>(period);
    return true;
}

}  // namespace

bool ReadDeviceEvents(const Json::Value& object, int index, const DeviceFacts& facts, SimEvents* events,
                      std::string* reason) {
    // The facts must be complete before this call: they size the outputs, which start at 0, and
    // bound the channels of the scenario.
    events->alarmOutputs.assign(facts.alarmOutputs, 0);
    // The scenario is optional, so a device without the key succeeds with an empty one.
    if (!object.isObject() || !object.isMember("alarmScenario")) return true;
    const Json::Value& list = object["alarmScenario"];
    if (!list.isArray()) return FailDevice(index, "\"alarmScenario\" must be an array of alarms", reason);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        SimAlarmStep step;
        // Reading stops at the first bad step. The steps before it are already in events, so a
        // caller that gets false has to discard what was filled in.
        if (!ReadStep(list[i], facts, index, i, &step, reason)) return false;
        events->scenario.push_back(std::move(step));
    }
    return true;
}

}  // namespace sim
}  // namespace trsdk

// The status keys of a fleet device, all optional:
//
//   "disks":   a count (default 0), or [{"capacityMB": 2000000, "freeMB": 1500000, "state": 2}, ...]
//   "sdCards": [{"capacityMB": ..., "freeMB": ..., "state": ...}, ...] (default none)
//   "videoLoss": [2, 5]   channels (from 1) whose camera lost its video
//   "failingSnapshots": [3]  channels (from 1) whose snapshot fails
//   "netmask", "gateway", "mac": texts of the network configuration
//   "series":  the device type text a LAN search announces (default: the
//              model, else "TR-SIM")
//
// A disk's members default to 2000000 MB, 1500000 MB free and state 2.
#include <json/json.h>

#include <set>

#include "sim_fleet.h"
#include "sim_json_util.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

constexpr SimDisk kDefaultDisk{2000000, 1500000, 2};

// Appends the checked disks to `out` one by one, so a failure at a later entry leaves the earlier
// ones there. The caller has to drop the status when this returns false.
bool ReadDisks(const Json::Value& object, const char* key, int index, size_t most, std::vector<SimDisk>* out,
               std::string* reason) {
    const Json::Value& list = object[key];
    const std::string what = std::string("\"") + key + "\"";
    if (!list.isArray() || list.size() > most) {
        return FailDevice(index, what + " must be an array of at most " + std::to_string(most) + " disks", reason);
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& entry = list[i];
        if (!entry.isObject()) return FailDevice(index, what + " entries must be objects", reason);
        // Each entry starts from the defaults, and a member that is not given keeps its default
        // value.
        SimDisk disk = kDefaultDisk;
        int64_t value = 0;
        struct Member {
            const char* name;
            int64_t hi;
        };
        // The upper limits are those of the SimDisk fields, which is why the casts below lose
        // nothing.
        const Member members[] = {{"capacityMB", UINT32_MAX}, {"freeMB", UINT32_MAX}, {"state", 255}};
        for (const Member& m : members) {
            if (!entry.isMember(m.name)) continue;
            if (!WholeNumber(entry[m.name], 0, m.hi, &value)) {
                return FailDevice(index,
                                  what + ": \"" + m.name + "\" must be a whole number from 0 to " + std::to_string(m.hi),
                                  reason);
            }
            // The first letter picks the field. A further member whose name starts with c, f or s
            // would need a different test.
            if (m.name[0] == 'c') disk.capacityMB = static_cast<uint32_t>(value);
            if (m.name[0] == 'f') disk.freeMB = static_cast<uint32_t>(value);
            if (m.name[0] == 's') disk.state = static_cast<uint8_t>(value);
        }
        // Compared after all members are read, so defaults count too: an entry with only
        // "capacityMB": 1000000 is refused, because its free space is still 1500000.
        if (disk.freeMB > disk.capacityMB) return FailDevice(index, what + ": \"freeMB\" exceeds \"capacityMB\"", reason);
        out->push_back(disk);
    }
    return true;
}

// An absent key succeeds and leaves `out` as it was. The width counts bytes, and a text may use
// all of it, since the search entry stores these fields without a NUL when they are full.
bool ReadText(const Json::Value& object, const char* key, size_t width, int index, std::string* out,
              std::string* reason) {
    if (!object.isMember(key)) return true;
    const Json::Value& v = object[key];
    if (!v.isString() || v.asString().size() > width) {
        return FailDevice(index, std::string("\"") + key + "\" must be a text of at most " + std::to_string(width) +
                                     " bytes",
                          reason);
    }
    *out = v.asString();
    return true;
}

// A list of channels (from 1), kept counted from 0, each once, in order.
bool ReadChannels(const Json::Value& object, const char* key, int index, int channelCount, std::vector<int>* out,
                  std::string* reason) {
    if (!object.isMember(key)) return true;
    const Json::Value& list = object[key];
    const std::string what =
        std::string("\"") + key + "\" must be an array of channels from 1 to " + std::to_string(channelCount);
    if (!list.isArray()) return FailDevice(index, what, reason);
    // The set sorts the channels and drops repeats: [5, 2, 5] is kept as 1 and 4.
    std::set<int> channels;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        int64_t channel = 0;
        // With a channelCount of 0 no number is in range, so only an empty list passes.
        if (!WholeNumber(list[i], 1, channelCount, &channel)) return FailDevice(index, what, reason);
        channels.insert(static_cast<int>(channel - 1));
    }
    out->assign(channels.begin(), channels.end());
    return true;
}

}  // namespace

// Needs the device's channel, disk and alarm input counts and its model in `facts` beforehand, as
// the lists are checked against them and the defaults are made from them. Only the disk count in
// `facts` is changed here.
bool ReadDeviceStatus(const Json::Value& object, int index, DeviceFacts* facts, SimStatus* status,
                      std::string* reason) {
    // Only the array form is read here. In its other forms the key leaves facts->disks as it came
    // in, and that number decides below.
    if (object.isMember("disks") && object["disks"].isArray()) {
        if (!ReadDisks(object, "disks", index, 255, &status->disks, reason)) return false;
        // The limit of 255 disks passed to ReadDisks keeps this count within a uint8_t.
        facts->disks = static_cast<uint8_t>(status->disks.size());
    } else {
        // A count of 3 becomes three disks with the default sizes and state, so later queries need
        // to know only the list.
        status->disks.assign(facts->disks, kDefaultDisk);
    }
    if (object.isMember("sdCards") &&
        !ReadDisks(object, "sdCards", index, TR_MAX_DISK_STATES, &status->sdCards, reason)) {
        return false;
    }
    if (!ReadChannels(object, "videoLoss", index, facts->channels, &status->videoLoss, reason) ||
        !ReadChannels(object, "failingSnapshots", index, facts->channels, &status->failingSnapshots, reason)) {
        return false;
    }
    // One state for each input, all quiet at first. The length of this list is also the bound that
    // NoteAlarmInputs keeps to.
    status->alarmInputs.assign(facts->alarmInputs, 0);
    // Used only inside sizeof, which does not evaluate its operand, so the null pointer is never
    // followed. It ties the text limits to the fields of the search answer.
    const TR_DEVICE_NET_INFO* entry = nullptr;
    if (!ReadText(object, "netmask", sizeof(entry->szSubmask), index, &status->netmask, reason) ||
        !ReadText(object, "gateway", sizeof(entry->szGateway), index, &status->gateway, reason) ||
        !ReadText(object, "mac", sizeof(entry->szMac), index, &status->mac, reason) ||
        !ReadText(object, "series", sizeof(entry->szDeviceType), index, &status->series, reason)) {
        return false;
    }
    // An empty "series" text counts as not given. A model is cut to the field's width here
    // because, unlike the texts above, it was not checked against it.
    if (status->series.empty()) {
        status->series = facts->model.empty() ? "TR-SIM" : facts->model.substr(0, sizeof(entry->szDeviceType));
    }
    return true;
}

// Names the two commands whose buffers NoteAlarmInputs takes flags from; a command added to one
// belongs in the other.
bool RaisesAlarmInputs(uint32_t command) { return command == TR_ALARM_ALARM_EX || command == TR_COMM_ALARM; }

// Turns the flags of an alarm event into the input states that the alarm query reports. States are
// only ever raised here: a zero flag leaves an earlier 1 standing. Other commands, and a client
// state shorter than its structure, leave `count` at 0 and change nothing.
void NoteAlarmInputs(SimDevice* device, uint32_t command, const std::vector<uint8_t>& buffer) {
    std::vector<int32_t>& states = device->status.alarmInputs;
    const uint8_t* flags = nullptr;
    size_t count = 0;
    if (command == TR_ALARM_ALARM_EX) {
        // The whole buffer is flags, one byte for each input, so its size is the count.
        flags = buffer.data();
        count = buffer.size();
    } else if (command == TR_COMM_ALARM && buffer.size() >= sizeof(TR_CLIENT_STATE)) {
        flags = buffer.data() + offsetof(TR_CLIENT_STATE, byAlarmIn);
        count = TR_ALARM_FLAGS;
    }
    // Flags beyond the device's own inputs are ignored: 16 flags for a device with 4 inputs touch
    // just the first 4.
    for (size_t i = 0; i < count && i < states.size(); ++i) {
        if (flags[i] != 0) states[i] = 1;
    }
}

}  // namespace sim
}  // namespace trsdk

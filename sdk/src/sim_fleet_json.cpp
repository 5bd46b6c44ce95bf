// Reading fleet documents: {"devices": [ {device}, ... ]}.
//
// A device needs "address" (text) and "port" (1..65535). The other keys are
// optional and fall back to the defaults of DeviceFacts; a key of the wrong
// type, a number that does not fit its field or a serial longer than 48 bytes
// makes the whole document malformed. Unknown keys are ignored.
#include <json/json.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <sstream>

#include "sim_config.h"
#include "sim_fleet.h"

namespace trsdk {
namespace sim {
namespace {

constexpr size_t kSerialBytes = 48;
// A device clock at most ten years before or after the machine's.
constexpr int64_t kClockOffsetLimit = 10LL * 366 * 86400;

// Reads typed keys of one device object. It keeps references to the object and the reason text, so
// both must outlive it. An absent optional key returns true and leaves *out alone, which is how
// the value already in the field serves as the default.
class DeviceReader {
public:
    DeviceReader(const Json::Value& object, int index, std::string* reason)
        : m_object(object), m_index(index), m_reason(reason) {}

    bool Text(const char* key, bool required, std::string* out) {
        if (!m_object.isMember(key)) return !required || Missing(key);
        const Json::Value& v = m_object[key];
        if (!v.isString()) return WrongType(key, "a text");
        *out = v.asString();
        return true;
    }

    bool Number(const char* key, bool required, int64_t lo, int64_t hi, int64_t* out) {
        if (!m_object.isMember(key)) return !required || Missing(key);
        const Json::Value& v = m_object[key];
        if (!v.isNumeric()) return WrongType(key, "a number");
        // JsonCpp counts a real without a fraction as integral, so 8000.0 passes and 8000.5 does
        // not. isInt64 has to come before asInt64, which throws on a value outside 64 bits.
        if (!v.isIntegral() || !v.isInt64() || v.asInt64() < lo || v.asInt64() > hi) {
            std::ostringstream what;
            what << "a whole number from " << lo << " to " << hi;
            return WrongType(key, what.str().c_str());
        }
        *out = v.asInt64();
        return true;
    }

    bool Byte(const char* key, uint8_t* out) {
        // Seeded with the current value, so an absent key writes the same default back. The range
        // 0..255 makes the narrowing below lossless; 256 fails instead of becoming 0.
        int64_t value = *out;
        if (!Number(key, false, 0, 255, &value)) return false;
        *out = static_cast<uint8_t>(value);
        return true;
    }

    bool Flag(const char* key, bool* out) {
        if (!m_object.isMember(key)) return true;
        const Json::Value& v = m_object[key];
        if (!v.isBool()) return WrongType(key, "true or false");
        *out = v.asBool();
        return true;
    }

    bool Users(std::vector<SimUser>* out) {
        const char* key = "users";
        if (!m_object.isMember(key)) return true;
        const Json::Value& list = m_object[key];
        if (!list.isArray()) return WrongType(key, "an array of {\"name\", \"password\"}");
        std::set<std::string> names;
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const Json::Value& u = list[i];
            if (!u.isObject() || !u.isMember("name") || !u["name"].isString() || !u.isMember("password") ||
                !u["password"].isString()) {
                return WrongType(key, "an array of {\"name\", \"password\"} texts");
            }
            // The group is not given here and keeps its initial 0.
            SimUser user{u["name"].asString(), u["password"].asString()};
            // Names compare exactly, so "Admin" and "admin" are two users. Fleet::Login stops at
            // the first matching name, and a second entry of the same name could never log in.
            if (!names.insert(user.name).second) return Fail("user \"" + user.name + "\" is listed twice");
            // Entries go straight into *out, so a later bad entry leaves the earlier ones there;
            // ParseFleetDocument then discards the whole device.
            out->push_back(std::move(user));
        }
        return true;
    }

    bool Texts(const char* key, std::vector<std::string>* out) {
        if (!m_object.isMember(key)) return true;
        const Json::Value& list = m_object[key];
        if (!list.isArray()) return WrongType(key, "an array of texts");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            if (!list[i].isString()) return WrongType(key, "an array of texts");
            out->push_back(list[i].asString());
        }
        return true;
    }

    // Returns false so that a caller can fail and report in one return statement. The index counts
    // from 0: a first device without a port gives: device 0: "port" is missing.
    bool Fail(const std::string& why) {
        std::ostringstream text;
        text << "device " << m_index << ": " << why;
        *m_reason = text.str();
        return false;
    }

private:
    bool Missing(const char* key) { return Fail(std::string("\"") + key + "\" is missing"); }
    bool WrongType(const char* key, const char* expected) {
        return Fail(std::string("\"") + key + "\" must be " + expected);
    }

    const Json::Value& m_object;
    int m_index;
    std::string* m_reason;
};

bool ReadDevice(const Json::Value& object, int index, SimDevice* device, std::string* reason) {
    DeviceReader r(object, index, reason);
    if (!object.isObject()) return r.Fail("not an object");

    int64_t port = 0;
    int64_t version = device->facts.softwareVersion;
    int64_t offSeconds = device->offSeconds;
    int64_t clockOffset = device->clockOffsetSeconds;
    if (!r.Text("address", true, &device->address) || !r.Number("port", true, 1, 65535, &port) ||
        !r.Users(&device->users) || !r.Text("serial", false, &device->facts.serial) ||
        !r.Byte("channels", &device->facts.channels) || !r.Byte("alarmInputs", &device->facts.alarmInputs) ||
        !r.Byte("alarmOutputs", &device->facts.alarmOutputs) || (!(object.isMember("disks") && object["disks"].isArray()) && !r.Byte("disks", &device->facts.disks)) ||
        !r.Byte("deviceType", &device->facts.deviceType) || !r.Text("model", false, &device->facts.model) ||
        !r.Number("softwareVersion", false, INT32_MIN, INT32_MAX, &version) ||
        !r.Flag("structuredConfig", &device->facts.structuredConfig) ||
        !r.Flag("secondLoginOnly", &device->secondLoginOnly) ||
        !r.Texts("channelNames", &device->facts.channelNames) || !r.Text("name", false, &device->name) ||
        !r.Byte("audioChannels", &device->audioChannels) ||
        !r.Number("offSeconds", false, 0, 3600, &offSeconds) ||
        !r.Number("clockOffsetSeconds", false, -kClockOffsetLimit, kClockOffsetLimit, &clockOffset) ||
        !ReadDeviceMedia(object, index, &device->media, reason) ||
        !ReadDeviceInfo(object, index, &device->info, reason) ||
        !ReadDeviceEvents(object, index, device->facts, &device->events, reason) ||
        !ReadDeviceStatus(object, index, &device->facts, &device->status, reason) ||
        !ReadDevicePtz(object, index, device, reason)) {
        return false;
    }
    if (device->address.empty()) return r.Fail("\"address\" is empty");
    if (device->facts.serial.size() > kSerialBytes) return r.Fail("\"serial\" is longer than 48 bytes");
    device->port = static_cast<uint16_t>(port);
    device->facts.softwareVersion = static_cast<int32_t>(version);
    device->offSeconds = static_cast<int>(offSeconds);
    device->clockOffsetSeconds = clockOffset;
    // The configuration model last: it starts from everything read above.
    // Overrides are checked against it now; a device without them gets its
    // model at its first use (DeviceModel), which keeps a large fleet small.
    if (!object.isMember("config")) return true;
    std::string why;
    if (!BuildModel(*device, &object["config"], &device->config, &why)) return r.Fail("\"config\": " + why);
    return true;
}

}  // namespace

bool ParseFleetDocument(const std::string& text, std::vector<SimDevice>* devices, std::string* reason) {
    // JsonCpp throws on some input, for instance nesting beyond its stack limit; the handler turns
    // that into the same false and reason as other failures.
    try {
        Json::CharReaderBuilder builder;
        // Strict mode refuses comments, text after the document and repeated keys, so a device
        // naming "port" twice is an error rather than a silent choice of one.
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
            *reason = "not valid JSON: " + errors;
            return false;
        }
        if (!root.isObject() || !root.isMember("devices") || !root["devices"].isArray()) {
            *reason = "the document must be an object with an array \"devices\"";
            return false;
        }
        const Json::Value& list = root["devices"];
        std::vector<SimDevice> parsed;
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            // A fresh device for each element, so nothing read for one becomes a default of the
            // next.
            SimDevice device;
            if (!ReadDevice(list[i], static_cast<int>(i), &device, reason)) return false;
            parsed.push_back(std::move(device));
        }
        *devices = std::move(parsed);
        return true;
    } catch (const std::exception& e) {
        *reason = std::string("unreadable: ") + e.what();
        return false;
    }
}

}  // namespace sim
}  // namespace trsdk

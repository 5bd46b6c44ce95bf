// Fleet keys of a device for PTZ: "ptz" (which channels have a head) and
// "location" (where the device stands).
#include <algorithm>
#include <cctype>
#include <sstream>

#include "sim_fleet.h"
#include "sim_ptz.h"

namespace trsdk {
namespace sim {
namespace {

// Turns the PTZ keys of a device object into a SimPtz with one head entry per channel and an
// optional location. ReadDevicePtz builds everything in local variables and moves it into the
// device as its last step, so a failed check leaves the device's earlier PTZ state untouched. It
// reads the channel count and the model from the device's facts, which must be filled in before
// the call.
bool Fail(int index, const std::string& why, std::string* reason) {
    std::ostringstream text;
    text << "device " << index << ": " << why;
    *reason = text.str();
    return false;
}

// Models of PTZ cameras name it: "TR-PTZ4220", "TR-SD6C230".
bool PtzModel(const std::string& model) {
    std::string upper(model);
    // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
    // char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("PTZ") != std::string::npos || upper.find("SD") != std::string::npos;
}

bool Coordinate(const Json::Value& location, const char* key, double lo, double hi, double* out) {
    if (!location.isMember(key)) return false;
    const Json::Value& v = location[key];
    if (!v.isNumeric() || v.isBool()) return false;
    const double value = v.asDouble();
    // Both limits are allowed. The negated form also refuses NaN, for which every comparison is
    // false.
    if (!(value >= lo && value <= hi)) return false;
    *out = value;
    return true;
}

}  // namespace

bool ReadDevicePtz(const Json::Value& object, int index, SimDevice* device, std::string* reason) {
    const int channels = device->facts.channels;
    std::vector<SimHead> heads(static_cast<size_t>(channels));
    if (!object.isMember("ptz")) {
        // Without the key the model name decides for all channels at once.
        const bool all = PtzModel(device->facts.model);
        for (SimHead& head : heads) head.present = all;
    } else {
        const Json::Value& ptz = object["ptz"];
        if (ptz.isBool()) {
            for (SimHead& head : heads) head.present = ptz.asBool();
        } else if (ptz.isArray()) {
            for (Json::ArrayIndex i = 0; i < ptz.size(); ++i) {
                const Json::Value& c = ptz[i];
                // isInt64 must come before asInt64, which throws on a number out of its range. An
                // empty array gives no heads, and a repeated channel just sets the same flag
                // again.
                if (!c.isIntegral() || c.isBool() || !c.isInt64() || c.asInt64() < 1 || c.asInt64() > channels) {
                    return Fail(index, "\"ptz\" must list channels from 1 to " + std::to_string(channels), reason);
                }
                heads[static_cast<size_t>(c.asInt64() - 1)].present = true;
            }
        } else {
            return Fail(index, "\"ptz\" must be true, false or an array of channels", reason);
        }
    }
    SimPtz ptz;
    ptz.heads = std::move(heads);
    if (object.isMember("location")) {
        const Json::Value& location = object["location"];
        // Both coordinates are required, since Coordinate returns false for a missing key as well.
        if (!location.isObject() || !Coordinate(location, "longitude", 0, 360, &ptz.longitude) ||
            !Coordinate(location, "latitude", 0, 180, &ptz.latitude)) {
            return Fail(index,
                        "\"location\" must be {\"longitude\": 0..360, \"latitude\": 0..180} in degrees", reason);
        }
        ptz.hasLocation = true;
    }
    device->ptz = std::move(ptz);
    return true;
}

}  // namespace sim
}  // namespace trsdk

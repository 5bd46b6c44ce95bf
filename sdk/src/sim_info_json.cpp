// The device-information keys of a fleet device: "talkFormats" (the format
// numbers of the talk audio formats, in the device's order) and "dst" (the
// daylight-saving period).
#include <json/json.h>

#include "sim_fleet.h"
#include "sim_json_util.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

// Reads the talk formats and the daylight-saving period of one device object into a SimInfo.
// ReadDeviceInfo checks the formats and the period's switches itself and calls ReadPoint for the
// begin and the end; ReadPoint walks a table that pairs a JSON key with its range and the
// SimDstPoint member it fills. Absent keys keep what the SimInfo already holds. The first bad
// value sets the reason and returns false, while period fields stored before it stay changed.
struct PointKey {
    const char* key;
    int64_t lo;
    int64_t hi;
    int SimDstPoint::*field;
};

// Another field of a point needs just a row here; the bounds serve both the check and the error
// text, and must fit an int.
const PointKey kPointKeys[] = {
    {"month", 1, 12, &SimDstPoint::month},   {"week", -1, 5, &SimDstPoint::week},
    {"weekday", 0, 6, &SimDstPoint::weekday}, {"hour", 0, 23, &SimDstPoint::hour},
    {"minute", 0, 59, &SimDstPoint::minute}, {"day", 0, 31, &SimDstPoint::day},
    {"year", 0, 9999, &SimDstPoint::year},
};

// Overlays the given keys on the point's present values. With the defaults, a "begin" of {"month":
// 4} changes only the month: the last Sunday of April at 2:00.
bool ReadPoint(const Json::Value& dst, const char* key, int index, SimDstPoint* point, std::string* reason) {
    if (!dst.isMember(key)) return true;
    const Json::Value& p = dst[key];
    const std::string where = std::string("\"dst\".\"") + key + "\"";
    if (!p.isObject()) return FailDevice(index, where + " must be an object", reason);
    for (const PointKey& k : kPointKeys) {
        if (!p.isMember(k.key)) continue;
        int64_t value = 0;
        if (!WholeNumber(p[k.key], k.lo, k.hi, &value)) {
            return FailDevice(index, where + ": \"" + k.key + "\" must be a whole number from " +
                                         std::to_string(k.lo) + " to " + std::to_string(k.hi),
                              reason);
        }
        point->*k.field = static_cast<int>(value);
    }
    return true;
}

}  // namespace

bool ReadDeviceInfo(const Json::Value& object, int index, SimInfo* info, std::string* reason) {
    if (!object.isObject()) return FailDevice(index, "not an object", reason);
    if (object.isMember("talkFormats")) {
        const Json::Value& list = object["talkFormats"];
        const std::string expected = "\"talkFormats\" must be an array of at most " +
                                     std::to_string(TR_MAX_TALK_FORMATS) + " format numbers from 0 to 255";
        if (!list.isArray() || list.size() > TR_MAX_TALK_FORMATS) return FailDevice(index, expected, reason);
        // Gathered apart, so a bad number leaves the earlier list whole. The new list replaces the
        // default {4} instead of extending it, and an empty array means no formats.
        std::vector<uint32_t> formats;
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            int64_t value = 0;
            if (!WholeNumber(list[i], 0, 255, &value)) return FailDevice(index, expected, reason);
            formats.push_back(static_cast<uint32_t>(value));
        }
        info->talkFormats = std::move(formats);
    }
    if (object.isMember("dst")) {
        const Json::Value& dst = object["dst"];
        if (!dst.isObject()) return FailDevice(index, "\"dst\" must be an object", reason);
        if (dst.isMember("enable")) {
            if (!dst["enable"].isBool()) return FailDevice(index, "\"dst\".\"enable\" must be true or false", reason);
            info->dst.enable = dst["enable"].asBool();
        }
        if (dst.isMember("type")) {
            int64_t type = 0;
            if (!WholeNumber(dst["type"], 0, 1, &type)) {
                return FailDevice(index, "\"dst\".\"type\" must be 0 (by date) or 1 (by week)", reason);
            }
            info->dst.type = static_cast<int>(type);
        }
        if (!ReadPoint(dst, "begin", index, &info->dst.begin, reason) ||
            !ReadPoint(dst, "end", index, &info->dst.end, reason)) {
            return false;
        }
    }
    return true;
}

}  // namespace sim
}  // namespace trsdk

// The media keys of a fleet device: "fps", "bitrateKbps", "video" and "records".
#include <json/json.h>

#include <sstream>

#include "media_time.h"
#include "sim_fleet.h"
#include "sim_json_util.h"

namespace trsdk {
namespace sim {
namespace {


// Checks one entry of "records" and fills file from it. Problems are reported one at a time, in
// the order of the checks. On failure file may already hold a start or end time, so the caller
// must drop it.
bool ReadRecord(const Json::Value& r, int channels, int index, Json::ArrayIndex at, RecordFile* file,
                std::string* reason) {
    // Names the entry in messages by its place in the array, counted from 0.
    const std::string where = "\"records\"[" + std::to_string(at) + "]";
    if (!r.isObject()) return FailDevice(index, where + " must be an object", reason);
    int64_t channel = 0;
    if (!r.isMember("channel") || !WholeNumber(r["channel"], 1, channels, &channel)) {
        return FailDevice(index, where + ": \"channel\" must be a channel of the device, from 1 to " +
                               std::to_string(channels), reason);
    }
    // Both times are required; the key decides which field of file gets the parsed seconds.
    for (const char* key : {"start", "end"}) {
        int64_t seconds = 0;
        if (!r.isMember(key) || !r[key].isString() || !media_time::ParseText(r[key].asString(), &seconds)) {
            return FailDevice(index, where + ": \"" + key + "\" must be a local time \"YYYY-MM-DD HH:MM:SS\"", reason);
        }
        (std::string(key) == "start" ? file->start : file->end) = seconds;
    }
    // Equal times are refused too, so an accepted recording lasts at least one second.
    if (file->end <= file->start) return FailDevice(index, where + ": \"end\" must be after \"start\"", reason);
    // An absent "type" stays 0, and so does an absent "sizeKB" below.
    int64_t type = 0;
    if (r.isMember("type") && !WholeNumber(r["type"], 0, 255, &type)) {
        return FailDevice(index, where + ": \"type\" must be a whole number from 0 to 255", reason);
    }
    int64_t size = 0;
    // The upper bound is what lets the later cast to uint32_t keep the value whole.
    if (r.isMember("sizeKB") && !WholeNumber(r["sizeKB"], 0, UINT32_MAX, &size)) {
        return FailDevice(index, where + ": \"sizeKB\" must be a whole number from 0 to 4294967295", reason);
    }
    std::string name;
    if (r.isMember("name")) {
        // size() counts bytes, not letters: 64 two-byte UTF-8 letters make 128 and are refused.
        if (!r["name"].isString() || r["name"].asString().size() > 127) {
            return FailDevice(index, where + ": \"name\" must be a text of at most 127 bytes", reason);
        }
        name = r["name"].asString();
    }
    // The JSON counts channels from 1, RecordFile from 0: "channel": 1 is stored as 0.
    file->channel = static_cast<int>(channel - 1);
    file->type = static_cast<int>(type);
    file->sizeKB = static_cast<uint32_t>(size);
    file->name = name;
    return true;
}

}  // namespace

// Absent keys leave the matching fields of media as the caller set them. Keys are applied as they
// are read, so a false return can leave media partly changed: a valid "fps" stays written when
// "bitrateKbps" then fails.
bool ReadDeviceMedia(const Json::Value& object, int index, SimMedia* media, std::string* reason) {
    // isMember may only be asked of an object (or null) in JsonCpp, so this check has to come
    // first.
    if (!object.isObject()) return FailDevice(index, "not an object", reason);
    int64_t value = 0;
    if (object.isMember("fps")) {
        if (!WholeNumber(object["fps"], 1, 60, &value)) {
            return FailDevice(index, "\"fps\" must be a whole number from 1 to 60", reason);
        }
        media->fps = static_cast<int>(value);
    }
    if (object.isMember("bitrateKbps")) {
        if (!WholeNumber(object["bitrateKbps"], 16, 20000, &value)) {
            return FailDevice(index, "\"bitrateKbps\" must be a whole number from 16 to 20000", reason);
        }
        media->bitrateKbps = static_cast<int>(value);
    }
    if (object.isMember("video")) {
        const Json::Value& video = object["video"];
        if (!video.isString() || (video.asString() != "h264" && video.asString() != "filler")) {
            return FailDevice(index, "\"video\" must be \"h264\" or \"filler\"", reason);
        }
        media->filler = video.asString() == "filler";
    }
    // Leaving before recordsGiven is set keeps a device without the key apart from one with an
    // empty list.
    if (!object.isMember("records")) return true;
    const Json::Value& list = object["records"];
    if (!list.isArray()) return FailDevice(index, "\"records\" must be an array of recordings", reason);
    // Without an integral "channels" the device counts as having one channel, and records may then
    // name channel 1 alone.
    int channels = 1;
    if (object.isMember("channels") && object["channels"].isIntegral()) channels = object["channels"].asInt();
    media->recordsGiven = true;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        // A fresh RecordFile per entry keeps values of one recording out of the next.
        RecordFile file;
        if (!ReadRecord(list[i], channels, index, i, &file, reason)) return false;
        media->records.push_back(std::move(file));
    }
    return true;
}

}  // namespace sim
}  // namespace trsdk

// The simulated fleet: the probe reads the same document that it hands to
// the simulated SDK, to know which devices to visit, with which credentials,
// and which facts they should report. Every call of the stand-in SDK's
// control API (trsim.h) that the probe makes is in this file.
#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "probe.h"
#include "sdk_runtime.h"

namespace probe {
namespace {

// Turns a JSON fleet document into FleetDevice records for the probe. ReadFleetFile parses the
// file and hands each entry of "devices" to ReadDevice, which checks the fields in turn through
// ReadCount and ReadText. The readers return false at the first bad value and leave a reason in
// *error, which ReadFleetFile completes with the device's index and the file path.
// LoadFleetIntoSimulator passes the path itself to the simulated SDK, independently of that parse,
// and FirstUserLogin builds a login record from a device already read.
bool ReadCount(const Json::Value& device, const char* key, unsigned fallback, unsigned* out, std::string* error) {
    if (!device.isMember(key)) {
        *out = fallback;
        return true;
    }
    const Json::Value& v = device[key];
    // The range is tested on the wide integer before the cast, so -1 is refused instead of
    // wrapping to a huge unsigned count. A whole-valued 4.0 passes as 4. An integer too large for
    // asLargestInt throws, which ReadFleetFile catches.
    if (!v.isIntegral() || v.asLargestInt() < 0 || v.asLargestInt() > 255) {
        *error = std::string("\"") + key + "\" must be a number from 0 to 255";
        return false;
    }
    *out = static_cast<unsigned>(v.asLargestInt());
    return true;
}

// "disks": a count, or the list of the disks themselves.
bool ReadDiskCount(const Json::Value& device, unsigned* out, std::string* error) {
    if (device["disks"].isArray()) {
        *out = device["disks"].size();
        return true;
    }
    return ReadCount(device, "disks", 0, out, error);
}

bool ReadText(const Json::Value& object, const char* key, std::string* out, std::string* error) {
    // An absent key counts as success and leaves *out untouched, so an omitted model or serial
    // stays empty.
    if (!object.isMember(key)) return true;
    if (!object[key].isString()) {
        *error = std::string("\"") + key + "\" must be a text";
        return false;
    }
    *out = object[key].asString();
    return true;
}

bool ReadDevice(const Json::Value& device, FleetDevice* out, std::string* error) {
    if (!device.isObject()) {
        *error = "is not an object";
        return false;
    }
    if (!device["address"].isString()) {
        *error = "has no \"address\" text";
        return false;
    }
    out->address = device["address"].asString();
    const Json::Value& port = device["port"];
    if (!port.isIntegral() || port.asLargestInt() < 1 || port.asLargestInt() > 65535) {
        *error = "has no \"port\" from 1 to 65535";
        return false;
    }
    out->port = static_cast<uint16_t>(port.asLargestInt());
    if (!ReadText(device, "model", &out->model, error) || !ReadText(device, "serial", &out->facts.serial, error)) {
        return false;
    }
    if (out->facts.serial.size() > 48) {
        *error = "has a \"serial\" longer than 48 bytes";
        return false;
    }
    if (!ReadCount(device, "channels", 1, &out->facts.channels, error) ||
        !ReadCount(device, "alarmInputs", 0, &out->facts.alarmInputs, error) ||
        !ReadCount(device, "alarmOutputs", 0, &out->facts.alarmOutputs, error) ||
        !ReadDiskCount(device, &out->facts.disks, error) ||
        !ReadCount(device, "deviceType", 0, &out->facts.deviceType, error)) {
        return false;
    }
    if (device.isMember("users")) {
        const Json::Value& users = device["users"];
        if (!users.isArray()) {
            *error = "has \"users\" that is not an array";
            return false;
        }
        for (const Json::Value& user : users) {
            FleetUser u;
            if (!user.isObject() || !user["name"].isString() || !user["password"].isString()) {
                *error = "has a user without \"name\" and \"password\" texts";
                return false;
            }
            u.name = user["name"].asString();
            u.password = user["password"].asString();
            out->users.push_back(u);
        }
    }
    return true;
}

}  // namespace

bool ReadFleetFile(const std::string& path, std::vector<FleetDevice>* devices, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the fleet file " + path;
        return false;
    }
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string parseErrors;
    bool parsed = false;
    try {
        parsed = Json::parseFromStream(builder, in, &root, &parseErrors);
    } catch (const std::exception& e) {  // e.g. nesting deeper than the reader allows
        parseErrors = e.what();
    }
    if (!parsed) {
        *error = "the fleet file " + path + " is not valid JSON: " + parseErrors;
        return false;
    }
    // The const reference matters: operator[] on a non-const value would insert a null member for
    // a missing key.
    const Json::Value& doc = root;
    if (!doc.isObject() || !doc["devices"].isArray()) {
        *error = "the fleet file " + path + " has no \"devices\" array";
        return false;
    }
    // Devices gather in a local list, so *devices keeps its old content unless the whole file
    // reads without error.
    std::vector<FleetDevice> result;
    const Json::Value& list = doc["devices"];
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        FleetDevice device;
        std::string reason;
        bool ok = false;
        try {
            ok = ReadDevice(list[i], &device, &reason);
        } catch (const std::exception& e) {  // a value of an unexpected type
            reason = std::string("has a value of the wrong type: ") + e.what();
        }
        // The index counts from 0, as in "device 2 of the fleet file F has no "port" from 1 to
        // 65535". The first bad device ends the read.
        if (!ok) {
            *error = "device " + std::to_string(i) + " of the fleet file " + path + " " + reason;
            return false;
        }
        result.push_back(device);
    }
    *devices = result;
    return true;
}

std::string DevsimAddress() {
    const char* address = std::getenv("TRSIM_DEVSIM");
    return address != nullptr ? address : "";
}

bool AddFleetDevices(const std::string& path, size_t devices, std::string* error) {
    if (!SimControlPresent()) {
        *error = NoSimControlText("the fleet file " + path);
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        *error = "cannot read the fleet file " + path;
        return false;
    }
    if (Sim().TRSIM_AddDevices(text.str().c_str()) != 0) {
        *error = "the simulated devices did not take the fleet file " + path;
        return false;
    }
    const std::string devsim = DevsimAddress();
    if (devsim.empty()) {
        Say("fleet %s: %u device(s) added to the in-process devices (gone when the probe ends)", path.c_str(),
            static_cast<unsigned>(devices));
    } else {
        Say("fleet %s: %u device(s) added to the devsim at %s (each replaces a device at its address and port, "
            "whose state then starts anew; the others stay as they are)",
            path.c_str(), static_cast<unsigned>(devices), devsim.c_str());
    }
    return true;
}

int SdkCallCount(const char* operation) { return Sim().TRSIM_CallCount(operation); }

bool SimStructuredConfig(const std::string& address, uint16_t port, const char* name, int channel,
                         std::string* text) {
    std::vector<char> buffer(16384, '\0');
    if (Sim().TRSIM_GetNewDevConfig(address.c_str(), port, name, channel, buffer.data(),
                                    static_cast<unsigned>(buffer.size())) != 0) {
        return false;
    }
    text->assign(buffer.data());
    return true;
}

bool SimPtzPosition(const std::string& address, uint16_t port, int channel, int* pan, int* tilt, int* zoom) {
    return Sim().TRSIM_PtzPosition(address.c_str(), port, channel, pan, tilt, zoom) == 0;
}

int SimPushAlarm(const std::string& address, uint16_t port, unsigned command, const void* buffer, unsigned length) {
    return Sim().TRSIM_PushAlarm(address.c_str(), port, command, buffer, length);
}

bool SimWaitIdle(int timeoutMs) { return Sim().TRSIM_WaitIdle(timeoutMs) == 0; }

// Requires a non-empty user list, since front() on an empty vector is undefined, and ReadDevice
// does let such devices through.
bool FirstUserLogin(const FleetDevice& device, VexioDevLoginPara* login, std::string* error) {
    return MakeLoginRecord(device.address, device.port, device.users.front().name, device.users.front().password,
                           login, error);
}

}  // namespace probe

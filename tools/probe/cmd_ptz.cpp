// ptz and method: move a camera head, set, recall and clear presets, read
// and rewrite cruise routes, read and set absolute positions, and call any
// extended method with a JSON request; plus the demo's PTZ part.
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

// The outer codes choose the plugin operation: 1 and 2 go to PTZControl for moves and presets, 3
// to GetPTZConfig and 4 to SetPTZConfig for cruise routes. The finer command for a move or a
// preset travels inside the parameter record.
constexpr uint32_t kOuterControl = 1;
constexpr uint32_t kOuterPreset = 2;
constexpr uint32_t kGetCruise = 3;
constexpr uint32_t kSetCruise = 4;
// CallMethod compares this code without its top bit, so 0x0190002D counts as the same answer.
constexpr uint32_t kBufferTooSmall = 0x8190002Du;

// Pairs the word typed on the command line with the inner code that Command puts into dwPtzCmd.
struct Direction {
    const char* name;
    uint32_t inner;  // the host's inner PTZ command
};

// Move searches this table, but its usage message spells the words out again, so a new entry has
// to be added in both places.
const Direction kDirections[] = {
    {"up", 21},       {"down", 22},      {"left", 23},      {"right", 24},     {"up-left", 25},
    {"up-right", 26}, {"down-left", 27}, {"down-right", 28}, {"zoom-in", 11}, {"zoom-out", 12},
};

// Builds the record for PTZControl, with stop 0 to start and 1 to end a movement. Fields without a
// parameter here stay zero, and the preset calls fill in uArgs afterwards.
VexioPtzCommandParam Command(long channel, uint32_t inner, uint32_t stop, uint32_t speed) {
    VexioPtzCommandParam param;
    std::memset(&param, 0, sizeof(param));
    // Users count channels from 1 and this record from 0, so channel 1 becomes 0. The JSON methods
    // keep the number as typed.
    param.nChannel = static_cast<int16_t>(channel - 1);
    param.dwPtzCmd = inner;
    param.dwStop = stop;
    param.dwSpeed = speed;
    return param;
}

// An extended method with the answer protocol: a first try with a buffer
// of 4096 bytes, and when that is too small one of the length it needs.
uint32_t CallMethod(const PluginApi& api, VexioDevice dev, const std::string& request, std::string* answer) {
    std::vector<char> buffer(4096, 0);
    // The length works both ways: it tells the plugin the capacity and comes back with the size
    // needed when the buffer is too small.
    uint32_t length = static_cast<uint32_t>(buffer.size());
    uint32_t rc = api.DeviceObject_TransMethod(dev, request.c_str(), static_cast<uint32_t>(request.size()),
                                               buffer.data(), &length);
    if ((rc & 0x7FFFFFFFu) == (kBufferTooSmall & 0x7FFFFFFFu)) {
        // One byte more than the reported length leaves room for a terminating zero: a reported
        // 5000 gives a buffer of 5001. There is a single retry, so if the second call fails as
        // well, its code goes to the caller.
        buffer.assign(static_cast<size_t>(length) + 1, 0);
        length = static_cast<uint32_t>(buffer.size());
        rc = api.DeviceObject_TransMethod(dev, request.c_str(), static_cast<uint32_t>(request.size()), buffer.data(),
                                          &length);
    }
    // Cleared before the result is looked at, so a failed call leaves an empty answer even when
    // the caller reuses a string from an earlier request.
    answer->clear();
    // strnlen stops at the first zero or at the end of the buffer, so an answer without a
    // terminator is not read past its storage.
    if (rc == 0) answer->assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return rc;
}

// The channel goes in counted from 1, unlike in Command. Channel 3 gives {"method": "GetPtzPos",
// "channel": 3, "params": {}}.
std::string PositionRequest(long channel) {
    return R"({"method": "GetPtzPos", "channel": )" + std::to_string(channel) + R"(, "params": {}})";
}

// The position record: the channel and the answer of GetPtzPos.
int PrintPosition(const PluginApi& api, VexioDevice dev, const Arguments& args, long channel) {
    std::string answer;
    const uint32_t rc = CallMethod(api, dev, PositionRequest(channel), &answer);
    Say("GetPtzPos channel %ld -> %s", channel, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    Json::Value position;
    std::string error;
    if (!ParseJson(answer, &position, &error)) {
        Say("the GetPtzPos answer is not JSON: %s", error.c_str());
        return kExitFailed;
    }
    Json::Value record = DeviceRecord(TargetOf(args));
    record["channel"] = static_cast<Json::Int64>(channel);
    record["position"] = position;
    PrintRecord(record, args.json);
    return kExitOk;
}

// The record of a command that reports only its result.
int PrintResult(const Arguments& args, long channel, const char* what, uint32_t rc) {
    Say("%s -> %s", what, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    Json::Value record = DeviceRecord(TargetOf(args));
    record["channel"] = static_cast<Json::Int64>(channel);
    const Json::Value code = CodeRecord(rc);
    for (const std::string& name : code.getMemberNames()) record[name] = code[name];
    PrintRecord(record, args.json);
    return kExitOk;
}

int Move(const PluginApi& api, VexioDevice dev, const Arguments& args) {
    const long channel = static_cast<long>(args.Integer("CHANNEL"));
    const Direction& direction = kDirections[args.WordIndex("DIRECTION")];
    const long seconds = static_cast<long>(args.Integer("SECONDS"));
    const long speed = static_cast<long>(args.Integer("SPEED"));
    VexioPtzCommandParam param = Command(channel, direction.inner, 0, static_cast<uint32_t>(speed));
    uint32_t rc = api.DeviceObject_PTZControl(dev, kOuterControl, &param, sizeof(param), nullptr);
    Say("PTZControl %s speed %ld -> %s", direction.name, speed, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    param.dwStop = 1;
    rc = api.DeviceObject_PTZControl(dev, kOuterControl, &param, sizeof(param), nullptr);
    Say("PTZControl %s stop after %ld s -> %s", direction.name, seconds, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    return PrintPosition(api, dev, args, channel);
}

int Preset(const PluginApi& api, VexioDevice dev, const Arguments& args) {
    static const uint32_t kInner[] = {8, 39, 9};  // set, go, clear
    const long channel = static_cast<long>(args.Integer("CHANNEL"));
    const long number = static_cast<long>(args.Integer("N"));
    VexioPtzCommandParam param = Command(channel, kInner[args.WordIndex("ACTION")], 0, 0);
    param.uArgs.byPresetNum = static_cast<uint8_t>(number);
    const uint32_t rc = api.DeviceObject_PTZControl(dev, kOuterPreset, &param, sizeof(param), nullptr);
    const std::string what = "PTZControl preset " + args.Text("ACTION") + " " + std::to_string(number);
    return PrintResult(args, channel, what.c_str(), rc);
}

// An empty point list of the route on the channel (from 1).
std::unique_ptr<VexioPtzPointList> RouteList(long channel, long route) {
    std::unique_ptr<VexioPtzPointList> list(new VexioPtzPointList);
    std::memset(list.get(), 0, sizeof(VexioPtzPointList));
    list->nChannel = static_cast<int16_t>(channel - 1);
    list->dwCruiseRoute = static_cast<uint32_t>(route);
    return list;
}

int RouteGet(const PluginApi& api, VexioDevice dev, const Arguments& args) {
    const long channel = static_cast<long>(args.Integer("CHANNEL"));
    const long route = static_cast<long>(args.Integer("ROUTE"));
    std::unique_ptr<VexioPtzPointList> list = RouteList(channel, route);
    VexioPtzCommandParam user = Command(channel, 0, 0, static_cast<uint32_t>(route));
    const uint32_t rc = api.DeviceObject_GetPTZConfig(dev, kGetCruise, list.get(), sizeof(VexioPtzPointList), &user);
    Say("GetPTZConfig route %ld -> %s", route, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    Json::Value record = DeviceRecord(TargetOf(args));
    record["channel"] = static_cast<Json::Int64>(channel);
    record["route"] = static_cast<Json::Int64>(route);
    record["enabled"] = list->dwPointNum != 0xFFFFFFFFu;
    Json::Value points(Json::arrayValue);
    for (uint32_t i = 0; list->dwPointNum != 0xFFFFFFFFu && i < list->dwPointNum && i < VEXIO_PTZ_ROUTE_POINTS; ++i) {
        const VexioPtzPoint& p = list->stPoints[i];
        Json::Value point(Json::objectValue);
        point["point"] = i + 1;
        if (p.wState == 0xFFFF) {
            point["preset"] = Json::Value();
        } else {
            point["preset"] = p.dwPresetIndex;
            point["dwell"] = p.dwDwellTime;
            point["speed"] = p.dwSpeed;
        }
        points.append(point);
    }
    record["points"] = points;
    PrintRecord(record, args.json);
    return kExitOk;
}

int RouteSet(const PluginApi& api, VexioDevice dev, const Arguments& args) {
    const long channel = static_cast<long>(args.Integer("CHANNEL"));
    const long route = static_cast<long>(args.Integer("ROUTE"));
    std::unique_ptr<VexioPtzPointList> list = RouteList(channel, route);
    const std::vector<std::string> presets = args.Values("PRESET");
    for (size_t i = 0; i < presets.size(); ++i) {
        list->stPoints[i].dwPresetIndex = static_cast<uint32_t>(std::strtoul(presets[i].c_str(), nullptr, 10));
    }
    list->dwPointNum = static_cast<uint32_t>(presets.size());
    const uint32_t rc = api.DeviceObject_SetPTZConfig(dev, kSetCruise, list.get(), sizeof(VexioPtzPointList), nullptr);
    const std::string what = "SetPTZConfig route " + std::to_string(route) + ", " + std::to_string(presets.size()) +
                             " preset(s)";
    return PrintResult(args, channel, what.c_str(), rc);
}

int Pos(const PluginApi& api, VexioDevice dev, const Arguments& args) {
    const long channel = static_cast<long>(args.Integer("CHANNEL"));
    if (args.Has("PAN")) {
        const double pan = args.Decimal("PAN");
        const double tilt = args.Decimal("TILT");
        const double zoom = args.Decimal("ZOOM");
        Json::Value request(Json::objectValue);
        request["method"] = "SetPtzPos";
        request["channel"] = static_cast<int>(channel);
        request["params"]["panPos"] = pan;
        request["params"]["tiltPos"] = tilt;
        request["params"]["zoomPos"] = zoom;
        std::string answer;
        const uint32_t rc = CallMethod(api, dev, JsonText(request, false), &answer);
        Say("SetPtzPos pan %s tilt %s zoom %s -> %s", DecimalText(pan).c_str(), DecimalText(tilt).c_str(),
            DecimalText(zoom).c_str(), DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
    }
    return PrintPosition(api, dev, args, channel);
}

}  // namespace

int RunPtz(Probe& probe, const Arguments& args) {
    const std::string& action = args.form->action;
    int (*run)(const PluginApi&, VexioDevice, const Arguments&) = action == "move"        ? Move
                                                                  : action == "preset"    ? Preset
                                                                  : action == "route get" ? RouteGet
                                                                  : action == "route set" ? RouteSet
                                                                                          : Pos;
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) { return run(api, dev, args); });
}

int RunMethod(Probe& probe, const Arguments& args) {
    const std::string request = args.Text("REQUEST");
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        std::string answer;
        const uint32_t rc = CallMethod(api, dev, request, &answer);
        Say("TransMethod -> %s", DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
        Json::Value document;
        std::string error;
        if (answer.empty()) {
            document = Json::Value(Json::objectValue);  // a method without an answer document
        } else if (!ParseJson(answer, &document, &error)) {
            Say("the answer is not JSON (%s): %s", error.c_str(), answer.c_str());
            return kExitFailed;
        }
        PrintRecord(document, args.json, HumanForm::Json);
        return kExitOk;
    });
}

namespace {

ArgRow PtzChannel() { return IntegerArg("CHANNEL", 1, 255, "the channel, from 1"); }

std::vector<std::string> DirectionNames() {
    std::vector<std::string> names;
    for (const Direction& d : kDirections) names.push_back(d.name);
    return names;
}

}  // namespace

const Subcommand kPtzCommand{
    {"ptz",
     "move a camera head for some seconds and print where it stands, store, recall or clear presets, read and "
     "rewrite cruise routes, read the absolute position or drive the head to one",
     {
         Form{"move",
              true,
              {PtzChannel(), WordArg("DIRECTION", DirectionNames(), "the direction of the move"),
               IntegerArg("SECONDS", 0, 3600, "how long the move runs"),
               IntegerArg("SPEED", 1, 255, "the speed").Optional("4")},
              {},
              {},
              "run a move, stop it and print the head's position",
              nullptr},
         Form{"preset",
              true,
              {WordArg("ACTION", {"set", "go", "clear"}, "store, recall or clear the preset"), PtzChannel(),
               IntegerArg("N", 1, 255, "the preset")},
              {},
              {},
              "",
              nullptr},
         Form{"route get",
              true,
              {PtzChannel(), IntegerArg("ROUTE", 1, 64, "the cruise route")},
              {},
              {},
              "list a cruise route's points (devices with structured configuration)",
              nullptr},
         Form{"route set",
              true,
              {PtzChannel(), IntegerArg("ROUTE", 1, 64, "the cruise route"),
               IntegerArg("PRESET", 1, 255, "the route's presets, in order").Many(VEXIO_PTZ_WRITE_POINTS)},
              {},
              {},
              "rewrite a cruise route from presets (at most 32)",
              nullptr},
         Form{"pos", true, {PtzChannel()}, {}, {}, "read the head's absolute position", nullptr},
         Form{"pos",
              true,
              {PtzChannel(), DecimalArg("PAN", -1e6, 1e6, "pan, in degrees"),
               DecimalArg("TILT", -1e6, 1e6, "tilt, in degrees"), DecimalArg("ZOOM", 0, 1e6, "zoom, in steps")},
              {},
              {},
              "drive the head to a position, then read it (a negative value needs no '--')",
              nullptr},
     },
     "Directions: up, down, left, right, up-left, up-right, down-left, down-right, zoom-in, zoom-out."},
    RunPtz};

const Subcommand kMethodCommand{
    {"method",
     "call an extended method (TransMethod) with a JSON request and print its answer document",
     {Form{"",
           true,
           {JsonArg("REQUEST", "the request, e.g. '{\"method\": \"GetPtzPos\", \"channel\": 1, \"params\": {}}'")},
           {},
           {},
           "",
           nullptr}},
     ""},
    RunMethod};

bool PtzTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
             const std::function<bool(bool, const std::string&)>& check,
             const std::function<void(const std::string&)>& note) {
    const FleetDevice* camera = nullptr;
    for (const FleetDevice& d : fleet) {
        int p = 0, t = 0, z = 0;
        if (camera == nullptr && SimPtzPosition(d.address, d.port, 0, &p, &t, &z)) camera = &d;
    }
    if (camera == nullptr || camera->users.empty()) return check(false, "the fleet has a PTZ camera with a user");
    const FleetDevice& device = *camera;
    note("against " + device.address + ":" + std::to_string(device.port) + " (" + device.model + ")");
    DeviceHandle dev(api);
    VexioDevLoginPara login;
    std::string error;
    if (!FirstUserLogin(device, &login, &error)) {
        return check(false, "login record: " + error);
    }
    uint32_t rc = dev.Open(login);
    bool ok = check(rc == 0, "OpenDevice " + device.address + ":" + std::to_string(device.port) + " -> " + DescribeCode(rc));
    if (rc != 0) return false;
    int pan = 0, tilt = 0, zoom = 0;
    auto where = [&] { return SimPtzPosition(device.address, device.port, 0, &pan, &tilt, &zoom); };

    VexioPtzCommandParam right = Command(1, 24, 0, 8);
    rc = api.DeviceObject_PTZControl(dev.get(), kOuterControl, &right, sizeof(right), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    right.dwStop = 1;
    const uint32_t stopped = api.DeviceObject_PTZControl(dev.get(), kOuterControl, &right, sizeof(right), nullptr);
    bool found = where();
    ok &= check(rc == 0 && stopped == 0 && found && pan > 0,
                "the head turns right while the move runs -> pan " + std::to_string(pan) + " tenths of a degree");
    const int stored = pan;
    VexioPtzCommandParam preset = Command(1, 8, 0, 0);
    preset.uArgs.byPresetNum = 1;
    rc = api.DeviceObject_PTZControl(dev.get(), kOuterPreset, &preset, sizeof(preset), nullptr);
    ok &= check(rc == 0, "preset 1 stores the position -> " + DescribeCode(rc));
    std::string answer;
    rc = CallMethod(api, dev.get(),
                    R"({"method": "SetPtzPos", "channel": 1, "params": {"panPos": 90, "tiltPos": -10, "zoomPos": 4}})",
                    &answer);
    found = where();
    ok &= check(rc == 0 && found && pan == 900 && tilt == -100 && zoom == 4,
                "SetPtzPos 90, -10, 4 -> " + DescribeCode(rc) + ", the head at " + std::to_string(pan) + ", " +
                    std::to_string(tilt) + ", " + std::to_string(zoom));
    preset.dwPtzCmd = 39;
    rc = api.DeviceObject_PTZControl(dev.get(), kOuterPreset, &preset, sizeof(preset), nullptr);
    found = where();
    ok &= check(rc == 0 && found && pan == stored && tilt == 0,
                "going to preset 1 returns the head -> " + DescribeCode(rc) + ", pan " + std::to_string(pan));
    rc = CallMethod(api, dev.get(), PositionRequest(1), &answer);
    ok &= check(rc == 0 && !answer.empty(), "GetPtzPos -> " + DescribeCode(rc));
    if (rc == 0) note(answer.substr(0, answer.find('\n')));
    return ok;
}

}  // namespace probe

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
#include "sdk_runtime.h"

namespace probe {
namespace {

constexpr uint32_t kOuterControl = 1;
constexpr uint32_t kOuterPreset = 2;
constexpr uint32_t kGetCruise = 3;
constexpr uint32_t kSetCruise = 4;
constexpr uint32_t kBufferTooSmall = 0x8190002Du;

struct Direction {
    const char* name;
    uint32_t inner;  // the host's inner PTZ command
};

const Direction kDirections[] = {
    {"up", 21},       {"down", 22},      {"left", 23},      {"right", 24},     {"up-left", 25},
    {"up-right", 26}, {"down-left", 27}, {"down-right", 28}, {"zoom-in", 11}, {"zoom-out", 12},
};

bool ParseLong(const std::string& text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || value < lo || value > hi) return false;
    *out = value;
    return true;
}

bool ParseDouble(const std::string& text, double* out) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0') return false;
    *out = value;
    return true;
}

int Usage(const char* what) {
    std::fprintf(stderr, "vexio-probe: %s (see --help)\n", what);
    return kExitUsage;
}

VexioPtzCommandParam Command(long channel, uint32_t inner, uint32_t stop, uint32_t speed) {
    VexioPtzCommandParam param;
    std::memset(&param, 0, sizeof(param));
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
    uint32_t length = static_cast<uint32_t>(buffer.size());
    uint32_t rc = api.DeviceObject_TransMethod(dev, request.c_str(), static_cast<uint32_t>(request.size()),
                                               buffer.data(), &length);
    if ((rc & 0x7FFFFFFFu) == (kBufferTooSmall & 0x7FFFFFFFu)) {
        buffer.assign(static_cast<size_t>(length) + 1, 0);
        length = static_cast<uint32_t>(buffer.size());
        rc = api.DeviceObject_TransMethod(dev, request.c_str(), static_cast<uint32_t>(request.size()), buffer.data(),
                                          &length);
    }
    answer->clear();
    if (rc == 0) answer->assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return rc;
}

// The answer document indented, or the text as it came.
std::string Pretty(const std::string& text) {
    if (text.empty()) return "(no answer document)";
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return text;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    return Json::writeString(writer, value);
}

std::string PositionRequest(long channel) {
    return R"({"method": "GetPtzPos", "channel": )" + std::to_string(channel) + R"(, "params": {}})";
}

int PrintPosition(const PluginApi& api, VexioDevice dev, long channel) {
    std::string answer;
    const uint32_t rc = CallMethod(api, dev, PositionRequest(channel), &answer);
    std::printf("GetPtzPos channel %ld -> %s\n", channel, DescribeCode(rc).c_str());
    if (rc == 0) std::printf("%s\n", Pretty(answer).c_str());
    return rc == 0 ? kExitOk : kExitFailed;
}

int Move(const PluginApi& api, VexioDevice dev, const std::vector<std::string>& a) {
    long channel = 0;
    long seconds = 0;
    long speed = 4;
    if (a.size() < 3 || a.size() > 4) return Usage("ptz move takes CHANNEL DIRECTION SECONDS [SPEED]");
    if (!ParseLong(a[0], 1, 255, &channel)) return Usage("CHANNEL must be a number from 1 to 255");
    const Direction* direction = nullptr;
    for (const Direction& d : kDirections) {
        if (a[1] == d.name) direction = &d;
    }
    if (direction == nullptr) {
        return Usage("DIRECTION is one of up, down, left, right, up-left, up-right, down-left, down-right, zoom-in, "
                     "zoom-out");
    }
    if (!ParseLong(a[2], 0, 3600, &seconds)) return Usage("SECONDS must be a number from 0 to 3600");
    if (a.size() == 4 && !ParseLong(a[3], 1, 255, &speed)) return Usage("SPEED must be a number from 1 to 255");
    VexioPtzCommandParam param = Command(channel, direction->inner, 0, static_cast<uint32_t>(speed));
    uint32_t rc = api.DeviceObject_PTZControl(dev, kOuterControl, &param, sizeof(param), nullptr);
    std::printf("PTZControl %s speed %ld -> %s\n", direction->name, speed, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    param.dwStop = 1;
    rc = api.DeviceObject_PTZControl(dev, kOuterControl, &param, sizeof(param), nullptr);
    std::printf("PTZControl %s stop after %ld s -> %s\n", direction->name, seconds, DescribeCode(rc).c_str());
    if (rc != 0) return kExitFailed;
    return PrintPosition(api, dev, channel);
}

int Preset(const PluginApi& api, VexioDevice dev, const std::vector<std::string>& a) {
    long channel = 0;
    long number = 0;
    if (a.size() != 3) return Usage("ptz preset takes set|go|clear CHANNEL N");
    const uint32_t inner = a[0] == "set" ? 8 : a[0] == "go" ? 39 : a[0] == "clear" ? 9 : 0;
    if (inner == 0) return Usage("ptz preset takes set, go or clear");
    if (!ParseLong(a[1], 1, 255, &channel)) return Usage("CHANNEL must be a number from 1 to 255");
    if (!ParseLong(a[2], 1, 255, &number)) return Usage("N must be a number from 1 to 255");
    VexioPtzCommandParam param = Command(channel, inner, 0, 0);
    param.uArgs.byPresetNum = static_cast<uint8_t>(number);
    const uint32_t rc = api.DeviceObject_PTZControl(dev, kOuterPreset, &param, sizeof(param), nullptr);
    std::printf("PTZControl preset %s %ld -> %s\n", a[0].c_str(), number, DescribeCode(rc).c_str());
    return rc == 0 ? kExitOk : kExitFailed;
}

int Route(const PluginApi& api, VexioDevice dev, const std::vector<std::string>& a) {
    long channel = 0;
    long route = 0;
    if (a.size() < 3) return Usage("ptz route takes get|set CHANNEL ROUTE [PRESETS...]");
    if (!ParseLong(a[1], 1, 255, &channel)) return Usage("CHANNEL must be a number from 1 to 255");
    if (!ParseLong(a[2], 1, 64, &route)) return Usage("ROUTE must be a number from 1 to 64");
    std::unique_ptr<VexioPtzPointList> list(new VexioPtzPointList);
    std::memset(list.get(), 0, sizeof(VexioPtzPointList));
    list->nChannel = static_cast<int16_t>(channel - 1);
    list->dwCruiseRoute = static_cast<uint32_t>(route);
    if (a[0] == "get") {
        if (a.size() != 3) return Usage("ptz route get takes CHANNEL ROUTE");
        VexioPtzCommandParam user = Command(channel, 0, 0, static_cast<uint32_t>(route));
        const uint32_t rc =
            api.DeviceObject_GetPTZConfig(dev, kGetCruise, list.get(), sizeof(VexioPtzPointList), &user);
        std::printf("GetPTZConfig route %ld -> %s\n", route, DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
        if (list->dwPointNum == 0xFFFFFFFFu) {
            std::printf("  the route is not enabled\n");
            return kExitOk;
        }
        for (uint32_t i = 0; i < list->dwPointNum && i < VEXIO_PTZ_ROUTE_POINTS; ++i) {
            const VexioPtzPoint& p = list->stPoints[i];
            if (p.wState == 0xFFFF) {
                std::printf("  %2u  (empty)\n", i + 1);
            } else {
                std::printf("  %2u  preset %u  dwell %u  speed %u\n", i + 1, p.dwPresetIndex, p.dwDwellTime,
                            p.dwSpeed);
            }
        }
        return kExitOk;
    }
    if (a[0] != "set") return Usage("ptz route takes get or set");
    if (a.size() - 3 > VEXIO_PTZ_WRITE_POINTS) return Usage("a route takes at most 32 presets");
    for (size_t i = 3; i < a.size(); ++i) {
        long preset = 0;
        if (!ParseLong(a[i], 1, 255, &preset)) return Usage("PRESETS must be numbers from 1 to 255");
        list->stPoints[i - 3].dwPresetIndex = static_cast<uint32_t>(preset);
    }
    list->dwPointNum = static_cast<uint32_t>(a.size() - 3);
    const uint32_t rc = api.DeviceObject_SetPTZConfig(dev, kSetCruise, list.get(), sizeof(VexioPtzPointList), nullptr);
    std::printf("SetPTZConfig route %ld, %u presets -> %s\n", route, list->dwPointNum, DescribeCode(rc).c_str());
    return rc == 0 ? kExitOk : kExitFailed;
}

int Pos(const PluginApi& api, VexioDevice dev, const std::vector<std::string>& a) {
    long channel = 0;
    if (a.size() != 1 && a.size() != 4) return Usage("ptz pos takes CHANNEL [PAN TILT ZOOM]");
    if (!ParseLong(a[0], 1, 255, &channel)) return Usage("CHANNEL must be a number from 1 to 255");
    if (a.size() == 4) {
        double pan = 0, tilt = 0, zoom = 0;
        if (!ParseDouble(a[1], &pan) || !ParseDouble(a[2], &tilt) || !ParseDouble(a[3], &zoom)) {
            return Usage("PAN, TILT and ZOOM must be numbers (degrees, degrees, zoom steps)");
        }
        Json::Value request(Json::objectValue);
        request["method"] = "SetPtzPos";
        request["channel"] = static_cast<int>(channel);
        request["params"]["panPos"] = pan;
        request["params"]["tiltPos"] = tilt;
        request["params"]["zoomPos"] = zoom;
        Json::StreamWriterBuilder writer;
        std::string answer;
        const uint32_t rc = CallMethod(api, dev, Json::writeString(writer, request), &answer);
        std::printf("SetPtzPos pan %g tilt %g zoom %g -> %s\n", pan, tilt, zoom, DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
    }
    return PrintPosition(api, dev, channel);
}

}  // namespace

int RunPtz(Probe& probe, const std::vector<std::string>& args) {
    if (args.size() < 6) return Usage("ptz takes ADDRESS PORT USER PASSWORD move|preset|route|pos ...");
    DeviceTarget t;
    if (!ParseDeviceTarget(args, &t)) return kExitUsage;
    const std::string action = args[4];
    const std::vector<std::string> rest(args.begin() + 5, args.end());
    int (*run)(const PluginApi&, VexioDevice, const std::vector<std::string>&) = nullptr;
    if (action == "move") run = Move;
    if (action == "preset") run = Preset;
    if (action == "route") run = Route;
    if (action == "pos") run = Pos;
    if (run == nullptr) return Usage("ptz takes move, preset, route or pos");
    const PluginApi& api = probe.api();
    DeviceHandle dev(api);
    if (!StartAndOpen(probe, t, &dev)) return kExitFailed;
    return run(api, dev.get(), rest);
}

int RunMethod(Probe& probe, const std::vector<std::string>& args) {
    if (args.size() != 5) return Usage("method takes ADDRESS PORT USER PASSWORD '<json request>'");
    DeviceTarget t;
    if (!ParseDeviceTarget(args, &t)) return kExitUsage;
    const PluginApi& api = probe.api();
    DeviceHandle dev(api);
    if (!StartAndOpen(probe, t, &dev)) return kExitFailed;
    std::string answer;
    const uint32_t rc = CallMethod(api, dev.get(), args[4], &answer);
    std::printf("TransMethod -> %s\n", DescribeCode(rc).c_str());
    if (rc == 0) std::printf("%s\n", Pretty(answer).c_str());
    return rc == 0 ? kExitOk : kExitFailed;
}

bool PtzTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
             const std::function<bool(bool, const std::string&)>& check,
             const std::function<void(const std::string&)>& note) {
    std::printf("\nptz\n");
    const FleetDevice* camera = nullptr;
    for (const FleetDevice& d : fleet) {
        int p = 0, t = 0, z = 0;
        if (camera == nullptr && Sim().TRSIM_PtzPosition(d.address.c_str(), d.port, 0, &p, &t, &z) == 0) camera = &d;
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
    bool ok = check(rc == 0, "OpenDevice " + device.address + ":" + std::to_string(device.port) + " -> " + Hex(rc));
    if (rc != 0) return false;
    int pan = 0, tilt = 0, zoom = 0;
    auto where = [&] {
        return Sim().TRSIM_PtzPosition(device.address.c_str(), device.port, 0, &pan, &tilt, &zoom) == 0;
    };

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
    ok &= check(rc == 0, "preset 1 stores the position -> " + Hex(rc));
    std::string answer;
    rc = CallMethod(api, dev.get(),
                    R"({"method": "SetPtzPos", "channel": 1, "params": {"panPos": 90, "tiltPos": -10, "zoomPos": 4}})",
                    &answer);
    found = where();
    ok &= check(rc == 0 && found && pan == 900 && tilt == -100 && zoom == 4,
                "SetPtzPos 90, -10, 4 -> " + Hex(rc) + ", the head at " + std::to_string(pan) + ", " +
                    std::to_string(tilt) + ", " + std::to_string(zoom));
    preset.dwPtzCmd = 39;
    rc = api.DeviceObject_PTZControl(dev.get(), kOuterPreset, &preset, sizeof(preset), nullptr);
    found = where();
    ok &= check(rc == 0 && found && pan == stored && tilt == 0,
                "going to preset 1 returns the head -> " + Hex(rc) + ", pan " + std::to_string(pan));
    rc = CallMethod(api, dev.get(), PositionRequest(1), &answer);
    ok &= check(rc == 0 && !answer.empty(), "GetPtzPos -> " + Hex(rc));
    if (rc == 0) note(answer.substr(0, answer.find('\n')));
    return ok;
}

}  // namespace probe

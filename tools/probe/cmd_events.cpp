// events and alarm-out: a device's alarms and online/offline changes as the
// host receives them, and its alarm outputs; plus the demo's events part.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "probe.h"
#include "sdk_runtime.h"

namespace probe {
namespace {

constexpr uint32_t kOnlineCode = 0x20223;
constexpr uint32_t kInvalidParam = 0x81900017u;

struct Event {
    uint32_t code;
    int32_t channel;
    uint32_t type;
    std::string text;
    std::string time;  // as the record gives it, local time
};

// The host's event callback: keeps every event, and prints it at once when asked.
class EventLog {
public:
    explicit EventLog(bool printAtOnce) : m_print(printAtOnce) {}

    static void Callback(VexioDevice, uint32_t code, int32_t channel, void* record, void*, void* user) {
        auto* self = static_cast<EventLog*>(user);
        const auto* r = static_cast<const VexioEventRecord*>(record);
        char time[64];
        std::snprintf(time, sizeof(time), "%04d-%02d-%02d %02d:%02d:%02d.%03d", r->nYear, r->nMonth, r->nDay,
                      r->nHour, r->nMinute, r->nSecond, r->nMicrosecond / 1000);
        Event e{code, channel, r->dwEventType,
                std::string(r->szEventText, strnlen(r->szEventText, sizeof(r->szEventText))), time};
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_print) std::printf("%s\n", Format(e).c_str());
        self->m_events.push_back(std::move(e));
    }

    // The callback codes of alarms read as decimal numbers (10000, 30000,
    // 40000), those of the connection events as hexadecimal ones.
    static std::string Format(const Event& e) {
        char code[16];
        std::snprintf(code, sizeof(code), e.code > 0xFFFF ? "0x%X" : "%u", e.code);
        char head[128];
        std::snprintf(head, sizeof(head), "  %s  code %-7s channel %-3d type 0x%05X  ", e.time.c_str(), code,
                      e.channel, e.type);
        return head + e.text;
    }

    std::vector<Event> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> events;
        events.swap(m_events);
        return events;
    }

private:
    bool m_print;
    std::mutex m_mutex;
    std::vector<Event> m_events;
};

using Target = DeviceTarget;

// ADDRESS PORT USER PASSWORD, then the subcommand's own arguments.
bool ParseTarget(const char* command, const std::vector<std::string>& args, size_t needed, size_t most,
                 Target* t) {
    if (args.size() < needed || args.size() > most) {
        std::fprintf(stderr, "vexio-probe: %s takes %u to %u arguments, %u given (see --help)\n", command,
                     static_cast<unsigned>(needed), static_cast<unsigned>(most),
                     static_cast<unsigned>(args.size()));
        return false;
    }
    return ParseDeviceTarget(args, t);
}

bool ParseNumber(const std::string& text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || value < lo || value > hi) return false;
    *out = value;
    return true;
}

// Read command 35; the text for the word, or the failure.
std::string ConnectionState(const PluginApi& api, VexioDevice dev) {
    uint32_t online = 0;
    const uint32_t rc = api.DeviceObject_GetConfigParam(dev, 35, &online, sizeof(online), nullptr);
    if (rc != 0) return "unknown (" + DescribeCode(rc) + ")";
    return online == 1 ? "online" : "offline (" + std::to_string(online) + ")";
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int RunEvents(Probe& probe, const std::vector<std::string>& args) {
    Target t;
    if (!ParseTarget("events", args, 4, 5, &t)) return kExitUsage;
    long seconds = 10;
    if (args.size() == 5 && !ParseNumber(args[4], 1, 86400, &seconds)) {
        std::fprintf(stderr, "vexio-probe: SECONDS must be a number from 1 to 86400, not '%s'\n", args[4].c_str());
        return kExitUsage;
    }
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        EventLog events(true);
        if (!StartAndOpen(probe, t, &dev)) {
            status = kExitFailed;
        } else {
            const uint32_t rc = api.DeviceObject_SetEventCallBack(dev.get(), &EventLog::Callback, &events);
            std::printf("SetEventCallBack -> %s\n", DescribeCode(rc).c_str());
            if (rc != 0) {
                status = kExitFailed;
            } else {
                std::printf("connection at the start: %s\n", ConnectionState(api, dev.get()).c_str());
                std::printf("events for %ld s (time, callback code, channel, type, text):\n", seconds);
                const auto begin = std::chrono::steady_clock::now();
                while (Seconds(begin) < static_cast<double>(seconds)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                std::printf("connection at the end: %s\n", ConnectionState(api, dev.get()).c_str());
                api.DeviceObject_SetEventCallBack(dev.get(), nullptr, nullptr);
                std::printf("%u event(s) in %ld s\n", static_cast<unsigned>(events.Take().size()), seconds);
            }
        }
        dev.Destroy();  // before the plugin stops
    }
    probe.Fini();
    return status;
}

int RunAlarmOut(Probe& probe, const std::vector<std::string>& args) {
    Target t;
    if (!ParseTarget("alarm-out", args, 5, 6, &t)) return kExitUsage;
    long output = 0;
    if (!ParseNumber(args[4], 0, 0xFFFF, &output)) {
        std::fprintf(stderr, "vexio-probe: OUTPUT must be an alarm output number from 1, not '%s'\n",
                     args[4].c_str());
        return kExitUsage;
    }
    int value = -1;  // read only
    if (args.size() == 6) {
        if (args[5] != "on" && args[5] != "off") {
            std::fprintf(stderr, "vexio-probe: the state must be on or off, not '%s'\n", args[5].c_str());
            return kExitUsage;
        }
        value = args[5] == "on" ? 1 : 0;
    }
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        if (!StartAndOpen(probe, t, &dev)) {
            status = kExitFailed;
        } else {
            const uint32_t out = static_cast<uint32_t>(output);
            if (value >= 0) {
                const uint32_t rc = api.DeviceObject_SetAlarmOut(dev.get(), out, static_cast<uint32_t>(value));
                std::printf("SetAlarmOut %u %s -> %s\n", out, value == 1 ? "on" : "off", DescribeCode(rc).c_str());
                if (rc != 0) status = kExitFailed;
            }
            uint32_t state = 0;
            const uint32_t rc = api.DeviceObject_GetAlarmOut(dev.get(), out, &state);
            if (rc == 0) {
                std::printf("alarm output %u is %s\n", out, state == 1 ? "on" : state == 0 ? "off" : "unknown");
            } else {
                std::printf("GetAlarmOut %u -> %s\n", out, DescribeCode(rc).c_str());
                status = kExitFailed;
            }
        }
        dev.Destroy();
    }
    probe.Fini();
    return status;
}

bool EventsTour(const PluginApi& api, const FleetDevice& device, const std::function<bool(bool, const std::string&)>& check,
                const std::function<void(const std::string&)>& note) {
    bool ok = true;
    if (device.users.empty()) return check(false, "the device has a user for the events tour");
    VexioDevLoginPara login;
    std::string error;
    if (!FirstUserLogin(device, &login, &error)) {
        return check(false, error);
    }
    DeviceHandle dev(api);
    EventLog events(false);
    if (!check(dev.Open(login) == 0, "OpenDevice for the events tour")) return false;

    const int listen = Sim().TRSIM_CallCount("TR_StartListen");
    const int listenEx = Sim().TRSIM_CallCount("TR_StartListenEx");
    uint32_t rc = api.DeviceObject_SetEventCallBack(dev.get(), &EventLog::Callback, &events);
    const bool extended = Sim().TRSIM_CallCount("TR_StartListenEx") > listenEx;
    const bool plain = Sim().TRSIM_CallCount("TR_StartListen") > listen;
    ok &= check(rc == 0 && extended != plain, "SetEventCallBack -> " + DescribeCode(rc) + ", listening with " +
                                                  (extended ? "TR_StartListenEx" : "TR_StartListen"));

    // Two alarm messages of the device: motion on channels 1 and 3, errors
    // of disks 1 and 3. The device's own scenario may add more events.
    const uint8_t motion[] = {1, 0, 1};
    const uint32_t disks = 0x5;
    const int reached = Sim().TRSIM_PushAlarm(device.address.c_str(), device.port, TR_MOTION_ALARM_EX, motion, 3) +
                        Sim().TRSIM_PushAlarm(device.address.c_str(), device.port, TR_DISK_ERROR_ALARM, &disks, 4);
    Sim().TRSIM_WaitIdle(10000);
    std::vector<Event> got = events.Take();
    int motionEvents = 0;
    int diskEvents = 0;
    for (const Event& e : got) {
        note("event " + EventLog::Format(e).substr(2));
        motionEvents += e.type == 0x20103 && (e.channel == 1 || e.channel == 3) ? 1 : 0;
        diskEvents += e.code == 30000 && (e.text == "DiskNo:1" || e.text == "DiskNo:3") ? 1 : 0;
    }
    ok &= check(reached == 2 && motionEvents == 2 && diskEvents == 2,
                "motion on channels 1 and 3, errors of disks 1 and 3 -> " + std::to_string(got.size()) +
                    " event(s) received");

    // The connection state twice: one online event.
    const std::string first = ConnectionState(api, dev.get());
    const std::string second = ConnectionState(api, dev.get());
    int online = 0;
    for (const Event& e : events.Take()) online += e.code == kOnlineCode ? 1 : 0;
    ok &= check(first == "online" && second == "online" && online == 1,
                "read command 35 twice -> " + first + ", " + second + "; " + std::to_string(online) +
                    " online event");

    char model[64] = {};
    rc = api.DeviceObject_GetConfigParam(dev.get(), 37, model, sizeof(model), nullptr);
    ok &= check(rc == 0 && device.model == model, "read command 37 -> \"" + std::string(model) + "\"");

    if (device.facts.alarmOutputs > 0) {
        uint32_t state = 7;
        const uint32_t on = api.DeviceObject_SetAlarmOut(dev.get(), 1, 1);
        const uint32_t read = api.DeviceObject_GetAlarmOut(dev.get(), 1, &state);
        ok &= check(on == 0 && read == 0 && state == 1, "alarm output 1 switched on and read back -> " +
                                                            DescribeCode(on) + ", state " + std::to_string(state));
        const uint32_t off = api.DeviceObject_SetAlarmOut(dev.get(), 1, 0);
        const uint32_t refused = api.DeviceObject_SetAlarmOut(dev.get(), device.facts.alarmOutputs + 1, 1);
        ok &= check(off == 0 && refused == kInvalidParam,
                    "switched off again; output " + std::to_string(device.facts.alarmOutputs + 1) + " refused -> " +
                        DescribeCode(refused));
    }
    rc = api.DeviceObject_SetEventCallBack(dev.get(), nullptr, nullptr);
    ok &= check(rc == 0, "SetEventCallBack without a callback (unsubscribe) -> " + DescribeCode(rc));
    return ok;
}

}  // namespace probe

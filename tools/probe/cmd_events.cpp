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

// Subscribes to a device's events, shows them, and reads or switches its alarm outputs. An
// EventLog goes to the plugin as the user pointer of its static callback; the callback turns a
// record into an Event under the log's mutex, and the command thread collects the events with
// Take. RunEvents and RunAlarmOut check their arguments before the plugin starts and destroy the
// device before Fini. EventsTour makes the same kind of calls against the simulator, compares what
// arrives with the alarms it pushed, and unsubscribes before its log goes away.
constexpr uint32_t kOnlineCode = 0x20223;
// The result the demo expects when it sets an output one past the device's last.
constexpr uint32_t kInvalidParam = 0x81900017u;

// Both strings are owned copies, so an Event stays usable after the callback has returned.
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
    explicit EventLog(bool printAtOnce, bool json = false) : m_print(printAtOnce), m_json(json) {}

    static void Callback(VexioDevice, uint32_t code, int32_t channel, void* record, void*, void* user) {
        auto* self = static_cast<EventLog*>(user);
        const auto* r = static_cast<const VexioEventRecord*>(record);
        Event e{code, channel, r->dwEventType,
                std::string(r->szEventText, strnlen(r->szEventText, sizeof(r->szEventText))),
                IsoTime(r->nYear, r->nMonth, r->nDay, r->nHour, r->nMinute, r->nSecond, r->nMicrosecond / 1000)};
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_print) PrintLine(Record(e), self->m_json);
        self->m_events.push_back(std::move(e));
    }

    // {"kind": "event", "time", "callbackCode", "channel", "eventType", "text"}
    static Json::Value Record(const Event& e) {
        Json::Value r(Json::objectValue);
        r["kind"] = "event";
        r["time"] = e.time;
        r["callbackCode"] = e.code;
        r["channel"] = e.channel;
        r["eventType"] = e.type;
        r["text"] = e.text;
        return r;
    }

    // The callback codes of alarms read as decimal numbers (10000, 30000,
    // 40000), those of the connection events as hexadecimal ones.
    static std::string Format(const Event& e) {
        char code[16];
        // 0x20223 lies above 0xFFFF and prints as 0x20223; 30000 lies below it and prints as
        // 30000.
        std::snprintf(code, sizeof(code), e.code > 0xFFFF ? "0x%X" : "%u", e.code);
        char head[128];
        // EventsTour cuts off the two leading spaces with substr(2), so the two places have to
        // change together.
        std::snprintf(head, sizeof(head), "  %s  code %-7s channel %-3d type 0x%05X  ", e.time.c_str(), code,
                      e.channel, e.type);
        return head + e.text;
    }

    // Swaps the list out under the lock and leaves the log empty, so a second call returns only
    // what arrived since the first. EventsTour relies on this to count online events separately
    // from the alarms.
    std::vector<Event> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Event> events;
        events.swap(m_events);
        return events;
    }

private:
    bool m_print;
    bool m_json;
    std::mutex m_mutex;
    std::vector<Event> m_events;
};

// Read command 35; the text for the word, or the failure.
std::string ConnectionState(const PluginApi& api, VexioDevice dev) {
    uint32_t online = 0;
    // The word starts at 0, and only the value 1 counts as online; a 0 gives "offline (0)".
    // EventsTour compares the result with exactly "online", so a failed read does not pass there.
    const uint32_t rc = api.DeviceObject_GetConfigParam(dev, 35, &online, sizeof(online), nullptr);
    if (rc != 0) return "unknown (" + DescribeCode(rc) + ")";
    return online == 1 ? "online" : "offline (" + std::to_string(online) + ")";
}

// Uses the steady clock, so a change of the system time neither shortens nor stretches a wait.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}


// {"kind": "connection", "time", "at": "start" or "end", "state"}
Json::Value ConnectionRecord(const PluginApi& api, VexioDevice dev, const char* at) {
    Json::Value r(Json::objectValue);
    r["kind"] = "connection";
    r["time"] = LocalNow();
    r["at"] = at;
    uint32_t online = 0;
    const uint32_t rc = api.DeviceObject_GetConfigParam(dev, 35, &online, sizeof(online), nullptr);
    if (rc != 0) {
        r["state"] = "unknown";
        r["result"] = Hex(rc);
        r["meaning"] = CodeMeaning(rc);
    } else {
        r["state"] = online == 1 ? "online" : "offline";
    }
    return r;
}

const char* StateName(uint32_t state) { return state == 1 ? "on" : state == 0 ? "off" : "unknown"; }

}  // namespace

int RunEvents(Probe& probe, const Arguments& args) {
    const long long seconds = args.Integer("SECONDS");
    EventLog events(true, args.json);
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        const uint32_t rc = api.DeviceObject_SetEventCallBack(dev, &EventLog::Callback, &events);
        Say("SetEventCallBack -> %s", DescribeCode(rc).c_str());
        if (rc != 0) return kExitFailed;
        PrintLine(ConnectionRecord(api, dev, "start"), args.json);
        Say("events for %lld s", seconds);
        const auto begin = std::chrono::steady_clock::now();
        while (Seconds(begin) < static_cast<double>(seconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        api.DeviceObject_SetEventCallBack(dev, nullptr, nullptr);
        PrintLine(ConnectionRecord(api, dev, "end"), args.json);
        Say("%u event(s) in %lld s", static_cast<unsigned>(events.Take().size()), seconds);
        return kExitOk;
    });
}

int RunAlarmOut(Probe& probe, const Arguments& args) {
    const uint32_t output = static_cast<uint32_t>(args.Integer("OUTPUT"));
    const bool set = args.Has("STATE");
    const uint32_t wanted = args.Text("STATE") == "on" ? 1u : 0u;
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        if (set) {
            const uint32_t rc = api.DeviceObject_SetAlarmOut(dev, output, wanted);
            Say("SetAlarmOut %u %s -> %s", output, StateName(wanted), DescribeCode(rc).c_str());
            if (rc != 0) return kExitFailed;
        }
        uint32_t state = 0;
        const uint32_t rc = api.DeviceObject_GetAlarmOut(dev, output, &state);
        if (rc != 0) {
            Say("GetAlarmOut %u -> %s", output, DescribeCode(rc).c_str());
            return kExitFailed;
        }
        Json::Value record = DeviceRecord(TargetOf(args));
        record["output"] = output;
        if (set) {
            Json::Value asked(Json::objectValue);
            asked["state"] = StateName(wanted);
            Json::Value stored(Json::objectValue);
            stored["state"] = StateName(state);
            const Json::Value write = WriteRecord(asked, stored);
            for (const std::string& name : write.getMemberNames()) record[name] = write[name];
        } else {
            record["state"] = StateName(state);
        }
        PrintRecord(record, args.json);
        return kExitOk;
    });
}

const Subcommand kEventsCommand{
    {"events",
     "subscribe to one device and print each event as it arrives, with the connection state at the start and at "
     "the end (--json: one JSON object per line)",
     {Form{"",
           true,
           {IntegerArg("SECONDS", 1, 86400, "how long to listen").Optional("10")},
           {},
           {},
           "",
           nullptr}},
     ""},
    RunEvents};

const Subcommand kAlarmOutCommand{
    {"alarm-out",
     "read an alarm output (from 1), or switch it and read it back",
     {Form{"",
           true,
           {IntegerArg("OUTPUT", 1, 65535, "the alarm output, from 1"),
            WordArg("STATE", {"on", "off"}, "switch the output").Optional()},
           {},
           {},
           "",
           nullptr}},
     ""},
    RunAlarmOut};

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

    const int listen = SdkCallCount("TR_StartListen");
    const int listenEx = SdkCallCount("TR_StartListenEx");
    uint32_t rc = api.DeviceObject_SetEventCallBack(dev.get(), &EventLog::Callback, &events);
    const bool extended = SdkCallCount("TR_StartListenEx") > listenEx;
    const bool plain = SdkCallCount("TR_StartListen") > listen;
    ok &= check(rc == 0 && extended != plain, "SetEventCallBack -> " + DescribeCode(rc) + ", listening with " +
                                                  (extended ? "TR_StartListenEx" : "TR_StartListen"));

    // Two alarm messages of the device: motion on channels 1 and 3, errors
    // of disks 1 and 3. The device's own scenario may add more events.
    const uint8_t motion[] = {1, 0, 1};
    const uint32_t disks = 0x5;
    const int reached = SimPushAlarm(device.address, device.port, TR_MOTION_ALARM_EX, motion, 3) +
                        SimPushAlarm(device.address, device.port, TR_DISK_ERROR_ALARM, &disks, 4);
    SimWaitIdle(10000);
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

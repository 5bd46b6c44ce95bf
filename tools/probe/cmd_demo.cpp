// demo: a tour of what the plugin does, against the simulated fleet. Every
// step is a check that prints "ok" or "FAIL"; the program exits 0 only when
// all of them held. With --json the tour goes to standard error and its
// checks and summary to standard output as one document.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo_video.h"
#include "probe.h"

namespace probe {
namespace {

// Drives the plugin's exported calls through a fixed series of steps that share one Demo, with the
// fleet file as the expected truth. StepStart obtains the interface that the registry and stop
// steps use again, and StepDevices fills the list of logged-in objects. The two login steps borrow
// the first open object from that list, and StepStop closes and destroys the objects before it
// calls Fini. Many checks compare the simulator's call counters before and after a call, so an
// unrelated plugin call between the two readings can change a result. Report keeps the tally that
// decides the exit code.
constexpr uint32_t kFail = 0xFFFFFFFFu;
constexpr uint32_t kNotSupported = 0x81900015u;
constexpr uint32_t kInvalidParam = 0x81900017u;
constexpr uint32_t kLoginRefused = 0x8190003Fu;
constexpr uint32_t kGeneral = 0x8190005Cu;
constexpr uint32_t kLastErrorNullObject = 4012;
constexpr uint32_t kLastErrorNotLoggedIn = 4021;
// The mask clears the top bit, so the value compared with the last error is 0x64, that is 100.
constexpr uint32_t kSdkPasswordError = 0x80000064u & 0x7FFFFFFFu;  // as the last error keeps it

using Slot = void (*)(void);

// Brings exports with different signatures to one pointer type so that they can be compared with
// table entries. The result is used for comparison only; calling through it would need a cast back
// to the real signature.
template <typename F>
Slot AsSlot(F function) {
    return reinterpret_cast<Slot>(function);
}

int Calls(const char* operation) { return SdkCallCount(operation); }

// Where the tour is printed: standard output, or standard error when the
// data is the --json document.
FILE* g_out = stdout;
int LoginCalls() { return Calls("TR_Login") + Calls("TR_LoginEx"); }

class Report {
public:
    void Section(const char* title) {
        std::fprintf(g_out, "\n%s\n", title);
        m_section = title;
    }
    bool Check(bool ok, const std::string& text) {
        std::fprintf(g_out, "  %-5s %s\n", ok ? "ok" : "FAIL", text.c_str());
        ++(ok ? m_passed : m_failed);
        Json::Value check(Json::objectValue);
        check["section"] = m_section;
        check["ok"] = ok;
        check["text"] = text;
        m_checks.append(check);
        return ok;
    }
    void Note(const std::string& text) { std::fprintf(g_out, "        %s\n", text.c_str()); }
    int passed() const { return m_passed; }
    int failed() const { return m_failed; }
    const Json::Value& checks() const { return m_checks; }

private:
    int m_passed = 0;
    int m_failed = 0;
    std::string m_section;
    Json::Value m_checks{Json::arrayValue};
};

// One fleet device whose OpenDevice returned 0. An entry is stored even if reading its facts
// failed afterwards, because its login must still be closed in StepStop.
struct LoggedIn {
    // Points into Demo::fleet and does not own the device; adding to or removing from that vector
    // after StepDevices could leave this dangling.
    const FleetDevice* fleet;
    VexioDevLoginPara login;
    // Sole owner of the device object, which makes an entry movable but not copyable.
    std::unique_ptr<DeviceHandle> handle;
    DeviceFacts facts;
    // StepSharedLogin requires this to be 1 before it accepts that two objects share a login.
    int sdkLoginCalls;  // TR_Login calls that its OpenDevice made
    bool described;     // the facts were read
};

struct Demo {
    Probe& probe;
    const PluginApi& api;
    Report report;
    std::vector<FleetDevice> fleet;
    VexioPluginInterface* iface = nullptr;
    std::vector<LoggedIn> devices;
    std::string videoDir;  // where the media part saves its video
};

std::string Endpoint(const FleetDevice& d) { return d.address + ":" + std::to_string(d.port); }

std::string Label(const FleetDevice& d) {
    std::string text = Endpoint(d);
    if (!d.model.empty()) text += " " + d.model;
    return text;
}

std::string LastErrorText(const PluginApi& api) {
    LastError last = ReadLastError(api);
    if (!last.present) return "no last error";
    return "last error " + DescribeCode(last.code);
}

// Configuration read 1; on success *layout names what is wrong with the
// record beyond its values ("" when nothing is).
bool ReadFacts(const PluginApi& api, VexioDevice dev, DeviceFacts* facts, uint32_t* rc, std::string* layout) {
    VexioDevBaseParam record;
    std::memset(&record, 0xCC, sizeof(record));  // the read must clear what it does not fill
    *rc = api.DeviceObject_GetConfigParam(dev, 1, &record, sizeof(record), nullptr);
    if (*rc != 0) return false;
    *facts = FactsFromRecord(record);
    // This block of zeros has the size of byReserved1 and also serves the two comparisons below,
    // so neither of the other reserved fields may grow larger than byReserved1.
    static const uint8_t kZero[sizeof(record.byReserved1)] = {};
    bool reservedClear = std::memcmp(record.byReserved1, kZero, sizeof(record.byReserved1)) == 0 &&
                         std::memcmp(record.wReserved2, kZero, sizeof(record.wReserved2)) == 0 &&
                         std::memcmp(record.byReserved3, kZero, sizeof(record.byReserved3)) == 0;
    layout->clear();
    if (!facts->pairsAgree) *layout = "the duplicated counts disagree";
    // Adds the separator only when the first problem was found too, giving "the duplicated counts
    // disagree, the reserved bytes were not cleared" when both apply.
    if (!reservedClear) *layout += std::string(layout->empty() ? "" : ", ") + "the reserved bytes were not cleared";
    return true;
}

// Compares the values only. pairsAgree is not part of the comparison; ReadFacts reports it through
// its layout text.
bool SameFacts(const DeviceFacts& a, const DeviceFacts& b) {
    return a.serial == b.serial && a.channels == b.channels && a.alarmInputs == b.alarmInputs &&
           a.alarmOutputs == b.alarmOutputs && a.disks == b.disks && a.deviceType == b.deviceType;
}

// ---- steps ----------------------------------------------------------------------------

bool StepStart(Demo& d) {
    d.report.Section("start");
    d.iface = d.api.ZPLUGIN_GetPluginInterface();
    if (!d.report.Check(d.iface != nullptr, "ZPLUGIN_GetPluginInterface returns the plugin interface")) return false;
    const char* version = d.iface->GetVersion();
    d.report.Check(version != nullptr && std::strcmp(version, "2.3.6.0") == 0,
                   std::string("version \"") + (version != nullptr ? version : "(null)") + "\"");

    void* table = &d;  // must come back null
    uint32_t rc = d.iface->QueryInterface(nullptr, "common", &table);
    d.report.Check(rc == kFail && table == nullptr,
                   "looking up \"common\" before the start is refused -> " + DescribeCode(rc));

    int initBefore = Calls("TR_Init");
    int messBefore = Calls("TR_SetDVRMessCallBack");
    rc = d.iface->Init(nullptr);
    d.probe.NoteStarted();
    int inits = Calls("TR_Init") - initBefore;
    int mess = Calls("TR_SetDVRMessCallBack") - messBefore;
    // The start slot answers 0 whatever the SDK said; the message callback is
    // registered only after the SDK accepted its initialisation.
    return d.report.Check(rc == 0 && inits == 1 && mess == 1,
                          "start slot (DeviceObject_Init) -> " + DescribeCode(rc) + ", SDK initialised and callbacks registered");
}

void StepDevices(Demo& d) {
    d.report.Section("devices (log in with the fleet file's first user, read the facts)");
    // The loop variable must stay a reference: its address goes into the entry, and the address of
    // a per-iteration copy would dangle after the loop.
    for (const FleetDevice& fleet : d.fleet) {
        if (fleet.users.empty()) {
            // A note leaves both counters alone, so a device without users neither passes nor
            // fails, though it still counts in the summary's fleet total.
            d.report.Note(Label(fleet) + ": no user in the fleet file, skipped");
            continue;
        }
        LoggedIn entry{&fleet, VexioDevLoginPara(), nullptr, DeviceFacts(), 0, false};
        std::string error;
        const FleetUser& user = fleet.users.front();
        if (!MakeLoginRecord(fleet.address, fleet.port, user.name, user.password, &entry.login, &error)) {
            d.report.Check(false, Label(fleet) + ": " + error);
            continue;
        }
        // The entry owns the object from here on, so each continue that does not store the entry
        // also gives up the handle.
        entry.handle.reset(new DeviceHandle(d.api));
        if (!entry.handle->valid()) {
            d.report.Check(false, Label(fleet) + ": DeviceObject_CreateInstance returned no object");
            continue;
        }
        // Counts TR_Login alone, unlike LoginCalls. A login made through TR_LoginEx would be
        // recorded as 0 and fail the later shared login check.
        int before = Calls("TR_Login");
        uint32_t rc = entry.handle->Open(entry.login);
        entry.sdkLoginCalls = Calls("TR_Login") - before;
        std::string head = Label(fleet) + " (user " + user.name + "): OpenDevice -> " + DescribeCode(rc);
        // The last error is fetched only when the login failed, and before another plugin call is
        // made.
        if (!d.report.Check(rc == 0, rc == 0 ? head : head + ", " + LastErrorText(d.api))) continue;
        std::string layout;
        // rc is reused here, so from this line on it holds the result of the configuration read,
        // not of the login.
        bool read = ReadFacts(d.api, entry.handle->get(), &entry.facts, &rc, &layout);
        if (!d.report.Check(read, read ? FormatFacts(entry.facts) : "GetConfigParam 1 -> " + DescribeCode(rc))) {
            // Stored with described still false: PrintSummary leaves the device out, but StepStop
            // still closes and destroys its object.
            d.devices.push_back(std::move(entry));
            continue;
        }
        // Set before the comparison, so the summary shows what the plugin reported even when that
        // differs from the fleet file.
        entry.described = true;
        bool same = SameFacts(entry.facts, fleet.facts);
        // Differing values are reported ahead of a layout problem, so when both occur the text
        // names only the values.
        d.report.Check(same && layout.empty(),
                       !same ? "the facts differ from the fleet file's: " + FormatFacts(fleet.facts)
                             : layout.empty() ? "the facts match the fleet file" : "device base record: " + layout);
        d.devices.push_back(std::move(entry));
    }
}

LoggedIn* Primary(Demo& d);

// The device information of every logged-in device, and one parameter
// changed through one view of a device and read back through the other.
void StepConfiguration(Demo& d) {
    d.report.Section("configuration (device information; a change read back through the other view)");
    for (LoggedIn& entry : d.devices) {
        if (!entry.handle->opened()) continue;
        d.report.Note(Label(*entry.fleet) + ":");
        d.report.Check(PrintDeviceInformation(d.api, entry.handle->get(), "        ", g_out),
                       Label(*entry.fleet) + ": GetConfigParam 4 -> device information");
    }
    LoggedIn* primary = Primary(d);
    if (primary == nullptr) return;
    const FleetDevice& fleet = *primary->fleet;
    VexioDevice dev = primary->handle->get();
    // Rename channel 1 through the picture record (the binary channel
    // configuration) and read the name back through "ChannelTitle".
    VexioPicParam picture;
    std::memset(&picture, 0, sizeof(picture));
    uint32_t channel = 1;
    uint32_t rc = d.api.DeviceObject_GetConfigParam(dev, 18, &picture, sizeof(picture), &channel);
    if (!d.report.Check(rc == 0, "GetConfigParam 18 (picture, channel 1) -> " + DescribeCode(rc) + ", name \"" +
                                     std::string(picture.szChannelName) + "\"")) {
        return;
    }
    const std::string original = picture.szChannelName;
    const char* renamed = "Demo renamed";
    std::snprintf(picture.szChannelName, sizeof(picture.szChannelName), "%s", renamed);
    picture.wChannel = 1;
    rc = d.api.DeviceObject_SetConfigParam(dev, 13, &picture, sizeof(picture), nullptr);
    d.report.Check(rc == 0, std::string("SetConfigParam 13 renames channel 1 to \"") + renamed + "\" -> " +
                                DescribeCode(rc));
    std::string text;
    const bool got = SimStructuredConfig(fleet.address, fleet.port, "ChannelTitle", 0, &text);
    d.report.Check(got && text.find(renamed) != std::string::npos,
                   "the device's structured view \"ChannelTitle\" reads " + text);
    std::snprintf(picture.szChannelName, sizeof(picture.szChannelName), "%s", original.c_str());
    rc = d.api.DeviceObject_SetConfigParam(dev, 13, &picture, sizeof(picture), nullptr);
    d.report.Check(rc == 0, "SetConfigParam 13 gives channel 1 its name \"" + original + "\" back -> " +
                                DescribeCode(rc));
}

// Finds the first entry whose handle is still open, or null if there is none. The pointer refers
// into d.devices and stays good only while that vector does not grow.
LoggedIn* Primary(Demo& d) {
    for (LoggedIn& entry : d.devices) {
        if (entry.handle->opened()) return &entry;
    }
    return nullptr;
}

void StepSharedLogin(Demo& d) {
    d.report.Section("shared login (a second object for the same device and user)");
    LoggedIn* first = Primary(d);
    if (first == nullptr) {
        d.report.Check(false, "no device is logged in to share");
        return;
    }
    const std::string label = Label(*first->fleet);

    DeviceHandle second(d.api);
    int before = LoginCalls();
    uint32_t rc = second.Open(first->login);
    int extra = LoginCalls() - before;
    d.report.Check(rc == 0 && extra == 0 && first->sdkLoginCalls == 1,
                   label + ": both objects logged in -> " + DescribeCode(rc) + ", TR_Login called " +
                       std::to_string(first->sdkLoginCalls + extra) + " time(s) for the two");
    if (rc != 0) return;
    DeviceFacts facts;
    std::string layout;
    bool read = ReadFacts(d.api, second.get(), &facts, &rc, &layout);
    d.report.Check(read && layout.empty() && SameFacts(facts, first->facts),
                   read ? "the second object reports the same facts" : "GetConfigParam 1 -> " + DescribeCode(rc));
    int logoutsBefore = Calls("TR_Logout");
    rc = second.Close();
    int logouts = Calls("TR_Logout") - logoutsBefore;
    d.report.Check(rc == 0 && logouts == 0, "closing the second object -> " + DescribeCode(rc) +
                                                ", the first keeps the login (TR_Logout calls: " +
                                                std::to_string(logouts) + ")");
}

void StepRefusedLogin(Demo& d) {
    d.report.Section("refused login (wrong password, then the same again)");
    LoggedIn* first = Primary(d);
    if (first == nullptr) {
        d.report.Check(false, "no device is logged in to try");
        return;
    }
    const std::string label = Label(*first->fleet);

    // Works on a copy, so the entry's good login record stays usable.
    VexioDevLoginPara wrong = first->login;
    // The length is bounded by the field because a password that fills it may have no terminator.
    size_t length = strnlen(wrong.szPassword, sizeof(wrong.szPassword));
    // Appending needs room for the new character and a terminator. In a field of 8, length 6 puts
    // '#' at index 6 and leaves index 7; length 7 fails the test and the last character is changed
    // instead. The byte after the new character must already be zero, since only one byte is
    // written.
    if (length + 1 < sizeof(wrong.szPassword)) {
        wrong.szPassword[length] = '#';  // one character more: never the right one
    } else {
        // Swaps the last character for a different one: '#' becomes '*', and everything else
        // becomes '#'.
        wrong.szPassword[length - 1] = wrong.szPassword[length - 1] == '#' ? '*' : '#';
    }

    DeviceHandle dev(d.api);
    int before = LoginCalls();
    uint32_t rc = dev.Open(wrong);
    int calls = LoginCalls() - before;
    LastError last = ReadLastError(d.api);
    // At least one login call must be counted, which shows that the SDK was really asked and the
    // refusal was not a local one.
    d.report.Check(rc == kLoginRefused && calls >= 1 && last.present && last.code == kSdkPasswordError,
                   label + ": wrong password -> " + DescribeCode(rc) + ", refused by the device (" +
                       LastErrorText(d.api) + ")");
    before = LoginCalls();
    rc = dev.Open(wrong);
    calls = LoginCalls() - before;
    // Both attempts return the same code, so the call count is what tells them apart: at least 1
    // for the first refusal and 0 for this one.
    d.report.Check(rc == kLoginRefused && calls == 0,
                   "the same password again -> " + DescribeCode(rc) + ", refused by the failure limiter (" +
                       std::to_string(calls) + " SDK login calls)");
}

// Runs a table of calls that lack a device object, a login record or a login, and compares each
// return code and, where the case asks for it, the last error.
void StepBadArguments(Demo& d) {
    d.report.Section("bad arguments");
    DeviceHandle fresh(d.api);  // never logged in
    VexioDevLoginPara login;
    // A zeroed but present record makes the missing device object the point of the first case, not
    // a null login pointer.
    std::memset(&login, 0, sizeof(login));
    const PluginApi& api = d.api;
    VexioDevBaseParam record;
    // lastError is compared only when checkLastError is true; the 0 in the other rows is a filler
    // and not an expected value.
    struct Case {
        const char* text;
        std::function<uint32_t()> call;
        uint32_t expected;
        bool checkLastError;
        uint32_t lastError;
    };
    // The calls capture this function's locals by reference, so the table must not outlive it. The
    // two null-object clean-up calls differ on purpose: CloseDevice is expected to fail,
    // DestroyInstance to return 0.
    const Case cases[] = {
        {"OpenDevice without a device object", [&] { return api.DeviceObject_OpenDevice(nullptr, &login); }, kFail,
         false, 0},
        {"OpenDevice without a login record", [&] { return api.DeviceObject_OpenDevice(fresh.get(), nullptr); },
         kFail, false, 0},
        {"StopStream without a device object", [&] { return api.DeviceObject_StopStream(nullptr); }, kFail, true,
         kLastErrorNullObject},
        {"GetConfigParam 1 on an object that is not logged in",
         [&] { return api.DeviceObject_GetConfigParam(fresh.get(), 1, &record, sizeof(record), nullptr); }, kGeneral,
         true, kLastErrorNotLoggedIn},
        {"CloseDevice without a device object", [&] { return api.DeviceObject_CloseDevice(nullptr); }, kFail, false,
         0},
        {"DestroyInstance without a device object", [&] { return api.DeviceObject_DestroyInstance(nullptr); }, 0,
         false, 0},
    };
    for (const Case& c : cases) {
        uint32_t rc = c.call();
        bool ok = rc == c.expected;
        std::string text = std::string(c.text) + " -> " + DescribeCode(rc);
        if (c.checkLastError) {
            // Read straight after the call under test, before another case can replace the error.
            LastError last = ReadLastError(api);
            ok = ok && last.present && last.code == c.lastError;
            text += ", " + LastErrorText(api);
        }
        d.report.Check(ok, text);
    }
}

void StepSettings(Demo& d) {
    d.report.Section("settings (Plugin_SetConfig)");
    struct Case {
        const char* text;
        const char* command;
        const char* message;
        uint32_t expected;
    };
    // Expects different codes for a bad message and an unknown command. The wait time is sent as a
    // JSON string; 3000 must be accepted and 20000 refused, which does not fix the exact limit
    // between them.
    const Case cases[] = {
        {"query wait time 3000 ms", "ConfigChangeNotify", R"({"drvConfig":[{"key":"query_waittime","value":"3000"}]})",
         0},
        {"query wait time 20000 ms (out of range)", "ConfigChangeNotify",
         R"({"drvConfig":[{"key":"query_waittime","value":"20000"}]})", kInvalidParam},
        {"a message that is not JSON", "ConfigChangeNotify", "{drvConfig", kInvalidParam},
        {"an unknown command", "NoSuchCommand", "{}", kNotSupported},
        {"no command and no message", nullptr, nullptr, kInvalidParam},
    };
    for (const Case& c : cases) {
        uint32_t rc = d.api.Plugin_SetConfig(c.command, c.message);
        d.report.Check(rc == c.expected, std::string(c.text) + " -> " + DescribeCode(rc));
    }
}

void StepRegistry(Demo& d) {
    d.report.Section("interface registry");
    const char* const kListed[] = {"common", "stream", "record", "talk", "params",
                                   "ptz",    "control", "status", "devsearch"};
    const char** names = d.iface->GetInterfaceNames();
    std::string joined;
    bool same = names != nullptr;
    size_t count = 0;
    for (; names != nullptr && names[count] != nullptr; ++count) {
        joined += (count != 0 ? " " : "") + std::string(names[count]);
        same = same && count < sizeof(kListed) / sizeof(kListed[0]) && std::strcmp(names[count], kListed[count]) == 0;
    }
    same = same && count == sizeof(kListed) / sizeof(kListed[0]);
    d.report.Check(same, "listed interfaces: " + joined);

    // Table slots are the exported bodies themselves.
    struct SlotCase {
        const char* interfaceName;
        size_t slot;
        Slot expected;
        const char* exportName;
    };
    const SlotCase slots[] = {
        {"common", 0, AsSlot(d.api.DeviceObject_SetLogCB), "DeviceObject_SetLogCB"},
        {"common", 4, AsSlot(d.api.DeviceObject_OpenDevice), "DeviceObject_OpenDevice"},
        {"common", 5, AsSlot(d.api.DeviceObject_CloseDevice), "DeviceObject_CloseDevice"},
        {"stream", 1, AsSlot(d.api.DeviceObject_StopStream), "DeviceObject_StopStream"},
        {"params", 0, AsSlot(d.api.DeviceObject_GetConfigParam), "DeviceObject_GetConfigParam"},
    };
    for (const SlotCase& c : slots) {
        void* table = nullptr;
        uint32_t rc = d.iface->QueryInterface(nullptr, c.interfaceName, &table);
        bool ok = rc == 0 && table != nullptr && static_cast<Slot*>(table)[c.slot] == c.expected;
        d.report.Check(ok, std::string("\"") + c.interfaceName + "\" slot " + std::to_string(c.slot) + " is " +
                               c.exportName + " (lookup -> " + DescribeCode(rc) + ")");
    }

    void* table = nullptr;
    uint32_t rc = d.iface->QueryInterface(nullptr, "transmethod", &table);
    d.report.Check(rc == 0 && table != nullptr, "\"transmethod\" is found although it is not listed -> " + DescribeCode(rc));
    table = &d;
    rc = d.iface->QueryInterface(nullptr, "no-such-interface", &table);
    d.report.Check(rc == kFail && table == nullptr, "an unknown name is refused -> " + DescribeCode(rc));
}

// ---- media: live video, records, playback, snapshot ----------------------------------
void StepMedia(Demo& d) {
    d.report.Section("media");
    if (d.fleet.empty() || d.fleet.front().users.empty()) {
        d.report.Check(false, "the fleet's first device has a user for the media tour");
        return;
    }
    const FleetDevice& device = d.fleet.front();
    d.report.Note("against " + Label(device));
    MediaTour(d.api, device.address, device.port, device.users.front().name, device.users.front().password,
              [&d](bool ok, const std::string& text) { return d.report.Check(ok, text); }, d.videoDir,
              [&d](const std::string& text) { d.report.Note(text); });
}

// ---- events: alarms, connection state, model, alarm outputs --------------------------
void StepEvents(Demo& d) {
    d.report.Section("events");
    // Tests only for an empty fleet; the whole device record is passed on, so its user list may
    // still be empty.
    if (d.fleet.empty()) {
        d.report.Check(false, "the fleet has a device for the events tour");
        return;
    }
    const FleetDevice& device = d.fleet.front();
    d.report.Note("against " + Label(device));
    // Two callbacks are passed: the first counts towards the result, the second prints without
    // counting.
    EventsTour(d.api, device, [&d](bool ok, const std::string& text) { return d.report.Check(ok, text); },
               [&d](const std::string& text) { d.report.Note(text); });
}

// ---- time: the device clock ------------------------------------------------------------
void StepTime(Demo& d) {
    d.report.Section("time");
    if (d.fleet.empty()) {
        d.report.Check(false, "the fleet has a device for the clock");
        return;
    }
    const FleetDevice& device = d.fleet.front();
    d.report.Note("against " + Label(device));
    // Passes no note callback, so what this tour reports through d can only be a counted check.
    TimeTour(d.api, device, [&d](bool ok, const std::string& text) { return d.report.Check(ok, text); });
}

// ---- schedules: a motion schedule and a record schedule ------------------------------
void StepSchedules(Demo& d) {
    d.report.Section("schedules");
    if (d.fleet.empty() || d.fleet.front().users.empty()) {
        d.report.Check(false, "the fleet's first device has a user for the schedules");
        return;
    }
    const FleetDevice& device = d.fleet.front();
    d.report.Note("against " + Label(device));
    ScheduleTour(d.api, device.address, device.port, device.users.front().name, device.users.front().password,
                 [&d](bool ok, const std::string& text) { return d.report.Check(ok, text); });
}

void StepStop(Demo& d) {
    d.report.Section("stop");
    int logoutsBefore = Calls("TR_Logout");
    size_t open = 0;
    bool closed = true;
    for (LoggedIn& entry : d.devices) {
        if (!entry.handle->opened()) continue;
        ++open;
        closed = entry.handle->Close() == 0 && closed;
    }
    int logouts = Calls("TR_Logout") - logoutsBefore;
    d.report.Check(closed && logouts == static_cast<int>(open),
                   "CloseDevice on " + std::to_string(open) + " object(s) -> 0, " + std::to_string(logouts) +
                       " SDK logout(s)");
    bool destroyed = true;
    for (LoggedIn& entry : d.devices) destroyed = entry.handle->Destroy() == 0 && destroyed;
    d.report.Check(destroyed, "DestroyInstance on " + std::to_string(d.devices.size()) + " object(s) -> 0");

    int cleanupsBefore = Calls("TR_Cleanup");
    uint32_t rc = d.iface->Fini();
    d.probe.NoteFinished();
    d.report.Check(rc == 0 && Calls("TR_Cleanup") - cleanupsBefore == 1,
                   "stop slot (DeviceObject_Fini) -> " + DescribeCode(rc) + ", SDK cleaned up");
}

void PrintSummary(const Demo& d) {
    std::fprintf(g_out, "\nsummary\n");
    std::fprintf(g_out, "  %-22s %-14s %-20s %4s %4s %4s %5s %4s\n", "device", "model", "serial", "ch", "in", "out",
                "disks", "type");
    size_t described = 0;
    for (const LoggedIn& entry : d.devices) {
        if (!entry.described) continue;
        const DeviceFacts& f = entry.facts;
        ++described;
        std::fprintf(g_out, "  %-22s %-14s %-20s %4u %4u %4u %5u %4u\n", Endpoint(*entry.fleet).c_str(),
                    entry.fleet->model.c_str(), f.serial.c_str(), f.channels, f.alarmInputs, f.alarmOutputs, f.disks,
                    f.deviceType);
    }
    std::fprintf(g_out, "  %s of %s fleet device(s) logged in and described; %d check(s) passed, %d failed\n",
                std::to_string(described).c_str(), std::to_string(d.fleet.size()).c_str(), d.report.passed(),
                d.report.failed());
    std::fprintf(g_out, "%s\n", d.report.failed() == 0 ? "demo: everything expected happened" : "demo: FAILED");
}

Json::Value SummaryRecord(const Demo& d, const std::string& fleetPath) {
    Json::Value record(Json::objectValue);
    record["fleet"] = fleetPath;
    record["devsim"] = DevsimAddress().empty() ? Json::Value() : Json::Value(DevsimAddress());
    Json::Value devices(Json::arrayValue);
    for (const LoggedIn& entry : d.devices) {
        if (!entry.described) continue;
        Json::Value device(Json::objectValue);
        device["address"] = entry.fleet->address;
        device["port"] = entry.fleet->port;
        device["model"] = entry.fleet->model;
        device["facts"] = FactsRecord(entry.facts);
        devices.append(device);
    }
    record["devices"] = devices;
    record["checks"] = d.report.checks();
    record["passed"] = d.report.passed();
    record["failed"] = d.report.failed();
    return record;
}

}  // namespace

int RunDemo(Probe& probe, const Arguments& args) {
    g_out = args.json ? stderr : stdout;
    const std::string& fleetPath = probe.FleetPath();
    if (fleetPath.empty()) {
        Say("no fleet file found (conf/sim-fleet.json); pass --fleet PATH");
        return kExitFailed;
    }
    Demo d{probe, probe.api(), Report(), {}, nullptr, {}, {}};
    std::string error;
    if (!ReadFleetFile(fleetPath, &d.fleet, &error)) {
        Say("%s", error.c_str());
        return kExitFailed;
    }
    // In this process the devices start empty: the tour loads its fleet. A
    // devsim's devices are used as they are, unless --fleet asks otherwise.
    const std::string devsim = DevsimAddress();
    if ((probe.options().fleetGiven || devsim.empty()) && !AddFleetDevices(fleetPath, d.fleet.size(), &error)) {
        Say("%s", error.c_str());
        return kExitFailed;
    }
    if (!DemoVideoDirectory(args.Text("out"), &d.videoDir)) return kExitFailed;
    std::fprintf(g_out, "vexio-probe demo\n  module  %s\n  fleet   %s (%s device(s))%s\n  video   %s\n",
                 probe.options().modulePath.c_str(), fleetPath.c_str(), std::to_string(d.fleet.size()).c_str(),
                 devsim.empty() ? "" : (", against the devsim at " + devsim).c_str(), d.videoDir.c_str());
    if (StepStart(d)) {
        StepDevices(d);
        StepConfiguration(d);
        StepSharedLogin(d);
        StepRefusedLogin(d);
        StepBadArguments(d);
        StepSettings(d);
        StepRegistry(d);
        StepMedia(d);
        StepEvents(d);
        d.report.Section("status and search");
        StatusTour(d.api, d.fleet, [&d](bool ok, const std::string& t) { return d.report.Check(ok, t); },
                   [&d](const std::string& t) { d.report.Note(t); });
        d.report.Section("ptz");
        PtzTour(d.api, d.fleet, [&d](bool ok, const std::string& t) { return d.report.Check(ok, t); }, [&d](const std::string& t) { d.report.Note(t); });
        StepTime(d);
        StepSchedules(d);
        StepStop(d);
    } else {
        d.report.Note("the plugin did not start; nothing more to try");
    }
    PrintSummary(d);
    if (args.json) PrintRecord(SummaryRecord(d, fleetPath), true);
    return d.report.failed() == 0 ? kExitOk : kExitFailed;
}

const Subcommand kDemoCommand{
    {"demo",
     "tour the plugin against the simulated fleet (the sample fleet unless --fleet names another) and print "
     "each check and a summary; exits 0 only when everything expected happened (the default subcommand)",
     {Form{"",
           false,
           {},
           {TextArg("out", 1, 0,
                    "the directory the tour saves its live stream and playback into, as H.264 files (made when "
                    "missing; default: a new directory among the temporary files)")
                .As("DIR")},
           {},
           "",
           nullptr}},
     "In this process the tour loads its fleet into the devices, which start empty. Against a vexio-devsim "
     "(TRSIM_DEVSIM) it tours the devices devsim already has and loads the fleet only when --fleet is given; it "
     "puts back what it changes."},
    RunDemo};

}  // namespace probe

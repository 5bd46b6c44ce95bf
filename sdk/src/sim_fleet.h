// The simulated devices behind the SDK: the fleet, its devices and users,
// and the logins the devices hold.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <json/json.h>

#include "link.h"
#include "sim_ptz.h"


namespace trsdk {
namespace sim {

struct SimUser {
    std::string name;
    std::string password;
    uint32_t group = 0;  // id of its SimGroup; 0 until the accounts are first used (sim_net_ops.cpp)
};

// A user group of a device's accounts.
struct SimGroup {
    uint32_t id = 0;  // from 1
    std::string name;
};

// Media of a device (fleet keys "fps", "bitrateKbps", "records").
struct SimMedia {
    int fps = 25;
    int bitrateKbps = 1024;
    bool filler = false;            // "video": "filler"; else H.264 pictures
    bool recordsGiven = false;      // "records" lists the files; else continuous recording
    std::vector<RecordFile> records;
};

// Alarms of a device: an optional scenario (fleet key "alarmScenario",
// sim_events_json.cpp) of messages sent again and again to its listening
// logins, and the states of its alarm outputs.
struct SimAlarmStep {
    uint32_t command = 0;
    std::vector<uint8_t> buffer;  // as the SDK's message callback receives it
    int periodMs = 0;
    std::chrono::steady_clock::time_point due{};  // next sending (set when the device is added)
};

struct SimEvents {
    std::vector<SimAlarmStep> scenario;
    std::vector<uint16_t> alarmOutputs;  // one state per output, 0 off or 1 on
};

// Status of a device (sim_status_json.cpp): its disks and SD cards, the
// channels that lost their video or cannot take a snapshot, the alarm-input states that alarm
// messages raised, and the texts it announces to a LAN search (fleet keys
// "netmask", "gateway", "mac" feed the network configuration; "series" is
// the announced device type).
struct SimDisk {
    uint32_t capacityMB = 0;
    uint32_t freeMB = 0;
    uint8_t state = 0;
};

struct SimStatus {
    std::vector<SimDisk> disks;
    std::vector<SimDisk> sdCards;
    std::vector<int> videoLoss;          // channels counted from 0
    std::vector<int> failingSnapshots;   // channels counted from 0 whose snapshot fails
    std::vector<int32_t> alarmInputs;    // one state per alarm input, 1 once raised
    std::string netmask;                 // empty: the defaults of the network configuration
    std::string gateway;
    std::string mac;
    std::string series;
};

// Device information (fleet keys "talkFormats" and "dst", sim_info_json.cpp).
struct SimDstPoint {
    int month = 0;
    int week = 0;     // 1..4, -1 the last week of the month
    int weekday = 0;  // 0 Sunday .. 6
    int hour = 0;
    int minute = 0;
    int day = 0;      // by-date periods
    int year = 0;
};

struct SimDst {
    bool enable = false;
    int type = 1;  // 0 by date, 1 by week
    SimDstPoint begin{3, -1, 0, 2, 0, 0, 0};
    SimDstPoint end{10, -1, 0, 3, 0, 0, 0};
};

struct SimInfo {
    std::vector<uint32_t> talkFormats{4};  // format numbers of TR_DEVSTATE_TALK_FORMATS, in order
    SimDst dst;
};

// The device-information keys of one device object; false with the reason.
bool ReadDeviceInfo(const Json::Value& object, int index, SimInfo* info, std::string* reason);

struct SimDevice {
    std::string address;
    uint16_t port = 0;
    std::vector<SimUser> users;
    bool secondLoginOnly = false;  // only the second login method succeeds
    DeviceFacts facts;
    SimMedia media;
    SimEvents events;
    // Configuration (sim_config.h): fleet keys "name" and "audioChannels",
    // and the model built from them, the facts and the "config" overrides.
    // A model is large: a device whose document overrides nothing gets its
    // model when it is first used (DeviceModel), until then it is null.
    std::string name;
    uint8_t audioChannels = 0;
    Json::Value config;
    // Accounts, clock and power (sim_net_ops.cpp): the user groups, the
    // device clock's offset from the machine's local clock in seconds
    // (fleet key "clockOffsetSeconds"), and switching off: for how long
    // (fleet key "offSeconds") and until when.
    std::vector<SimGroup> groups;
    int64_t clockOffsetSeconds = 0;
    int offSeconds = 10;
    bool switchedOff = false;
    std::chrono::steady_clock::time_point onAgain{};
    SimInfo info;
    // Fixed answers a test set with TRSIM_SetQueryAnswer, by operation and type.
    std::map<std::pair<std::string, int32_t>, std::vector<uint8_t>> answers;
    SimStatus status;
    // PTZ heads, location and the PTZ call journal (sim_ptz.h): fleet keys
    // "ptz" and "location".
    SimPtz ptz;
};

// The status keys of one device object (sim_status_json.cpp); facts are the
// device's own, already read (a "disks" array sets their disk count).
bool ReadDeviceStatus(const Json::Value& object, int index, DeviceFacts* facts, SimStatus* status,
                      std::string* reason);
// An alarm message the device sends raises the alarm inputs it flags; only
// messages of the commands RaisesAlarmInputs names flag any.
void NoteAlarmInputs(SimDevice* device, uint32_t command, const std::vector<uint8_t>& buffer);
bool RaisesAlarmInputs(uint32_t command);
// Whether the device is switched off now (it then refuses logins as an
// unreachable device); sim_net_ops.cpp.
bool SwitchedOff(SimDevice& device);

// The alarm keys of one device object (sim_events_json.cpp); facts are the
// device's own, already read. False with the reason.
bool ReadDeviceEvents(const Json::Value& object, int index, const DeviceFacts& facts, SimEvents* events,
                      std::string* reason);

// The media keys of one device object of a fleet document (sim_media_json.cpp);
// false with the reason, as the rest of the document's reading does.
bool ReadDeviceMedia(const Json::Value& object, int index, SimMedia* media, std::string* reason);

// Parse a fleet document {"devices": [ ... ]}. On failure returns false,
// leaves *devices alone and says why in *reason.
bool ParseFleetDocument(const std::string& text, std::vector<SimDevice>* devices, std::string* reason);

struct AlarmPush;  // sim_alarm_batch.h

// The process-wide fleet. Thread-safe; never destroyed, so that SDK threads
// still running at process exit find it intact.
class Fleet {
public:
    static Fleet& Instance();

    // Forget every device and every login, without reports.
    void Reset();
    // Add devices; one with the address and port of a known device replaces
    // it. Logins held on a replaced device stay valid.
    void Add(const std::vector<SimDevice>& devices);
    // Drop every login on the device at address:port and report them through
    // the link events. Returns how many were dropped.
    int Disconnect(const std::string& address, int port);

    void SetEvents(LinkEvents* events);
    // Logins the devices hold now.
    size_t SessionCount();
    LoginReply Login(const LoginRequest& request);
    uint32_t Logout(uint64_t session);
    uint32_t Reboot(uint64_t session);

    // ---- media (sim_media.cpp) ----
    bool HasDevice(const std::string& address, int port);
    uint32_t OpenMedia(uint64_t session, int channel, MediaProfile* profile);
    uint32_t FindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end,
                         std::vector<RecordFile>* files);
    uint32_t Snapshot(uint64_t session, int channel, int quality, int imageSize, std::vector<uint8_t>* jpeg);

    // ---- events (sim_events.cpp) ----
    uint32_t Listen(uint64_t session, bool start, bool extended);
    uint32_t SetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs);
    uint32_t GetAlarmOutputs(uint64_t session, std::vector<uint16_t>* states);
    // Send an alarm message to the listening logins of the device; how many
    // it reaches (0 for an unknown device).
    int PushAlarm(const std::string& address, int port, uint32_t command, const std::vector<uint8_t>& buffer);
    // A batch of alarm messages, each as PushAlarm sends one, in order; how
    // many logins they reach together.
    int PushAlarms(const std::vector<AlarmPush>& alarms);

    // ---- every other operation (sim_ops.cpp) ----
    // A login's request (session set) or a control request for a device
    // (session 0, address and port).
    LinkReply Request(const LinkRequest& request);

    // ---- status (sim_status.cpp) ----
    // The device at address:port takes newAddress: its logins drop with a
    // report, as after a DHCP renewal. 0, or -1 for an unknown device or an
    // address already taken.
    int Move(const std::string& address, int port, const std::string& newAddress);
    // A request that every device answers (the LAN search); one reply per
    // device, in the fleet's order.
    std::vector<LinkReply> Broadcast(const LinkRequest& request);

private:
    Fleet() = default;
    // Alarm scenarios (sim_events.cpp): the due times of newly added
    // devices, with m_mutex held; the thread that sends them.
    void ArmScenarios();
    void RunScenarios();

    using DeviceKey = std::pair<std::string, uint16_t>;
    struct Session {
        DeviceKey device;
        std::string user;
        int listens = 0;  // started and not yet stopped listenings; alarm messages reach it while above 0
    };
    using Sessions = std::map<uint64_t, Session>;
    using Listening = std::shared_ptr<const std::vector<uint64_t>>;
    // With m_mutex held: a session's listening began or ended; a session
    // ends (its listening with it). Both keep m_listening in step.
    void SetListening(uint64_t session, const DeviceKey& device, bool listening);
    Sessions::iterator EraseSession(Sessions::iterator session);

    std::mutex m_mutex;  // guards everything below
    std::map<DeviceKey, SimDevice> m_devices;
    Sessions m_sessions;
    // The listening sessions of each device, by id, kept as sessions start
    // and stop listening: an alarm finds its receivers without a look at
    // every session. A list is replaced, never changed, so that reports on
    // their way keep the one they were given.
    struct DeviceKeyHash {
        size_t operator()(const DeviceKey& key) const {
            return std::hash<std::string>()(key.first) * 31u + key.second;
        }
    };
    std::unordered_map<DeviceKey, Listening, DeviceKeyHash> m_listening;
    LinkEvents* m_events = nullptr;
    bool m_scenarioThread = false;           // started on the first scenario
    std::condition_variable m_scenarioWake;  // devices added or forgotten
};

}  // namespace sim
}  // namespace trsdk

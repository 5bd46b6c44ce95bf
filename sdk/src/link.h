// The narrow link between the SDK's client side (handles, last error,
// callbacks, the TR_ functions) and the devices it talks to.
//
// The client never touches a device directly: it sends requests through a
// DeviceLink and receives unsolicited reports through LinkEvents. Everything
// that crosses the link is plain data (texts, numbers, SDK error numbers), so
// the devices can live in this process (the simulated fleet) or in another
// process reached over a socket without a change on the client side.
//
// Sessions: the client names each login with a session id of its own choice
// (its login handle), unique for the whole process run. The device side keeps
// its sessions under that id and answers TR_ERR_INVALID_HANDLE for an id it
// does not know (never logged in, logged out, dropped by a disconnect or
// forgotten by a reset of the fleet).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trsdk {

// What a device tells about itself at login.
struct DeviceFacts {
    std::string serial;  // at most 48 bytes
    uint8_t channels = 1;
    uint8_t alarmInputs = 0;
    uint8_t alarmOutputs = 0;
    uint8_t disks = 0;
    uint8_t deviceType = 0;
    std::string model;
    int32_t softwareVersion = 5;
    bool structuredConfig = false;
    std::vector<std::string> channelNames;  // UTF-8
};

enum class LoginMethod { First, Second };

struct LoginRequest {
    uint64_t session = 0;  // chosen by the client, never reused
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;
    LoginMethod method = LoginMethod::First;
};

struct LoginReply {
    uint32_t error = 0;             // 0: logged in; else the SDK error number
    bool secondMethodOnly = false;  // the device refused the first method itself
    DeviceFacts facts;              // filled on success
};

// ---- media ----
// Times on the media requests are the device's local wall-clock time in
// seconds since 1970-01-01 00:00:00 (no time zone applied).
struct MediaProfile {
    int fps = 25;
    int bitrateKbps = 1024;
    // The device's streams carry filler bytes instead of pictures (its
    // "video" fleet key); only the device side reads it.
    bool filler = false;
};

struct RecordFile {
    int channel = 0;  // counted from 0
    int64_t start = 0;
    int64_t end = 0;
    int type = 0;           // SDK record file type
    uint32_t sizeKB = 0;
    std::string name;       // at most 127 bytes
};

// ---- generic requests ----
// Every operation added since the media and event calls crosses the link as
// one generic request and its answer: the operation's name, its command or
// type, the channel and a payload of bytes each way. The device side finds
// the operation in its tables (sim_ops.h); nothing on the link knows the
// layout of a payload.
struct LinkRequest {
    uint64_t session = 0;     // the login the request runs on; 0 for a control request
    std::string address;      // a control request's device (session 0)
    uint16_t port = 0;
    std::string operation;    // the SDK function's name ("TR_GetDevConfig") or a control name ("TRSIM_...")
    int32_t type = 0;         // command number, query type or control code
    int32_t channel = -1;     // as the SDK counts channels; -1 for device-wide requests
    std::string name;         // the configuration name of the structured calls, or another text argument
    std::vector<uint8_t> payload;
    uint32_t answerSize = 0;  // bytes the caller's buffer holds for the answer
    int32_t waitMs = 0;       // the caller's time-out
};

struct LinkReply {
    uint32_t error = 0;             // 0 or the SDK error number
    std::vector<uint8_t> payload;
    int32_t detail = 0;             // a second result some operations have (second error value, restart flag)
};

// ---- events ----
// One alarm output to switch: index counted from 0, state 0 off or 1 on.
struct AlarmOutput {
    uint16_t index = 0;
    uint16_t state = 0;
};

// A login the device side ended on its own.
struct DroppedSession {
    uint64_t session = 0;
    std::string address;
    int port = 0;
    // The link to the device was lost (it went silent or its connection
    // broke), rather than the device ending the login: the client may log in
    // again once the device answers.
    bool linkLost = false;
};

// One alarm message of a batch (LinkEvents::OnAlarms); it refers to what
// the caller holds for the length of the call.
struct AlarmReach {
    const std::vector<uint64_t>* sessions;
    const std::string* address;
    int port;
    uint32_t command;
    const std::vector<uint8_t>* buffer;
};

// Unsolicited reports from the device side. Called without any lock of the
// device side held, on whatever thread noticed the event.
class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    virtual void OnSessionsDropped(const std::vector<DroppedSession>& sessions) = 0;
    // The device at address:port sends an alarm message (command and buffer
    // as the SDK's message callback receives them) to these listening
    // sessions; returns how many of them the message will reach.
    virtual int OnAlarm(const std::vector<uint64_t>& sessions, const std::string& address, int port,
                        uint32_t command, const std::vector<uint8_t>& buffer) = 0;
    // Several alarm messages at once, in order, each as OnAlarm takes one;
    // how many sessions they reach together. A receiver that can take a
    // batch in one step (one lock, one wake) overrides it.
    virtual int OnAlarms(const std::vector<AlarmReach>& alarms) {
        int reached = 0;
        for (const AlarmReach& a : alarms) reached += OnAlarm(*a.sessions, *a.address, a.port, a.command, *a.buffer);
        return reached;
    }
};

class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // Where unsolicited reports go; null stops them.
    virtual void SetEvents(LinkEvents* events) = 0;

    virtual LoginReply Login(const LoginRequest& request) = 0;
    // 0 or the SDK error number.
    virtual uint32_t Logout(uint64_t session) = 0;
    virtual uint32_t Reboot(uint64_t session) = 0;

    // ---- media; each returns 0 or the SDK error number ----
    // A live stream or playback of the channel (counted from 0).
    virtual uint32_t OpenMedia(uint64_t session, int channel, MediaProfile* profile) = 0;
    // The channel's recordings of the search type (TR_RECORD_*) that overlap
    // [start, end), oldest first.
    virtual uint32_t FindRecords(uint64_t session, int channel, int type, int64_t start, int64_t end,
                                 std::vector<RecordFile>* files) = 0;
    // A JPEG picture of the channel.
    virtual uint32_t Snapshot(uint64_t session, int channel, int quality, int imageSize,
                              std::vector<uint8_t>* jpeg) = 0;

    // ---- events; each returns 0 or the SDK error number ----
    // Start (extended: the call that needs a newer device) or stop the
    // session's alarm listening.
    virtual uint32_t Listen(uint64_t session, bool start, bool extended) = 0;
    // Switch alarm outputs, all or none; read the state of every output.
    virtual uint32_t SetAlarmOutputs(uint64_t session, const std::vector<AlarmOutput>& outputs) = 0;
    virtual uint32_t GetAlarmOutputs(uint64_t session, std::vector<uint16_t>* states) = 0;

    // ---- every other operation ----
    virtual LinkReply Request(const LinkRequest& request) = 0;
    // A request to every device on the local network (session 0, no
    // address); one reply per device that answered.
    virtual std::vector<LinkReply> Broadcast(const LinkRequest& request) = 0;
};

// The link the client uses: the in-process simulated fleet.
DeviceLink& SharedDeviceLink();

}  // namespace trsdk

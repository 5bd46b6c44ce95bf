// What one device tells through the host door: the login, then every read
// of the survey, each one's failure kept beside the facts it would have
// given.
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cmd_survey.h"

namespace probe {
namespace survey {
namespace {

// Logs in to one device, reads its settings and state, and builds the JSON entry that the report
// holds for it. DeviceSurvey::Run drives the reads in a fixed order, because later ones use what
// earlier ones stored: the channel count, the per-channel records and the device's clock. A failed
// read goes through Note into "reads" and the survey carries on; only a failed login ends it
// early. Live streams are sampled last, through device objects of their own, after the main one is
// closed. Each device gets a fresh DeviceSurvey, so concurrent surveys share only what the caller
// passes in by reference.
constexpr uint32_t kPictureBuffer = 2u * 1024u * 1024u;
constexpr size_t kSpsSearchBytes = 512u * 1024u;  // of a stream's data searched for its picture size

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // strnlen stops at the end of the array, so a field filled to its last byte without a
    // terminating zero is still read within bounds.
    return std::string(field, strnlen(field, N));
}

// ---- dates without time zones: a local date and time as seconds ------------------
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is taken to begin in March, so January and February belong to the year before and a
    // leap day falls at the very end.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years, so yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day within the March-based year, from 0 for 1 March. The factor 153 / 5 spreads the 31
    // and 30 day months: 1 April gives (153 * 1 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Seconds on a local calendar, not Unix time. Such values are only meaningful compared with each
// other, as Clock does with the device's time and the machine's.
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

// Monday 0 .. Sunday 6 of a day count since 1970-01-01 (a Thursday).
int WeekdayFromMonday(int64_t days) { return static_cast<int>(((days % 7) + 7 + 3) % 7); }

// ---- the record of a device -----------------------------------------------------------
class DeviceSurvey {
public:
    // Keeps references to the arguments rather than copies, so they must outlive the object.
    // SurveyDevice ensures this by finishing Run before it returns.
    DeviceSurvey(const PluginApi& api, const Target& target, const Settings& settings, const SnapshotSink& sink)
        : m_api(api), m_target(target), m_settings(settings), m_sink(sink), m_dev(api) {}

    Json::Value Run();

private:
    // A read's failure, kept in "reads" (and its code returned).
    uint32_t Note(const char* what, uint32_t rc, int channel = 0) {
        // Success passes straight through and leaves no trace, so callers can wrap a plugin call
        // and test the result in one expression.
        if (rc == 0) return rc;
        Json::Value failed = CodeRecord(rc);
        failed["read"] = what;
        // Channel numbers start at 1; the default 0 stands for a read of the whole device and is
        // left out of the record.
        if (channel > 0) failed["channel"] = channel;
        // Fetched directly after the failure, before the survey makes another device read that
        // could replace it.
        const LastError last = ReadLastError(m_api);
        if (last.present) failed["lastError"] = LastErrorRecord(last);
        m_out["reads"].append(failed);
        return rc;
    }
    static Json::Value LastErrorRecord(const LastError& last) {
        Json::Value record(Json::objectValue);
        record["code"] = Hex(last.code);
        record["meaning"] = CodeMeaning(last.code);
        record["text"] = last.text;
        return record;
    }

    bool Login();
    void Facts();
    void Information();
    void Versions();
    void Network();
    void Clock();
    void Ntp();
    void WorkStatus();
    void AlarmOutputs();
    void Channel(int channel, Json::Value* out);
    Json::Value Schedule(int channel);
    void SampleStreams(std::vector<Json::Value>* channels);
    bool HasHead(int channel);
    Json::Value Snapshot(int channel);

    const PluginApi& m_api;
    const Target& m_target;
    const Settings& m_settings;
    const SnapshotSink& m_sink;
    // The logged-in object used for the reads of settings, status, schedules and pictures. It is
    // closed before SampleStreams opens others.
    DeviceHandle m_dev;
    Json::Value m_out{Json::objectValue};
    // Stays 0 until Facts or Information succeeds; with 0, no channel is surveyed.
    unsigned m_channels = 0;
    // The device's local time when its clock was read, and when that was.
    bool m_clockKnown = false;
    // A count from LocalSeconds in the device's own local time, valid only while m_clockKnown is
    // true. Schedule adds the time elapsed since m_clockRead to get the device's present.
    int64_t m_deviceSeconds = 0;
    std::chrono::steady_clock::time_point m_clockRead{};
    // Per channel from the work-status report.
    std::vector<Json::Value> m_channelStatus;
};

// Stores the outcome in "login" whether it succeeds or not; Progress and the report take the
// reason from there.
bool DeviceSurvey::Login() {
    VexioDevLoginPara login;
    std::string error;
    Json::Value record(Json::objectValue);
    // Values that do not fit a login record fail here without contacting the device. This path
    // sets no "refused", which readers take as false.
    if (!MakeLoginRecord(m_target.address, m_target.port, m_target.user, m_target.password, &login, &error)) {
        record = CodeRecord(VEXIO_ERR_INVALID_PARAM);
        record["text"] = error;
        m_out["login"] = record;
        return false;
    }
    const uint32_t rc = m_dev.Open(login);
    record = CodeRecord(rc);
    if (rc != 0) {
        const LastError last = ReadLastError(m_api);
        if (last.present) record["lastError"] = LastErrorRecord(last);
    }
    // Tells a device that was reached and said no from one that could not be used for another
    // reason.
    record["refused"] = rc == VEXIO_ERR_LOGIN_REFUSED;
    m_out["login"] = record;
    return rc == 0;
}

// The two reads are independent: a failed model read still leaves the other facts, and the
// reverse. "facts" is stored in either case, if need be as an empty object, and AlarmOutputs
// relies on that.
void DeviceSurvey::Facts() {
    VexioDevBaseParam base;
    std::memset(&base, 0, sizeof(base));
    Json::Value facts(Json::objectValue);
    if (Note("device facts", m_api.DeviceObject_GetConfigParam(m_dev.get(), VEXIO_GET_DEV_BASE, &base, sizeof(base),
                                                               nullptr)) == 0) {
        const DeviceFacts f = FactsFromRecord(base);
        facts = FactsRecord(f);
        // Caps what the device claims, since the channel count decides how many reads, pictures
        // and streams follow.
        m_channels = std::min(f.channels, 256u);
    }
    char model[256] = {};
    if (Note("model", m_api.DeviceObject_GetConfigParam(m_dev.get(), VEXIO_GET_DEV_MODEL, model, sizeof(model),
                                                        nullptr)) == 0) {
        facts["model"] = FieldText(model);
    }
    m_out["facts"] = facts;
}

void DeviceSurvey::Information() {
    std::unique_ptr<VexioDevInfo> info(new VexioDevInfo());
    std::memset(info.get(), 0, sizeof(*info));
    if (Note("device information", m_api.DeviceObject_GetConfigParam(m_dev.get(), VEXIO_GET_DEV_INFO, info.get(),
                                                                     sizeof(*info), nullptr)) != 0) {
        return;
    }
    m_out["name"] = FieldText(info->szDevName);
    // The larger of the two reported counts wins, so a device whose facts could not be read is
    // still surveyed channel by channel.
    m_channels = std::max<unsigned>(m_channels, std::min<unsigned>(info->wVideoChanNum, VEXIO_DEVINFO_CHANNELS));
    m_channelStatus.resize(m_channels);
    for (unsigned c = 0; c < m_channels; ++c) {
        m_channelStatus[c] = Json::Value(Json::objectValue);
        m_channelStatus[c]["name"] = FieldText(info->stChannels[c].szName);
    }
}

void DeviceSurvey::Versions() {
    VexioVersionParam v;
    std::memset(&v, 0, sizeof(v));
    if (Note("versions", m_api.DeviceObject_GetConfigParam(m_dev.get(), VEXIO_GET_DEV_VERSION, &v, sizeof(v),
                                                           nullptr)) != 0) {
        return;
    }
    Json::Value versions(Json::objectValue);
    versions["software"] = FieldText(v.szSoftwareVersion);
    versions["dsp"] = FieldText(v.szDspVersion);
    versions["hardware"] = FieldText(v.szHardwareVersion);
    // A number, unlike the other three versions, which are text fields.
    versions["panel"] = v.dwPanelVersion;
    m_out["versions"] = versions;
}

const char* InterfaceName(uint32_t type) {
    switch (type) {
        case VEXIO_NET_IF_100M_HALF: return "100 Mbit/s half duplex";
        case VEXIO_NET_IF_10M_HALF: return "10 Mbit/s half duplex";
        case VEXIO_NET_IF_1000M_FULL: return "1000 Mbit/s full duplex";
        case VEXIO_NET_IF_100M_FULL: return "100 Mbit/s full duplex";
        case VEXIO_NET_IF_AUTO: return "automatic";
        default: return "other";
    }
}

void DeviceSurvey::Network() {
    VexioNetParam n;
    std::memset(&n, 0, sizeof(n));
    if (Note("network", m_api.DeviceObject_GetConfigParam(m_dev.get(), VEXIO_GET_DEV_NET, &n, sizeof(n), nullptr)) != 0) {
        return;
    }
    // Every setting but the PPPoE password, which is never shown.
    Json::Value net(Json::objectValue);
    net["address"] = FieldText(n.szIPAddress);
    net["port"] = n.dwPort;
    net["subnetMask"] = FieldText(n.szSubnetMask);
    net["gateway"] = FieldText(n.szGateway);
    net["mac"] = FieldText(n.szMacAddress);
    net["interface"] = InterfaceName(n.dwInterfaceType);
    net["httpPort"] = n.dwHttpPort;
    net["multicast"] = FieldText(n.szMulticast);
    net["primaryDns"] = FieldText(n.szPrimaryDns);
    net["secondaryDns"] = FieldText(n.szSecondaryDns);
    net["alarmHost"] = FieldText(n.szAlarmHost);
    net["alarmHostPort"] = n.dwAlarmHostPort;
    Json::Value pppoe(Json::objectValue);
    // Enabled means exactly 1; any other value is reported as off.
    pppoe["enabled"] = n.wPPPoEEnable == 1;
    pppoe["user"] = FieldText(n.szPPPoEUser);
    pppoe["address"] = FieldText(n.szPPPoEAddress);
    net["pppoe"] = pppoe;
    m_out["network"] = net;
}

void DeviceSurvey::Clock() {
    VexioDevTime t;
    std::memset(&t, 0, sizeof(t));
    // The read is bracketed by two looks at the machine's clock, and both are taken before Note,
    // whose own work would otherwise widen the bracket.
    const std::time_t before = std::time(nullptr);
    const uint32_t rc = m_api.DeviceObject_GetConfigParam(m_dev.get(), VEXIO_GET_DEV_TIME, &t, sizeof(t), nullptr);
    const std::time_t after = std::time(nullptr);
    if (Note("clock", rc) != 0) return;
    // Checked before any conversion, as the date arithmetic assumes a real month and day. Second
    // 60 is let through for a leap second.
    if (t.dwMonth < 1 || t.dwMonth > 12 || t.dwDay < 1 || t.dwDay > 31 || t.dwHour > 23 || t.dwMinute > 59 ||
        t.dwSecond > 60 || t.dwYear < 1970 || t.dwYear > 9999) {
        Json::Value clock(Json::objectValue);
        // An explicit null, with no "offsetSeconds", keeps the entry apart from a clock that was
        // read. m_clockKnown stays false, so Schedule will report recordsNow as false.
        clock["device"] = Json::Value();
        clock["text"] = "the device reports an impossible time";
        m_out["clock"] = clock;
        return;
    }
    // The machine's clock in the middle of the read, as a local time.
    const std::time_t middle = before + (after - before) / 2;
    const std::tm m = LocalTime(middle);
    const int64_t machine = LocalSeconds(m.tm_year + 1900, m.tm_mon + 1, m.tm_mday, m.tm_hour, m.tm_min, m.tm_sec);
    const int64_t device = LocalSeconds(static_cast<int>(t.dwYear), static_cast<int>(t.dwMonth),
                                        static_cast<int>(t.dwDay), static_cast<int>(t.dwHour),
                                        static_cast<int>(t.dwMinute), static_cast<int>(t.dwSecond));
    m_clockKnown = true;
    m_deviceSeconds = device;
    // The steady clock lets Schedule measure the time since this read even if the machine's clock
    // is set meanwhile.
    m_clockRead = std::chrono::steady_clock::now();
    Json::Value clock(Json::objectValue);
    clock["device"] = IsoTime(static_cast<int>(t.dwYear), static_cast<int>(t.dwMonth), static_cast<int>(t.dwDay),
                              static_cast<int>(t.dwHour), static_cast<int>(t.dwMinute), static_cast<int>(t.dwSecond));
    clock["machine"] = IsoTime(m.tm_year + 1900, m.tm_mon + 1, m.tm_mday, m.tm_hour, m.tm_min, m.tm_sec);
    // Positive when the device is ahead: 12:01:30 on the device against 12:00:00 here gives 90.
    clock["offsetSeconds"] = static_cast<Json::Int64>(device - machine);
    m_out["clock"] = clock;
}

void DeviceSurvey::Ntp() {
    VexioNtpConfig ntp;
    std::memset(&ntp, 0, sizeof(ntp));
    if (Note("NTP", m_api.DeviceObject_GetNtpCfg(m_dev.get(), &ntp)) != 0) return;
    Json::Value out(Json::objectValue);
    out["enabled"] = ntp.byEnable == 1;
    out["server"] = FieldText(ntp.szServer);
    out["port"] = ntp.dwPort;
    out["interval"] = ntp.dwInterval;
    m_out["ntp"] = out;
}

// ---- the work-status reports --------------------------------------------------------
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, const char* name) {
    // Passing null through lets calls be nested, so a missing section behaves like an empty one
    // instead of needing a check at each level.
    return parent != nullptr ? parent->FirstChildElement(name) : nullptr;
}

bool ChildInt(const tinyxml2::XMLElement* parent, const char* name, int64_t* out) {
    const tinyxml2::XMLElement* child = Child(parent, name);
    // *out is left as it was when the element is missing or not a number, so callers set the
    // default they want beforehand.
    return child != nullptr && child->QueryInt64Text(out) == tinyxml2::XML_SUCCESS;
}

std::string ChildText(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* child = Child(parent, name);
    const char* text = child != nullptr ? child->GetText() : nullptr;
    // An element without text yields a null pointer from GetText, which must not reach
    // std::string.
    return text != nullptr ? text : "";
}

// The items of a section in order of their index attribute (from 1):
// calls each(index, element).
template <typename Each>
void Items(const tinyxml2::XMLElement* root, const char* section, const char* item, const char* attribute, Each each) {
    // Visits elements in document order and hands over each one's own index. Callers must place
    // results by that index, not by the order of the calls.
    for (const tinyxml2::XMLElement* e = Child(Child(root, section), item); e != nullptr;
         e = e->NextSiblingElement(item)) {
        int index = 0;
        // Elements without a readable index, or with one below 1, are skipped, so callers may
        // subtract 1 to get an array position.
        if (e->QueryIntAttribute(attribute, &index) == tinyxml2::XML_SUCCESS && index >= 1) each(index, e);
    }
}

// A disk's state from the two reports: the full one says whether it works,
// the short one tells an unformatted disk, an idle one and one in error
// apart.
const char* DiskState(int64_t full, int64_t brief, bool briefKnown) {
    // The full report decides first: 0 is working whatever the short report says. With full 1, a
    // short state of 1 gives "unformatted", 0 gives "idle" and 2 gives "error".
    if (full == 0) return "working";
    if (!briefKnown) return "not working";
    switch (brief) {
        case 1: return "unformatted";
        case 0: return "idle";
        default: return "error";
    }
}

// Serves hard disks and SD cards alike, which differ only in their element names. A null `brief`
// leaves the short states empty, and a disk that is not working is then called just that.
Json::Value Disks(const tinyxml2::XMLElement* full, const tinyxml2::XMLElement* brief, const char* item,
                  const char* section) {
    Json::Value disks(Json::arrayValue);
    std::vector<int64_t> briefStates;
    Items(brief, section, item, "index", [&](int index, const tinyxml2::XMLElement* e) {
        int64_t s = -1;
        if (!ChildInt(e, "Status", &s)) return;
        // Position index - 1 holds a disk's short state and -1 marks a gap. If only disk 3 is
        // listed, the vector becomes -1, -1, state.
        if (briefStates.size() < static_cast<size_t>(index)) briefStates.resize(static_cast<size_t>(index), -1);
        briefStates[static_cast<size_t>(index) - 1] = s;
    });
    Items(full, section, item, "index", [&](int index, const tinyxml2::XMLElement* e) {
        // The defaults apply when an element is missing: a disk without a status counts as not
        // working, not as working.
        int64_t capacity = 0, free = 0, status = 1;
        ChildInt(e, "Capacity", &capacity);
        ChildInt(e, "FreeCap", &free);
        ChildInt(e, "Status", &status);
        const bool briefKnown = static_cast<size_t>(index) <= briefStates.size() &&
                                briefStates[static_cast<size_t>(index) - 1] >= 0;
        Json::Value disk(Json::objectValue);
        disk["disk"] = index;
        disk["state"] = DiskState(status, briefKnown ? briefStates[static_cast<size_t>(index) - 1] : 0, briefKnown);
        disk["capacityMB"] = static_cast<Json::Int64>(capacity);
        disk["freeMB"] = static_cast<Json::Int64>(free);
        // Rounded to one decimal: 100 free of 3000 gives 33.3, rounded to 33, then 3.3. A capacity
        // of 0 is answered with 0 to avoid dividing by it.
        disk["freePercent"] = capacity > 0 ? std::round(1000.0 * static_cast<double>(free) / capacity) / 10.0 : 0.0;
        disks.append(disk);
    });
    return disks;
}

void DeviceSurvey::WorkStatus() {
    const StatusAnswer full = AskWorkStatus(m_api, m_dev.get(), false);
    if (Note("work status", full.rc) != 0) return;
    const StatusAnswer brief = AskWorkStatus(m_api, m_dev.get(), true);
    // A failure here is recorded but does not end the function, since the short report only
    // refines the states of disks.
    Note("short work status", brief.rc);
    // Both documents own the elements that root and briefRoot point to, so they must live until
    // the last Items call below.
    tinyxml2::XMLDocument fullDoc;
    tinyxml2::XMLDocument briefDoc;
    if (fullDoc.Parse(full.text.c_str()) != tinyxml2::XML_SUCCESS || fullDoc.RootElement() == nullptr) {
        // The read itself succeeded but its text is no usable XML, so a general error is recorded
        // in its place and "status" is left out.
        Note("work status", VEXIO_ERR_GENERAL);
        return;
    }
    const tinyxml2::XMLElement* root = fullDoc.RootElement();
    const tinyxml2::XMLElement* briefRoot =
        brief.rc == 0 && briefDoc.Parse(brief.text.c_str()) == tinyxml2::XML_SUCCESS ? briefDoc.RootElement() : nullptr;
    Json::Value status(Json::objectValue);
    int64_t online = 0;
    ChildInt(Child(root, "DeviceStatusInfo"), "Online", &online);
    status["online"] = online == 1;
    status["disks"] = Disks(root, briefRoot, "HardDisk", "HDStatusInfo");
    status["sdCards"] = Disks(root, briefRoot, "SdCard", "SDStatusInfo");
    Json::Value inputs(Json::arrayValue);
    Items(root, "IOStatusInfo", "IO", "index", [&](int index, const tinyxml2::XMLElement* e) {
        int64_t type = 0, state = 0;
        ChildInt(e, "IOType", &type);
        // Type 0 marks an input, and an entry without a type counts as one too. The others are
        // skipped here; outputs are read one by one in AlarmOutputs.
        if (type != 0) return;
        ChildInt(e, "AlarmStatus", &state);
        Json::Value input(Json::objectValue);
        input["input"] = index;
        input["triggered"] = state != 0;
        inputs.append(input);
    });
    status["alarmInputs"] = inputs;
    m_out["status"] = status;

    // Maps a channel number from 1 to its record, or to null when the report names a channel
    // beyond those known. Information or Run must have sized m_channelStatus before.
    auto channel = [&](int index) -> Json::Value* {
        if (index < 1 || static_cast<size_t>(index) > m_channelStatus.size()) return nullptr;
        return &m_channelStatus[static_cast<size_t>(index) - 1];
    };
    // XML attribute names are case-sensitive: channels carry "Index", while disks, inputs and
    // cameras carry "index".
    Items(root, "RecordStatusInfo", "Channel", "Index", [&](int index, const tinyxml2::XMLElement* e) {
        int64_t state = 0;
        // A listed channel without a readable status becomes false, while a channel that is not
        // listed gets no "recording" member at all.
        if (Json::Value* c = channel(index)) c->operator[]("recording") = ChildInt(e, "RecordStatus", &state) && state != 0;
    });
    Items(root, "VideoLostStatusInfo", "Channel", "Index", [&](int index, const tinyxml2::XMLElement* e) {
        int64_t state = 0;
        if (Json::Value* c = channel(index)) c->operator[]("videoLoss") = ChildInt(e, "AlarmStatus", &state) && state != 0;
    });
    Items(root, "CameraStatusInfo", "Camera", "index", [&](int index, const tinyxml2::XMLElement* e) {
        int64_t signal = -1;
        Json::Value* c = channel(index);
        if (c == nullptr) return;
        ChildInt(e, "Signal", &signal);
        (*c)["camera"] = signal == 1 ? "connected" : signal == 0 ? "not connected" : "not reported";
        // The name from the device information has priority; this one fills in only when that is
        // empty or could not be read.
        if ((*c)["name"].asString().empty()) (*c)["name"] = ChildText(e, "Name");
    });
}

void DeviceSurvey::AlarmOutputs() {
    const Json::Value& facts = m_out["facts"];
    // Depends on Facts having run. When the facts could not be read the count is 0 and no output
    // is queried.
    const unsigned count = facts.isMember("alarmOutputs") ? facts["alarmOutputs"].asUInt() : 0;
    Json::Value outputs(Json::arrayValue);
    for (unsigned o = 1; o <= count && o <= 64; ++o) {
        uint32_t state = 0;
        Json::Value output(Json::objectValue);
        output["output"] = o;
        if (Note("alarm output", m_api.DeviceObject_GetAlarmOut(m_dev.get(), o, &state)) == 0) {
            output["on"] = state != 0;
        } else {
            // Null means unknown, so a failed read is not mistaken for an output that is off.
            output["on"] = Json::Value();
        }
        outputs.append(output);
    }
    // The states are kept only when WorkStatus produced a "status" entry, which is why it has to
    // run first.
    if (m_out.isMember("status")) m_out["status"]["alarmOutputs"] = outputs;
}

// ---- per channel ---------------------------------------------------------------------
Json::Value DeviceSurvey::Schedule(int channel) {
    VexioStreamRequest target;
    std::memset(&target, 0, sizeof(target));
    target.pszDevAddr = m_target.address.c_str();
    target.wDevPort = m_target.port;
    target.nChannel = channel;
    std::unique_ptr<VexioRecordConfigEx> record(new VexioRecordConfigEx());
    std::memset(record.get(), 0, sizeof(*record));
    if (Note("record schedule", m_api.DeviceObject_GetRecordConfigEx(m_dev.get(), &target, record.get(), nullptr),
             channel) != 0) {
        return Json::Value();
    }
    // Minutes of the week, each day's segments joined; and whether a
    // regular (continuous) segment covers the device's present.
    int minutes = 0;
    bool regularNow = false;
    // -1 matches no day of the loop below, so with an unknown clock no segment can count as
    // covering the present.
    int nowDay = -1;
    int nowMinute = -1;
    if (m_clockKnown) {
        const int64_t elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                                 m_clockRead).count();
        const int64_t now = m_deviceSeconds + elapsed;
        const int64_t days = now >= 0 ? now / 86400 : (now - 86399) / 86400;
        // Weekday 0 is Monday, the same numbering that indexes stSegment. For 4 days and 3661
        // seconds after 1970-01-01 this gives Monday, minute 61.
        nowDay = WeekdayFromMonday(days);
        nowMinute = static_cast<int>((now - days * 86400) / 60);
    }
    for (int day = 0; day < 7; ++day) {
        // One flag per minute of the day, so overlapping segments are not counted twice: 8:00 to
        // 12:00 and 10:00 to 14:00 mark 360 minutes, not 480.
        bool covered[24 * 60] = {};
        for (const VexioRecordSegment& s : record->stSegment[day]) {
            if (s.dwKind == 0) continue;
            // Limited to 1440 so that hours and minutes beyond the day cannot index past
            // `covered`. The end is exclusive, so 24:00 covers the last minute.
            const int begin = std::min(24 * 60, s.byBeginHour * 60 + s.byBeginMinute);
            const int end = std::min(24 * 60, s.byEndHour * 60 + s.byEndMinute);
            for (int m = begin; m < end; ++m) covered[m] = true;
            // Every non-zero kind adds to the weekly hours, but only kind 1 makes the channel
            // count as recording now.
            if (s.dwKind == 1 && day == nowDay && nowMinute >= begin && nowMinute < end) regularNow = true;
        }
        minutes += static_cast<int>(std::count(std::begin(covered), std::end(covered), true));
    }
    Json::Value schedule(Json::objectValue);
    schedule["enabled"] = record->iRecord != 0;
    // Minutes to hours with one decimal: 100 minutes give 16.7, rounded to 17, then 1.7 hours; a
    // full week of 10080 gives 168. A schedule that is switched off reports 0 whatever its
    // segments hold.
    schedule["hoursPerWeek"] = record->iRecord != 0 ? std::round(minutes / 6.0) / 10.0 : 0.0;
    schedule["recordsNow"] = record->iRecord != 0 && regularNow;
    return schedule;
}

// What a live stream delivers to the sample's callback.
class StreamSample {
public:
    // A static function because the plugin takes a plain function pointer; `user` carries the
    // StreamSample given to StartStream, which must stay alive until the stream is stopped.
    static void Callback(void*, uint32_t type, void* descriptor, void* user) {
        auto* self = static_cast<StreamSample*>(user);
        const auto* d = static_cast<const VexioStreamData*>(descriptor);
        // Other kinds of data and empty descriptors are left out, since the packet count is what
        // the frame rate is computed from.
        if (type != VEXIO_DATA_STREAM || d == nullptr || d->pData == nullptr) return;
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_packets == 0) self->m_first = now;
        self->m_last = now;
        ++self->m_packets;
        if (self->m_packets > 1) self->m_bytes += d->dwLength;  // the first one opens the interval
        // Searches packet by packet until a size is found or the limit is reached, which bounds
        // the work done inside the callback.
        if (self->m_width == 0 && self->m_searched < kSpsSearchBytes) {
            self->m_searched += d->dwLength;
            FindH264PictureSize(d->pData, d->dwLength, &self->m_width, &self->m_height);
        }
    }
    Json::Value Result() {
        // The same mutex as in Callback, so counts, times and picture size are read as one
        // consistent state.
        std::lock_guard<std::mutex> lock(m_mutex);
        Json::Value out(Json::objectValue);
        const double seconds = std::chrono::duration<double>(m_last - m_first).count();
        out["packets"] = static_cast<Json::UInt64>(m_packets);
        // A rate needs an interval, so fewer than two packets, or two at the same instant, give
        // null and not a division by zero.
        if (m_packets >= 2 && seconds > 0) {
            // Each packet counts as one frame, and n packets span n - 1 intervals: 26 packets over
            // one second give 25.0. The 250000 bytes of the last 25 would give 2000 kbit/s.
            out["frameRate"] = std::round(10.0 * static_cast<double>(m_packets - 1) / seconds) / 10.0;
            out["bitRateKbps"] = std::round(static_cast<double>(m_bytes) * 8.0 / seconds / 1000.0);
        } else {
            out["frameRate"] = Json::Value();
            out["bitRateKbps"] = Json::Value();
        }
        if (m_width > 0) {
            out["width"] = m_width;
            out["height"] = m_height;
        } else {
            out["width"] = Json::Value();
            out["height"] = Json::Value();
        }
        return out;
    }

private:
    std::mutex m_mutex;
    uint64_t m_packets = 0;
    uint64_t m_bytes = 0;
    size_t m_searched = 0;
    int m_width = 0;
    int m_height = 0;
    std::chrono::steady_clock::time_point m_first{};
    std::chrono::steady_clock::time_point m_last{};
};

// Every channel's main and sub-stream at once, each through a device object
// of its own (a live stream holds its object), for the sample's time.
void DeviceSurvey::SampleStreams(std::vector<Json::Value>* channels) {
    // Owns an open stream's object and sample through pointers, so the address handed to the
    // plugin stays the same when the vector grows and moves its entries.
    struct Running {
        size_t channel;
        const char* key;
        std::unique_ptr<DeviceHandle> object;
        std::unique_ptr<StreamSample> sample;
    };
    std::vector<Running> running;
    for (size_t c = 0; c < channels->size(); ++c) {
        for (int stream = 0; stream < 2; ++stream) {
            const char* key = stream == 0 ? "main" : "sub";
            Running r{c, key, std::unique_ptr<DeviceHandle>(new DeviceHandle(m_api)),
                      std::unique_ptr<StreamSample>(new StreamSample())};
            VexioStreamRequest request;
            std::memset(&request, 0, sizeof(request));
            // The request carries address and login itself, since these objects are never opened
            // with Login's record. The pointers refer to strings of m_target, which outlive the
            // streams.
            request.pszDevAddr = m_target.address.c_str();
            request.wDevPort = m_target.port;
            request.nChannel = static_cast<int32_t>(c + 1);
            request.nStreamType = stream;
            request.pszUserName = m_target.user.c_str();
            request.pszPassword = m_target.password.c_str();
            request.pszUrl = "";
            // An object that could not be created is given an error code without calling the
            // plugin, and then takes the same path as a stream that failed to start.
            const uint32_t rc = r.object->valid() ? m_api.DeviceObject_StartStream(r.object->get(), &request,
                                                                                   &StreamSample::Callback,
                                                                                   r.sample.get())
                                                  : VEXIO_ERR_NO_MEMORY;
            Note(stream == 0 ? "main stream" : "sub-stream", rc, static_cast<int>(c + 1));
            if (rc != 0) {
                (*channels)[c]["streams"][key] = CodeRecord(rc);
            } else {
                // The sample is already registered with the plugin here; the move hands over only
                // the pointers, so packets arriving meanwhile still reach the right object.
                running.push_back(std::move(r));
            }
        }
    }
    // When no stream started there is nothing to wait for, so the sampling time is saved.
    if (running.empty()) return;
    // One wait serves all streams, since they run side by side: 4 channels with 2 streams each
    // take about one second at the default, not eight.
    std::this_thread::sleep_for(std::chrono::duration<double>(m_settings.sampleSeconds));
    for (Running& r : running) {
        // Stopped before its result is read. Streams stopped later in the loop run a little
        // longer, which does not distort their rates, as these use the times of the packets and
        // not the sleep.
        m_api.DeviceObject_StopStream(r.object->get());
        Json::Value out = r.sample->Result();
        out["result"] = Hex(0);
        out["meaning"] = CodeMeaning(0);
        (*channels)[r.channel]["streams"][r.key] = out;
    }
}

// Asks for the head's position and takes a result of 0 as proof of a head. Any other result reads
// as false and is not put in "reads", because a refusal is the ordinary answer of a fixed camera.
bool DeviceSurvey::HasHead(int channel) {
    const std::string request =
        "{\"method\": \"" VEXIO_METHOD_GET_PTZ_POS "\", \"channel\": " + std::to_string(channel) + ", \"params\": {}}";
    char answer[1024] = {};
    uint32_t length = sizeof(answer);
    return m_api.DeviceObject_TransMethod(m_dev.get(), request.c_str(), static_cast<uint32_t>(request.size()), answer,
                                          &length) == 0;
}

Json::Value DeviceSurvey::Snapshot(int channel) {
    std::vector<uint8_t> picture(kPictureBuffer);
    uint32_t written = 0;
    const uint32_t rc = m_api.DeviceObject_CapturePicture(m_dev.get(), static_cast<uint32_t>(channel), 0, 0, 2,
                                                          picture.data(), kPictureBuffer, &written, nullptr);
    Json::Value out = CodeRecord(rc);
    if (Note("snapshot", rc, channel) != 0) return out;
    // Cuts the buffer to the bytes written, and never beyond its own size should the reported
    // length be larger.
    picture.resize(std::min<uint32_t>(written, kPictureBuffer));
    std::vector<uint8_t> thumbnail;
    int width = 0;
    int height = 0;
    // Comes before the sink on purpose: making the thumbnail proves that the picture can be
    // decoded, so unreadable data never becomes a file. It also yields the full picture's width
    // and height.
    if (!MakeThumbnail(picture.data(), picture.size(), 240, 160, &thumbnail, &width, &height)) {
        out = CodeRecord(VEXIO_ERR_GENERAL);
        out["text"] = "the picture is not a JPEG image that can be read";
        return out;
    }
    std::string error;
    const std::string file = m_sink(m_target, channel, picture, &error);
    if (file.empty()) {
        // Replaces the successful capture record, so the entry shows a failure although the device
        // delivered a picture. It is not added to "reads", which holds failed device reads.
        out = CodeRecord(VEXIO_ERR_GENERAL);
        out["text"] = error;
        return out;
    }
    out["file"] = file;
    out["bytes"] = static_cast<Json::UInt64>(picture.size());
    out["width"] = width;
    out["height"] = height;
    out["thumbnail"] = DataUri(thumbnail);
    return out;
}

// Fills one channel's entry through the logged-in object. "streams" starts empty and is filled by
// SampleStreams later; it stays empty when sampling is turned off.
void DeviceSurvey::Channel(int channel, Json::Value* out) {
    (*out)["schedule"] = Schedule(channel);
    (*out)["streams"] = Json::Value(Json::objectValue);
    (*out)["ptz"] = HasHead(channel);
    if (m_settings.snapshots) (*out)["snapshot"] = Snapshot(channel);
}

Json::Value DeviceSurvey::Run() {
    const auto begin = std::chrono::steady_clock::now();
    m_out["address"] = m_target.address;
    m_out["port"] = m_target.port;
    m_out["user"] = m_target.user;
    // Set before the login so that a device that does not answer still has empty arrays, whose
    // sizes can be read without a special case.
    m_out["reads"] = Json::Value(Json::arrayValue);
    m_out["channels"] = Json::Value(Json::arrayValue);
    // Without a valid device object the login is not attempted, and the entry has no "login"
    // member.
    m_out["answered"] = m_dev.valid() && Login();
    if (m_out["answered"].asBool()) {
        Facts();
        Information();
        Versions();
        Network();
        Clock();
        Ntp();
        // Information returns early when its read fails and leaves this vector empty. Sizing it
        // here gives WorkStatus and the loop below one entry per channel in either case.
        m_channelStatus.resize(m_channels);
        WorkStatus();
        AlarmOutputs();
        bool head = false;
        std::vector<Json::Value> channels;
        for (unsigned c = 0; c < m_channels; ++c) {
            // An entry that no report filled is still null and is replaced with an empty object.
            Json::Value channel = m_channelStatus[c].isObject() ? m_channelStatus[c] : Json::Value(Json::objectValue);
            channel["channel"] = c + 1;
            Channel(static_cast<int>(c + 1), &channel);
            head = head || channel["ptz"].asBool();
            channels.push_back(std::move(channel));
        }
        // Ends the main login before the streams open their own objects. Reads that need m_dev
        // must therefore stay above this line.
        m_dev.Close();
        if (m_settings.sampleSeconds > 0) SampleStreams(&channels);
        for (Json::Value& channel : channels) m_out["channels"].append(std::move(channel));
        m_out["ptz"] = head;
    }
    // Reached on both paths, so the object is released before the time is taken and "seconds"
    // includes it.
    m_dev.Destroy();
    m_out["seconds"] = std::round(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() * 100) /
                       100.0;
    return m_out;
}

}  // namespace

// Called from several workers at once: the working state lives in a local object, while `api`,
// `settings` and `sink` are shared between the calls.
Json::Value SurveyDevice(const PluginApi& api, const Target& target, const Settings& settings,
                         const SnapshotSink& sink) {
    DeviceSurvey survey(api, target, settings, sink);
    return survey.Run();
}

}  // namespace survey
}  // namespace probe

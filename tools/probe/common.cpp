// Pieces shared by the subcommands: the running probe, device objects,
// result codes, login records and device facts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "probe.h"
#include "sdk_runtime.h"

namespace probe {

// Holds the steps that the subcommands share: starting and ending the plugin, owning a device
// object, logging in, and turning codes and records into text. Probe remembers whether Init was
// called, and DeviceHandle whether a login succeeded, so their clean-up can be called again
// without harm. A login runs from ParseDeviceTarget through OpenDeviceTarget, which builds the
// record with MakeLoginRecord, to DeviceHandle::Open. StartPlugin has to come before that login,
// and device objects should be gone before Probe::Fini.
Probe::Probe(const Options& options, std::string defaultFleet)
    : m_options(options), m_defaultFleet(std::move(defaultFleet)) {}

// The order matters: finish the plugin, take back the log callback, then unload the code that both
// calls run in. The pointer is tested because a probe can be destroyed without a loaded module;
// Fini needs no such test, as it returns at once when Init was not called.
Probe::~Probe() {
    Fini();
    if (m_module.api().DeviceObject_SetLogCB != nullptr) {
        // Nothing may log into the probe while the module goes away.
        m_module.api().DeviceObject_SetLogCB(nullptr);
    }
    m_module.Unload();
}

bool Probe::LoadModule(std::string* error) { return m_module.Load(m_options.modulePath, error); }

// A path given in the options wins even when it is empty, and StartPlugin then loads no fleet at
// all.
const std::string& Probe::FleetPath() const { return m_options.fleetGiven ? m_options.fleetPath : m_defaultFleet; }

uint32_t Probe::Init() {
    m_started = true;  // a failed start is finished too
    return api().DeviceObject_Init(nullptr);
}

// The flag is cleared first, so the destructor's call after a command's own Fini does nothing.
void Probe::Fini() {
    if (!m_started) return;
    m_started = false;
    api().DeviceObject_Fini();
}

// Creates the device object at once, so the function table must be filled before a handle is made.
DeviceHandle::DeviceHandle(const PluginApi& api) : m_api(api), m_dev(api.DeviceObject_CreateInstance()) {}

DeviceHandle::~DeviceHandle() { Destroy(); }

uint32_t DeviceHandle::Open(const VexioDevLoginPara& login) {
    uint32_t rc = m_api.DeviceObject_OpenDevice(m_dev, &login);
    // Remembered on success alone, so a refused login is not followed by a CloseDevice.
    if (rc == 0) m_opened = true;
    return rc;
}

// Returns 0 when there is nothing to close. The flag is cleared before the call, so a close that
// fails is not tried again by Destroy.
uint32_t DeviceHandle::Close() {
    if (!m_opened) return 0;
    m_opened = false;
    return m_api.DeviceObject_CloseDevice(m_dev);
}

// Logs out before destroying the object and returns the code of the destroy; that of the close is
// dropped. Setting the pointer to null makes a second call, such as the destructor's, return 0.
uint32_t DeviceHandle::Destroy() {
    if (m_dev == nullptr) return 0;
    Close();
    uint32_t rc = m_api.DeviceObject_DestroyInstance(m_dev);
    m_dev = nullptr;
    return rc;
}

namespace {
// Copy a text into a fixed field, leaving room for the terminating NUL.
template <size_t N>
bool CopyField(char (&field)[N], const std::string& text) {
    // A field of 16 takes at most 15 characters. A NUL inside the text is refused, since a reader
    // of the field would stop there and see a shorter value.
    if (text.size() >= N || text.find('\0') != std::string::npos) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}
}  // namespace

bool MakeLoginRecord(const std::string& address, uint16_t port, const std::string& user,
                     const std::string& password, VexioDevLoginPara* out, std::string* error) {
    VexioDevLoginPara record;
    std::memset(&record, 0, sizeof(record));
    // An IPv6 address goes to the IPv6 field; the plugin picks it from the colon.
    bool ipv6 = address.find(':') != std::string::npos;
    bool fits = ipv6 ? CopyField(record.szDevIPv6, address) : CopyField(record.szDevIp, address);
    if (address.empty() || !fits) {
        *error = std::string("ADDRESS takes ") + (ipv6 ? "an IPv6 address" : "an IPv4 address") + " of 1 to " +
                 std::to_string((ipv6 ? sizeof(record.szDevIPv6) : sizeof(record.szDevIp)) - 1) + " bytes";
        return false;
    }
    if (!CopyField(record.szUserName, user)) {
        *error = "USER takes a text of at most " + std::to_string(sizeof(record.szUserName) - 1) + " bytes";
        return false;
    }
    if (!CopyField(record.szPassword, password)) {
        *error = "PASSWORD takes a text of at most " + std::to_string(sizeof(record.szPassword) - 1) + " bytes";
        return false;
    }
    record.nPort = port;
    *out = record;
    return true;
}

LastError ReadLastError(const PluginApi& api) {
    LastError last;
    char text[512];
    const uint32_t kUnset = 0xA5A5A5A5u;  // the plugin leaves the outputs alone when nothing was recorded
    uint32_t code = kUnset;
    std::memset(text, 0, sizeof(text));
    // One byte less than the array is offered, so the last one keeps its zero from memset and the
    // text stays terminated.
    api.DeviceObject_GetLastErrorEx(&code, text, static_cast<int32_t>(sizeof(text) - 1));
    // Both outputs must be untouched to count as nothing recorded; a code without text, or a text
    // without code, is still reported.
    if (code == kUnset && text[0] == '\0') return last;
    last.present = true;
    last.code = code;
    last.text = text;
    return last;
}

DeviceFacts FactsFromRecord(const VexioDevBaseParam& record) {
    DeviceFacts facts;
    // Bounded by the field, as a serial number may fill it without a NUL.
    facts.serial.assign(record.szSerialNumber, strnlen(record.szSerialNumber, sizeof(record.szSerialNumber)));
    facts.channels = record.wChannelNum;
    facts.alarmInputs = record.wAlarmInNum;
    facts.alarmOutputs = record.wAlarmOutNum;
    facts.disks = record.wDiskNum;
    facts.deviceType = record.wDevType;
    // The record carries channel and alarm counts twice; this tells whether the copies match.
    // Disks are not part of the comparison.
    facts.pairsAgree = record.wChannelNum2 == record.wChannelNum && record.wAlarmInNum2 == record.wAlarmInNum &&
                       record.wAlarmOutNum2 == record.wAlarmOutNum;
    return facts;
}

Json::Value FactsRecord(const DeviceFacts& facts) {
    Json::Value record(Json::objectValue);
    record["serial"] = facts.serial;
    record["channels"] = facts.channels;
    record["alarmInputs"] = facts.alarmInputs;
    record["alarmOutputs"] = facts.alarmOutputs;
    record["disks"] = facts.disks;
    record["deviceType"] = facts.deviceType;
    return record;
}

std::string FormatFacts(const DeviceFacts& facts) {
    char text[256];
    std::snprintf(text, sizeof(text),
                  "serial \"%s\", channels %u, alarm inputs %u, alarm outputs %u, disks %u, device type %u",
                  facts.serial.c_str(), facts.channels, facts.alarmInputs, facts.alarmOutputs, facts.disks,
                  facts.deviceType);
    return text;
}

// A password other than "-" is used as given. With "-" the environment comes first, and a variable
// that is set but empty counts as an empty password; the prompt follows only when it is not set.
bool ResolvePassword(const std::string& given, const std::string& user, const std::string& address,
                     std::string* password) {
    if (given != "-") {
        *password = given;
        return true;
    }
    const char* fromEnvironment = std::getenv("VEXIO_PASSWORD");
    if (fromEnvironment != nullptr) {
        *password = fromEnvironment;
        return true;
    }
    const std::string prompt = "Password for " + user + "@" + address + ": ";
    if (ReadHiddenLine(prompt.c_str(), password)) return true;
    std::fprintf(stderr, "vexio-probe: password '-' needs VEXIO_PASSWORD or a terminal to read it from\n");
    return false;
}

ProgressLine::ProgressLine(FILE* out) : m_out(out), m_terminal(IsTerminal(out)) {}

void ProgressLine::Update(const std::string& text) {
    if (m_terminal) {
        // Blanks cover the rest of a longer earlier text: after 20 characters, a text of 15 is
        // followed by 5 blanks.
        const size_t pad = m_shown > text.size() ? m_shown - text.size() : 0;
        std::fprintf(m_out, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
        m_shown = text.size();
        std::fflush(m_out);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Away from a terminal, updates closer than one second to the last printed one are dropped.
    // m_printed lets the first one through, when m_last holds no time yet.
    if (m_printed && now - m_last < std::chrono::seconds(1)) return;
    m_printed = true;
    m_last = now;
    std::fprintf(m_out, "%s\n", text.c_str());
    std::fflush(m_out);
}

// The closing text is not subject to the one-second limit, so it appears even right after an
// update.
void ProgressLine::Finish(const std::string& text) {
    if (m_terminal) {
        Update(text);
        std::fprintf(m_out, "\n");
        // The cursor is on a new line now, so a later Clear must not wipe anything.
        m_shown = 0;
    } else {
        std::fprintf(m_out, "%s\n", text.c_str());
    }
    std::fflush(m_out);
}

// Leaves the cursor at the start of the emptied line, where the caller's next output goes.
void ProgressLine::Clear() {
    if (!m_terminal || m_shown == 0) return;
    std::fprintf(m_out, "\r%*s\r", static_cast<int>(m_shown), "");
    m_shown = 0;
    std::fflush(m_out);
}

DeviceTarget TargetOf(const Arguments& args) {
    DeviceTarget t;
    t.address = args.address;
    t.port = args.port;
    t.user = args.user;
    t.password = args.password;
    return t;
}

bool ResolveTarget(Arguments* args, std::string* message) {
    std::string password;
    if (!ResolvePassword(args->password, args->user, args->address, &password)) {
        *message = "PASSWORD '-' needs the environment variable VEXIO_PASSWORD or a terminal to read it from";
        return false;
    }
    VexioDevLoginPara record;
    std::string error;
    if (!MakeLoginRecord(args->address, args->port, args->user, password, &record, &error)) {
        *message = error;
        return false;
    }
    args->password = password;
    return true;
}

uint32_t OpenDeviceTarget(DeviceHandle& dev, const DeviceTarget& t, std::string* error) {
    VexioDevLoginPara login;
    // The 1 is not a plugin code. Callers tell the two cases apart by whether *error was filled,
    // and have to look at it before rc.
    if (!MakeLoginRecord(t.address, t.port, t.user, t.password, &login, error)) return 1;
    return dev.Open(login);
}

Json::Value DeviceRecord(const DeviceTarget& t) {
    Json::Value record(Json::objectValue);
    record["address"] = t.address;
    record["port"] = t.port;
    return record;
}

bool StartPlugin(Probe& probe) {
    std::string error;
    if (probe.options().fleetGiven) {
        std::vector<FleetDevice> devices;
        if (!ReadFleetFile(probe.options().fleetPath, &devices, &error) ||
            !AddFleetDevices(probe.options().fleetPath, devices.size(), &error)) {
            Say("%s", error.c_str());
            return false;
        }
    }
    const uint32_t rc = probe.Init();
    if (rc != 0) {
        Say("the plugin did not start: DeviceObject_Init -> %s", DescribeCode(rc).c_str());
        return false;
    }
    return true;
}

bool StartAndOpen(Probe& probe, const DeviceTarget& t, DeviceHandle* dev) {
    if (!StartPlugin(probe)) return false;
    std::string error;
    const uint32_t rc = OpenDeviceTarget(*dev, t, &error);
    if (!error.empty()) {
        Say("%s", error.c_str());
        return false;
    }
    Say("OpenDevice %s:%u user %s -> %s", t.address.c_str(), static_cast<unsigned>(t.port), t.user.c_str(),
        DescribeCode(rc).c_str());
    if (rc != 0) {
        const LastError last = ReadLastError(probe.api());
        if (last.present) Say("last error %s: %s", DescribeCode(last.code).c_str(), last.text.c_str());
        if (!probe.options().fleetGiven && DevsimAddress().empty()) {
            Say("note: no fleet was loaded, so the in-process devices are none; pass --fleet FILE, or set "
                "TRSIM_DEVSIM=ADDRESS:PORT to reach the devices of a vexio-devsim");
        }
    }
    return rc == 0;
}

}  // namespace probe

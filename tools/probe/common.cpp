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

Probe::Probe(const Options& options, std::string defaultFleet)
    : m_options(options), m_defaultFleet(std::move(defaultFleet)) {}

Probe::~Probe() {
    Fini();
    if (m_module.api().DeviceObject_SetLogCB != nullptr) {
        // Nothing may log into the probe while the module goes away.
        m_module.api().DeviceObject_SetLogCB(nullptr);
    }
    m_module.Unload();
}

bool Probe::LoadModule(std::string* error) { return m_module.Load(m_options.modulePath, error); }

const std::string& Probe::FleetPath() const { return m_options.fleetGiven ? m_options.fleetPath : m_defaultFleet; }

uint32_t Probe::Init() {
    m_started = true;  // a failed start is finished too
    return api().DeviceObject_Init(nullptr);
}

void Probe::Fini() {
    if (!m_started) return;
    m_started = false;
    api().DeviceObject_Fini();
}

DeviceHandle::DeviceHandle(const PluginApi& api) : m_api(api), m_dev(api.DeviceObject_CreateInstance()) {}

DeviceHandle::~DeviceHandle() { Destroy(); }

uint32_t DeviceHandle::Open(const VexioDevLoginPara& login) {
    uint32_t rc = m_api.DeviceObject_OpenDevice(m_dev, &login);
    if (rc == 0) m_opened = true;
    return rc;
}

uint32_t DeviceHandle::Close() {
    if (!m_opened) return 0;
    m_opened = false;
    return m_api.DeviceObject_CloseDevice(m_dev);
}

uint32_t DeviceHandle::Destroy() {
    if (m_dev == nullptr) return 0;
    Close();
    uint32_t rc = m_api.DeviceObject_DestroyInstance(m_dev);
    m_dev = nullptr;
    return rc;
}

std::string Hex(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", code);
    return text;
}

const char* CodeMeaning(uint32_t code) {
    struct Meaning {
        uint32_t code;
        const char* text;
    };
    static const Meaning kMeanings[] = {
        {0x00000000u, "success"},
        {0xFFFFFFFFu, "failed"},
        {0x81900014u, "JSON text could not be parsed"},
        {0x81900015u, "not supported"},
        {0x81900016u, "out of memory"},
        {0x81900017u, "invalid parameter"},
        {0x81900018u, "missing output, value, object or callback"},
        {0x8190002Du, "buffer too small"},
        {0x8190003Eu, "not logged in"},
        {0x8190003Fu, "login refused"},
        {0x81900044u, "timed out"},
        {0x81900045u, "device busy"},
        {0x8190004Au, "cannot connect to the device"},
        {0x8190004Du, "the SDK refused a parameter"},
        {0x81900053u, "required argument missing"},
        {0x8190005Cu, "general failure"},
        {0x819000AEu, "bad channel"},
    };
    for (const Meaning& m : kMeanings) {
        if (m.code == code) return m.text;
    }
    return "";
}

std::string DescribeCode(uint32_t code) {
    std::string text = Hex(code);
    const char* meaning = CodeMeaning(code);
    if (*meaning != '\0') text += std::string(" (") + meaning + ")";
    return text;
}

namespace {
// Copy a text into a fixed field, leaving room for the terminating NUL.
template <size_t N>
bool CopyField(char (&field)[N], const std::string& text) {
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
        *error = "the address must be 1 to " +
                 std::to_string((ipv6 ? sizeof(record.szDevIPv6) : sizeof(record.szDevIp)) - 1) + " characters";
        return false;
    }
    if (!CopyField(record.szUserName, user)) {
        *error = "the user name must be at most " + std::to_string(sizeof(record.szUserName) - 1) + " characters";
        return false;
    }
    if (!CopyField(record.szPassword, password)) {
        *error = "the password must be at most " + std::to_string(sizeof(record.szPassword) - 1) + " characters";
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
    api.DeviceObject_GetLastErrorEx(&code, text, static_cast<int32_t>(sizeof(text) - 1));
    if (code == kUnset && text[0] == '\0') return last;
    last.present = true;
    last.code = code;
    last.text = text;
    return last;
}

DeviceFacts FactsFromRecord(const VexioDevBaseParam& record) {
    DeviceFacts facts;
    facts.serial.assign(record.szSerialNumber, strnlen(record.szSerialNumber, sizeof(record.szSerialNumber)));
    facts.channels = record.wChannelNum;
    facts.alarmInputs = record.wAlarmInNum;
    facts.alarmOutputs = record.wAlarmOutNum;
    facts.disks = record.wDiskNum;
    facts.deviceType = record.wDevType;
    facts.pairsAgree = record.wChannelNum2 == record.wChannelNum && record.wAlarmInNum2 == record.wAlarmInNum &&
                       record.wAlarmOutNum2 == record.wAlarmOutNum;
    return facts;
}

std::string FormatFacts(const DeviceFacts& facts) {
    char text[256];
    std::snprintf(text, sizeof(text),
                  "serial \"%s\", channels %u, alarm inputs %u, alarm outputs %u, disks %u, device type %u",
                  facts.serial.c_str(), facts.channels, facts.alarmInputs, facts.alarmOutputs, facts.disks,
                  facts.deviceType);
    return text;
}

bool ParsePort(const std::string& text, uint16_t* port) {
    if (text.empty() || text.size() > 5) return false;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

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
        const size_t pad = m_shown > text.size() ? m_shown - text.size() : 0;
        std::fprintf(m_out, "\r%s%*s", text.c_str(), static_cast<int>(pad), "");
        m_shown = text.size();
        std::fflush(m_out);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_printed && now - m_last < std::chrono::seconds(1)) return;
    m_printed = true;
    m_last = now;
    std::fprintf(m_out, "%s\n", text.c_str());
    std::fflush(m_out);
}

void ProgressLine::Finish(const std::string& text) {
    if (m_terminal) {
        Update(text);
        std::fprintf(m_out, "\n");
        m_shown = 0;
    } else {
        std::fprintf(m_out, "%s\n", text.c_str());
    }
    std::fflush(m_out);
}

void ProgressLine::Clear() {
    if (!m_terminal || m_shown == 0) return;
    std::fprintf(m_out, "\r%*s\r", static_cast<int>(m_shown), "");
    m_shown = 0;
    std::fflush(m_out);
}

bool ParseDeviceTarget(const std::vector<std::string>& args, DeviceTarget* t) {
    t->address = args[0];
    t->user = args[2];
    if (!ParsePort(args[1], &t->port)) {
        std::fprintf(stderr, "vexio-probe: the port must be a number from 1 to 65535, not '%s'\n", args[1].c_str());
        return false;
    }
    return ResolvePassword(args[3], t->user, t->address, &t->password);
}

uint32_t OpenDeviceTarget(DeviceHandle& dev, const DeviceTarget& t, std::string* error) {
    VexioDevLoginPara login;
    if (!MakeLoginRecord(t.address, t.port, t.user, t.password, &login, error)) return 1;
    return dev.Open(login);
}

bool StartPlugin(Probe& probe) {
    std::string error;
    // The default fleet only where the SDK simulates devices; a fleet asked
    // for is loaded or refused.
    const bool wanted = probe.options().fleetGiven || SimControlPresent();
    if (!probe.FleetPath().empty() && wanted && !LoadFleetIntoSimulator(probe.FleetPath(), &error)) {
        std::fprintf(stderr, "vexio-probe: %s\n", error.c_str());
        return false;
    }
    const uint32_t rc = probe.Init();
    if (rc != 0) {
        std::fprintf(stderr, "vexio-probe: the plugin did not start: %s\n", DescribeCode(rc).c_str());
        return false;
    }
    return true;
}

bool StartAndOpen(Probe& probe, const DeviceTarget& t, DeviceHandle* dev) {
    if (!StartPlugin(probe)) return false;
    std::string error;
    const uint32_t rc = OpenDeviceTarget(*dev, t, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "vexio-probe: %s\n", error.c_str());
        return false;
    }
    std::printf("OpenDevice %s:%u user %s -> %s\n", t.address.c_str(), static_cast<unsigned>(t.port), t.user.c_str(),
                DescribeCode(rc).c_str());
    return rc == 0;
}

}  // namespace probe

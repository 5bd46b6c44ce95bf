// vexio-probe: a small host for vexio_plugin. It loads the module by path at
// run time, as the gateway does, and drives it through its exported
// functions. Each subcommand declares its arguments as a table (options.h),
// checked before anything runs, and prints its data as one record
// (output.h); main.cpp lists the subcommands, and each one gets a Probe with
// the resolved exports and the common options.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "options.h"
#include "output.h"
#include "vexio/vexio_plugin.h"

namespace probe {

// Exit codes of the program.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // an operation failed or a check did not hold
constexpr int kExitUsage = 2;   // bad command line

// Every export the probe calls. A subcommand that needs another export adds
// it here; the loader resolves each one by name and refuses a module that
// lacks one.
#define VEXIO_PROBE_EXPORTS(X)         \
    X(DeviceObject_SetLogCB)           \
    X(DeviceObject_Init)               \
    X(DeviceObject_Fini)               \
    X(DeviceObject_CreateInstance)     \
    X(DeviceObject_DestroyInstance)    \
    X(DeviceObject_GetLastErrorEx)     \
    X(DeviceObject_OpenDevice)         \
    X(DeviceObject_CloseDevice)        \
    X(DeviceObject_GetConfigParam)     \
    X(DeviceObject_SetConfigParam)     \
    X(DeviceObject_StopStream)         \
    X(DeviceObject_StartStream)        \
    X(DeviceObject_FindRecordFiles)    \
    X(DeviceObject_FindNextRecordFile) \
    X(DeviceObject_CloseFindRecord)    \
    X(DeviceObject_StartPlayBack)      \
    X(DeviceObject_StopPlayBack)       \
    X(DeviceObject_PauseStream)        \
    X(DeviceObject_ResumeStream)       \
    X(DeviceObject_SeekStreamByAbsTime) \
    X(DeviceObject_SetStreamScale)     \
    X(DeviceObject_CapturePicture)     \
    X(DeviceObject_SetEventCallBack)   \
    X(DeviceObject_SetAlarmOut)        \
    X(DeviceObject_GetAlarmOut)        \
    X(DeviceObject_GetWorkStatus)      \
    X(DeviceObject_StartSearchDev)     \
    X(DeviceObject_StopSearchDev)      \
    X(DeviceObject_PTZControl)         \
    X(DeviceObject_GetPTZConfig)       \
    X(DeviceObject_SetPTZConfig)       \
    X(DeviceObject_TransMethod)        \
    X(DeviceObject_SetNtpCfg)          \
    X(DeviceObject_GetNtpCfg)          \
    X(DeviceObject_SetDevName)         \
    X(DeviceObject_SetChannelName)     \
    X(Plugin_SetConfig)                \
    X(ZPLUGIN_GetPluginInterface)      \
    X(DeviceObject_GetArmingSchedule)  \
    X(DeviceObject_SetArmingSchedule)  \
    X(DeviceObject_GetRecordConfigEx)  \
    X(DeviceObject_SetRecordConfigEx)

struct PluginApi {
#define VEXIO_PROBE_DECLARE(name) decltype(&::name) name = nullptr;
    VEXIO_PROBE_EXPORTS(VEXIO_PROBE_DECLARE)
#undef VEXIO_PROBE_DECLARE
};

// ---- platform section (module_loader.cpp) -----------------------------------
// Directory of the running executable, without a trailing separator.
std::string ExecutableDirectory(const char* argv0);
// File name of the plugin module on this platform.
const char* DefaultModuleName();
char PathSeparator();
bool FileExists(const std::string& path);
// Whether the stream is an interactive terminal (not a pipe or a file).
bool IsTerminal(FILE* stream);
// Read one line from the terminal without echoing it, after printing the
// prompt to stderr; false when standard input is not a terminal.
bool ReadHiddenLine(const char* prompt, std::string* line);

// The loaded module and its exports. Unloads on destruction.
class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Load the module at path and resolve every export; false with a
    // readable reason otherwise (nothing stays loaded then).
    bool Load(const std::string& path, std::string* error);
    void Unload();
    const PluginApi& api() const { return m_api; }

private:
    void* m_handle = nullptr;
    PluginApi m_api;
};

// ---- options and the running probe ---------------------------------------------
struct Options {
    std::string modulePath;  // --module
    std::string fleetPath;   // --fleet; empty: none given
    bool fleetGiven = false;
    uint32_t logLevel = 4;   // --log-level: print log lines at or above it
    bool json = false;       // --json
};

// What a subcommand works with: the module (loaded, log callback set), the
// options and the sample fleet file's location (the demo's default).
class Probe {
public:
    Probe(const Options& options, std::string defaultFleet);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool LoadModule(std::string* error);
    const PluginApi& api() const { return m_module.api(); }
    const Options& options() const { return m_options; }
    // The fleet file to use: --fleet, else the sample fleet (may be empty
    // when none was found); only the demo reads the sample fleet unasked.
    const std::string& FleetPath() const;

    // DeviceObject_Init, remembered so that the Probe finishes the plugin
    // on every path; NoteStarted and NoteFinished record a start or stop
    // made another way (the plugin interface's slots).
    uint32_t Init();
    void NoteStarted() { m_started = true; }
    void NoteFinished() { m_started = false; }
    void Fini();

private:
    Options m_options;
    std::string m_defaultFleet;
    LoadedModule m_module;
    bool m_started = false;
};

// One device object; closes and destroys itself on every path.
class DeviceHandle {
public:
    explicit DeviceHandle(const PluginApi& api);
    ~DeviceHandle();
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;

    VexioDevice get() const { return m_dev; }
    bool valid() const { return m_dev != nullptr; }
    uint32_t Open(const VexioDevLoginPara& login);
    uint32_t Close();    // 0 when not open
    uint32_t Destroy();  // closes first when still open
    bool opened() const { return m_opened; }

private:
    const PluginApi& m_api;
    VexioDevice m_dev = nullptr;
    bool m_opened = false;
};

// ---- helpers (common.cpp) -------------------------------------------------------

// Fill a login record; false with a reason when a field does not fit.
bool MakeLoginRecord(const std::string& address, uint16_t port, const std::string& user,
                     const std::string& password, VexioDevLoginPara* out, std::string* error);

// The calling thread's last error as the plugin recorded it.
struct LastError {
    bool present = false;
    uint32_t code = 0;
    std::string text;
};
LastError ReadLastError(const PluginApi& api);

// Device facts of configuration read 1.
struct DeviceFacts {
    std::string serial;
    unsigned channels = 0;
    unsigned alarmInputs = 0;
    unsigned alarmOutputs = 0;
    unsigned disks = 0;
    unsigned deviceType = 0;
    bool pairsAgree = true;  // the duplicated counts of the record hold the same value
};
DeviceFacts FactsFromRecord(const VexioDevBaseParam& record);
std::string FormatFacts(const DeviceFacts& facts);
// {"serial", "channels", "alarmInputs", "alarmOutputs", "disks", "deviceType"}
Json::Value FactsRecord(const DeviceFacts& facts);

// The password a subcommand was given: "-" stands for the environment
// variable VEXIO_PASSWORD when it is set, else for a line read from the
// terminal without echo (so that the password need not appear in the
// process list). False, with the reason printed, when neither is there.
bool ResolvePassword(const std::string& given, const std::string& user, const std::string& address,
                     std::string* password);

// A progress line: rewritten in place on a terminal; on a pipe or in a file
// printed as lines of their own, at most one a second.
class ProgressLine {
public:
    explicit ProgressLine(FILE* out = stderr);
    void Update(const std::string& text);
    // The last state, always printed, ending the line.
    void Finish(const std::string& text);
    // Before another line is printed: a terminal's progress line is wiped.
    void Clear();

private:
    FILE* m_out;
    bool m_terminal;
    size_t m_shown = 0;  // characters of the line on the terminal
    bool m_printed = false;
    std::chrono::steady_clock::time_point m_last;
};

// ADDRESS PORT USER PASSWORD, the first four arguments of the subcommands
// that work on one device (the password through ResolvePassword).
struct DeviceTarget {
    std::string address;
    uint16_t port = 0;
    std::string user;
    std::string password;
};
// The target of a subcommand's arguments (its password already resolved).
DeviceTarget TargetOf(const Arguments& args);
// Resolve a PASSWORD of '-' and check that the target fits a login record;
// false with the usage message (naming the argument) in *message.
bool ResolveTarget(Arguments* args, std::string* message);
// Log dev in to the target: OpenDevice's result, or 1 with *error set when
// no login record could be made.
uint32_t OpenDeviceTarget(DeviceHandle& dev, const DeviceTarget& t, std::string* error);
// {"address": ..., "port": ...}: the start of every record about one device.
Json::Value DeviceRecord(const DeviceTarget& t);

// ---- fleet file (fleet.cpp) ---------------------------------------------------
struct FleetUser {
    std::string name;
    std::string password;
};
struct FleetDevice {
    std::string address;
    uint16_t port = 0;
    std::string model;
    std::vector<FleetUser> users;
    DeviceFacts facts;  // what the device should report
};
// The login record for the device's first user (the caller has checked
// that it has one); false with a reason.
bool FirstUserLogin(const FleetDevice& device, VexioDevLoginPara* login, std::string* error);
// Read a fleet document {"devices": [...]}; false with a reason.
bool ReadFleetFile(const std::string& path, std::vector<FleetDevice>* devices, std::string* error);
// ---- the simulated SDK's control API (fleet.cpp; every TRSIM_ call of the probe) --------
// The devsim the stand-in SDK reaches (TRSIM_DEVSIM), "" when its devices
// are in this process (gone when the probe ends).
std::string DevsimAddress();
// Add the devices of a fleet document to the simulated devices (in this
// process or devsim's) through TRSIM_AddDevices: devices elsewhere stay as
// they are, a device at the address and port of a known one replaces it.
// Says what it did on standard error; false with a reason.
bool AddFleetDevices(const std::string& path, size_t devices, std::string* error);
// Calls of an SDK operation in this process (-1 for an unknown name).
int SdkCallCount(const char* operation);
// The device's structured view of a document (TRSIM_GetNewDevConfig).
bool SimStructuredConfig(const std::string& address, uint16_t port, const char* name, int channel,
                         std::string* text);
// Where a device's PTZ head stands (channel from 0); false without a head.
bool SimPtzPosition(const std::string& address, uint16_t port, int channel, int* pan, int* tilt, int* zoom);
// The device sends an alarm message to its listening logins; how many it reached.
int SimPushAlarm(const std::string& address, uint16_t port, unsigned command, const void* buffer, unsigned length);
// Wait until pending callbacks are delivered; true when they were in time.
bool SimWaitIdle(int timeoutMs);

// Load the fleet when --fleet was given, then start the plugin; prints why
// not.
bool StartPlugin(Probe& probe);
// StartPlugin, then log dev in to the target; says what happened on
// standard error. True when OpenDevice answered 0.
bool StartAndOpen(Probe& probe, const DeviceTarget& t, DeviceHandle* dev);
// StartAndOpen, work(api, dev) for the exit code, then log out, destroy
// the object and stop the plugin.
template <typename Work>
int WithDevice(Probe& probe, const Arguments& args, Work work) {
    int status = kExitFailed;
    {
        DeviceHandle dev(probe.api());
        if (StartAndOpen(probe, TargetOf(args), &dev)) status = work(probe.api(), dev.get());
        dev.Destroy();  // before the plugin stops
    }
    probe.Fini();
    return status;
}

// ---- subcommands -----------------------------------------------------------------
// A subcommand: its table of arguments and what runs once they held.
struct Subcommand {
    CommandSpec spec;
    int (*run)(Probe& probe, const Arguments& args);
    bool loadsModule = true;  // false: runs without the plugin (sdk-check)
};
// Each defined beside its code; main.cpp lists them in the help's order.
extern const Subcommand kDemoCommand, kInfoCommand, kLiveCommand, kRecordsCommand, kPlaybackCommand,
    kSnapshotCommand, kEventsCommand, kAlarmOutCommand, kStatusCommand, kSearchCommand, kPtzCommand,
    kMethodCommand, kTimeCommand, kNtpCommand, kNameCommand, kConfigCommand, kScheduleCommand,
    kRecordScheduleCommand, kSurveyCommand, kSdkCheckCommand;
// Media (cmd_media.cpp).
// The demo's media part against one device: two live channels, a record
// list, a short playback and a snapshot; every step goes through check
// (result, text). With videoDir, channel 1's live stream and the playback
// are saved there and checked (demo_video.h), note telling how to play
// them. True when all held.
bool MediaTour(const PluginApi& api, const std::string& address, uint16_t port, const std::string& user,
               const std::string& password, const std::function<bool(bool, const std::string&)>& check,
               const std::string& videoDir = "", const std::function<void(const std::string&)>& note = nullptr);
// Status and search (cmd_status.cpp).
struct StatusAnswer {
    uint32_t rc = 0;
    std::string text;
};
// The work-status report (the short one when brief); a buffer that is too
// small is grown once to the size the plugin names in its error document.
StatusAnswer AskWorkStatus(const PluginApi& api, VexioDevice dev, bool brief);
// The demo's status part: the short report of the fleet's first device and
// a search that finds the whole fleet; steps through check, the report's
// lines through note. True when all held.
bool StatusTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
                const std::function<bool(bool, const std::string&)>& check,
                const std::function<void(const std::string&)>& note);
// Events (cmd_events.cpp).
// The demo's events part against one device: alarms as events, the
// connection state, the model text and an alarm output; each step goes
// through check, each received event through note. True when all held.
bool EventsTour(const PluginApi& api, const FleetDevice& device,
                const std::function<bool(bool, const std::string&)>& check,
                const std::function<void(const std::string&)>& note);
// Schedules (cmd_schedule.cpp).
// The demo's schedule part against one device: a motion schedule and a
// record schedule written and read back; each step goes through check.
bool ScheduleTour(const PluginApi& api, const std::string& address, uint16_t port, const std::string& user,
                  const std::string& password, const std::function<bool(bool, const std::string&)>& check);

// PTZ (cmd_ptz.cpp).
// The demo's PTZ part against the fleet's first camera with a head on
// channel 1: a move,
// a preset stored and recalled, an absolute position and its read-back.
bool PtzTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
             const std::function<bool(bool, const std::string&)>& check,
             const std::function<void(const std::string&)>& note);
// Time, NTP and names (cmd_time.cpp).
// The demo's clock part against one device: its clock read, set and read
// back; each step goes through check. True when all held.
bool TimeTour(const PluginApi& api, const FleetDevice& device,
              const std::function<bool(bool, const std::string&)>& check);
// Configuration records (cmd_config.cpp): `config` reads and writes them by
// command number. DeviceInformation reads read 4 (name, counts, channel
// names, daylight saving) as a record; PrintDeviceInformation prints it to
// `out`, each line starting with indent.
bool DeviceInformation(const PluginApi& api, VexioDevice dev, Json::Value* record, uint32_t* rc);
bool PrintDeviceInformation(const PluginApi& api, VexioDevice dev, const char* indent, FILE* out);

}  // namespace probe

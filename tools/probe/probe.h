// vexio-probe: a small host for vexio_plugin. It loads the module by path at
// run time, as the gateway does, and drives it through its exported
// functions. Subcommands live in a table (main.cpp); each one gets a Probe
// with the resolved exports and the common options.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
    std::string fleetPath;   // --fleet; empty: the subcommand's default
    bool fleetGiven = false;
    uint32_t logLevel = 4;   // --log-level: print log lines at or above it
};

// What a subcommand works with: the module (loaded, log callback set), the
// options and the default fleet file location.
class Probe {
public:
    Probe(const Options& options, std::string defaultFleet);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool LoadModule(std::string* error);
    const PluginApi& api() const { return m_module.api(); }
    const Options& options() const { return m_options; }
    // The fleet file to use: --fleet, else the default one (may be empty
    // when none was found).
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
std::string Hex(uint32_t code);
// Short meaning of a result code, for messages ("" when unknown).
const char* CodeMeaning(uint32_t code);
// "0x8190003F (the device refused the login)"
std::string DescribeCode(uint32_t code);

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

bool ParsePort(const std::string& text, uint16_t* port);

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
    explicit ProgressLine(FILE* out = stdout);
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
// Reads args[0..3] (the caller has checked the count); prints why not.
bool ParseDeviceTarget(const std::vector<std::string>& args, DeviceTarget* t);
// Log dev in to the target: OpenDevice's result, or 1 with *error set when
// no login record could be made.
uint32_t OpenDeviceTarget(DeviceHandle& dev, const DeviceTarget& t, std::string* error);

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
// Hand the fleet file to the simulated SDK; false with a reason.
bool LoadFleetIntoSimulator(const std::string& path, std::string* error);
// Load the fleet (the default one unless --fleet names another) and start
// the plugin; prints why not.
bool StartPlugin(Probe& probe);
// StartPlugin, then log dev in to the target; prints what happened. True
// when OpenDevice answered 0.
bool StartAndOpen(Probe& probe, const DeviceTarget& t, DeviceHandle* dev);

// ---- subcommands -----------------------------------------------------------------
int RunInfo(Probe& probe, const std::vector<std::string>& args);
int RunDemo(Probe& probe, const std::vector<std::string>& args);
// Media (cmd_media.cpp).
int RunLive(Probe& probe, const std::vector<std::string>& args);
int RunRecords(Probe& probe, const std::vector<std::string>& args);
int RunPlayback(Probe& probe, const std::vector<std::string>& args);
int RunSnapshot(Probe& probe, const std::vector<std::string>& args);
// The demo's media part against one device: two live channels, a record
// list, a short playback and a snapshot; every step goes through check
// (result, text). With videoDir, channel 1's live stream and the playback
// are saved there and checked (demo_video.h), note telling how to play
// them. True when all held.
bool MediaTour(const PluginApi& api, const std::string& address, uint16_t port, const std::string& user,
               const std::string& password, const std::function<bool(bool, const std::string&)>& check,
               const std::string& videoDir = "", const std::function<void(const std::string&)>& note = nullptr);
// Status and search (cmd_status.cpp).
int RunStatus(Probe& probe, const std::vector<std::string>& args);
int RunSearch(Probe& probe, const std::vector<std::string>& args);
// The demo's status part: the short report of the fleet's first device and
// a search that finds the whole fleet; steps through check, the report's
// lines through note. True when all held.
bool StatusTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
                const std::function<bool(bool, const std::string&)>& check,
                const std::function<void(const std::string&)>& note);
// Events (cmd_events.cpp).
int RunEvents(Probe& probe, const std::vector<std::string>& args);
int RunAlarmOut(Probe& probe, const std::vector<std::string>& args);
// The demo's events part against one device: alarms as events, the
// connection state, the model text and an alarm output; each step goes
// through check, each received event through note. True when all held.
bool EventsTour(const PluginApi& api, const FleetDevice& device,
                const std::function<bool(bool, const std::string&)>& check,
                const std::function<void(const std::string&)>& note);
// Schedules (cmd_schedule.cpp).
int RunSchedule(Probe& probe, const std::vector<std::string>& args);
int RunRecordSchedule(Probe& probe, const std::vector<std::string>& args);
// The demo's schedule part against one device: a motion schedule and a
// record schedule written and read back; each step goes through check.
bool ScheduleTour(const PluginApi& api, const std::string& address, uint16_t port, const std::string& user,
                  const std::string& password, const std::function<bool(bool, const std::string&)>& check);

// PTZ (cmd_ptz.cpp).
int RunPtz(Probe& probe, const std::vector<std::string>& args);
int RunMethod(Probe& probe, const std::vector<std::string>& args);
// The demo's PTZ part against the fleet's first camera with a head on
// channel 1: a move,
// a preset stored and recalled, an absolute position and its read-back.
bool PtzTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
             const std::function<bool(bool, const std::string&)>& check,
             const std::function<void(const std::string&)>& note);
// Time, NTP and names (cmd_time.cpp).
int RunTime(Probe& probe, const std::vector<std::string>& args);
int RunNtp(Probe& probe, const std::vector<std::string>& args);
int RunName(Probe& probe, const std::vector<std::string>& args);
// The demo's clock part against one device: its clock read, set and read
// back; each step goes through check. True when all held.
bool TimeTour(const PluginApi& api, const FleetDevice& device,
              const std::function<bool(bool, const std::string&)>& check);
// Configuration records (cmd_config.cpp): `config` reads and writes them by
// command number; PrintDeviceInformation prints read 4 (name, counts,
// channel names, daylight saving), each line starting with indent.
int RunConfig(Probe& probe, const std::vector<std::string>& args);
bool PrintDeviceInformation(const PluginApi& api, VexioDevice dev, const char* indent);

}  // namespace probe

// survey [DEVICES.json] --out DIR: every device of a site inspected through
// the plugin's host door, its findings judged, and the whole written as a
// page (report.html), a document for tools (report.json with its schema)
// and the snapshots (snapshots/*.jpg).
//
// The pieces, each in a file of its own:
//   cmd_survey.cpp          the subcommand: options, workers, progress, exit code
//   cmd_survey_devices.cpp  the devices file and the passwords
//   cmd_survey_device.cpp   what one device tells through the host door
//   cmd_survey_media.cpp    pictures (thumbnails) and stream samples (H.264 picture size)
//   cmd_survey_findings.cpp the findings, from a table of rules
//   cmd_survey_report.cpp   report.json, report.schema.json and report.html
#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {
namespace survey {

// ---- the devices to survey (cmd_survey_devices.cpp) ------------------------------
enum class PasswordFrom : uint8_t {
    File,      // "password" in the devices file (readable by its owner alone)
    Env,       // "passwordEnv": the environment variable named
    Terminal,  // neither: one line read from the terminal for every such device
    Fleet,     // the fleet's first user
};

struct Target {
    std::string address;  // IPv4 address or host ("address"), or IPv6 address ("ipv6")
    bool ipv6 = false;
    uint16_t port = 0;
    std::string user;
    std::string password;
    PasswordFrom from = PasswordFrom::Terminal;
    std::string passwordEnv;  // PasswordFrom::Env
};

// A devices document {"devices": [{"address", "port", "user", "passwordEnv"}, ...]}
// read strictly: a syntax error says its line and column, an unknown key is
// named, every entry needs "address" or "ipv6", "port" and "user", and may
// give "password" or "passwordEnv" (not both). `name` labels the messages.
// Passwords named by "passwordEnv" are not looked up here.
bool ParseDevicesDocument(const std::string& text, const std::string& name, std::vector<Target>* out,
                          std::string* error);
// The file read and parsed; "password" is refused (with the reason) unless
// the file is readable by its owner alone.
bool ReadDevicesFile(const std::string& path, std::vector<Target>* out, std::string* error);
// Every password made known: environment variables read, one line from the
// terminal for the devices that name none. False with the reason.
bool ResolvePasswords(std::vector<Target>* targets, std::string* error);
// The devices of a fleet file, each as its first user; a device without a
// user is refused with the reason.
bool FleetTargets(const std::vector<FleetDevice>& fleet, std::vector<Target>* out, std::string* error);

// ---- thresholds and options ---------------------------------------------------------
struct Thresholds {
    double clockSeconds = 60;     // a device clock further off than this, with NTP off
    double diskFreePercent = 5;   // a disk with less free space than this is nearly full
};

struct Settings {
    bool snapshots = true;
    double sampleSeconds = 1;  // live sample of each stream (0: none)
    Thresholds thresholds;
    std::string outDir;
};

// ---- one device (cmd_survey_device.cpp) ----------------------------------------------
// Where a device's snapshots go: called from the worker that surveys it,
// with the picture's bytes and channel; returns the file's name relative to
// the report ("snapshots/..."), or "" with *error set.
using SnapshotSink = std::function<std::string(const Target&, int channel, const std::vector<uint8_t>& jpeg,
                                               std::string* error)>;
// The device's entry of report.json without its findings (address, port,
// login, facts, versions, network, clock, NTP, status, channels, ...).
Json::Value SurveyDevice(const PluginApi& api, const Target& target, const Settings& settings,
                         const SnapshotSink& sink);

// ---- media (cmd_survey_media.cpp) -----------------------------------------------------
// A scaled-down copy of a JPEG picture, at most maxWidth x maxHeight, as
// JPEG; false when the picture cannot be read. *width and *height receive
// the picture's own size.
bool MakeThumbnail(const uint8_t* jpeg, size_t size, int maxWidth, int maxHeight, std::vector<uint8_t>* out,
                   int* width, int* height);
// The picture size of the first H.264 sequence parameter set found in a
// byte stream (start codes 00 00 01); false when none is found or it is
// malformed.
bool FindH264PictureSize(const uint8_t* data, size_t size, int* width, int* height);
// "data:image/jpeg;base64,..."
std::string DataUri(const std::vector<uint8_t>& jpeg);

// ---- findings (cmd_survey_findings.cpp) ---------------------------------------------
enum class Severity : uint8_t { None, Note, Warning, Error };
const char* SeverityName(Severity s);
// The findings of every device (each device's "findings" and "worst"),
// the ones that compare devices (software versions of one model) included.
void JudgeDevices(Json::Value* devices, const Thresholds& thresholds);

// ---- the report (cmd_survey_report.cpp) --------------------------------------------------
// The summary of report.json from the judged devices.
Json::Value Summary(const Json::Value& devices);
// DIR/report.json, DIR/report.schema.json and DIR/report.html; false with
// the reason.
bool WriteReport(const std::string& dir, const Json::Value& report, std::string* error);
// The JSON Schema of report.json.
const std::string& ReportSchema();

}  // namespace survey

}  // namespace probe

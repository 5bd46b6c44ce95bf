// PTZ heads of the simulated devices: one per channel that has one, with
// its position, motion, presets and tracks; the device's location; and the
// journal of the PTZ calls the device received. Cruise routes live in the
// configuration model ("PtzTour", sim_config_ptz.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <json/json.h>

#include "trsim.h"

namespace trsdk {
namespace sim {

struct SimDevice;

using PtzClock = std::chrono::steady_clock;

// Ranges of a head, in the units of the exact go-to.
constexpr int kPanMax = 3600;     // tenths of a degree; movement wraps below it
constexpr int kTiltMin = -900;
constexpr int kTiltMax = 900;
constexpr int kZoomMin = 1;
constexpr int kZoomMax = 128;
constexpr int kPresetMax = 255;
constexpr int kTrackMax = 8;
// Cruise routes of a head channel and positions of each route.
constexpr int kTourRoutes = 8;
constexpr int kTourPositions = 16;

struct SimPosition {
    int pan = 0;
    int tilt = 0;
    int zoom = kZoomMin;
};

struct SimPreset {
    std::string name;  // UTF-8
    SimPosition at;
};

struct SimTrack {
    SimPosition from;
    SimPosition to;
    bool complete = false;  // recording ended
};

// A running motion: from `base` (the first step already taken) the head
// moves `direction` units at `rate` units per second on each axis.
struct SimMotion {
    bool active = false;
    uint32_t command = 0;
    SimPosition base;
    int direction[3] = {0, 0, 0};  // pan, tilt, zoom: -1, 0 or 1
    int rate[3] = {0, 0, 0};       // units per second
    PtzClock::time_point since{};
};

struct SimHead {
    bool present = false;
    SimPosition at;      // where the head is while no motion runs
    SimMotion motion;
    bool autoPan = false;
    bool lamp = false;
    bool light = false;
    int focus = 0;
    int iris = 0;
    int touring = -1;    // route index of the running cruise, -1 none
    int recording = 0;   // track being recorded, 0 none
    int running = 0;     // track being run, 0 none
    std::map<int, SimPreset> presets;
    std::map<int, SimTrack> tracks;
};

struct SimPtz {
    std::vector<SimHead> heads;  // one per channel
    bool hasLocation = false;
    double longitude = 0;        // degrees as the device counts them
    double latitude = 0;
    std::vector<TRSIM_PTZ_CALL> calls;  // oldest first, the first kJournalMax kept
    int64_t callCount = 0;
};

constexpr size_t kJournalMax = 65536;

// The head's position now (motion applied, nothing changed).
SimPosition HeadPosition(const SimHead& head, PtzClock::time_point now);

// The PTZ keys of one device object of a fleet document ("ptz",
// "location"); the device's channel count and model are already read.
// False with the reason.
bool ReadDevicePtz(const Json::Value& object, int index, SimDevice* device, std::string* reason);

}  // namespace sim
}  // namespace trsdk

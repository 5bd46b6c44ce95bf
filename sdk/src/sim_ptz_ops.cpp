// The PTZ operations of the simulated devices: the head of each channel
// (moves, lens, lamp and light, presets, cruise routes, auto pan, tracks,
// exact and 3D positioning), the PTZ queries and the control requests of
// the PTZ journal.
#include <algorithm>
#include <cstring>

#include "sdk_codepage.h"
#include "sim_config.h"
#include "sim_fleet.h"
#include "sim_ops.h"
#include "sim_ptz.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {

namespace {

// The remainder in C++ takes the sign of the dividend, so a pan below zero needs one more turn
// added: -1 becomes 3599, while 3600 becomes 0. The result is within 0..3599.
int WrapPan(int64_t pan) {
    const int64_t wrapped = pan % kPanMax;
    return static_cast<int>(wrapped < 0 ? wrapped + kPanMax : wrapped);
}

// The value comes in as 64 bits so that a long motion's travel is limited before it is narrowed to
// int, not cut off by the conversion.
int Clamp(int64_t value, int lo, int hi) { return static_cast<int>(std::max<int64_t>(lo, std::min<int64_t>(hi, value))); }

}  // namespace

// Works out the position from the motion's base and the time since it began, and stores nothing.
// Queries can therefore ask as often as they like without adding up rounding errors or disturbing
// the motion; Halt is what writes the result back.
SimPosition HeadPosition(const SimHead& head, PtzClock::time_point now) {
    const SimMotion& m = head.motion;
    if (!m.active) return head.at;
    // A `now` earlier than the start of the motion counts as no time passed, so the head never
    // travels backwards.
    const int64_t ms =
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(now - m.since).count());
    // Multiplying before dividing keeps fractions of a second: at 100 units a second, 250 ms give
    // 100 * 250 / 1000 = 25 units. The 64-bit product leaves room for motions that run for a long
    // time.
    auto travel = [&](int axis) { return static_cast<int64_t>(m.direction[axis]) * m.rate[axis] * ms / 1000; };
    SimPosition at;
    // A still pan axis keeps its base as it is, because an exact go-to may have left it at 3600,
    // which WrapPan would turn into 0. Tilt and zoom stop at their limits instead of wrapping.
    at.pan = m.direction[0] == 0 ? m.base.pan : WrapPan(m.base.pan + travel(0));
    at.tilt = Clamp(m.base.tilt + travel(1), kTiltMin, kTiltMax);
    at.zoom = Clamp(m.base.zoom + travel(2), kZoomMin, kZoomMax);
    return at;
}

namespace {

// The four words of a PTZ call. What p1 to p3 mean depends on the command: p2 is the speed of a
// move but the number of a preset, for instance. A nonzero `stop` ends a move or a zoom instead of
// starting one.
struct PtzArgs {
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;
    uint32_t stop = 0;
};

// The payload is read as p1, p2, p3, stop in that order. A short one leaves the remaining words
// zero, so 8 bytes give p1 and p2 with p3 = 0 and no stop; bytes after the fourth word are
// ignored.
PtzArgs ReadArgs(const LinkRequest& request) {
    PtzArgs args;
    int32_t words[4] = {0, 0, 0, 0};
    if (!request.payload.empty()) {
        std::memcpy(words, request.payload.data(), std::min(request.payload.size(), sizeof(words)));
    }
    args.p1 = words[0];
    args.p2 = words[1];
    args.p3 = words[2];
    args.stop = static_cast<uint32_t>(words[3]);
    return args;
}

// The head of the request's channel: TR_ERR_CHANNEL outside the device's
// channels, TR_ERR_NOT_SUPPORTED without a head.
uint32_t FindHead(OpContext& context, int channel, SimHead** head) {
    std::vector<SimHead>& heads = context.device.ptz.heads;
    if (channel < 0 || channel >= static_cast<int>(heads.size())) return TR_ERR_CHANNEL;
    // `*head` is set only on success, so callers must check the error before they use it. The
    // pointer leads into the device's own vector and holds only while that vector is not resized.
    if (!heads[static_cast<size_t>(channel)].present) return TR_ERR_NOT_SUPPORTED;
    *head = &heads[static_cast<size_t>(channel)];
    return TR_NOERROR;
}

// Stop whatever runs and stand where the head is now.
void Halt(SimHead* head, PtzClock::time_point now) {
    // The position has to be taken before the motion is cleared, since it is computed from that
    // motion; the other way round the head would jump back to where it stood before the motion
    // began.
    head->at = HeadPosition(*head, now);
    head->motion = SimMotion();
    // Every command that passes through here thus ends auto pan as well. `recording` stays
    // untouched, because the moves made while a track is being recorded come through here too.
    head->autoPan = false;
}

// `at` must not refer to head->at itself, because Halt rewrites that before it is copied. Callers
// pass a preset's, a track's or a local position.
void GoTo(SimHead* head, const SimPosition& at, PtzClock::time_point now) {
    Halt(head, now);
    head->at = at;
}

// Start a motion: the first step at once, then `rate` units a second.
void Start(SimHead* head, uint32_t command, int pan, int tilt, int zoom, const int rate[3],
           PtzClock::time_point now) {
    // Halting first makes the new motion begin where the old one has got to, and means that one
    // motion at most runs on a head: a zoom started during a pan ends the pan.
    Halt(head, now);
    SimMotion& m = head->motion;
    m.active = true;
    m.command = command;
    m.direction[0] = pan;
    m.direction[1] = tilt;
    m.direction[2] = zoom;
    for (int axis = 0; axis < 3; ++axis) m.rate[axis] = rate[axis];
    // The first step is part of the base, so a start followed at once by a stop still moves the
    // head by one unit. From pan 3599 a step to the right gives 0; from tilt 900 a step up stays
    // at 900.
    m.base.pan = pan == 0 ? head->at.pan : WrapPan(head->at.pan + pan);
    m.base.tilt = Clamp(head->at.tilt + tilt, kTiltMin, kTiltMax);
    m.base.zoom = Clamp(head->at.zoom + zoom, kZoomMin, kZoomMax);
    m.since = now;
}

// Tenths of a degree a second for a speed byte.
int MoveRate(int32_t speed) { return 20 * (std::max(0, std::min(255, speed)) + 1); }

// A stop ends whatever motion runs, on all axes, whichever direction the call names. An unknown
// command returns before Start, so the head is left as it was.
uint32_t Move(SimHead* head, uint32_t command, const PtzArgs& args, PtzClock::time_point now) {
    if (args.stop != 0) {
        Halt(head, now);
        return TR_NOERROR;
    }
    int pan = 0;
    int tilt = 0;
    int rate[3] = {0, 0, 0};
    switch (command) {
        case TR_PTZ_UP: tilt = 1; break;
        case TR_PTZ_DOWN: tilt = -1; break;
        case TR_PTZ_LEFT: pan = -1; break;
        case TR_PTZ_RIGHT: pan = 1; break;
        case TR_EXTPTZ_LEFTUP: pan = -1; tilt = 1; break;
        case TR_EXTPTZ_RIGHTUP: pan = 1; tilt = 1; break;
        case TR_EXTPTZ_LEFTDOWN: pan = -1; tilt = -1; break;
        case TR_EXTPTZ_RIGHTDOWN: pan = 1; tilt = -1; break;
        default: return TR_ERR_NOT_SUPPORTED;
    }
    // This relies on the numbering of the commands: the four single-axis codes must lie below
    // TR_EXTPTZ_LEFTUP and the other three diagonals above it.
    const bool diagonal = command >= TR_EXTPTZ_LEFTUP;
    // Single-axis moves take their speed from p2; diagonal moves p1 for the
    // tilt and p2 for the pan.
    rate[0] = MoveRate(args.p2);
    rate[1] = MoveRate(diagonal ? args.p1 : args.p2);
    Start(head, command, pan, tilt, 0, rate, now);
    return TR_NOERROR;
}

// Zoom is a motion that runs until it is stopped, while focus and iris change once by p2 and leave
// a running motion alone.
uint32_t Lens(SimHead* head, uint32_t command, const PtzArgs& args, PtzClock::time_point now) {
    if (args.stop != 0) {
        Halt(head, now);
        return TR_NOERROR;
    }
    // Checked after the stop, so that a stop call may leave p2 at zero.
    if (args.p2 < 1) return TR_ERR_PARAM;
    // The sign comes from the parity of the distance to TR_PTZ_ZOOM_ADD, so each ADD code must be
    // an even distance from it and each DEC code an odd one.
    const int sign = (command - TR_PTZ_ZOOM_ADD) % 2 == 0 ? 1 : -1;
    if (command == TR_PTZ_ZOOM_ADD || command == TR_PTZ_ZOOM_DEC) {
        // Steps of zoom a second: p2 = 3 gives 30, and anything above 255 counts as 255.
        const int rate[3] = {0, 0, 10 * std::min(args.p2, 255)};
        Start(head, command, 0, 0, sign, rate, now);
    } else if (command == TR_PTZ_FOCUS_ADD || command == TR_PTZ_FOCUS_DEC) {
        head->focus += sign * args.p2;
    } else {
        head->iris += sign * args.p2;
    }
    return TR_NOERROR;
}

bool ValidPreset(int32_t number) { return number >= 1 && number <= kPresetMax; }

// Clearing a preset that does not exist succeeds; going to one is a parameter error and leaves the
// head moving as before.
uint32_t Preset(SimHead* head, uint32_t command, const PtzArgs& args, PtzClock::time_point now) {
    if (!ValidPreset(args.p2)) return TR_ERR_PARAM;
    if (command == TR_PTZ_PRESET_SET) {
        Halt(head, now);
        // The lookup creates the entry if there is none. Setting an existing preset again changes
        // its position but keeps its name.
        SimPreset& preset = head->presets[args.p2];
        if (preset.name.empty()) preset.name = "Preset " + std::to_string(args.p2);
        preset.at = head->at;
        return TR_NOERROR;
    }
    if (command == TR_PTZ_PRESET_CLEAR) {
        head->presets.erase(args.p2);
        return TR_NOERROR;
    }
    const auto it = head->presets.find(args.p2);
    if (it == head->presets.end()) return TR_ERR_PARAM;
    // The head arrives at once; no travel time is simulated.
    GoTo(head, it->second.at, now);
    return TR_NOERROR;
}

// ---- cruise routes: the "PtzTour" document of the channel ----
Json::Value* Route(OpContext& context, int channel, int32_t index) {
    // The route index must lie below both the configured count and kTourRoutes before it becomes
    // part of the path. The result points into the device's configuration model, so callers that
    // write through it change the configuration itself; they answer null with TR_ERR_PARAM.
    Json::Value* count = MutableModelValue(&DeviceModel(context.device), "channel.PtzTour.Count", channel);
    if (count == nullptr || index < 0 || index >= count->asInt() || index >= kTourRoutes) return nullptr;
    return MutableModelValue(&DeviceModel(context.device), "channel.PtzTour.Tours[" + std::to_string(index) + "]", channel);
}

// Limits the configured point count to 0..kTourPositions, so that loops over the points stay
// bounded whatever number the configuration holds.
int Positions(const Json::Value& route) {
    return std::max(0, std::min(kTourPositions, route["PointCount"].asInt()));
}

// A point stores its preset counted from 0, with -1 for an empty position, whereas calls count
// presets from 1: preset 3 is stored as 2. Clearing comes before the preset check because it does
// not use p2.
uint32_t EditRoute(OpContext& context, int channel, uint32_t command, const PtzArgs& args) {
    Json::Value* route = Route(context, channel, args.p1);
    if (route == nullptr) return TR_ERR_PARAM;
    Json::Value& points = (*route)["Points"];
    const int positions = Positions(*route);
    if (command == TR_EXTPTZ_TOUR_CLEAR) {
        for (int p = 0; p < positions; ++p) points[p]["Preset"] = -1;
        (*route)["Enable"] = false;
        return TR_NOERROR;
    }
    if (!ValidPreset(args.p2)) return TR_ERR_PARAM;
    if (command == TR_EXTPTZ_TOUR_ADD) {
        // The first empty position is taken, and a preset may stand in a route more than once.
        for (int p = 0; p < positions; ++p) {
            if (points[p]["Preset"].asInt() < 0) {
                points[p]["Preset"] = args.p2 - 1;
                (*route)["Enable"] = true;
                return TR_NOERROR;
            }
        }
        return TR_ERR_PARAM;  // the route is full
    }
    // Remove every position of that preset; the later ones move up.
    std::vector<Json::Value> kept;
    // With stored presets 2, 4, 2, 7, removing preset 3 keeps 4 and 7, and the points become 4, 7,
    // -1, -1. Whole points are copied, so a position's other settings move along with its preset.
    for (int p = 0; p < positions; ++p) {
        if (points[p]["Preset"].asInt() != args.p2 - 1) kept.push_back(points[p]);
    }
    for (int p = 0; p < positions; ++p) {
        if (static_cast<size_t>(p) < kept.size()) {
            points[p] = kept[static_cast<size_t>(p)];
        } else {
            points[p]["Preset"] = -1;
        }
    }
    return TR_NOERROR;
}

uint32_t Tour(OpContext& context, int channel, SimHead* head, const PtzArgs& args, PtzClock::time_point now) {
    Json::Value* route = Route(context, channel, args.p1);
    if (route == nullptr) return TR_ERR_PARAM;
    if (args.p3 == TR_PTZ_TOUR_STOP) {
        // Stopping a route that is not the running one succeeds and leaves the running one alone.
        if (head->touring == args.p1) head->touring = -1;
        return TR_NOERROR;
    }
    if (args.p3 != TR_PTZ_TOUR_START || !(*route)["Enable"].asBool()) return TR_ERR_PARAM;
    const Json::Value& points = (*route)["Points"];
    for (int p = 0; p < Positions(*route); ++p) {
        // Back to counting from 1: a stored 2 is preset 3, and the -1 of an empty position becomes
        // 0 and is skipped. Presets the head does not have are passed over as well.
        const int preset = points[p]["Preset"].asInt() + 1;
        if (preset < 1) continue;
        const auto it = head->presets.find(preset);
        if (it == head->presets.end()) continue;
        GoTo(head, it->second.at, now);
        head->touring = args.p1;
        return TR_NOERROR;
    }
    return TR_ERR_PARAM;  // no position holds a preset the head has
}

// Track numbers run from 1 because 0 in `recording` and `running` means none.
uint32_t Track(SimHead* head, uint32_t command, const PtzArgs& args, PtzClock::time_point now) {
    if (args.p1 < 1 || args.p1 > kTrackMax) return TR_ERR_PARAM;
    switch (command) {
        case TR_EXTPTZ_TRACK_RECORD:
            Halt(head, now);
            // Replaces any earlier track of this number. It stays incomplete, and so cannot be
            // run, until TRACK_END fills in its end.
            head->tracks[args.p1] = SimTrack{head->at, head->at, false};
            head->recording = args.p1;
            return TR_NOERROR;
        case TR_EXTPTZ_TRACK_END: {
            if (head->recording != args.p1) return TR_ERR_PARAM;
            // Brings head->at up to date, so that a move still running when the recording ends
            // counts towards the end of the track.
            Halt(head, now);
            SimTrack& track = head->tracks[args.p1];
            track.to = head->at;
            track.complete = true;
            head->recording = 0;
            return TR_NOERROR;
        }
        case TR_EXTPTZ_TRACK_RUN: {
            const auto it = head->tracks.find(args.p1);
            if (it == head->tracks.end() || !it->second.complete) return TR_ERR_PARAM;
            // The pattern runs from its start to its end.
            GoTo(head, it->second.to, now);
            head->running = args.p1;
            return TR_NOERROR;
        }
        default:
            // Reached by TR_EXTPTZ_TRACK_STOP, the one other command that is passed here. Stopping
            // a track that is not running still succeeds.
            if (head->running == args.p1) head->running = 0;
            return TR_NOERROR;
    }
}

// 3D positioning: the centre of a rectangle of the picture (-8192..8192 on
// each axis, edges at +-8192) becomes the picture's centre, then the zoom
// changes by the factor (negative: out by it).
uint32_t FastGoTo(SimHead* head, const PtzArgs& args, PtzClock::time_point now) {
    if (args.p1 < -8192 || args.p1 > 8192 || args.p2 < -8192 || args.p2 > 8192) return TR_ERR_PARAM;
    Halt(head, now);
    // Pan and tilt are both worked out with the old zoom, which changes only afterwards. At zoom
    // 2, p1 = 4096 pans by 4096 * 300 / 8192 / 2 = 75 tenths, or 7.5 degrees to the right.
    SimPosition at = head->at;
    // Half the field of view at zoom 1: 30 degrees across, 17 up and down.
    at.pan = WrapPan(at.pan + static_cast<int64_t>(args.p1) * 300 / 8192 / at.zoom);
    // Picture coordinates grow downwards while tilt grows upwards, hence the minus: at zoom 1, p2
    // = -8192 raises the head by 170 tenths.
    at.tilt = Clamp(at.tilt - static_cast<int64_t>(args.p2) * 170 / 8192 / at.zoom, kTiltMin, kTiltMax);
    if (args.p3 > 0) at.zoom = Clamp(static_cast<int64_t>(at.zoom) * args.p3, kZoomMin, kZoomMax);
    // Widened before the sign is turned, since the lowest 32-bit value has no positive
    // counterpart. Zoom 8 with p3 = -4 gives 2; zoom 2 gives 0, which is raised to kZoomMin. A p3
    // of 0 leaves the zoom alone.
    if (args.p3 < 0) at.zoom = Clamp(at.zoom / -static_cast<int64_t>(args.p3), kZoomMin, kZoomMax);
    head->at = at;
    return TR_NOERROR;
}

uint32_t ExactGoTo(SimHead* head, const PtzArgs& args, PtzClock::time_point now) {
    // Values out of range are refused, not limited, and the motion goes on. Pan 3600 is accepted
    // and reported as 3600 until a pan movement wraps it.
    if (args.p1 < 0 || args.p1 > kPanMax || args.p2 < kTiltMin || args.p2 > kTiltMax || args.p3 < kZoomMin ||
        args.p3 > kZoomMax) {
        return TR_ERR_PARAM;
    }
    SimPosition at;
    at.pan = args.p1;
    at.tilt = args.p2;
    at.zoom = args.p3;
    GoTo(head, at, now);
    return TR_NOERROR;
}

uint32_t Command(OpContext& context, SimHead* head, uint32_t command, const PtzArgs& args) {
    const int channel = context.request.channel;
    // The clock is read once per command, so the instant at which the old motion is halted is also
    // the one at which the new motion starts.
    const PtzClock::time_point now = PtzClock::now();
    switch (command) {
        case TR_PTZ_UP:
        case TR_PTZ_DOWN:
        case TR_PTZ_LEFT:
        case TR_PTZ_RIGHT:
        case TR_EXTPTZ_LEFTUP:
        case TR_EXTPTZ_RIGHTUP:
        case TR_EXTPTZ_LEFTDOWN:
        case TR_EXTPTZ_RIGHTDOWN:
            return Move(head, command, args, now);
        case TR_PTZ_ZOOM_ADD:
        case TR_PTZ_ZOOM_DEC:
        case TR_PTZ_FOCUS_ADD:
        case TR_PTZ_FOCUS_DEC:
        case TR_PTZ_IRIS_ADD:
        case TR_PTZ_IRIS_DEC:
            return Lens(head, command, args, now);
        case TR_PTZ_PRESET_GOTO:
        case TR_PTZ_PRESET_SET:
        case TR_PTZ_PRESET_CLEAR:
            return Preset(head, command, args, now);
        case TR_PTZ_TOUR:
            return Tour(context, channel, head, args, now);
        case TR_PTZ_LAMP:
            // The lamp takes its switch from p1, the light below from p3; neither disturbs a
            // running motion.
            head->lamp = args.p1 != 0;
            return TR_NOERROR;
        case TR_EXTPTZ_LIGHT:
            head->light = args.p3 != 0;
            return TR_NOERROR;
        case TR_EXTPTZ_TOUR_ADD:
        case TR_EXTPTZ_TOUR_REMOVE:
        case TR_EXTPTZ_TOUR_CLEAR:
            return EditRoute(context, channel, command, args);
        case TR_EXTPTZ_AUTOPAN_START: {
            // Ten degrees a second to the right, one full turn in 36 seconds.
            const int rate[3] = {100, 0, 0};
            Start(head, command, 1, 0, 0, rate, now);
            // Must follow Start, whose Halt clears the flag.
            head->autoPan = true;
            return TR_NOERROR;
        }
        case TR_EXTPTZ_AUTOPAN_STOP:
            Halt(head, now);
            return TR_NOERROR;
        case TR_EXTPTZ_TRACK_RECORD:
        case TR_EXTPTZ_TRACK_END:
        case TR_EXTPTZ_TRACK_RUN:
        case TR_EXTPTZ_TRACK_STOP:
            return Track(head, command, args, now);
        case TR_EXTPTZ_FASTGOTO:
            return FastGoTo(head, args, now);
        case TR_EXTPTZ_EXACTGOTO:
            return ExactGoTo(head, args, now);
        case TR_EXTPTZ_RESETZERO:
            // A default position is pan 0, tilt 0 and zoom 1.
            GoTo(head, SimPosition(), now);
            return TR_NOERROR;
        default:
            return TR_ERR_NOT_SUPPORTED;
    }
}

// Both control operations share the same commands; `extended` is only noted in the journal. The
// request's type carries the command, which is why their table rows accept any type.
uint32_t Control(OpContext& context, bool extended) {
    const uint32_t command = static_cast<uint32_t>(context.request.type);
    const PtzArgs args = ReadArgs(context.request);
    SimPtz& ptz = context.device.ptz;
    // Counted and recorded before the channel and head are checked, so the journal also shows
    // calls that are refused. The count goes on after the journal is full.
    ++ptz.callCount;
    if (ptz.calls.size() < kJournalMax) {
        ptz.calls.push_back(TRSIM_PTZ_CALL{context.request.channel, command, args.p1, args.p2, args.p3, args.stop,
                                           extended ? 1u : 0u});
    }
    SimHead* head = nullptr;
    const uint32_t error = FindHead(context, context.request.channel, &head);
    if (error != TR_NOERROR) return error;
    return Command(context, head, command, args);
}

uint32_t PtzControl(OpContext& context) { return Control(context, false); }
uint32_t PtzControlEx(OpContext& context) { return Control(context, true); }

// ---- queries ----
uint32_t Location(OpContext& context) {
    SimHead* head = nullptr;
    const uint32_t error = FindHead(context, context.request.channel, &head);
    if (error != TR_NOERROR) return error;
    // Queries use HeadPosition without Halt, so asking does not stop a moving head.
    const SimPosition at = HeadPosition(*head, PtzClock::now());
    TR_PTZ_LOCATION_INFO info{};
    info.nChannelID = context.request.channel;
    info.nPTZPan = at.pan;
    info.nPTZTilt = at.tilt;
    info.nPTZZoom = at.zoom;
    ReplyWith(context, info);
    return TR_NOERROR;
}

// The preset list crosses the link as the count, then the entries.
uint32_t PresetList(OpContext& context) {
    SimHead* head = nullptr;
    const uint32_t error = FindHead(context, context.request.channel, &head);
    if (error != TR_NOERROR) return error;
    std::vector<uint8_t>& out = context.reply.payload;
    const int32_t count = static_cast<int32_t>(head->presets.size());
    // With no presets the reply is just the four-byte count of 0. The entries come in ascending
    // order of preset number, as the map keeps them.
    out.assign(sizeof(count) + head->presets.size() * sizeof(TR_PTZ_PRESET), 0);
    std::memcpy(out.data(), &count, sizeof(count));
    size_t at = sizeof(count);
    for (const auto& entry : head->presets) {
        TR_PTZ_PRESET preset{};
        preset.dwIndex = static_cast<uint32_t>(entry.first);
        const std::string name = SystemFromUtf8(entry.second.name);
        // At most one byte less than the field is copied, so a long name is cut and still ends
        // with the zero that `preset{}` put there.
        std::memcpy(preset.szName, name.data(), std::min(name.size(), sizeof(preset.szName) - 1));
        std::memcpy(out.data() + at, &preset, sizeof(preset));
        at += sizeof(preset);
    }
    return TR_NOERROR;
}

uint32_t ViewRange(OpContext& context) {
    SimHead* head = nullptr;
    const uint32_t error = FindHead(context, context.request.channel, &head);
    if (error != TR_NOERROR) return error;
    const SimPosition at = HeadPosition(*head, PtzClock::now());
    TR_PTZ_VIEW_RANGE range{};
    range.dwSize = sizeof(range);
    range.dbDistance = 50.0 * at.zoom;
    // Twice the half field that FastGoTo uses (300 and 170), divided by the zoom in the same way:
    // zoom 4 gives 150 across, 85 up and down and a distance of 200. The division relies on the
    // zoom never being below kZoomMin.
    range.nAngelH = 600 / at.zoom;
    range.nAngelV = 340 / at.zoom;
    ReplyWith(context, range);
    return TR_NOERROR;
}

uint32_t Gps(OpContext& context) {
    const SimPtz& ptz = context.device.ptz;
    if (!ptz.hasLocation) return TR_ERR_NOT_SUPPORTED;
    const int channel = context.request.channel;
    // The location belongs to the device, so the channel needs no head, and -1 is accepted besides
    // the real channels.
    if (channel < -1 || channel >= context.device.facts.channels) return TR_ERR_CHANNEL;
    TR_OUT_GPS_INFO info{};
    info.dwSize = sizeof(info);
    // Sent in millionths of a degree: 12.5 becomes 12500000.
    info.dbLongitude = ptz.longitude * 1e6;
    info.dbLatitude = ptz.latitude * 1e6;
    ReplyWith(context, info);
    return TR_NOERROR;
}

uint32_t Abilities(OpContext& context) {
    if (context.request.name != "ptz.getCurrentProtocolCaps") return TR_ERR_NOT_SUPPORTED;
    SimHead* head = nullptr;
    const uint32_t error = FindHead(context, context.request.channel, &head);
    if (error != TR_NOERROR) return error;
    const StructuredName* name = FindName(context.request.name);
    if (name == nullptr) return TR_ERR_NOT_SUPPORTED;
    std::string text;
    const uint32_t got = GetDocument(DeviceModel(context.device), *name, context.request.channel, &text);
    if (got != TR_NOERROR) return got;
    // The text goes out without a terminating zero; its length is the size of the payload.
    context.reply.payload.assign(text.begin(), text.end());
    return TR_NOERROR;
}

// ---- control requests ----
uint32_t Journal(OpContext& context) {
    const SimPtz& ptz = context.device.ptz;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ptz.calls.data());
    context.reply.payload.assign(bytes, bytes + ptz.calls.size() * sizeof(TRSIM_PTZ_CALL));
    // Calls received, not records sent: a number above the records in the payload tells the client
    // that the journal filled up. It is capped to fit the 32-bit field.
    context.reply.detail = static_cast<int32_t>(std::min<int64_t>(ptz.callCount, INT32_MAX));
    return TR_NOERROR;
}

uint32_t Position(OpContext& context) {
    SimHead* head = nullptr;
    const uint32_t error = FindHead(context, context.request.channel, &head);
    if (error != TR_NOERROR) return error;
    const SimPosition at = HeadPosition(*head, PtzClock::now());
    const int32_t words[3] = {at.pan, at.tilt, at.zoom};
    // ReplyWith takes the array by reference, so all 12 bytes are sent: pan, tilt, zoom.
    ReplyWith(context, words);
    return TR_NOERROR;
}

// Rows that share an operation name are told apart by type. TR_QueryNewSystemInfo takes any type
// because Abilities decides by the request's name instead.
const OpRow kRows[] = {
    {"TR_PTZControl", kAnyType, &PtzControl},
    {"TR_PTZControlEx", kAnyType, &PtzControlEx},
    {"TR_QueryDevState", TR_DEVSTATE_PTZ_LOCATION, &Location},
    {"TR_QueryRemotDevState", TR_DEVSTATE_PTZ_PRESET_LIST, &PresetList},
    {"TR_QueryRemotDevState", TR_DEVSTATE_PTZ_VIEW_RANGE, &ViewRange},
    {"TR_QueryDevInfo", TR_QUERY_GPS_INFO, &Gps},
    {"TR_QueryNewSystemInfo", kAnyType, &Abilities},
    {"TRSIM_PtzCalls", kAnyType, &Journal},
    {"TRSIM_PtzPosition", kAnyType, &Position},
};

}  // namespace

// The table only points at kRows, which lives as long as the program, so it may be kept and copied
// freely.
OpTable PtzOperations() { return MakeOpTable(kRows); }

}  // namespace sim
}  // namespace trsdk

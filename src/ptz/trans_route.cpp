// Cruise route editing methods: set and empty positions of a route, and
// list its points, through the route as the device holds it.
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "ptz/ptz_common.h"

namespace {

using vexio::KOR_INVALID_PARAM;

// Size of the point arrays here, and the value `count` holds going into GetCruisePoint.
constexpr int32_t kRoutePositions = VEXIO_PTZ_ROUTE_POINTS;
// The wState that marks a position as unused: removals write it, additions replace it with 0, and
// GetCruiseRoute skips positions that carry it.
constexpr uint16_t kEmptyPoint = 0xFFFF;

// A broken parameter rule: the text as last error (0x01900017) and in a
// level-5 line on behalf of the method; 0x81900017.
uint32_t ParamError(const char* method, const char* format, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 2, 3)));
#elif defined(__GNUC__)
    // The format string is parameter 2 and its arguments start at 3, so the compiler checks each
    // call's arguments against its format.
    __attribute__((format(printf, 2, 3)));
#else
    ;
#endif

uint32_t ParamError(const char* method, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters plus the terminating NUL.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    vexio::SetLastError(KOR_INVALID_PARAM & 0x7FFFFFFFu, text);
    // The finished text goes through "%s", so a percent sign in it is not read as a format.
    VX_LOGC_AS(method, 5, KOR_INVALID_PARAM, "%s", text);
    return KOR_INVALID_PARAM;
}

// A member the rules call "an integer": present, not null, integral.
bool Integer(const Json::Value& object, const char* member, int32_t* out) {
    // The object test comes first because JsonCpp's isMember may not be called on an array or a
    // string.
    if (!object.isObject() || !object.isMember(member)) return false;
    const Json::Value& value = object[member];
    // isInt also rejects numbers outside the 32-bit range, such as 3000000000. On every false
    // return `*out` keeps its old value.
    if (value.isNull() || value.isBool() || !value.isInt()) return false;
    *out = value.asInt();
    return true;
}

// One requested change, with `position` counted from 1. For a removal the other three members stay
// 0 and are not used.
struct EditPoint {
    int32_t position;
    int32_t preset;
    int32_t dwell;
    int32_t speed;
};

// The "cruiseRoute" rule of all three methods; 0 or the parameter error.
uint32_t CheckRoute(const char* method, const Json::Value& params, int32_t* route) {
    if (!Integer(params, "cruiseRoute", route)) {
        return ParamError(method, "PARAM FORMAT ERROR: cruiseRoute is null or format error.");
    }
    // This range is fixed and checked without asking the device.
    if (*route < 1 || *route > 64) {
        return ParamError(method, "PARAM ERROR: [cruiseRoute=%d]cruiseRoute should in [1-64]", *route);
    }
    return 0;
}

// "cruisePoints" and its elements; `full` for the additions, which carry
// preset, dwell time and speed.
uint32_t CheckPoints(const char* method, const Json::Value& params, bool full, std::vector<EditPoint>* points) {
    // Declared outside the conditional because `list` may refer to it until the function returns.
    const Json::Value empty(Json::arrayValue);
    const Json::Value& list = params.isObject() && params.isMember("cruisePoints") ? params["cruisePoints"] : empty;
    const int32_t number = list.isArray() ? static_cast<int32_t>(list.size()) : 0;
    // A missing, null or empty list passes with `number` 0 and yields no edits. Any other type
    // that is not an array is refused, and its count is reported as 0.
    if ((!list.isArray() && !list.isNull()) || number > 64) {
        return ParamError(method,
                          "PARAM ERROR: Number of Toria cruisePoints should in [1-64], Number of cruisePoints is %d",
                          number);
    }
    for (int32_t i = 0; i < number; ++i) {
        const Json::Value& element = list[static_cast<Json::ArrayIndex>(i)];
        EditPoint point{0, 0, 0, 0};
        // The first broken rule ends the check. Elements already appended stay in `points`, so the
        // caller must drop the vector on an error, as EditRoute does.
        if (!Integer(element, "cruisePoint", &point.position)) {
            return ParamError(method, "PARAM FORMAT ERROR: CruisePoints.cruisePoint is null or format error.");
        }
        if (point.position < 1 || point.position > 64) {
            return ParamError(method, "[cruisePoint=%d]CruisePoints.cruisePoint should in [1~64]", point.position);
        }
        // A removal needs the position alone, so these members are not even looked at and may be
        // absent or malformed.
        if (full) {
            if (!Integer(element, "presetIndex", &point.preset)) {
                return ParamError(method, "PARAM FORMAT ERROR: CruisePoints.presetIndex is null or format error.");
            }
            if (point.preset <= 0) {
                return ParamError(method, "[presetIndex=%d]CruisePoints.presetIndex should greater than 0",
                                  point.preset);
            }
            if (!Integer(element, "dwellTime", &point.dwell)) {
                return ParamError(method, "PARAM FORMAT ERROR: CruisePoints.dwellTime is null or format error.");
            }
            // Zero is allowed here, unlike for preset and speed. With negatives refused for all
            // three, EditRoute can cast them to unsigned without changing their value.
            if (point.dwell < 0) {
                return ParamError(method, "[dwellTime=%d]CruisePoints.dwellTime should >= 0", point.dwell);
            }
            if (!Integer(element, "speed", &point.speed)) {
                return ParamError(method, "PARAM FORMAT ERROR: CruisePoints.speed is null or format error.");
            }
            if (point.speed <= 0) {
                return ParamError(method, "[speed=%d]CruisePoints.speed greater than 0", point.speed);
            }
        }
        // Request order and repeated positions are kept, so when a position appears twice in an
        // addition, the later element wins in EditRoute.
        points->push_back(point);
    }
    return 0;
}

// The request's channel as the route calls take it: its low 16 bits minus 1.
bool RouteChannel(const Json::Value& request, int32_t* channel) {
    // Channels come out counted from 0: 1 gives 0, and 65537 has the low bits 1 and gives 0 as
    // well. The low 16 bits are read as a signed number.
    int32_t value = 0;
    if (!vexio::ptz::ReadInt(request["channel"], &value)) return false;
    *channel = static_cast<int16_t>(value) - 1;
    return true;
}

// `line` is only the log text; the last error gets the same fixed text whichever method calls.
uint32_t NotLoggedIn(const char* method, const char* line) {
    VX_LOGC_AS(method, 5, vexio::KOR_NOT_LOGGED_IN, "%s", line);
    vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN, "device not login!");
    return vexio::KOR_NOT_LOGGED_IN;
}

// The log line carries the full code, while the caller gets it with the top bit cleared. The last
// error is not set here.
uint32_t BadInput(const char* method) {
    VX_LOGC_AS(method, 5, vexio::KOR_JSON_PARSE, "parse json failed");
    return vexio::KOR_JSON_PARSE & 0x7FFFFFFFu;
}

}  // namespace

namespace {
constexpr const char* kAdd = "CToriaDeviceObjectImplement::AddPointToCruiseRoute";
constexpr const char* kDel = "CToriaDeviceObjectImplement::DelPointFromCruiseRoute";
constexpr const char* kGet = "CToriaDeviceObjectImplement::GetCruiseRoute";
// Setting (`add`) or emptying positions of a route: the rules checked, the
// route read, each edit applied within the positions the device supports,
// the route written back. Lines are written on behalf of `method`.
uint32_t EditRoute(CToriaDeviceObjectImplement* device, const char* method, int32_t channel,
                   const Json::Value& params, bool add) {
    int32_t route = 0;
    std::vector<EditPoint> edits;
    // All request rules are checked before the device is contacted, the route first, so a request
    // broken in both places reports the route.
    uint32_t result = CheckRoute(method, params, &route);
    if (result == 0) result = CheckPoints(method, params, add, &edits);
    if (result != 0) return result;
    // Nothing to change counts as success, and the device is neither read nor written.
    if (edits.empty()) {
        VX_LOG_AS(method, 3, "[cruisePoints=%d]Cruise Point Information Not Set", 0);
        return 0;
    }
    std::unique_ptr<VexioPtzPoint[]> points(new (std::nothrow) VexioPtzPoint[kRoutePositions]());
    if (!points) return vexio::config::OutOfMemoryAt(vexio::LogSite{method, __LINE__});
    int32_t count = kRoutePositions;
    // The whole array is written back later, so the current points are needed to keep the
    // positions that the request does not name. On return `count` is the number of positions, or
    // -1 for a route that is not enabled.
    result = device->GetCruisePoint(channel, static_cast<uint32_t>(route), points.get(), &count);
    if (result != 0) {
        VX_LOGC_AS(method, 5, result, "[chan=%d,Route=%d]VexioPlugin: GetCruisePoint fail", channel, route);
        return result;
    }
    if (count == -1) {
        if (!add) return 0;       // nothing to remove from a route that is not enabled
        count = kRoutePositions;  // a route not yet enabled has every position free
    }
    for (const EditPoint& edit : edits) {
        // One position beyond `count` refuses the whole request. With a count of 32 and edits for
        // 5 and 40, position 5 changes only in the local array, and the return comes before
        // SetCruisePoint.
        if (edit.position > count) {
            VX_LOGC_AS(method, 5, KOR_INVALID_PARAM,
                       "[cruisePoint=%d]VexioPlugin:Number of device support cruise points is %d", edit.position,
                       count);
            return KOR_INVALID_PARAM;
        }
        // Positions count from 1 and the array from 0, so position 1 is element 0.
        VexioPtzPoint& point = points[static_cast<size_t>(edit.position - 1)];
        if (add) {
            point.dwPresetIndex = static_cast<uint32_t>(edit.preset);
            point.dwDwellTime = static_cast<uint32_t>(edit.dwell);
            point.dwSpeed = static_cast<uint32_t>(edit.speed);
            // Clears a possible empty mark; without this a refilled position would still count as
            // unused.
            point.wState = 0;
        } else {
            // Only the state changes; preset, dwell time and speed keep the values that were read.
            point.wState = kEmptyPoint;
        }
    }
    // Reached only when every edit was applied, so the device gets all of them in one call.
    result = device->SetCruisePoint(channel, static_cast<uint32_t>(route), points.get(), &count);
    if (result != 0) {
        VX_LOGC_AS(method, 5, result, "[chan=%d,Route=%d]VexioPlugin: GetCruisePoint fail", channel, route);
    }
    return result;
}
}  // namespace

uint32_t CToriaDeviceObjectImplement::AddPointToCruiseRoute(const Json::Value& request) {
    if (m_hLoginHandle.load() == 0) {
        return NotLoggedIn(kAdd, "VexioPlugin: AddPointToCruiseRoute Fail, device not login!");
    }
    int32_t channel = 0;
    if (!RouteChannel(request, &channel)) return BadInput(kAdd);
    VX_LOG(3, "[ip=%s,port=%u,chanNo=%d]PTZ VexioPlugin: AddPointToCruiseRoute", DevAddr().c_str(), DevPort(),
           channel);
    // A missing "params" reads as a null value, which CheckRoute then refuses as a cruiseRoute
    // format error.
    return EditRoute(this, kAdd, channel, request["params"], true);
}

// Takes the same path as AddPointToCruiseRoute, but with `add` false: elements need only
// "cruisePoint", and a route that is not enabled is a success without a write.
uint32_t CToriaDeviceObjectImplement::DelPointFromCruiseRoute(const Json::Value& request) {
    if (m_hLoginHandle.load() == 0) {
        return NotLoggedIn(kDel, "VexioPlugin: DelPointFromCruiseRoute Fail, device not login!");
    }
    int32_t channel = 0;
    if (!RouteChannel(request, &channel)) return BadInput(kDel);
    VX_LOG(3, "[ip=%s,port=%u,chanNo=%d]PTZ VexioPlugin: DelPointFromCruiseRoute", DevAddr().c_str(), DevPort(),
           channel);
    return EditRoute(this, kDel, channel, request["params"], false);
}

// Reads the route with the same checks and the same device call as the edits, then answers with
// the used positions as JSON.
uint32_t CToriaDeviceObjectImplement::GetCruiseRoute(const Json::Value& request, char* output, uint32_t* outputLen) {
    if (m_hLoginHandle.load() == 0) return NotLoggedIn(kGet, "VexioPlugin: GetCruiseRoute Fail, device not login!");
    int32_t channel = 0;
    if (!RouteChannel(request, &channel)) return BadInput(kGet);
    VX_LOG(3, "[ip=%s,port=%u,chanNo=%d]PTZ VexioPlugin: GetCruiseRoute", DevAddr().c_str(), DevPort(), channel);
    int32_t route = 0;
    uint32_t result = CheckRoute(kGet, request["params"], &route);
    if (result != 0) return result;
    std::unique_ptr<VexioPtzPoint[]> points(new (std::nothrow) VexioPtzPoint[kRoutePositions]());
    if (!points) return VX_OUT_OF_MEMORY(nullptr);
    int32_t count = kRoutePositions;
    result = GetCruisePoint(channel, static_cast<uint32_t>(route), points.get(), &count);
    if (result != 0) {
        VX_LOGC(5, result, "GetCruisePoint fail");
        return result;
    }
    Json::Value presets(Json::arrayValue);
    // For a route that is not enabled `count` is -1, so the loop does not run and the answer is
    // the one for no points.
    for (int32_t i = 0; i < count; ++i) {
        const VexioPtzPoint& point = points[static_cast<size_t>(i)];
        if (point.wState == kEmptyPoint) continue;
        Json::Value entry(Json::objectValue);
        // Back to counting from 1, as the edit methods expect it. Skipped positions leave gaps:
        // with elements 0 and 2 in use, the numbers are 1 and 3.
        entry["cruisePoint"] = i + 1;
        entry["presetIndex"] = point.dwPresetIndex;
        entry["dwellTime"] = point.dwDwellTime;
        entry["speed"] = point.dwSpeed;
        presets.append(entry);
    }
    // A route without used positions is answered with an empty text, not with an object holding an
    // empty "presets" array.
    if (presets.empty()) return vexio::ptz::AnswerText(kGet, std::string(), output, outputLen, vexio::KOR_BUFFER_TOO_SMALL);
    Json::Value answer(Json::objectValue);
    answer["cruiseRoute"] = route;
    answer["presets"] = presets;
    return vexio::ptz::Answer(kGet, answer, output, outputLen, vexio::KOR_BUFFER_TOO_SMALL);
}

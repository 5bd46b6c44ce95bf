// Presets and cruise routes: the preset list in both forms, reading one
// route from the device's "PtzTour" document, and rewriting routes with the
// route commands.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "ptz/ptz_common.h"
#include "trnetsdk.h"

namespace {

using vexio::KOR_GENERAL;
using vexio::KOR_INVALID_PARAM;

// One number serves as the size of the work array, the maximum told to the SDK and the bound of
// the copy loops; they must stay equal.
constexpr int32_t kPresetCapacity = VEXIO_PTZ_LIST_PRESETS;
constexpr int kPresetWaitMs = 3000;
// The highest route number PtzGetCruise accepts before it asks the device.
constexpr uint32_t kRouteLimit = TR_MAX_TOUR_ROUTES;
// PtzSetCruise applies this to the route number as well as to the number of points.
constexpr uint32_t kWriteLimit = VEXIO_PTZ_WRITE_POINTS;
// The wState of a slot without a preset. GetCruisePoint writes it, and SetCruisePoint takes a
// wState below it as a filled slot.
constexpr uint16_t kEmptyPoint = 0xFFFF;

// The device's preset list of the SDK channel: 0 with the work array
// filled and *returned the device's count, or the converted SDK error
// (recorded, logged) / KOR_GENERAL when the array could not be had.
struct PresetQuery {
    // Owned by the query; the SDK's list structure merely borrows the pointer for the duration of
    // the call.
    std::unique_ptr<TR_PTZ_PRESET[]> presets;
    // The count exactly as the device gave it. It may be negative or larger than the array, so
    // users must bound it before they index.
    int32_t returned = 0;
};

uint32_t QueryPresets(int64_t login, int32_t channel, PresetQuery* query) {
    // The trailing parentheses zero the entries, so those the device does not fill read as index 0
    // with an empty name. The nothrow form returns null, which the next test needs.
    query->presets.reset(new (std::nothrow) TR_PTZ_PRESET[kPresetCapacity]());
    if (!query->presets) {
        // The log line carries the name of PtzGetPreset even when PtzGetPresetList made the query.
        VX_LOGC_AS("CToriaDeviceObjectImplement::PtzGetPreset", 5, KOR_GENERAL, "VexioPlugin: new pstParsePrest error");
        return KOR_GENERAL;
    }
    TR_PTZ_PRESET_LIST list{};
    list.dwSize = sizeof(list);
    list.nMaxPresetNum = kPresetCapacity;
    // The SDK writes the presets through this pointer; the buffer handed to the call below is just
    // the list structure, hence sizeof(list).
    list.pstuPresets = query->presets.get();
    int length = 0;
    if (TR_QueryRemotDevState(login, TR_DEVSTATE_PTZ_PRESET_LIST, channel, reinterpret_cast<char*>(&list),
                              sizeof(list), &length, kPresetWaitMs) == 0) {
        // The error is captured before anything is logged, and both the log line and the result
        // use that one capture.
        const vexio::SdkFailure failure = vexio::CaptureSdkFailure();
        VX_LOGC_AS("CToriaDeviceObjectImplement::PtzGetPreset", 5, failure.code,
                   "[trnetsdk.errorcode=%d]VexioPlugin:PtzGetPreset TR_QueryRemotDevState fail.", failure.sdkErr);
        return failure.code;
    }
    query->returned = list.nRetPresetNum;
    return 0;
}

// The converted code of the SDK error a helper has just recorded.
uint32_t RecordedSdkError() { return vexio::CaptureSdkFailure(false).code; }

}  // namespace

uint32_t CToriaDeviceObjectImplement::PtzGetPresetList(VexioPtzPointList* output,
                                                       const VexioPtzCommandParam* userData) {
    if (output == nullptr || userData == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: pOutBuffer == NULL || pUserData == NULL");
        return KOR_INVALID_PARAM;
    }
    PresetQuery query;
    const uint32_t result = QueryPresets(m_hLoginHandle.load(), userData->nChannel, &query);
    if (result != 0) return result;
    const uint32_t n = std::min(static_cast<uint32_t>(query.returned), static_cast<uint32_t>(kPresetCapacity));
    output->dwPointNum = n;
    for (uint32_t i = 0; i < n; ++i) {
        VexioPtzPoint& point = output->stPoints[i];
        point.dwPresetIndex = query.presets[i].dwIndex;
        // The first 63 bytes, never half a character; the last byte of the
        // field is left alone.
        const std::string name = vexio::config::FieldText(query.presets[i].szName, sizeof(query.presets[i].szName));
        const size_t copied =
            vexio::WholeCharacters(name.data(), name.size(), sizeof(point.szName) - 1, vexio::TextCode::System);
        std::memcpy(point.szName, name.data(), copied);
        std::memset(point.szName + copied, 0, sizeof(point.szName) - 1 - copied);
    }
    return 0;
}

uint32_t CToriaDeviceObjectImplement::PtzGetPreset(uint32_t channel, void* items, int32_t* count) {
    VexioPtzPresetItem* out = static_cast<VexioPtzPresetItem*>(items);
    if (out == nullptr || count == nullptr) {
        VX_LOGC(5, KOR_GENERAL, "VexioPlugin: pstPresetItem == NULL || pnCount == NULL");
        return KOR_GENERAL;
    }
    PresetQuery query;
    const uint32_t result = QueryPresets(m_hLoginHandle.load(), static_cast<int32_t>(channel), &query);
    if (result != 0) return result;
    // A count the device reports below 0 is as large as no array can hold.
    const uint32_t needed = static_cast<uint32_t>(query.returned);
    if (*count < 0 || static_cast<uint32_t>(*count) < needed) {
        VX_LOGC(5, KOR_GENERAL, "buffer input is to small input [%d] ,need [%d]", *count, query.returned);
        return KOR_GENERAL;
    }
    const uint32_t n = std::min(needed, static_cast<uint32_t>(kPresetCapacity));
    for (uint32_t i = 0; i < n; ++i) {
        out[i].dwPresetIndex = query.presets[i].dwIndex;
        const std::string name = vexio::config::SystemToUtf8(
            vexio::config::FieldText(query.presets[i].szName, sizeof(query.presets[i].szName)));
        vexio::config::CopyText(name, out[i].szName, sizeof(out[i].szName), sizeof(out[i].szName) - 1,
                                vexio::TextCode::Utf8);
    }
    *count = static_cast<int32_t>(n);
    return 0;
}

uint32_t CToriaDeviceObjectImplement::PtzGetCruise(VexioPtzPointList* output, const VexioPtzCommandParam* userData) {
    if (output == nullptr || userData == nullptr) {
        VX_LOGC(5, KOR_GENERAL, "VexioPlugin: pOutBuffer == NULL || pUserData == NULL");
        return KOR_GENERAL;
    }
    // Channel and route are echoed before the route is checked, so a refused request carries them
    // too.
    output->nChannel = userData->nChannel;
    output->dwCruiseRoute = userData->dwSpeed;
    const uint32_t route = userData->dwSpeed;
    // The record's dwSpeed holds the route, counted from 1. A 0 would wrap to index 255 in
    // RouteIndex.
    if (route == 0) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[PtzCruiseRoute=%d]VexioPlugin:PtzGetCruise failed", route);
        return KOR_INVALID_PARAM;
    }
    if (route > kRouteLimit) {
        VX_LOGC(5, KOR_INVALID_PARAM,
                "[PtzCruiseRoute=%d]VexioPlugin:PtzGetCruise failed, PtzCruiseRoute is out of SDKRouteLimit<%d>",
                route, kRouteLimit);
        return KOR_INVALID_PARAM;
    }
    // The capacity of stPoints on the way in, the number of points on the way out.
    int32_t count = VEXIO_PTZ_ROUTE_POINTS;
    const uint32_t result = GetCruisePoint(userData->nChannel, route, output->stPoints, &count);
    if (result != 0) {
        VX_LOGC(5, result, "[chan=%d,Route=%d]VexioPlugin: GetCruisePoint fail", userData->nChannel, route);
        return result;
    }
    // For a route that is not enabled, GetCruisePoint succeeds with a count of -1, and dwPointNum
    // then reads 0xFFFFFFFF.
    output->dwPointNum = static_cast<uint32_t>(count);
    return 0;
}

// Reads the device's whole "PtzTour" document and copies one route from it. *count is the capacity
// on entry; the returns ahead of the document read leave it alone, while later failures set it to
// 0.
uint32_t CToriaDeviceObjectImplement::GetCruisePoint(int32_t channel, uint32_t route, VexioPtzPoint* points,
                                                     int32_t* count) {
    if (points == nullptr || count == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: pstCruisePoint == NULL");
        return KOR_INVALID_PARAM;
    }
    // Reading depends on the JSON configuration; there is no fallback to the route commands such
    // as SetCruisePoint has.
    if (IsSupportJsonConfig() != 1) return vexio::KOR_NOT_SUPPORTED;
    std::unique_ptr<char[]> text = vexio::config::NewText(vexio::config::kConfigTextSize);
    if (!text) return VX_OUT_OF_MEMORY(nullptr);
    // Saved now because *count is overwritten at the end on success and failure alike.
    const int32_t capacity = *count;
    int32_t written = 0;
    uint32_t result = 0;
    std::unique_ptr<TR_CFG_PTZTOUR> tour = vexio::config::NewZeroed<TR_CFG_PTZTOUR>();
    if (!tour) {
        // From here on failures set `result` and fall through to the common end, so that *count is
        // written for them too.
        result = VX_OUT_OF_MEMORY("VexioPlugin: new pstCfgPtztourInfo error");
    } else if (GetNewDevConfig("PtzTour", channel, tour.get(), text.get()) != 1) {
        result = RecordedSdkError();
    } else if (tour->nCount < static_cast<int64_t>(route)) {
        // The test above compares in 64 bits, so a negative nCount is not mistaken for a large
        // unsigned number. With 4 routes on the device, route 5 ends here.
        VX_LOGC(5, KOR_INVALID_PARAM,
                "[PtzCruiseRoute=%d]VexioPlugin: GetCruisePoint failed, PtzCruiseRoute is out of "
                "DeviceRouteLimit<%d>",
                route, tour->nCount);
        result = KOR_INVALID_PARAM;
    } else {
        const uint8_t index = vexio::ptz::RouteIndex(route);
        // Route 0 passes the count test when nCount is 0 or more and wraps to 255, so the index
        // itself has to be held against the array's size.
        if (index >= TR_MAX_TOUR_ROUTES) {
            VX_LOGC(5, KOR_INVALID_PARAM, "[PtzCruiseRoute=%d]VexioPlugin: GetCruisePoint failed", route);
            result = KOR_INVALID_PARAM;
        } else {
            const TR_CFG_PTZTOUR_ROUTE& entry = tour->stTours[index];
            if (entry.bEnable == 0) {
                written = -1;  // the route is not enabled
            } else {
                // Never more points than the structure carries.
                const int32_t n = std::max(0, std::min({capacity, entry.nPointCount, int32_t{TR_MAX_TOUR_POINTS}}));
                for (int32_t i = 0; i < n; ++i) {
                    const TR_CFG_PTZTOUR_POINT& from = entry.stPoints[i];
                    VexioPtzPoint& to = points[i];
                    // A negative index marks an unused slot in the device's document.
                    if (from.nPresetIndex >= 0) {
                        // The device counts presets from 0 and the host from 1, so device index 0
                        // becomes preset 1. SetCruisePoint subtracts the 1 again.
                        to.dwPresetIndex = static_cast<uint32_t>(from.nPresetIndex) + 1;
                        to.dwDwellTime = static_cast<uint32_t>(from.nDuration);
                        to.dwSpeed = static_cast<uint32_t>(from.nSpeed);
                        to.wState = 0;
                    } else {
                        // The slot keeps its position and is counted. Its other fields hold
                        // whatever the caller's array held before, so wState must be read first.
                        to.wState = kEmptyPoint;
                    }
                }
                written = n;
            }
        }
    }
    *count = written;
    return result;
}

// Rewrites a route in two stages, first clearing it and then adding the points in list order. A
// failure in between returns at once and leaves the route with the points added so far. A list
// with no points simply clears the route.
uint32_t CToriaDeviceObjectImplement::PtzSetCruise(const VexioPtzPointList* input) {
    if (input == nullptr) {
        VX_LOGC(5, KOR_GENERAL, "VexioPlugin: pInBuffer== NULL");
        return KOR_GENERAL;
    }
    const uint32_t route = input->dwCruiseRoute;
    if (route == 0 || route > kWriteLimit) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[PtzCruiseRoute=%d]VexioPlugin:PtzGetCruise failed, PtzCruiseRoute error",
                route);
        return KOR_INVALID_PARAM;
    }
    // Too many points are refused before the device is touched, instead of being cut to the limit.
    if (input->dwPointNum > kWriteLimit) {
        VX_LOGC(5, KOR_INVALID_PARAM, "[PtzCruisePtNum=%d]VexioPlugin:PtzGetCruise failed, PtzCruisePtNum error",
                input->dwPointNum);
        return KOR_INVALID_PARAM;
    }
    const uint8_t index = vexio::ptz::RouteIndex(route);
    const int64_t login = m_hLoginHandle.load();
    // Without the clear the new points would join those already on the route.
    if (TR_PTZControl(login, input->nChannel, vexio::ptz::kSdkTourClear, index, 0, 0, 0, nullptr) == 0) {
        VX_RETURN_SDK_FAILURE("[chan=%d,Route=%d,trnetsdk.errorcode=%d]VexioPlugin: toriasdk ptz del cruise fail!",
                              input->nChannel, route, VX_SDKERR);
    }
    for (uint32_t i = 0; i < input->dwPointNum; ++i) {
        // The log shows this full value, but the SDK gets its low 8 bits: 257 is sent as 1. The
        // number stays counted from 1, and the point's dwell time, speed and wState are not used
        // here.
        const uint32_t preset = input->stPoints[i].dwPresetIndex;
        if (TR_PTZControl(login, input->nChannel, vexio::ptz::kSdkTourAdd, index, static_cast<uint8_t>(preset), 0, 0,
                          nullptr) == 0) {
            VX_RETURN_SDK_FAILURE(
                "[chan=%d,Route=%d,preset=%d,trnetsdk.errorcode=%d]VexioPlugin: toriasdk ptz set cruise preset fail!",
                input->nChannel, route, preset, VX_SDKERR);
        }
    }
    return 0;
}

// Removes the listed presets from a route one by one. The route number is not range-checked;
// RouteIndex turns it into 8 bits as it is.
uint32_t CToriaDeviceObjectImplement::PtzDelCruise(const VexioPtzPointList* input) {
    if (input == nullptr) {
        VX_LOGC(5, KOR_GENERAL, "VexioPlugin: pInBuffer== NULL");
        return KOR_GENERAL;
    }
    const uint8_t index = vexio::ptz::RouteIndex(input->dwCruiseRoute);
    // Never more entries than the record type holds.
    const uint32_t count = std::min<uint32_t>(input->dwPointNum, VEXIO_PTZ_LIST_PRESETS);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t preset = static_cast<uint8_t>(input->stPoints[i].dwPresetIndex);
        if (TR_PTZControl(m_hLoginHandle.load(), input->nChannel, vexio::ptz::kSdkTourRemove, index, preset, 0, 0,
                          nullptr) == 0) {
            // A preset that cannot be removed is logged and the loop goes on, so the method
            // returns 0 even when some removals failed.
            VX_LOG_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: toriasdk ptz del cruise preset fail!", VX_SDKERR);
        }
    }
    return 0;
}

// Works in one of two ways: where the device has JSON configuration, the "PtzTour" document is
// read, changed and written back; otherwise the route is cleared and refilled by commands. The
// commands carry the preset alone, so dwell time and speed take effect through the document only.
uint32_t CToriaDeviceObjectImplement::SetCruisePoint(int32_t channel, uint32_t route, const VexioPtzPoint* points,
                                                     const int32_t* count) {
    if (points == nullptr || count == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: pstCruisePoint == NULL");
        return KOR_INVALID_PARAM;
    }
    VX_LOG(3, "[ip=%s,port=%u,chanNo=%d,nCruiseRoute=%d]PTZ VexioPlugin:SetCruisePoint", DevAddr().c_str(),
           DevPort(), channel, route);
    const uint8_t index = vexio::ptz::RouteIndex(route);
    // A negative count is treated as 0, and points beyond the document's capacity are dropped
    // without an error.
    const int32_t n = std::max(0, std::min(*count, int32_t{TR_MAX_TOUR_POINTS}));
    if (IsSupportJsonConfig() == 1) {
        // The index selects an array element on this path, so it must be bounded; the command path
        // just passes it to the SDK.
        if (index >= TR_MAX_TOUR_ROUTES) return KOR_INVALID_PARAM;
        std::unique_ptr<char[]> text = vexio::config::NewText(vexio::config::kConfigTextSize);
        if (!text) return VX_OUT_OF_MEMORY(nullptr);
        std::unique_ptr<TR_CFG_PTZTOUR> tour = vexio::config::NewZeroed<TR_CFG_PTZTOUR>();
        if (!tour) return VX_OUT_OF_MEMORY("VexioPlugin: new pstCfgPtztourInfo error");
        // The current document is fetched first, because the write below sends all routes;
        // starting from the zeroed structure would wipe the others.
        if (GetNewDevConfig("PtzTour", channel, tour.get(), text.get()) != 1) return RecordedSdkError();
        TR_CFG_PTZTOUR_ROUTE& entry = tour->stTours[index];
        entry.bEnable = 1;
        for (int32_t i = 0; i < n; ++i) {
            TR_CFG_PTZTOUR_POINT& to = entry.stPoints[i];
            if (points[i].wState < kEmptyPoint) {
                // Back from the host's count to the device's: preset 1 is stored as index 0.
                to.nPresetIndex = static_cast<int32_t>(points[i].dwPresetIndex) - 1;
                to.nDuration = static_cast<int32_t>(points[i].dwDwellTime);
                to.nSpeed = static_cast<int32_t>(points[i].dwSpeed);
            } else {
                // The negative index is what GetCruisePoint recognises as an empty slot. Duration
                // and speed get fixed values instead of the caller's.
                to.nPresetIndex = -1;
                to.nDuration = 10;
                to.nSpeed = 10;
            }
        }
        if (SetNewDevConfig("PtzTour", channel, tour.get(), text.get()) != 1) return RecordedSdkError();
        return 0;
    }
    const int64_t login = m_hLoginHandle.load();
    // As in PtzSetCruise, the clear makes the following additions a replacement, and a later
    // failure leaves the route partly filled.
    if (TR_PTZControl(login, channel, vexio::ptz::kSdkTourClear, index, 0, 0, 0, nullptr) == 0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: toriasdk ptz del cruise preset fail!", VX_SDKERR);
    }
    for (int32_t i = 0; i < n; ++i) {
        // Commands cannot express an empty slot, so it is skipped and the later points move up.
        if (points[i].wState >= kEmptyPoint) continue;
        if (TR_PTZControl(login, channel, vexio::ptz::kSdkTourAdd, index, static_cast<uint8_t>(points[i].dwPresetIndex),
                          0, 0, nullptr) == 0) {
            VX_RETURN_SDK_FAILURE(
                "[chan=%d Route=%d,trnetsdk.errorcode=%d]VexioPlugin: toriasdk ptz set cruise preset fail!", channel,
                route, VX_SDKERR);
        }
    }
    return 0;
}

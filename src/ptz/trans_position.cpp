// Position, ability and location methods: absolute positions of a head,
// its zero point and positioning abilities, the device's location and field
// of view, and the month's recording calendar of a channel.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "ptz/ptz_common.h"
#include "trnetsdk.h"

namespace {

using vexio::KOR_BUFFER_TOO_SMALL;
using vexio::KOR_JSON_PARSE;

// Not every return is masked: NotLoggedIn and the small-buffer answer of GetPtzPos give the full
// code, while most conversion failures give the masked one. Hosts may compare the values, so each
// method's form should be kept.
constexpr uint32_t kCleared = 0x7FFFFFFFu;  // bit 31 cleared
constexpr int kAbilityWaitMs = 3000;
constexpr uint32_t kAbilityTextSize = 10240;
constexpr int kLocationWaitMs = 5000;
constexpr int kViewRangeWaitMs = 1000;
constexpr int kRecordStatusWaitMs = 5000;
// Passed to both the query and the parser; the two must agree for the parser to read the text.
constexpr const char* kAbilityName = "ptz.getCurrentProtocolCaps";

// Logs under the calling method's name and returns the specific code, where the PTZ dispatchers
// return the general one. `line` is printed through "%s", so a percent sign in it does no harm.
uint32_t NotLoggedIn(const char* method, const char* line) {
    VX_LOGC_AS(method, 5, vexio::KOR_NOT_LOGGED_IN, "%s", line);
    vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN, "device not login!");
    return vexio::KOR_NOT_LOGGED_IN;
}

// The full code goes to the log, the masked one to the caller.
uint32_t BadInput(const char* method) {
    VX_LOGC_AS(method, 5, KOR_JSON_PARSE, "parse json failed");
    return KOR_JSON_PARSE & kCleared;
}

// Channel of the request (from 1) as the SDK counts it.
bool SdkChannel(const Json::Value& channel, int32_t* out) {
    int32_t value = 0;
    // A missing channel reads as 0 and therefore becomes -1. On a conversion failure *out is not
    // written.
    if (!vexio::ptz::ReadInt(channel, &value)) return false;
    *out = static_cast<int32_t>(static_cast<int64_t>(value) - 1);
    return true;
}

// The PTZ location state of the SDK channel into *info; 0 or the converted
// SDK error, recorded and logged.
uint32_t QueryLocation(const char* method, int64_t login, int32_t channel, int32_t waitMs, TR_PTZ_LOCATION_INFO* info) {
    // Clears the whole structure first; the channel has to be set after this, or it would be lost.
    std::memset(info, 0, sizeof(*info));
    info->nChannelID = channel;
    int returned = 0;
    if (TR_QueryDevState(login, TR_DEVSTATE_PTZ_LOCATION, reinterpret_cast<char*>(info), sizeof(*info), &returned,
                         waitMs) != 0) {
        return 0;
    }
    // Captured before logging, so that the log line and the result describe the same error.
    const vexio::SdkFailure failure = vexio::CaptureSdkFailure();
    VX_LOGC_AS(method, 5, failure.code,
               "[trnetsdk.errorcode=%d]VexioPlugin: TR_QueryDevState TR_DEVSTATE_PTZ_LOCATION fail!", failure.sdkErr);
    // Whatever a failed call left behind is removed. GetGisInfo relies on this, because it ignores
    // the result and uses the fields as they are.
    std::memset(info, 0, sizeof(*info));
    return failure.code;
}

// Degrees, minutes and seconds of a coordinate as the devices count it
// (millionths of a degree); longitudes above 180 and latitudes above 90
// degrees come back by half a turn.
struct Dms {
    int32_t degree;
    int32_t minute;
    int32_t second;
};

// Gives degrees, minutes and seconds, not radians. For example 116500000 becomes 419400 seconds,
// which is 116 degrees, 30 minutes, 0 seconds.
Dms Convert2rad(double value, bool longitude) {
    // One degree is 3600 seconds, so a millionth of a degree is 36 / 10000 of a second.
    const double seconds = value * 36 / 10000;
    uint64_t total = 0;
    // A value the conversion cannot take (negative, not a number, too
    // large) counts as 0 or as the largest total.
    if (seconds >= static_cast<double>(std::numeric_limits<uint64_t>::max())) {
        // As a double the limit rounds up to 2 to the power of 64, so a value that fails the test
        // above fits the integer type. Converting a larger one would be undefined behaviour.
        total = std::numeric_limits<uint64_t>::max();
    } else if (seconds > 0) {
        // Fractions of a second are cut off. Not-a-number fails both comparisons and leaves the
        // total at 0.
        total = static_cast<uint64_t>(seconds);
    }
    // 180 and 90 degrees in seconds.
    const uint64_t half = longitude ? 648000 : 324000;
    // Subtracted once at most: 200 degrees of longitude are 720000 seconds and come back as 72000,
    // which is 20 degrees. Exactly 180 stays 180.
    if (total > half) total -= half;
    Dms dms;
    dms.degree = static_cast<int32_t>(total / 3600);
    dms.minute = static_cast<int32_t>(total / 60 % 60);
    dms.second = static_cast<int32_t>(total % 60);
    VX_LOG_AS("Convert2rad", 3, "[Deg=%d,Min=%d,Sec=%d]", dms.degree, dms.minute, dms.second);
    return dms;
}

Json::Value DmsValue(const Dms& dms) {
    Json::Value value(Json::objectValue);
    value["degree"] = dms.degree;
    value["minute"] = dms.minute;
    value["sec"] = dms.second;
    return value;
}

// Gregorian leap years: 2024 and 2000 have 29 days in February, 1900 has 28. A month outside 1 to
// 12 gives 0, which makes the caller's loop run zero times.
int DaysOfMonth(int32_t year, int32_t month) {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12:
            return 31;
        case 4: case 6: case 9: case 11:
            return 30;
        case 2:
            return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
        default:
            return 0;
    }
}

// The full method names for the helpers above, which log on behalf of their callers.
constexpr const char* kSetPos = "CToriaDeviceObjectImplement::SetPtzPos";
constexpr const char* kGetPos = "CToriaDeviceObjectImplement::GetPtzPos";
constexpr const char* kReset = "CToriaDeviceObjectImplement::PTZResetZero";
constexpr const char* kAbility = "CToriaDeviceObjectImplement::GetPtzPosAbility";
constexpr const char* kGis = "CToriaDeviceObjectImplement::GetGisInfo";
constexpr const char* kMonth = "CToriaDeviceObjectImplement::SearchCameraRecordByMonth";

}  // namespace

uint32_t CToriaDeviceObjectImplement::SetPtzPos(const Json::Value& request) {
    if (m_hLoginHandle.load() == 0) return NotLoggedIn(kSetPos, "VexioPlugin: SetPtzPos Fail, device not login!");
    const Json::Value& params = request["params"];
    float pan = 0;
    float tilt = 0;
    float zoom = 0;
    int32_t channel = 0;
    // A missing position reads as 0 and is accepted; a value of the wrong type is refused. The
    // channel is a member of the request itself, not of "params".
    if (!vexio::ptz::ReadFloat(params["panPos"], &pan) || !vexio::ptz::ReadFloat(params["tiltPos"], &tilt) ||
        !vexio::ptz::ReadFloat(params["zoomPos"], &zoom) || !vexio::ptz::ReadInt(request["channel"], &channel)) {
        return BadInput(kSetPos);
    }
    // Each range is written as a negated "inside" test, so not-a-number is refused too. The bounds
    // are inclusive and apply to the values before they are scaled.
    if (!(pan >= 0 && pan <= 3600) || !(tilt >= -900 && tilt <= 900) || !(zoom >= 0 && zoom <= 128)) {
        return KOR_JSON_PARSE & kCleared;
    }
    VX_LOG(2, "[fpanPos=%f,ftiltPos=%f,fzoomPos=%f,channel=%d]", pan, tilt, zoom, channel);
    // The device takes tenths: 12.34 becomes 123.4 and is sent as 123. The cast cuts towards zero,
    // so -12.39 is sent as -123.
    const float panTenths = pan * 10.0f;
    const float tiltTenths = tilt * 10.0f;
    const int32_t devicePan = static_cast<int32_t>(panTenths);
    const int32_t deviceTilt = static_cast<int32_t>(tiltTenths);
    // Exactly 0 is sent as 1, and other values lose their fraction, so 2.7 goes out as 2.
    // GetPtzPos likewise reports a zoom of 0 as 1.
    const int32_t deviceZoom = zoom == 0.0f ? 1 : static_cast<int32_t>(zoom);
    // Subtracting in 64 bits avoids signed overflow for the smallest channel value.
    const int32_t sdkChannel = static_cast<int32_t>(static_cast<int64_t>(channel) - 1);
    VX_LOG(2, "after convert [fpanPos=%d,ftiltPos=%d,fzoomPos=%d,channel=%d]", devicePan, deviceTilt, deviceZoom,
           sdkChannel);
    if (TR_PTZControlEx(m_hLoginHandle.load(), sdkChannel, TR_EXTPTZ_EXACTGOTO, devicePan, deviceTilt, deviceZoom,
                        0) != 0) {
        return 0;
    }
    // The macro stores the converted code here instead of returning it, so that bit 31 can be
    // cleared first.
    uint32_t code = 0;
    VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin: toriasdk ptz TR_EXTPTZ_EXACTGOTO fail!", VX_SDKERR);
    return code & kCleared;
}

uint32_t CToriaDeviceObjectImplement::GetPtzPos(const Json::Value& request, char* output, uint32_t* outputLen) {
    if (m_hLoginHandle.load() == 0) return NotLoggedIn(kGetPos, "VexioPlugin: GetPtzPos Fail, device not login!");
    int32_t channel = 0;
    if (!SdkChannel(request["channel"], &channel)) return BadInput(kGetPos);
    const int32_t wait = VX_QUERY_WAIT_TIME();
    VX_LOG(3, "[nQueryWaittime=%d]", wait);
    std::unique_ptr<TR_PTZ_LOCATION_INFO> info = vexio::config::NewZeroed<TR_PTZ_LOCATION_INFO>();
    if (!info) return VX_OUT_OF_MEMORY(nullptr);
    const uint32_t result = QueryLocation(kGetPos, m_hLoginHandle.load(), channel, wait, info.get());
    // Returning here leaves the host's buffer and *outputLen untouched.
    if (result != 0) return result & kCleared;
    VX_LOG(2, "[fpanPos=%d,ftiltPos=%d,fzoomPos=%d,channel=%d]", info->nPTZPan, info->nPTZTilt, info->nPTZZoom,
           channel);
    Json::Value answer(Json::objectValue);
    // The reverse of the scaling in SetPtzPos: 1234 from the device is answered as 123.4.
    answer["panPos"] = static_cast<double>(info->nPTZPan) / 10.0;
    answer["tiltPos"] = static_cast<double>(static_cast<float>(info->nPTZTilt)) / 10.0;
    answer["zoomPos"] = info->nPTZZoom == 0 ? 1.0 : static_cast<double>(info->nPTZZoom);
    std::string text;
    // A buffer that is too small gives the full code here, while the other answering methods of
    // this group return it masked.
    const uint32_t answered = vexio::ptz::Answer(kGetPos, answer, output, outputLen, KOR_BUFFER_TOO_SMALL, &text);
    if (answered == 0) VX_LOG(2, "GetPtzPos, response:%s", text.c_str());
    return answered;
}

uint32_t CToriaDeviceObjectImplement::PTZResetZero(const Json::Value& request) {
    if (m_hLoginHandle.load() == 0) return NotLoggedIn(kReset, "VexioPlugin: PTZResetZero Fail, device not login!");
    int32_t channel = 0;
    if (!SdkChannel(request["channel"], &channel)) return BadInput(kReset);
    // The command needs nothing beyond the channel, so the numeric arguments stay 0.
    if (TR_PTZControl(m_hLoginHandle.load(), channel, TR_EXTPTZ_RESETZERO, 0, 0, 0, 0, nullptr) != 0) return 0;
    VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: toriasdk TR_EXTPTZ_RESETZERO fail!", VX_SDKERR);
}

// Works in two steps: the device delivers its abilities as text, and the SDK's parser turns that
// text into the structure the answer is built from.
uint32_t CToriaDeviceObjectImplement::GetPtzPosAbility(const Json::Value& request, char* output,
                                                       uint32_t* outputLen) {
    if (m_hLoginHandle.load() == 0) {
        return NotLoggedIn(kAbility, "VexioPlugin: GetPtzPosAbility Fail, device not login!");
    }
    std::unique_ptr<TR_PTZ_PROTOCOL_CAPS> caps = vexio::config::NewZeroed<TR_PTZ_PROTOCOL_CAPS>();
    std::unique_ptr<char[]> text = vexio::config::NewText(kAbilityTextSize);
    // Both buffers are tested before the channel is read, so a lack of memory is reported ahead of
    // a bad request.
    if (!caps || !text) return VX_OUT_OF_MEMORY(nullptr);
    // Set after the zeroing and before the parser gets the structure, which carries its own size.
    caps->dwSize = sizeof(TR_PTZ_PROTOCOL_CAPS);
    int32_t channel = 0;
    if (!SdkChannel(request["channel"], &channel)) {
        VX_LOG(5, "[%#x] - parse json failed", KOR_JSON_PARSE);
        return KOR_JSON_PARSE & kCleared;
    }
    int error = 0;
    if (TR_QueryNewSystemInfo(m_hLoginHandle.load(), kAbilityName, channel, text.get(), kAbilityTextSize, &error,
                              kAbilityWaitMs) == 0) {
        uint32_t code = 0;
        VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin: TR_QueryNewSystemInfo CFG_CAP_CMD_PTZ fail!",
                       VX_SDKERR);
        return code & kCleared;
    }
    unsigned int length = 0;
    if (TR_ParseData(kAbilityName, text.get(), caps.get(), sizeof(TR_PTZ_PROTOCOL_CAPS), &length) == 0) {
        uint32_t code = 0;
        VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin: TR_ParseData CFG_CAP_CMD_PTZ fail!", VX_SDKERR);
        return code & kCleared;
    }
    // Taking 64-bit bounds lets one helper serve the position limits and the speed limits,
    // whatever their integer types.
    auto range = [](int64_t min, int64_t max) {
        Json::Value value(Json::objectValue);
        value["min"] = static_cast<Json::Int64>(min);
        value["max"] = static_cast<Json::Int64>(max);
        return value;
    };
    Json::Value answer(Json::objectValue);
    answer["PTZAbsoluteEx"] = caps->nAbsoluteEx;
    answer["panRange"] = range(caps->nPanMin, caps->nPanMax);
    answer["tiltRange"] = range(caps->nTiltMin, caps->nTiltMax);
    answer["zoomRange"] = range(caps->nZoomMin, caps->nZoomMax);
    answer["horizontalSpeedRange"] = range(caps->wHorizontalSpeedMin, caps->wHorizontalSpeedMax);
    answer["verticalSpeedRange"] = range(caps->wVerticalSpeedMin, caps->wVerticalSpeedMax);
    std::string written;
    const uint32_t answered =
        vexio::ptz::Answer(kAbility, answer, output, outputLen, KOR_BUFFER_TOO_SMALL & kCleared, &written);
    if (answered == 0) VX_LOG(2, "GetPtzPos, response:%s", written.c_str());
    return answered;
}

// Asks the device for the recording flags of a month and answers them as one string. The channel
// is read from "params" here, while the position methods take it from the request itself.
uint32_t CToriaDeviceObjectImplement::SearchCameraRecordByMonth(const Json::Value& request, char* output,
                                                                uint32_t* outputLen) {
    if (m_hLoginHandle.load() == 0) {
        return NotLoggedIn(kMonth, "VexioPlugin: SearchCameraRecordByMonth Fail, device not login!");
    }
    const Json::Value& params = request["params"];
    int32_t channel = 0;
    int32_t month = 0;
    int32_t year = 0;
    if (!vexio::ptz::ReadInt(params["channel"], &channel) || !vexio::ptz::ReadInt(params["month"], &month) ||
        !vexio::ptz::ReadInt(params["year"], &year)) {
        return BadInput(kMonth);
    }
    // Year and month alone select the calendar; day and time stay 0. The month is not
    // range-checked before the query.
    TR_TIME start{static_cast<uint32_t>(year), static_cast<uint32_t>(month), 0, 0, 0, 0};
    VX_LOG(2, "VexioPlugin:FindRecordFiles start time:%4d-%02d-%02d %02d:%02d:%02d", year, month, 0, 0, 0, 0);
    const int32_t sdkChannel = static_cast<int32_t>(static_cast<int64_t>(channel) - 1);
    VX_LOG(2, "[chan=%d,loginHandle=" VX_PRId64 "]", sdkChannel, m_hLoginHandle.load());
    // Starts zeroed, so a day the device does not set reads as having no recording.
    TR_RECORD_MONTH_STATUS days{};
    if (TR_QueryRecordStatus(m_hLoginHandle.load(), sdkChannel, 0, &start, nullptr, &days, kRecordStatusWaitMs) ==
        0) {
        VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: toriasdk TR_QueryRecordStatus fail!", VX_SDKERR);
    }
    std::string text;
    // The length comes from the calendar, not from the device. For a month outside 1 to 12 it is 0
    // and "result" is an empty string.
    const int count = DaysOfMonth(year, month);
    for (int day = 0; day < count; ++day) {
        if (day != 0) text += ",";
        // flag[0] belongs to the 1st of the month. Flags 1, 0, 1 at the start give "1,0,1".
        text += days.flag[day] != 0 ? "1" : "0";
    }
    Json::Value answer(Json::objectValue);
    answer["result"] = text;
    return vexio::ptz::Answer(kMonth, answer, output, outputLen, KOR_BUFFER_TOO_SMALL & kCleared);
}

// Combines up to four queries. A location is required and may come from either of two sources; the
// view range and the head's position are optional and read as zeros when their query fails.
uint32_t CToriaDeviceObjectImplement::GetGisInfo(const Json::Value& request, char* output, uint32_t* outputLen) {
    if (m_hLoginHandle.load() == 0) return NotLoggedIn(kGis, "VexioPlugin: GetGisInfo Fail, device not login!");
    int32_t channel = 0;
    if (!SdkChannel(request["channel"], &channel)) {
        VX_LOGC(5, KOR_JSON_PARSE, "parse json failed");
        return KOR_JSON_PARSE;
    }
    // Loaded once, so the direct SDK queries below use the same login even if the member changes
    // meanwhile.
    const int64_t login = m_hLoginHandle.load();
    double longitude = 0;
    double latitude = 0;
    TR_IN_GPS_INFO in{};
    in.dwSize = sizeof(in);
    in.nChannel = channel;
    std::unique_ptr<TR_OUT_GPS_INFO> gps = vexio::config::NewZeroed<TR_OUT_GPS_INFO>();
    if (!gps) return VX_OUT_OF_MEMORY(nullptr);
    gps->dwSize = sizeof(TR_OUT_GPS_INFO);
    // The GPS query is the preferred source; the stored location is fetched only when it fails.
    if (TR_QueryDevInfo(login, TR_QUERY_GPS_INFO, &in, gps.get(), nullptr, kLocationWaitMs) != 0) {
        longitude = gps->dbLongitude;
        latitude = gps->dbLatitude;
        VX_LOG(3, "[Long=%lf,Lat=%lf]getGisInfo", longitude, latitude);
    } else {
        // Logged but not returned, because the second source may still supply the coordinates.
        VX_LOG_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: TR_QueryDevInfo NET_QUERY_GPS_INFO fail, chann is %d!",
                           VX_SDKERR, channel);
        std::unique_ptr<char[]> text = vexio::config::NewText(vexio::config::kConfigTextSize);
        std::unique_ptr<TR_CFG_DEV_LOCATION> location = vexio::config::NewZeroed<TR_CFG_DEV_LOCATION>();
        if (!text || !location) return VX_OUT_OF_MEMORY(nullptr);
        // The structured helper logs and records its own failure.
        if (GetNewDevConfig("DevLocation", -1, location.get(), text.get()) != 1) {
            // Reached when both sources have failed; without coordinates there is no answer at
            // all.
            VX_LOGC(5, vexio::KOR_GENERAL, "Can not Get Both Two intetrface");
            return vexio::KOR_GENERAL & kCleared;
        }
        longitude = location->dbLongitude;
        latitude = location->dbLatitude;
        VX_LOG(3, "[Long %lf,Lat %lf]getGisInfo", longitude, latitude);
    }
    // Both sources are converted alike, as millionths of a degree.
    const Dms east = Convert2rad(longitude, true);
    const Dms north = Convert2rad(latitude, false);

    TR_PTZ_VIEW_RANGE range{};
    range.dwSize = sizeof(range);
    int returned = 0;
    if (TR_QueryRemotDevState(login, TR_DEVSTATE_PTZ_VIEW_RANGE, channel, reinterpret_cast<char*>(&range),
                              sizeof(range), &returned, kViewRangeWaitMs) == 0) {
        // Logged at level 4 and not returned: the answer then shows 0 for the radius and both
        // angles.
        const vexio::SdkFailure failure = vexio::CaptureSdkFailure();
        VX_LOGC(4, failure.code, "[trnetsdk.errorcode=%d]VexioPlugin: TR_QueryRemotDevState view range fail!",
                failure.sdkErr);
        // Discards anything a failed call may have written, so that no partial values reach the
        // answer.
        std::memset(&range, 0, sizeof(range));
        range.dwSize = sizeof(range);
    }
    std::unique_ptr<TR_PTZ_LOCATION_INFO> info = vexio::config::NewZeroed<TR_PTZ_LOCATION_INFO>();
    if (!info) return VX_OUT_OF_MEMORY(nullptr);
    // The result is deliberately unused: on failure the structure is zeroed, and the position
    // reads pan 0, tilt 0, zoom 1.
    QueryLocation(kGis, login, channel, VX_QUERY_WAIT_TIME(), info.get());

    Json::Value position(Json::objectValue);
    position["focus"] = 0;
    // An integer division, so the tenths are lost: 1234 gives 123 here, where GetPtzPos answers
    // 123.4.
    position["panPos"] = static_cast<double>(info->nPTZPan / 10);
    // Divided as a float, which keeps the tenth: 455 gives 45.5.
    position["tiltPos"] = static_cast<double>(static_cast<float>(info->nPTZTilt) / 10.0f);
    position["zoomPos"] = info->nPTZZoom == 0 ? 1.0 : static_cast<double>(info->nPTZZoom);
    Json::Value answer(Json::objectValue);
    answer["Longitude"] = DmsValue(east);
    answer["Latitude"] = DmsValue(north);
    answer["PtzPos"] = position;
    answer["visibleRadius"] = range.dbDistance;
    // The angles arrive in tenths as well: 605 is answered as 60.5. The radius above is passed on
    // unscaled.
    answer["horizontalValue"] = static_cast<double>(static_cast<float>(range.nAngelH) / 10.0f);
    answer["verticalValue"] = static_cast<double>(static_cast<float>(range.nAngelV) / 10.0f);
    std::string written;
    const uint32_t answered =
        vexio::ptz::Answer(kGis, answer, output, outputLen, KOR_BUFFER_TOO_SMALL & kCleared, &written);
    if (answered == 0) VX_LOG(2, "[response=%s]GetGisInfo", written.c_str());
    return answered;
}

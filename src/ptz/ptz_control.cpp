// PTZ command dispatch and basic control: the three dispatchers, the
// translation of the host's inner command numbers into the SDK's, and the
// five control handlers.
#include <cstdlib>

#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "ptz/ptz_common.h"
#include "trnetsdk.h"

namespace {

using vexio::KOR_GENERAL;

// The host's inner commands 2..99 that the SDK numbers differently; every
// other value passes unchanged.
struct Translation {
    uint32_t inner;
    uint32_t sdk;
};

// Inner 37 and 38 share SDK command 13, so the SDK number alone no longer tells them apart and
// PtzCruiseControl has to look at the inner number. The two columns overlap: inner 3 becomes 14,
// while inner 14 becomes 7.
constexpr Translation kTranslations[] = {
    {2, 66},  {3, 14},  {8, 11},  {9, 12},  {11, 4},  {12, 5},  {13, 6},  {14, 7},  {15, 8},
    {16, 9},  {21, 0},  {22, 1},  {23, 2},  {24, 3},  {25, 32}, {26, 33}, {27, 34}, {28, 35},
    {30, 36}, {33, 37}, {34, 45}, {35, 46}, {36, 47}, {37, 13}, {38, 13}, {39, 10}, {44, 48},
    {99, 51},
};

// One lookup by inner number; the result is not looked up again, so inner 3 stays 14 and does not
// go on to 7. The handlers compare their cases with the translated number.
uint32_t TranslateCommand(uint32_t inner) {
    if (inner < 2 || inner > 99) return inner;
    for (const Translation& t : kTranslations) {
        if (t.inner == inner) return t.sdk;
    }
    // A number inside the range but missing from the table keeps its value: inner 29 reaches
    // PtzNormalControl as 29 and inner 10 reaches PtzPresetControl as 10.
    return inner;
}

// The SDK error that PtzNormalControl answers as success for commands 0 to 3.
constexpr uint32_t kSdkErrorInvalidHandle = 0x80000004u;

// A failed PTZ call: the SDK error recorded (empty description), the
// level-5 line, the converted code.
#define VX_PTZ_FAILURE(text) VX_RETURN_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: " text, VX_SDKERR)

}  // namespace

// ---- dispatchers ----
uint32_t CToriaDeviceObjectImplement::PTZControl(uint32_t command, void* param, uint32_t, void*) {
    // A zero handle means that nobody is logged in. The caller gets the general code; the precise
    // reason goes to the log line and to SetLastError.
    if (m_hLoginHandle.load() == 0) {
        VX_LOGC(5, vexio::KOR_NOT_LOGGED_IN, "VexioPlugin: PTZControl Fail, device not login!");
        vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN);
        return KOR_GENERAL;
    }
    // The length argument is unnamed and unread, so the caller must pass at least one whole
    // record.
    const VexioPtzCommandParam* record = static_cast<const VexioPtzCommandParam*>(param);
    // The control handlers dereference the record without a check of their own, so a null must be
    // stopped here.
    if (record == nullptr) {
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "[command=%ld]VexioPlugin: PTZControl Fail, param is NULL!",
                static_cast<long>(command));
        return vexio::KOR_INVALID_PARAM;
    }
    // This number picks the group of commands; the command within the group is the record's
    // dwPtzCmd, which the handler translates.
    switch (command) {
        case 1: return PtzNormalControl(record);
        case 2: return PtzPresetControl(record);
        case 6: return PtzCruiseControl(record);
        case 7: return PtzTrackControl(record);
        case 8: return PtzSelZoomControl(record);
        default:
            vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_COMMAND);
            VX_LOGC(5, vexio::KOR_NOT_SUPPORTED, "[command=%ld]VexioPlugin: unsupport ptz control",
                    static_cast<long>(command));
            return KOR_GENERAL;
    }
}

// The results go to `param`, while `extra` carries the record that names the channel and, for a
// cruise, the route. Either may be null here, because both handlers test the two pointers before
// using them.
uint32_t CToriaDeviceObjectImplement::GetPTZConfig(uint32_t command, void* param, uint32_t, void* extra) {
    if (m_hLoginHandle.load() == 0) {
        VX_LOGC(5, vexio::KOR_NOT_LOGGED_IN, "VexioPlugin: GetPTZConfig Fail, device not login!");
        vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN);
        return KOR_GENERAL;
    }
    VexioPtzPointList* output = static_cast<VexioPtzPointList*>(param);
    const VexioPtzCommandParam* userData = static_cast<const VexioPtzCommandParam*>(extra);
    switch (command) {
        case 3: return PtzGetCruise(output, userData);
        case 9: return PtzGetPresetList(output, userData);
        default:
            vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_COMMAND);
            VX_LOGC(5, vexio::KOR_NOT_SUPPORTED, "[command=%ld]VexioPlugin: unsupport ptz get",
                    static_cast<long>(command));
            return KOR_GENERAL;
    }
}

uint32_t CToriaDeviceObjectImplement::SetPTZConfig(uint32_t command, void* param, uint32_t, void*) {
    if (m_hLoginHandle.load() == 0) {
        VX_LOGC(5, vexio::KOR_NOT_LOGGED_IN, "VexioPlugin: SetPTZConfig Fail, device not login!");
        vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN);
        return KOR_GENERAL;
    }
    // A null list is passed on as it is; both handlers test it and answer with the general code.
    const VexioPtzPointList* input = static_cast<const VexioPtzPointList*>(param);
    switch (command) {
        case 4: return PtzSetCruise(input);
        case 5: return PtzDelCruise(input);
        default:
            vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_COMMAND);
            VX_LOGC(5, vexio::KOR_NOT_SUPPORTED, "[command=%ld]VexioPlugin: unsupport ptz set",
                    static_cast<long>(command));
            return KOR_GENERAL;
    }
}

// ---- handlers ----
uint32_t CToriaDeviceObjectImplement::PtzNormalControl(const VexioPtzCommandParam* param) {
    // The cases below are SDK numbers, not the host's: inner 21 arrives as 0 and inner 11 as 4.
    const uint32_t command = TranslateCommand(param->dwPtzCmd);
    const int32_t channel = param->nChannel;
    const uint32_t stop = param->dwStop;
    // The speed is cut to its low 8 bits, so 300 becomes 44.
    const uint8_t speed = static_cast<uint8_t>(param->dwSpeed);
    const int64_t login = m_hLoginHandle.load();
    VX_LOG(2, "[ip=%s,port=%u,chan=%d,cmd=%u,on=%d]VexioPlugin: PtzNormalControl", DevAddr().c_str(), DevPort(),
           channel, command, stop == 0 ? 1 : 0);
    switch (command) {
        case 0:
        case 1:
        case 2:
        case 3: {
            // The SDK returns non-zero for success. The speed goes in the second of the three
            // numeric arguments, and dwStop is handed through to end the movement.
            if (TR_PTZControl(login, channel, command, 0, speed, 0, static_cast<int>(stop), nullptr) != 0) return 0;
            // Must be read before another SDK call can replace the error. Commands 0 to 3 accept
            // this error as success; the other branches report it as a failure.
            if (TR_GetLastError() == kSdkErrorInvalidHandle) {
                VX_LOG(4, "TR_PTZControl failed, return ok as it may be command 44 stop tracing");
                return 0;
            }
            VX_PTZ_FAILURE("toriasdk ptz control fail!");
        }
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            // These six commands send a fixed 1 where the movement commands send the speed, so the
            // caller's dwSpeed has no effect on them.
            if (TR_PTZControl(login, channel, command, 0, 1, 0, static_cast<int>(stop), nullptr) != 0) return 0;
            VX_PTZ_FAILURE("toriasdk ptz control fail!");
        case 14:
            // The state travels in the first argument, 1 for on when dwStop is 0 and 0 for off
            // otherwise; the SDK's own stop flag stays 0.
            if (TR_PTZControl(login, channel, command, stop == 0 ? 1 : 0, 0, 0, 0, nullptr) != 0) return 0;
            VX_PTZ_FAILURE("toriasdk ptz control lamp fail!");
        case 29: {
            // Command 29 is not sent itself but replaced by a start command (39) or a stop command
            // (40). A dwStop other than 0 or 1 ends with the general code before the SDK is
            // called.
            uint32_t autoPan = 0;
            if (stop == 0) {
                autoPan = 39;
            } else if (stop == 1) {
                autoPan = 40;
            } else {
                return KOR_GENERAL;
            }
            if (TR_PTZControl(login, channel, autoPan, 0, 0, 0, 0, nullptr) != 0) return 0;
            VX_PTZ_FAILURE("toriasdk ptz control fail!");
        }
        case 32:
        case 33:
        case 34:
        case 35:
            // Commands 32 to 35, which are inner 25 to 28, take the speed twice, in the first and
            // the second argument.
            if (TR_PTZControl(login, channel, command, speed, speed, 0, static_cast<int>(stop), nullptr) != 0) return 0;
            VX_PTZ_FAILURE("toriasdk ptz control fail!");
        case 66:
            // The switch state goes in the third argument of the extended call, 1 when dwStop is
            // 0.
            if (TR_PTZControlEx(login, channel, command, 0, 0, stop == 0 ? 1 : 0, 0) != 0) return 0;
            VX_PTZ_FAILURE("toriasdk ptz control light fail!");
        default:
            // Numbers that belong to another group end here too: inner 8 becomes 11, which
            // PtzPresetControl would accept.
            return KOR_GENERAL;
    }
}

uint32_t CToriaDeviceObjectImplement::PtzPresetControl(const VexioPtzCommandParam* param) {
    const uint32_t command = TranslateCommand(param->dwPtzCmd);
    const int32_t channel = param->nChannel;
    // The preset number is sent to the SDK as it stands, without the subtraction of 1 that routes
    // and channels of other methods get.
    const uint8_t preset = param->uArgs.byPresetNum;
    VX_LOG(2, "[ip=%s,port=%u,chan=%d,cmd=%u,preset=%u]VexioPlugin: PtzPresetControl", DevAddr().c_str(),
           DevPort(), channel, command, preset);
    // The test is on the translated number: 10 comes from inner 39 or an untranslated 10, 11 from
    // inner 8, and 12 from inner 9.
    if (command != 10 && command != 11 && command != 12) {
        vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_PTZ);
        VX_LOGC(5, vexio::KOR_NOT_SUPPORTED, "VexioPlugin: unsupport preset cmd!");
        return KOR_GENERAL;
    }
    if (TR_PTZControl(m_hLoginHandle.load(), channel, command, 0, preset, 0, 0, nullptr) != 0) return 0;
    VX_PTZ_FAILURE("toriasdk ptz control preset fail!");
}

uint32_t CToriaDeviceObjectImplement::PtzCruiseControl(const VexioPtzCommandParam* param) {
    // Kept beside the translated command because start and stop differ in the inner number alone.
    const uint32_t inner = param->dwPtzCmd;
    const uint32_t command = TranslateCommand(inner);
    const int32_t channel = param->nChannel;
    VX_LOG(2, "[ip=%s,port=%u,chan=%d,cmd=%u,route=%u]VexioPlugin: PtzCruiseControl", DevAddr().c_str(),
           DevPort(), channel, command, param->dwSpeed);
    // Inner 37 and 38 are the two numbers that give 13. Inner 13 itself is translated to 6 and
    // refused.
    if (command != vexio::ptz::kSdkTour) {
        vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_PTZ);
        VX_LOGC(5, KOR_GENERAL, "VexioPlugin: unsupport control cruise cmd:%d!", static_cast<int32_t>(command));
        return KOR_GENERAL;
    }
    // The record's dwSpeed carries the route number, counted from 1, and the SDK counts from 0:
    // route 3 is sent as 2. This index keeps its full width, unlike the 8-bit RouteIndex.
    const int32_t route = static_cast<int32_t>(param->dwSpeed - 1);
    if (inner == 37) {
        if (TR_PTZControlEx(m_hLoginHandle.load(), channel, command, route, 0, TR_PTZ_TOUR_START, 0) != 0) return 0;
        VX_PTZ_FAILURE("toriasdk ptz control cruise fail, !");
    }
    // Having passed the test above, the inner number can be nothing but 38 here.
    if (TR_PTZControlEx(m_hLoginHandle.load(), channel, command, route, 0, TR_PTZ_TOUR_STOP, 0) != 0) return 0;
    VX_PTZ_FAILURE("toriasdk ptz control cruise fail!");
}

uint32_t CToriaDeviceObjectImplement::PtzTrackControl(const VexioPtzCommandParam* param) {
    const uint32_t command = TranslateCommand(param->dwPtzCmd);
    const int32_t channel = param->nChannel;
    VX_LOG(2, "[ip=%s,port=%u,chan=%d,cmd=%u]VexioPlugin: PtzTrackControl", DevAddr().c_str(), DevPort(), channel,
           command);
    // Inner 34, 35, 36 and 44 become 45 to 48. Inner 45 to 48 are not in the table, so they pass
    // unchanged and are accepted as well.
    if (command < 45 || command > 48) {
        vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_PTZ);
        VX_LOGC(5, KOR_GENERAL, "VexioPlugin: unsupport control track iPtzCmd!");
        return KOR_GENERAL;
    }
    // The first argument is a fixed 1; dwStop is not consulted, since the command number itself
    // says what to do.
    if (TR_PTZControl(m_hLoginHandle.load(), channel, command, 1, 0, 0, 0, nullptr) != 0) return 0;
    VX_PTZ_FAILURE("toriasdk ptz control track fail!");
}

// The record's dwPtzCmd is not read: the SDK command is fixed at 51, the value the table gives for
// inner 99. The rectangle is turned into a centre offset and a zoom factor.
uint32_t CToriaDeviceObjectImplement::PtzSelZoomControl(const VexioPtzCommandParam* param) {
    const VexioPtzRect& rect = param->uArgs.stRect;
    const int32_t x1 = rect.x1;
    const int32_t y1 = rect.y1;
    const int32_t x2 = rect.x2;
    const int32_t y2 = rect.y2;
    // The picture is 0..255 on each axis; its centre gives 0, its edges +-8192.
    const int32_t h = ((x1 + x2 - 255) * 8192) / 255;
    // The sum of both edges is twice the centre, so the division by 2 is built into the scale.
    // With y1 = 0 and y2 = 127 the result is -128 * 8192 / 255 = -4112, rounded towards zero.
    const int32_t v = ((y1 + y2 - 255) * 8192) / 255;
    // The width keeps its sign, which becomes the sign of the zoom; the height's sign is dropped
    // below.
    const int32_t w = x2 - x1;
    const int32_t d = y2 - y1;
    // The picture's area over the rectangle's; negative (zoom out) when the
    // rectangle was drawn from right to left.
    int32_t z = 0;
    // An empty rectangle leaves z at 0 and avoids a division by zero. A rectangle of 51 by 51
    // gives 65025 / 2601 = 25, the same one drawn from right to left -25, and the whole picture 1.
    if (w != 0 && d != 0) z = static_cast<int32_t>(INT64_C(65025) / (static_cast<int64_t>(w) * std::abs(d)));
    VX_LOG(2, "[ip=%s,port=%u,chan=%d,h=%d,v=%d,z=%d]VexioPlugin: PtzSelZoomControl", DevAddr().c_str(),
           DevPort(), param->nChannel, h, v, z);
    if (TR_PTZControlEx(m_hLoginHandle.load(), param->nChannel, 51, h, v, z, 0) != 0) return 0;
    VX_PTZ_FAILURE("toriasdk ptz control sel zoom fail!");
}

// Colour adjustment of a channel: the image record of read command 22 and
// write command 17, and the colours of the channel whose live stream is open
// on the device object (GetVideoParam / SetVideoParam).
#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "trnetsdk.h"

#include <cstring>
#include <memory>

namespace {

using vexio::config::FieldRule;

// The device keeps colours 0 to 100; the record counts 0 to 250.
int64_t ColourToHost(int64_t device) { return device * 25 / 10; }

// The write sends steps of 10: 0 to 24 give 10, 25 to 49 give 20, 250 gives 110.
int64_t ColourToSdk(int64_t host) { return ((host / 25) + 1) * 10 & 0xFF; }

// The converter multiplies before it divides, which keeps the half steps: 50 becomes 125, 100
// becomes 250, and 33 becomes 82 because the fraction is dropped. No converter is given for the
// way back, as the rules are read-only.
const FieldRule kImageRules[] = {
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wHue, TR_DEV_CHANNEL_CFG, byHue, &ColourToHost, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wContrast, TR_DEV_CHANNEL_CFG, byContrast, &ColourToHost, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wBrightness, TR_DEV_CHANNEL_CFG, byBrightness, &ColourToHost, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wSaturation, TR_DEV_CHANNEL_CFG, bySaturation, &ColourToHost, nullptr),
};

// The record's colours into entry 0 of "VideoColor".
const FieldRule kVideoColorRules[] = {
    VX_MAP_NUMBER(WriteOnly, VexioImageParam, wHue, TR_CFG_VIDEO_COLOR_ENTRY, nHue, nullptr, &ColourToSdk),
    VX_MAP_NUMBER(WriteOnly, VexioImageParam, wContrast, TR_CFG_VIDEO_COLOR_ENTRY, nContrast, nullptr, &ColourToSdk),
    VX_MAP_NUMBER(WriteOnly, VexioImageParam, wBrightness, TR_CFG_VIDEO_COLOR_ENTRY, nBrightness, nullptr,
                  &ColourToSdk),
    VX_MAP_NUMBER(WriteOnly, VexioImageParam, wSaturation, TR_CFG_VIDEO_COLOR_ENTRY, nSaturation, nullptr,
                  &ColourToSdk),
};

constexpr int32_t kStructuredWaitMs = 3000;
constexpr uint32_t kColorModeValue = 2;
constexpr int32_t kDayEndHour = 24;

// The live-stream colours: the device's 0..100 in steps of ten, at least 1.
uint32_t LiveColourToHost(uint8_t device) { return device / 10 < 1 ? 1u : static_cast<uint32_t>(device / 10); }
uint8_t LiveColourToSdk(uint32_t value) { return static_cast<uint8_t>((value & 0xFF) * 10); }

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetImageParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    if (buffer == nullptr) return VX_NULL_ARGUMENT("GetImageParam buffer");
    VexioImageParam record{};
    int32_t channel = 0;
    uint32_t result = VX_EXTRA_CHANNEL(extra, &channel);
    if (result != 0) return result;
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_CHANNEL_CFG block = vexio::SdkBlock<TR_DEV_CHANNEL_CFG>();
    result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_CHANNELCFG, channel, &block, waitMs,
                               "TR_GetDevConfig TR_DEV_CHANNELCFG fail!");
    if (result != 0) return result;
    vexio::config::MapToHost(kImageRules, &block, &record);
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevImageParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: SetDevImageParam param is null");
        return vexio::KOR_INVALID_PARAM;
    }
    VexioImageParam record;
    std::memcpy(&record, buffer, sizeof(record));
    const int32_t channel = record.wChannel - 1;
    std::unique_ptr<char[]> received = vexio::config::NewText(vexio::config::kConfigTextSize);
    if (received == nullptr) {
        VX_OUT_OF_MEMORY("new szOutBuffer1 fail!");
        return vexio::KOR_GENERAL;
    }
    std::unique_ptr<char[]> sent = vexio::config::NewText(vexio::config::kConfigTextSize);
    if (sent == nullptr) {
        VX_OUT_OF_MEMORY("new szOutBuffer fail!");
        return vexio::KOR_GENERAL;
    }
    // Both with their size words, in every entry (the SDK takes them only so).
    TR_CFG_VIDEO_COLOR current = vexio::SdkBlock<TR_CFG_VIDEO_COLOR>();
    TR_CFG_VIDEO_COLOR updated = vexio::SdkBlock<TR_CFG_VIDEO_COLOR>();

    const int64_t login = m_hLoginHandle.load();
    int error2 = 0;
    uint32_t code = 0;
    if (TR_GetNewDevConfig(login, "VideoColor", channel, received.get(), vexio::config::kConfigTextSize, &error2,
                           kStructuredWaitMs, nullptr) == 0) {
        VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d,error2=%d]VexioPlugin: TR_GetNewDevConfig CFG_CMD_VIDEOCOLOR fail!",
                       VX_SDKERR, error2);
        return code;
    }
    unsigned int parsed = 0;
    if (TR_ParseData("VideoColor", received.get(), &current, sizeof(current), &parsed) == 0) {
        VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin: TR_ParseData CFG_CMD_VIDEOCOLOR fail!", VX_SDKERR);
        return code;
    }

    // Entry 0 takes the record's colours for the whole day; the further
    // periods keep theirs. The device's count never reaches past the entries.
    const uint32_t count = current.nCount < TR_MAX_COLOR_PERIODS ? current.nCount : TR_MAX_COLOR_PERIODS;
    updated.nCount = current.nCount;
    for (uint32_t i = 0; i < count; ++i) {
        TR_CFG_VIDEO_COLOR_ENTRY& entry = updated.stEntries[i];
        entry.dwMode = kColorModeValue;
        if (i == 0) {
            entry.stPeriod.bEnable = 0;
            entry.stPeriod.nEndHour = kDayEndHour;
            vexio::config::MapToSdk(kVideoColorRules, &record, &entry);
            continue;
        }
        const TR_CFG_VIDEO_COLOR_ENTRY& was = current.stEntries[i];
        entry.stPeriod = was.stPeriod;
        entry.stPeriod.dwSize = sizeof(TR_CFG_TIME_PERIOD);
        entry.nBrightness = was.nBrightness;
        entry.nContrast = was.nContrast;
        entry.nSaturation = was.nSaturation;
        entry.nHue = was.nHue;
    }

    if (TR_PacketData("VideoColor", &updated, sizeof(updated), sent.get(), vexio::config::kConfigTextSize) == 0) {
        VX_SDK_FAILURE(code, "[trnetsdk.errorcode=%d]VexioPlugin: TR_PacketData failed!!", VX_SDKERR);
        return code;
    }
    int restart = 0;
    error2 = 0;
    if (TR_SetNewDevConfig(login, "VideoColor", channel, sent.get(), vexio::config::kConfigTextSize, &error2, &restart,
                           kStructuredWaitMs) == 0) {
        VX_SDK_FAILURE(code, "TR_SetNewDevConfig CFG_CMD_VIDEOCOLOR fail, error2:%d!", error2);
        return code;
    }
    if (restart == 1) VX_LOG(5, "TR_SetNewDevConfig CFG_CMD_VIDEOCOLOR successfully!devide need restart!!");
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetVideoParam(uint32_t* brightness, uint32_t* contrast, uint32_t* saturation,
                                                    uint32_t* hue) {
    VX_LOG(1, "VexioPlugin:GetVideoParam begin");
    const int64_t login = m_hLoginHandle.load();
    const int64_t play = m_hPlayHandle.load();
    if (login == 0 || play == 0) {
        vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM,
                "[m_hLoginHandle=" VX_PRId64 ",m_hPlayHandle=" VX_PRId64 "]VexioPlugin: GetVideoParam Fail", login,
                play);
        VX_LOG(1, "VexioPlugin:GetVideoParam end");
        return vexio::KOR_INVALID_PARAM;
    }
    if (brightness == nullptr || contrast == nullptr || saturation == nullptr || hue == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: GetVideoParam output is NULL");
        VX_LOG(1, "VexioPlugin:GetVideoParam end");
        return vexio::KOR_INVALID_PARAM;
    }
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_CHANNEL_CFG block = vexio::SdkBlock<TR_DEV_CHANNEL_CFG>();
    const uint32_t result = VX_GET_DEV_CONFIG(login, TR_DEV_CHANNELCFG, m_nChannel, &block, waitMs,
                                              "GetVideoParam Fail, TR_GetDevConfig Fail");
    if (result == 0) {
        *brightness = LiveColourToHost(block.byBrightness);
        *contrast = LiveColourToHost(block.byContrast);
        *saturation = LiveColourToHost(block.bySaturation);
        *hue = LiveColourToHost(block.byHue);
    }
    VX_LOG(1, "VexioPlugin:GetVideoParam end");
    return result;
}

uint32_t CToriaDeviceObjectImplement::SetVideoParam(uint32_t brightness, uint32_t contrast, uint32_t saturation,
                                                    uint32_t hue) {
    VX_LOG(1, "VexioPlugin:SetVideoParam begin");
    const int64_t login = m_hLoginHandle.load();
    const int64_t play = m_hPlayHandle.load();
    if (login == 0 || play == 0) {
        vexio::SetLastError(vexio::LASTERR_NOT_LOGGED_IN);
        VX_LOGC(5, vexio::KOR_GENERAL, "[loginhandle=" VX_PRId64 ",playhandle=" VX_PRId64 "]VexioPlugin: SetVideoParam Fail",
                login, play);
        VX_LOG(1, "VexioPlugin:SetVideoParam end");
        return vexio::KOR_GENERAL;
    }
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_CHANNEL_CFG block = vexio::SdkBlock<TR_DEV_CHANNEL_CFG>();
    uint32_t result = VX_GET_DEV_CONFIG(login, TR_DEV_CHANNELCFG, m_nChannel, &block, waitMs,
                                        "SetVideoParam Fail, TR_SetDevConfig Fail");
    if (result == 0) {
        block.byBrightness = LiveColourToSdk(brightness);
        block.byContrast = LiveColourToSdk(contrast);
        block.bySaturation = LiveColourToSdk(saturation);
        block.byHue = LiveColourToSdk(hue);
        result = VX_SET_DEV_CONFIG(login, TR_DEV_CHANNELCFG, m_nChannel, &block, vexio::config::kWriteWaitMs,
                                   "SetVideoParam Fail, TR_SetDevConfig Fail");
    }
    VX_LOG(1, "VexioPlugin:SetVideoParam end");
    return result;
}

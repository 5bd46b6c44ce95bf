// Colour adjustment of a channel: the image record of read command 22.
#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "trnetsdk.h"

namespace {

using vexio::config::FieldRule;

// The device keeps colours 0 to 100; the record counts 0 to 250.
int64_t ColourToHost(int64_t device) { return device * 25 / 10; }

// The converter multiplies before it divides, which keeps the half steps: 50 becomes 125, 100
// becomes 250, and 33 becomes 82 because the fraction is dropped. No converter is given for the
// way back, as the rules are read-only.
const FieldRule kImageRules[] = {
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wHue, TR_DEV_CHANNEL_CFG, byHue, &ColourToHost, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wContrast, TR_DEV_CHANNEL_CFG, byContrast, &ColourToHost, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wBrightness, TR_DEV_CHANNEL_CFG, byBrightness, &ColourToHost, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioImageParam, wSaturation, TR_DEV_CHANNEL_CFG, bySaturation, &ColourToHost, nullptr),
};

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetImageParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    VexioImageParam record{};
    int32_t channel = 0;
    // The channel comes from extra; if it cannot be taken from there, the call ends before the
    // device is asked.
    uint32_t result = VX_EXTRA_CHANNEL(extra, &channel);
    if (result != 0) return result;
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_CHANNEL_CFG block{};
    result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_CHANNELCFG, channel, &block, waitMs,
                               "TR_GetDevConfig TR_DEV_CHANNELCFG fail!");
    if (result != 0) return result;
    // Mapping and copying follow a successful read, so the caller's buffer is not touched on
    // failure.
    vexio::config::MapToHost(kImageRules, &block, &record);
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

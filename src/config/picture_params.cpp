// Picture parameters of a channel: the channel-name and time overlays (read
// 18 / write 13), the free text overlays (read 19 / write 14) and the PTZ
// serial line (read 20 / write 15).
#include <cmath>
#include <cstring>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "trnetsdk.h"

namespace {

using vexio::config::FieldRule;

// ---- overlay coordinates ----
// The device keeps overlay positions in a 0..8191 space. The picture record
// counts in 352 x 288, the text overlays in 704 x 576.
constexpr int64_t kDeviceSpace = 8192;
// The text overlays scale by 8191 rather than 8192, so the last device coordinate lands exactly on
// the far edge: 8191 * 352 * 2 / 8191 is 704.
constexpr double kDeviceSpan = 8191.0;
constexpr int64_t kPicWidth = 352;
constexpr int64_t kPicHeight = 288;

// Keeps the low 16 bits and truncates in integer arithmetic. 4096 gives 176, and the last position
// 8191 gives 351, so a position inside the device space stays below 352.
int64_t PicXToHost(int64_t left) { return (left & 0xFFFF) * kPicWidth / kDeviceSpace; }
int64_t PicYToHost(int64_t top) { return (top & 0xFFFF) * kPicHeight / kDeviceSpace; }
// Truncates as well, so a round trip is exact where the division is, at multiples of 11: 11
// becomes 256 and reads back as 11. Elsewhere it may land one lower: 100 becomes 2327, which reads
// back as 99.
int64_t PicXToSdk(int64_t x) { return x * kDeviceSpace / kPicWidth; }
int64_t PicYToSdk(int64_t y) { return y * kDeviceSpace / kPicHeight; }

// Rounded to the nearest, halves away from zero.
int64_t Rounded(double value) { return static_cast<int64_t>(std::llround(value)); }
// One host step is about 11.6 device steps, so rounding brings a written position back unchanged.
// 352 goes out as 4095.5, rounded to 4096, and 4096 reads back as 352.04, rounded to 352.
int64_t TextXToHost(int64_t x) { return Rounded(static_cast<double>(x) * kPicWidth * 2 / kDeviceSpan); }
int64_t TextYToHost(int64_t y) { return Rounded(static_cast<double>(y) * kPicHeight * 2 / kDeviceSpan); }
int64_t TextXToSdk(int64_t x) { return Rounded(static_cast<double>(x) * kDeviceSpan / kPicWidth / 2); }
int64_t TextYToSdk(int64_t y) { return Rounded(static_cast<double>(y) * kDeviceSpan / kPicHeight / 2); }
// Reads the low 16 bits of the host's show flag as a signed number: 1 stays 1, while 0xFFFF
// becomes -1.
int64_t SignExtend16(int64_t flag) { return static_cast<int16_t>(flag & 0xFFFF); }

// The two function slots of a number rule are the conversion to the host and the one to the
// device. The last four rules name no device field; they put fixed values into the host record,
// among them the 352 x 288 grid its positions are counted in.
const FieldRule kPicChannelRules[] = {
    VX_MAP_TEXT(Both, VexioPicParam, szChannelName, TR_DEV_CHANNEL_CFG, szChannelName, 255, 31, true),
    VX_MAP_NUMBER(Both, VexioPicParam, wNameShow, TR_DEV_CHANNEL_CFG, byChannelNameShow, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioPicParam, wNameX, TR_DEV_CHANNEL_CFG, stChannelNameRect.left, &PicXToHost, &PicXToSdk),
    VX_MAP_NUMBER(Both, VexioPicParam, wNameY, TR_DEV_CHANNEL_CFG, stChannelNameRect.top, &PicYToHost, &PicYToSdk),
    VX_MAP_NUMBER(Both, VexioPicParam, wTimeShow, TR_DEV_CHANNEL_CFG, byTimeShow, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioPicParam, wTimeX, TR_DEV_CHANNEL_CFG, stTimeRect.left, &PicXToHost, &PicXToSdk),
    VX_MAP_NUMBER(Both, VexioPicParam, wTimeY, TR_DEV_CHANNEL_CFG, stTimeRect.top, &PicYToHost, &PicYToSdk),
    VX_MAP_NUMBER(Both, VexioPicParam, wTimeOption, TR_DEV_CHANNEL_CFG, byTimeOption, nullptr, nullptr),
    VX_MAP_CONSTANT(VexioPicParam, wConst4, 4),
    VX_MAP_CONSTANT(VexioPicParam, wConst2, 2),
    VX_MAP_CONSTANT(VexioPicParam, wWidth, kPicWidth),
    VX_MAP_CONSTANT(VexioPicParam, wHeight, kPicHeight),
};

// The date and time formats sit in the device structure, not in the channel's, which is why a
// picture record takes two reads and two writes.
const FieldRule kPicDeviceRules[] = {
    VX_MAP_NUMBER(Both, VexioPicParam, wDateFormat, TR_DEV_DEVICE_CFG, byDateFormat, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioPicParam, wTimeFormat, TR_DEV_DEVICE_CFG, byTimeFormat, nullptr, nullptr),
};

// Applied to one overlay at a time, pairing a host entry with the device item of the same index.
// Colours have no rule here; SetDevShowStringParam sets them itself.
const FieldRule kShowStringRules[] = {
    VX_MAP_TEXT(Both, VexioShowStringEntry, szText, TR_OSD_ITEM, szText, 127, 63, true),
    VX_MAP_NUMBER(Both, VexioShowStringEntry, wShow, TR_OSD_ITEM, dwShow, nullptr, &SignExtend16),
    VX_MAP_NUMBER(Both, VexioShowStringEntry, wX, TR_OSD_ITEM, nX, &TextXToHost, &TextXToSdk),
    VX_MAP_NUMBER(Both, VexioShowStringEntry, wY, TR_OSD_ITEM, nY, &TextYToHost, &TextYToSdk),
};
constexpr uint32_t kOverlayForeground = 0xFFFFFF;

// ---- the serial line ----
struct BaudRate {
    uint8_t code;   // the record's baud-rate code
    uint8_t index;  // the device's baud-rate index
};
// Both directions search this table, so one row adds a rate for reading and writing alike. The
// index can't be computed as code minus 4: that holds for 4 to 12, but 14 maps to 9 and 13 has no
// row.
const BaudRate kBaudRates[] = {{4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 4}, {9, 5}, {10, 6}, {11, 7}, {12, 8}, {14, 9}};

// An index without a row reads as 0, which is no code in the table, so a record read that way is
// refused by BaudToSdk if it is written back unchanged.
int64_t BaudToHost(int64_t index) {
    for (const BaudRate& b : kBaudRates) {
        if (b.index == index) return b.code;
    }
    return 0;
}

// Success is reported apart from the index because 0 is a valid index, that of code 4. On failure
// *index is left untouched.
bool BaudToSdk(uint8_t code, uint8_t* index) {
    for (const BaudRate& b : kBaudRates) {
        if (b.code == code) {
            *index = b.index;
            return true;
        }
    }
    return false;
}

// Stop bits: the record's 0 and 1 are the device's codes 0 and 2.
int64_t StopBitsToHost(int64_t code) { return code == 2 ? 1 : 0; }

// Baud rate and stop bits are mapped on reading alone. Writing them can fail or leave the device's
// value in place, which SetDevRS485Param decides in its own code after the table has run.
const FieldRule kRS485Rules[] = {
    VX_MAP_NUMBER(ReadOnly, VexioRS485Param, dwBaudRate, TR_DECODER_LINE, byBaudIndex, &BaudToHost, nullptr),
    VX_MAP_NUMBER(Both, VexioRS485Param, wDataBits, TR_DECODER_LINE, byDataBits, nullptr, nullptr),
    VX_MAP_NUMBER(ReadOnly, VexioRS485Param, wStopBits, TR_DECODER_LINE, byStopBits, &StopBitsToHost, nullptr),
    VX_MAP_NUMBER(Both, VexioRS485Param, wParity, TR_DECODER_LINE, byParity, nullptr, nullptr),
    VX_MAP_NUMBER(Both, VexioRS485Param, wDecoderAddress, TR_DECODER_LINE, byDecoderAddress, nullptr, nullptr),
};

// The last error becomes LASTERR_NULL_ARGUMENT, while the log line and the return value carry
// KOR_INVALID_PARAM. Handlers return the result directly.
uint32_t NullRecord(const vexio::LogSite& site, const char* handler) {
    vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
    vexio::LogWrite(5, vexio::LogForm::Code, site, vexio::KOR_INVALID_PARAM, nullptr, nullptr,
                    "VexioPlugin: %s param is null", handler);
    return vexio::KOR_INVALID_PARAM;
}
// A macro, so that VX_SITE expands in the handler and the log line points there instead of into
// the helper.
#define VX_NULL_RECORD(handler) NullRecord(VX_SITE, handler)

// The serial line of a channel counted from 0; the device has one per
// channel up to TR_MAX_DECODER_LINES.
uint32_t CheckDecoderLine(const vexio::LogSite& site, int32_t channel) {
    // Has to pass before stDecoder is indexed with the channel. A record with wChannel 0 arrives
    // here as -1 and is refused; the log adds 1 to show the host's number again.
    if (channel >= 0 && channel < TR_MAX_DECODER_LINES) return 0;
    vexio::SetLastError(vexio::KOR_INVALID_PARAM);
    vexio::LogWrite(5, vexio::LogForm::Code, site, vexio::KOR_INVALID_PARAM, nullptr, nullptr,
                    "[chan=%d]VexioPlugin: no serial line for this channel", channel + 1);
    return vexio::KOR_INVALID_PARAM;
}

// The two structures behind a picture record, read with the query wait time;
// lines are written on behalf of the handler at `site`.
uint32_t ReadPicture(const vexio::LogSite& site, int64_t login, int32_t channel, TR_DEV_CHANNEL_CFG* video,
                     TR_DEV_DEVICE_CFG* system) {
    // One wait time serves both reads. If the channel read fails, the device structure is not
    // requested and stays as the caller initialised it.
    const int32_t waitMs = vexio::config::QueryWaitTimeAt(site);
    const uint32_t result = vexio::config::GetDevConfigAt(site, login, TR_DEV_CHANNELCFG, channel, video,
                                                          sizeof(*video), waitMs,
                                                          "TR_GetDevConfig TR_DEV_CHANNELCFG fail!");
    if (result != 0) return result;
    return vexio::config::GetDevConfigAt(site, login, TR_DEV_DEVICECFG, channel, system, sizeof(*system), waitMs,
                                         "TR_GetDevConfig TR_DEV_DEVICECFG fail!");
}

// The serial lines of the device, read with the query wait time.
uint32_t ReadSerialLines(const vexio::LogSite& site, int64_t login, int32_t channel, TR_DEV_COMM_CFG* comm) {
    // Fetches the whole structure, not one line, because a write sends the whole structure back.
    const int32_t waitMs = vexio::config::QueryWaitTimeAt(site);
    return vexio::config::GetDevConfigAt(site, login, TR_DEV_COMMCFG, channel, comm, sizeof(*comm), waitMs,
                                         "TR_GetDevConfig TR_DEV_COMMCFG fail!");
}

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetPicParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    if (buffer == nullptr) return VX_NULL_RECORD("GetPicParam");
    int32_t channel = 0;
    uint32_t result = VX_EXTRA_CHANNEL(extra, &channel);
    if (result != 0) return result;
    TR_DEV_CHANNEL_CFG video = vexio::SdkBlock<TR_DEV_CHANNEL_CFG>();
    TR_DEV_DEVICE_CFG system = vexio::SdkBlock<TR_DEV_DEVICE_CFG>();
    result = ReadPicture(VX_SITE, m_hLoginHandle.load(), channel, &video, &system);
    if (result != 0) return result;
    VX_LOG(2, "[left=%d,top=%d,right=%d,bottom=%d]VexioPlugin: channel name overlay", video.stChannelNameRect.left,
           video.stChannelNameRect.top, video.stChannelNameRect.right, video.stChannelNameRect.bottom);
    VX_LOG(2, "[left=%d,top=%d,right=%d,bottom=%d]VexioPlugin: time overlay", video.stTimeRect.left,
           video.stTimeRect.top, video.stTimeRect.right, video.stTimeRect.bottom);
    VexioPicParam record{};
    vexio::config::MapToHost(kPicChannelRules, &video, &record);
    vexio::config::MapToHost(kPicDeviceRules, &system, &record);
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevPicParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_RECORD("SetDevPicParam");
    VexioPicParam record;
    std::memcpy(&record, buffer, sizeof(record));
    const int32_t channel = record.wChannel - 1;
    TR_DEV_CHANNEL_CFG video = vexio::SdkBlock<TR_DEV_CHANNEL_CFG>();
    TR_DEV_DEVICE_CFG system = vexio::SdkBlock<TR_DEV_DEVICE_CFG>();
    uint32_t result = ReadPicture(VX_SITE, m_hLoginHandle.load(), channel, &video, &system);
    if (result != 0) return result;
    vexio::config::MapToSdk(kPicChannelRules, &record, &video);
    vexio::config::MapToSdk(kPicDeviceRules, &record, &system);
    result = VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_CHANNELCFG, channel, &video, vexio::config::kWriteWaitMs,
                               "TR_SetDevConfig TR_DEV_CHANNELCFG fail!");
    if (result != 0) return result;
    return VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_DEVICECFG, channel, &system, vexio::config::kWriteWaitMs,
                             "TR_SetDevConfig TR_DEV_DEVICECFG fail!");
}

uint32_t CToriaDeviceObjectImplement::GetShowStringParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    if (buffer == nullptr) return VX_NULL_RECORD("GetShowStringParam");
    int32_t channel = 0;
    uint32_t result = VX_EXTRA_CHANNEL(extra, &channel);
    if (result != 0) return result;
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    std::unique_ptr<TR_DEV_VIDEO_OSD> osd = vexio::config::NewZeroed<TR_DEV_VIDEO_OSD>();
    std::unique_ptr<VexioShowStringParam> record = vexio::config::NewZeroed<VexioShowStringParam>();
    if (osd == nullptr || record == nullptr) return VX_OUT_OF_MEMORY(nullptr);
    result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_VIDEO_OSD_CFG, channel, osd.get(), waitMs,
                               "TR_GetDevConfig TR_DEV_VIDEO_OSD_CFG fail!");
    if (result != 0) return result;
    // The count is the full number of slots, whether or not an overlay is shown, so a record
    // written back unchanged touches all of them.
    record->wCount = VEXIO_SHOW_STRINGS;
    for (int i = 0; i < VEXIO_SHOW_STRINGS; ++i) {
        vexio::config::MapToHost(kShowStringRules, &osd->stItems[i], &record->stEntries[i]);
    }
    std::memcpy(buffer, record.get(), sizeof(VexioShowStringParam));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevShowStringParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) {
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: SetDevShowStringParam param is null");
        // The other handlers here answer a null record with KOR_INVALID_PARAM; this one returns
        // KOR_GENERAL and puts KOR_INVALID_PARAM in the log line.
        return vexio::KOR_GENERAL;
    }
    std::unique_ptr<VexioShowStringParam> record = vexio::config::NewZeroed<VexioShowStringParam>();
    std::unique_ptr<TR_DEV_VIDEO_OSD> osd = vexio::config::NewZeroed<TR_DEV_VIDEO_OSD>();
    if (osd == nullptr || record == nullptr) return VX_OUT_OF_MEMORY(nullptr);
    std::memcpy(record.get(), buffer, sizeof(VexioShowStringParam));
    const int32_t channel = record->wChannel - 1;
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    uint32_t result = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_VIDEO_OSD_CFG, channel, osd.get(), waitMs,
                                        "TR_GetDevConfig TR_DEV_VIDEO_OSD_CFG fail!");
    if (result != 0) return result;
    // The host's count is forced into 0..VEXIO_SHOW_STRINGS because it bounds the index into both
    // arrays; -3 becomes 0. With 0 the loop changes nothing and the overlays are still sent back
    // as read.
    const int used = record->wCount < 0 ? 0 : (record->wCount > VEXIO_SHOW_STRINGS ? VEXIO_SHOW_STRINGS : record->wCount);
    for (int i = 0; i < used; ++i) {
        // A reference into the structure that was read: items from index used onward keep the
        // device's own content.
        TR_OSD_ITEM& item = osd->stItems[i];
        vexio::config::MapToSdk(kShowStringRules, &record->stEntries[i], &item);
        // Colours and the two aux fields are overwritten for each item set, whatever the device
        // held there before.
        item.dwForeColor = kOverlayForeground;
        item.dwBackColor = 0;
        item.dwAux1 = 0;
        item.dwAux2 = 0;
    }
    VX_LOG(1, "VexioPlugin:SetDevShowStringParam TR_SetDevConfig begin");
    result = VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_VIDEO_OSD_CFG, channel, osd.get(),
                               vexio::config::kWriteWaitMs, "TR_SetDevConfig TR_DEV_VIDEO_OSD_CFG fail!");
    VX_LOG(1, "VexioPlugin:SetDevShowStringParam TR_SetDevConfig end");
    return result;
}

uint32_t CToriaDeviceObjectImplement::GetRS485Param(void* buffer, uint32_t size, void* extra) {
    (void)size;
    if (buffer == nullptr) return VX_NULL_RECORD("GetRS485Param");
    int32_t channel = 0;
    uint32_t result = VX_EXTRA_CHANNEL(extra, &channel);
    if (result != 0) return result;
    result = CheckDecoderLine(VX_SITE, channel);
    if (result != 0) return result;
    TR_DEV_COMM_CFG comm = vexio::SdkBlock<TR_DEV_COMM_CFG>();
    result = ReadSerialLines(VX_SITE, m_hLoginHandle.load(), channel, &comm);
    if (result != 0) return result;
    VexioRS485Param record{};
    vexio::config::MapToHost(kRS485Rules, &comm.stDecoder[channel], &record);
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevRS485Param(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) return VX_NULL_RECORD("SetDevRS485Param");
    VexioRS485Param record;
    std::memcpy(&record, buffer, sizeof(record));
    const int32_t channel = record.wChannel - 1;
    const uint8_t code = static_cast<uint8_t>(record.dwBaudRate & 0xFF);
    uint8_t baudIndex = 0;
    if (!BaudToSdk(code, &baudIndex)) {
        vexio::SetLastError(vexio::LASTERR_UNSUPPORTED_VALUE);
        VX_LOGC(5, vexio::KOR_GENERAL, "VexioPlugin: unsupport BaudRate:%d", code);
        return 401;
    }
    uint32_t result = CheckDecoderLine(VX_SITE, channel);
    if (result != 0) return result;
    TR_DEV_COMM_CFG comm = vexio::SdkBlock<TR_DEV_COMM_CFG>();
    result = ReadSerialLines(VX_SITE, m_hLoginHandle.load(), channel, &comm);
    if (result != 0) return result;
    TR_DECODER_LINE& line = comm.stDecoder[channel];
    vexio::config::MapToSdk(kRS485Rules, &record, &line);
    line.byBaudIndex = baudIndex;
    // Other stop-bit values leave the device's code as it is.
    if (record.wStopBits == 0) line.byStopBits = 0;
    if (record.wStopBits == 1) line.byStopBits = 2;
    return VX_SET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_COMMCFG, channel, &comm, vexio::config::kWriteWaitMs,
                             "TR_SetDevConfig TR_DEV_COMMCFG fail");
}

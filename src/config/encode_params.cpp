// Stream compression (read 10 / write 5), through the structured "Encode"
// document of every device kind, and the fixed resolution list (read 27).
#include <cstdio>
#include <cstring>

#include "config/config_common.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "trnetsdk.h"

namespace {

using vexio::config::FieldRule;

// The record's selector of the second (extra) stream.
constexpr int kExtraStream = 2;

// Bit-rate type 1 is a constant bit rate, the device's control value 0.
int64_t BitRateTypeToHost(int64_t control) { return control == 0 ? 1 : 0; }
// Undoes BitRateTypeToHost for the values 0 and 1: host 1 becomes control 0 and host 0 becomes
// control 1. Any other host value is sent as control 1 too, so a 2 would read back as 0.
int64_t BitRateTypeToSdk(int64_t type) { return type == 1 ? 0 : 1; }
// Keeps the lowest eight bits: 0x0104 becomes 4. The rule below applies it in both directions, so
// the encode value stays within 0 to 255 on either side.
int64_t LowByte(int64_t value) { return value & 0xFF; }

// One table serves reading and writing, so both handlers agree on the fields. Only these two
// values travel; the rest of the stream's format goes back to the device as it was read.
const FieldRule kCompressionRules[] = {
    VX_MAP_NUMBER(Both, VexioCompressionParam, wBitRateType, TR_CFG_VIDEO_ENC_OPT, emBitRateControl,
                  &BitRateTypeToHost, &BitRateTypeToSdk),
    VX_MAP_NUMBER(Both, VexioCompressionParam, dwEncodeValue, TR_CFG_VIDEO_ENC_OPT, dwEncodeMode, &LowByte,
                  &LowByte),
};

// Any selector but 2 picks the main stream, 0 included. The result points into the caller's
// document, so writing through it edits that document, and it must not outlive it.
TR_CFG_VIDEO_ENC_OPT* Stream(TR_CFG_ENCODE* encode, int selector) {
    return selector == kExtraStream ? &encode->stExtraFormat : &encode->stMainFormat;
}

struct ResolutionName {
    const char* name;
    int width;
    int height;
};

// By the device's image-size index.
const ResolutionName kResolutions[] = {
    {"D1", 704, 576},         {"HD1", 352, 576},        {"BCIF", 704, 288},       {"CIF", 352, 288},
    {"QCIF", 176, 144},       {"VGA", 640, 480},        {"QVGA", 320, 240},       {"SVCD", 480, 480},
    {"QQVGA", 160, 128},      {"SVGA", 800, 592},       {"XVGA", 1024, 768},      {"WXGA", 1280, 800},
    {"SXGA", 1280, 1024},     {"WSXGA", 1600, 1024},    {"UXGA", 1600, 1200},     {"WUXGA", 1920, 1200},
    {"LTF", 240, 192},        {"720", 1280, 720},       {"1080", 1920, 1080},     {"1_3M", 1280, 960},
    {"2M", 1872, 1408},       {"5M", 3744, 1408},       {"3M", 2048, 1536},       {"5_0M", 2432, 2050},
    {"1_2M", 1216, 1024},     {"1408_1024", 1408, 1024}, {"8M", 3296, 2472},      {"2560_1920", 2560, 1920},
    {"960H", 960, 576},       {"960_720", 960, 720},
};
constexpr size_t kResolutionCount = sizeof(kResolutions) / sizeof(kResolutions[0]);
// A row's position is the index reported to the host, so inserting one in the middle would shift
// every index after it. A changed row count fails to compile until this number is changed as well.
static_assert(kResolutionCount == 30, "thirty resolution names");

}  // namespace

uint32_t CToriaDeviceObjectImplement::GetCompressionParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    if (buffer == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: GetCompressionParam buffer is NULL");
        return vexio::KOR_INVALID_PARAM;
    }
    // Without extra the selector stays 0, which means the main stream. With it exactly two bytes
    // are read, and memcpy does not need the pointer to be aligned.
    uint16_t selector = 0;
    if (extra != nullptr) std::memcpy(&selector, extra, sizeof(selector));
    std::unique_ptr<char[]> text = vexio::config::NewText(vexio::config::kConfigTextSize);
    if (text == nullptr) return VX_OUT_OF_MEMORY(nullptr);
    std::unique_ptr<TR_CFG_ENCODE> encode = vexio::config::NewZeroed<TR_CFG_ENCODE>();
    if (encode == nullptr) return VX_OUT_OF_MEMORY("VexioPlugin: new pstConfigEncodeInfo error");
    // The first channel's encoding, whatever the device kind.
    if (GetNewDevConfig("Encode", 0, encode.get(), text.get()) == 0) return vexio::CaptureSdkFailure().code;
    VexioCompressionParam record{};
    vexio::config::MapToHost(kCompressionRules, Stream(encode.get(), selector), &record);
    // Reached only after a successful read, so a failure leaves the buffer as it was. The length
    // is the record's own, so the buffer must hold a whole VexioCompressionParam.
    std::memcpy(buffer, &record, sizeof(record));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::SetDevCompressionParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) {
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: SetDevCompressionParam param is null");
        return vexio::KOR_MISSING;
    }
    VexioCompressionParam record;
    std::memcpy(&record, buffer, sizeof(record));
    // The record counts channels from 1 and the device call from 0, so channel 3 is sent as 2.
    const int32_t channel = record.wChannel - 1;
    std::unique_ptr<char[]> text = vexio::config::NewText(vexio::config::kConfigTextSize);
    if (text == nullptr) return VX_OUT_OF_MEMORY(nullptr);
    std::unique_ptr<TR_CFG_ENCODE> encode = vexio::config::NewZeroed<TR_CFG_ENCODE>();
    if (encode == nullptr) return VX_OUT_OF_MEMORY("VexioPlugin: new pstConfigEncodeInfo error");
    // The current document is fetched first because the write sends all of it; starting from a
    // zeroed one would wipe the settings that have no rule.
    if (GetNewDevConfig("Encode", channel, encode.get(), text.get()) == 0) return vexio::CaptureSdkFailure().code;
    vexio::config::MapToSdk(kCompressionRules, &record, Stream(encode.get(), record.wStream));
    // The same text buffer serves both calls, so the document text left by the read is cleared
    // before the write uses it.
    std::memset(text.get(), 0, vexio::config::kConfigTextSize);
    if (SetNewDevConfig("Encode", channel, encode.get(), text.get()) == 0) return vexio::CaptureSdkFailure().code;
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetResolutionList(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, vexio::KOR_INVALID_PARAM, "VexioPlugin: GetResolutionList buffer is NULL");
        return vexio::KOR_INVALID_PARAM;
    }
    // Zeroed, so the bytes after each short text and any entry past the last row reach the host as
    // zeros.
    std::unique_ptr<VexioResolutionList> list = vexio::config::NewZeroed<VexioResolutionList>();
    if (list == nullptr) return VX_OUT_OF_MEMORY(nullptr);
    list->wCount = static_cast<uint16_t>(kResolutionCount);
    for (size_t i = 0; i < kResolutionCount; ++i) {
        VexioResolutionEntry& entry = list->stEntries[i];
        const ResolutionName& r = kResolutions[i];
        std::snprintf(entry.szName, sizeof(entry.szName), "%s", r.name);
        // Row 3, CIF, yields the name "CIF", the size "352*288" and the index "3", all as text cut
        // to the field's width if need be.
        std::snprintf(entry.szSize, sizeof(entry.szSize), "%d*%d", r.width, r.height);
        std::snprintf(entry.szIndex, sizeof(entry.szIndex), "%d", static_cast<int>(i));
    }
    std::memcpy(buffer, list.get(), sizeof(VexioResolutionList));
    return 0;
}

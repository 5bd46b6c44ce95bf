// Device information: read commands 4 (the device information record), 32
// (the host's channel count) and 33 (the extended record with the host's
// channel array), and the device's talk voice type.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "events/device_info.h"

#include "config/config_common.h"
#include "config/secret_text.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "trnetsdk.h"

using vexio::KOR_GENERAL;
using vexio::KOR_INVALID_PARAM;
using vexio::KOR_MISSING;
using vexio::config::CopyText;
using vexio::config::FieldText;
using vexio::config::SystemToUtf8;

namespace {

constexpr int32_t kStructuredWaitMs = 3000;
constexpr int32_t kChannelNameWaitMs = 1000;
constexpr uint32_t kNetworkTextSize = 51200;
constexpr uint32_t kNameListSize = 32768;
// Names of devices without structured configuration keep at most this many bytes.
constexpr size_t kShortNameBytes = TR_CHANNEL_NAME_SLOT;
constexpr size_t kSerialChars = 48;
// Channel numbers of the analog audio entries start here.
constexpr uint16_t kAnalogAudioBase = 601;
// The plain-binary name list covers at most this many channels in read 4.
constexpr int kNumberedChannels = 128;

// Talk formats of the device and the voice type each one gives, in the
// order they are looked for in the device's list.
struct VoiceFormat {
    uint32_t format;
    int32_t voiceType;
};
// A pair reads: device format 4 gives voice type 1. The device formats are distinct, so a lookup
// finds at most one pair.
constexpr VoiceFormat kVoiceFormats[] = {{2, 2}, {4, 1}, {5, 6}};

int32_t VoiceTypeOf(uint32_t format) {
    for (const VoiceFormat& v : kVoiceFormats) {
        if (v.format == format) return v.voiceType;
    }
    return -1;
}

// The DST block's week: the SDK counts weeks from 1 with -1 for the last one.
uint8_t DstWeek(int32_t sdkWeek) { return static_cast<uint8_t>(sdkWeek == -1 ? 4 : sdkWeek - 1); }

// The week turns from a count starting at 1 into one starting at 0: SDK week 2 is stored as 1, and
// -1, the last week, as 4. The other values are only narrowed to a byte.
void FillDstPoint(const TR_DST_POINT& point, uint8_t* month, uint8_t* week, uint8_t* weekday, uint8_t* hour,
                  uint8_t* minute) {
    *month = static_cast<uint8_t>(point.dwMonth);
    *week = DstWeek(point.nWeek);
    *weekday = static_cast<uint8_t>(point.dwWeekDay);
    *hour = static_cast<uint8_t>(point.dwHour);
    *minute = static_cast<uint8_t>(point.dwMinute);
}

// The header fields that records 4 and 33 share.
template <typename Record>
void FillHeader(Record* record, const VexioDvrInfo& info, const std::string& name, int16_t voiceType) {
    std::memset(record->szSerialNumber, 0, sizeof(record->szSerialNumber));
    std::memcpy(record->szSerialNumber, info.sSerialNumber,
                strnlen(info.sSerialNumber, std::min(sizeof(info.sSerialNumber), kSerialChars)));
    CopyText(name, record->szDevName, sizeof(record->szDevName), sizeof(record->szDevName) - 1, vexio::TextCode::Utf8);
    record->dwDevType = info.byDVRType;
    record->nVoiceType = voiceType;
    record->wAlarmInNum = info.byAlarmInPortNum;
    record->wAlarmOutNum = info.byAlarmOutPortNum;
    record->wDiskNum = info.byDiskNum;
}

// A short name keeps at most kShortNameBytes bytes, its last character
// whole, and the byte after them is 0.
void SetEntryName(VexioChannelEntry* entry, const std::string& name, bool shortName) {
    CopyText(name, entry->szName, sizeof(entry->szName), shortName ? kShortNameBytes : sizeof(entry->szName) - 1,
             vexio::TextCode::Utf8);
}

// "<prefix>_%02d" with the number.
std::string Numbered(const char* prefix, int number) {
    char text[64];
    // Two digits are a minimum, not a limit: 0 gives "AlarmInChan_00" and 601 gives
    // "AnalogAudioChan_601".
    std::snprintf(text, sizeof(text), "%s_%02d", prefix, number);
    return text;
}

}  // namespace

// The device's name: the structured "Network" document's, or the network
// block's; "Dev_" and the address when the device has none. *failed gets the
// converted code of the first query that failed on the way, 0 when none did.
static std::string DeviceName(CToriaDeviceObjectImplement* dev, bool structured, uint32_t* failed) {
    *failed = 0;
    std::string name;
    if (structured) {
        std::unique_ptr<char[]> text = vexio::config::NewText(kNetworkTextSize);
        std::unique_ptr<TR_CFG_NETWORK> network = vexio::config::NewZeroed<TR_CFG_NETWORK>();
        if (text == nullptr || network == nullptr) {
            VX_OUT_OF_MEMORY(nullptr);
        } else {
            int error2 = 0;
            if (TR_GetNewDevConfig(dev->m_hLoginHandle.load(), "Network", -1, text.get(), kNetworkTextSize, &error2,
                                   kStructuredWaitMs, nullptr) == 0) {
                VX_SDK_FAILURE(
                    *failed,
                    "[ip=%s,port=%d,trnetsdk.errorcode=%d]Remote.Base VexioPlugin: toria get devParam config fail!",
                    dev->DevAddr().c_str(), static_cast<int>(dev->DevPort()), VX_SDKERR);
            }
            // The text is parsed all the same; an empty one gives no name.
            text[kNetworkTextSize - 1] = '\0';
            unsigned int returned = 0;
            if (TR_ParseData("Network", text.get(), network.get(), sizeof(TR_CFG_NETWORK), &returned) == 0) {
                uint32_t parseFailed = 0;
                VX_SDK_FAILURE(parseFailed, "[trnetsdk.errorcode=%d, szOut=%s]parse failed!", VX_SDKERR,
                               vexio::config::LoggedDocument(text.get()).c_str());
                if (*failed == 0) *failed = parseFailed;
            } else {
                name = SystemToUtf8(FieldText(network->szDeviceName, sizeof(network->szDeviceName)));
            }
        }
    } else {
        const int32_t waitMs = VX_QUERY_WAIT_TIME();
        std::unique_ptr<TR_DEV_NET_CFG> net = vexio::config::NewZeroed<TR_DEV_NET_CFG>();
        if (net == nullptr) {
            VX_OUT_OF_MEMORY(nullptr);
        } else {
            *failed = VX_GET_DEV_CONFIG(dev->m_hLoginHandle.load(), TR_DEV_NETCFG, -1, net.get(), waitMs,
                                        "TR_GetDevConfig TR_DEV_NETCFG fail!");
            if (*failed == 0) name = SystemToUtf8(FieldText(net->sDevName, sizeof(net->sDevName)));
        }
    }
    if (name.empty()) name = "Dev_" + dev->DevAddr();
    return name;
}

// Names of the first `count` video channels (UTF-8), from the structured
// documents or the plain name list; channels the device gave no name stay
// empty. False only when the plain name list could not be allocated.
static bool ChannelNames(CToriaDeviceObjectImplement* dev, int count, bool structured,
                         std::vector<std::string>* names, std::vector<bool>* namesKnown, const char* structuredOom) {
    names->assign(static_cast<size_t>(count > 0 ? count : 0), std::string());
    namesKnown->assign(names->size(), false);
    if (structured) {
        std::unique_ptr<char[]> text = vexio::config::NewText(vexio::config::kConfigTextSize);
        if (text == nullptr) {
            VX_OUT_OF_MEMORY(structuredOom);
            return true;
        }
        for (int c = 0; c < count; ++c) {
            TR_CFG_CHANNEL_TITLE title = vexio::SdkBlock<TR_CFG_CHANNEL_TITLE>();
            std::memset(text.get(), 0, vexio::config::kConfigTextSize);
            if (dev->GetNewDevConfig("ChannelTitle", c, &title, text.get()) == 1) {
                (*names)[static_cast<size_t>(c)] = SystemToUtf8(FieldText(title.szName, sizeof(title.szName)));
                (*namesKnown)[static_cast<size_t>(c)] = true;
            }
        }
        return true;
    }
    std::unique_ptr<char[]> list = vexio::config::NewText(kNameListSize);
    if (list == nullptr) return false;
    int returned = 0;
    if (TR_QueryChannelName(dev->m_hLoginHandle.load(), list.get(), static_cast<int>(kNameListSize), &returned,
                            kChannelNameWaitMs) == 0) {
        VX_LOG_SDK_FAILURE("[trnetsdk.errorcode=%d]VexioPlugin: Call TR_QueryChannelName Fail!", VX_SDKERR);
        return true;
    }
    const int slots = static_cast<int>(kNameListSize / TR_CHANNEL_NAME_SLOT);
    const int known = std::min(std::min(returned, slots), count);
    for (int c = 0; c < known; ++c) {
        (*names)[static_cast<size_t>(c)] =
            SystemToUtf8(FieldText(list.get() + static_cast<size_t>(c) * TR_CHANNEL_NAME_SLOT, TR_CHANNEL_NAME_SLOT));
        (*namesKnown)[static_cast<size_t>(c)] = true;
    }
    return true;
}

// Returns -1 both when the query fails and when the device lists no format from the table, so
// callers cannot tell the two apart.
int32_t CToriaDeviceObjectImplement::GetVoiceDataType() {
    TR_TALK_FORMAT_LIST formats{};
    int returned = 0;
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    if (TR_QueryDevState(m_hLoginHandle.load(), TR_DEVSTATE_TALK_FORMATS, reinterpret_cast<char*>(&formats),
                         static_cast<int>(sizeof(formats)), &returned, waitMs) == 0) {
        // A device without talk: the voice type stays unknown; not an error of the caller.
        uint32_t sdkError = TR_GetLastError();
        const uint32_t code = vexio::SdkError2KorError(&sdkError);
        VX_LOGC(4, code, "[trnetsdk.errorcode=%d]VexioPlugin: TR_QueryDevState talk formats fail",
                static_cast<int32_t>(sdkError));
        return -1;
    }
    return vexio::VoiceTypeFromTalkFormats(formats, returned);
}

int32_t vexio::VoiceTypeFromTalkFormats(const TR_TALK_FORMAT_LIST& formats, int returned) {
    // An answer of another length than the structure does not match its layout and is not
    // interpreted.
    if (returned != static_cast<int>(sizeof(formats)) || formats.nSupportNum < 1) return -1;
    // The count comes from the device, so it is capped at the array's length before it serves as a
    // loop bound.
    const int count = std::min<int>(formats.nSupportNum, TR_MAX_TALK_FORMATS);
    // The device's own order decides: a list of formats 5, 2 gives voice type 6 because 5 is met
    // first, and formats without a table entry are passed over.
    for (int i = 0; i < count; ++i) {
        const int32_t type = VoiceTypeOf(formats.stFormats[i].dwEncodeType);
        if (type != -1) return type;
    }
    return -1;
}

uint32_t CToriaDeviceObjectImplement::GetDevChannelNum(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    const int64_t login = m_hLoginHandle.load();
    if (login == 0) {
        VX_LOGC(5, vexio::KOR_NOT_LOGGED_IN,
                "[ip=%s,port=%d,m_hLoginHandle=" VX_PRId64 "]Remote.Base VexioPlugin:GetDevChannelNum Fail",
                DevAddr().c_str(), static_cast<int>(DevPort()), login);
        return vexio::KOR_FAIL;
    }
    if (buffer == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: GetDevChannelNum buffer is NULL");
        return KOR_INVALID_PARAM;
    }
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_CHANNEL_COUNT_STATE counts = vexio::SdkBlock<TR_CHANNEL_COUNT_STATE>();
    int returned = 0;
    int32_t video = DvrInfo().byChanNum;
    if (TR_QueryDevState(login, TR_DEVSTATE_CHANNEL_COUNT, reinterpret_cast<char*>(&counts),
                         static_cast<int>(sizeof(counts)), &returned, waitMs) != 0) {
        video = counts.stVideo.nMaxTotal;
    }
    const int32_t analog = std::max<int32_t>(video, DvrInfo().byChanNum);
    const int32_t alarmIn = DvrInfo().byAlarmInPortNum;
    const int32_t alarmOut = DvrInfo().byAlarmOutPortNum;
    TR_DEV_DEVICE_CFG system = vexio::SdkBlock<TR_DEV_DEVICE_CFG>();
    int32_t total = 0;
    if (TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &system, sizeof(system), nullptr, waitMs) != 0) {
        const int32_t audio = system.byAudioChanNum;
        total = analog * 2 + audio + alarmIn + alarmOut;
        VX_LOG(2,
               "[iChanNumTotal=%d,AnalogChanNum=%d,DigitAudioChanNum=%d,AudioChanNum=%d,AlarmInNum=%d,AlarmOutNum=%d]"
               "Remote.Base",
               total, analog, analog, audio, alarmIn, alarmOut);
    } else {
        VX_LOG_SDK_FAILURE("[ip=%s,port=%d,trnetsdk.errorcode=%d]Remote.Base VexioPlugin:toria get dev sys attr cfg fail!",
                           DevAddr().c_str(), static_cast<int>(DevPort()), VX_SDKERR);
        total = analog * 2 + alarmIn + alarmOut;
    }
    const uint32_t stored = static_cast<uint32_t>(total);
    std::memcpy(buffer, &stored, sizeof(stored));
    VX_LOG(3, "[ip=%s,port=%d,channum=%d]Remote.Base channum is total number", DevAddr().c_str(),
           static_cast<int>(DevPort()), total);
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetDevInfoParam(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    if (buffer == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: GetDevInfoParam buffer is NULL");
        return KOR_INVALID_PARAM;
    }
    // The record is large: built on the heap, handed over whole.
    std::unique_ptr<VexioDevInfo> record = vexio::config::NewZeroed<VexioDevInfo>();
    if (record == nullptr) return VX_OUT_OF_MEMORY(nullptr);
    VX_LOG(3, "[ip=%s,port=%d]VexioPlugin: dev info", DevAddr().c_str(), static_cast<int>(DevPort()));

    // The device kind is settled once for the whole read.
    const bool structured = IsSupportJsonConfig() == 1;
    uint32_t earlier = 0;
    const std::string name = DeviceName(this, structured, &earlier);
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_DEVICE_CFG system = vexio::SdkBlock<TR_DEV_DEVICE_CFG>();
    const uint32_t attributes = VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_DEVICECFG, -1, &system, waitMs,
                                                  "toria get dev sys attr cfg fail!");
    if (attributes != 0) {
        if (earlier == 0) earlier = attributes;
        system = TR_DEV_DEVICE_CFG{};
    }
    VX_LOG(3, "byDSTEnable=%d", system.byDSTEnable);
    if (system.byDSTEnable == 1) {
        TR_DEV_DST_CFG_INFO dst = vexio::SdkBlock<TR_DEV_DST_CFG_INFO>();
        if (VX_GET_DEV_CONFIG(m_hLoginHandle.load(), TR_DEV_DST_CFG, -1, &dst, waitMs, "TR_DEV_DST_CFG fail") == 0) {
            VexioDstBlock& block = record->stDst;
            block.byRead = 1;
            VX_LOG(3, "dstType:%d", dst.nDSTType);
            if (dst.nDSTType == 1) {
                block.byByWeek = 1;
                FillDstPoint(dst.stBegin, &block.byBeginMonth, &block.byBeginWeek, &block.byBeginWeekday,
                             &block.byBeginHour, &block.byBeginMinute);
                FillDstPoint(dst.stEnd, &block.byEndMonth, &block.byEndWeek, &block.byEndWeekday, &block.byEndHour,
                             &block.byEndMinute);
                VX_LOG(3, "dstBeginPoint mon=%d, hour=%d, min=%d, weekNo=%d, weekDate=%d", dst.stBegin.dwMonth,
                       dst.stBegin.dwHour, dst.stBegin.dwMinute, dst.stBegin.nWeek, dst.stBegin.dwWeekDay);
                VX_LOG(3, "dstEndPoint mon=%d, hour=%d, min=%d, weekNo=%d, weekDate=%d", dst.stEnd.dwMonth,
                       dst.stEnd.dwHour, dst.stEnd.dwMinute, dst.stEnd.nWeek, dst.stEnd.dwWeekDay);
            }
        }
    }

    const int32_t voiceType = GetVoiceDataType();
    m_nTalkAudioType = voiceType;
    FillHeader(record.get(), DvrInfo(), name, static_cast<int16_t>(voiceType));
    record->wAudioChanNum = system.byAudioChanNum;
    record->wVideoChanNum = DvrInfo().byChanNum;
    record->wZero = 0;
    record->wOne = 1;

    const int channels = DvrInfo().byChanNum;
    std::vector<std::string> names;
    std::vector<bool> known;
    if (!ChannelNames(this, channels, structured, &names, &known,
                      "VexioPlugin, GetDevInfoParam: New memory Fail.")) {
        VX_LOGC(5, vexio::KOR_NO_MEMORY, "VexioPlugin: New memory Fail.");
        return earlier != 0 ? earlier : KOR_GENERAL;
    }
    const int named = structured ? channels : std::min(channels, kNumberedChannels);
    for (int c = 0; c < named && c < VEXIO_DEVINFO_CHANNELS; ++c) {
        SetEntryName(&record->stChannels[c], names[static_cast<size_t>(c)], true);
    }
    for (int c = 0; c < channels && c < kNumberedChannels; ++c) {
        record->stChannels[c].wChannelNo = static_cast<uint16_t>(c + 1);
        record->stChannels[c].wOne = 1;
    }
    std::memcpy(buffer, record.get(), sizeof(VexioDevInfo));
    return 0;
}

uint32_t CToriaDeviceObjectImplement::GetDevInfoParamEx(void* buffer, uint32_t size, void* extra) {
    (void)size;
    (void)extra;
    VX_LOG(1, "VexioPlugin:GetDevInfoParamEx begin");
    if (buffer == nullptr) {
        vexio::SetLastError(vexio::LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, KOR_INVALID_PARAM, "VexioPlugin: GetDevInfoParamEx buffer is NULL");
        VX_LOG(1, "VexioPlugin:GetDevInfoParamEx end");
        return KOR_INVALID_PARAM;
    }
    VexioDevInfoEx* record = static_cast<VexioDevInfoEx*>(buffer);
    const int32_t total = record->iChanNumTotal;
    const bool structured = IsSupportJsonConfig() == 1;
    // A refusal answers with the code of the first failed name or attributes
    // query, when there was one.
    uint32_t earlier = 0;
    const std::string name = DeviceName(this, structured, &earlier);
    const int32_t waitMs = VX_QUERY_WAIT_TIME();
    TR_DEV_DEVICE_CFG system = vexio::SdkBlock<TR_DEV_DEVICE_CFG>();
    if (TR_GetDevConfig(m_hLoginHandle.load(), TR_DEV_DEVICECFG, -1, &system, sizeof(system), nullptr, waitMs) == 0) {
        uint32_t attributes = 0;
        VX_SDK_FAILURE(attributes,
                       "[ip=%s,port=%d,trnetsdk.errorcode=%d]Remote.Base VexioPlugin: toria get dev sys attr cfg fail!",
                       DevAddr().c_str(), static_cast<int>(DevPort()), VX_SDKERR);
        if (earlier == 0) earlier = attributes;
        system = TR_DEV_DEVICE_CFG{};
    }
    const int32_t audio = system.byAudioChanNum;
    const int32_t alarmIn = DvrInfo().byAlarmInPortNum;
    const int32_t alarmOut = DvrInfo().byAlarmOutPortNum;
    // Signed division, rounding toward zero.
    const int32_t analog = (total - audio - alarmIn - alarmOut) / 2;
    const uint32_t refusal = earlier != 0 ? earlier : KOR_GENERAL;
    if (analog < DvrInfo().byChanNum) {
        VX_LOG(2, "[iChanNumTotal=%d,AnalogChanNum=%d,AudioChanNum=%d,AlarmInNum=%d,AlarmOutNum=%d]Remote.Base", total,
               analog, audio, alarmIn, alarmOut);
        VX_LOGC(5, KOR_INVALID_PARAM,
                "[ip=%s,port=%d,chann=%d]Remote.Base VexioPlugin: m_stDvrInfo.byChanNum is greater than "
                "AnalogChanNum:%d",
                DevAddr().c_str(), static_cast<int>(DevPort()), DvrInfo().byChanNum, analog);
        VX_LOG(1, "VexioPlugin:GetDevInfoParamEx end");
        return refusal;
    }

    const int32_t voiceType = GetVoiceDataType();
    m_nTalkAudioType = voiceType;
    FillHeader(record, DvrInfo(), name, static_cast<int16_t>(voiceType));
    record->wAudioChanNum = static_cast<uint16_t>(audio + analog);
    record->wAnalogChanNum = static_cast<uint16_t>(analog);
    std::memset(record->wZero, 0, sizeof(record->wZero));
    record->wOne = 1;
    VX_LOG(3, "[ip=%s,port=%d,AnalogChanNum=%d,AudioChanNum=%d,AlarmInNum=%d,AlarmOutNum=%d]Remote.Base",
           DevAddr().c_str(), static_cast<int>(DevPort()), analog, audio, alarmIn, alarmOut);

    VexioChannelEntry* entries = record->pstChannelInfo;
    if (entries == nullptr) {
        VX_LOGC(5, KOR_MISSING, "pstDevInfo->pstChannelInfo is NULL");
        VX_LOG(1, "VexioPlugin:GetDevInfoParamEx end");
        return refusal;
    }

    std::vector<std::string> names;
    std::vector<bool> known;
    if (!ChannelNames(this, analog, structured, &names, &known,
                      "VexioPlugin, GetDevInfoParam: New memory Fail.")) {
        VX_LOGC(5, vexio::KOR_NO_MEMORY, "VexioPlugin: New memory Fail.");
        VX_LOG(1, "VexioPlugin:GetDevInfoParamEx end");
        return refusal;
    }

    // The groups in order; entries never go past the host's array.
    int written = 0;
    const auto next = [&]() -> VexioChannelEntry* { return written < total ? &entries[written++] : nullptr; };
    for (int k = 0; k < analog; ++k) {
        VexioChannelEntry* e = next();
        if (e == nullptr) break;
        if (known[static_cast<size_t>(k)]) SetEntryName(e, names[static_cast<size_t>(k)], !structured);
        e->wChannelNo = static_cast<uint16_t>(k + 1);
        e->wOne = 1;
    }
    struct Group {
        int count;
        const char* prefix;
        int numberBase;  // channel number of entry 0
        int nameBase;    // number in the name of entry 0
        bool audio;
    };
    const Group groups[] = {
        {audio, "AnalogAudioChan", kAnalogAudioBase, kAnalogAudioBase, true},
        {analog, "DigitalAudioChan", 1, 1, true},
        {alarmIn, "AlarmInChan", 1, 0, false},
        {alarmOut, "AlarmOutChan", 1, 0, false},
    };
    for (const Group& g : groups) {
        for (int k = 0; k < g.count; ++k) {
            VexioChannelEntry* e = next();
            if (e == nullptr) break;
            SetEntryName(e, Numbered(g.prefix, g.nameBase + k), false);
            std::memset(e->szSecondText, 0, sizeof(e->szSecondText));
            e->wChannelNo = static_cast<uint16_t>(g.numberBase + k);
            e->wOne = 1;
            if (g.audio) e->wAudioFlag = 0xFFFF;
        }
    }
    if (written != total) {
        VX_LOG(5, "VexioPlugin: tempChanNum %d is not equal to iChanNumTotal %d", written, total);
    }
    VX_LOG(1, "VexioPlugin:GetDevInfoParamEx end");
    return 0;
}

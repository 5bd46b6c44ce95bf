// Size words: every call that takes a structure with a size word (its own
// first word, and those of its entries) refuses it with TR_ERR_PARAM when a
// word does not hold its size, and takes it when they all do.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

struct Case {
    const char* what;
    std::vector<uint8_t> block;  // with its size words
    size_t word;                 // offset of the word the refused call spoils
    std::function<int(void* block, unsigned int size)> call;
};

template <typename T>
std::vector<uint8_t> Bytes(size_t copies = 1) {
    const T one = Sized<T>();
    std::vector<uint8_t> bytes(sizeof(T) * copies);
    for (size_t i = 0; i < copies; ++i) std::memcpy(bytes.data() + i * sizeof(T), &one, sizeof(T));
    return bytes;
}

TEST_F(SdkTest, StructuresWithoutTheirSizeWordsAreRefused) {
    const TR_HANDLE login = LoginRecorder();
    ASSERT_NE(login, 0);
    const auto get = [login](unsigned int command, int channel) {
        return [login, command, channel](void* block, unsigned int size) {
            return TR_GetDevConfig(login, command, channel, block, size, nullptr, 1000);
        };
    };
    const auto state = [login](int type) {
        return [login, type](void* block, unsigned int size) {
            int returned = 0;
            return TR_QueryDevState(login, type, static_cast<char*>(block), static_cast<int>(size), &returned, 1000);
        };
    };
    const auto parse = [](const char* name) {
        return [name](void* block, unsigned int size) { return TR_ParseData(name, "{}", block, size, nullptr); };
    };
    const auto packet = [](const char* name) {
        return [name](void* block, unsigned int size) {
            char text[65536];
            return TR_PacketData(name, block, size, text, sizeof(text));
        };
    };
    const size_t lastPeriod = offsetof(TR_CFG_VIDEO_COLOR, stEntries) +
                              (TR_MAX_COLOR_PERIODS - 1) * sizeof(TR_CFG_VIDEO_COLOR_ENTRY) +
                              offsetof(TR_CFG_VIDEO_COLOR_ENTRY, stPeriod);
    std::vector<Case> cases = {
        {"system attributes", Bytes<TR_DEV_DEVICE_CFG>(), 0, get(TR_DEV_DEVICECFG, -1)},
        {"network", Bytes<TR_DEV_NET_CFG>(), 0, get(TR_DEV_NETCFG, -1)},
        {"channel", Bytes<TR_DEV_CHANNEL_CFG>(), 0, get(TR_DEV_CHANNELCFG, 0)},
        {"serial ports", Bytes<TR_DEV_COMM_CFG>(), 0, get(TR_DEV_COMMCFG, -1)},
        {"alarms", Bytes<TR_DEV_ALARM_SCHEDULE>(), 0, get(TR_DEV_ALARMCFG, -1)},
        {"DDNS", Bytes<TR_DEV_MULTI_DDNS_CFG>(), 0, get(TR_DEV_MULTI_DDNS, -1)},
        {"daylight saving", Bytes<TR_DEV_DST_CFG_INFO>(), 0, get(TR_DEV_DST_CFG, -1)},
        {"text overlays", Bytes<TR_DEV_VIDEO_OSD>(), 0, get(TR_DEV_VIDEO_OSD_CFG, 0)},
        {"every channel's record schedule, the sixth", Bytes<TR_DEV_RECORD_CFG>(8), 5 * sizeof(TR_DEV_RECORD_CFG),
         get(TR_DEV_RECORDCFG, -1)},
        {"a system attributes write", Bytes<TR_DEV_DEVICE_CFG>(), 0,
         [login](void* block, unsigned int size) {
             return TR_SetDevConfig(login, TR_DEV_DEVICECFG, -1, block, size, 1000);
         }},
        {"channel title", Bytes<TR_CFG_ENCODE_CHANNEL_TITLE>(), 0,
         [login](void* block, unsigned int size) {
             return TR_GetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, 0, block, size, 1000, nullptr);
         }},
        {"a channel title write", Bytes<TR_CFG_ENCODE_CHANNEL_TITLE>(), 0,
         [login](void* block, unsigned int size) {
             return TR_SetConfig(login, NET_EM_CFG_ENCODE_CHANNELTITLE, 0, block, size, 1000, nullptr, nullptr);
         }},
        {"alarm input states", Bytes<TR_ALARM_INPUT_STATE>(), 0, state(TR_DEVSTATE_ALARM)},
        {"video loss", Bytes<TR_VIDEO_LOST_STATE>(), 0, state(TR_DEVSTATE_VIDEOLOST)},
        {"channel counts, the audio ones", Bytes<TR_CHANNEL_COUNT_STATE>(), offsetof(TR_CHANNEL_COUNT_STATE, stAudio),
         state(TR_DEVSTATE_CHANNEL_COUNT)},
        {"a ChannelTitle to fill", Bytes<TR_CFG_CHANNEL_TITLE>(), 0, parse("ChannelTitle")},
        {"an Encode to fill", Bytes<TR_CFG_ENCODE>(), 0, parse("Encode")},
        {"a VideoColor to fill, its last period", Bytes<TR_CFG_VIDEO_COLOR>(), lastPeriod, parse("VideoColor")},
        {"PTZ abilities to fill", Bytes<TR_PTZ_PROTOCOL_CAPS>(), 0, parse("ptz.getCurrentProtocolCaps")},
        {"a VideoColor to write, its first entry", Bytes<TR_CFG_VIDEO_COLOR>(),
         offsetof(TR_CFG_VIDEO_COLOR, stEntries), packet("VideoColor")},
        {"an Encode to write", Bytes<TR_CFG_ENCODE>(), 0, packet("Encode")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned int size = static_cast<unsigned int>(c.block.size());
        std::vector<uint8_t> block = c.block;
        EXPECT_EQ(c.call(block.data(), size), 1);
        for (uint32_t wrong : {0u, static_cast<uint32_t>(size) + 1}) {
            block = c.block;
            std::memcpy(block.data() + c.word, &wrong, sizeof(wrong));
            const std::vector<uint8_t> spoilt = block;
            EXPECT_EQ(c.call(block.data(), size), 0);
            EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
            EXPECT_EQ(block, spoilt);  // nothing written into it
        }
    }

    // A refused write changes nothing on the device.
    TR_DEV_DEVICE_CFG system = Sized<TR_DEV_DEVICE_CFG>();
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &system, sizeof(system), nullptr, 1000), 1);
    const uint16_t number = system.wDevNo;
    system.wDevNo = static_cast<uint16_t>(number + 1);
    system.dwSize = 0;
    EXPECT_EQ(TR_SetDevConfig(login, TR_DEV_DEVICECFG, -1, &system, sizeof(system), 1000), 0);
    TR_DEV_DEVICE_CFG held = Sized<TR_DEV_DEVICE_CFG>();
    ASSERT_EQ(TRSIM_GetDevConfig(kRecorder, kPort, TR_DEV_DEVICECFG, -1, &held, sizeof(held)), 0);
    EXPECT_EQ(held.wDevNo, number);
}

}  // namespace
}  // namespace sdk_test

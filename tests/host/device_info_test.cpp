// Device information through the host's door: read commands 4, 32 and 33 on
// both device kinds, the device name, channel names, the DST block, the talk
// voice type, and how the plugin settles whether a device takes structured
// configuration.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/config_fleet.h"

namespace hosttest {
namespace {

class DeviceInfo : public ConfigLibrary {
protected:
    std::unique_ptr<VexioDevInfo> ReadInfo(VexioDevice dev, uint32_t expected = 0) {
        auto record = std::make_unique<VexioDevInfo>();
        std::memset(record.get(), 0x5A, sizeof(VexioDevInfo));
        EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_INFO, record.get(), sizeof(VexioDevInfo), nullptr), expected);
        return record;
    }
    uint32_t Total(VexioDevice dev) {
        uint32_t total = 0xDEAD;
        EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_CHANNEL_COUNT, &total, sizeof(total), nullptr), 0u);
        return total;
    }
};

TEST_F(DeviceInfo, ReadFourOnTheRecorderFillsHeaderNamesAndDaylightSaving) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    const auto info = ReadInfo(dev);
    EXPECT_STREQ(info->szSerialNumber, "DVR-ENC-1");
    EXPECT_STREQ(info->szDevName, "Lobby");
    EXPECT_EQ(info->dwDevType, 9u);
    EXPECT_EQ(info->nVoiceType, 6);  // formats 3 then 5
    EXPECT_EQ(info->wAlarmInNum, 2);
    EXPECT_EQ(info->wAlarmOutNum, 1);
    EXPECT_EQ(info->wAudioChanNum, 1);
    EXPECT_EQ(info->wDiskNum, 2);
    EXPECT_EQ(info->wVideoChanNum, 4);
    EXPECT_EQ(info->wZero, 0);
    EXPECT_EQ(info->wOne, 1);
    const char* names[] = {"Gate", "Forty-byte-channel-name-01234567", "Yard", "Hall"};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_STREQ(info->stChannels[c].szName, names[c]);
        EXPECT_EQ(info->stChannels[c].wChannelNo, c + 1);
        EXPECT_EQ(info->stChannels[c].wOne, 1);
    }
    // Cleared first: the entries past the channels are zero.
    EXPECT_EQ(info->stChannels[4].wChannelNo, 0);
    EXPECT_EQ(info->stChannels[4].szName[0], '\0');
    // Last Sunday of March 02:30 to the third Saturday of October 03:15.
    const VexioDstBlock& dst = info->stDst;
    const uint8_t expected[12] = {1, 1, 3, 4, 0, 2, 30, 10, 1, 6, 3, 15};
    EXPECT_EQ(std::memcmp(&dst, expected, sizeof(expected)), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryChannelName"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_GetNewDevConfig"), 0);
}

TEST_F(DeviceInfo, ReadFourOnTheStructuredCameraUsesTheDocumentsAndNamesTheDeviceByAddress) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    const auto info = ReadInfo(dev);
    EXPECT_STREQ(info->szDevName, "Dev_127.0.0.32");
    EXPECT_EQ(info->nVoiceType, 1);  // formats 4 then 2: the first known one counts
    EXPECT_EQ(info->wVideoChanNum, 2);
    EXPECT_STREQ(info->stChannels[0].szName, "Door");
    // Read command 4 keeps 32 bytes of a name on both kinds.
    EXPECT_STREQ(info->stChannels[1].szName, "Forty-byte-channel-name-01234567");
    // Daylight saving is off: the block stays zero.
    const VexioDstBlock zero{};
    EXPECT_EQ(std::memcmp(&info->stDst, &zero, sizeof(zero)), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_GetNewDevConfig"), 3);  // "Network" and one "ChannelTitle" per channel
    EXPECT_EQ(TRSIM_CallCount("TR_QueryChannelName"), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_GetDevConfig"), 1);  // only the system attributes

    // A name given to the device through its other view is the name read.
    ASSERT_EQ(TRSIM_SetNewDevConfig(kCamera.sim.address, kCamera.sim.port, "Network", -1,
                                    R"({"DeviceName": "Entrance camera"})"),
              0);
    ASSERT_EQ(TRSIM_SetNewDevConfig(kCamera.sim.address, kCamera.sim.port, "ChannelTitle", 0,
                                    R"({"Name": "Porch"})"),
              0);
    const auto renamed = ReadInfo(dev);
    EXPECT_STREQ(renamed->szDevName, "Entrance camera");
    EXPECT_STREQ(renamed->stChannels[0].szName, "Porch");
}

// Read 4 keeps at most 32 bytes of a name, ending with a whole character:
// 31 letters and an é (33 bytes of UTF-8) keep the letters.
TEST_F(DeviceInfo, ShortNamesEndWithAWholeCharacter) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    const std::string name = std::string(31, 'n') + "\xC3\xA9";
    ASSERT_EQ(TRSIM_SetNewDevConfig(kCamera.sim.address, kCamera.sim.port, "ChannelTitle", 0,
                                    ("{\"Name\": \"" + name + "\"}").c_str()),
              0);
    const auto info = ReadInfo(dev);
    EXPECT_EQ(std::string(info->stChannels[0].szName), std::string(31, 'n'));
    EXPECT_EQ(info->stChannels[0].szName[32], '\0');
}

TEST_F(DeviceInfo, FailedQueriesLeaveTheirPartsEmptyAndTheReadSucceeds) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", TR_ERR_TIMEOUT, 2), 0);  // network block and system attributes
    ASSERT_EQ(TRSIM_FailNext("TR_QueryChannelName", TR_ERR_NETWORK, 1), 0);
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", TR_ERR_NETWORK, 1), 0);
    Log().Clear();
    const auto info = ReadInfo(dev);
    EXPECT_STREQ(info->szDevName, "Dev_127.0.0.31");
    EXPECT_EQ(info->wAudioChanNum, 0);
    EXPECT_EQ(info->nVoiceType, -1);
    EXPECT_EQ(info->stDst.byRead, 0);  // the attributes counted as zero: no daylight saving read
    EXPECT_EQ(info->stChannels[0].szName[0], '\0');
    EXPECT_EQ(info->stChannels[0].wChannelNo, 1);
    EXPECT_GE(Log().Find("VexioPlugin: toria get dev sys attr cfg fail!"), 0);
    EXPECT_GE(Log().Find("VexioPlugin: Call TR_QueryChannelName Fail!"), 0);
    EXPECT_EQ(ReadLastError().code, TR_ERR_NETWORK & 0x7FFFFFFFu);
}

TEST_F(DeviceInfo, TheVoiceTypeReachesTheTalkFrame) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    // Voice type 1 frames carry an 8-byte head: 10233 bytes no longer fit.
    std::vector<uint8_t> voice(10240 - 8 + 1, 0);
    const VexioVoiceData data{voice.data(), static_cast<uint32_t>(voice.size())};
    EXPECT_NE(api().SendVoiceDataEx(dev, nullptr, &data), VEXIO_ERR_INVALID_PARAM);  // not known yet: sent as it is
    ReadInfo(dev);
    Log().Clear();
    EXPECT_EQ(api().SendVoiceDataEx(dev, nullptr, &data), VEXIO_ERR_INVALID_PARAM);
    EXPECT_GE(Log().Find("audioType=1]"), 0);
}

TEST_F(DeviceInfo, TalkFormatAnswersThatDoNotCount) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    struct Case {
        const char* what;
        std::vector<uint32_t> formats;  // first the count, then format numbers
        unsigned int length;
        int expected;
    };
    const Case cases[] = {
        {"a short answer", {1, 2}, 4931, -1},
        {"no formats", {0, 2}, sizeof(TR_TALK_FORMAT_LIST), -1},
        {"only unknown formats", {2, 3, 7}, sizeof(TR_TALK_FORMAT_LIST), -1},
        {"format 2", {1, 2}, sizeof(TR_TALK_FORMAT_LIST), 2},
        {"a format past the count", {1, 3, 5}, sizeof(TR_TALK_FORMAT_LIST), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TR_TALK_FORMAT_LIST list;
        std::memset(&list, 0, sizeof(list));
        list.nSupportNum = static_cast<int32_t>(c.formats[0]);
        for (size_t i = 1; i < c.formats.size(); ++i) list.stFormats[i - 1].dwEncodeType = c.formats[i];
        ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorder.sim.address, kRecorder.sim.port, "TR_QueryDevState",
                                       TR_DEVSTATE_TALK_FORMATS, &list, c.length),
                  0);
        EXPECT_EQ(ReadInfo(dev)->nVoiceType, c.expected);
    }
}

// The talk formats count only with exactly 4932 bytes reported, also when
// every byte of the answer is there.
TEST_F(DeviceInfo, TalkFormatsReportedWithAnotherLengthDoNotCount) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    EXPECT_EQ(ReadInfo(dev)->nVoiceType, 6);
    for (unsigned int length : {0u, 4931u, 4933u}) {
        SCOPED_TRACE(length);
        ASSERT_EQ(TRSIM_ReturnLengthNext("TR_QueryDevState", length, 1), 0);
        EXPECT_EQ(ReadInfo(dev)->nVoiceType, -1);
    }
    EXPECT_EQ(ReadInfo(dev)->nVoiceType, 6);
}

TEST_F(DeviceInfo, ChannelTotalCountsVideoTwiceAudioAndAlarms) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    EXPECT_EQ(Total(dev), 12u);  // 4 x 2 + 1 + 2 + 1
    // The device reports more video channels than its login: the larger counts.
    TR_CHANNEL_COUNT_STATE counts;
    std::memset(&counts, 0, sizeof(counts));
    counts.stVideo.nMaxTotal = 6;
    ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorder.sim.address, kRecorder.sim.port, "TR_QueryDevState",
                                   TR_DEVSTATE_CHANNEL_COUNT, &counts, sizeof(counts)),
              0);
    EXPECT_EQ(Total(dev), 16u);
    // Neither query answers: the login's channels, and no audio.
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", TR_ERR_TIMEOUT, 1), 0);
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", TR_ERR_TIMEOUT, 1), 0);
    Log().Clear();
    EXPECT_EQ(Total(dev), 11u);
    EXPECT_GE(Log().Find("[ip=127.0.0.31,port=39020,channum=11]Remote.Base channum is total number"), 0);
    EXPECT_GE(Log().Find("Remote.Base VexioPlugin:toria get dev sys attr cfg fail!"), 0);
}

class ExtendedInfo : public DeviceInfo {
protected:
    struct Result {
        uint32_t code;
        VexioDevInfoEx record;
        std::vector<VexioChannelEntry> entries;
    };
    Result ReadEx(VexioDevice dev, int16_t total, size_t slots, bool withArray = true) {
        Result r;
        std::memset(&r.record, 0x5A, sizeof(r.record));
        r.entries.resize(slots > 0 ? slots : 1);
        std::memset(r.entries.data(), 0x5A, r.entries.size() * sizeof(VexioChannelEntry));
        r.record.pstChannelInfo = withArray ? r.entries.data() : nullptr;
        r.record.iChanNumTotal = total;
        r.code = api().GetConfigParam(dev, VEXIO_GET_DEV_INFO_EX, &r.record, sizeof(r.record), nullptr);
        return r;
    }
    static std::string Name(const VexioChannelEntry& e) { return std::string(e.szName, strnlen(e.szName, 256)); }
};

TEST_F(ExtendedInfo, TwelveEntriesInGroupOrder) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    const Result r = ReadEx(dev, 12, 13);
    ASSERT_EQ(r.code, 0u);
    EXPECT_STREQ(r.record.szDevName, "Lobby");
    EXPECT_EQ(r.record.nVoiceType, 6);
    EXPECT_EQ(r.record.wAnalogChanNum, 4);
    EXPECT_EQ(r.record.wAudioChanNum, 5);  // audio channels + analog channels
    EXPECT_EQ(r.record.wOne, 1);
    EXPECT_EQ(r.record.wZero[0] | r.record.wZero[1] | r.record.wZero[2], 0);
    struct Want {
        const char* name;
        uint16_t number;
        bool audio;
        bool emptySecond;
    };
    const Want want[] = {
        {"Gate", 1, false, false},
        {"Forty-byte-channel-name-01234567", 2, false, false},
        {"Yard", 3, false, false},
        {"Hall", 4, false, false},
        {"AnalogAudioChan_601", 601, true, true},
        {"DigitalAudioChan_01", 1, true, true},
        {"DigitalAudioChan_02", 2, true, true},
        {"DigitalAudioChan_03", 3, true, true},
        {"DigitalAudioChan_04", 4, true, true},
        {"AlarmInChan_00", 1, false, true},
        {"AlarmInChan_01", 2, false, true},
        {"AlarmOutChan_00", 1, false, true},
    };
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const VexioChannelEntry& e = r.entries[i];
        EXPECT_EQ(Name(e), want[i].name);
        EXPECT_EQ(e.wChannelNo, want[i].number);
        EXPECT_EQ(e.wOne, 1);
        EXPECT_EQ(e.wAudioFlag, want[i].audio ? 0xFFFF : 0x5A5A);  // others left as they were
        EXPECT_EQ(e.szSecondText[0], want[i].emptySecond ? '\0' : 0x5A);
    }
    EXPECT_EQ(r.entries[12].wChannelNo, 0x5A5A);  // never past the total
}

TEST_F(ExtendedInfo, TotalsThatDoNotFitTheDevice) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    // 10 gives (10 - 1 - 2 - 1) / 2 = 3 video channels, fewer than the device's 4: nothing filled.
    Log().Clear();
    Result r = ReadEx(dev, 10, 12);
    EXPECT_EQ(r.code, VEXIO_ERR_GENERAL);
    EXPECT_EQ(r.entries[0].wChannelNo, 0x5A5A);
    EXPECT_EQ(r.record.wOne, 0x5A5A);
    EXPECT_GE(Log().Find("[0x01900017] - [ip=127.0.0.31,port=39020,chann=4]Remote.Base VexioPlugin: "
                         "m_stDvrInfo.byChanNum is greater than AnalogChanNum:3"),
              0);
    EXPECT_GE(Log().Find("VexioPlugin:GetDevInfoParamEx end"), 0);

    // A larger total than the groups fill: the groups are written, the mismatch logged.
    Log().Clear();
    r = ReadEx(dev, 15, 15);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.record.wAnalogChanNum, 5);
    EXPECT_EQ(r.entries[4].szName[0], 0x5A);  // a fifth channel the device has no name for: left as it was
    EXPECT_EQ(r.entries[4].wChannelNo, 5);
    EXPECT_GE(Log().Find("VexioPlugin: tempChanNum 14 is not equal to iChanNumTotal 15"), 0);

    // The host's array is missing: the header is filled, nothing else.
    Log().Clear();
    r = ReadEx(dev, 12, 0, false);
    EXPECT_EQ(r.code, VEXIO_ERR_GENERAL);
    EXPECT_EQ(r.record.wAnalogChanNum, 4);
    EXPECT_GE(Log().Find("[0x01900018] - pstDevInfo->pstChannelInfo is NULL"), 0);
}

// A refusal answers with the converted code of the first failed name or
// attributes query, when there was one (else the general failure).
TEST_F(ExtendedInfo, RefusalsAnswerTheFailedQuerysCode) {
    struct Case {
        const ConfigDevice* device;
        const char* failing;  // the name query of the device's kind, or the attributes
        int times;
        uint32_t sdkError;
        uint32_t expected;
    };
    const Case cases[] = {
        {&kRecorder, "TR_GetDevConfig", 1, TR_ERR_TIMEOUT, VEXIO_ERR_TIMEOUT},         // network block
        {&kRecorder, "TR_GetDevConfig", 2, TR_ERR_BUSY, 0x81900045u},                  // and the attributes
        {&kCamera, "TR_GetNewDevConfig", 1, TR_ERR_TIMEOUT, VEXIO_ERR_TIMEOUT},        // "Network", then its parse
        {&kCamera, "TR_ParseData", 1, TR_ERR_BUSY, 0x81900045u},
        {&kRecorder, "TR_QueryChannelName", 1, TR_ERR_TIMEOUT, VEXIO_ERR_GENERAL},     // not a name query of the device
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device->sim.address) + " " + c.failing);
        VexioDevice dev = LoggedIn(c.device->sim);
        // A first read settles the device's kind, so that the injection meets the name query.
        Result r = ReadEx(dev, 12, 12);
        ASSERT_EQ(r.code, 0u);
        // Too small a total: refused at the count ...
        ASSERT_EQ(TRSIM_FailNext(c.failing, c.sdkError, c.times), 0);
        r = ReadEx(dev, 2, 12);
        ASSERT_EQ(TRSIM_FailNext(c.failing, 0, 0), 0);
        EXPECT_EQ(r.code, c.expected);
        EXPECT_EQ(r.entries[0].wChannelNo, 0x5A5A);
        // ... and without the host's array.
        ASSERT_EQ(TRSIM_FailNext(c.failing, c.sdkError, c.times), 0);
        r = ReadEx(dev, 12, 0, false);
        ASSERT_EQ(TRSIM_FailNext(c.failing, 0, 0), 0);
        EXPECT_EQ(r.code, c.expected);
    }
}

TEST_F(ExtendedInfo, StructuredNamesKeepTheirWholeLength) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    const Result r = ReadEx(dev, 8, 8);  // 2 x 2 + no audio or alarms, and 4 spare
    ASSERT_EQ(r.code, 0u);
    EXPECT_EQ(r.record.wAnalogChanNum, 4);
    EXPECT_EQ(Name(r.entries[0]), "Door");
    EXPECT_EQ(Name(r.entries[1]), kForty);
}

TEST_F(DeviceInfo, StructuredConfigurationIsSettledOnceAndAskedAgainAfterAFailure) {
    // The recorder answers word 30 with 0: settled as binary, never asked again.
    VexioDevice recorder = LoggedIn(kRecorder.sim);
    ReadInfo(recorder);
    ReadInfo(recorder);
    EXPECT_EQ(TRSIM_CallCount("TR_QuerySystemInfo"), 1);
    EXPECT_GE(Log().Find("b3ProDev is KVA_FALSE"), 0);

    // The camera's first answer fails: it is treated as binary for that call
    // (its names come from the binary query) and asked again on the next.
    VexioDevice camera = LoggedIn(kCamera.sim);
    const int names = TRSIM_CallCount("TR_QueryChannelName");
    ASSERT_EQ(TRSIM_FailNext("TR_QuerySystemInfo", TR_ERR_TIMEOUT, 1), 0);
    Log().Clear();
    PrimeLastError();
    auto info = ReadInfo(camera);
    EXPECT_STREQ(info->stChannels[0].szName, "Door");
    EXPECT_EQ(TRSIM_CallCount("TR_QueryChannelName"), names + 1);
    EXPECT_EQ(TRSIM_CallCount("TR_QuerySystemInfo"), 2);  // once per read
    EXPECT_GE(Log().Find("[trnetsdk.errorcode=104]VexioPluginEx: Call TR_QuerySystemInfo Fail!"), 0);
    EXPECT_EQ(ReadLastError().code, kPrimedCode);  // the failed ability query records nothing

    // An answer of the wrong length does not count either.
    std::vector<uint32_t> words(256, 1);
    ASSERT_EQ(TRSIM_SetQueryAnswer(kCamera.sim.address, kCamera.sim.port, "TR_QuerySystemInfo", 26, words.data(),
                                   1024),
              0);
    ReadInfo(camera);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryChannelName"), names + 2);
    ASSERT_EQ(TRSIM_SetQueryAnswer(kCamera.sim.address, kCamera.sim.port, "TR_QuerySystemInfo", 26, nullptr, 0), 0);
    // Nor does the whole answer reported with another length.
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_QuerySystemInfo", 2047, 1), 0);
    ReadInfo(camera);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryChannelName"), names + 3);
    const int asked = TRSIM_CallCount("TR_QuerySystemInfo");
    ReadInfo(camera);
    ReadInfo(camera);
    EXPECT_EQ(TRSIM_CallCount("TR_QuerySystemInfo"), asked + 1);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryChannelName"), names + 3);
    EXPECT_GE(Log().Find("b3ProDev is KVA_TRUE"), 0);
}

}  // namespace
}  // namespace hosttest

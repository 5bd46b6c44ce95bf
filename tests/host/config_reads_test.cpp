// Configuration reads as the host sees them across the commands, on a device
// of each kind: a refused read leaves its record cleared, a NULL buffer and
// a buffer shorter than a fixed record are refused without device traffic
// (also for the counts and records of reads 32, 33 and 35), and a channel
// that no device has is refused before the SDK is given one below it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/config_fleet.h"

namespace hosttest {
namespace {

struct ReadCommand {
    uint32_t command;
    uint32_t record;  // bytes of its host record
    bool channel;     // takes a channel behind the extra pointer
};

// The reads that clear a fixed record and ask the device.
const ReadCommand kReads[] = {
    {VEXIO_GET_DEV_NET, sizeof(VexioNetParam), false},
    {VEXIO_GET_DEV_DDNS, sizeof(VexioDdnsParam), false},
    {VEXIO_GET_DEV_VERSION, sizeof(VexioVersionParam), false},
    {VEXIO_GET_DEV_USER, sizeof(VexioUserParam), false},
    {VEXIO_GET_COMPRESSION, sizeof(VexioCompressionParam), false},
    {VEXIO_GET_MOTION, sizeof(VexioMotionParam), true},
    {VEXIO_GET_MOTION_AREA, sizeof(VexioMotionAreaParam), true},
    {VEXIO_GET_HIDE_ALARM, sizeof(VexioHideAlarmParam), true},
    {VEXIO_GET_VIDEO_LOST, sizeof(VexioVideoLostParam), true},
    {VEXIO_GET_HIDE, sizeof(VexioHideParam), true},
    {VEXIO_GET_HIDE_AREA, sizeof(VexioHideAreaParam), true},
    {VEXIO_GET_PICTURE, sizeof(VexioPicParam), true},
    {VEXIO_GET_SHOW_STRING, sizeof(VexioShowStringParam), true},
    {VEXIO_GET_RS485, sizeof(VexioRS485Param), true},
    {VEXIO_GET_IMAGE, sizeof(VexioImageParam), true},
    {VEXIO_GET_PTZ_PROTOCOL, sizeof(VexioPTZProtocolInfo), false},
    {VEXIO_GET_ALARM_IN, sizeof(VexioAlarmInParam), true},
    {VEXIO_GET_EXCEPTION, sizeof(VexioExceptionParam), false},
};

// Every SDK call that reads configuration or device state.
const char* const kDeviceReads[] = {"TR_GetDevConfig", "TR_GetNewDevConfig", "TR_QueryUserInfoEx",
                                    "TR_GetPtzOptAttr", "TR_QueryDevState",   "TR_GetConfig"};

void FailDeviceReads(int times) {
    for (const char* op : kDeviceReads) ASSERT_EQ(TRSIM_FailNext(op, times == 0 ? 0 : TR_ERR_BUSY, times), 0);
}

// Guard bytes after the record show a write past it.
constexpr size_t kGuard = 16;

class ConfigReads : public ConfigLibrary {};

TEST_F(ConfigReads, ARefusedReadLeavesItsRecordCleared) {
    for (const ConfigDevice* d : {&kRecorder, &kCamera}) {
        SCOPED_TRACE(d->sim.address);
        VexioDevice dev = LoggedIn(d->sim);
        for (const ReadCommand& r : kReads) {
            SCOPED_TRACE(r.command);
            // What a successful read put there before.
            std::vector<uint8_t> buffer(r.record + kGuard, 0x5A);
            uint32_t channel = 1;
            FailDeviceReads(1);
            const uint32_t result = api().GetConfigParam(dev, r.command, buffer.data(), r.record, &channel);
            FailDeviceReads(0);
            EXPECT_NE(result, 0u);
            for (size_t i = 0; i < buffer.size(); ++i) {
                ASSERT_EQ(buffer[i], i < r.record ? 0 : 0x5A) << "offset " << i;
            }
        }
    }
}

TEST_F(ConfigReads, ANullBufferIsRefusedWithoutDeviceTraffic) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    std::vector<uint32_t> commands;
    for (const ReadCommand& r : kReads) commands.push_back(r.command);
    for (uint32_t c : {VEXIO_GET_DEV_BASE, VEXIO_GET_SERVER, VEXIO_GET_DEV_INFO, VEXIO_GET_RESOLUTION_LIST,
                       VEXIO_GET_CHANNEL_COUNT, VEXIO_GET_DEV_INFO_EX, VEXIO_GET_CONN_STATUS, VEXIO_GET_DEV_TIME,
                       VEXIO_GET_DEV_MODEL}) {
        commands.push_back(c);
    }
    for (uint32_t command : commands) {
        SCOPED_TRACE(command);
        uint32_t channel = 1;
        const std::map<std::string, int> before = SdkCallCounts();
        EXPECT_NE(api().GetConfigParam(dev, command, nullptr, 0, &channel), 0u);
        EXPECT_EQ(SdkCallCounts(), before);
    }
    // The image record as every other read: the null argument refused and recorded.
    uint32_t channel = 1;
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_IMAGE, nullptr, sizeof(VexioImageParam), &channel),
              VEXIO_ERR_INVALID_PARAM);
    EXPECT_EQ(ReadLastError().code, 4012u);
}

// Reads 32 and 35 write a 4-byte word and read 33 a 458-byte record: a
// smaller buffer, exactly as large as the host says, is refused and kept.
TEST_F(ConfigReads, FixedRecordsOfTheCountsAreNotWrittenPastASmallBuffer) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    VexioDevice never = Create();  // read 35 answers without a login too
    struct Case {
        VexioDevice dev;
        uint32_t command;
        uint32_t size;
    };
    const Case cases[] = {
        {dev, VEXIO_GET_CHANNEL_COUNT, 1},   {dev, VEXIO_GET_CHANNEL_COUNT, 3},
        {dev, VEXIO_GET_CONN_STATUS, 1},     {dev, VEXIO_GET_CONN_STATUS, 3},
        {never, VEXIO_GET_CONN_STATUS, 2},   {dev, VEXIO_GET_DEV_INFO_EX, 1},
        {dev, VEXIO_GET_DEV_INFO_EX, sizeof(VexioDevInfoEx) - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " in " + std::to_string(c.size));
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[c.size]);
        std::memset(buffer.get(), 0x5A, c.size);
        const std::map<std::string, int> before = SdkCallCounts();
        Log().Clear();
        EXPECT_EQ(api().GetConfigParam(c.dev, c.command, buffer.get(), c.size, nullptr), VEXIO_ERR_INVALID_PARAM);
        EXPECT_EQ(ReadLastError().code, VEXIO_ERR_INVALID_PARAM);
        EXPECT_EQ(SdkCallCounts(), before);
        for (uint32_t i = 0; i < c.size; ++i) ASSERT_EQ(buffer[i], 0x5A);
        EXPECT_GE(Log().Find("[command=" + std::to_string(c.command) + ",size=" + std::to_string(c.size) + ","), 0);
    }
    // The exact size, and 0 for "a full record", are taken.
    uint32_t word = 0;
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_CHANNEL_COUNT, &word, sizeof(word), nullptr), 0u);
    EXPECT_GT(word, 0u);
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_CONN_STATUS, &word, 0, nullptr), 0u);
    EXPECT_EQ(word, 1u);
    // The model text fills the buffer's size, whatever it is.
    char model[1] = {'x'};
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_MODEL, model, sizeof(model), nullptr), 0u);
    EXPECT_EQ(model[0], '\0');
}

// Channels counted from 1: 0 and the numbers from 0x80000000 on name no
// channel (one below 0x80000000 as a signed number does not exist).
TEST_F(ConfigReads, AChannelNoDeviceHasIsRefusedBeforeAnyDeviceTraffic) {
    for (const ConfigDevice* d : {&kRecorder, &kCamera}) {
        SCOPED_TRACE(d->sim.address);
        VexioDevice dev = LoggedIn(d->sim);
        for (const ReadCommand& r : kReads) {
            if (!r.channel) continue;
            for (uint32_t channel : {0u, 0x80000000u, 0xFFFFFFFFu}) {
                SCOPED_TRACE(std::to_string(r.command) + " channel " + std::to_string(channel));
                std::vector<uint8_t> buffer(r.record, 0x5A);
                const std::map<std::string, int> before = SdkCallCounts();
                Log().Clear();
                EXPECT_EQ(api().GetConfigParam(dev, r.command, buffer.data(), r.record, &channel),
                          VEXIO_ERR_INVALID_PARAM);
                EXPECT_EQ(ReadLastError().code, VEXIO_ERR_INVALID_PARAM);
                EXPECT_EQ(SdkCallCounts(), before);
                EXPECT_GE(Log().Find("[chan=" + std::to_string(channel) + "]VexioPlugin: no such channel"), 0);
            }
        }
        // The device's last channel is one.
        VexioMotionParam motion;
        uint32_t last = static_cast<uint32_t>(d->sim.channels);
        EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_MOTION, &motion, sizeof(motion), &last), 0u);
    }
}

}  // namespace
}  // namespace hosttest

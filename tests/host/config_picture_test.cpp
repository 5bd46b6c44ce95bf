// Encoding, picture and image parameters through the host's door, each
// checked against the device's own views: compression through "Encode",
// the overlays, the serial line, colours through "VideoColor" and the binary
// channel configuration, the resolution list, the live-stream colours, the
// failure paths and the refusal of undersized buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/config_fleet.h"
#include "host/media_support.h"

namespace hosttest {
namespace {

// Drives configuration reads and writes through the host's call table against simulated devices,
// then compares the result with what the device itself holds. A typical test seeds the device
// through a device view or a simulator call, passes a packed record to GetConfigParam or
// SetConfigParam, and re-reads the device, often in a different representation from the one the
// handler used. Host channels count from 1 and device views from 0, so host channel 3 appears as
// view 2; view -1 addresses device-wide settings. Failure tests also look at the return code, the
// last error, the log and the SDK call counts, which the simulator keeps across calls, so the
// order of snapshot, call and comparison matters.
class PictureConfig : public ConfigLibrary {};

// The selector picks a stream here, not a channel: 2 reads the extra stream, while 0, 1 and 3 fall
// back to the main one. The bit rate flag is inverted on the way, so a device BitRateControl of 0
// is read as type 1 and the reverse.
TEST_F(PictureConfig, CompressionReadsTheSelectedStreamOfTheFirstChannel) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    ASSERT_EQ(TRSIM_SetNewDevConfig(kCamera.sim.address, kCamera.sim.port, "Encode", 0,
                                    R"({"MainFormat": {"BitRateControl": 0, "EncodeMode": 259},
                                        "ExtraFormat": {"BitRateControl": 1, "EncodeMode": 7}})"),
              0);
    for (uint16_t selector : {0, 1, 2, 3}) {
        SCOPED_TRACE(selector);
        VexioCompressionParam record;
        // The fill pattern makes an unwritten field visible: wChannel must come back as 0, which
        // proves that the handler cleared it and did not just leave it alone.
        std::memset(&record, 0x5A, sizeof(record));
        ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_COMPRESSION, &record, sizeof(record), &selector), 0u);
        EXPECT_EQ(record.wBitRateType, selector == 2 ? 0 : 1);
        EXPECT_EQ(record.dwEncodeValue, selector == 2 ? 7u : 3u);  // the low byte of 259
        EXPECT_EQ(record.wChannel, 0);  // cleared
    }
}

// The write goes out through the structured "Encode" document and is checked in the binary
// structure, so both views of the device must agree. A write takes channel and stream from the
// record, unlike the read, which takes a selector.
TEST_F(PictureConfig, CompressionWriteReadsBackInTheBinaryChannelConfiguration) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    VexioCompressionParam record;
    std::memset(&record, 0, sizeof(record));
    record.wChannel = 2;
    record.wStream = 2;
    record.wBitRateType = 1;
    // 0x105 is 261, and the low byte alone reaches the device, giving encode mode 5.
    record.dwEncodeValue = 0x105;
    ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_COMPRESSION, &record, sizeof(record), nullptr), 0u);
    // Host channel 2 is index 1 in the device view.
    const auto channel = DeviceView<TR_DEV_CHANNEL_CFG>(kCamera, TR_DEV_CHANNELCFG, 1);
    EXPECT_EQ(channel.stExtraEncode.byBitRateControl, 0);  // constant bit rate
    EXPECT_EQ(channel.stExtraEncode.byEncodeMode, 5);
    EXPECT_EQ(channel.stMainEncode.byBitRateControl, 0);  // the main stream as it was
    EXPECT_EQ(channel.stMainEncode.byEncodeMode, 1);
    EXPECT_EQ(channel.stExtraEncode.wWidth, 704);  // the rest of the stream kept

    // The second write changes both the stream and the type. Type 0 must now arrive as control 1
    // on the main stream, which covers the other half of the inversion.
    record.wBitRateType = 0;
    record.wStream = 1;
    ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_COMPRESSION, &record, sizeof(record), nullptr), 0u);
    EXPECT_EQ(DeviceView<TR_DEV_CHANNEL_CFG>(kCamera, TR_DEV_CHANNELCFG, 1).stMainEncode.byBitRateControl, 1);
    // A missing record has its own code here. The text overlay write answers the same mistake with
    // VEXIO_ERR_GENERAL, so callers can't expect one code for null across commands.
    EXPECT_EQ(api().SetConfigParam(dev, VEXIO_SET_COMPRESSION, nullptr, 0, nullptr), VEXIO_ERR_MISSING);
}

TEST_F(PictureConfig, CompressionOnABinaryOnlyDeviceFailsWithTheSdkError) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    uint16_t selector = 0;
    VexioCompressionParam record;
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_COMPRESSION, &record, sizeof(record), &selector), VEXIO_ERR_GENERAL);
    // The return value is the general host code, while the last error keeps the SDK's number with
    // its top bit masked off. Both must be checked to tell one SDK failure from another.
    EXPECT_EQ(ReadLastError().code, TR_ERR_NOT_SUPPORTED & 0x7FFFFFFFu);
    EXPECT_GE(Log().Find("VexioPlugin: Call TR_GetNewDevConfig(CMD:Encode) Fail"), 0);
}

// Device coordinates run on a scale of 8192 over a picture of 352 x 288, and both directions
// truncate. The text overlays below use a different scale and rounding, so the two conversions
// can't be shared.
TEST_F(PictureConfig, PictureOverlaysConvertTheirCoordinatesBothWays) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    auto device = DeviceView<TR_DEV_CHANNEL_CFG>(kRecorder, TR_DEV_CHANNELCFG, 2);
    // 8191 x 352 / 8192 = 351.96, which truncates to 351. Rounding to the nearest would give 352,
    // so this value tells the two apart.
    device.stChannelNameRect.left = 8191;
    // With the high half dropped, 4096 x 288 / 8192 = 144 exactly.
    device.stChannelNameRect.top = 0x10000 + 4096;  // only the low 16 bits count
    device.stTimeRect.left = 0;
    device.byTimeOption = 7;
    SetDeviceView(kRecorder, TR_DEV_CHANNELCFG, 2, device);

    VexioPicParam record;
    ASSERT_EQ(Read(dev, VEXIO_GET_PICTURE, &record, sizeof(record), 3), 0u);
    EXPECT_STREQ(record.szChannelName, "Yard");
    EXPECT_EQ(record.wNameX, 351);
    EXPECT_EQ(record.wNameY, 144);
    EXPECT_EQ(record.wTimeX, 0);
    EXPECT_EQ(record.wTimeOption, 7);
    EXPECT_EQ(record.wNameShow, 1);
    EXPECT_EQ(record.wConst4, 4);
    EXPECT_EQ(record.wConst2, 2);
    EXPECT_EQ(record.wWidth, 352);
    EXPECT_EQ(record.wHeight, 288);

    // The device name holds 31 characters and a terminator, so the longer text must be cut and
    // still end properly.
    std::snprintf(record.szChannelName, sizeof(record.szChannelName), "%s", "A renamed channel longer than 31 bytes");
    // The full picture width maps to 352 x 8192 / 352 = 8192, one above the largest value read
    // earlier, so the write does not clamp to 8191.
    record.wNameX = 352;
    record.wNameY = 288;
    // A negative position must stay signed through the conversion: -12 x 8192 / 352 is about
    // -279.3.
    record.wTimeX = -12;
    record.wTimeShow = 0;
    record.wDateFormat = 2;
    record.wTimeFormat = 0x101;  // the low byte is written
    record.wChannel = 3;
    ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_PICTURE, &record, sizeof(record), nullptr), 0u);
    device = DeviceView<TR_DEV_CHANNEL_CFG>(kRecorder, TR_DEV_CHANNELCFG, 2);
    EXPECT_EQ(device.stChannelNameRect.left, 8192);
    EXPECT_EQ(device.stChannelNameRect.top, 8192);
    EXPECT_EQ(device.stChannelNameRect.right, 7936);  // right and bottom edges as they were
    EXPECT_EQ(device.stTimeRect.left, -279);           // -279.3, truncated toward zero
    EXPECT_EQ(device.byTimeShow, 0);
    EXPECT_EQ(std::string(device.szChannelName), "A renamed channel longer than 3");
    // Date and time formats belong to the whole device, not to a channel. A picture write for one
    // channel therefore also updates the device configuration.
    const auto system = DeviceView<TR_DEV_DEVICE_CFG>(kRecorder, TR_DEV_DEVICECFG, -1);
    EXPECT_EQ(system.byDateFormat, 2);
    EXPECT_EQ(system.byTimeFormat, 1);
    // The same name through the structured view.
    EXPECT_NE(Document(kRecorder, "ChannelTitle", 2).find("\"A renamed channel longer than 3\""), std::string::npos);
}

// These positions use 704 x 576 on a scale of 8191, with rounding in both directions. The steps
// are coarse enough that a host position survives a write and a read, as entry 1 shows with 352.
TEST_F(PictureConfig, TextOverlaysRoundToTheNearest) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    auto device = DeviceView<TR_DEV_VIDEO_OSD>(kRecorder, TR_DEV_VIDEO_OSD_CFG, 0);
    device.stItems[1].nX = 4096;  // 4096 x 704 / 8191 = 352.04
    device.stItems[1].nY = 8191;
    // The low 16 bits of the flag are 1, so the entry reads as shown even with a higher bit set.
    device.stItems[1].dwShow = 0x10001;
    std::snprintf(device.stItems[1].szText, sizeof(device.stItems[1].szText), "%s", "Exit");
    SetDeviceView(kRecorder, TR_DEV_VIDEO_OSD_CFG, 0, device);

    auto record = std::make_unique<VexioShowStringParam>();
    ASSERT_EQ(Read(dev, VEXIO_GET_SHOW_STRING, record.get(), sizeof(VexioShowStringParam), 1), 0u);
    EXPECT_EQ(record->wCount, 8);
    EXPECT_STREQ(record->stEntries[0].szText, "Site 1");
    EXPECT_STREQ(record->stEntries[1].szText, "Exit");
    EXPECT_EQ(record->stEntries[1].wX, 352);
    EXPECT_EQ(record->stEntries[1].wY, 576);
    EXPECT_EQ(record->stEntries[1].wShow, 1);

    // Two entries written; the rest of the device's items stay.
    record->wCount = 2;
    // Entry 1 still holds what was just read, so writing two entries also tests the round trip of
    // an unedited one.
    record->wChannel = 1;
    std::snprintf(record->stEntries[0].szText, sizeof(record->stEntries[0].szText), "%s", "North gate");
    record->stEntries[0].wX = 352;  // 352 x 8191 / 704 = 4095.5: rounded away from zero
    record->stEntries[0].wY = 1;
    record->stEntries[0].wShow = 0xFFFF;
    // Clearing here ties the begin and end lines checked below to this write.
    Log().Clear();
    ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_SHOW_STRING, record.get(), sizeof(VexioShowStringParam), nullptr), 0u);
    device = DeviceView<TR_DEV_VIDEO_OSD>(kRecorder, TR_DEV_VIDEO_OSD_CFG, 0);
    EXPECT_STREQ(device.stItems[0].szText, "North gate");
    EXPECT_EQ(device.stItems[0].nX, 4096);
    EXPECT_EQ(device.stItems[0].nY, 14);  // 8191 / 576 = 14.2
    EXPECT_EQ(device.stItems[0].dwShow, 1u);  // the device keeps the flag as on or off
    EXPECT_EQ(device.stItems[0].dwForeColor, 0xFFFFFFu);
    EXPECT_EQ(device.stItems[1].nX, 4096);  // 352 back again
    // Item 2 lies beyond wCount and must keep its earlier state, although the record carries eight
    // entries.
    EXPECT_EQ(device.stItems[2].dwShow, 0u);
    EXPECT_GE(Log().Find("VexioPlugin:SetDevShowStringParam TR_SetDevConfig begin"), 0);
    EXPECT_GE(Log().Find("VexioPlugin:SetDevShowStringParam TR_SetDevConfig end"), 0);
    EXPECT_EQ(api().SetConfigParam(dev, VEXIO_SET_SHOW_STRING, nullptr, 0, nullptr), VEXIO_ERR_GENERAL);
}

// Baud codes are translated through a table. The pairs tested fit code minus 4 up to code 12, then
// 13 has no index and 14 takes index 9, so plain subtraction would break at the gap.
TEST_F(PictureConfig, SerialLineBaudCodesStopBitsAndRefusals) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    VexioRS485Param record;
    ASSERT_EQ(Read(dev, VEXIO_GET_RS485, &record, sizeof(record), 2), 0u);
    EXPECT_EQ(record.dwBaudRate, 7u);  // device index 3
    EXPECT_EQ(record.wDataBits, 8);
    EXPECT_EQ(record.wDecoderAddress, 2);

    // One row is a host code and stop bits value with the two device values they must become.
    struct Case {
        uint32_t code;
        uint16_t stopBits;
        uint8_t index;
        uint8_t stopCode;
    };
    // Stop bits are treated as a flag: 0 stays 0, while both 1 and 7 become device code 2. The
    // last row has a high byte to drop: 0x10A becomes code 10 and index 6.
    const Case cases[] = {{4, 0, 0, 0}, {12, 1, 8, 2}, {14, 7, 9, 2}, {0x10A, 0, 6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        record.dwBaudRate = c.code;
        record.wStopBits = c.stopBits;
        record.wParity = 2;
        record.wChannel = 2;
        ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_RS485, &record, sizeof(record), nullptr), 0u);
        const auto comm = DeviceView<TR_DEV_COMM_CFG>(kRecorder, TR_DEV_COMMCFG, -1);
        EXPECT_EQ(comm.stDecoder[1].byBaudIndex, c.index);
        EXPECT_EQ(comm.stDecoder[1].byStopBits, c.stopCode);
        EXPECT_EQ(comm.stDecoder[1].byParity, 2);
        VexioRS485Param back;
        ASSERT_EQ(Read(dev, VEXIO_GET_RS485, &back, sizeof(back), 2), 0u);
        // The read returns the reduced code, so 0x10A comes back as 10 and not as it was written.
        EXPECT_EQ(back.dwBaudRate, c.code & 0xFF);
        // Device stop code 2 is the one that reads as 1, so a host value of 7 comes back as 1.
        EXPECT_EQ(back.wStopBits, c.stopCode == 2 ? 1 : 0);
    }

    // Unsupported codes: 401, the device untouched.
    const auto before = DeviceView<TR_DEV_COMM_CFG>(kRecorder, TR_DEV_COMMCFG, -1);
    // The count is taken after the accepted writes, so a later difference can come from the
    // refused codes alone.
    const int writes = TRSIM_CallCount("TR_SetDevConfig");
    for (uint32_t code : {13u, 3u, 15u}) {
        SCOPED_TRACE(code);
        record.dwBaudRate = code;
        // The handler reports 401 directly here, and the last error holds 5307 instead of an SDK
        // number because the code is rejected before a write is sent.
        EXPECT_EQ(api().SetConfigParam(dev, VEXIO_SET_RS485, &record, sizeof(record), nullptr), 401u);
        const LastError last = ReadLastError();
        EXPECT_EQ(last.code, 5307u);
        EXPECT_GE(Log().Find("VexioPlugin: unsupport BaudRate:" + std::to_string(code)), 0);
    }
    EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig"), writes);
    const auto after = DeviceView<TR_DEV_COMM_CFG>(kRecorder, TR_DEV_COMMCFG, -1);
    // A byte comparison covers the other decoders and unrelated serial settings too, not just the
    // entry for channel 2.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);

    // A device index the table does not know reads as 0.
    auto comm = after;
    // Index 12 is outside the table and stop code 1 is not the value 2 that reads as one, so both
    // fall to 0 while the call still succeeds.
    comm.stDecoder[0].byBaudIndex = 12;
    comm.stDecoder[0].byStopBits = 1;
    SetDeviceView(kRecorder, TR_DEV_COMMCFG, -1, comm);
    ASSERT_EQ(Read(dev, VEXIO_GET_RS485, &record, sizeof(record), 1), 0u);
    EXPECT_EQ(record.dwBaudRate, 0u);
    EXPECT_EQ(record.wStopBits, 0);
    // Channels without a serial line are refused before any device traffic.
    const int reads = TRSIM_CallCount("TR_GetDevConfig");
    // 17 and 0 test both ends of the channel range. The unchanged read count shows that the check
    // comes before the SDK call.
    EXPECT_EQ(Read(dev, VEXIO_GET_RS485, &record, sizeof(record), 17), VEXIO_ERR_INVALID_PARAM);
    EXPECT_EQ(Read(dev, VEXIO_GET_RS485, &record, sizeof(record), 0), VEXIO_ERR_INVALID_PARAM);
    EXPECT_EQ(TRSIM_CallCount("TR_GetDevConfig"), reads);
}

// The write goes through the structured colour document, which has several time periods, while the
// result is read from the binary channel structure. That view must show the period just written.
TEST_F(PictureConfig, ImageColoursThroughVideoColorReadBackInTheBinaryView) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    VexioImageParam record;
    ASSERT_EQ(Read(dev, VEXIO_GET_IMAGE, &record, sizeof(record), 2), 0u);
    EXPECT_EQ(record.wBrightness, 125);  // 50 x 2.5
    EXPECT_EQ(record.wHue, 125);

    record.wBrightness = 0;
    record.wContrast = 24;
    record.wSaturation = 250;
    record.wHue = 255;
    record.wChannel = 2;
    ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_IMAGE, &record, sizeof(record), nullptr), 0u);
    const auto channel = DeviceView<TR_DEV_CHANNEL_CFG>(kCamera, TR_DEV_CHANNELCFG, 1);
    // The four values fit a step of host value / 25 with the remainder dropped, stored as step x
    // 10 + 10. So 0 and 24 both give 10, and 250 and 255 both give 110.
    EXPECT_EQ(channel.byBrightness, 10);
    EXPECT_EQ(channel.byContrast, 10);
    EXPECT_EQ(channel.bySaturation, 110);
    EXPECT_EQ(channel.byHue, 110);
    ASSERT_EQ(Read(dev, VEXIO_GET_IMAGE, &record, sizeof(record), 2), 0u);
    // The read multiplies the stored value by 2.5, so 10 gives 25 and 110 gives 275.
    EXPECT_EQ(record.wBrightness, 25);
    EXPECT_EQ(record.wSaturation, 275);
    // The night period keeps its colours; the day period now spans the day.
    const std::string document = Document(kCamera, "VideoColor", 1);
    // This matches raw document text, so it depends on key order and spacing as well as on values.
    // A change in how the document is written breaks it even if the colours are right.
    EXPECT_NE(document.find(R"("BeginHour":18,"BeginMinute":0,"BeginSecond":0,"Brightness":40)"), std::string::npos)
        << document;
    EXPECT_NE(document.find(R"("Count":2)"), std::string::npos);
    EXPECT_EQ(Document(kCamera, "VideoColor", 0).find(R"("Brightness":10)"), std::string::npos);  // channel 1 untouched
}

// Image reads use the binary channel structure, but writes need the "VideoColor" document, which
// this device does not support.
TEST_F(PictureConfig, ImageWriteOnABinaryOnlyDeviceFails) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    VexioImageParam record{};
    record.wChannel = 1;
    Log().Clear();
    EXPECT_EQ(api().SetConfigParam(dev, VEXIO_SET_IMAGE, &record, sizeof(record), nullptr), VEXIO_ERR_GENERAL);
    EXPECT_EQ(ReadLastError().code, TR_ERR_NOT_SUPPORTED & 0x7FFFFFFFu);
    // The count is compared with 0 and not with a snapshot, so it holds only if setup and login
    // send no structured write either. The failure must come before the send.
    EXPECT_EQ(TRSIM_CallCount("TR_SetNewDevConfig"), 0);
}

TEST_F(PictureConfig, ResolutionListIsFixedAndNeedsNoDevice) {
    VexioDevice dev = LoggedIn(kRecorder.sim);
    const std::map<std::string, int> before = SdkCallCounts();
    auto list = std::make_unique<VexioResolutionList>();
    // The pattern makes the check on entry 30 meaningful: its first byte is zero only if the
    // handler cleared the space beyond the 30 entries it filled.
    std::memset(list.get(), 0x5A, sizeof(VexioResolutionList));
    // A size of 0 skips the size check, and no channel is passed because the list depends on
    // neither.
    ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_RESOLUTION_LIST, list.get(), 0, nullptr), 0u);
    // Comparing the whole map of counts catches a call to an SDK function that this test does not
    // name.
    EXPECT_EQ(SdkCallCounts(), before);
    EXPECT_EQ(list->wCount, 30);
    struct Want {
        int index;
        const char* name;
        const char* size;
    };
    for (const Want& w : {Want{0, "D1", "704*576"}, Want{3, "CIF", "352*288"}, Want{18, "1080", "1920*1080"},
                          Want{23, "5_0M", "2432*2050"}, Want{29, "960_720", "960*720"}}) {
        SCOPED_TRACE(w.name);
        EXPECT_STREQ(list->stEntries[w.index].szName, w.name);
        EXPECT_STREQ(list->stEntries[w.index].szSize, w.size);
        EXPECT_EQ(std::string(list->stEntries[w.index].szIndex), std::to_string(w.index));
    }
    EXPECT_EQ(list->stEntries[30].szName[0], '\0');  // cleared past the list
}

// Each handler's failed SDK call: the SDK error converted and recorded.
TEST_F(PictureConfig, FailedSdkCallsAreRecordedAndConverted) {
    VexioDevice recorder = LoggedIn(kRecorder.sim);
    VexioDevice camera = LoggedIn(kCamera.sim);
    // The failure hits the next call of the named function. The picture write thus also fixes an
    // order: its log line names the channel configuration, so that must be written before the
    // device-wide formats. The image write has two rows because it packs the document and then
    // sends it, and either step can fail.
    struct Case {
        bool write;
        uint32_t command;
        VexioDevice dev;
        const char* failing;
        const char* line;
    };
    const Case cases[] = {
        {false, VEXIO_GET_COMPRESSION, camera, "TR_ParseData", "Call TR_ParseData(CMD:Encode) fail"},
        {true, VEXIO_SET_COMPRESSION, camera, "TR_SetNewDevConfig", "Call TR_SetNewDevConfig(CMD:Encode) Fail"},
        {false, VEXIO_GET_PICTURE, recorder, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_CHANNELCFG fail!"},
        {true, VEXIO_SET_PICTURE, recorder, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_CHANNELCFG fail!"},
        {false, VEXIO_GET_SHOW_STRING, recorder, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_VIDEO_OSD_CFG fail!"},
        {true, VEXIO_SET_SHOW_STRING, recorder, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_VIDEO_OSD_CFG fail!"},
        {false, VEXIO_GET_RS485, recorder, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_COMMCFG fail!"},
        {true, VEXIO_SET_RS485, recorder, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_COMMCFG fail"},
        {false, VEXIO_GET_IMAGE, recorder, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_CHANNELCFG fail!"},
        {true, VEXIO_SET_IMAGE, camera, "TR_PacketData", "TR_PacketData failed!!"},
        {true, VEXIO_SET_IMAGE, camera, "TR_SetNewDevConfig", "TR_SetNewDevConfig CFG_CMD_VIDEOCOLOR fail, error2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write ? "write " : "read ") + std::to_string(c.command));
        // A write record that passes the handler's own checks: channel 1, baud code 4.
        std::vector<uint8_t> record(4096, 0);
        VexioRS485Param serial{};
        serial.dwBaudRate = 4;
        serial.wChannel = 1;
        // Serial writes are the one command here with a value check on the record, so an all-zero
        // record would not show that the SDK failure was reached.
        if (c.command == VEXIO_SET_RS485) std::memcpy(record.data(), &serial, sizeof(serial));
        const int16_t one = 1;
        // The channel field sits at a different offset in each record. Reads and the serial write
        // use 4000, which is past the largest of these records, 2134 bytes, so the value lands in
        // unused space.
        const size_t channelAt = c.command == VEXIO_SET_COMPRESSION ? offsetof(VexioCompressionParam, wChannel)
                                 : c.command == VEXIO_SET_PICTURE ? offsetof(VexioPicParam, wChannel)
                                 : c.command == VEXIO_SET_SHOW_STRING ? offsetof(VexioShowStringParam, wChannel)
                                 : c.command == VEXIO_SET_IMAGE ? offsetof(VexioImageParam, wChannel)
                                                                : 4000;
        std::memcpy(record.data() + channelAt, &one, sizeof(one));
        uint32_t channel = 1;
        // Armed after both logins, so their own SDK calls can't use up the failure.
        ASSERT_EQ(TRSIM_FailNext(c.failing, TR_ERR_TIMEOUT, 1), 0);
        // Picture and image reads expect the same log text, so without clearing, the second could
        // match the line left by the first.
        Log().Clear();
        const uint32_t result = c.write ? api().SetConfigParam(c.dev, c.command, record.data(), 0, nullptr)
                                        : api().GetConfigParam(c.dev, c.command, record.data(), 0, &channel);
        // The caller gets the converted timeout code, while the last error keeps the SDK number.
        EXPECT_EQ(result, VEXIO_ERR_TIMEOUT);
        EXPECT_EQ(ReadLastError().code, TR_ERR_TIMEOUT & 0x7FFFFFFFu);
        EXPECT_GE(Log().Find(c.line), 0);
        // Disarms the failure even if the handler never made the call, so it can't leak into the
        // next case.
        ASSERT_EQ(TRSIM_FailNext(c.failing, 0, 0), 0);
    }
}

TEST_F(PictureConfig, UndersizedBuffersAreRefusedWithoutDeviceTraffic) {
    VexioDevice dev = LoggedIn(kCamera.sim);
    // The sizes are literal numbers and not sizeof, so a change in a record's layout or packing
    // shows up here instead of silently changing what callers must supply.
    struct Case {
        bool write;
        uint32_t command;
        uint32_t needed;
    };
    const Case cases[] = {
        {false, VEXIO_GET_DEV_BASE, 286},         {false, VEXIO_GET_DEV_INFO, 93696},
        {false, VEXIO_GET_COMPRESSION, 100},      {false, VEXIO_GET_PICTURE, 350},
        {false, VEXIO_GET_SHOW_STRING, 2134},     {false, VEXIO_GET_RS485, 88},
        {false, VEXIO_GET_IMAGE, 80},             {false, VEXIO_GET_RESOLUTION_LIST, 22346},
        {true, VEXIO_SET_COMPRESSION, 100},       {true, VEXIO_SET_PICTURE, 350},
        {true, VEXIO_SET_SHOW_STRING, 2134},      {true, VEXIO_SET_RS485, 88},
        {true, VEXIO_SET_IMAGE, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write ? "write " : "read ") + std::to_string(c.command));
        std::vector<uint8_t> buffer(c.needed, 0x5A);
        uint32_t channel = 1;
        const std::map<std::string, int> before = SdkCallCounts();
        Log().Clear();
        // One byte short is the tightest case: an image buffer of 79 against 80 must be refused.
        const uint32_t small = c.needed - 1;
        const uint32_t result = c.write ? api().SetConfigParam(dev, c.command, buffer.data(), small, nullptr)
                                        : api().GetConfigParam(dev, c.command, buffer.data(), small, &channel);
        EXPECT_EQ(result, VEXIO_ERR_INVALID_PARAM);
        EXPECT_EQ(SdkCallCounts(), before);
        // The buffer really has the full size, so a handler that wrote despite the short size
        // would be caught here without memory being overrun.
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.needed, 0x5A));
        // The log line is what proves the reason for refusal. A write record filled with 0x5A also
        // has a meaningless channel, which might earn the same return code.
        const std::string line = "[command=" + std::to_string(c.command) + ",size=" + std::to_string(small) +
                                 ",needed=" + std::to_string(c.needed) + "]";
        const int at = Log().Find(line);
        // This must stop the test on failure, since a result of -1 would turn into a huge index on
        // the next line.
        ASSERT_GE(at, 0);
        EXPECT_EQ(Log().Lines()[static_cast<size_t>(at)].level, 5u);
    }
    // The full size and a size of 0 are taken.
    VexioImageParam image;
    uint32_t channel = 1;
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_IMAGE, &image, sizeof(image), &channel), 0u);
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_IMAGE, &image, 0, &channel), 0u);
}

class LiveColours : public ConfigLibrary {
protected:
    // The media devices are added to the simulator after the base setup. A fatal failure here
    // keeps the test body from running against a missing device.
    void SetUp() override {
        ConfigLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(MediaFleetJson().c_str()), 0);
    }
};

// The handle is created but not logged in, since the live colour calls take their device and
// channel from the open stream. Host values run in tenths of the device's scale, so 7 stands for
// 70.
TEST_F(LiveColours, NeedAnOpenStreamAndWorkOnItsChannel) {
    VexioDevice dev = Create();
    uint32_t b = 0, c = 0, s = 0, h = 0;
    const std::map<std::string, int> before = SdkCallCounts();
    // Without a stream, the read and the write return different codes but leave the same last
    // error, 4021, and neither reaches the SDK.
    EXPECT_EQ(api().GetVideoParam(dev, &b, &c, &s, &h), VEXIO_ERR_INVALID_PARAM);
    EXPECT_EQ(ReadLastError().code, 4021u);
    EXPECT_EQ(api().SetVideoParam(dev, 1, 2, 3, 4), VEXIO_ERR_GENERAL);
    EXPECT_EQ(ReadLastError().code, 4021u);
    EXPECT_EQ(SdkCallCounts(), before);

    // The recorder is handed to the stream as callback context, so it must outlive the stream,
    // which is stopped at the end of the test.
    StreamRecorder recorder;
    StreamRequest request(3);
    ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &recorder), 0u);
    // The device views need a description of the streamed device, so one is built by hand with its
    // address and port. The stream's channel 3 is view 2.
    const SimDevice media{kMediaAddress, kMediaPort, "", 4, 0, 0, 0, 0};
    const ConfigDevice device{media, false};
    auto block = DeviceView<TR_DEV_CHANNEL_CFG>(device, TR_DEV_CHANNELCFG, 2);
    block.byBrightness = 5;
    // 99 / 10 gives 9, so the read truncates; rounding would give 10.
    block.byContrast = 99;
    SetDeviceView(device, TR_DEV_CHANNELCFG, 2, block);
    ASSERT_EQ(api().GetVideoParam(dev, &b, &c, &s, &h), 0u);
    EXPECT_EQ(b, 1u);  // 5 / 10 raised to 1
    EXPECT_EQ(c, 9u);
    EXPECT_EQ(s, 5u);
    // The second value, 0x103, keeps its low byte 3 and is stored as 30. The others are multiplied
    // by 10 as they are.
    ASSERT_EQ(api().SetVideoParam(dev, 7, 0x103, 10, 2), 0u);
    block = DeviceView<TR_DEV_CHANNEL_CFG>(device, TR_DEV_CHANNELCFG, 2);
    EXPECT_EQ(block.byBrightness, 70);
    EXPECT_EQ(block.byContrast, 30);
    EXPECT_EQ(block.bySaturation, 100);
    EXPECT_EQ(block.byHue, 20);
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_EQ(api().GetVideoParam(dev, &b, &c, &s, &h), VEXIO_ERR_TIMEOUT);
    EXPECT_GE(Log().Find("VexioPlugin: GetVideoParam Fail, TR_GetDevConfig Fail"), 0);
    // Stopping must still succeed after the failed colour read, which shows that such a failure
    // leaves the stream open.
    EXPECT_EQ(api().StopStream(dev), 0u);
}

}  // namespace
}  // namespace hosttest

// Alarm-detection parameters through the configuration commands, on both
// device kinds: motion detection and its grid, blocking, video loss, cover
// areas, alarm inputs, exceptions and the PTZ protocol offer, checked
// against the device's own structures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/config_support.h"
#include "vexio/vexio_records.h"

namespace hosttest {
namespace {

// Passes sizeof(T) as the record size, so the type of the pointer decides how many bytes the
// command may fill. The channel counts from 1 and goes by address: channel 2 here is index 1 in
// the device's own structures.
template <typename T>
uint32_t Read(VexioDevice dev, uint32_t command, T* record, uint32_t channel) {
    return api().GetConfigParam(dev, command, record, sizeof(T), &channel);
}

// A write takes no channel argument, which is why nullptr is passed. The record names its channel
// itself, so a test must fill that field or the write goes to channel 0.
template <typename T>
uint32_t Write(VexioDevice dev, uint32_t command, T* record) {
    return api().SetConfigParam(dev, command, record, sizeof(T), nullptr);
}

// Looks at section 0 of each day and ignores the later ones, so a test can check those separately.
// A section reads as enable flag, begin hour, minute, second, then end hour, minute, second. The
// array reference keeps both dimensions, so a week of another shape does not compile.
bool AllDayFirstSections(const TR_TSECT (&week)[TR_N_WEEKS][TR_N_REC_TSECT]) {
    for (const auto& day : week) {
        if (!SameSection(day[0], {1, 0, 0, 0, 24, 0, 0})) return false;
    }
    return true;
}

// The bool parameter picks the device kind, true for structured, and each TEST_P below runs once
// per kind. Expectations are therefore shared by both kinds unless a test asks
// Device().structured.
class AlarmParams : public KindFixture, public ::testing::WithParamInterface<bool> {
protected:
    const KindDevice& Device() const { return GetParam() ? kStructuredDevice : kBinaryDevice; }
};

// Host channel 2 is device index 1 throughout this test. The sensitivity has an offset of one
// between the two sides: the device's 3 reads as 2, and a written 4 is stored as 5.
TEST_P(AlarmParams, MotionSwitchAndSensitivity) {
    VexioDevice dev = Open(Device());
    VexioMotionParam record{};
    ASSERT_EQ(Read(dev, VEXIO_GET_MOTION, &record, 2), 0u);
    EXPECT_EQ(record.wEnable, 1u);
    EXPECT_EQ(record.wSensitivity, 2u);  // the device's 3, counted from 0

    // 255 switches detection off and keeps the sensitivity; the week and
    // handling bit are armed all the same.
    TR_DEV_MOTION_CFG before = DeviceStructure<TR_DEV_MOTION_CFG>(Device(), TR_DEV_MOTIONALARM_CFG, 1);
    // Starts with a foreign handling bit, so the later 0x11 proves that the write adds bit 0 to
    // the mask (0x10 | 0x01) and does not replace it.
    before.dwActionMask = 0x10;
    // A disabled 9 to 10 section sits in the first slot, which the write must turn into an enabled
    // all-day one.
    before.stSect[3][0] = TR_TSECT{0, 9, 0, 0, 10, 0, 0};
    // The second slot of the same day must survive, which shows that arming the week touches the
    // first section and leaves this one.
    before.stSect[3][1] = TR_TSECT{1, 11, 0, 0, 12, 0, 0};
    PutDeviceStructure(Device(), TR_DEV_MOTIONALARM_CFG, 1, before);
    // The fields are enable, sensitivity and channel. Enable is 1 here, yet detection ends up off,
    // so the sensitivity of 255 decides the switch.
    VexioMotionParam off{1, 255, 2, {}};
    ASSERT_EQ(Write(dev, VEXIO_SET_MOTION, &off), 0u);
    TR_DEV_MOTION_CFG device = DeviceStructure<TR_DEV_MOTION_CFG>(Device(), TR_DEV_MOTIONALARM_CFG, 1);
    EXPECT_EQ(device.byMotionEn, 0);
    EXPECT_EQ(device.wSenseLevel, 3);
    EXPECT_EQ(device.dwActionMask, 0x11u);
    EXPECT_TRUE(AllDayFirstSections(device.stSect));
    EXPECT_TRUE(SameSection(device.stSect[3][1], {1, 11, 0, 0, 12, 0, 0}));
    // Reading back gives 255 while the device still holds level 3, because the record reports a
    // disabled detector through that value and not through the stored level.
    ASSERT_EQ(Read(dev, VEXIO_GET_MOTION, &record, 2), 0u);
    EXPECT_EQ(record.wEnable, 0u);
    EXPECT_EQ(record.wSensitivity, 255u);

    VexioMotionParam on{1, 0x104, 2, {}};  // the low byte: 4
    ASSERT_EQ(Write(dev, VEXIO_SET_MOTION, &on), 0u);
    device = DeviceStructure<TR_DEV_MOTION_CFG>(Device(), TR_DEV_MOTIONALARM_CFG, 1);
    EXPECT_EQ(device.byMotionEn, 1);
    EXPECT_EQ(device.wSenseLevel, 5);
    if (Device().structured) {
        // The same switch in the structured document.
        std::vector<char> text(32768);
        // The structured device is asked by document name and zero-based channel, so 1 is again
        // host channel 2. This shows that a write made through the binary structure also reaches
        // the document.
        ASSERT_EQ(TRSIM_GetNewDevConfig(Device().address, Device().port, "MotionDetect", 1, text.data(), 32768), 0);
        std::unique_ptr<TR_CFG_MOTION_DETECT> motion(new TR_CFG_MOTION_DETECT());
        ASSERT_EQ(TR_ParseData("MotionDetect", text.data(), motion.get(), sizeof(*motion), nullptr), 1);
        EXPECT_EQ(motion->bEnable, 1);
        EXPECT_TRUE(SameSection(motion->stuTimeSection[0][0], {1, 0, 0, 0, 24, 0, 0}));
    }
}

// The device grid may be larger than the host record. A read cuts it to 18 rows by 22 columns,
// while a write keeps the device's own dimensions and replaces its cells.
TEST_P(AlarmParams, MotionGridIsLimitedToEighteenByTwentyTwo) {
    VexioDevice dev = Open(Device());
    TR_DEV_MOTION_CFG device = DeviceStructure<TR_DEV_MOTION_CFG>(Device(), TR_DEV_MOTIONALARM_CFG, 0);
    // 22 by 30 exceeds the record in both directions, so the row limit and the column limit are
    // each put to the test.
    device.wMotionRow = 22;
    device.wMotionCol = 30;
    std::memset(device.byDetected, 0, sizeof(device.byDetected));
    device.byDetected[0][0] = 1;
    device.byDetected[0][21] = 1;
    device.byDetected[0][22] = 1;   // beyond the record's columns
    device.byDetected[17][5] = 1;
    device.byDetected[18][5] = 1;   // beyond the record's rows
    device.byDetected[3][3] = 2;    // only 1 detects
    PutDeviceStructure(Device(), TR_DEV_MOTIONALARM_CFG, 0, device);
    VexioMotionAreaParam grid;
    // A fill of 0x5A makes a field that the read leaves alone visible. The reserved fields checked
    // below must come back as 0, so the read has to clear them.
    std::memset(&grid, 0x5A, sizeof(grid));
    ASSERT_EQ(Read(dev, VEXIO_GET_MOTION_AREA, &grid, 1), 0u);
    EXPECT_EQ(grid.wRows, 18u);
    EXPECT_EQ(grid.wCols, 22u);
    EXPECT_EQ(grid.wReserved[0], 0u);
    // Column c becomes bit c of its row's word: cells 0 and 21 give bits 0 and 21, while the cell
    // in column 22 leaves no bit behind.
    EXPECT_EQ(grid.dwRowBits[0], (1u << 0) | (1u << 21));
    EXPECT_EQ(grid.dwRowBits[3], 0u);
    EXPECT_EQ(grid.dwRowBits[17], 1u << 5);
    EXPECT_EQ(grid.byReserved[0], 0);

    // The write record holds a whole value per cell, unlike the read record with its one bit per
    // cell. The new record is zeroed, so cells not set here are sent as off.
    std::unique_ptr<VexioMotionAreaSet> set(new VexioMotionAreaSet());
    set->wChannel = 1;
    set->dwCells[0][1] = 1;
    set->dwCells[17][21] = 0x101;  // the low byte
    set->dwCells[18][0] = 1;       // outside rows 0 to 17
    set->dwCells[2][22] = 1;       // outside columns 0 to 21
    ASSERT_EQ(api().SetConfigParam(dev, VEXIO_SET_MOTION_AREA, set.get(), sizeof(*set), nullptr), 0u);
    device = DeviceStructure<TR_DEV_MOTION_CFG>(Device(), TR_DEV_MOTIONALARM_CFG, 0);
    // The record carries no dimensions that the device should adopt: 22 by 30 stays even though 18
    // by 22 cells were written.
    EXPECT_EQ(device.wMotionRow, 22);
    EXPECT_EQ(device.wMotionCol, 30);
    // Counts over the whole device array, not just the record's part. Two of the four cells set
    // above are in range, and a total of 2 also proves that the old cells were cleared, including
    // those at [0][22] and [18][5].
    int set_cells = 0;
    for (const auto& row : device.byDetected) {
        for (uint8_t cell : row) set_cells += cell != 0 ? 1 : 0;
    }
    EXPECT_EQ(set_cells, 2);
    EXPECT_EQ(device.byDetected[0][1], 1);
    EXPECT_EQ(device.byDetected[17][21], 1);
}

// Both detectors share one device structure but differ in their switch: blocking is turned on and
// off by its level, video loss by an enable field.
TEST_P(AlarmParams, BlockingAndVideoLoss) {
    VexioDevice dev = Open(Device());
    VexioHideAlarmParam blind{};
    ASSERT_EQ(Read(dev, VEXIO_GET_HIDE_ALARM, &blind, 3), 0u);
    EXPECT_EQ(blind.wLevel, 0u);  // off on a new device
    // Level 5 for channel 3, which is device index 2. The device stores the 5 as given, and the
    // limit of 3 applies when the level is read back.
    VexioHideAlarmParam on{5, 3, {}};
    ASSERT_EQ(Write(dev, VEXIO_SET_HIDE_ALARM, &on), 0u);
    TR_DEV_DETECTOR_CFG device = DeviceStructure<TR_DEV_DETECTOR_CFG>(Device(), TR_DEV_BLINDALARM_CFG, 2);
    EXPECT_EQ(device.byEnable, 1);
    EXPECT_EQ(device.byLevel, 5);
    EXPECT_EQ(device.dwActionMask & 1u, 1u);
    EXPECT_TRUE(AllDayFirstSections(device.stSect));
    ASSERT_EQ(Read(dev, VEXIO_GET_HIDE_ALARM, &blind, 3), 0u);
    EXPECT_EQ(blind.wLevel, 3u);  // at most 3
    // Level 0 clears the switch and leaves the stored level at 5, so the two device fields have to
    // be checked separately.
    VexioHideAlarmParam off{0, 3, {}};
    ASSERT_EQ(Write(dev, VEXIO_SET_HIDE_ALARM, &off), 0u);
    EXPECT_EQ(DeviceStructure<TR_DEV_DETECTOR_CFG>(Device(), TR_DEV_BLINDALARM_CFG, 2).byEnable, 0);
    EXPECT_EQ(DeviceStructure<TR_DEV_DETECTOR_CFG>(Device(), TR_DEV_BLINDALARM_CFG, 2).byLevel, 5);

    VexioVideoLostParam loss{};
    ASSERT_EQ(Read(dev, VEXIO_GET_VIDEO_LOST, &loss, 1), 0u);
    EXPECT_EQ(loss.wEnable, 1u);
    VexioVideoLostParam lossOff{0, 1, {}};
    ASSERT_EQ(Write(dev, VEXIO_SET_VIDEO_LOST, &lossOff), 0u);
    ASSERT_EQ(Read(dev, VEXIO_GET_VIDEO_LOST, &loss, 1), 0u);
    EXPECT_EQ(loss.wEnable, 0u);
    // Off only clears the switch: the schedule stays.
    EXPECT_TRUE(AllDayFirstSections(DeviceStructure<TR_DEV_DETECTOR_CFG>(Device(), TR_DEV_VIDEOLOSTALARM_CFG, 0).stSect));
    // 0x201 has bits set above the low byte, and the device's switch must still end up as exactly
    // 1.
    VexioVideoLostParam lossOn{0x201, 1, {}};
    ASSERT_EQ(Write(dev, VEXIO_SET_VIDEO_LOST, &lossOn), 0u);
    EXPECT_EQ(DeviceStructure<TR_DEV_DETECTOR_CFG>(Device(), TR_DEV_VIDEOLOSTALARM_CFG, 0).byEnable, 1);
}

// Areas are written in 352 by 288 picture units and stored in the device's 8192 space. The factors
// 23 and 28 are 8192 / 352 and 8192 / 288 cut to whole numbers, so a round trip loses a little.
TEST_P(AlarmParams, CoverAreasBetweenThePictureSpaces) {
    VexioDevice dev = Open(Device());
    VexioHideParam hide{};
    ASSERT_EQ(Read(dev, VEXIO_GET_HIDE, &hide, 1), 0u);
    EXPECT_EQ(hide.wHide, 0u);
    VexioHideAreaParam areas{};
    areas.wAreaCount = 8;  // at most six are taken
    for (int i = 0; i < VEXIO_MAX_COVER_AREAS; ++i) {
        // Each area has a different left edge, 100 + i, so a mixed-up order would show.
        areas.stArea[i] = VexioCoverArea{int16_t(100 + i), 50, 200, 280, {}};
    }
    areas.wChannel = 1;
    ASSERT_EQ(Write(dev, VEXIO_SET_HIDE_AREA, &areas), 0u);
    const auto cover = DeviceStructure<TR_DEV_VIDEO_COVER_CFG>(Device(), TR_DEV_VIDEO_COVER, 0);
    // Left 100 becomes 100 x 23 = 2300, top 50 becomes 50 x 28 = 1400, and bottom 280 becomes
    // 7840.
    EXPECT_EQ(cover.stCoverBlock[0].rcBlock.left, 100 * 23);
    EXPECT_EQ(cover.stCoverBlock[0].rcBlock.top, 50 * 28);
    EXPECT_EQ(cover.stCoverBlock[5].rcBlock.bottom, 280 * 28);
    EXPECT_EQ(cover.stCoverBlock[0].byEncode, 1);
    EXPECT_EQ(cover.stCoverBlock[0].byPreview, 1);
    // The seventh device block stays at 0 although the record asked for eight areas.
    EXPECT_EQ(cover.stCoverBlock[6].rcBlock.left, 0);
    // Nothing wrote the hide switch itself. Storing the areas is enough for this read to change
    // from 0 to 1.
    ASSERT_EQ(Read(dev, VEXIO_GET_HIDE, &hide, 1), 0u);
    EXPECT_EQ(hide.wHide, 1u);
    VexioHideAreaParam back{};
    ASSERT_EQ(Read(dev, VEXIO_GET_HIDE_AREA, &back, 1), 0u);
    EXPECT_EQ(back.wAreaCount, 6);
    // 2300 x 352 / 8192 is 98.8, and the fraction is dropped. The right edge goes the same way:
    // 200 x 23 = 4600, which gives 197.6 and reads as 197.
    EXPECT_EQ(back.stArea[0].wLeft, 98);   // 100 x 23 x 352 / 8192
    EXPECT_EQ(back.stArea[0].wTop, 49);    // 50 x 28 x 288 / 8192
    EXPECT_EQ(back.stArea[0].wRight, 197);
    EXPECT_EQ(back.wWidth, 352u);
    EXPECT_EQ(back.wHeight, 288u);
}

// The record read first is changed and written back, so fields not touched here return with the
// values the device gave. Channel 2 is entry 1 on the device, which also explains the name ending
// in 1.
TEST_P(AlarmParams, AlarmInputRoundTrip) {
    VexioDevice dev = Open(Device());
    std::unique_ptr<VexioAlarmInParam> input(new VexioAlarmInParam());
    ASSERT_EQ(Read(dev, VEXIO_GET_ALARM_IN, input.get(), 2), 0u);
    EXPECT_STREQ(input->szName, "Alarmin_1");
    // The contact type is inverted between the two sides: device 0 reads as 1 here, and the 0
    // written below is stored as 1.
    EXPECT_EQ(input->wContactType, 1u);  // device type 0
    EXPECT_EQ(input->wEnable, 1u);
    EXPECT_EQ(input->wHandleBit0, 1u);
    EXPECT_EQ(input->wAlarmOutNum, 2u);
    EXPECT_EQ(input->wVideoInNum, kKindChannels);
    EXPECT_STREQ(input->stDay[0].szDay, "MON");
    EXPECT_STREQ(input->stDay[6].szDay, "SUN");
    EXPECT_EQ(input->stDay[0].wSegmentCount, 6);
    EXPECT_EQ(input->stDay[0].stSegment[0].wEndHour, 24u);

    input->wChannel = 2;
    input->wContactType = 0;  // normally closed: device type 1
    input->wEnable = 0;
    input->wHandleBit0 = 0;   // never clears
    input->wHandleBit8 = 1;
    // This count limits how many PTZ links are taken. With 2, links 0 and 1 are written and link 2
    // must stay as it was.
    input->wVideoInNum = 2;
    // 0x102 is cut to its low byte, so the device receives type 2.
    input->stPtzLink[0].wSetType = 0x102;
    input->stPtzLink[0].wSetValue = 7;
    input->stPtzLink[2].wSetType = 9;  // beyond the count given
    // A count of 9 is held to the six sections of a day. Segment s runs from s:15 to s+1:45, so
    // the last one, s = 5, ends at 6:45.
    input->stDay[2].wSegmentCount = 9;
    for (int s = 0; s < 6; ++s) input->stDay[2].stSegment[s] = VexioAlarmSegment{uint16_t(s), 15, uint16_t(s + 1), 45, {}};
    input->stDay[3].wSegmentCount = 0;
    input->stDay[3].stSegment[0].wBeginHour = 5;  // a day without a count is not written
    ASSERT_EQ(Write(dev, VEXIO_SET_ALARM_IN, input.get()), 0u);
    auto alarms = DeviceAlarms(Device());
    const TR_ALARM_ENTRY& entry = alarms->stAlarmIn[1];
    EXPECT_EQ(entry.byAlarmType, 1);
    EXPECT_EQ(entry.byAlarmEn, 0);
    // Bit 0 was written as 0 and remains set, and bit 8 is added, which makes 0x101.
    EXPECT_EQ(entry.dwActionMask, 1u | (1u << 8));
    EXPECT_EQ(entry.stPtzLink[0].iType, 2);
    EXPECT_EQ(entry.stPtzLink[0].iValue, 7);
    EXPECT_EQ(entry.stPtzLink[2].iType, 0);
    // Hours and minutes come from the record. The enable flag is the device's own, 0 for this
    // section and 1 for section 0, because the write leaves it alone.
    EXPECT_TRUE(SameSection(entry.stSect[2][5], {0, 5, 15, 0, 6, 45, 0}));
    EXPECT_TRUE(SameSection(entry.stSect[2][0], {1, 0, 15, 0, 1, 45, 0}));  // enable and seconds kept
    EXPECT_TRUE(SameSection(entry.stSect[3][0], {1, 0, 0, 0, 24, 0, 0}));
    EXPECT_EQ(alarms->stAlarmIn[0].dwActionMask, 1u);  // other inputs as they were
}

// Channel 17 is index 16, the first one past the table. Both directions must refuse it with the
// same code, and the unchanged call count proves that no device write was tried.
TEST_P(AlarmParams, AlarmInputOutsideSixteenWritesNothing) {
    VexioDevice dev = Open(Device());
    std::unique_ptr<VexioAlarmInParam> input(new VexioAlarmInParam());
    input->wChannel = 17;
    const int writes = TRSIM_CallCount("TR_SetDevConfig");
    Log().Clear();
    EXPECT_EQ(Write(dev, VEXIO_SET_ALARM_IN, input.get()), 0x8190005Cu);
    EXPECT_GE(Log().Find("iChannelNo >= TR_MAX_ALARM_IN_NUM"), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig"), writes);
    EXPECT_EQ(Read(dev, VEXIO_GET_ALARM_IN, input.get(), 17), 0x8190005Cu);
}

// Exception handling uses the action mask of the first alarm entry. The mask is planted through
// the device's structure, so the read has known bits to report.
TEST_P(AlarmParams, ExceptionHandlingBitsOnlyEverSet) {
    VexioDevice dev = Open(Device());
    auto alarms = DeviceAlarms(Device());
    alarms->stAlarmIn[0].dwActionMask = (1u << 7) | 1u;
    PutDeviceAlarms(Device(), *alarms);
    VexioExceptionParam record{};
    ASSERT_EQ(Read(dev, VEXIO_GET_EXCEPTION, &record, 0), 0u);
    EXPECT_EQ(record.wHandleBit0, 1u);
    EXPECT_EQ(record.wHandleBit7, 1u);
    EXPECT_EQ(record.wHandleBit3, 0u);
    EXPECT_EQ(record.wAlarmOutNum, 2u);
    record.wHandleBit0 = 0;
    record.wHandleBit7 = 0;  // read only
    record.wHandleBit3 = 1;
    ASSERT_EQ(Write(dev, VEXIO_SET_EXCEPTION, &record), 0u);
    // Bits 7 and 0 remain although the record held 0 for them, and bit 3 is added: 128 + 8 + 1 =
    // 137.
    EXPECT_EQ(DeviceAlarms(Device())->stAlarmIn[0].dwActionMask, (1u << 7) | (1u << 3) | 1u);
}

TEST_P(AlarmParams, PtzProtocolOffer) {
    VexioDevice dev = Open(Device());
    std::unique_ptr<VexioPTZProtocolInfo> info(new VexioPTZProtocolInfo());
    ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_PTZ_PROTOCOL, info.get(), sizeof(*info), nullptr), 0u);
    EXPECT_EQ(info->dwCount, 1u);
    EXPECT_EQ(info->nProtocolAttr, 1);
    EXPECT_STREQ(info->szName, "1");
    // Arms a single failure, which the next read consumes. The earlier successful read shows that
    // the request itself is valid, so the error comes from the device call.
    ASSERT_EQ(TRSIM_FailNext("TR_GetPtzOptAttr", TR_ERR_TIMEOUT, 1), 0);
    Log().Clear();
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_PTZ_PROTOCOL, info.get(), sizeof(*info), nullptr), 0x81900044u);
    EXPECT_GE(Log().Find("VexioPlugin: TR_GetPtzOptAttr fail!"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, AlarmParams, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             // The text becomes part of each test's name, so a failure shows the
                             // device kind and not a bare index.
                             return p.param ? std::string("Structured") : std::string("Binary");
                         });

class AlarmParamFailures : public KindFixture {};

// Every handler records and converts a failed device call and names it.
TEST_F(AlarmParamFailures, FailedDeviceCallsAreConvertedAndLogged) {
    VexioDevice dev = Open(kBinaryDevice);
    // One buffer serves each command in the table, so it must be at least as large as any record
    // used. It takes the size of the motion area record.
    std::vector<uint8_t> buffer(sizeof(VexioMotionAreaSet), 0);
    std::memcpy(buffer.data() + offsetof(VexioMotionAreaSet, wChannel), "\x01\x00", 2);
    struct Case {
        bool write;
        uint32_t command;
        const char* operation;
        const char* line;
    };
    // The operation column names the device call that is made to fail. A motion area write is
    // tested at the read it makes first, the other writes at their final set call.
    const Case cases[] = {
        {false, VEXIO_GET_MOTION, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_MOTIONALARM_CFG fail!"},
        {false, VEXIO_GET_MOTION_AREA, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_MOTIONALARM_CFG fail!"},
        {false, VEXIO_GET_HIDE_ALARM, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_BLINDALARM_CFG fail!"},
        {false, VEXIO_GET_VIDEO_LOST, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_VIDEOLOSTALARM_CFG fail!"},
        {false, VEXIO_GET_HIDE, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_VIDEO_COVER fail!"},
        {false, VEXIO_GET_HIDE_AREA, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_VIDEO_COVER fail!"},
        {false, VEXIO_GET_ALARM_IN, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_ALARMCFG fail!"},
        {false, VEXIO_GET_EXCEPTION, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_ALARMCFG fail!"},
        {true, VEXIO_SET_MOTION, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_MOTIONALARM_CFG fail!"},
        {true, VEXIO_SET_MOTION_AREA, "TR_GetDevConfig", "TR_GetDevConfig TR_DEV_MOTIONALARM_CFG fail!"},
        {true, VEXIO_SET_HIDE_ALARM, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_BLINDALARM_CFG fail!"},
        {true, VEXIO_SET_VIDEO_LOST, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_VIDEOLOSTALARM_CFG fail!"},
        {true, VEXIO_SET_HIDE_AREA, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_VIDEO_COVER fail!"},
        {true, VEXIO_SET_EXCEPTION, "TR_SetDevConfig", "TR_SetDevConfig TR_DEV_ALARMCFG fail!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Records that name channel 1 where a write needs one.
        std::vector<uint8_t> record = buffer;
        // The channel field sits at a different byte offset per record: 4 for motion, 482 for
        // cover areas, and 2 for the rest. Changing a record's layout means changing these
        // numbers.
        const size_t channelAt = c.command == VEXIO_SET_MOTION ? 4 : c.command == VEXIO_SET_HIDE_AREA ? 482 : 2;
        // The motion area write is left out because the shared buffer already carries its channel.
        // The two bytes are the value 1 in little-endian order.
        if (c.write && c.command != VEXIO_SET_MOTION_AREA) std::memcpy(record.data() + channelAt, "\x01\x00", 2);
        uint32_t channel = 1;
        ASSERT_EQ(TRSIM_FailNext(c.operation, TR_ERR_TIMEOUT, 1), 0);
        Log().Clear();
        // A size of 0 gets past the size check, while the 100 bytes given below are refused. The
        // handler then relies on the buffer being large enough.
        const uint32_t result = c.write ? api().SetConfigParam(dev, c.command, record.data(), 0, nullptr)
                                        : api().GetConfigParam(dev, c.command, record.data(), 0, &channel);
        EXPECT_EQ(result, 0x81900044u);
        // The stored code and the one in the log line both drop the top bit of the device's error
        // number, while the return value is the converted code.
        EXPECT_EQ(ReadLastError().code, TR_ERR_TIMEOUT & 0x7FFFFFFFu);
        EXPECT_GE(Log().Find(std::string("[trnetsdk.errorcode=") + std::to_string(TR_ERR_TIMEOUT & 0x7FFFFFFFu) +
                             "]VexioPlugin: " + c.line),
                  0);
    }
    // A buffer smaller than the record is refused before the device is asked.
    const int traffic = ConfigTraffic();
    uint32_t channel = 1;
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_ALARM_IN, buffer.data(), 100, &channel), 0x81900017u);
    EXPECT_EQ(api().SetConfigParam(dev, VEXIO_SET_MOTION_AREA, buffer.data(), 24581, nullptr), 0x81900017u);
    // Unchanged traffic shows that the size check comes before any configuration call.
    EXPECT_EQ(ConfigTraffic(), traffic);
}

}  // namespace
}  // namespace hosttest

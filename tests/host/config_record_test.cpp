// Record schedules through the host door on both device kinds: half-hour
// cells and segments, the week conversion, the kinds, the write types, and
// the device's own record configuration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/config_support.h"
#include "vexio/vexio_records.h"

namespace hosttest {
namespace {

VexioStreamRequest Target(const KindDevice& d, int channel) {
    VexioStreamRequest request;
    std::memset(&request, 0, sizeof(request));
    request.pszDevAddr = d.address;
    request.wDevPort = static_cast<uint16_t>(d.port);
    request.nChannel = channel;
    return request;
}

TR_DEV_RECORD_CFG DeviceRecord(const KindDevice& d, int sdkChannel) {
    return DeviceStructure<TR_DEV_RECORD_CFG>(d, TR_DEV_RECORDCFG, sdkChannel);
}

void PutWeek(const KindDevice& d, int sdkChannel, const std::vector<std::pair<int, TR_TSECT>>& sections) {
    TR_DEV_RECORD_CFG record = DeviceRecord(d, sdkChannel);
    std::memset(record.stSect, 0, sizeof(record.stSect));
    int used[TR_N_WEEKS] = {};
    for (const auto& s : sections) record.stSect[s.first][used[s.first]++] = s.second;
    PutDeviceStructure(d, TR_DEV_RECORDCFG, sdkChannel, record);
}

std::string Cells(const VexioRecordConfig& record, int hostDay) {
    return std::string(record.szCells[hostDay], VEXIO_RECORD_CELLS);
}

class RecordConfig : public KindFixture, public ::testing::WithParamInterface<bool> {
protected:
    const KindDevice& Device() const { return GetParam() ? kStructuredDevice : kBinaryDevice; }
};

TEST_P(RecordConfig, CellsReadFromTheDeviceWeek) {
    VexioDevice dev = Open(Device());
    // SDK day 1 is Monday (host day 0), day 0 Sunday (host day 6).
    PutWeek(Device(), 1,
            {{1, {1, 8, 0, 0, 12, 0, 0}},    // motion: cells 16-23
             {1, {2, 12, 0, 0, 12, 15, 0}},  // alarm: an end inside a cell covers it
             {1, {4, 0, 0, 0, 0, 0, 0}},     // ends at midnight: nothing
             {0, {8, 23, 0, 0, 24, 0, 0}},   // motion and alarm, Sunday evening
             {3, {16, 1, 0, 0, 2, 0, 0}},    // a mask of no kind marks "0"
             {4, {4, 10, 0, 0, 9, 0, 0}},    // ends before it begins: nothing
             {5, {4, 20, 0, 0, 30, 0, 0}}}); // past midnight: up to the last cell
    VexioRecordConfig record;
    std::memset(&record, 0x5A, sizeof(record));
    VexioStreamRequest target = Target(Device(), 2);
    ASSERT_EQ(api().GetRecordConfig(dev, &target, &record), 0u);
    EXPECT_EQ(record.iRecord, 1);
    EXPECT_EQ(record.dwValid, 1u);
    EXPECT_EQ(record.stDay[3].dwFirst, 0u);
    EXPECT_EQ(record.dwStreamType, 0x5A5A5A5Au);  // a read leaves it
    EXPECT_EQ(record.byReserved2[0], 0x5A);
    const std::string none(VEXIO_RECORD_CELLS, '\0');
    EXPECT_EQ(Cells(record, 0), std::string(16, '\0') + std::string(8, '2') + "4" + std::string(23, '\0'));
    EXPECT_EQ(Cells(record, 6), std::string(46, '\0') + "55");
    EXPECT_EQ(Cells(record, 2), std::string(2, '\0') + "00" + std::string(44, '\0'));
    EXPECT_EQ(Cells(record, 3), none);
    EXPECT_EQ(Cells(record, 4), std::string(40, '\0') + std::string(8, '1'));
    EXPECT_EQ(Cells(record, 1), none);
}

TEST_P(RecordConfig, HigherKindKeepsTheEdgeCellItShares) {
    VexioDevice dev = Open(Device());
    PutWeek(Device(), 1, {{2, {8, 8, 0, 0, 9, 0, 0}}, {2, {4, 8, 30, 0, 10, 0, 0}}});
    VexioRecordConfig record{};
    VexioStreamRequest target = Target(Device(), 2);
    ASSERT_EQ(api().GetRecordConfig(dev, &target, &record), 0u);
    // '5' at 16 and 17 first; the regular section over 17-19 keeps '5' in its
    // start cell.
    EXPECT_EQ(Cells(record, 1).substr(16, 4), "5511");
}

TEST_P(RecordConfig, CellsWrittenAsSectionsOfTheMappedDay) {
    VexioDevice dev = Open(Device());
    VexioRecordConfig record{};
    record.iRecord = 1;
    record.dwStreamType = 1;
    std::memset(record.szCells, '0', sizeof(record.szCells));
    std::memset(record.szCells[0], '2', VEXIO_RECORD_CELLS);  // Monday all day, motion
    std::memcpy(record.szCells[1], "224", 3);                 // Tuesday
    for (int i = 0; i < 7; ++i) record.szCells[2][i * 2] = '1';  // Wednesday: seven runs
    record.szCells[6][47] = 'x';                                  // Sunday: any other cell is regular
    VexioStreamRequest target = Target(Device(), 2);
    const TR_DEV_RECORD_CFG otherBefore = DeviceRecord(Device(), 0);
    ASSERT_EQ(api().SetRecordConfig(dev, &target, &record), 0u);
    const TR_DEV_RECORD_CFG after = DeviceRecord(Device(), 1);
    EXPECT_TRUE(SameSection(after.stSect[1][0], {1, 0, 0, 0, 24, 0, 0}));
    EXPECT_TRUE(SameSection(after.stSect[2][0], {1, 0, 0, 0, 1, 0, 0}));
    EXPECT_TRUE(SameSection(after.stSect[2][1], {2, 1, 0, 0, 1, 30, 0}));
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(SameSection(after.stSect[3][i], {4, i, 0, 0, i, 30, 0})) << i;
    EXPECT_TRUE(SameSection(after.stSect[0][0], {4, 23, 30, 0, 24, 0, 0}));
    EXPECT_EQ(after.stSect[4][0].iEnable, 0);
    EXPECT_EQ(after.byRecordType, 1);
    // Other channels are written back as they were.
    const TR_DEV_RECORD_CFG otherAfter = DeviceRecord(Device(), 0);
    EXPECT_EQ(std::memcmp(&otherBefore, &otherAfter, sizeof(otherBefore)), 0);
    // The cells read back as written (empty cells as zero bytes).
    VexioRecordConfig back{};
    ASSERT_EQ(api().GetRecordConfig(dev, &target, &back), 0u);
    EXPECT_EQ(Cells(back, 0), std::string(48, '2'));
    EXPECT_EQ(Cells(back, 1), std::string("224") + std::string(45, '\0'));
    // A write of the read answer keeps the schedule: zero bytes are no recording.
    ASSERT_EQ(api().SetRecordConfig(dev, &target, &back), 0u);
    EXPECT_EQ(DeviceRecord(Device(), 1).stSect[5][0].iEnable, 0);
    // Recording switched off clears the channel's week.
    record.iRecord = 0;
    ASSERT_EQ(api().SetRecordConfig(dev, &target, &record), 0u);
    const TR_DEV_RECORD_CFG cleared = DeviceRecord(Device(), 1);
    for (int day = 0; day < TR_N_WEEKS; ++day) EXPECT_EQ(cleared.stSect[day][0].iEnable, 0) << day;
}

TEST_P(RecordConfig, SegmentsRoundTripWithTheirKinds) {
    VexioDevice dev = Open(Device());
    VexioRecordConfigEx record{};
    record.iRecord = 1;
    record.dwStreamType = 2;
    record.stSegment[0][0] = VexioRecordSegment{8, 0, 12, 0, 2, {}};   // Monday, motion
    record.stSegment[0][3] = VexioRecordSegment{13, 15, 17, 45, 4, {}};
    record.stSegment[6][0] = VexioRecordSegment{0, 0, 24, 0, 1, {}};   // Sunday, regular
    for (int j = 0; j < 8; ++j) record.stSegment[4][j] = VexioRecordSegment{uint8_t(j), 0, uint8_t(j), 30, 5, {}};
    VexioStreamRequest target = Target(Device(), 3);
    ASSERT_EQ(api().SetRecordConfigEx(dev, &record, &target, VEXIO_RECORD_WRITE), 0u);
    const TR_DEV_RECORD_CFG device = DeviceRecord(Device(), 2);
    EXPECT_TRUE(SameSection(device.stSect[1][0], {1, 8, 0, 0, 12, 0, 0}));
    EXPECT_TRUE(SameSection(device.stSect[1][1], {2, 13, 15, 0, 17, 45, 0}));
    EXPECT_TRUE(SameSection(device.stSect[0][0], {4, 0, 0, 0, 24, 0, 0}));
    EXPECT_TRUE(SameSection(device.stSect[5][5], {8, 5, 0, 0, 5, 30, 0}));
    EXPECT_EQ(device.byRecordType, 2);

    VexioRecordConfigEx back;
    std::memset(&back, 0x5A, sizeof(back));
    ASSERT_EQ(api().GetRecordConfigEx(dev, &target, &back, nullptr), 0u);
    EXPECT_EQ(back.iRecord, 1);
    EXPECT_EQ(back.dwValid, 1u);
    EXPECT_EQ(back.dwStreamType, 2u);
    EXPECT_EQ(back.stDay[0].dwFirst, 0u);
    EXPECT_EQ(back.stSegment[0][0].dwKind, 2u);
    EXPECT_EQ(back.stSegment[0][1].byBeginHour, 13);
    EXPECT_EQ(back.stSegment[0][1].byEndMinute, 45);
    EXPECT_EQ(back.stSegment[0][1].dwKind, 4u);
    EXPECT_EQ(back.stSegment[0][2].dwKind, 0u);
    EXPECT_EQ(back.stSegment[6][0].byEndHour, 24);
    EXPECT_EQ(back.stSegment[4][5].dwKind, 5u);
    EXPECT_EQ(back.stSegment[4][6].dwKind, 0u);  // six sections a day
    EXPECT_EQ(back.stSegment[4][7].byBeginHour, 0);

    // Type 2 clears, and says so in the caller's record.
    ASSERT_EQ(api().SetRecordConfigEx(dev, &record, &target, VEXIO_RECORD_CLEAR), 0u);
    EXPECT_EQ(record.iRecord, 0);
    EXPECT_EQ(DeviceRecord(Device(), 2).stSect[1][0].iEnable, 0);
}

TEST_P(RecordConfig, RefusedArgumentsSendNothing) {
    VexioDevice dev = Open(Device());
    VexioRecordConfigEx record{};
    record.iRecord = 1;
    VexioStreamRequest target = Target(Device(), 1);
    const int traffic = ConfigTraffic();
    Log().Clear();
    EXPECT_EQ(api().SetRecordConfigEx(dev, &record, &target, 1), 0x81900015u);
    EXPECT_GE(Log().Find("[type=1]not support commond type"), 0);
    EXPECT_EQ(api().SetRecordConfigEx(dev, &record, nullptr, VEXIO_RECORD_WRITE), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, 4012u);
    VexioRecordConfig cells{};
    EXPECT_EQ(api().GetRecordConfig(dev, nullptr, &cells), 0x8190005Cu);
    EXPECT_EQ(api().SetRecordConfig(dev, &target, nullptr), 0x8190005Cu);
    EXPECT_EQ(api().GetRecordConfigEx(dev, &target, nullptr, nullptr), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, 4012u);
    EXPECT_EQ(ConfigTraffic(), traffic);
    // A device failure is converted; the last error holds the SDK number.
    ASSERT_EQ(TRSIM_FailNext(GetParam() ? "TR_GetNewDevConfig" : "TR_GetDevConfig", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_EQ(api().GetRecordConfig(dev, &target, &cells), 0x81900044u);
    EXPECT_EQ(ReadLastError().code, TR_ERR_TIMEOUT & 0x7FFFFFFFu);
    ASSERT_EQ(TRSIM_FailNext(GetParam() ? "TR_SetNewDevConfig" : "TR_SetDevConfig", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_EQ(api().SetRecordConfigEx(dev, &record, &target, VEXIO_RECORD_WRITE), 0x81900044u);
}

// A channel no device has (0x80000000 has no channel below it as a signed
// number) is refused by every record configuration call before any device
// traffic.
TEST_P(RecordConfig, ChannelsNoDeviceHasAreRefused) {
    VexioDevice dev = Open(Device());
    for (int32_t channel : {0, INT32_MIN}) {
        SCOPED_TRACE(channel);
        VexioStreamRequest target = Target(Device(), channel);
        VexioRecordConfig cells{};
        VexioRecordConfigEx segments{};
        segments.iRecord = 1;
        const int traffic = ConfigTraffic();
        EXPECT_EQ(api().GetRecordConfig(dev, &target, &cells), 0x81900017u);
        EXPECT_EQ(api().SetRecordConfig(dev, &target, &cells), 0x81900017u);
        EXPECT_EQ(api().GetRecordConfigEx(dev, &target, &segments, nullptr), 0x81900017u);
        EXPECT_EQ(api().SetRecordConfigEx(dev, &segments, &target, VEXIO_RECORD_WRITE), 0x81900017u);
        EXPECT_EQ(ReadLastError().code, 0x81900017u);
        EXPECT_EQ(ConfigTraffic(), traffic);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RecordConfig, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? std::string("Structured") : std::string("Binary");
                         });

class RecordConfigBinary : public KindFixture {};

// A channel the device does not have changes no other channel's record.
TEST_F(RecordConfigBinary, ChannelOutsideTheDeviceChangesNothing) {
    VexioDevice dev = Open(kBinaryDevice);
    VexioRecordConfigEx record{};
    record.iRecord = 1;
    record.stSegment[0][0] = VexioRecordSegment{1, 0, 2, 0, 1, {}};
    const int writes = TRSIM_CallCount("TR_SetDevConfig");
    for (int channel : {0, kKindChannels + 1}) {
        VexioStreamRequest target = Target(kBinaryDevice, channel);
        EXPECT_EQ(api().SetRecordConfigEx(dev, &record, &target, VEXIO_RECORD_WRITE), 0x81900017u) << channel;
    }
    EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig"), writes);
}

// The binary write counts the system attributes only when the read reports
// exactly their 212 bytes: another length writes nothing.
TEST_F(RecordConfigBinary, SystemAttributesOfAnotherLengthWriteNothing) {
    VexioDevice dev = Open(kBinaryDevice);
    VexioRecordConfigEx record{};
    record.iRecord = 1;
    record.stSegment[0][0] = VexioRecordSegment{1, 0, 2, 0, 1, {}};
    VexioStreamRequest target = Target(kBinaryDevice, 1);
    const TR_DEV_RECORD_CFG before = DeviceRecord(kBinaryDevice, 0);
    const int writes = TRSIM_CallCount("TR_SetDevConfig");
    for (unsigned int length : {0u, 211u, 213u}) {
        SCOPED_TRACE(length);
        ASSERT_EQ(TRSIM_ReturnLengthNext("TR_GetDevConfig", length, 1), 0);
        Log().Clear();
        EXPECT_EQ(api().SetRecordConfigEx(dev, &record, &target, VEXIO_RECORD_WRITE), 0x8190005Cu);
        EXPECT_GE(Log().Find("[result=1,returned=" + std::to_string(length) +
                             ",expected=212]VexioPlugin: [DevIP=127.0.0.31,chan=1]Call "
                             "TR_GetDevConfig(CMD:TR_DEV_DEVICECFG) Fail."),
                  0);
        EXPECT_EQ(ReadLastError().code, 0x8190005Cu);
    }
    EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig"), writes);
    const TR_DEV_RECORD_CFG after = DeviceRecord(kBinaryDevice, 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
    // Reported whole, the same write goes through.
    EXPECT_EQ(api().SetRecordConfigEx(dev, &record, &target, VEXIO_RECORD_WRITE), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig"), writes + 1);
}

// The structured document and the binary structure are one schedule.
TEST_F(RecordConfigBinary, RecordDocumentHoldsTheSameWeek) {
    VexioDevice dev = Open(kStructuredDevice);
    VexioRecordConfigEx record{};
    record.iRecord = 1;
    record.dwStreamType = 1;
    record.stSegment[2][0] = VexioRecordSegment{6, 30, 7, 0, 4, {}};  // Wednesday, alarm
    VexioStreamRequest target = Target(kStructuredDevice, 1);
    ASSERT_EQ(api().SetRecordConfigEx(dev, &record, &target, VEXIO_RECORD_WRITE), 0u);
    std::vector<char> text(32768);
    ASSERT_EQ(TRSIM_GetNewDevConfig(kStructuredDevice.address, kStructuredDevice.port, "Record", 0, text.data(), 32768),
              0);
    TR_CFG_RECORD structure{};
    ASSERT_EQ(TR_ParseData("Record", text.data(), &structure, sizeof(structure), nullptr), 1);
    EXPECT_TRUE(SameSection(structure.stuTimeSection[3][0], {2, 6, 30, 0, 7, 0, 0}));
    // Unused sections of a structured write end at 24.
    EXPECT_TRUE(SameSection(structure.stuTimeSection[3][1], {0, 0, 0, 0, 24, 0, 0}));
    EXPECT_EQ(structure.nStreamType, 1);
}

}  // namespace
}  // namespace hosttest

// Presets and cruise routes through the host door: both preset-list forms,
// reading a route from "PtzTour", rewriting and removing route points.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/ptz_support.h"

namespace hosttest {
namespace {

// The device's preset-list answer as the link carries it: the count, then
// that many entries (or `sent` of them).
std::vector<uint8_t> PresetAnswer(int32_t count, int sent, const std::string& name = "") {
    // The size follows `sent` while the header holds `count`, so the two can disagree on purpose:
    // PresetAnswer(-1, 0) yields just the four count bytes holding -1, and PresetAnswer(20, 20) a
    // complete list.
    std::vector<uint8_t> block(sizeof(count) + static_cast<size_t>(sent) * sizeof(TR_PTZ_PRESET), 0);
    std::memcpy(block.data(), &count, sizeof(count));
    for (int i = 0; i < sent; ++i) {
        TR_PTZ_PRESET preset;
        std::memset(&preset, 0, sizeof(preset));
        preset.dwIndex = static_cast<uint32_t>(i + 1);
        // Entries are numbered from 1, so the default names run P1, P2 and so on; a given name is
        // shared by every entry.
        const std::string text = name.empty() ? "P" + std::to_string(i + 1) : name;
        // The copy stops one byte short of the field, and the zeroed structure supplies the
        // terminator even for an overlong name.
        std::memcpy(preset.szName, text.data(), std::min(text.size(), sizeof(preset.szName) - 1));
        // The entry is built in a local and copied as bytes because its place behind the four-byte
        // count need not suit the structure's alignment.
        std::memcpy(block.data() + sizeof(count) + static_cast<size_t>(i) * sizeof(preset), &preset, sizeof(preset));
    }
    return block;
}

// A failed ASSERT leaves just this helper, not the calling test. The answer set here serves
// repeated queries: both forms read the same 301 entries below.
void FixPresetAnswer(const SimDevice& d, const std::vector<uint8_t>& block) {
    ASSERT_EQ(TRSIM_SetQueryAnswer(d.address, d.port, "TR_QueryRemotDevState", TR_DEVSTATE_PTZ_PRESET_LIST,
                                   block.data(), static_cast<unsigned int>(block.size())),
              0);
}

// A cruise read takes its route number from dwSpeed, which is why the route lands there; preset
// calls leave it 0. The memset keeps the remaining fields and the union at zero.
VexioPtzCommandParam UserData(int16_t channel, uint32_t route = 0) {
    VexioPtzCommandParam param;
    std::memset(&param, 0, sizeof(param));
    param.nChannel = channel;
    param.dwSpeed = route;
    return param;
}

// The caller owns the list. Zeroing it first means that a nonzero field afterwards was written by
// the library or set by the test.
std::unique_ptr<VexioPtzPointList> NewList() {
    std::unique_ptr<VexioPtzPointList> list(new VexioPtzPointList);
    std::memset(list.get(), 0, sizeof(VexioPtzPointList));
    return list;
}

// Adds nothing to the base fixture, whose SetUp registers the PTZ fleet before each test; it gives
// these tests their own suite name.
class PtzPresets : public PtzLibrary {};

TEST_F(PtzPresets, PresetListInBothForms) {
    VexioDevice dev = LoggedIn(kDome);
    // Preset 3 is stored before preset 1, so the checks below show that the list comes back by
    // number and not in the order of creation.
    for (uint8_t number : {3, 1}) {
        VexioPtzCommandParam set = UserData(0);
        set.dwPtzCmd = VEXIO_PTZ_SET_PRESET;
        set.uArgs.byPresetNum = number;
        ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_PRESET, &set, sizeof(set), nullptr), 0u);
    }
    auto list = NewList();
    VexioPtzCommandParam user = UserData(0);
    ASSERT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_PRESET, list.get(), sizeof(VexioPtzPointList), &user), 0u);
    EXPECT_EQ(list->dwPointNum, 2u);
    EXPECT_EQ(list->stPoints[0].dwPresetIndex, 1u);
    EXPECT_STREQ(list->stPoints[0].szName, "Preset 1");
    EXPECT_EQ(list->stPoints[1].dwPresetIndex, 3u);
    VexioPtzPresetItem items[4];
    // The count is the capacity in items on the way in and the number of entries on the way out,
    // here 4 and then 2.
    int32_t count = 4;
    ASSERT_EQ(api().GetPreset(dev, 0, items, &count), 0u);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(items[1].szName, "Preset 3");
    // The two forms refuse missing arguments with different codes: the configuration form answers
    // 0x81900017 for a null list or null user data, the item form 0x8190005C for null items or a
    // null count.
    EXPECT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_PRESET, nullptr, 0, &user), 0x81900017u);
    EXPECT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_PRESET, list.get(), 0, nullptr), 0x81900017u);
    EXPECT_EQ(api().GetPreset(dev, 0, nullptr, &count), 0x8190005Cu);
    EXPECT_EQ(api().GetPreset(dev, 0, items, nullptr), 0x8190005Cu);

    // The query failing: the SDK's error, recorded.
    ASSERT_EQ(TRSIM_FailNext("TR_QueryRemotDevState", TR_ERR_TIMEOUT, 2), 0);
    // Two failures were armed, one for each form. The list size is 0 here, yet the call still gets
    // as far as the query.
    EXPECT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_PRESET, list.get(), 0, &user), 0x81900044u);
    // The recorded code is the SDK error without its top bit, hence the mask.
    EXPECT_EQ(ReadLastError().code, TR_ERR_TIMEOUT & 0x7FFFFFFFu);
    EXPECT_EQ(api().GetPreset(dev, 0, items, &count), 0x81900044u);
    EXPECT_GE(Log().Find("VexioPlugin:PtzGetPreset TR_QueryRemotDevState fail."), 0);
}

TEST_F(PtzPresets, CapacityCountsAndLongNames) {
    VexioDevice dev = LoggedIn(kDome);
    FixPresetAnswer(kDome, PresetAnswer(20, 20));
    // One item more than the limit of 300, so that a capacity of 301 can be passed with real
    // storage behind it.
    std::vector<VexioPtzPresetItem> items(301);
    // One short of the 20 entries: the call is refused, the caller's count stays 19, and the log
    // names both numbers.
    int32_t count = 19;
    Log().Clear();
    EXPECT_EQ(api().GetPreset(dev, 0, items.data(), &count), 0x8190005Cu);
    EXPECT_EQ(count, 19);
    EXPECT_GE(Log().Find("buffer input is to small input [19] ,need [20]"), 0);
    count = 25;
    ASSERT_EQ(api().GetPreset(dev, 0, items.data(), &count), 0u);
    EXPECT_EQ(count, 20);
    EXPECT_STREQ(items[19].szName, "P20");

    // More than 300: cut to 300 in both forms.
    FixPresetAnswer(kDome, PresetAnswer(301, 301));
    // Capacity is compared with the device's own count of 301 before the cut, so room for 300 is
    // refused although no more than 300 would be written.
    count = 300;
    EXPECT_EQ(api().GetPreset(dev, 0, items.data(), &count), 0x8190005Cu);
    count = 301;
    ASSERT_EQ(api().GetPreset(dev, 0, items.data(), &count), 0u);
    EXPECT_EQ(count, 300);
    auto list = NewList();
    VexioPtzCommandParam user = UserData(0);
    ASSERT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_PRESET, list.get(), 0, &user), 0u);
    EXPECT_EQ(list->dwPointNum, 300u);
    EXPECT_EQ(list->stPoints[299].dwPresetIndex, 300u);

    // A 70-byte name keeps its first 63 bytes; the list form leaves the
    // field's last byte alone.
    const std::string name(70, 'n');
    FixPresetAnswer(kDome, PresetAnswer(1, 1, name));
    // The fill byte is 0x78, so any field the call skips reads as a run of it, as dwDwellTime does
    // below.
    std::memset(list.get(), 'x', sizeof(VexioPtzPointList));
    ASSERT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_PRESET, list.get(), 0, &user), 0u);
    // The length is given explicitly because the list form writes no terminator after the 63
    // bytes.
    EXPECT_EQ(std::string(list->stPoints[0].szName, 63), name.substr(0, 63));
    EXPECT_EQ(list->stPoints[0].szName[63], 'x');
    EXPECT_EQ(list->stPoints[0].dwDwellTime, 0x78787878u);  // untouched
    count = 1;
    ASSERT_EQ(api().GetPreset(dev, 0, items.data(), &count), 0u);
    // Here the string is built up to its NUL, which shows that the item form does terminate the
    // name.
    EXPECT_EQ(std::string(items[0].szName), name.substr(0, 63));

    // A negative count from the device never lets the item form write.
    FixPresetAnswer(kDome, PresetAnswer(-1, 0));
    // The largest capacity the storage allows, so the refusal comes from the count of -1 and not
    // from a small buffer.
    count = 301;
    EXPECT_EQ(api().GetPreset(dev, 0, items.data(), &count), 0x8190005Cu);
}

TEST_F(PtzPresets, ReadingARoute) {
    VexioDevice dev = LoggedIn(kDome);
    // Tours are stored from 0, so the third entry is route 3. Preset numbers are stored from 0 as
    // well: 0 and 9 come back as 1 and 10, and -1 marks an empty position.
    ASSERT_EQ(TRSIM_SetNewDevConfig(kDome.address, kDome.port, "PtzTour", 0,
                                    R"({"Tours": [{}, {}, {"Enable": true, "Points": [
                                        {"Preset": 0, "Duration": 15, "Speed": 7}, {"Preset": -1},
                                        {"Preset": 9, "Duration": 5, "Speed": 3}]}]})"),
              0);
    auto list = NewList();
    // A marker in the entry that will turn out empty, to prove that the read sets just its wState.
    list->stPoints[1].dwPresetIndex = 77;
    VexioPtzCommandParam user = UserData(0, 3);
    ASSERT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_CRUISE, list.get(), 0, &user), 0u);
    EXPECT_EQ(list->dwCruiseRoute, 3u);
    EXPECT_EQ(list->dwPointNum, 16u);  // every position the device keeps
    EXPECT_EQ(list->stPoints[0].dwPresetIndex, 1u);
    EXPECT_EQ(list->stPoints[0].dwDwellTime, 15u);
    EXPECT_EQ(list->stPoints[0].dwSpeed, 7u);
    EXPECT_EQ(list->stPoints[0].wState, 0u);
    EXPECT_EQ(list->stPoints[1].wState, 0xFFFFu);
    EXPECT_EQ(list->stPoints[1].dwPresetIndex, 77u);  // the rest of an empty entry untouched
    EXPECT_EQ(list->stPoints[2].dwPresetIndex, 10u);

    user.dwSpeed = 1;  // exists, not enabled
    ASSERT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_CRUISE, list.get(), 0, &user), 0u);
    // A route that is not enabled succeeds with all bits set in the point count instead of a
    // number of points.
    EXPECT_EQ(list->dwPointNum, 0xFFFFFFFFu);

    // Taken before the refused calls, so that the later comparisons can tell a refusal on the
    // argument alone from one that needed the device.
    const int reads = TRSIM_CallCount("TR_GetNewDevConfig");
    for (uint32_t route : {0u, 65u}) {
        user.dwSpeed = route;
        EXPECT_EQ(api().GetPTZConfig(dev, VEXIO_PTZ_GET_CRUISE, list.get(), 0, &user), 0x81900017u) << route;
    }
    EXPECT_EQ(TRSIM_CallCount("TR_GetNewDevConfig"), reads);  // refused before the device

    VexioDevice small = LoggedIn(kSmallDome);
    user.dwSpeed = 5;  // the device has four routes
    Log().Clear();
    EXPECT_EQ(api().GetPTZConfig(small, VEXIO_PTZ_GET_CRUISE, list.get(), 0, &user), 0x81900017u);
    EXPECT_GE(Log().Find("PtzCruiseRoute is out of DeviceRouteLimit<4>"), 0);
    // Route 5 passes the first range check, so the configuration is read once before the device's
    // limit of four refuses it.
    EXPECT_EQ(TRSIM_CallCount("TR_GetNewDevConfig"), reads + 1);

    VexioDevice binary = LoggedIn(kSpeedDome);
    // Route 1 is in range, so the refusal is due to this device having no structured
    // configuration.
    user.dwSpeed = 1;
    EXPECT_EQ(api().GetPTZConfig(binary, VEXIO_PTZ_GET_CRUISE, list.get(), 0, &user), 0x81900015u);
}

TEST_F(PtzPresets, RewritingAndRemovingRoutePoints) {
    VexioDevice dev = LoggedIn(kSpeedDome);
    auto list = NewList();
    list->dwCruiseRoute = 2;
    list->dwPointNum = 5;
    const uint32_t presets[] = {4, 6, 0, 8, 9};  // the device refuses preset 0
    for (int i = 0; i < 5; ++i) list->stPoints[i].dwPresetIndex = presets[i];
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_SET_CRUISE, list.get(), 0, nullptr), 0x8190004Du);
    std::vector<TRSIM_PTZ_CALL> calls = PtzCalls(kSpeedDome);
    // One clear and three additions: writing stops at the refused preset 0, so 8 and 9 are not
    // sent.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].command, 38u);
    // Routes travel numbered from 0, so route 2 goes out as 1, while p2 carries the preset number
    // unchanged.
    EXPECT_EQ(calls[0].p1, 1);
    EXPECT_EQ(calls[1].command, 36u);
    EXPECT_EQ(calls[2].p2, 6);
    EXPECT_EQ(calls[3].p2, 0);
    char text[32768];
    ASSERT_EQ(TRSIM_GetNewDevConfig(kSpeedDome.address, kSpeedDome.port, "PtzTour", 0, text, sizeof(text)), 0);
    TR_CFG_PTZTOUR tour;
    ASSERT_EQ(TR_ParseData("PtzTour", text, &tour, sizeof(tour), nullptr), 1);
    // The stored numbers are one lower than those sent: 4 became 3 and 6 became 5. The refused
    // third point leaves its position at -1.
    EXPECT_EQ(tour.stTours[1].stPoints[0].nPresetIndex, 3);  // the first two stay
    EXPECT_EQ(tour.stTours[1].stPoints[1].nPresetIndex, 5);
    EXPECT_EQ(tour.stTours[1].stPoints[2].nPresetIndex, -1);

    // Removal goes on after a failure and answers 0.
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_DEL_CRUISE, list.get(), 0, nullptr), 0u);
    calls = PtzCalls(kSpeedDome);
    // The journal keeps growing: the four calls of the rewrite plus one removal for each of the
    // five points, the refused preset 0 included.
    ASSERT_EQ(calls.size(), 9u);
    for (size_t i = 4; i < 9; ++i) {
        EXPECT_EQ(calls[i].command, 37u);
        EXPECT_EQ(calls[i].p1, 1);
        EXPECT_EQ(static_cast<uint32_t>(calls[i].p2), presets[i - 4]);
    }

    // Zero points clear the route; too many points or routes send nothing.
    list->dwPointNum = 0;
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_SET_CRUISE, list.get(), 0, nullptr), 0u);
    EXPECT_EQ(PtzCalls(kSpeedDome).back().command, 38u);
    // The journal length before the invalid calls; an equal length afterwards proves that none of
    // them sent even the clearing command.
    const size_t sent = PtzCalls(kSpeedDome).size();
    list->dwCruiseRoute = 33;
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_SET_CRUISE, list.get(), 0, nullptr), 0x81900017u);
    list->dwCruiseRoute = 0;
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_SET_CRUISE, list.get(), 0, nullptr), 0x81900017u);
    list->dwCruiseRoute = 2;
    list->dwPointNum = 33;
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_SET_CRUISE, list.get(), 0, nullptr), 0x81900017u);
    EXPECT_EQ(PtzCalls(kSpeedDome).size(), sent);
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_SET_CRUISE, nullptr, 0, nullptr), 0x8190005Cu);
    EXPECT_EQ(api().SetPTZConfig(dev, VEXIO_PTZ_DEL_CRUISE, nullptr, 0, nullptr), 0x8190005Cu);
}

}  // namespace
}  // namespace hosttest

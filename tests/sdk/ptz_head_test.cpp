// The simulated PTZ heads: moves and their stop, exact and 3D positioning,
// presets and the preset list, cruise routes seen through "PtzTour", the
// refusals of a real SDK, the PTZ queries and the call journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame/sdk_block.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace {

// Drives the simulated heads through the SDK calls and checks the outcome on the simulator's side.
// Each PtzHeadTest case starts from a reset simulator with two devices logged in; Ptz and PtzEx
// send commands to channel 0 of the dome, and At and Tour read back the position and the route
// document without going through the login. The recorder serves the cases where a device must
// refuse. Simulator state is global, so set-up and tear-down both reset it. PtzFleetTest needs no
// SDK login and only checks how fleet documents are accepted.
constexpr const char* kDome = "127.0.0.31";
constexpr const char* kRecorder = "127.0.0.32";
constexpr int kPort = 39000;

// Channel numbers in this document count from 1, those of the SDK and TRSIM calls from 0: "ptz":
// [1] puts the head on channel 0 and leaves channel 1 without one. The second record of channel 1
// crosses midnight on purpose, and the recorder has neither "ptz" nor "location", so the refusal
// checks depend on those keys staying absent.
const char* PtzFleet() {
    return R"({"devices": [
      {"address": "127.0.0.31", "port": 39000, "model": "TR-PTZ4220", "channels": 2, "ptz": [1],
       "structuredConfig": true, "location": {"longitude": 296.5, "latitude": 129.25},
       "records": [{"channel": 1, "start": "2026-11-03 08:00:00", "end": "2026-11-03 09:00:00"},
                   {"channel": 1, "start": "2026-11-29 23:30:00", "end": "2026-11-30 00:30:00"},
                   {"channel": 2, "start": "2026-11-10 08:00:00", "end": "2026-11-10 09:00:00"}],
       "users": [{"name": "admin", "password": "ptz-Adm1n"}]},
      {"address": "127.0.0.32", "port": 39000, "model": "TR-NVR5208", "channels": 4,
       "users": [{"name": "admin", "password": "ptz-Adm1n"}]}
    ]})";
}

// Ranges as the exact positioning accepts them: pan 0 to 3600, tilt -900 to 900, zoom 1 to 128.
struct Position {
    int pan, tilt, zoom;
};

class PtzHeadTest : public ::testing::Test {
protected:
    // The order matters: the reset drops devices left by an earlier test, and the fleet must exist
    // before the logins can succeed. Both logins are asserted because the tests use the handles
    // without checking them again.
    void SetUp() override {
        ASSERT_EQ(TRSIM_Reset(), 0);
        ASSERT_EQ(TRSIM_AddDevices(PtzFleet()), 0);
        ASSERT_EQ(TR_Init(nullptr, nullptr), 1);
        dome = TR_Login(kDome, kPort, "admin", "ptz-Adm1n", nullptr, nullptr);
        recorder = TR_Login(kRecorder, kPort, "admin", "ptz-Adm1n", nullptr, nullptr);
        ASSERT_NE(dome, 0);
        ASSERT_NE(recorder, 0);
    }
    void TearDown() override {
        TR_Cleanup();
        TRSIM_Reset();
    }

    // Uses EXPECT because ASSERT cannot return from a function with a result. If the query fails
    // the test is marked as failed and goes on with zeros.
    static Position At() {
        Position p{};
        EXPECT_EQ(TRSIM_PtzPosition(kDome, kPort, 0, &p.pan, &p.tilt, &p.zoom), 0);
        return p;
    }
    // Sends the plain command, whose parameters are single bytes. With stop 0 a move starts, with
    // stop 1 the same command ends it; other commands leave stop at 0.
    bool Ptz(unsigned int command, unsigned char p1, unsigned char p2, int stop = 0) {
        return TR_PTZControl(dome, 0, command, p1, p2, 0, stop, nullptr) == 1;
    }
    // Sends the extended command. Positions need it, since values such as 3600 or -455 do not fit
    // the byte parameters of Ptz.
    bool PtzEx(unsigned int command, int p1, int p2, int p3) {
        return TR_PTZControlEx(dome, 0, command, p1, p2, p3, 0) == 1;
    }
    // Reads the route document as the device holds it, so a test sees the effect of route commands
    // in the configuration and not just their return value.
    std::string Tour() {
        char text[32768];
        EXPECT_EQ(TRSIM_GetNewDevConfig(kDome, kPort, "PtzTour", 0, text, sizeof(text)), 0);
        return text;
    }

    TR_HANDLE dome = 0;
    TR_HANDLE recorder = 0;
};

TEST_F(PtzHeadTest, MovesRunUntilTheirStopInTheirDirection) {
    const Position zero = At();
    EXPECT_EQ(zero.pan, 0);
    EXPECT_EQ(zero.tilt, 0);
    EXPECT_EQ(zero.zoom, 1);
    // One move and the direction it must take on each axis; 0 means that the axis must not change
    // at all.
    struct Case {
        unsigned int command;
        int pan, tilt, zoom;  // sign of the change
    };
    const Case cases[] = {
        {TR_PTZ_UP, 0, 1, 0},          {TR_PTZ_DOWN, 0, -1, 0},          {TR_PTZ_RIGHT, 1, 0, 0},
        {TR_PTZ_LEFT, -1, 0, 0},       {TR_EXTPTZ_RIGHTUP, 1, 1, 0},     {TR_EXTPTZ_LEFTDOWN, -1, -1, 0},
        {TR_PTZ_ZOOM_ADD, 0, 0, 1},    {TR_PTZ_ZOOM_DEC, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Every case starts in the middle of all three ranges, so that neither the wrap of pan nor
        // the ends of tilt and zoom can hide or reverse a change.
        ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 1800, 0, 64));
        const unsigned char step = c.zoom != 0 ? 1 : 8;
        ASSERT_TRUE(Ptz(c.command, step, step, 0));
        ASSERT_TRUE(Ptz(c.command, step, step, 1));
        const Position stopped = At();
        // Only the direction is compared, as the distance covered is not what this test fixes. For
        // TR_EXTPTZ_LEFTDOWN the signs must be -1, -1 and 0.
        auto sign = [](int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
        EXPECT_EQ(sign(stopped.pan - 1800), c.pan);
        EXPECT_EQ(sign(stopped.tilt), c.tilt);
        EXPECT_EQ(sign(stopped.zoom - 64), c.zoom);
        const Position later = At();  // stopped heads stay
        EXPECT_EQ(later.pan, stopped.pan);
        EXPECT_EQ(later.tilt, stopped.tilt);
        EXPECT_EQ(later.zoom, stopped.zoom);
    }
    // Pan wraps below 3600; tilt and zoom stop at their ends.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 0, 900, 1));
    // Starts at pan 0, the top tilt and the lowest zoom, so each of the three moves pushes against
    // a limit straight away. They are started one after the other without a stop in between.
    ASSERT_TRUE(Ptz(TR_PTZ_LEFT, 0, 1));
    ASSERT_TRUE(Ptz(TR_PTZ_UP, 0, 1));
    ASSERT_TRUE(Ptz(TR_PTZ_ZOOM_DEC, 0, 1));
    ASSERT_TRUE(Ptz(TR_PTZ_ZOOM_DEC, 0, 1, 1));
    const Position edge = At();
    // Left of 0 continues from the top of the range, so the value must be just under 3600. The
    // lower bound is loose because the exact distance is not fixed here.
    EXPECT_GT(edge.pan, 3000);
    EXPECT_LT(edge.pan, 3600);
    EXPECT_EQ(edge.tilt, 900);
    EXPECT_EQ(edge.zoom, 1);
}

TEST_F(PtzHeadTest, ExactAnd3DPositioningResetAndTheLocationState) {
    // The upper end of pan is a valid target and is reported as 3600, not folded to 0.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 3600, -455, 1));
    TR_PTZ_LOCATION_INFO info{};
    // The structure is input as well as output: the channel to ask about is set before the query.
    info.nChannelID = 0;
    int returned = 0;
    ASSERT_EQ(TR_QueryDevState(dome, TR_DEVSTATE_PTZ_LOCATION, reinterpret_cast<char*>(&info), sizeof(info),
                               &returned, 1000), 1);
    EXPECT_EQ(returned, static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.nPTZPan, 3600);
    EXPECT_EQ(info.nPTZTilt, -455);
    EXPECT_EQ(info.nPTZZoom, 1);
    // Out of range: refused, the head stays.
    const int refused[][3] = {{3601, 0, 1}, {-1, 0, 1}, {0, 901, 1}, {0, -901, 1}, {0, 0, 0}, {0, 0, 129}};
    for (const auto& r : refused) {
        EXPECT_FALSE(PtzEx(TR_EXTPTZ_EXACTGOTO, r[0], r[1], r[2]));
        EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    }
    EXPECT_EQ(At().pan, 3600);
    // The centre of the right half at zoom 1: half the picture to the right,
    // zoomed in by the area factor; zoom out divides.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 1000, 0, 1));
    // From pan 1000 the head must turn by 150 to 1150, and the factor 4 takes zoom 1 to 4. The
    // starting zoom matters, because the shift is a share of the picture seen at that zoom.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_FASTGOTO, 4096, 0, 4));
    Position p = At();
    EXPECT_EQ(p.pan, 1150);
    EXPECT_EQ(p.zoom, 4);
    // A negative factor divides: zoom 4 with -2 becomes 2. The point 0, 0 is the centre of the
    // picture.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_FASTGOTO, 0, 0, -2));
    EXPECT_EQ(At().zoom, 2);
    ASSERT_TRUE(Ptz(TR_EXTPTZ_RESETZERO, 0, 0));
    p = At();
    EXPECT_EQ(p.pan, 0);
    EXPECT_EQ(p.tilt, 0);
    EXPECT_EQ(p.zoom, 1);
}

TEST_F(PtzHeadTest, PresetsStoreGoToAndClearAndListWithNames) {
    // Preset 3 is stored before preset 1, so the list check below also shows that entries come by
    // index and not in the order they were set.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 450, 100, 8));
    ASSERT_TRUE(Ptz(TR_PTZ_PRESET_SET, 0, 3));
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 900, -100, 2));
    ASSERT_TRUE(Ptz(TR_PTZ_PRESET_SET, 0, 1));
    // The head now stands at preset 1 (pan 900, zoom 2), so reading pan 450 and zoom 8 proves that
    // the stored position was recalled.
    ASSERT_TRUE(Ptz(TR_PTZ_PRESET_GOTO, 0, 3));
    EXPECT_EQ(At().pan, 450);
    EXPECT_EQ(At().zoom, 8);
    EXPECT_FALSE(Ptz(TR_PTZ_PRESET_GOTO, 0, 7));  // never set
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    // Preset numbers start at 1; 0 is refused.
    EXPECT_FALSE(Ptz(TR_PTZ_PRESET_SET, 0, 0));

    // The entries start zeroed, and index 0 is no valid preset, so an entry the SDK did not write
    // can be told from one it did.
    std::vector<TR_PTZ_PRESET> presets(4);
    TR_PTZ_PRESET_LIST list{};
    list.dwSize = sizeof(list);
    list.nMaxPresetNum = 1;  // fewer than the head has: the count still tells
    list.pstuPresets = presets.data();
    int returned = 0;
    ASSERT_EQ(TR_QueryRemotDevState(dome, TR_DEVSTATE_PTZ_PRESET_LIST, 0, reinterpret_cast<char*>(&list),
                                    sizeof(list), &returned, 1000), 1);
    // The returned number is the total on the head, not the number of entries written: 2 here,
    // with room for 1. A caller must limit its loop to nMaxPresetNum.
    EXPECT_EQ(list.nRetPresetNum, 2);
    EXPECT_EQ(presets[0].dwIndex, 1u);
    EXPECT_STREQ(presets[0].szName, "Preset 1");
    EXPECT_EQ(presets[1].dwIndex, 0u);  // not written
    ASSERT_TRUE(Ptz(TR_PTZ_PRESET_CLEAR, 0, 1));
    // With preset 1 cleared, preset 3 moves to the front and overwrites the entry left from the
    // first query.
    list.nMaxPresetNum = 4;
    ASSERT_EQ(TR_QueryRemotDevState(dome, TR_DEVSTATE_PTZ_PRESET_LIST, 0, reinterpret_cast<char*>(&list),
                                    sizeof(list), &returned, 1000), 1);
    EXPECT_EQ(list.nRetPresetNum, 1);
    EXPECT_EQ(presets[0].dwIndex, 3u);
    // The size field must be filled in by the caller; 0 is refused as a bad parameter.
    list.dwSize = 0;
    EXPECT_EQ(TR_QueryRemotDevState(dome, TR_DEVSTATE_PTZ_PRESET_LIST, 0, reinterpret_cast<char*>(&list),
                                    sizeof(list), &returned, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
}

TEST_F(PtzHeadTest, RouteCommandsEditThePtzTourDocumentAndToursRun) {
    // All eight routes are in the document before any command has touched one.
    EXPECT_NE(Tour().find(R"("Count":8)"), std::string::npos);
    // The first parameter is the route counted from 0, the second the preset counted from 1.
    // Preset 5 is added twice so that its removal can be checked at both places.
    for (unsigned char preset : {5, 6, 5, 7}) ASSERT_TRUE(Ptz(TR_EXTPTZ_TOUR_ADD, 1, preset));
    char text[32768];
    ASSERT_EQ(TRSIM_GetNewDevConfig(kDome, kPort, "PtzTour", 0, text, sizeof(text)), 0);
    TR_CFG_PTZTOUR tour{};
    ASSERT_EQ(TR_ParseData("PtzTour", text, &tour, sizeof(tour), nullptr), 1);
    EXPECT_EQ(tour.nCount, 8);
    EXPECT_EQ(tour.stTours[1].bEnable, 1);
    // Counts the slots of the route, not the filled ones: only four positions were added.
    EXPECT_EQ(tour.stTours[1].nPointCount, 16);
    EXPECT_EQ(tour.stTours[1].stPoints[2].nPresetIndex, 4);  // preset 5, counted from 0
    EXPECT_EQ(tour.stTours[0].bEnable, 0);
    // The stored indexes 4, 5, 4, 6 become 5, 6, and the freed slots read -1.
    ASSERT_TRUE(Ptz(TR_EXTPTZ_TOUR_REMOVE, 1, 5));  // both positions; the rest moves up
    ASSERT_EQ(TRSIM_GetNewDevConfig(kDome, kPort, "PtzTour", 0, text, sizeof(text)), 0);
    ASSERT_EQ(TR_ParseData("PtzTour", text, &tour, sizeof(tour), nullptr), 1);
    EXPECT_EQ(tour.stTours[1].stPoints[0].nPresetIndex, 5);
    EXPECT_EQ(tour.stTours[1].stPoints[1].nPresetIndex, 6);
    EXPECT_EQ(tour.stTours[1].stPoints[2].nPresetIndex, -1);

    // A tour goes to its first position whose preset the head has.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 1234, 0, 1));
    // The route now holds presets 6 and 7, but only 7 is stored on the head, so the tour has to
    // skip 6 and go to pan 1234.
    ASSERT_TRUE(Ptz(TR_PTZ_PRESET_SET, 0, 7));
    // Moves the head away first; otherwise it would already stand at 1234 and the tour check would
    // prove nothing.
    ASSERT_TRUE(Ptz(TR_EXTPTZ_RESETZERO, 0, 0));
    ASSERT_TRUE(PtzEx(TR_PTZ_TOUR, 1, 0, TR_PTZ_TOUR_START));
    EXPECT_EQ(At().pan, 1234);
    EXPECT_TRUE(PtzEx(TR_PTZ_TOUR, 1, 0, TR_PTZ_TOUR_STOP));
    // The third parameter must be the start or the stop value; others are refused.
    EXPECT_FALSE(PtzEx(TR_PTZ_TOUR, 1, 0, 55));
    EXPECT_FALSE(PtzEx(TR_PTZ_TOUR, 0, 0, TR_PTZ_TOUR_START));  // not enabled
    EXPECT_FALSE(Ptz(TR_EXTPTZ_TOUR_ADD, 8, 1));                // route 9 of 8

    // Clearing both empties the route and disables it.
    ASSERT_TRUE(Ptz(TR_EXTPTZ_TOUR_CLEAR, 1, 0));
    ASSERT_EQ(TRSIM_GetNewDevConfig(kDome, kPort, "PtzTour", 0, text, sizeof(text)), 0);
    ASSERT_EQ(TR_ParseData("PtzTour", text, &tour, sizeof(tour), nullptr), 1);
    EXPECT_EQ(tour.stTours[1].bEnable, 0);
    EXPECT_EQ(tour.stTours[1].stPoints[0].nPresetIndex, -1);
}

TEST_F(PtzHeadTest, RefusalsAndTheJournal) {
    struct Case {
        int channel;
        unsigned int command;
        uint32_t error;
    };
    const Case cases[] = {
        {0, 99, TR_ERR_NOT_SUPPORTED},         // a command the head does not know
        {1, TR_PTZ_UP, TR_ERR_NOT_SUPPORTED},  // channel 2 has no head
        {2, TR_PTZ_UP, TR_ERR_CHANNEL},
        {-1, TR_PTZ_UP, TR_ERR_CHANNEL},
    };
    // Each of these calls is refused by the device and still enters its journal, which the entry
    // numbers checked below rely on.
    for (const Case& c : cases) {
        EXPECT_EQ(TR_PTZControl(dome, c.channel, c.command, 0, 1, 0, 0, nullptr), 0);
        EXPECT_EQ(TR_GetLastError(), c.error);
    }
    EXPECT_EQ(TR_PTZControl(recorder, 0, TR_PTZ_UP, 0, 1, 0, 0, nullptr), 0);  // a recorder has no heads
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
    // Sent through the extended call: it becomes the fifth journal entry, marked as extended, and
    // does not count as a TR_PTZControl call.
    ASSERT_TRUE(PtzEx(TR_EXTPTZ_LIGHT, 0, 0, 1));
    // Makes just the next TR_PTZControl fail, so the lamp command is counted as a call but leaves
    // no journal entry.
    ASSERT_EQ(TRSIM_FailNext("TR_PTZControl", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_FALSE(Ptz(TR_PTZ_LAMP, 1, 0));  // failed in the SDK: never reached the device

    TRSIM_PTZ_CALL calls[8];
    ASSERT_EQ(TRSIM_PtzCalls(kDome, kPort, calls, 8), 5);
    EXPECT_EQ(calls[0].command, 99u);
    EXPECT_EQ(calls[1].channel, 1);
    EXPECT_EQ(calls[3].channel, -1);
    EXPECT_EQ(calls[0].p2, 1);
    EXPECT_EQ(calls[0].extended, 0u);
    EXPECT_EQ(calls[4].command, static_cast<uint32_t>(TR_EXTPTZ_LIGHT));
    EXPECT_EQ(calls[4].p3, 1);
    EXPECT_EQ(calls[4].extended, 1u);
    EXPECT_EQ(TRSIM_PtzCalls(kDome, kPort, calls, 2), 5);  // all counted, two copied
    EXPECT_EQ(TRSIM_PtzCalls(kDome, kPort, nullptr, 0), 5);
    EXPECT_EQ(TRSIM_PtzCalls(kRecorder, kPort, nullptr, 0), 1);
    EXPECT_EQ(TRSIM_PtzCalls("127.0.0.99", kPort, nullptr, 0), -1);
    // Four refused cases, one call to the recorder and the lamp that failed: 6 in all.
    EXPECT_EQ(TRSIM_CallCount("TR_PTZControl"), 6);
    int pan = 0, tilt = 0, zoom = 0;
    // Channel 1 exists but has no head, so there is no position to report.
    EXPECT_EQ(TRSIM_PtzPosition(kDome, kPort, 1, &pan, &tilt, &zoom), -1);
    EXPECT_EQ(TRSIM_Reset(), 0);
    // The same device is added again after a reset, and its journal must start empty.
    ASSERT_EQ(TRSIM_AddDevices(PtzFleet()), 0);
    EXPECT_EQ(TRSIM_PtzCalls(kDome, kPort, nullptr, 0), 0);
}

TEST_F(PtzHeadTest, LocationAbilitiesViewRangeAndRecordCalendar) {
    TR_IN_GPS_INFO in{sizeof(TR_IN_GPS_INFO), 0};
    TR_OUT_GPS_INFO out{};
    out.dwSize = sizeof(out);
    ASSERT_EQ(TR_QueryDevInfo(dome, TR_QUERY_GPS_INFO, &in, &out, nullptr, 1000), 1);
    EXPECT_DOUBLE_EQ(out.dbLongitude, 296.5e6);
    EXPECT_DOUBLE_EQ(out.dbLatitude, 129.25e6);
    EXPECT_EQ(TR_QueryDevInfo(recorder, TR_QUERY_GPS_INFO, &in, &out, nullptr, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
    char text[32768];
    ASSERT_EQ(TRSIM_GetNewDevConfig(kDome, kPort, "DevLocation", -1, text, sizeof(text)), 0);
    TR_CFG_DEV_LOCATION location{};
    ASSERT_EQ(TR_ParseData("DevLocation", text, &location, sizeof(location), nullptr), 1);
    EXPECT_DOUBLE_EQ(location.dbLongitude, 296.5e6);

    int error = -1;
    ASSERT_EQ(TR_QueryNewSystemInfo(dome, "ptz.getCurrentProtocolCaps", 0, text, sizeof(text), &error, 1000), 1);
    EXPECT_EQ(error, 0);
    TR_PTZ_PROTOCOL_CAPS caps = vexio::SdkBlock<TR_PTZ_PROTOCOL_CAPS>();
    ASSERT_EQ(TR_ParseData("ptz.getCurrentProtocolCaps", text, &caps, sizeof(caps), nullptr), 1);
    EXPECT_EQ(caps.dwSize, sizeof(caps));
    EXPECT_EQ(caps.nAbsoluteEx, 1);
    EXPECT_EQ(caps.nPanMax, 3600);
    EXPECT_EQ(caps.nTiltMin, -900);
    EXPECT_EQ(caps.nZoomMax, 128);
    EXPECT_EQ(caps.wHorizontalSpeedMax, 255);
    EXPECT_EQ(TR_QueryNewSystemInfo(dome, "ptz.getCurrentProtocolCaps", 1, text, sizeof(text), &error, 1000), 0);
    EXPECT_EQ(TR_QueryNewSystemInfo(dome, "ptz.other", 0, text, sizeof(text), &error, 1000), 0);

    ASSERT_TRUE(PtzEx(TR_EXTPTZ_EXACTGOTO, 0, 0, 4));
    TR_PTZ_VIEW_RANGE range{};
    range.dwSize = sizeof(range);
    int returned = 0;
    ASSERT_EQ(TR_QueryRemotDevState(dome, TR_DEVSTATE_PTZ_VIEW_RANGE, 0, reinterpret_cast<char*>(&range),
                                    sizeof(range), &returned, 1000), 1);
    EXPECT_EQ(range.nAngelH, 150);
    EXPECT_EQ(range.nAngelV, 85);
    EXPECT_DOUBLE_EQ(range.dbDistance, 200.0);

    struct Month {
        int channel;
        uint32_t year, month;
        std::vector<int> days;  // days with recordings
    };
    const Month months[] = {
        {0, 2026, 11, {3, 29, 30}}, {1, 2026, 11, {10}}, {0, 2026, 12, {}}, {0, 2026, 13, {}}, {0, 1900, 2, {}},
    };
    for (const Month& m : months) {
        SCOPED_TRACE(std::to_string(m.year) + "-" + std::to_string(m.month));
        TR_TIME when{m.year, m.month, 0, 0, 0, 0};
        TR_RECORD_MONTH_STATUS status;
        std::memset(&status, 0x7F, sizeof(status));
        ASSERT_EQ(TR_QueryRecordStatus(dome, m.channel, 0, &when, nullptr, &status, 1000), 1);
        for (int day = 1; day <= 31; ++day) {
            const bool expected = std::find(m.days.begin(), m.days.end(), day) != m.days.end();
            EXPECT_EQ(status.flag[day - 1] != 0, expected) << day;
        }
    }
    TR_TIME when{2026, 11, 0, 0, 0, 0};
    TR_RECORD_MONTH_STATUS status{};
    EXPECT_EQ(TR_QueryRecordStatus(dome, 5, 0, &when, nullptr, &status, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CHANNEL);
}

TEST(PtzFleetTest, HeadsAndLocationFromTheFleetDocument) {
    ASSERT_EQ(TRSIM_Reset(), 0);
    // Covers the ways to get a head: by model name alone, written here in lower case; by "ptz":
    // true on another model; refused by false although the model has one; and by a list of
    // channels.
    const char* good = R"({"devices": [
      {"address": "127.0.0.41", "port": 39000, "model": "tr-sd6c230", "channels": 2},
      {"address": "127.0.0.42", "port": 39000, "model": "TR-IPC2431", "ptz": true},
      {"address": "127.0.0.43", "port": 39000, "model": "TR-PTZ4220", "ptz": false},
      {"address": "127.0.0.44", "port": 39000, "channels": 3, "ptz": [3]}
    ]})";
    ASSERT_EQ(TRSIM_AddDevices(good), 0);
    int pan = 0, tilt = 0, zoom = 0;
    EXPECT_EQ(TRSIM_PtzPosition("127.0.0.41", kPort, 1, &pan, &tilt, &zoom), 0);
    EXPECT_EQ(TRSIM_PtzPosition("127.0.0.42", kPort, 0, &pan, &tilt, &zoom), 0);
    EXPECT_EQ(TRSIM_PtzPosition("127.0.0.43", kPort, 0, &pan, &tilt, &zoom), -1);
    // The list [3] names the third channel only, so index 1 has no head and index 2 has one.
    EXPECT_EQ(TRSIM_PtzPosition("127.0.0.44", kPort, 1, &pan, &tilt, &zoom), -1);
    EXPECT_EQ(TRSIM_PtzPosition("127.0.0.44", kPort, 2, &pan, &tilt, &zoom), 0);
    // Refused are a text instead of a flag or list, a head on channel 2 of a device that declares
    // no channel count, a longitude above 360 and a location without latitude.
    const char* bad[] = {
        R"({"devices": [{"address": "127.0.0.45", "port": 39000, "ptz": "yes"}]})",
        R"({"devices": [{"address": "127.0.0.45", "port": 39000, "ptz": [2]}]})",
        R"({"devices": [{"address": "127.0.0.45", "port": 39000, "location": {"longitude": 361, "latitude": 1}}]})",
        R"({"devices": [{"address": "127.0.0.45", "port": 39000, "location": {"longitude": 1}}]})",
    };
    for (const char* document : bad) EXPECT_EQ(TRSIM_AddDevices(document), -1) << document;
    TRSIM_Reset();
}

}  // namespace

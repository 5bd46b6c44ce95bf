// PTZ commands through the host door: the dispatchers, the translation of
// inner commands into the SDK's, the parameter rules of each handler, the
// failures, and what the head does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/ptz_support.h"

namespace hosttest {
namespace {

// Zeroing the whole struct also clears uArgs, so a caller that sets no argument sends preset 0 and
// a rectangle of zeros. The defaults mean start, speed 0, channel 0; Command(VEXIO_PTZ_UP, 0, 1,
// 1) is start, speed 1, channel 1.
VexioPtzCommandParam Command(uint32_t inner, uint32_t stop = 0, uint32_t speed = 0, int16_t channel = 0) {
    VexioPtzCommandParam param;
    std::memset(&param, 0, sizeof(param));
    param.nChannel = channel;
    param.dwPtzCmd = inner;
    param.dwStop = stop;
    param.dwSpeed = speed;
    return param;
}

// The inner command stays 0, because the outer command selects the area zoom. Corners run from 0
// to 255 on both axes and their order counts: x1 greater than x2 asks for zooming out.
VexioPtzCommandParam Rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    VexioPtzCommandParam param = Command(0);
    param.uArgs.stRect.x1 = x1;
    param.uArgs.stRect.y1 = y1;
    param.uArgs.stRect.x2 = x2;
    param.uArgs.stRect.y2 = y2;
    return param;
}

// Adds nothing to PtzLibrary; the separate type gives these tests a suite name of their own.
class PtzControl : public PtzLibrary {};

TEST_F(PtzControl, EachCommandReachesTheDeviceAsTheSdkCommand) {
    VexioDevice dev = LoggedIn(kDome);
    struct Case {
        const char* what;
        uint32_t outer;
        VexioPtzCommandParam param;
        // Values change on the way to the SDK. Speed 300 keeps its low byte, 300 - 256 = 44. Zoom,
        // focus and iris are sent with 1 whatever the speed. Lamp, light and automatic pan turn
        // the stop flag into a value or a different command and leave stop at 0. For cruises the
        // speed field carries the route number, and route 2 is sent as index 1.
        TRSIM_PTZ_CALL sent;  // channel, command, p1, p2, p3, stop, extended
    };
    // The preset number travels in uArgs, which Command cannot fill, so this helper keeps each
    // preset row a single expression.
    auto preset = [](uint32_t inner, uint8_t number) {
        VexioPtzCommandParam p = Command(inner);
        p.uArgs.byPresetNum = number;
        return p;
    };
    // The zoom rows fit (x1 + x2 - 255) * 8192 / 255, cut towards zero, and the same for y: 100 +
    // 100 - 255 = -55 gives -1766. Their p3 fits 65025 divided by the area of the box: 65025 /
    // (100 * 100) gives 6, made negative when the box is drawn from right to left. A line has no
    // area and is sent with 0.
    const Case cases[] = {
        {"inner 0 passes as up", VEXIO_PTZ_NORMAL, Command(0, 0, 5), {0, 0, 0, 5, 0, 0, 0}},
        {"inner 1 passes as down, stop", VEXIO_PTZ_NORMAL, Command(1, 1, 5), {0, 1, 0, 5, 0, 1, 0}},
        {"inner 21 is up", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_UP, 0, 7), {0, 0, 0, 7, 0, 0, 0}},
        {"inner 24 is right, speed cut to 8 bits", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_RIGHT, 0, 300), {0, 3, 0, 44, 0, 0, 0}},
        {"inner 4 passes as zoom in", VEXIO_PTZ_NORMAL, Command(4, 0, 9), {0, 4, 0, 1, 0, 0, 0}},
        {"inner 11 is zoom in", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_ZOOM_IN, 1, 9), {0, 4, 0, 1, 0, 1, 0}},
        {"inner 14 is focus out, not the lamp", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_FOCUS_FAR), {0, 7, 0, 1, 0, 0, 0}},
        {"inner 16 is iris close", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_IRIS_CLOSE), {0, 9, 0, 1, 0, 0, 0}},
        {"inner 3 switches the lamp on", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_LAMP, 0), {0, 14, 1, 0, 0, 0, 0}},
        {"inner 3 with stop switches it off", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_LAMP, 1), {0, 14, 0, 0, 0, 0, 0}},
        {"inner 29 starts automatic pan", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_AUTO_PAN, 0), {0, 39, 0, 0, 0, 0, 0}},
        {"inner 29 with stop ends it", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_AUTO_PAN, 1), {0, 40, 0, 0, 0, 0, 0}},
        {"inner 25 moves up-left with both speeds", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_UP_LEFT, 0, 6), {0, 32, 6, 6, 0, 0, 0}},
        {"inner 32 passes as a diagonal", VEXIO_PTZ_NORMAL, Command(32, 1, 6), {0, 32, 6, 6, 0, 1, 0}},
        {"inner 2 switches the light on", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_LIGHT, 0), {0, 66, 0, 0, 1, 0, 1}},
        {"inner 2 with stop switches it off", VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_LIGHT, 1), {0, 66, 0, 0, 0, 0, 1}},
        {"inner 8 sets a preset", VEXIO_PTZ_PRESET, preset(VEXIO_PTZ_SET_PRESET, 4), {0, 11, 0, 4, 0, 0, 0}},
        {"inner 39 goes to it", VEXIO_PTZ_PRESET, preset(VEXIO_PTZ_GOTO_PRESET, 4), {0, 10, 0, 4, 0, 0, 0}},
        {"inner 10 passes as go-to", VEXIO_PTZ_PRESET, preset(VEXIO_PTZ_GOTO_PRESET_OLD, 4), {0, 10, 0, 4, 0, 0, 0}},
        {"inner 9 clears it", VEXIO_PTZ_PRESET, preset(VEXIO_PTZ_CLEAR_PRESET, 4), {0, 12, 0, 4, 0, 0, 0}},
        {"inner 37 starts route 2", VEXIO_PTZ_CRUISE, Command(VEXIO_PTZ_CRUISE_START, 0, 2), {0, 13, 1, 0, 76, 0, 1}},
        {"inner 38 stops it", VEXIO_PTZ_CRUISE, Command(VEXIO_PTZ_CRUISE_STOP, 0, 2), {0, 13, 1, 0, 96, 0, 1}},
        {"inner 34 records track 1", VEXIO_PTZ_TRACK, Command(VEXIO_PTZ_TRACK_RECORD), {0, 45, 1, 0, 0, 0, 0}},
        {"inner 35 ends the recording", VEXIO_PTZ_TRACK, Command(VEXIO_PTZ_TRACK_RECORD_END), {0, 46, 1, 0, 0, 0, 0}},
        {"inner 36 runs it", VEXIO_PTZ_TRACK, Command(VEXIO_PTZ_TRACK_RUN), {0, 47, 1, 0, 0, 0, 0}},
        {"inner 44 stops it", VEXIO_PTZ_TRACK, Command(VEXIO_PTZ_TRACK_STOP), {0, 48, 1, 0, 0, 0, 0}},
        {"inner 45 passes as record", VEXIO_PTZ_TRACK, Command(45), {0, 45, 1, 0, 0, 0, 0}},
        {"the whole picture", VEXIO_PTZ_SEL_ZOOM, Rect(0, 0, 255, 255), {0, 51, 0, 0, 1, 0, 1}},
        {"a line has no zoom", VEXIO_PTZ_SEL_ZOOM, Rect(100, 20, 100, 200), {0, 51, -1766, -1124, 0, 0, 1}},
        {"right to left zooms out", VEXIO_PTZ_SEL_ZOOM, Rect(200, 50, 100, 150), {0, 51, 1445, -1766, -6, 0, 1}},
    };
    // Route 2 runs over preset 5.
    ASSERT_EQ(TRSIM_SetNewDevConfig(kDome.address, kDome.port, "PtzTour", 0,
                                    R"({"Tours": [{}, {"Enable": true, "Points": [{"Preset": 4}]}]})"),
              0);
    // Entry 1 of the tour list is route 2, and its stored preset 4 counts from zero, which makes
    // it preset 5. That preset is saved here, before the loop starts the route, and so is not
    // among the calls the rows count.
    VexioPtzCommandParam five = preset(VEXIO_PTZ_SET_PRESET, 5);
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_PRESET, &five, sizeof(five), nullptr), 0u);
    // The rows share one device and one login without a reset, so earlier rows leave state for
    // later ones: preset 4 is set, visited twice and then cleared, and the track is recorded
    // before it is run. Keep that order when adding rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = PtzCalls(kDome).size();
        VexioPtzCommandParam param = c.param;
        EXPECT_EQ(api().PTZControl(dev, c.outer, &param, sizeof(param), nullptr), 0u);
        const std::vector<TRSIM_PTZ_CALL> calls = PtzCalls(kDome);
        // Comparing with the count taken just before the call shows that this row caused exactly
        // one SDK call, so the last entry belongs to it. Without the assertion, back() could
        // return the call of an earlier row.
        ASSERT_EQ(calls.size(), before + 1);
        const TRSIM_PTZ_CALL& sent = calls.back();
        EXPECT_EQ(sent.channel, c.sent.channel);
        EXPECT_EQ(sent.command, c.sent.command);
        EXPECT_EQ(sent.p1, c.sent.p1);
        EXPECT_EQ(sent.p2, c.sent.p2);
        EXPECT_EQ(sent.p3, c.sent.p3);
        EXPECT_EQ(sent.stop, c.sent.stop);
        EXPECT_EQ(sent.extended, c.sent.extended);
    }
}

TEST_F(PtzControl, PresetNumbersAreOneByte) {
    VexioDevice dev = LoggedIn(kDome);
    VexioPtzCommandParam param = Command(VEXIO_PTZ_SET_PRESET);
    // 257 is 0x0101, so the shared first byte is 1 in either byte order. The second byte belongs
    // to x1 and must not turn the preset number into 257.
    param.uArgs.stRect.x1 = 257;  // the preset byte shares its first byte
    EXPECT_EQ(api().PTZControl(dev, VEXIO_PTZ_PRESET, &param, sizeof(param), nullptr), 0u);
    EXPECT_EQ(PtzCalls(kDome).back().p2, 1);
}

TEST_F(PtzControl, RefusedBeforeTheDevice) {
    VexioDevice idle = Create();
    VexioDevice dev = LoggedIn(kDome);
    VexioPtzCommandParam param = Command(VEXIO_PTZ_UP);
    VexioPtzPointList list;
    std::memset(&list, 0, sizeof(list));
    struct Case {
        const char* what;
        // The calls are stored as functions because the rows go to three entry points and must run
        // after the log is cleared and the last error primed. They capture by reference, so idle,
        // dev, param and list have to outlive the table.
        std::function<uint32_t()> call;
        uint32_t lastError;  // kUntouched: nothing recorded
        const char* line;
    };
    // The login rows use a command that fits their dispatcher, which leaves the missing login as
    // the reason to refuse. The three unsupported outer commands are sent to the wrong dispatcher
    // instead: get-cruise to control, set-cruise to get and get-preset to set.
    const Case cases[] = {
        {"not logged in", [&] { return api().PTZControl(idle, VEXIO_PTZ_NORMAL, &param, sizeof(param), nullptr); }, 4021,
         "[0x0190003e] - VexioPlugin: PTZControl Fail, device not login!"},
        {"get, not logged in", [&] { return api().GetPTZConfig(idle, VEXIO_PTZ_GET_PRESET, &list, sizeof(list), &param); }, 4021,
         "GetPTZConfig Fail, device not login!"},
        {"set, not logged in", [&] { return api().SetPTZConfig(idle, VEXIO_PTZ_SET_CRUISE, &list, sizeof(list), nullptr); }, 4021,
         "SetPTZConfig Fail, device not login!"},
        {"outer command 3", [&] { return api().PTZControl(dev, VEXIO_PTZ_GET_CRUISE, &param, sizeof(param), nullptr); }, 4020,
         "[0x01900015] - [command=3]VexioPlugin: unsupport ptz control"},
        {"get command 4", [&] { return api().GetPTZConfig(dev, VEXIO_PTZ_SET_CRUISE, &list, sizeof(list), &param); }, 4020,
         "[command=4]VexioPlugin: unsupport ptz get"},
        {"set command 9", [&] { return api().SetPTZConfig(dev, VEXIO_PTZ_GET_PRESET, &list, sizeof(list), nullptr); }, 4020,
         "[command=9]VexioPlugin: unsupport ptz set"},
        {"inner 33 is no basic command",
         [&] {
             // An inner command outside the basic set is refused without recording an error,
             // unlike in the preset, cruise and track handlers, which store 4050.
             VexioPtzCommandParam p = Command(VEXIO_PTZ_DEL_FROM_CRUISE);
             return api().PTZControl(dev, VEXIO_PTZ_NORMAL, &p, sizeof(p), nullptr);
         },
         kUntouched, nullptr},
        {"automatic pan with stop flag 2",
         [&] {
             // For automatic pan the stop flag chooses between two SDK commands, 39 for 0 and 40
             // for 1. A flag of 2 matches neither and is refused instead of counting as a stop.
             VexioPtzCommandParam p = Command(VEXIO_PTZ_AUTO_PAN, 2);
             return api().PTZControl(dev, VEXIO_PTZ_NORMAL, &p, sizeof(p), nullptr);
         },
         kUntouched, nullptr},
        {"a move is no preset command",
         [&] {
             VexioPtzCommandParam p = Command(VEXIO_PTZ_UP);
             return api().PTZControl(dev, VEXIO_PTZ_PRESET, &p, sizeof(p), nullptr);
         },
         4050, "VexioPlugin: unsupport preset cmd!"},
        {"a preset is no cruise command",
         [&] {
             // The 11 in the expected line is the SDK's number for setting a preset, as in the
             // command table, and not the inner number 8 that is sent here. The message therefore
             // shows the translated command.
             VexioPtzCommandParam p = Command(VEXIO_PTZ_SET_PRESET);
             return api().PTZControl(dev, VEXIO_PTZ_CRUISE, &p, sizeof(p), nullptr);
         },
         4050, "VexioPlugin: unsupport control cruise cmd:11!"},
        {"a move is no track command",
         [&] {
             VexioPtzCommandParam p = Command(VEXIO_PTZ_UP);
             return api().PTZControl(dev, VEXIO_PTZ_TRACK, &p, sizeof(p), nullptr);
         },
         4050, "VexioPlugin: unsupport control track iPtzCmd!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log().Clear();
        // Stores a known code first. A row marked kUntouched must find that code still there
        // afterwards, which tells it from a row that records an error of its own.
        PrimeLastError();
        // The result is the same for each row. The cause, where one is reported, shows in the last
        // error and the log, so both are checked as well.
        EXPECT_EQ(c.call(), 0x8190005Cu);
        const uint32_t expected = c.lastError == kUntouched ? kPrimedCode : c.lastError;
        EXPECT_EQ(ReadLastError().code, expected);
        if (c.line != nullptr) {
            EXPECT_GE(Log().Find(c.line), 0);
        }
    }
    EXPECT_TRUE(PtzCalls(kDome).empty());
    // A missing parameter block has its own result, ending in 17 instead of 5C, and so stands
    // outside the table.
    EXPECT_EQ(api().PTZControl(dev, VEXIO_PTZ_NORMAL, nullptr, 0, nullptr), 0x81900017u);
}

TEST_F(PtzControl, SdkFailuresAndTheSingleAxisException) {
    VexioDevice dev = LoggedIn(kDome);
    // A single-axis move refused with 0x80000004 counts as done.
    ASSERT_EQ(TRSIM_FailNext("TR_PTZControl", 0x80000004u, 1), 0);
    PrimeLastError();
    // The SDK's refusal of this call is swallowed: the result is success, the last error keeps its
    // primed code, and a log line is the trace that remains.
    VexioPtzCommandParam up = Command(VEXIO_PTZ_UP, 1);
    EXPECT_EQ(api().PTZControl(dev, VEXIO_PTZ_NORMAL, &up, sizeof(up), nullptr), 0u);
    EXPECT_EQ(ReadLastError().code, kPrimedCode);
    EXPECT_GE(Log().Find("TR_PTZControl failed, return ok as it may be command 44 stop tracing"), 0);

    struct Case {
        uint32_t outer;
        VexioPtzCommandParam param;
        const char* operation;
        const char* line;
    };
    // Each row names the SDK entry point its handler uses, in step with the extended column of the
    // command table: light, cruise and area zoom go through TR_PTZControlEx. The two cruise lines
    // differ in their ending, so neither text can be found inside the other.
    const Case cases[] = {
        {VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_UP_LEFT), "TR_PTZControl", "VexioPlugin: toriasdk ptz control fail!"},  // diagonal: no exception
        {VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_LAMP), "TR_PTZControl", "VexioPlugin: toriasdk ptz control lamp fail!"},
        {VEXIO_PTZ_NORMAL, Command(VEXIO_PTZ_LIGHT), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control light fail!"},
        {VEXIO_PTZ_PRESET, Command(VEXIO_PTZ_SET_PRESET), "TR_PTZControl", "VexioPlugin: toriasdk ptz control preset fail!"},
        {VEXIO_PTZ_CRUISE, Command(VEXIO_PTZ_CRUISE_START, 0, 1), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control cruise fail, !"},
        {VEXIO_PTZ_CRUISE, Command(VEXIO_PTZ_CRUISE_STOP, 0, 1), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control cruise fail!"},
        {VEXIO_PTZ_TRACK, Command(VEXIO_PTZ_TRACK_RECORD), "TR_PTZControl", "VexioPlugin: toriasdk ptz control track fail!"},
        {VEXIO_PTZ_SEL_ZOOM, Rect(0, 0, 255, 255), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control sel zoom fail!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Log().Clear();
        ASSERT_EQ(TRSIM_FailNext(c.operation, 0x80000004u, 1), 0);
        VexioPtzCommandParam param = c.param;
        EXPECT_EQ(api().PTZControl(dev, c.outer, &param, sizeof(param), nullptr), 0x8190005Cu);
        // The injected 0x80000004 is stored without bit 31, which leaves 4.
        EXPECT_EQ(ReadLastError().code, 4u);
        EXPECT_GE(Log().Find(c.line), 0);
    }
    // The device's own refusal: the channel has no head.
    VexioPtzCommandParam second = Command(VEXIO_PTZ_UP, 0, 1, 1);
    // The exception for single-axis moves depends on the code as well: this is also an up move,
    // yet the refusal stored as 5 makes it fail.
    EXPECT_EQ(api().PTZControl(dev, VEXIO_PTZ_NORMAL, &second, sizeof(second), nullptr), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, 5u);
}

TEST_F(PtzControl, MovesPresetsAndZoomMoveTheHead) {
    VexioDevice dev = LoggedIn(kDome);
    VexioPtzCommandParam right = Command(VEXIO_PTZ_RIGHT, 0, 8);
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_NORMAL, &right, sizeof(right), nullptr), 0u);
    // The same block is sent again with the stop flag set, so the move has ended before the
    // position is read.
    right.dwStop = 1;
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_NORMAL, &right, sizeof(right), nullptr), 0u);
    int pan = 0, tilt = 0, zoom = 0;
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_GT(pan, 0);
    EXPECT_EQ(tilt, 0);
    // The preset has to bring back this pan value. The next move is downwards, so it is the tilt
    // returning to 0 that shows the head really went back.
    const int stored = pan;
    VexioPtzCommandParam set = Command(VEXIO_PTZ_SET_PRESET);
    set.uArgs.byPresetNum = 2;
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_PRESET, &set, sizeof(set), nullptr), 0u);
    VexioPtzCommandParam down = Command(VEXIO_PTZ_DOWN, 0, 8);
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_NORMAL, &down, sizeof(down), nullptr), 0u);
    down.dwStop = 1;
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_NORMAL, &down, sizeof(down), nullptr), 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_LT(tilt, 0);
    VexioPtzCommandParam go = Command(VEXIO_PTZ_GOTO_PRESET);
    go.uArgs.byPresetNum = 2;
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_PRESET, &go, sizeof(go), nullptr), 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(pan, stored);
    EXPECT_EQ(tilt, 0);
    VexioPtzCommandParam box = Rect(0, 0, 127, 127);  // the top left quarter, four times bigger
    // The box covers 127 * 127 = 16129 of 255 * 255 = 65025 units, and 65025 / 16129 cut to a
    // whole number is the expected zoom of 4.
    ASSERT_EQ(api().PTZControl(dev, VEXIO_PTZ_SEL_ZOOM, &box, sizeof(box), nullptr), 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(zoom, 4);
    // The centre of the box lies above the middle of the picture, so the head tilts up from 0.
    // Down gave a negative tilt, hence up is positive.
    EXPECT_GT(tilt, 0);
}

}  // namespace
}  // namespace hosttest

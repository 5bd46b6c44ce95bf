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

VexioPtzCommandParam Command(uint32_t inner, uint32_t stop = 0, uint32_t speed = 0, int16_t channel = 0) {
    VexioPtzCommandParam param;
    std::memset(&param, 0, sizeof(param));
    param.nChannel = channel;
    param.dwPtzCmd = inner;
    param.dwStop = stop;
    param.dwSpeed = speed;
    return param;
}

VexioPtzCommandParam Rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    VexioPtzCommandParam param = Command(0);
    param.uArgs.stRect.x1 = x1;
    param.uArgs.stRect.y1 = y1;
    param.uArgs.stRect.x2 = x2;
    param.uArgs.stRect.y2 = y2;
    return param;
}

class PtzControl : public PtzLibrary {};

TEST_F(PtzControl, EachCommandReachesTheDeviceAsTheSdkCommand) {
    VexioDevice dev = LoggedIn(kDome);
    struct Case {
        const char* what;
        uint32_t outer;
        VexioPtzCommandParam param;
        TRSIM_PTZ_CALL sent;  // channel, command, p1, p2, p3, stop, extended
    };
    auto preset = [](uint32_t inner, uint8_t number) {
        VexioPtzCommandParam p = Command(inner);
        p.uArgs.byPresetNum = number;
        return p;
    };
    const Case cases[] = {
        {"inner 0 passes as up", 1, Command(0, 0, 5), {0, 0, 0, 5, 0, 0, 0}},
        {"inner 1 passes as down, stop", 1, Command(1, 1, 5), {0, 1, 0, 5, 0, 1, 0}},
        {"inner 21 is up", 1, Command(21, 0, 7), {0, 0, 0, 7, 0, 0, 0}},
        {"inner 24 is right, speed cut to 8 bits", 1, Command(24, 0, 300), {0, 3, 0, 44, 0, 0, 0}},
        {"inner 4 passes as zoom in", 1, Command(4, 0, 9), {0, 4, 0, 1, 0, 0, 0}},
        {"inner 11 is zoom in", 1, Command(11, 1, 9), {0, 4, 0, 1, 0, 1, 0}},
        {"inner 14 is focus out, not the lamp", 1, Command(14), {0, 7, 0, 1, 0, 0, 0}},
        {"inner 16 is iris close", 1, Command(16), {0, 9, 0, 1, 0, 0, 0}},
        {"inner 3 switches the lamp on", 1, Command(3, 0), {0, 14, 1, 0, 0, 0, 0}},
        {"inner 3 with stop switches it off", 1, Command(3, 1), {0, 14, 0, 0, 0, 0, 0}},
        {"inner 29 starts automatic pan", 1, Command(29, 0), {0, 39, 0, 0, 0, 0, 0}},
        {"inner 29 with stop ends it", 1, Command(29, 1), {0, 40, 0, 0, 0, 0, 0}},
        {"inner 25 moves up-left with both speeds", 1, Command(25, 0, 6), {0, 32, 6, 6, 0, 0, 0}},
        {"inner 32 passes as a diagonal", 1, Command(32, 1, 6), {0, 32, 6, 6, 0, 1, 0}},
        {"inner 2 switches the light on", 1, Command(2, 0), {0, 66, 0, 0, 1, 0, 1}},
        {"inner 2 with stop switches it off", 1, Command(2, 1), {0, 66, 0, 0, 0, 0, 1}},
        {"inner 8 sets a preset", 2, preset(8, 4), {0, 11, 0, 4, 0, 0, 0}},
        {"inner 39 goes to it", 2, preset(39, 4), {0, 10, 0, 4, 0, 0, 0}},
        {"inner 10 passes as go-to", 2, preset(10, 4), {0, 10, 0, 4, 0, 0, 0}},
        {"inner 9 clears it", 2, preset(9, 4), {0, 12, 0, 4, 0, 0, 0}},
        {"inner 37 starts route 2", 6, Command(37, 0, 2), {0, 13, 1, 0, 76, 0, 1}},
        {"inner 38 stops it", 6, Command(38, 0, 2), {0, 13, 1, 0, 96, 0, 1}},
        {"inner 34 records track 1", 7, Command(34), {0, 45, 1, 0, 0, 0, 0}},
        {"inner 35 ends the recording", 7, Command(35), {0, 46, 1, 0, 0, 0, 0}},
        {"inner 36 runs it", 7, Command(36), {0, 47, 1, 0, 0, 0, 0}},
        {"inner 44 stops it", 7, Command(44), {0, 48, 1, 0, 0, 0, 0}},
        {"inner 45 passes as record", 7, Command(45), {0, 45, 1, 0, 0, 0, 0}},
        {"the whole picture", 8, Rect(0, 0, 255, 255), {0, 51, 0, 0, 1, 0, 1}},
        {"a line has no zoom", 8, Rect(100, 20, 100, 200), {0, 51, -1766, -1124, 0, 0, 1}},
        {"right to left zooms out", 8, Rect(200, 50, 100, 150), {0, 51, 1445, -1766, -6, 0, 1}},
    };
    // Route 2 runs over preset 5.
    ASSERT_EQ(TRSIM_SetNewDevConfig(kDome.address, kDome.port, "PtzTour", 0,
                                    R"({"Tours": [{}, {"Enable": true, "Points": [{"Preset": 4}]}]})"),
              0);
    VexioPtzCommandParam five = preset(8, 5);
    ASSERT_EQ(api().PTZControl(dev, 2, &five, sizeof(five), nullptr), 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = PtzCalls(kDome).size();
        VexioPtzCommandParam param = c.param;
        EXPECT_EQ(api().PTZControl(dev, c.outer, &param, sizeof(param), nullptr), 0u);
        const std::vector<TRSIM_PTZ_CALL> calls = PtzCalls(kDome);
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
    VexioPtzCommandParam param = Command(8);
    param.uArgs.stRect.x1 = 257;  // the preset byte shares its first byte
    EXPECT_EQ(api().PTZControl(dev, 2, &param, sizeof(param), nullptr), 0u);
    EXPECT_EQ(PtzCalls(kDome).back().p2, 1);
}

TEST_F(PtzControl, RefusedBeforeTheDevice) {
    VexioDevice idle = Create();
    VexioDevice dev = LoggedIn(kDome);
    VexioPtzCommandParam param = Command(21);
    VexioPtzPointList list;
    std::memset(&list, 0, sizeof(list));
    struct Case {
        const char* what;
        std::function<uint32_t()> call;
        uint32_t lastError;  // kUntouched: nothing recorded
        const char* line;
    };
    const Case cases[] = {
        {"not logged in", [&] { return api().PTZControl(idle, 1, &param, sizeof(param), nullptr); }, 4021,
         "[0x0190003e] - VexioPlugin: PTZControl Fail, device not login!"},
        {"get, not logged in", [&] { return api().GetPTZConfig(idle, 9, &list, sizeof(list), &param); }, 4021,
         "GetPTZConfig Fail, device not login!"},
        {"set, not logged in", [&] { return api().SetPTZConfig(idle, 4, &list, sizeof(list), nullptr); }, 4021,
         "SetPTZConfig Fail, device not login!"},
        {"outer command 3", [&] { return api().PTZControl(dev, 3, &param, sizeof(param), nullptr); }, 4020,
         "[0x01900015] - [command=3]VexioPlugin: unsupport ptz control"},
        {"get command 4", [&] { return api().GetPTZConfig(dev, 4, &list, sizeof(list), &param); }, 4020,
         "[command=4]VexioPlugin: unsupport ptz get"},
        {"set command 9", [&] { return api().SetPTZConfig(dev, 9, &list, sizeof(list), nullptr); }, 4020,
         "[command=9]VexioPlugin: unsupport ptz set"},
        {"inner 33 is no basic command",
         [&] {
             VexioPtzCommandParam p = Command(33);
             return api().PTZControl(dev, 1, &p, sizeof(p), nullptr);
         },
         kUntouched, nullptr},
        {"automatic pan with stop flag 2",
         [&] {
             VexioPtzCommandParam p = Command(29, 2);
             return api().PTZControl(dev, 1, &p, sizeof(p), nullptr);
         },
         kUntouched, nullptr},
        {"a move is no preset command",
         [&] {
             VexioPtzCommandParam p = Command(21);
             return api().PTZControl(dev, 2, &p, sizeof(p), nullptr);
         },
         4050, "VexioPlugin: unsupport preset cmd!"},
        {"a preset is no cruise command",
         [&] {
             VexioPtzCommandParam p = Command(8);
             return api().PTZControl(dev, 6, &p, sizeof(p), nullptr);
         },
         4050, "VexioPlugin: unsupport control cruise cmd:11!"},
        {"a move is no track command",
         [&] {
             VexioPtzCommandParam p = Command(21);
             return api().PTZControl(dev, 7, &p, sizeof(p), nullptr);
         },
         4050, "VexioPlugin: unsupport control track iPtzCmd!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log().Clear();
        PrimeLastError();
        EXPECT_EQ(c.call(), 0x8190005Cu);
        const uint32_t expected = c.lastError == kUntouched ? kPrimedCode : c.lastError;
        EXPECT_EQ(ReadLastError().code, expected);
        if (c.line != nullptr) {
            EXPECT_GE(Log().Find(c.line), 0);
        }
    }
    EXPECT_TRUE(PtzCalls(kDome).empty());
    EXPECT_EQ(api().PTZControl(dev, 1, nullptr, 0, nullptr), 0x81900017u);
}

TEST_F(PtzControl, SdkFailuresAndTheSingleAxisException) {
    VexioDevice dev = LoggedIn(kDome);
    // A single-axis move refused with 0x80000004 counts as done.
    ASSERT_EQ(TRSIM_FailNext("TR_PTZControl", 0x80000004u, 1), 0);
    PrimeLastError();
    VexioPtzCommandParam up = Command(21, 1);
    EXPECT_EQ(api().PTZControl(dev, 1, &up, sizeof(up), nullptr), 0u);
    EXPECT_EQ(ReadLastError().code, kPrimedCode);
    EXPECT_GE(Log().Find("TR_PTZControl failed, return ok as it may be command 44 stop tracing"), 0);

    struct Case {
        uint32_t outer;
        VexioPtzCommandParam param;
        const char* operation;
        const char* line;
    };
    const Case cases[] = {
        {1, Command(25), "TR_PTZControl", "VexioPlugin: toriasdk ptz control fail!"},  // diagonal: no exception
        {1, Command(3), "TR_PTZControl", "VexioPlugin: toriasdk ptz control lamp fail!"},
        {1, Command(2), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control light fail!"},
        {2, Command(8), "TR_PTZControl", "VexioPlugin: toriasdk ptz control preset fail!"},
        {6, Command(37, 0, 1), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control cruise fail, !"},
        {6, Command(38, 0, 1), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control cruise fail!"},
        {7, Command(34), "TR_PTZControl", "VexioPlugin: toriasdk ptz control track fail!"},
        {8, Rect(0, 0, 255, 255), "TR_PTZControlEx", "VexioPlugin: toriasdk ptz control sel zoom fail!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Log().Clear();
        ASSERT_EQ(TRSIM_FailNext(c.operation, 0x80000004u, 1), 0);
        VexioPtzCommandParam param = c.param;
        EXPECT_EQ(api().PTZControl(dev, c.outer, &param, sizeof(param), nullptr), 0x8190005Cu);
        EXPECT_EQ(ReadLastError().code, 4u);
        EXPECT_GE(Log().Find(c.line), 0);
    }
    // The device's own refusal: the channel has no head.
    VexioPtzCommandParam second = Command(21, 0, 1, 1);
    EXPECT_EQ(api().PTZControl(dev, 1, &second, sizeof(second), nullptr), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, 5u);
}

TEST_F(PtzControl, MovesPresetsAndZoomMoveTheHead) {
    VexioDevice dev = LoggedIn(kDome);
    VexioPtzCommandParam right = Command(24, 0, 8);
    ASSERT_EQ(api().PTZControl(dev, 1, &right, sizeof(right), nullptr), 0u);
    right.dwStop = 1;
    ASSERT_EQ(api().PTZControl(dev, 1, &right, sizeof(right), nullptr), 0u);
    int pan = 0, tilt = 0, zoom = 0;
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_GT(pan, 0);
    EXPECT_EQ(tilt, 0);
    const int stored = pan;
    VexioPtzCommandParam set = Command(8);
    set.uArgs.byPresetNum = 2;
    ASSERT_EQ(api().PTZControl(dev, 2, &set, sizeof(set), nullptr), 0u);
    VexioPtzCommandParam down = Command(22, 0, 8);
    ASSERT_EQ(api().PTZControl(dev, 1, &down, sizeof(down), nullptr), 0u);
    down.dwStop = 1;
    ASSERT_EQ(api().PTZControl(dev, 1, &down, sizeof(down), nullptr), 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_LT(tilt, 0);
    VexioPtzCommandParam go = Command(39);
    go.uArgs.byPresetNum = 2;
    ASSERT_EQ(api().PTZControl(dev, 2, &go, sizeof(go), nullptr), 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(pan, stored);
    EXPECT_EQ(tilt, 0);
    VexioPtzCommandParam box = Rect(0, 0, 127, 127);  // the top left quarter, four times bigger
    ASSERT_EQ(api().PTZControl(dev, 8, &box, sizeof(box), nullptr), 0u);
    Position(kDome, &pan, &tilt, &zoom);
    EXPECT_EQ(zoom, 4);
    EXPECT_GT(tilt, 0);
}

}  // namespace
}  // namespace hosttest

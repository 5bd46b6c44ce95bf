// Objects, streams and logins that would outlive their owner: destroying an
// object with something still running on it, a start over a stream of the
// other kind, a lost login nobody subscribed to, and an object opened again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/media_support.h"

namespace hosttest {
namespace {

constexpr SimDevice kMediaDevice = {kMediaAddress, kMediaPort, "", 4, 0, 0, 0, 0};

class Lifetime : public MediaLibrary {
protected:
    // An object the test destroys itself (the fixture does not know it).
    static VexioDevice Own() {
        VexioDevice dev = api().CreateInstance();
        EXPECT_NE(dev, nullptr);
        return dev;
    }

    static int Calls(const char* operation) { return TRSIM_CallCount(operation); }
};

TEST_F(Lifetime, DestroyingAnObjectFirstStopsWhatRunsOnIt) {
    // A live stream: stopped, its login given back, no packet after.
    {
        VexioDevice dev = Own();
        StreamRecorder recorder;
        StreamRequest live(1);
        ASSERT_EQ(api().StartStream(dev, &live.record, &StreamRecorder::Callback, &recorder), 0u);
        ASSERT_TRUE(recorder.WaitFor(VEXIO_DATA_STREAM, 3));
        const int stops = Calls("TR_StopRealPlay");
        const int logouts = Calls("TR_Logout");
        EXPECT_EQ(api().DestroyInstance(dev), 0u);
        recorder.Stopped();
        EXPECT_EQ(Calls("TR_StopRealPlay"), stops + 1);
        EXPECT_EQ(Calls("TR_Logout"), logouts + 1);
        ASSERT_EQ(TRSIM_WaitIdle(10000), 0);
        EXPECT_FALSE(recorder.Late());
    }
    // A playback: stopped and its login given back.
    {
        VexioDevice dev = Own();
        StreamRecorder recorder;
        PlayBack play(3, At(8), At(9));
        ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &recorder), 0u);
        ASSERT_TRUE(recorder.WaitFor(VEXIO_DATA_STREAM, 3));
        const int stops = Calls("TR_StopPlayBack");
        const int logouts = Calls("TR_Logout");
        EXPECT_EQ(api().DestroyInstance(dev), 0u);
        recorder.Stopped();
        EXPECT_EQ(Calls("TR_StopPlayBack"), stops + 1);
        EXPECT_EQ(Calls("TR_Logout"), logouts + 1);
        ASSERT_EQ(TRSIM_WaitIdle(10000), 0);
        EXPECT_FALSE(recorder.Late());
    }
    // A record search is closed; the object's own login stays in the
    // registry, as the host closes the device itself.
    {
        VexioDevice dev = Own();
        const VexioDevLoginPara login = LoginRecord(kMediaDevice);
        ASSERT_EQ(api().OpenDevice(dev, &login), 0u);
        VexioFindRecordPara find = Search(3, '1');
        ASSERT_EQ(api().FindRecordFiles(dev, &find), 0u);
        const int closes = Calls("TR_FindClose");
        const int logouts = Calls("TR_Logout");
        EXPECT_EQ(api().DestroyInstance(dev), 0u);
        EXPECT_EQ(Calls("TR_FindClose"), closes + 1);
        EXPECT_EQ(Calls("TR_Logout"), logouts);
    }
    // An idle object: nothing to stop.
    const auto before = SdkCallCounts();
    EXPECT_EQ(api().DestroyInstance(Own()), 0u);
    EXPECT_EQ(SdkCallCounts(), before);
}

TEST_F(Lifetime, AStartEndsTheStreamOfTheOtherKindWithItsOwnStop) {
    VexioDevice dev = Create();
    StreamRecorder live;
    StreamRequest request(1);
    PlayBack play(3, At(8), At(9));

    ASSERT_EQ(api().StartStream(dev, &request.record, &StreamRecorder::Callback, &live), 0u);
    ASSERT_TRUE(live.WaitFor(VEXIO_DATA_STREAM, 3));
    const int realStops = Calls("TR_StopRealPlay");
    const int playStops = Calls("TR_StopPlayBack");
    StreamRecorder recorded;
    ASSERT_EQ(api().StartPlayBack(dev, &play.request, &StreamRecorder::Callback, &recorded), 0u);
    live.Stopped();
    EXPECT_EQ(Calls("TR_StopRealPlay"), realStops + 1);  // the live stream ended by its own stop
    EXPECT_EQ(Calls("TR_StopPlayBack"), playStops);
    ASSERT_TRUE(recorded.WaitFor(VEXIO_DATA_STREAM, 3));

    StreamRecorder again;
    StreamRequest second(2);
    ASSERT_EQ(api().StartStream(dev, &second.record, &StreamRecorder::Callback, &again), 0u);
    recorded.Stopped();
    EXPECT_EQ(Calls("TR_StopPlayBack"), playStops + 1);  // and the playback by its own
    ASSERT_TRUE(again.WaitFor(VEXIO_DATA_STREAM, 3));

    // Both stops on a live stream: the live stream ends whichever is called.
    EXPECT_EQ(api().StopPlayBack(dev), 0u);
    EXPECT_EQ(Calls("TR_StopRealPlay"), realStops + 2);
    again.Stopped();
    EXPECT_EQ(api().StopStream(dev), 0u);
    EXPECT_EQ(Calls("TR_StopRealPlay"), realStops + 2);
    ASSERT_EQ(TRSIM_WaitIdle(10000), 0);
    EXPECT_FALSE(live.Late());
    EXPECT_FALSE(recorded.Late());
    EXPECT_FALSE(again.Late());
}

// The disconnect report of a login that no subscribed object holds: the
// login leaves the registry, so the next object with the same credentials
// logs in afresh instead of being handed the dead handle.
TEST_F(Lifetime, ALostLoginThatNobodySubscribedLeavesTheRegistry) {
    VexioDevice stale = LoggedIn(kDevices[1]);
    const int64_t dead = LoggedLoginHandle(kDevices[1]);
    ASSERT_NE(dead, 0);
    ASSERT_EQ(TRSIM_Disconnect(kDevices[1].address, kDevices[1].port), 1);
    ASSERT_TRUE(Log().WaitFor("[UserID=" + std::to_string(dead) + ",device=127.0.0.12:39000:" + kUser +
                              ",streamtype=0]TR ForceLogoutDevice"));
    EXPECT_GE(Log().Find("[loginid=" + std::to_string(dead) + "]VexioPlugin: get toria implement failed "), 0);

    const int logins = Calls("TR_Login");
    VexioDevice fresh = LoggedIn(kDevices[1]);
    EXPECT_EQ(Calls("TR_Login"), logins + 1);
    EXPECT_NE(LoggedLoginHandle(kDevices[1]), dead);
    char model[64];
    EXPECT_EQ(api().GetConfigParam(fresh, 37, model, sizeof(model), nullptr), 0u);

    // The holder keeps its stale handle; closing it only logs.
    const int logouts = Calls("TR_Logout");
    EXPECT_EQ(api().CloseDevice(stale), 0u);
    EXPECT_EQ(Calls("TR_Logout"), logouts);
    EXPECT_EQ(api().CloseDevice(fresh), 0u);
    EXPECT_EQ(Calls("TR_Logout"), logouts + 1);
}

TEST_F(Lifetime, OpeningAnOpenObjectAgainGivesTheEarlierLoginBack) {
    VexioDevice dev = LoggedIn(kDevices[1]);
    const VexioDevLoginPara same = LoginRecord(kDevices[1]);
    ASSERT_EQ(api().OpenDevice(dev, &same), 0u);  // the same login: one reference
    EXPECT_EQ(Calls("TR_Login"), 1);
    EXPECT_EQ(api().CloseDevice(dev), 0u);
    EXPECT_EQ(Calls("TR_Logout"), 1);  // one close ends it

    ASSERT_EQ(api().OpenDevice(dev, &same), 0u);
    const VexioDevLoginPara other = LoginRecord(kDevices[2]);
    ASSERT_EQ(api().OpenDevice(dev, &other), 0u);  // another device: the first login ends
    EXPECT_EQ(Calls("TR_Logout"), 2);
    VexioDevBaseParam base;
    ASSERT_EQ(api().GetConfigParam(dev, 1, &base, sizeof(base), nullptr), 0u);
    EXPECT_STREQ(base.szSerialNumber, kDevices[2].serial);

    // A refused attempt leaves the login the object holds as it was.
    const VexioDevLoginPara refused = LoginRecord(kDevices[3], "not-the-password");
    EXPECT_EQ(api().OpenDevice(dev, &refused), 0x8190003Fu);
    ASSERT_EQ(api().GetConfigParam(dev, 1, &base, sizeof(base), nullptr), 0u);
    EXPECT_STREQ(base.szSerialNumber, kDevices[2].serial);
    EXPECT_EQ(api().CloseDevice(dev), 0u);
    EXPECT_EQ(Calls("TR_Logout"), 3);
    EXPECT_EQ(Log().Count("TR device logout error"), 0);
}

}  // namespace
}  // namespace hosttest

// Objects, streams and logins that would outlive their owner: destroying an
// object with something still running on it, a start over a stream of the
// other kind, a lost login nobody subscribed to, and an object opened again
// (also while a disconnect worker tears its lost login down).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "host/events_support.h"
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
    EXPECT_EQ(api().GetConfigParam(fresh, VEXIO_GET_DEV_MODEL, model, sizeof(model), nullptr), 0u);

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
    ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_BASE, &base, sizeof(base), nullptr), 0u);
    EXPECT_STREQ(base.szSerialNumber, kDevices[2].serial);

    // A refused attempt leaves the login the object holds as it was.
    const VexioDevLoginPara refused = LoginRecord(kDevices[3], "not-the-password");
    EXPECT_EQ(api().OpenDevice(dev, &refused), 0x8190003Fu);
    ASSERT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_BASE, &base, sizeof(base), nullptr), 0u);
    EXPECT_STREQ(base.szSerialNumber, kDevices[2].serial);
    EXPECT_EQ(api().CloseDevice(dev), 0u);
    EXPECT_EQ(Calls("TR_Logout"), 3);
    EXPECT_EQ(Log().Count("TR device logout error"), 0);
}

// A device that raises a motion alarm every 10 ms, so that the
// SDK's message thread reads the subscriber while the host re-opens it.
constexpr SimDevice kAlarming = {"127.0.0.41", 39000, "IPC-ALARM", 2, 1, 1, 0, 1};

class ReopenDuringTeardown : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        const std::string fleet = std::string(R"({"devices": [{"address": ")") + kAlarming.address +
                                  R"(", "port": )" + std::to_string(kAlarming.port) + R"(, "users": [{"name": ")" +
                                  kUser + R"(", "password": ")" + kPassword + R"("}], "channels": 2,)" +
                                  R"( "alarmScenario": [{"alarm": "motion", "channel": 1, "everyMs": 10}]}]})";
        ASSERT_EQ(TRSIM_AddDevices(fleet.c_str()), 0);
    }

    // Waits (bounded) until every SDK login has been ended.
    static bool AllLoginsEnded() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (TRSIM_CallCount("TR_Logout") < TRSIM_CallCount("TR_Login")) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return TRSIM_CallCount("TR_Logout") == TRSIM_CallCount("TR_Login");
    }

    EventRecorder events;
};

// The host opens and subscribes its object again right after each drop of
// the device, while a disconnect worker tears the lost login down and alarms
// keep arriving: no access to what the object knows about its device races
// (the ThreadSanitizer run covers this test), and every SDK login is ended
// exactly once in the end.
TEST_F(ReopenDuringTeardown, EveryLoginEndsOnceAndNothingRaces) {
    VexioDevice dev = api().CreateInstance();
    ASSERT_NE(dev, nullptr);
    const VexioDevLoginPara login = LoginRecord(kAlarming);
    ASSERT_EQ(api().OpenDevice(dev, &login), 0u);
    ASSERT_EQ(api().SetEventCallBack(dev, &EventRecorder::Callback, &events), 0u);
    ASSERT_TRUE(Log().WaitFor("Event.Sub"));

    constexpr int kRounds = 20;
    int dropped = 0;
    for (int round = 0; round < kRounds; ++round) {
        dropped += TRSIM_Disconnect(kAlarming.address, kAlarming.port);
        EXPECT_EQ(api().OpenDevice(dev, &login), 0u) << round;
        api().SetEventCallBack(dev, &EventRecorder::Callback, &events);  // may meet a login torn down meanwhile
        VexioDevBaseParam base;
        api().GetConfigParam(dev, VEXIO_GET_DEV_BASE, &base, sizeof(base), nullptr);
        uint32_t online = 0;
        EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_CONN_STATUS, &online, sizeof(online), nullptr), 0u);
    }
    EXPECT_GE(dropped, 1);
    ASSERT_TRUE(Log().WaitFor("Start Disconnect", dropped));

    api().SetEventCallBack(dev, nullptr, nullptr);
    EXPECT_EQ(api().CloseDevice(dev), 0u);
    EXPECT_EQ(api().DestroyInstance(dev), 0u);  // waits for a teardown that still holds it
    EXPECT_TRUE(AllLoginsEnded()) << TRSIM_CallCount("TR_Login") << " logins, " << TRSIM_CallCount("TR_Logout")
                                  << " logouts";

    // The registry holds nothing stale: a new object logs in afresh and works.
    VexioDevice fresh = LoggedIn(kAlarming);
    char model[64];
    EXPECT_EQ(api().GetConfigParam(fresh, VEXIO_GET_DEV_MODEL, model, sizeof(model), nullptr), 0u);
}

}  // namespace
}  // namespace hosttest

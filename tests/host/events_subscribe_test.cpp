// Event subscription through DeviceObject_SetEventCallBack: the listen call
// chosen by the device's software version and the failures on the way.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/events_support.h"

namespace hosttest {
namespace {

class EventSubscription : public EventsLibrary {};

TEST_F(EventSubscription, ListenCallFollowsTheSoftwareVersion) {
    struct Case {
        const SimDevice* device;
        int version;
        const char* call;
        const char* otherCall;
    };
    const Case cases[] = {
        {&kOlderCamera, 4, "TR_StartListen", "TR_StartListenEx"},
        {&kRecorder20, 5, "TR_StartListenEx", "TR_StartListen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device->address);
        VexioDevice dev = LoggedIn(*c.device);
        const int64_t handle = LoggedLoginHandle(*c.device);
        const int calls = TRSIM_CallCount(c.call);
        const int others = TRSIM_CallCount(c.otherCall);
        ASSERT_EQ(api().SetEventCallBack(dev, &EventRecorder::Callback, &events), 0u);
        EXPECT_EQ(TRSIM_CallCount(c.call), calls + 1);
        EXPECT_EQ(TRSIM_CallCount(c.otherCall), others);
        EXPECT_GE(Log().Find("[loginId=" + std::to_string(handle) +
                             "]Event.Sub Toria Equipment Software Version is " + std::to_string(c.version) + "\r\n"),
                  0);
        events.Clear();
        Push(*c.device, TR_MOTION_ALARM_EX, {1});
        EXPECT_EQ(events.Events().size(), 1u);

        const int stops = TRSIM_CallCount("TR_StopListen");
        ASSERT_EQ(api().SetEventCallBack(dev, nullptr, nullptr), 0u);
        EXPECT_EQ(TRSIM_CallCount("TR_StopListen"), stops + 1);
        events.Clear();
        Push(*c.device, TR_MOTION_ALARM_EX, {1}, 0);
        EXPECT_TRUE(events.Events().empty());
    }
    EXPECT_GE(Log().Find("[ip=127.0.0.21,port=39000]Event.Sub"), 0);
    EXPECT_GE(Log().Find("[nQueryWaittime=1000]"), 0);
}

// A listen call that fails leaves the object without its login: the
// converted error comes back, the object is not subscribed, and its
// reference to the login is given back (here the last one: the SDK login ends).
TEST_F(EventSubscription, FailedStartOfListeningGivesTheLoginUp) {
    struct Case {
        const SimDevice* device;
        const char* call;
        const char* line;
    };
    const Case cases[] = {
        {&kOlderCamera, "TR_StartListen",
         "[0x0190004a] - [ip=127.0.0.21,port=39000,trnetsdk.errorcode=108]Event.Sub TR_StartListen failed"},
        {&kRecorder20, "TR_StartListenEx",
         "[0x0190004a] - [ip=127.0.0.22,port=39000,trnetsdk.errorcode=108]Event.Sub TR_StartListenEx failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        VexioDevice dev = LoggedIn(*c.device);
        const int logouts = TRSIM_CallCount("TR_Logout");
        ASSERT_EQ(TRSIM_FailNext(c.call, 0x8000006Cu, 1), 0);
        EXPECT_EQ(api().SetEventCallBack(dev, &EventRecorder::Callback, &events), 0x8190004Au);
        EXPECT_EQ(ReadLastError().code, 0x6Cu);
        EXPECT_GE(Log().Find(c.line), 0);
        EXPECT_EQ(TRSIM_CallCount("TR_Logout"), logouts + 1);
        char model[64];
        EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_MODEL, model, sizeof(model), nullptr),
                  0x8190005Cu);  // no login any more
        Push(*c.device, TR_MOTION_ALARM_EX, {1}, 0);
        EXPECT_TRUE(events.Events().empty());
    }
}

TEST_F(EventSubscription, FailedVersionQueryChangesNothing) {
    VexioDevice dev = Subscribed(kRecorder20);
    const std::map<std::string, int> before = SdkCallCounts();
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", 0x80000068u, 2), 0);
    for (VexioEventCallback cb : {&EventRecorder::Callback, static_cast<VexioEventCallback>(nullptr)}) {
        EXPECT_EQ(api().SetEventCallBack(dev, cb, nullptr), 0x81900044u);
        EXPECT_EQ(ReadLastError().code, 0x68u);
    }
    std::map<std::string, int> after = SdkCallCounts();
    EXPECT_EQ(after["TR_QueryDevState"], before.at("TR_QueryDevState") + 2);
    after["TR_QueryDevState"] = before.at("TR_QueryDevState");
    after["TR_GetLastError"] = before.at("TR_GetLastError");
    EXPECT_EQ(after, before);  // nothing started or stopped
    EXPECT_GE(Log().Find("[0x01900044] - [ip=127.0.0.22,port=39000,trnetsdk.errorcode=104]TR_QueryDevState failed"),
              0);
    // Still subscribed, with the first callback and its user value.
    Push(kRecorder20, TR_MOTION_ALARM_EX, {1});
    ASSERT_EQ(events.Events().size(), 1u);
    EXPECT_EQ(events.Events()[0].user, &events);

    VexioDevice fresh = Create();  // never logged in: the query cannot be made
    EXPECT_EQ(api().SetEventCallBack(fresh, &EventRecorder::Callback, &events), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, 0x4u);
}

}  // namespace
}  // namespace hosttest

// The event manager on the core library: the connection status each device
// object remembers, the mark a fresh login leaves, read command 35 without a
// login, and what the message handler answers the SDK.
#include <cstdio>
#include <memory>
#include <vector>

#include "events_fixture.h"
#include "trnetsdk.h"

namespace events_test {
namespace {

using login_test::kAdminPassword;

constexpr uint32_t kOnline = 0x20223;
constexpr uint32_t kOffline = 0x20224;
constexpr uint32_t kNone = 0;

class EventManager : public login_test::LoginFixture {
protected:
    // A device object with a callback, as a subscribed one has.
    std::unique_ptr<CToriaDeviceObjectImplement> WithCallback(int64_t handle = 0) {
        auto dev = std::make_unique<CToriaDeviceObjectImplement>();
        dev->m_hLoginHandle.store(handle);
        dev->m_pEventUser.store(&events);
        dev->m_pfnEventCB.store(&UnitEventRecorder::Callback);
        return dev;
    }

    // The code delivered by one report, kNone when nothing was.
    uint32_t Report(CToriaDeviceObjectImplement* dev, int32_t status) {
        EventMgr()->NotifyConnStatus(dev, status, &dev->m_hLoginHandle);
        const std::vector<UnitEvent> got = events.Take();
        EXPECT_LE(got.size(), 1u);
        if (got.empty()) return kNone;
        EXPECT_EQ(got[0].dev, dev);
        EXPECT_EQ(got[0].channel, 1);
        EXPECT_EQ(got[0].source, 0u);
        return got[0].code;
    }

    UnitEventRecorder events;
};

TEST_F(EventManager, EachObjectSuppressesOnlyItsOwnRepeatedStatus) {
    auto a = WithCallback();
    auto b = WithCallback();
    struct Step {
        CToriaDeviceObjectImplement* dev;
        int32_t status;
        uint32_t delivered;
    };
    const Step steps[] = {
        {a.get(), 1, kOnline},  {a.get(), 1, kNone},    {b.get(), 1, kOnline}, {b.get(), 1, kNone},
        {a.get(), 0, kOffline}, {b.get(), 1, kNone},    {a.get(), 0, kNone},   {a.get(), 1, kOnline},
        // An invalid status delivers nothing and forgets the delivery, so it
        // is tried again, and so is the status that follows.
        {a.get(), 2, kNone},    {a.get(), 2, kNone},    {a.get(), 1, kOnline}, {b.get(), 0, kOffline},
    };
    int invalid = 0;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(Report(steps[i].dev, steps[i].status), steps[i].delivered);
        invalid += steps[i].status == 2 ? 1 : 0;
    }
    EXPECT_EQ(log.Count("]Event.Deliver invalid "), static_cast<size_t>(invalid));
    EXPECT_EQ(log.Count("]Event.Deliver break"), 4u);
}

TEST_F(EventManager, WithoutObjectOrCallbackNothingIsDeliveredAndTheStatusIsTriedAgain) {
    std::atomic<int64_t> unknown{4242};
    EventMgr()->NotifyConnStatus(nullptr, 1, &unknown);
    EXPECT_EQ(log.Count("[loginId=4242, m_nConnStatus=1]pTrDevice is NULL "), 1u);

    auto dev = WithCallback(4343);
    dev->m_pfnEventCB.store(nullptr);
    EXPECT_EQ(Report(dev.get(), 1), kNone);
    EXPECT_EQ(dev->m_isReport.load(), 0);
    EXPECT_EQ(log.Count("[loginId=4343, m_nConnStatus=1]EventCB is NULL"), 1u);
    dev->m_pfnEventCB.store(&UnitEventRecorder::Callback);
    EXPECT_EQ(Report(dev.get(), 1), kOnline);

    // Without an object, the subscriber of the login is the one concerned.
    EventMgr()->SetSubEventDev(dev.get(), 1);
    EventMgr()->NotifyConnStatus(nullptr, 0, &dev->m_hLoginHandle);
    const std::vector<UnitEvent> got = events.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, kOffline);
    EXPECT_EQ(got[0].dev, dev.get());
    EventMgr()->RemoveSubEventDev(dev.get());
}

TEST_F(EventManager, FreshLoginMarksTheObjectOnlineWithoutAnEvent) {
    auto first = WithCallback();
    const VexioDevLoginPara record = [] {
        VexioDevLoginPara r{};
        std::snprintf(r.szDevIp, sizeof(r.szDevIp), "%s", login_test::kRecorderAddress);
        std::snprintf(r.szUserName, sizeof(r.szUserName), "admin");
        std::snprintf(r.szPassword, sizeof(r.szPassword), "%s", kAdminPassword);
        r.nPort = login_test::kPort;
        return r;
    }();
    // Reported offline, then a fresh login: the next online report counts as
    // already delivered.
    EXPECT_EQ(Report(first.get(), 0), kOffline);
    ASSERT_EQ(first->OpenDevice(&record), 0u);
    EXPECT_EQ(first->m_nConnStatus.load(), 1);
    EXPECT_TRUE(events.Take().empty());
    EXPECT_EQ(Report(first.get(), 1), kNone);

    // An object that only shares the login keeps its own memory.
    auto second = WithCallback();
    ASSERT_EQ(second->OpenDevice(&record), 0u);
    EXPECT_EQ(second->m_nConnStatus.load(), -1);
    EXPECT_EQ(Report(second.get(), 1), kOnline);
    EXPECT_EQ(first->CloseDevice(), 0u);
    EXPECT_EQ(second->CloseDevice(), 0u);
}

TEST_F(EventManager, ReadThirtyFiveWithoutLoginAnswersOfflineWithoutAsking) {
    auto dev = WithCallback();
    uint32_t word = 0xA5A5A5A5u;
    EXPECT_EQ(dev->GetConnStatus(&word, sizeof(word), nullptr), 0u);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryDevState"), 0);
    const std::vector<UnitEvent> got = events.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, kOffline);
    EXPECT_EQ(got[0].type, 0x10302u);
    EXPECT_EQ(dev->GetConnStatus(&word, sizeof(word), nullptr), 0u);
    EXPECT_TRUE(events.Take().empty());
}

TEST_F(EventManager, MessageHandlerAnswersWhetherTheMessageReachedAnObject) {
    auto dev = WithCallback(77);
    auto silent = WithCallback(78);
    silent->m_pfnEventCB.store(nullptr);
    VexioDvrInfo info{};
    info.byChanNum = 2;
    dev->SetDvrInfo(info);
    EventMgr()->SetSubEventDev(dev.get(), 1);
    EventMgr()->SetSubEventDev(dev.get(), 1);
    EventMgr()->SetSubEventDev(silent.get(), 1);
    char motion[] = {1, 1};
    struct Case {
        const char* what;
        uint32_t command;
        int64_t login;
        char* buffer;
        uint32_t length;
        int answer;
        size_t events;
    };
    const Case cases[] = {
        {"motion", TR_MOTION_ALARM_EX, 77, motion, 2, 1, 2},
        {"no buffer", TR_MOTION_ALARM_EX, 77, nullptr, 2, 0, 0},
        {"no subscriber", TR_MOTION_ALARM_EX, 79, motion, 2, 0, 0},
        {"subscriber without callback", TR_MOTION_ALARM_EX, 78, motion, 2, 0, 0},
        {"command without events", TR_HEARTBEAT_ALARM_EX, 77, motion, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EventMgr()->EventMsgCb(c.command, c.login, c.buffer, c.length, "10.1.1.1", 39000, nullptr),
                  c.answer);
        EXPECT_EQ(events.Take().size(), c.events);
    }
    // Subscribed twice and cancelled once (as the teardown cancels, keeping
    // the callback): still subscribed.
    EventMgr()->SetSubEventDev(dev.get(), 0);
    EXPECT_EQ(EventMgr()->EventMsgCb(TR_MOTION_ALARM_EX, 77, motion, 2, "10.1.1.1", 39000, nullptr), 1);
    EXPECT_EQ(events.Take().size(), 2u);
    EventMgr()->SetSubEventDev(dev.get(), 0);
    EXPECT_EQ(EventMgr()->EventMsgCb(TR_MOTION_ALARM_EX, 77, motion, 2, "10.1.1.1", 39000, nullptr), 0);
    EXPECT_EQ(log.Count("[ip=10.1.1.1,port=39000,loginId=77,AlarmT=0x2102]Event.Deliver"), 4u);
    EventMgr()->RemoveSubEventDev(silent.get());
}

}  // namespace
}  // namespace events_test

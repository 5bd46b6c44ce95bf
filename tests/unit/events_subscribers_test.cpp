// The event manager's subscriber list and its index by login: which object
// a login's messages reach as objects subscribe, cancel, change their login
// and go away, and a removal that waits for deliveries on other threads.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "events_fixture.h"
#include "trnetsdk.h"

namespace events_test {
namespace {

using Dev = CToriaDeviceObjectImplement;

std::unique_ptr<Dev> Object(int64_t handle) {
    auto dev = std::make_unique<Dev>();
    dev->m_hLoginHandle.store(handle);
    return dev;
}

class Subscribers : public login_test::LoginFixture {
protected:
    void TearDown() override {
        for (Dev* dev : m_made) EventMgr()->RemoveSubEventDev(dev);
        LoginFixture::TearDown();
    }
    Dev* Make(int64_t handle) {
        m_objects.push_back(Object(handle));
        m_made.push_back(m_objects.back().get());
        return m_made.back();
    }

private:
    std::vector<std::unique_ptr<Dev>> m_objects;
    std::vector<Dev*> m_made;
};

// Each step changes the list or a login and then names who receives the
// messages of logins 1 and 2.
TEST_F(Subscribers, FirstSubscriberOfALoginFollowsTheListsOrder) {
    Dev* a = Make(1);
    Dev* b = Make(1);
    Dev* c = Make(2);
    enum Action { Subscribe, Cancel, Remove, Relogin };
    struct Step {
        Action action;
        Dev* dev;
        int64_t handle;  // Relogin: the object's new login
        Dev* first1;
        Dev* first2;
        size_t entries;
    };
    const Step steps[] = {
        {Subscribe, a, 0, a, nullptr, 1},
        {Subscribe, b, 0, a, nullptr, 2},
        {Subscribe, c, 0, a, c, 3},
        // A second entry: a cancel takes the first, and the object keeps its
        // place of the second, after b.
        {Subscribe, a, 0, a, c, 4},
        {Cancel, a, 0, b, c, 3},
        {Cancel, a, 0, b, c, 2},
        {Subscribe, a, 0, b, c, 3},
        {Cancel, b, 0, a, c, 2},
        // A new login: the old one's messages no longer reach the object, the
        // new one's do, in the list's order (c subscribed before a).
        {Relogin, a, 2, nullptr, c, 2},
        {Relogin, c, 1, c, a, 2},
        // A login that ended (handle 0) receives nothing.
        {Relogin, c, 0, nullptr, a, 2},
        {Remove, a, 0, nullptr, nullptr, 1},
        {Cancel, c, 0, nullptr, nullptr, 0},
        {Cancel, c, 0, nullptr, nullptr, 0},  // nothing left to cancel
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& s = steps[i];
        switch (s.action) {
            case Subscribe:
                EventMgr()->SetSubEventDev(s.dev, 1);
                break;
            case Cancel:
                EventMgr()->SetSubEventDev(s.dev, 0);
                break;
            case Remove:
                EventMgr()->RemoveSubEventDev(s.dev);
                break;
            case Relogin:
                s.dev->m_hLoginHandle.store(s.handle);
                EventMgr()->RekeySubEventDev(s.dev);
                break;
        }
        EXPECT_EQ(EventMgr()->FindSubEventDev(1), s.first1);
        EXPECT_EQ(EventMgr()->FindSubEventDev(2), s.first2);
        EXPECT_EQ(EventMgr()->SubscriberCount(), s.entries);
    }
}

// Thousands of logins, each with its own subscriber: every login's message
// reaches its own object, also after half of them went away.
TEST_F(Subscribers, ManyLoginsEachReachTheirOwnObject) {
    constexpr int kObjects = 3000;
    UnitEventRecorder events;
    std::vector<Dev*> objects;
    for (int i = 0; i < kObjects; ++i) {
        Dev* dev = Make(1000 + i);
        dev->m_pEventUser.store(&events);
        dev->m_pfnEventCB.store(&UnitEventRecorder::Callback);
        VexioDvrInfo info{};
        info.byChanNum = 1;
        dev->SetDvrInfo(info);
        EventMgr()->SetSubEventDev(dev, 1);
        objects.push_back(dev);
    }
    for (int i = 0; i < kObjects; i += 2) EventMgr()->RemoveSubEventDev(objects[static_cast<size_t>(i)]);
    char motion[1] = {1};
    for (int i = 0; i < kObjects; ++i) {
        const int delivered = EventMgr()->EventMsgCb(TR_MOTION_ALARM_EX, 1000 + i, motion, 1, "127.0.0.1", 39000, nullptr);
        EXPECT_EQ(delivered, i % 2) << "login " << 1000 + i;
    }
    const std::vector<UnitEvent> got = events.Take();
    ASSERT_EQ(got.size(), static_cast<size_t>(kObjects / 2));
    for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].dev, objects[2 * k + 1]);
}

// A delivery in progress on other threads holds the object: removing it
// waits until every one of them returned.
TEST_F(Subscribers, RemovalWaitsForDeliveriesOnOtherThreads) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        int inside = 0;
        bool open = false;
    } gate;
    Dev* dev = Make(77);
    dev->m_pEventUser.store(&gate);
    dev->m_pfnEventCB.store([](VexioDevice, uint32_t, int32_t, void*, void*, void* user) {
        auto* g = static_cast<Gate*>(user);
        std::unique_lock<std::mutex> lock(g->mutex);
        ++g->inside;
        g->cv.notify_all();
        g->cv.wait(lock, [g] { return g->open; });
    });
    VexioDvrInfo info{};
    info.byChanNum = 1;
    dev->SetDvrInfo(info);
    EventMgr()->SetSubEventDev(dev, 1);

    char motion[1] = {1};
    std::vector<std::thread> deliveries;
    for (int i = 0; i < 2; ++i) {
        deliveries.emplace_back(
            [&] { EventMgr()->EventMsgCb(TR_MOTION_ALARM_EX, 77, motion, 1, "127.0.0.1", 39000, nullptr); });
    }
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        ASSERT_TRUE(gate.cv.wait_for(lock, std::chrono::seconds(30), [&] { return gate.inside == 2; }));
    }
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        EventMgr()->RemoveSubEventDev(dev);
        removed.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load());  // both deliveries still run
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.cv.notify_all();
    for (std::thread& t : deliveries) t.join();
    remover.join();
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(EventMgr()->FindSubEventDev(77), nullptr);
    EXPECT_EQ(EventMgr()->EventMsgCb(TR_MOTION_ALARM_EX, 77, motion, 1, "127.0.0.1", 39000, nullptr), 0);
}

}  // namespace
}  // namespace events_test

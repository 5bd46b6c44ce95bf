// The disconnect pool with the library started: a storm of disconnects torn
// down by the workers, workers in parallel, reports nobody owns, and an
// object destroyed while a worker tears it down.
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "events_fixture.h"

namespace events_test {
namespace {

using login_test::kAdminPassword;

constexpr int kFleetSize = 32;
constexpr int kGuardMs = 30000;  // only against a hang

std::string FleetAddress(int i) { return "127.0.1." + std::to_string(i + 1); }

std::string StormFleetJson() {
    std::string json = R"({"devices": [)";
    for (int i = 0; i < kFleetSize; ++i) {
        json += std::string(i != 0 ? "," : "") + R"({"address": ")" + FleetAddress(i) +
                R"(", "port": 39000, "channels": 4, "users": [{"name": "admin", "password": ")" + kAdminPassword +
                R"("}]})";
    }
    return json + "]}";
}

VexioDevLoginPara Record(const std::string& address) {
    VexioDevLoginPara record{};
    std::snprintf(record.szDevIp, sizeof(record.szDevIp), "%s", address.c_str());
    std::snprintf(record.szUserName, sizeof(record.szUserName), "admin");
    std::snprintf(record.szPassword, sizeof(record.szPassword), "%s", kAdminPassword);
    record.nPort = login_test::kPort;
    return record;
}

// The library started as the host starts it: the disconnect callback and
// the eight workers are the plugin's own.
class DisconnectPool : public login_test::LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        LineWaiter::Current() = &waiter;
        vexio::SetLogCallback(&LineWaiter::Callback);
        ASSERT_EQ(DeviceObject_Init(nullptr), 0u);
        ASSERT_EQ(TRSIM_AddDevices(StormFleetJson().c_str()), 0);
    }
    void TearDown() override {
        log.Release();  // never leave a worker held
        DeviceObject_Fini();
        LineWaiter::Current() = nullptr;
        LoginFixture::TearDown();
    }

    std::unique_ptr<CToriaDeviceObjectImplement> Subscribed(int i) {
        auto dev = std::make_unique<CToriaDeviceObjectImplement>();
        const VexioDevLoginPara record = Record(FleetAddress(i));
        EXPECT_EQ(dev->OpenDevice(&record), 0u);
        EXPECT_EQ(dev->SetEventCallBack(&UnitEventRecorder::Callback, &events, 1), 0u);
        return dev;
    }

    LineWaiter waiter;
    UnitEventRecorder events;
};

TEST_F(DisconnectPool, StormOfDisconnectsIsTornDownByTheWorkers) {
    std::vector<std::unique_ptr<CToriaDeviceObjectImplement>> devices;
    for (int i = 0; i < kFleetSize; ++i) devices.push_back(Subscribed(i));
    ASSERT_EQ(Registry()->EntryCount(), static_cast<size_t>(kFleetSize));
    ASSERT_EQ(EventMgr()->SubscriberCount(), static_cast<size_t>(kFleetSize));
    const int logins = TRSIM_CallCount("TR_Login");

    // Every device drops its login at once.
    std::vector<std::thread> links;
    for (int i = 0; i < kFleetSize; ++i) {
        links.emplace_back([i] { EXPECT_EQ(TRSIM_Disconnect(FleetAddress(i).c_str(), login_test::kPort), 1); });
    }
    for (std::thread& t : links) t.join();
    ASSERT_EQ(TRSIM_WaitIdle(kGuardMs), 0);
    ASSERT_TRUE(EventMgr()->WaitDisconnectsDone(kGuardMs));

    EXPECT_EQ(Registry()->EntryCount(), 0u);
    EXPECT_EQ(EventMgr()->SubscriberCount(), 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_Logout"), kFleetSize);
    EXPECT_EQ(log.Count(" Start Disconnect"), static_cast<size_t>(kFleetSize));
    EXPECT_EQ(log.Count("get toria implement failed"), 0u);
    for (const auto& dev : devices) {
        EXPECT_EQ(dev->m_hLoginHandle.load(), 0);
        EXPECT_EQ(dev->m_nConnStatus.load(), -1);  // the subscription ended
        // The teardown's unsubscribe leaves the host's callback stored.
        EXPECT_EQ(dev->m_pfnEventCB.load(), &UnitEventRecorder::Callback);
    }
    EXPECT_TRUE(events.Take().empty());  // a disconnect alone raises no event

    // Nothing stale is left to share: each object logs in afresh.
    for (int i = 0; i < kFleetSize; ++i) {
        const VexioDevLoginPara record = Record(FleetAddress(i));
        EXPECT_EQ(devices[static_cast<size_t>(i)]->OpenDevice(&record), 0u);
    }
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), logins + kFleetSize);
    for (const auto& dev : devices) EXPECT_EQ(dev->CloseDevice(), 0u);
    EXPECT_EQ(Registry()->EntryCount(), 0u);
}

// While one worker is held inside its teardown, another takes the next
// report. Neither login is held by a subscribed object: both reports end
// with the "get toria implement failed" line.
TEST_F(DisconnectPool, WorkersTearDownInParallelAndDropReportsNobodyOwns) {
    log.HoldAt(" Start Disconnect");
    EventMgr()->ProcDisconnect(111, "10.0.0.1", 39000, nullptr);
    ASSERT_TRUE(log.WaitHeld());
    EventMgr()->ProcDisconnect(222, "10.0.0.2", 39000, nullptr);
    ASSERT_TRUE(waiter.WaitFor(log, "VexioPlugin: get toria implement failed "));
    EXPECT_EQ(log.Count("get toria implement failed"), 1u);  // the first is still held
    log.Release();
    ASSERT_TRUE(EventMgr()->WaitDisconnectsDone(kGuardMs));
    EXPECT_EQ(log.Count("[loginid=111]VexioPlugin: get toria implement failed "), 1u);
    EXPECT_EQ(log.Count("[loginid=222]VexioPlugin: get toria implement failed "), 1u);
    EXPECT_EQ(log.Count("VexioPlugin: toria ProcDisconnect callback! ip 10.0.0.2 port 39000 handle 222"), 1u);
}

// DestroyInstance of an object that a worker is tearing down waits for the
// worker: the object is never used after it was deleted.
TEST_F(DisconnectPool, DestroyWaitsForTheTeardownOfItsObject) {
    auto dev = Subscribed(0);
    log.HoldAt("VexioPlugin: Logout dev");  // the first line of the teardown
    ASSERT_EQ(TRSIM_Disconnect(FleetAddress(0).c_str(), login_test::kPort), 1);
    ASSERT_TRUE(log.WaitHeld());
    std::thread destroyer([&] {
        DeviceObject_DestroyInstance(dev.release());
    });
    std::this_thread::yield();
    log.Release();
    destroyer.join();
    ASSERT_TRUE(EventMgr()->WaitDisconnectsDone(kGuardMs));
    EXPECT_EQ(EventMgr()->SubscriberCount(), 0u);
    EXPECT_EQ(Registry()->EntryCount(), 0u);  // the teardown finished its work
}

}  // namespace
}  // namespace events_test

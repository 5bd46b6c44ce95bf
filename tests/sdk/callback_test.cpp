// Callbacks on the SDK's own thread: disconnects, waiting for idle, clean-up
// while callbacks are pending, and the per-thread last error.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <set>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

// Drops logins with TRSIM_Disconnect and checks what the disconnect callback sees and may do on
// the SDK's thread. Most tests call TR_Init again to put a Hook in place of the fixture's
// recorder, and do so before they log in. The callback's results are read only after a promise or
// TRSIM_WaitIdle says it has run. A Hook and what its lambda captures are locals of the test, so
// they must outlive the callbacks that use them.
constexpr auto kGuard = std::chrono::seconds(30);  // only against a hang

// A disconnect callback that runs a test's function.
struct Hook {
    std::function<void(TR_HANDLE)> run;
    // The SDK takes a plain function pointer, so the Hook travels as the user pointer and is cast
    // back here. Address and port are dropped, as no hook needs them.
    static void TR_CALL Callback(TR_HANDLE handle, const char*, int, void* user) {
        static_cast<Hook*>(user)->run(handle);
    }
};

TEST_F(SdkTest, DisconnectReportsEachLoginOnAnSdkThread) {
    const TR_HANDLE admin = LoginRecorder();
    const TR_HANDLE viewer = LoginRecorder("viewer", kViewerPassword);
    const TR_HANDLE camera = LoginCamera();
    const TR_HANDLE otherPort = TR_Login(kRecorder, 39001, "admin", kAdminPassword, nullptr, nullptr);
    ASSERT_NE(admin, 0);
    ASSERT_NE(viewer, 0);
    ASSERT_NE(camera, 0);
    ASSERT_NE(otherPort, 0);

    // The result counts the dropped logins. Only admin and viewer match both address and port:
    // camera differs in the address, otherPort in the port.
    EXPECT_EQ(TRSIM_Disconnect(kRecorder, kPort), 2);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);
    const std::vector<DisconnectReport> reports = disconnects.Reports();
    ASSERT_EQ(reports.size(), 2u);
    std::set<TR_HANDLE> reported;
    for (const DisconnectReport& report : reports) {
        reported.insert(report.handle);
        EXPECT_EQ(report.address, kRecorder);
        EXPECT_EQ(report.port, kPort);
        EXPECT_EQ(report.user, &disconnects);
        EXPECT_NE(report.thread, std::this_thread::get_id());
    }
    // Compared as a set, because the order of the two reports does not matter here.
    EXPECT_EQ(reported, (std::set<TR_HANDLE>{admin, viewer}));

    // The dropped logins are gone; the others and the device stay.
    EXPECT_EQ(TR_Logout(admin), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    // No login is left on the device, so nothing is dropped. An unknown address gives 0 as well,
    // while a null one is an error.
    EXPECT_EQ(TRSIM_Disconnect(kRecorder, kPort), 0);
    EXPECT_EQ(TRSIM_Disconnect("127.0.0.9", kPort), 0);
    EXPECT_EQ(TRSIM_Disconnect(nullptr, kPort), -1);
    EXPECT_EQ(TR_Logout(camera), 1);
    EXPECT_EQ(TR_Logout(otherPort), 1);
    const TR_HANDLE again = LoginRecorder();
    EXPECT_NE(again, 0);
    EXPECT_EQ(TR_Logout(again), 1);
    // The three successful logouts since then must add no report, as the callback is for dropped
    // connections only.
    EXPECT_EQ(disconnects.Reports().size(), 2u);
}

TEST_F(SdkTest, WaitIdleArguments) {
    EXPECT_EQ(TRSIM_WaitIdle(0), 0);
    EXPECT_EQ(TRSIM_WaitIdle(-1), -1);
    TR_Cleanup();
    // After the clean-up both calls still answer 0, as there is nothing to wait for and nobody to
    // drop.
    EXPECT_EQ(TRSIM_WaitIdle(0), 0);
    EXPECT_EQ(TRSIM_Disconnect(kRecorder, kPort), 0);
}

TEST_F(SdkTest, LastErrorIsPerThread) {
    std::promise<unsigned int> inCallback;
    // Logs out a handle that was not issued, which leaves an error on the SDK's thread, and hands
    // that thread's error to the test.
    Hook hook{[&](TR_HANDLE) {
        TR_Logout(12345);
        inCallback.set_value(TR_GetLastError());
    }};
    ASSERT_EQ(TR_Init(&Hook::Callback, &hook), 1);
    ASSERT_NE(LoginRecorder(), 0);

    // Sets this thread's error to TR_ERR_PASSWORD, which must last until the final check.
    EXPECT_EQ(LoginRecorder("admin", "wrong"), 0);
    unsigned int other = 0;
    unsigned int fresh = 1;
    // The new thread reads its error before it makes any failing call, then fails with an unknown
    // user. After join both values can be read without a lock.
    std::thread([&] {
        fresh = TR_GetLastError();
        LoginRecorder("nobody", "x");
        other = TR_GetLastError();
    }).join();
    ASSERT_EQ(TRSIM_Disconnect(kRecorder, kPort), 1);
    std::future<unsigned int> callbackError = inCallback.get_future();
    ASSERT_EQ(callbackError.wait_for(kGuard), std::future_status::ready);

    EXPECT_EQ(fresh, TR_NOERROR);
    EXPECT_EQ(other, TR_ERR_USER);
    EXPECT_EQ(callbackError.get(), TR_ERR_INVALID_HANDLE);
    // Checked last, after two other threads have failed with errors of their own. A shared error
    // would show one of theirs.
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PASSWORD);
}

TEST_F(SdkTest, CleanupWithCallbacksPending) {
    std::atomic<int> delivered{0};
    std::atomic<unsigned int> errorDuringCleanup{0};
    std::promise<void> entered;
    Hook hook{[&](TR_HANDLE) {
        // Later callbacks are only counted. Going on would also set the promise a second time,
        // which throws.
        if (delivered.fetch_add(1) != 0) return;
        entered.set_value();
        // Hold this callback until TR_Cleanup has begun, calling into the SDK
        // meanwhile: that must not deadlock against the clean-up.
        while (TR_LogClose() == 1) std::this_thread::yield();
        // Read on the thread whose TR_LogClose just failed, so it tells why that call was refused.
        errorDuringCleanup = TR_GetLastError();
    }};
    ASSERT_EQ(TR_Init(&Hook::Callback, &hook), 1);
    for (int i = 0; i < 3; ++i) ASSERT_NE(LoginRecorder(), 0);
    ASSERT_EQ(TRSIM_Disconnect(kRecorder, kPort), 3);
    // Waits until the first callback is running, so that TR_Cleanup meets one callback in progress
    // and two in the queue.
    ASSERT_EQ(entered.get_future().wait_for(kGuard), std::future_status::ready);

    TR_Cleanup();  // two callbacks are still pending

    EXPECT_EQ(delivered.load(), 1);
    EXPECT_EQ(errorDuringCleanup.load(), TR_ERR_NOINIT);
    // Nothing of the old session arrives later.
    ASSERT_EQ(TR_Init(&Hook::Callback, &hook), 1);
    // Had the two queued callbacks survived, they would run by the end of this wait and raise the
    // count above 1.
    EXPECT_EQ(TRSIM_WaitIdle(30000), 0);
    EXPECT_EQ(delivered.load(), 1);
}

TEST_F(SdkTest, CleanupFromInsideACallback) {
    std::atomic<int> delivered{0};
    int waitInside = 0;
    TR_BOOL closeAfter = 1;
    std::promise<void> done;
    Hook hook{[&](TR_HANDLE) {
        if (delivered.fetch_add(1) != 0) return;
        waitInside = TRSIM_WaitIdle(30000);  // cannot wait for itself
        // Runs on the callback's own thread, so the clean-up must return without waiting for this
        // callback to end.
        TR_Cleanup();
        closeAfter = TR_LogClose();
        done.set_value();
    }};
    ASSERT_EQ(TR_Init(&Hook::Callback, &hook), 1);
    ASSERT_NE(LoginRecorder(), 0);
    ASSERT_NE(LoginRecorder(), 0);
    ASSERT_EQ(TRSIM_Disconnect(kRecorder, kPort), 2);
    // The promise is set last in the hook, so once it is ready the plain variables waitInside and
    // closeAfter can be read here.
    ASSERT_EQ(done.get_future().wait_for(kGuard), std::future_status::ready);

    EXPECT_EQ(waitInside, -1);
    EXPECT_EQ(closeAfter, 0);
    ASSERT_EQ(TR_Init(&Hook::Callback, &hook), 1);
    EXPECT_EQ(TRSIM_WaitIdle(30000), 0);
    EXPECT_EQ(delivered.load(), 1);
}

TEST_F(SdkTest, ConcurrentLoginsAndDisconnects) {
    std::mutex mutex;
    std::set<TR_HANDLE> issued;
    std::vector<TR_HANDLE> reported;
    Hook hook{[&](TR_HANDLE handle) {
        std::lock_guard<std::mutex> lock(mutex);
        reported.push_back(handle);
    }};
    ASSERT_EQ(TR_Init(&Hook::Callback, &hook), 1);

    constexpr int kThreads = 4;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                const TR_HANDLE handle =
                    t % 2 == 0 ? LoginRecorder() : TR_LoginEx(kRecorder, kPort, "viewer", kViewerPassword, 0,
                                                              nullptr, nullptr, nullptr);
                // A login may fail while the main thread drops logins and adds the fleet again, so
                // a failure is skipped, not reported.
                if (handle == 0) continue;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    issued.insert(handle);
                }
                TR_RebootDevice(handle);
                // Every third login stays open, 34 of the 100 rounds (0, 3, up to 99), so that the
                // disconnects find logins to drop. Results are ignored because the handle may
                // already be gone.
                if (i % 3 != 0) TR_Logout(handle);
            }
            --running;
        });
    }
    int dropped = 0;
    while (running.load() > 0) {
        dropped += TRSIM_Disconnect(kRecorder, kPort);
        EXPECT_EQ(TRSIM_AddDevices(Fleet()), 0);
    }
    for (std::thread& thread : threads) thread.join();
    // Drops the logins opened after the loop's last pass.
    dropped += TRSIM_Disconnect(kRecorder, kPort);
    ASSERT_EQ(TRSIM_WaitIdle(30000), 0);

    std::lock_guard<std::mutex> lock(mutex);
    // There may be fewer reports than drops, but not more.
    EXPECT_LE(static_cast<int>(reported.size()), dropped);
    const std::set<TR_HANDLE> unique(reported.begin(), reported.end());
    EXPECT_EQ(unique.size(), reported.size()) << "one report per login";
    // Checked only after the threads have ended, because a drop can be reported before the thread
    // that logged in has noted its handle.
    for (TR_HANDLE handle : reported) EXPECT_EQ(issued.count(handle), 1u);
}

}  // namespace
}  // namespace sdk_test

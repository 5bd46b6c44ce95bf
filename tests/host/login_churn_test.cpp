// Many device objects of one device opened and closed on many threads at
// once: they share one login, and every open succeeds, also when a shared
// login is given back while another caller waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/host_support.h"

namespace hosttest {
namespace {

class LoginChurn : public StartedLibrary {};

TEST_F(LoginChurn, SixteenThreadsOpeningAndClosingObjectsOfOneDeviceNeverFail) {
    constexpr int kThreads = 16;
    constexpr int kRounds = 12;
    const VexioDevLoginPara login = LoginRecord(kDevices[1]);
    std::atomic<int> failures{0};
    std::atomic<int> opens{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                VexioDevice dev = api().CreateInstance();
                if (dev == nullptr) {
                    ++failures;
                    continue;
                }
                if (api().OpenDevice(dev, &login) == 0) {
                    ++opens;
                } else {
                    ++failures;
                }
                api().CloseDevice(dev);
                api().DestroyInstance(dev);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(opens.load(), kThreads * kRounds);
    // Every login was given back: the device holds none.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), TRSIM_CallCount("TR_Logout"));
}

}  // namespace
}  // namespace hosttest

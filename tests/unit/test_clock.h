// A manual clock for unit tests: TickMs answers `now`, SleepMs advances it
// by the requested time and counts the call, so waits and time windows are
// tested exactly and without real waiting.
//
//   vexio_test::ScopedTestClock clock(1000000);  // installed until scope end
//   ... code under test sleeps 20 x 100 ms ...
//   EXPECT_EQ(clock->sleeps, 20);
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "frame/platform.h"

namespace vexio_test {

class ManualClock {
public:
    ManualClock() {
        m_clock.tick = [this] { return now.load(); };
        m_clock.sleep = [this](uint32_t ms) {
            now += ms;
            ++sleeps;
            sleptMs += ms;
            if (onSleep) onSleep(ms);
        };
    }
    ~ManualClock() { Remove(); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Install() {
        vexio::platform::SetTestClock(&m_clock);
        m_installed = true;
    }
    void Remove() {
        if (m_installed) vexio::platform::SetTestClock(nullptr);
        m_installed = false;
    }
    void Advance(uint64_t ms) { now += ms; }

    std::atomic<uint64_t> now{0};
    std::atomic<int> sleeps{0};
    std::atomic<uint64_t> sleptMs{0};
    // Runs inside every SleepMs (set before threads start), e.g. to let
    // another thread move while the code under test waits.
    std::function<void(uint32_t)> onSleep;

private:
    vexio::platform::TestClock m_clock;
    bool m_installed = false;
};

// Installs a manual clock starting at `start` for the lifetime of the object.
class ScopedTestClock {
public:
    explicit ScopedTestClock(uint64_t start = 0) {
        m_clock.now = start;
        m_clock.Install();
    }
    ManualClock* operator->() { return &m_clock; }
    ManualClock& operator*() { return m_clock; }

private:
    ManualClock m_clock;
};

}  // namespace vexio_test

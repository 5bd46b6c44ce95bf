// Platform layer parts shared by every platform: the test clock and the
// tracing library's file name.
#include "platform.h"

#include <atomic>

namespace vexio {
namespace platform {

namespace {

std::atomic<const TestClock*> g_testClock{nullptr};
std::atomic<const char*> g_traceLibraryName{nullptr};

}  // namespace

uint64_t TickMs() {
    const TestClock* clock = g_testClock.load(std::memory_order_acquire);
    if (clock != nullptr && clock->tick) return clock->tick();
    return SystemTickMs();
}

void SleepMs(uint32_t ms) {
    const TestClock* clock = g_testClock.load(std::memory_order_acquire);
    if (clock != nullptr && clock->sleep) {
        clock->sleep(ms);
        return;
    }
    SystemSleepMs(ms);
}

void SetTestClock(const TestClock* clock) { g_testClock.store(clock, std::memory_order_release); }

const char* TraceLibraryName() {
    const char* name = g_traceLibraryName.load(std::memory_order_acquire);
    return name != nullptr ? name : DefaultTraceLibraryName();
}

void SetTraceLibraryNameForTest(const char* fileName) {
    g_traceLibraryName.store(fileName, std::memory_order_release);
}

}  // namespace platform
}  // namespace vexio

// Platform layer parts shared by every platform: the test clock and the
// tracing library's file name.
#include "platform.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

namespace vexio {
namespace platform {

namespace {

// Routes ticks, sleeps, the trace library's name and host lookups either to a replacement
// installed by a setter or to the platform's own primitive. The clock and the name sit in atomic
// pointers that do not own their targets, so a swap takes no lock. The resolver is a
// std::function, which cannot be swapped atomically, so a mutex guards it.
std::atomic<const TestClock*> g_testClock{nullptr};
std::atomic<const char*> g_traceLibraryName{nullptr};

}  // namespace

uint64_t TickMs() {
    const TestClock* clock = g_testClock.load(std::memory_order_acquire);
    // A clock with only one of its two functions set is valid; the other operation stays on the
    // system.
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

// ---- host-name lookup, with the tests' resolver --------------------------------
namespace vexio {
namespace platform {
namespace {

std::mutex g_resolverMutex;
std::function<bool(const char*, std::string*)> g_resolver;

}  // namespace

bool ResolveHostIPv4(const char* hostName, std::string* address) {
    // Copied under the lock and called outside it, so a slow lookup holds up neither other lookups
    // nor the setter.
    std::function<bool(const char*, std::string*)> resolver;
    {
        std::lock_guard<std::mutex> lock(g_resolverMutex);
        resolver = g_resolver;
    }
    std::string found;
    const bool resolved = resolver ? resolver(hostName, &found) : SystemResolveHostIPv4(hostName, &found);
    // A failed lookup leaves the caller's text as it was.
    if (resolved) *address = found;
    return resolved;
}

std::string LookupHostIPv4(const char* hostName) {
    std::string address;
    return ResolveHostIPv4(hostName, &address) ? address : std::string();
}

void SetHostResolverForTest(std::function<bool(const char* hostName, std::string* address)> resolver) {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

}  // namespace platform
}  // namespace vexio

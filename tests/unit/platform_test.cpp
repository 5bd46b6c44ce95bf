// Platform layer: the test clock, local time, thread ids, libraries, the
// module directory and host lookup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <thread>

#include "frame/platform.h"
#include "test_clock.h"

#if !defined(_WIN32)
#include <unistd.h>

#include <climits>
#endif

namespace {

// Calls the platform layer directly and compares it with known values or with the system's own
// answers. What the tests replace for the whole process is put back: the clock when its scope
// ends, the trace library name by passing null, and the TZ variable from a saved copy. The module
// directory and time zone tests are built only outside Windows.
TEST(TestClock, ReplacesTickAndSleep) {
    {
        vexio_test::ScopedTestClock clock(420000);
        EXPECT_EQ(vexio::platform::TickMs(), 420000u);
        // Twenty sleeps of 100 ms move the tick by 2000, from 420000 to 422000, without real
        // waiting.
        for (int i = 0; i < 20; ++i) vexio::platform::SleepMs(100);
        EXPECT_EQ(vexio::platform::TickMs(), 422000u);
        EXPECT_EQ(clock->sleeps.load(), 20);
        EXPECT_EQ(clock->sleptMs.load(), 2000u);
        // Moves the tick with no SleepMs call: 422000 + 330000 = 752000.
        clock->Advance(330000);
        EXPECT_EQ(vexio::platform::TickMs(), 752000u);
    }
    // Removed at scope end: the system's monotonic tick again.
    const uint64_t a = vexio::platform::TickMs();
    const uint64_t b = vexio::platform::TickMs();
    EXPECT_NE(a, 752000u);
    EXPECT_GE(b, a);
}

TEST(Platform, CurrentThreadIdIsPerThread) {
    const uint32_t mine = vexio::platform::CurrentThreadId();
    EXPECT_EQ(vexio::platform::CurrentThreadId(), mine);
    std::set<uint32_t> ids{mine};
    for (int i = 0; i < 3; ++i) {
        // Each thread is joined before the next starts, so the set needs no lock, and an id must
        // not come back even after its thread has ended.
        std::thread([&ids] { ids.insert(vexio::platform::CurrentThreadId()); }).join();
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(0u), 0u);
}

TEST(Platform, Libraries) {
    void* lib = vexio::platform::LoadLibrary(VEXIO_FAKE_TRACE_LIB);
    ASSERT_NE(lib, nullptr);
    EXPECT_NE(vexio::platform::FindSymbol(lib, "ztrace_client_send"), nullptr);
    EXPECT_EQ(vexio::platform::FindSymbol(lib, "ztrace_no_such_entry"), nullptr);
    EXPECT_EQ(vexio::platform::FindSymbol(lib, nullptr), nullptr);
    EXPECT_EQ(vexio::platform::FindSymbol(nullptr, "ztrace_client_send"), nullptr);
    vexio::platform::FreeLibrary(lib);
    // Freeing null must simply return; there is no result to check.
    vexio::platform::FreeLibrary(nullptr);
    EXPECT_EQ(vexio::platform::LoadLibrary("/nonexistent/libnothing.so"), nullptr);
    EXPECT_EQ(vexio::platform::LoadLibrary(""), nullptr);
    // On POSIX systems a plain dlopen of null gives a handle to the main program, so the layer has
    // to turn null away itself.
    EXPECT_EQ(vexio::platform::LoadLibrary(nullptr), nullptr);
}

TEST(Platform, TraceLibraryNameCanBeOverridden) {
#if defined(_WIN32)
    const std::string platformName = "ztrace.dll";
#else
    const std::string platformName = "libztrace.so";
#endif
    EXPECT_EQ(vexio::platform::TraceLibraryName(), platformName);
    vexio::platform::SetTraceLibraryNameForTest(VEXIO_FAKE_TRACE_LIB);
    EXPECT_STREQ(vexio::platform::TraceLibraryName(), VEXIO_FAKE_TRACE_LIB);
    // Null brings the platform's own name back, which later tests in this process rely on.
    vexio::platform::SetTraceLibraryNameForTest(nullptr);
    EXPECT_EQ(vexio::platform::TraceLibraryName(), platformName);
}

TEST(Platform, HostLookup) {
    EXPECT_EQ(vexio::platform::LookupHostIPv4("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(vexio::platform::LookupHostIPv4("localhost"), "127.0.0.1");
    // An empty result stands for no address; there is no separate error value.
    EXPECT_EQ(vexio::platform::LookupHostIPv4(""), "");
    EXPECT_EQ(vexio::platform::LookupHostIPv4(nullptr), "");
}

#if !defined(_WIN32)

std::string ExecutableDirectory() {
    // readlink adds no terminator, so the string is built from the returned length; a failure (-1)
    // gives an empty path.
    char exe[PATH_MAX + 1] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, PATH_MAX);
    std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.find_last_of('/'));
}

TEST(Platform, ModuleDirectory) {
    EXPECT_STREQ(vexio::platform::PluginModuleName(), "vexio_plugin.so");
    EXPECT_EQ(vexio::platform::PathSeparator(), '/');

    // The plugin module is not loaded in this program: the executable's
    // directory, reported as not found.
    bool found = true;
    EXPECT_EQ(vexio::platform::ModuleDirectory(vexio::platform::PluginModuleName(), &found), ExecutableDirectory());
    EXPECT_FALSE(found);

    // A loaded module is found by its file name.
    void* lib = vexio::platform::LoadLibrary(VEXIO_FAKE_TRACE_LIB);
    ASSERT_NE(lib, nullptr);
    const std::string fake = VEXIO_FAKE_TRACE_LIB;
    // The flag is preset to the opposite of the expected value, so a call that left it alone would
    // be noticed.
    found = false;
    EXPECT_EQ(vexio::platform::ModuleDirectory("libztrace.so", &found), fake.substr(0, fake.find_last_of('/')));
    EXPECT_TRUE(found);
    // Only the whole file name matches.
    EXPECT_EQ(vexio::platform::ModuleDirectory("ztrace.so", &found), ExecutableDirectory());
    EXPECT_FALSE(found);
    vexio::platform::FreeLibrary(lib);
}

// Local time with its offset and daylight-saving flag in fixed zones.
TEST(Platform, LocalTimeFollowsTheZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the text that getenv returned; afterwards old is only
    // compared with null.
    const std::string saved = old != nullptr ? old : "";
    const struct {
        const char* tz;
        int32_t offset;  // INT32_MIN: either of the two below, matching isDst
    } cases[] = {{"UTC0", 0}, {"<+0530>-5:30", 19800}, {"<-03>3", -10800}, {"EST5EDT,M3.2.0,M11.1.0", INT32_MIN}};
    // POSIX zone strings count west as positive, so the sign turns round: -5:30 means 5 * 3600 +
    // 30 * 60 = 19800 seconds east, and 3 means -10800.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        // Taken before Now(), so the computed moment cannot be earlier; 60 seconds are allowed for
        // a slow run.
        const time_t before = std::time(nullptr);
        const vexio::platform::LocalTime t = vexio::platform::Now();
        if (c.offset == INT32_MIN) {
            EXPECT_EQ(t.utcOffsetSeconds, t.isDst ? -4 * 3600 : -5 * 3600);
        } else {
            EXPECT_EQ(t.utcOffsetSeconds, c.offset);
            EXPECT_EQ(t.isDst, 0);
        }
        // The fields name the same moment as the offset says.
        tm utc{};
        ::gmtime_r(&before, &utc);
        tm local{};
        local.tm_year = t.year - 1900;
        local.tm_mon = t.month - 1;
        local.tm_mday = t.day;
        local.tm_hour = t.hour;
        local.tm_min = t.minute;
        local.tm_sec = t.second;
        // timegm reads the local fields as if they were UTC, and taking the offset away gives the
        // real moment: 05:30 at offset 19800 becomes 00:00 UTC.
        const time_t asUtc = ::timegm(&local) - t.utcOffsetSeconds;
        EXPECT_GE(asUtc, before);
        EXPECT_LE(asUtc - before, 60);
        EXPECT_GE(t.microsecond, 0);
        EXPECT_LT(t.microsecond, 1000000);
    }
    // An unset TZ and an empty one mean different zones, so a variable that was absent is removed
    // and not set to an empty string.
    if (old != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

#endif  // !_WIN32

}  // namespace

// Windows side of the platform layer: module directory from the module
// handle, local time and its UTC offset, operating-system thread ids.
#ifdef _WIN32

#include <windows.h>
// The platform layer's own LoadLibrary, not the <windows.h> macro.
#undef LoadLibrary

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "frame/platform.h"

namespace {

std::string CutAtLastBackslash(std::string path) {
    const auto cut = path.find_last_of('\\');
    if (cut != std::string::npos) path.erase(cut);
    return path;
}

TEST(PlatformWin, ModuleDirectoryFromTheModuleHandle) {
    EXPECT_STREQ(vexio::platform::PluginModuleName(), "vexio_plugin.dll");
    EXPECT_EQ(vexio::platform::PathSeparator(), '\\');

    // The plugin module is not loaded in this program: the executable's
    // directory, reported as not found.
    char exe[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
    bool found = true;
    EXPECT_EQ(vexio::platform::ModuleDirectory("vexio_plugin.dll", &found), CutAtLastBackslash(exe));
    EXPECT_FALSE(found);

    // A loaded module is found by its file name; its directory has no
    // trailing separator.
    void* lib = vexio::platform::LoadLibrary(VEXIO_FAKE_TRACE_LIB);
    ASSERT_NE(lib, nullptr);
    char full[MAX_PATH] = {};
    ASSERT_GT(::GetFullPathNameA(VEXIO_FAKE_TRACE_LIB, MAX_PATH, full, nullptr), 0u);
    const std::string dir = vexio::platform::ModuleDirectory("ztrace.dll", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, dir.c_str(), -1,
                               CutAtLastBackslash(full).c_str(), -1),
              CSTR_EQUAL)
        << dir << " vs " << full;
    EXPECT_NE(dir.back(), '\\');
    vexio::platform::FreeLibrary(lib);

    EXPECT_EQ(vexio::platform::LoadLibrary("no_such_library_here.dll"), nullptr);
}

int64_t FileTimeSeconds(const FILETIME& ft) {
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    return static_cast<int64_t>(v.QuadPart / 10000000u);
}

// The fields are the local time of this moment, and the offset is the
// zone's bias with its daylight part (the test run sets a zone east of UTC
// so that a wrong sign shows).
TEST(PlatformWin, LocalTimeAndOffsetMatchTheZone) {
    FILETIME before;
    ::GetSystemTimeAsFileTime(&before);
    const vexio::platform::LocalTime t = vexio::platform::Now();

    TIME_ZONE_INFORMATION tzi;
    const DWORD zone = ::GetTimeZoneInformation(&tzi);
    const bool dst = zone == TIME_ZONE_ID_DAYLIGHT;
    const LONG bias = tzi.Bias + (dst ? tzi.DaylightBias : zone == TIME_ZONE_ID_STANDARD ? tzi.StandardBias : 0);
    EXPECT_EQ(t.utcOffsetSeconds, -bias * 60);
    EXPECT_EQ(t.isDst, dst ? 1 : 0);

    SYSTEMTIME fields{};
    fields.wYear = static_cast<WORD>(t.year);
    fields.wMonth = static_cast<WORD>(t.month);
    fields.wDay = static_cast<WORD>(t.day);
    fields.wHour = static_cast<WORD>(t.hour);
    fields.wMinute = static_cast<WORD>(t.minute);
    fields.wSecond = static_cast<WORD>(t.second);
    FILETIME asFileTime;
    ASSERT_TRUE(::SystemTimeToFileTime(&fields, &asFileTime));
    const int64_t utc = FileTimeSeconds(asFileTime) - t.utcOffsetSeconds;
    EXPECT_GE(utc, FileTimeSeconds(before));
    EXPECT_LE(utc - FileTimeSeconds(before), 60);
    EXPECT_GE(t.microsecond, 0);
    EXPECT_LT(t.microsecond, 1000000);
}

TEST(PlatformWin, ThreadIdIsTheSystemOne) {
    EXPECT_EQ(vexio::platform::CurrentThreadId(), ::GetCurrentThreadId());
    uint32_t other = 0;
    DWORD otherSystem = 0;
    std::thread([&] {
        other = vexio::platform::CurrentThreadId();
        otherSystem = ::GetCurrentThreadId();
    }).join();
    EXPECT_EQ(other, otherSystem);
    EXPECT_NE(other, vexio::platform::CurrentThreadId());
}

}  // namespace

#endif  // _WIN32

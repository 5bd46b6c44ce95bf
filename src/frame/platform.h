// Platform layer: every operating-system service the plugin uses goes
// through here (POSIX implementation in platform_posix.cpp, Windows in
// platform_win.cpp). Ticks and sleeps can be redirected to a test clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vexio {
namespace platform {

// ---- time ---------------------------------------------------------------
// Monotonic milliseconds; the test clock replaces it when installed.
uint64_t TickMs();
// Sleep for the given milliseconds (test clock: advances instead).
void SleepMs(uint32_t ms);

struct TestClock {
    std::function<uint64_t()> tick;          // answers TickMs()
    std::function<void(uint32_t)> sleep;     // performs SleepMs()
};
// Install (non-null) or remove (null) a test clock. The clock object must
// outlive its installation; install it before starting threads that tick.
void SetTestClock(const TestClock* clock);

struct LocalTime {
    int32_t microsecond;
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;      // 1..31
    int32_t month;    // 1..12
    int32_t year;     // e.g. 2026
    int32_t isDst;    // daylight-saving flag
    int32_t utcOffsetSeconds;  // local time minus UTC
};
LocalTime Now();

// ---- threads --------------------------------------------------------------
// Operating system id of the calling thread (32-bit).
uint32_t CurrentThreadId();

// ---- dynamic libraries ----------------------------------------------------
void* LoadLibrary(const char* fileName);           // null when not loadable
void* FindSymbol(void* library, const char* name); // null when absent
void FreeLibrary(void* library);
// File name under which the tracing library is looked for.
const char* TraceLibraryName();

// ---- module path ----------------------------------------------------------
// Directory of the loaded module named moduleFileName, without trailing
// separator. When the module is not found, *found is false and the
// directory of the host executable is returned.
std::string ModuleDirectory(const char* moduleFileName, bool* found);
char PathSeparator();
// File name of the plugin module on this platform.
const char* PluginModuleName();

// ---- code pages -------------------------------------------------------------
// Convert a NUL-terminated text between the system code page and UTF-8.
// Returns the bytes written including the NUL, or -1 (destination untouched).
int SystemToUtf8(const char* src, char* dst, uint32_t dstSize);
int Utf8ToSystem(const char* src, char* dst, uint32_t dstSize);
// The bytes of the longest start of a text (length bytes, more than bound)
// in the system code page that holds at most `bound` bytes and ends with a
// whole character; bytes that are no character count as one each.
size_t SystemCharacterPrefix(const char* text, size_t length, size_t bound);
#if defined(_WIN32)
// The same for a code page named by its number (CP_ACP for the system's).
size_t CodePageCharacterPrefix(unsigned codePage, const char* text, size_t length, size_t bound);
#endif

// ---- network --------------------------------------------------------------
// Resolve a host name to its first IPv4 address text; empty on failure.
std::string LookupHostIPv4(const char* hostName);
// Look a host name up, IPv4 addresses only and no service: false when the
// lookup fails; true with the first address in dotted form, or the empty
// text when the answer holds none. Blocks for as long as the system's
// lookup takes (its own time-out bounds it).
bool ResolveHostIPv4(const char* hostName, std::string* address);
// Whether the sockets function inet_addr takes the text as an IPv4 address.
bool InetAddrAccepts(const char* text);
// Answer ResolveHostIPv4 (and LookupHostIPv4) with this function instead of
// the system's lookup; an empty function restores it. Install it before
// threads that look names up run.
void SetHostResolverForTest(std::function<bool(const char* hostName, std::string* address)> resolver);

// ---- test hooks -------------------------------------------------------------
// Look for the tracing library under another file name (a full path works);
// null restores the platform's name. The text must stay valid while set.
void SetTraceLibraryNameForTest(const char* fileName);
#if !defined(_WIN32)
// Treat the given character set (an iconv name such as "ISO-8859-1") as the
// system code page instead of the process locale's; null restores it.
void SetSystemCodePageForTest(const char* codeset);
#endif

// ---- per-platform primitives ------------------------------------------------
// Implemented by platform_posix.cpp / platform_win.cpp; TickMs, SleepMs and
// TraceLibraryName (platform_common.cpp) build on them.
uint64_t SystemTickMs();
bool SystemResolveHostIPv4(const char* hostName, std::string* address);
void SystemSleepMs(uint32_t ms);
const char* DefaultTraceLibraryName();

}  // namespace platform
}  // namespace vexio

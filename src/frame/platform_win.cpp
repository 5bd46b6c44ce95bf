// Windows side of the platform layer.
#include "platform.h"
#include "text_copy.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

// <windows.h> maps LoadLibrary to LoadLibraryA; this file implements the
// platform layer's own LoadLibrary and calls the ANSI function by name.
#undef LoadLibrary

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace vexio {
namespace platform {

// ---- time ---------------------------------------------------------------

uint64_t SystemTickMs() { return static_cast<uint64_t>(::GetTickCount64()); }

void SystemSleepMs(uint32_t ms) { ::Sleep(static_cast<DWORD>(ms)); }

namespace {

constexpr int64_t kFileTimeTicksPerSecond = 10000000;  // 100 ns units

// Joins the two 32-bit halves into one count of 100 ns units. Going through ULARGE_INTEGER avoids
// casting a FILETIME pointer, whose alignment may be too small for a 64-bit read.
int64_t FileTimeValue(const FILETIME& ft) {
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    return static_cast<int64_t>(v.QuadPart);
}

}  // namespace

// Takes the UTC time once, converts it to local time and derives the offset from the difference
// between the two, so the offset includes daylight saving when it applies.
LocalTime Now() {
    LocalTime out{};
    FILETIME utcFt;
    ::GetSystemTimeAsFileTime(&utcFt);
    SYSTEMTIME utc;
    SYSTEMTIME local;
    // The null argument selects the system's current time zone.
    if (!::FileTimeToSystemTime(&utcFt, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        ::GetLocalTime(&local);
        utc = local;
    }
    FILETIME localFt;
    int64_t offset = 0;
    if (::SystemTimeToFileTime(&local, &localFt)) {
        // Both sides are whole milliseconds of the same instant; round to seconds.
        const int64_t utcMs = FileTimeValue(utcFt) / 10000;
        const int64_t localMs = FileTimeValue(localFt) / 10000;
        const int64_t diffMs = localMs - utcMs;
        // Half a second is added away from zero because integer division cuts toward zero. Two
        // hours ahead, 7200000 ms, gives 7200; five hours behind, -18000000 ms, gives -18000. In
        // the fallback above the local time is read slightly later, and the rounding absorbs a gap
        // of under half a second.
        offset = (diffMs >= 0 ? diffMs + 500 : diffMs - 500) / 1000;
    }
    TIME_ZONE_INFORMATION tzi;
    // Only the return value is used: it tells whether daylight saving is in force now.
    const DWORD zone = ::GetTimeZoneInformation(&tzi);

    // Taken from the FILETIME because SYSTEMTIME stops at milliseconds. A remainder of 1234567
    // units gives 123456 microseconds.
    out.microsecond = static_cast<int32_t>((FileTimeValue(utcFt) % kFileTimeTicksPerSecond) / 10);
    out.second = local.wSecond;
    out.minute = local.wMinute;
    out.hour = local.wHour;
    out.day = local.wDay;
    out.month = local.wMonth;
    out.year = local.wYear;
    out.isDst = zone == TIME_ZONE_ID_DAYLIGHT ? 1 : 0;
    out.utcOffsetSeconds = static_cast<int32_t>(offset);
    return out;
}

// ---- threads --------------------------------------------------------------

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::GetCurrentThreadId()); }

// ---- dynamic libraries ----------------------------------------------------

void* LoadLibrary(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return nullptr;
    // A missing library or dependency is an answer, not a message box.
    DWORD oldMode = 0;
    // The mode is set for this thread only, so other threads of the host keep theirs. The old mode
    // is put back only if the change succeeded, since oldMode holds nothing useful otherwise.
    const BOOL modeSet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE module = ::LoadLibraryA(fileName);
    if (modeSet) ::SetThreadErrorMode(oldMode, nullptr);
    return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    FARPROC proc = ::GetProcAddress(static_cast<HMODULE>(library), name);
    return reinterpret_cast<void*>(proc);
}

void FreeLibrary(void* library) {
    // The leading :: picks the Windows function; without it the name would mean this function
    // itself.
    if (library != nullptr) ::FreeLibrary(static_cast<HMODULE>(library));
}

const char* DefaultTraceLibraryName() { return "ztrace.dll"; }

// ---- module path ----------------------------------------------------------

std::string ModuleDirectory(const char* moduleFileName, bool* found) {
    // GetModuleHandleA finds only modules already loaded and adds no reference, so there is no
    // handle to release here.
    HMODULE module = moduleFileName != nullptr ? ::GetModuleHandleA(moduleFileName) : nullptr;
    if (found != nullptr) *found = module != nullptr;
    // With no module handle this names the host's executable.
    char path[256] = {};
    const DWORD n = ::GetModuleFileNameA(module, path, 255);
    std::string dir(path, n < 255 ? n : 255);
    const std::string::size_type cut = dir.find_last_of('\\');
    // "C:\host\vexio_plugin.dll" becomes "C:\host".
    if (cut != std::string::npos) dir.erase(cut);
    return dir;
}

char PathSeparator() { return '\\'; }

const char* PluginModuleName() { return "vexio_plugin.dll"; }

// ---- code pages -------------------------------------------------------------

namespace {

// src (NUL-terminated, code page `from`) -> dst (code page `to`). The
// destination is written only when the whole text, NUL included, fits.
int Convert(UINT from, UINT to, const char* src, char* dst, uint32_t dstSize) {
    if (src == nullptr || dst == nullptr || dstSize == 0) return -1;
    // Sizing call: with no output buffer it returns the length needed, in wchar_t units. The -1
    // means NUL-terminated input, so the NUL is counted and converted too. Bytes invalid in the
    // source code page make it return 0.
    const int wideLen = ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, src, -1, nullptr, 0);
    if (wideLen <= 0) return -1;
    std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[static_cast<size_t>(wideLen) + 1]);
    if (!wide) return -1;
    if (::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, src, -1, wide.get(), wideLen + 1) <= 0) return -1;

    // A character the target code page cannot hold fails the conversion
    // rather than turning into a substitute.
    BOOL lossy = FALSE;
    // For UTF-8, Windows rejects the call if the used-default-character pointer is set, so the two
    // targets detect trouble differently: UTF-8 by an error flag on bad surrogates, other code
    // pages through lossy.
    BOOL* lossyOut = to == CP_UTF8 ? nullptr : &lossy;
    const DWORD flags = to == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int outLen = ::WideCharToMultiByte(to, flags, wide.get(), -1, nullptr, 0, nullptr, lossyOut);
    // All checks on size and loss happen after this second sizing call and before dst is handed
    // over. "é" from UTF-8 to code page 1252 needs 2 bytes with the NUL, so a dstSize of 1 gives
    // -1.
    if (outLen <= 0 || lossy || static_cast<uint32_t>(outLen) > dstSize) return -1;
    // Passing outLen, already checked against dstSize, bounds the write.
    const int written = ::WideCharToMultiByte(to, flags, wide.get(), -1, dst, outLen, nullptr, nullptr);
    return written > 0 ? written : -1;
}

}  // namespace

int SystemToUtf8(const char* src, char* dst, uint32_t dstSize) { return Convert(CP_ACP, CP_UTF8, src, dst, dstSize); }

int Utf8ToSystem(const char* src, char* dst, uint32_t dstSize) { return Convert(CP_UTF8, CP_ACP, src, dst, dstSize); }

size_t CodePageCharacterPrefix(unsigned codePage, const char* text, size_t length, size_t bound) {
    if (text == nullptr) return 0;
    if (length <= bound) return length;
    const UINT cp = codePage == CP_ACP ? ::GetACP() : codePage;
    if (cp == CP_UTF8) return WholeCharacters(text, length, bound, TextCode::Utf8);
    CPINFO info;
    if (!::GetCPInfo(cp, &info) || info.MaxCharSize <= 1) return bound;
    if (info.MaxCharSize == 2) {
        // Double-byte code pages: a lead byte and the byte after it.
        size_t at = 0;
        while (at < bound) {
            const size_t step = ::IsDBCSLeadByteEx(cp, static_cast<BYTE>(text[at])) ? 2 : 1;
            if (at + step > bound) break;
            at += step;
        }
        return at;
    }
    // Longer characters (GB 18030): the longest start, at most three bytes
    // shorter, that converts whole.
    for (size_t n = bound; n + 3 >= bound && n > 0; --n) {
        if (::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text, static_cast<int>(n), nullptr, 0) > 0) return n;
    }
    return bound;
}

size_t SystemCharacterPrefix(const char* text, size_t length, size_t bound) {
    return CodePageCharacterPrefix(CP_ACP, text, length, bound);
}

// ---- network --------------------------------------------------------------

bool SystemResolveHostIPv4(const char* hostName, std::string* address) {
    if (hostName == nullptr || *hostName == '\0') return false;
    WSADATA wsa;
    // Windows counts WSAStartup calls, so the matching WSACleanup below does not shut down sockets
    // the host has started itself. Returns after this point must pass through that cleanup.
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    bool resolved = false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(hostName, nullptr, &hints, &list) == 0) {
        resolved = true;
        // An answer without an IPv4 address still returns true, with the empty text; a failed
        // lookup leaves address unchanged.
        address->clear();
        for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
            if (ai->ai_family != AF_INET || ai->ai_addr == nullptr) continue;
            char text[INET_ADDRSTRLEN] = {};
            const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
            if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text)) != nullptr) {
                *address = text;
                // The first address that converts wins; leaving by break still reaches the release
                // of the list.
                break;
            }
        }
        ::freeaddrinfo(list);
    }
    ::WSACleanup();
    return resolved;
}

// Null is refused before the call. Short forms such as "127.1" are accepted, as inet_addr takes
// them.
bool InetAddrAccepts(const char* text) { return text != nullptr && ::inet_addr(text) != INADDR_NONE; }

}  // namespace platform
}  // namespace vexio

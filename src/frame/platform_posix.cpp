// POSIX side of the platform layer.
#include "platform.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <iconv.h>
#include <langinfo.h>
#include <link.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

namespace vexio {
namespace platform {

// ---- time ---------------------------------------------------------------

uint64_t SystemTickMs() {
    // The monotonic clock does not jump when the wall clock is set. Nanoseconds are cut, not
    // rounded: 12 s and 345678901 ns give 12345.
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void SystemSleepMs(uint32_t ms) {
    // nanosleep refuses a nanosecond part of a full second or more, hence the split: 2500 ms
    // becomes 2 s and 500000000 ns.
    timespec left{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
    // A signal ends nanosleep early with the unslept rest in left, so the loop goes on with that
    // rest instead of starting over. Another error ends the wait.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

LocalTime Now() {
    LocalTime out{};
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // Seconds and microseconds come from one clock reading, so they cannot straddle a second
    // boundary.
    const time_t seconds = ts.tv_sec;
    tm parts{};
    if (::localtime_r(&seconds, &parts) == nullptr) {
        // No usable time zone: report UTC.
        ::gmtime_r(&seconds, &parts);
        parts.tm_gmtoff = 0;
        parts.tm_isdst = 0;
    }
    out.microsecond = static_cast<int32_t>(ts.tv_nsec / 1000);
    out.second = parts.tm_sec;
    out.minute = parts.tm_min;
    out.hour = parts.tm_hour;
    out.day = parts.tm_mday;
    // tm counts months from 0 and years from 1900: tm_mon 0 and tm_year 126 become month 1 of
    // 2026.
    out.month = parts.tm_mon + 1;
    out.year = parts.tm_year + 1900;
    // tm_isdst is negative when the state is unknown; that is reported as 0.
    out.isDst = parts.tm_isdst > 0 ? 1 : 0;
    out.utcOffsetSeconds = static_cast<int32_t>(parts.tm_gmtoff);
    return out;
}

// ---- threads --------------------------------------------------------------

// The module is loaded with dlopen: its few bytes of thread-local storage
// live in the static TLS block (initial-exec), not in blocks that
// __tls_get_addr allocates on the heap. Those confuse the leak checker of
// the sanitizer builds whenever such a block happens to start 16 bytes past
// a page boundary (it then takes the bytes before it for a TLS header).
uint32_t CurrentThreadId() {
    static thread_local uint32_t id __attribute__((tls_model("initial-exec"))) =
        static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

// ---- dynamic libraries ----------------------------------------------------

void* LoadLibrary(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return nullptr;
    // RTLD_NOW resolves the library's functions here, so one with missing dependencies gives null
    // now instead of failing at a later call. RTLD_LOCAL keeps its symbols from satisfying
    // libraries loaded afterwards.
    return ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(void* library, const char* name) {
    // dlsym can take a null handle as a request to search the whole process, so null is stopped
    // here.
    if (library == nullptr || name == nullptr) return nullptr;
    return ::dlsym(library, name);
}

void FreeLibrary(void* library) {
    if (library != nullptr) ::dlclose(library);
}

const char* DefaultTraceLibraryName() { return "libztrace.so"; }

// ---- module path ----------------------------------------------------------

namespace {

// An address inside this library, to ask the loader which file holds it.
void ModuleAnchor() {}

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Carries the wanted file name into VisitModule and the full path back out; path stays empty when
// nothing matches.
struct ModuleSearch {
    const char* wanted;
    std::string path;
};

// Callback of dl_iterate_phdr: 0 moves on to the next module, 1 ends the walk, so the first match
// wins.
int VisitModule(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    if (info->dlpi_name == nullptr || *info->dlpi_name == '\0') return 0;  // the executable
    if (std::strcmp(BaseName(info->dlpi_name), search->wanted) != 0) return 0;
    search->path = info->dlpi_name;
    return 1;
}

std::string ExecutablePath() {
    char path[PATH_MAX + 1] = {};
    // readlink adds no NUL, so the text is built from the returned length. An error (-1) gives the
    // empty text.
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string ModuleDirectory(const char* moduleFileName, bool* found) {
    std::string path;
    if (moduleFileName != nullptr && *moduleFileName != '\0') {
        // This library itself first, then any loaded module of that name.
        Dl_info info{};
        // The loader may report a bare file name, from which no directory can be cut, so a path
        // without a slash goes on to the search of loaded modules.
        if (::dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) != 0 && info.dli_fname != nullptr &&
            std::strcmp(BaseName(info.dli_fname), moduleFileName) == 0 && std::strchr(info.dli_fname, '/')) {
            path = info.dli_fname;
        } else {
            ModuleSearch search{moduleFileName, std::string()};
            ::dl_iterate_phdr(&VisitModule, &search);
            path = search.path;
        }
    }
    // Must be set before the fallback below fills path, or the executable would count as the
    // module.
    if (found != nullptr) *found = !path.empty();
    if (path.empty()) path = ExecutablePath();
    const std::string::size_type cut = path.find_last_of('/');
    // "/opt/host/vexio_plugin.so" becomes "/opt/host".
    if (cut != std::string::npos) path.erase(cut);
    return path;
}

char PathSeparator() { return '/'; }

const char* PluginModuleName() { return "vexio_plugin.so"; }

// ---- code pages -------------------------------------------------------------

namespace {

std::atomic<const char*> g_codesetForTest{nullptr};

// Character set of the process locale. The plain C locale reports ASCII,
// which on a default system means UTF-8 texts.
std::string SystemCodeset() {
    // Read anew for each conversion, so a change of locale or of the forced set takes effect at
    // the next call.
    const char* forced = g_codesetForTest.load(std::memory_order_acquire);
    if (forced != nullptr) return forced;
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
        std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "US-ASCII") == 0) {
        return "UTF-8";
    }
    return codeset;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~Iconv() {
        if (Ok()) ::iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return m_cd; }
    // Convert all of in; false on any failure (invalid or unrepresentable
    // input, output too small).
    bool Run(const char* in, size_t inLen, char* out, size_t outSize, size_t* written) {
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        size_t inLeft = inLen;
        size_t outLeft = outSize;
        if (::iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
        if (::iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
        *written = outSize - outLeft;
        return true;
    }

private:
    iconv_t m_cd;
};

// src (NUL-terminated, character set `from`) -> dst (character set `to`),
// through a wide (UTF-32) copy. The destination is written only when the
// whole text, NUL included, fits.
int Convert(const std::string& from, const std::string& to, const char* src, char* dst, uint32_t dstSize) {
    if (src == nullptr || dst == nullptr || dstSize == 0) return -1;
    // The NUL is converted along with the text, so the result is terminated and the returned
    // length includes it. "é" in ISO-8859-1 is 2 bytes here, 8 in the wide copy and 3 in UTF-8, so
    // the answer is 3.
    const size_t srcLen = std::strlen(src) + 1;  // with the NUL

    // Naming the byte order keeps iconv from putting a byte-order mark in front, which would
    // otherwise count as a character.
    Iconv toWide("UTF-32LE", from.c_str());
    if (!toWide.Ok()) return -1;
    // Every source byte gives at most one character; one more for safety.
    const size_t wideSize = (srcLen + 1) * 4;
    // An allocation failure becomes the ordinary -1 instead of an exception.
    std::unique_ptr<char[]> wide(new (std::nothrow) char[wideSize]);
    if (!wide) return -1;
    size_t wideLen = 0;
    if (!toWide.Run(src, srcLen, wide.get(), wideSize, &wideLen)) return -1;

    Iconv fromWide(to.c_str(), "UTF-32LE");
    if (!fromWide.Ok()) return -1;
    // Up to 8 bytes per character covers every multi-byte set; an answer
    // longer than the destination does not fit anyway.
    const size_t bound = (wideLen / 4) * 8 + 16;
    // The smaller of the two limits keeps a huge dstSize from causing a huge allocation. "abc" has
    // a wideLen of 16, so bound is 48 however large the destination is.
    const size_t outSize = dstSize < bound ? dstSize : bound;
    std::unique_ptr<char[]> out(new (std::nothrow) char[outSize]);
    if (!out) return -1;
    size_t outLen = 0;
    if (!fromWide.Run(wide.get(), wideLen, out.get(), outSize, &outLen)) return -1;
    if (outLen == 0 || outLen > dstSize || outLen > static_cast<size_t>(INT_MAX)) return -1;
    // First write to dst; the failure returns above leave it untouched.
    std::memcpy(dst, out.get(), outLen);
    return static_cast<int>(outLen);
}

}  // namespace

int SystemToUtf8(const char* src, char* dst, uint32_t dstSize) {
    return Convert(SystemCodeset(), "UTF-8", src, dst, dstSize);
}

size_t SystemCharacterPrefix(const char* text, size_t length, size_t bound) {
    if (text == nullptr) return 0;
    if (length <= bound) return length;
    // The converter takes whole characters of the first `bound` bytes and
    // stops at one the bound cuts.
    Iconv toWide("UTF-32LE", SystemCodeset().c_str());
    if (!toWide.Ok()) return bound;
    std::unique_ptr<char[]> wide(new (std::nothrow) char[bound * 4 + 16]);
    if (!wide) return bound;
    char* in = const_cast<char*>(text);
    size_t inLeft = bound;
    while (inLeft > 0) {
        char* out = wide.get();
        size_t outLeft = bound * 4 + 16;
        if (::iconv(toWide.Handle(), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == EILSEQ) {
            // No character: a byte of its own.
            ++in;
            --inLeft;
            ::iconv(toWide.Handle(), nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        if (errno != E2BIG) break;  // EINVAL: the bound cuts the next character
    }
    return bound - inLeft;
}

int Utf8ToSystem(const char* src, char* dst, uint32_t dstSize) {
    return Convert("UTF-8", SystemCodeset(), src, dst, dstSize);
}

void SetSystemCodePageForTest(const char* codeset) { g_codesetForTest.store(codeset, std::memory_order_release); }

// ---- network --------------------------------------------------------------

bool SystemResolveHostIPv4(const char* hostName, std::string* address) {
    if (hostName == nullptr || *hostName == '\0') return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(hostName, nullptr, &hints, &list) != 0) return false;
    // From here on the lookup counts as successful. Clearing makes an answer without a usable
    // address come out as true with the empty text, while a failed lookup above leaves address
    // alone.
    address->clear();
    for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || ai->ai_addr == nullptr) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text)) != nullptr) {
            *address = text;
            break;
        }
    }
    ::freeaddrinfo(list);
    return true;
}

// inet_addr also takes short forms such as "127.1", so true does not mean the text has four parts.
bool InetAddrAccepts(const char* text) { return text != nullptr && ::inet_addr(text) != INADDR_NONE; }

}  // namespace platform
}  // namespace vexio

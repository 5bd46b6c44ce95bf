// Logging through the host's log callback, and the optional call-tracing
// library. Every line carries the module tag "TNQ" and a prefix with the
// writing function's qualified name and source line.
#pragma once

#include <cinttypes>
#include <cstdint>

#include "vexio/vexio_plugin.h"

namespace vexio {

constexpr const char* kModuleTag = "TNQ";
constexpr int kLogBufferSize = 10240;  // at most 10239 characters per line

void SetLogCallback(VexioLogCallback cb);
VexioLogCallback GetLogCallback();

// Extract "Class::member" or "function" from a __PRETTY_FUNCTION__ text.
// Writes into out (NUL-terminated, cut to outSize-1) and returns out.
const char* QualifiedName(const char* prettyFunction, char* out, int outSize);

// Prefix forms.
enum class LogForm {
    Plain,        // "[%s(%d)] - "
    Code,         // "[%s(%d)] [0x%08x] - "
    Bare,         // "[%s(%d)] "
    Traced,       // "[%s(%d)] <%s,%s> - "
    TracedCode,   // "[%s(%d)] <%s,%s> - [0x%08x] - "
};

struct LogSite {
    const char* prettyFunction;
    int line;
};

// Low-level writer. code is the standard code (bit 31 is cleared when
// printed); traceA/traceB are the trace identifiers of traced forms. Without
// a log callback the line is dropped before anything is formatted, so a
// line costs next to nothing where no host listens.
void LogWrite(uint32_t level, LogForm form, const LogSite& site, uint32_t code, const char* traceA,
              const char* traceB, const char* fmt, ...)
#if defined(__MINGW32__)
    // C++ on MinGW formats with the runtime's C99 printf
    // (__USE_MINGW_ANSI_STDIO), not with the system's.
    __attribute__((format(gnu_printf, 7, 8)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 7, 8)))
#endif
    ;

}  // namespace vexio

#define VX_SITE ::vexio::LogSite{__PRETTY_FUNCTION__, __LINE__}
// Ordinary line written on behalf of the named member (for private helpers
// whose lines belong to the public operation that calls them).
#define VX_LOG_AS(name, level, ...) \
    ::vexio::LogWrite((level), ::vexio::LogForm::Plain, ::vexio::LogSite{(name), __LINE__}, 0, nullptr, nullptr, __VA_ARGS__)
#define VX_LOGC_AS(name, level, code, ...) \
    ::vexio::LogWrite((level), ::vexio::LogForm::Code, ::vexio::LogSite{(name), __LINE__}, (code), nullptr, nullptr, __VA_ARGS__)
// Ordinary line.
#define VX_LOG(level, ...) ::vexio::LogWrite((level), ::vexio::LogForm::Plain, VX_SITE, 0, nullptr, nullptr, __VA_ARGS__)
// Line with a standard code in the prefix.
#define VX_LOGC(level, code, ...) \
    ::vexio::LogWrite((level), ::vexio::LogForm::Code, VX_SITE, (code), nullptr, nullptr, __VA_ARGS__)
// Detail line without the dash.
#define VX_LOGB(level, ...) ::vexio::LogWrite((level), ::vexio::LogForm::Bare, VX_SITE, 0, nullptr, nullptr, __VA_ARGS__)
// Lines of a traced SDK call.
#define VX_LOGT(level, a, b, ...) \
    ::vexio::LogWrite((level), ::vexio::LogForm::Traced, VX_SITE, 0, (a), (b), __VA_ARGS__)
#define VX_LOGTC(level, code, a, b, ...) \
    ::vexio::LogWrite((level), ::vexio::LogForm::TracedCode, VX_SITE, (code), (a), (b), __VA_ARGS__)

// 64-bit values in log texts: the texts say "%ld" for handles and "%lu" for
// ticks; these keep the output identical on LLP64 platforms.
#define VX_PRId64 "%" PRId64
#define VX_PRIu64 "%" PRIu64

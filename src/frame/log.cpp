// Log lines to the host's callback.
#include "log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vexio {

namespace {

std::atomic<VexioLogCallback> g_logCallback{nullptr};

constexpr int kNameSize = 256;

// Namespace qualifiers that are not part of the logged name.
constexpr const char* kDroppedQualifiers[] = {"vexio::", "{anonymous}::", "(anonymous namespace)::"};

bool StartsWith(const char* text, const char* end, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return static_cast<size_t>(end - text) >= n && std::memcmp(text, prefix, n) == 0;
}

// The '(' that opens the parameter list: the first one outside template
// brackets, past an "operator()" name.
const char* ParameterListStart(const char* text) {
    int depth = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '<') {
            ++depth;
        } else if (*p == '>') {
            if (depth > 0) --depth;
        } else if (*p == '(' && depth == 0) {
            const size_t before = static_cast<size_t>(p - text);
            if (before >= 8 && std::memcmp(p - 8, "operator", 8) == 0 && p[1] == ')') {
                ++p;  // the "()" of the operator's name
                continue;
            }
            return p;
        }
    }
    return nullptr;
}

}  // namespace

void SetLogCallback(VexioLogCallback cb) { g_logCallback.store(cb, std::memory_order_release); }

VexioLogCallback GetLogCallback() { return g_logCallback.load(std::memory_order_acquire); }

const char* QualifiedName(const char* prettyFunction, char* out, int outSize) {
    if (out == nullptr || outSize <= 0) return out;
    out[0] = '\0';
    if (prettyFunction == nullptr) return out;

    // The name ends at the parameter list and starts after the last blank
    // before it that is not inside template brackets (return type,
    // "static", "virtual").
    const char* end = ParameterListStart(prettyFunction);
    if (end == nullptr) end = prettyFunction + std::strlen(prettyFunction);
    const char* begin = end;
    int depth = 0;
    while (begin > prettyFunction) {
        const char c = begin[-1];
        if (c == '>') {
            ++depth;
        } else if (c == '<') {
            if (depth > 0) --depth;
        } else if (c == ' ' && depth == 0) {
            break;
        }
        --begin;
    }
    // A leading '*' or '&' belongs to a return type written without a blank.
    while (begin < end && (*begin == '*' || *begin == '&')) ++begin;

    int n = 0;
    bool componentStart = true;
    depth = 0;
    for (const char* p = begin; p < end && n < outSize - 1;) {
        if (componentStart && depth == 0) {
            bool dropped = false;
            for (const char* q : kDroppedQualifiers) {
                if (StartsWith(p, end, q)) {
                    p += std::strlen(q);
                    dropped = true;
                    break;
                }
            }
            if (dropped) continue;
        }
        componentStart = false;
        if (*p == '<') ++depth;
        if (*p == '>' && depth > 0) --depth;
        if (depth == 0 && StartsWith(p, end, "::")) {
            out[n++] = ':';
            if (n < outSize - 1) out[n++] = ':';
            p += 2;
            componentStart = true;
            continue;
        }
        out[n++] = *p++;
    }
    out[n] = '\0';
    return out;
}

void LogWrite(uint32_t level, LogForm form, const LogSite& site, uint32_t code, const char* traceA,
              const char* traceB, const char* fmt, ...) {
    // Nobody to hand the line to: nothing is formatted. The callback read
    // here is the one the line goes to.
    const VexioLogCallback cb = g_logCallback.load(std::memory_order_acquire);
    if (cb == nullptr) return;
    // Not cleared first: the formatting writes the terminating NUL.
    char line[kLogBufferSize];
    char name[kNameSize];
    QualifiedName(site.prettyFunction, name, kNameSize);
    const uint32_t shown = code & 0x7FFFFFFFu;
    const char* a = traceA != nullptr ? traceA : "";
    const char* b = traceB != nullptr ? traceB : "";

    // snprintf with the whole buffer writes at most kLogBufferSize - 1
    // characters and terminates them; a longer line is cut there.
    int n = 0;
    switch (form) {
        case LogForm::Plain:
            n = std::snprintf(line, sizeof(line), "[%s(%d)] - ", name, site.line);
            break;
        case LogForm::Code:
            n = std::snprintf(line, sizeof(line), "[%s(%d)] [0x%08x] - ", name, site.line, shown);
            break;
        case LogForm::Bare:
            n = std::snprintf(line, sizeof(line), "[%s(%d)] ", name, site.line);
            break;
        case LogForm::Traced:
            n = std::snprintf(line, sizeof(line), "[%s(%d)] <%s,%s> - ", name, site.line, a, b);
            break;
        case LogForm::TracedCode:
            n = std::snprintf(line, sizeof(line), "[%s(%d)] <%s,%s> - [0x%08x] - ", name, site.line, a, b, shown);
            break;
    }
    if (n < 0) {
        n = 0;
        line[0] = '\0';
    }
    if (n < kLogBufferSize - 1 && fmt != nullptr) {
        va_list args;
        va_start(args, fmt);
        const int text = std::vsnprintf(line + n, sizeof(line) - static_cast<size_t>(n), fmt, args);
        va_end(args);
        if (text < 0) line[n] = '\0';  // a text that cannot be formatted is left out
    }
    cb(level, kModuleTag, line);
}

}  // namespace vexio

// The optional call-tracing library: loaded by name, entry points looked up
// once, and two helpers that open and close the trace of one SDK call.
#include "trace.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "log.h"
#include "platform.h"

namespace vexio {

namespace {

// The entry points, in the order they are looked up.
enum TraceEntry {
    // These values index both g_traceEntries and kTraceEntryNames, so a new entry must be inserted
    // at the same position here and in the name list.
    kInit,
    kTraceStart,
    kTraceEnd,
    kClientSend,
    kClientReceive,
    kServerReceive,
    kServerSend,
    kClientContextToMsg,
    kServerContextToMsg,
    kClientMsgToContext,
    kServerMsgToContext,
    kMethodInvoke,
    kMethodReturn,
    kGetTraceInfo,
    kGetContextHandle,
    kSetContextHandle,
    kDestroyContextHandle,
    kShowContextHandle,
    // Must stay last: it is the size of both arrays and the bound of the lookup loop.
    kTraceEntryCount
};

// The strings go to the symbol lookup exactly as written, so changing a spelling changes which
// symbol is searched for.
constexpr const char* kTraceEntryNames[kTraceEntryCount] = {
    "ztrace_init",
    "ztrace_trace_start",
    "ztrace_trace_end",
    "ztrace_client_send",
    "ztrace_client_receive",
    "ztrace_server_receive",
    "ztrace_server_send",
    "ztrace_client_convert_contextintls_to_msgstring",
    "ztrace_server_convert_contextintls_to_msgstring",
    "ztrace_client_convert_msgstring_to_contextintls",
    "ztrace_server_convert_msgstring_to_contextintls",
    "ztrace_method_invoke",
    "ztrace_method_return",
    "ztrace_get_traceinfo",
    "ztrace_get_contexthandle_from_tls",
    "ztrace_set_contexthandle_to_tls",
    "ztrace_destory_contexthandle",
    "ztrace_show_contexthandle",
};

using ClientSendFn = int (*)(const char* operation);
using ContextToMsgFn = int (*)(char* traceA, char* traceB);
using MsgToContextFn = int (*)(const char* traceA, const char* traceB);
using ClientReceiveFn = int (*)(uint8_t outcome, const char* error, const char* message);

constexpr size_t kTraceIdSize = 33;  // 32 characters and the NUL

std::atomic<void*> g_traceModule{nullptr};
std::atomic<void*> g_traceEntries[kTraceEntryCount];

// Fn has to be the type that belongs to the chosen entry; the cast from void* gives the compiler
// nothing to check. The result is null before loading, after LogTraceDisable or when the symbol
// was not found, so callers test it before the call.
template <typename Fn>
Fn Entry(TraceEntry which) {
    return reinterpret_cast<Fn>(g_traceEntries[which].load(std::memory_order_acquire));
}

}  // namespace

int ZelkLogTraceEnable() {
    LogTraceDisable();  // a second call must not leave the first load behind
    void* module = platform::LoadLibrary(platform::TraceLibraryName());
    // The entries were cleared above, so after a failed load the helpers find null and return -1.
    if (module == nullptr) return -1;
    for (int i = 0; i < kTraceEntryCount; ++i) {
        g_traceEntries[i].store(platform::FindSymbol(module, kTraceEntryNames[i]), std::memory_order_release);
    }
    g_traceModule.store(module, std::memory_order_release);
    // Three entries decide the result. When one of them is missing, -1 is returned but the library
    // stays loaded with whatever was found, until LogTraceDisable. The helpers below test the
    // entries they need themselves.
    const bool complete = g_traceEntries[kInit].load() != nullptr && g_traceEntries[kTraceStart].load() != nullptr &&
                          g_traceEntries[kMethodInvoke].load() != nullptr;
    return complete ? 0 : -1;
}

void LogTraceDisable() {
    // The entries are cleared before the library is released, so that later lookups do not get
    // addresses inside an unloaded module.
    for (auto& entry : g_traceEntries) entry.store(nullptr, std::memory_order_release);
    // The exchange hands the module to one caller only, so a repeated call finds null and does not
    // free it twice.
    void* module = g_traceModule.exchange(nullptr, std::memory_order_acq_rel);
    if (module != nullptr) platform::FreeLibrary(module);
}

// Starts the client trace, then has the library write its two identifiers, which the caller later
// passes to LogClientReceiveInfo. The caller's buffers are written only after both steps succeeded
// and stay untouched on -1.
int LogClientSendInfo(const char* operation, char* traceA, char* traceB) {
    if (traceA == nullptr || traceB == nullptr) {
        VX_LOG(5, "trace identifier buffer null");
        return -1;
    }
    const ClientSendFn send = Entry<ClientSendFn>(kClientSend);
    if (send == nullptr) {
        VX_LOG(2, "g_pfnZTraceClientSend null");
        return -1;
    }
    if (send(operation != nullptr ? operation : "") != 0) {
        VX_LOG(2, "g_pfnZTraceClientSend fail");
        return -1;
    }
    const ContextToMsgFn toMsg = Entry<ContextToMsgFn>(kClientContextToMsg);
    if (toMsg == nullptr) {
        VX_LOG(2, "g_pfnZTraceClientConvertContectintlsToMsgstring null");
        return -1;
    }
    char a[kTraceIdSize] = {};
    char b[kTraceIdSize] = {};
    if (toMsg(a, b) != 0) {
        VX_LOG(2, "g_pfnZTraceClientConvertContectintlsToMsgstring fail");
        return -1;
    }
    // Ends the text even if the library filled all 33 bytes, so the strlen calls below stay within
    // the arrays.
    a[kTraceIdSize - 1] = '\0';
    b[kTraceIdSize - 1] = '\0';
    // Copies the text and its NUL, at most 33 bytes; what lies behind the NUL in the caller's
    // buffer is left as it was.
    std::memcpy(traceA, a, std::strlen(a) + 1);
    std::memcpy(traceB, b, std::strlen(b) + 1);
    return 0;
}

// The receive entry takes no identifiers, so the context is first set from traceA and traceB and
// the outcome reported after that. Null identifiers are passed on as empty strings.
int LogClientReceiveInfo(const char* traceA, const char* traceB, uint8_t outcome, uint32_t error,
                         const char* message) {
    const MsgToContextFn toContext = Entry<MsgToContextFn>(kClientMsgToContext);
    if (toContext == nullptr) return -1;
    char a[kTraceIdSize] = {};
    char b[kTraceIdSize] = {};
    // At most 32 characters are copied into a zeroed array, so the last byte remains NUL even for
    // longer input.
    if (traceA != nullptr) std::strncpy(a, traceA, kTraceIdSize - 1);
    if (traceB != nullptr) std::strncpy(b, traceB, kTraceIdSize - 1);
    if (toContext(a, b) != 0) return -1;

    const ClientReceiveFn receive = Entry<ClientReceiveFn>(kClientReceive);
    if (receive == nullptr) return -1;
    char errorText[32] = {};
    // The code is written as a signed decimal number: 0x81900015 becomes "-2121269227". The
    // longest such text has 11 characters and fits the buffer.
    std::snprintf(errorText, sizeof(errorText), "%" PRId32, static_cast<int32_t>(error));
    return receive(outcome, errorText, message != nullptr ? message : "") == 0 ? 0 : -1;
}

}  // namespace vexio

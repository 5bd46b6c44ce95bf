// A tracing library for tests: exports the tracing entry points with C
// linkage, hands out fixed trace identifiers and remembers what it was told.
// Tests steer it through the ztrace_fake_* functions.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#if defined(_WIN32)
#define ZTRACE_EXPORT extern "C" __declspec(dllexport)
#else
#define ZTRACE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Steps that can be made to fail (ztrace_fake_set_fail).
enum FailStep {
    kFailNone = 0,
    kFailClientSend = 1,
    kFailContextToMsg = 2,
    kFailMsgToContext = 3,
    kFailClientReceive = 4,
};

struct State {
    std::mutex mutex;
    int failStep = kFailNone;
    std::string idA = "0123456789abcdef0123456789abcdef";  // 32 characters
    std::string idB = "span-1";
    std::string lastOperation;
    std::string contextA;
    std::string contextB;
    int lastOutcome = -1;
    std::string lastError;
    std::string lastMessage;
    int sends = 0;
    int receives = 0;
};

State& S() {
    static State state;
    return state;
}

// Returned texts stay valid until the next call of the same reader.
const char* Keep(const std::string& value) {
    static thread_local std::string kept;
    kept = value;
    return kept.c_str();
}

}  // namespace

// ---- the entry points ---------------------------------------------------------

ZTRACE_EXPORT int ztrace_init(void) { return 0; }
ZTRACE_EXPORT int ztrace_trace_start(void) { return 0; }
ZTRACE_EXPORT int ztrace_trace_end(void) { return 0; }

ZTRACE_EXPORT int ztrace_client_send(const char* operation) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.sends;
    s.lastOperation = operation != nullptr ? operation : "(null)";
    return s.failStep == kFailClientSend ? 1 : 0;
}

ZTRACE_EXPORT int ztrace_client_receive(uint8_t outcome, const char* error, const char* message) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.receives;
    s.lastOutcome = outcome;
    s.lastError = error != nullptr ? error : "(null)";
    s.lastMessage = message != nullptr ? message : "(null)";
    return s.failStep == kFailClientReceive ? 1 : 0;
}

ZTRACE_EXPORT int ztrace_server_receive(void) { return 0; }
ZTRACE_EXPORT int ztrace_server_send(void) { return 0; }

// Fills two caller buffers of 33 bytes.
ZTRACE_EXPORT int ztrace_client_convert_contextintls_to_msgstring(char* a, char* b) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.failStep == kFailContextToMsg) return 1;
    std::strncpy(a, s.idA.c_str(), 32);
    std::strncpy(b, s.idB.c_str(), 32);
    return 0;
}

ZTRACE_EXPORT int ztrace_server_convert_contextintls_to_msgstring(void) { return 0; }

ZTRACE_EXPORT int ztrace_client_convert_msgstring_to_contextintls(const char* a, const char* b) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.contextA = a != nullptr ? a : "(null)";
    s.contextB = b != nullptr ? b : "(null)";
    return s.failStep == kFailMsgToContext ? 1 : 0;
}

ZTRACE_EXPORT int ztrace_server_convert_msgstring_to_contextintls(void) { return 0; }
ZTRACE_EXPORT int ztrace_method_invoke(void) { return 0; }
ZTRACE_EXPORT int ztrace_method_return(void) { return 0; }
ZTRACE_EXPORT int ztrace_get_traceinfo(void) { return 0; }
ZTRACE_EXPORT void* ztrace_get_contexthandle_from_tls(void) { return nullptr; }
ZTRACE_EXPORT int ztrace_set_contexthandle_to_tls(void*) { return 0; }
ZTRACE_EXPORT int ztrace_destory_contexthandle(void*) { return 0; }
ZTRACE_EXPORT int ztrace_show_contexthandle(void*) { return 0; }

// ---- steering for tests ---------------------------------------------------------

// Forget everything recorded and answer success again.
ZTRACE_EXPORT void ztrace_fake_reset(void) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failStep = kFailNone;
    s.idA = "0123456789abcdef0123456789abcdef";
    s.idB = "span-1";
    s.lastOperation.clear();
    s.contextA.clear();
    s.contextB.clear();
    s.lastOutcome = -1;
    s.lastError.clear();
    s.lastMessage.clear();
    s.sends = 0;
    s.receives = 0;
}

// 0: every call succeeds; 1..4: client_send, contextintls_to_msgstring,
// msgstring_to_contextintls or client_receive answers 1.
ZTRACE_EXPORT void ztrace_fake_set_fail(int step) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failStep = step;
}

// Identifiers handed out by contextintls_to_msgstring (cut to 32).
ZTRACE_EXPORT void ztrace_fake_set_ids(const char* a, const char* b) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.idA = a != nullptr ? a : "";
    s.idB = b != nullptr ? b : "";
}

// What was received: "operation", "contextA", "contextB", "error", "message".
ZTRACE_EXPORT const char* ztrace_fake_last(const char* what) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string w = what != nullptr ? what : "";
    if (w == "operation") return Keep(s.lastOperation);
    if (w == "contextA") return Keep(s.contextA);
    if (w == "contextB") return Keep(s.contextB);
    if (w == "error") return Keep(s.lastError);
    if (w == "message") return Keep(s.lastMessage);
    return Keep("");
}

// Last outcome (-1 before any receive), and the number of sends/receives.
ZTRACE_EXPORT int ztrace_fake_last_outcome(void) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lastOutcome;
}

ZTRACE_EXPORT int ztrace_fake_count(const char* what) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string w = what != nullptr ? what : "";
    return w == "send" ? s.sends : w == "receive" ? s.receives : -1;
}

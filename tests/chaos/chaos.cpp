// vexio-chaos: many host threads calling every export of the module, in
// every order and with sensible and hostile arguments, while a fault thread
// breaks the devices and the network under them.
//
//   vexio-chaos [--seed N] [--seconds S] [--threads H] [--devices D]
//               [--report FILE] [--hang-seconds S] [--plan STEPS]
//
// The module is loaded by path as a host loads it; the devices are a
// vexio-devsim process of the run's own. Each host thread owns a few device
// objects and draws its next step from a random source seeded with the seed
// and its number: the choice of every call and of its arguments depends on
// nothing else (never on a result or a time), so the same seed gives every
// thread the same sequence of host calls (`--plan` prints them without
// running anything). The fault thread draws its faults the same way.
//
// What the threads do together, within what the interface allows:
// - different objects from different threads at once, all the time;
// - the same object from two threads at once only for snapshots (a few
//   shared objects that every thread captures from; their owner closes and
//   opens them under a lock that no capture holds);
// - destroy while the SDK delivers stream data or events to the object or a
//   disconnect worker tears it down (the object is subscribed, streams run
//   and faults drop links while the host destroys).
// Each thread's objects keep to their kind: stream objects (live streams and
// playbacks, which log in for themselves; a live stream uses the object's
// login field) and device objects (OpenDevice and every call on its login,
// playbacks too, and now and then a live stream, which gives the device
// login back first).
// Left out because the interface forbids them: any other call on one object
// from two threads at once, destroy while another host call on the object
// (a snapshot included) is under way, destroy from inside a callback, a
// second DeviceObject_Init, and calls after DeviceObject_Fini.
//
// At the end everything is stopped, closed and destroyed and
// DeviceObject_Fini runs; the run fails (exit 1) when a call returned a code
// its export does not document, an event reached an object that was not
// subscribed (or after unsubscription or destruction), stream data or a
// search result came after its stop, a login is still held by the SDK or
// devsim, or a descriptor or thread is left over. A call that takes longer
// than --hang-seconds stops the run with every thread's stack. A failing run
// writes the seed and each thread's last calls to the report file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
// Chooses how a dying process still writes its report: with a sanitizer built in, Run registers
// OnSanitizerDeath with the sanitizer runtime; otherwise it installs OnCrash for the fatal
// signals.
#define CHAOS_SANITIZED 1
#endif

#include "chaos/chaos_support.h"
#include "host/module.h"
#include "support/devsim_process.h"
#include "support/local_time.h"
#include "trsim.h"

namespace chaos {
namespace {

using Clock = std::chrono::steady_clock;

// ---- options -------------------------------------------------------------------

struct Options {
    // Together with a thread's number this seeds that thread's random source, so a rerun with the
    // same number draws the same sequence.
    uint64_t seed = 0;
    // While this is false after parsing, ParseOptions takes the seed from the system clock,
    // reduced modulo 1000000000, which keeps the printed number to nine digits at most.
    bool seedGiven = false;
    int seconds = 60;
    int threads = 16;
    // The devices are numbered from 1. Ordinary draws stop one short of this number, because the
    // last device is the one that receives wrong credentials: with 24, devices 1 to 23 are drawn
    // and 24 is the victim.
    int devices = 24;
    // Compared by the watchdog, as milliseconds, with the age of each call under way. A call that
    // passes it ends the whole process, not just its own thread.
    int hangSeconds = 60;
    int plan = 0;  // print this many steps of each thread and stop
    std::string report = "chaos-failure.txt";
    std::string sdkLog;  // the SDK's own log (logins, logouts, links), for a replay
    std::string pluginLog;  // every line the plugin logs, for a replay
};

// Filled in by ParseOptions before any thread exists and left unchanged afterwards, which is why
// all threads read it without a lock.
Options g_options;
// Set by Run once the table exists. In a --plan run it stays null; that works because Call and Do
// return before they invoke the lambda that would use it.
hosttest::Api* g_api = nullptr;
const hosttest::Api& api() { return *g_api; }

// Milliseconds of a clock that does not jump with the system time, so durations and deadlines hold
// when the wall clock is set. The origin is arbitrary; the call logs use the value 0 to mean that
// no call is there.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// ---- failures ----------------------------------------------------------------------

std::mutex g_failMutex;
// Guarded by g_failMutex and capped at 200 texts, so that a failure repeated by every callback
// cannot grow it without end.
std::vector<std::string> g_failures;
// Counts the failures past the cap too. This number, not the length of the list, decides the exit
// code at the end of the run.
std::atomic<int> g_failureCount{0};

// May be called from host threads, callbacks and the watchdog alike. The text is formatted into a
// local buffer before the lock is taken, and one longer than 1023 characters is cut. Failure
// number 201 is still counted and printed to stderr, but not kept for the report. The format
// attribute lets the compiler check the arguments against the format.
__attribute__((format(printf, 1, 2))) void Fail(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ++g_failureCount;
    std::lock_guard<std::mutex> lock(g_failMutex);
    if (g_failures.size() < 200) g_failures.push_back(text);
    std::fprintf(stderr, "chaos: FAIL: %s\n", text);
}

// ---- documented results ------------------------------------------------------------

constexpr uint32_t kSdk = 1u;       // the standard codes that a converted SDK error gives
// The three kinds are bits and can be combined: TransMethod uses kStandard | kCleared, which is 6,
// and accepts what either of them accepts.
constexpr uint32_t kStandard = 2u;  // any standard code of the result list
constexpr uint32_t kCleared = 4u;   // any standard code with bit 31 cleared (extended methods)

// What one export may return: the codes listed for it, plus the whole group of codes behind each
// bit set in kinds. A result needs to be in just one of them to pass.
struct ResultSpec {
    const char* name;
    uint32_t kinds;
    std::vector<uint32_t> codes;
};

// The group behind kSdk. A code added here becomes acceptable for every export whose row has that
// bit, so a code that belongs to one export goes into its row instead.
const uint32_t kConvertedSdk[] = {VEXIO_ERR_GENERAL, VEXIO_ERR_SDK_PARAM, VEXIO_ERR_LOGIN_REFUSED, VEXIO_ERR_TIMEOUT,
                                  VEXIO_ERR_CHANNEL, VEXIO_ERR_CONNECT,   VEXIO_ERR_BUSY};
const uint32_t kStandardCodes[] = {VEXIO_ERR_JSON,          VEXIO_ERR_NOT_SUPPORTED,  VEXIO_ERR_NO_MEMORY,
                                   VEXIO_ERR_INVALID_PARAM, VEXIO_ERR_MISSING,        VEXIO_ERR_BUFFER_TOO_SMALL,
                                   VEXIO_ERR_NOT_LOGGED_IN, VEXIO_ERR_LOGIN_REFUSED,  VEXIO_ERR_TIMEOUT,
                                   VEXIO_ERR_BUSY,          VEXIO_ERR_CONNECT,        VEXIO_ERR_SDK_PARAM,
                                   VEXIO_ERR_MISSING_ARGUMENT, VEXIO_ERR_GENERAL,     VEXIO_ERR_CHANNEL};

constexpr uint32_t OK = VEXIO_OK;
constexpr uint32_t FAIL = VEXIO_FAIL;
constexpr uint32_t INVALID = VEXIO_ERR_INVALID_PARAM;
constexpr uint32_t GENERAL = VEXIO_ERR_GENERAL;
constexpr uint32_t UNSUPPORTED = VEXIO_ERR_NOT_SUPPORTED;

// What each export's contract in vexio_plugin.h says it returns.
const std::map<std::string, ResultSpec>& Specs() {
    // Built once, on the first call; the language makes that safe when several threads arrive
    // together. The map is allocated and not deleted, so a lookup made while the process shuts
    // down still finds it.
    static const std::map<std::string, ResultSpec>* specs = [] {
        // The names must equal the first argument given to Call or Do, letter for letter. A name
        // without a row is not checked at all, so a misspelt row silently switches off the check
        // of its export.
        const std::vector<ResultSpec> rows = {
            {"GetLastError", 0, {UNSUPPORTED}},
            {"GetLastErrorEx", 0, {OK}},
            {"GetPluginAbility", 0, {OK, FAIL}},
            {"Plugin_SetConfig", 0, {OK, INVALID, UNSUPPORTED}},
            {"StartSearchDev", 0, {OK, FAIL}},
            {"StopSearchDev", 0, {OK}},
            {"DestroyInstance", 0, {OK}},
            {"OpenDevice", kSdk, {OK, FAIL, VEXIO_ERR_LOGIN_REFUSED}},
            {"CloseDevice", 0, {OK, FAIL}},
            {"RebootDevice", kSdk, {OK, GENERAL, FAIL}},
            {"GetDeviceAbility", 0, {OK, FAIL}},
            {"SendData", 0, {OK, FAIL}},
            {"StartStream", kSdk, {OK, INVALID, FAIL}},
            {"StopStream", 0, {OK, FAIL}},
            {"ForceIFrame", 0, {OK, GENERAL, 4012u}},
            {"GetVideoParam", kSdk, {OK, INVALID, FAIL}},
            {"SetVideoParam", kSdk, {OK, GENERAL, FAIL}},
            {"GetVideoParamEx", 0, {UNSUPPORTED, FAIL}},
            {"SetVideoParamEx", 0, {UNSUPPORTED, FAIL}},
            {"GetRecordConfig", kStandard, {OK}},
            {"SetRecordConfig", kStandard, {OK}},
            {"GetRecordConfigEx", kStandard, {OK, FAIL}},
            {"SetRecordConfigEx", kStandard, {OK, FAIL}},
            {"FindRecordFiles", 0, {OK, INVALID, UNSUPPORTED}},
            {"FindNextRecordFile", 0, {VEXIO_FIND_FILE, VEXIO_FIND_NO_MORE, VEXIO_FIND_NO_FILE, OK}},
            {"CloseFindRecord", kSdk, {OK, VEXIO_ERR_NOT_LOGGED_IN}},
            {"StartPlayBack", kSdk, {OK, INVALID, GENERAL, FAIL}},
            {"StartPlayBackEx", kSdk, {OK, INVALID, GENERAL, FAIL, VEXIO_ERR_MISSING_ARGUMENT}},
            {"StopPlayBack", 0, {OK, FAIL}},
            {"PauseStream", kSdk, {OK, INVALID, FAIL}},
            {"ResumeStream", kSdk, {OK, GENERAL, FAIL}},
            {"SetStreamScale", kSdk, {OK, INVALID, FAIL}},
            {"SeekStreamByRelTime", 0, {UNSUPPORTED, FAIL}},
            {"SeekStreamByAbsTime", kSdk, {OK, INVALID, FAIL}},
            {"SeekStreamByAbsTimeEx", kSdk, {OK, INVALID, FAIL, VEXIO_ERR_MISSING_ARGUMENT}},
            {"SetLocalIP", 0, {UNSUPPORTED}},
            {"StartPlayBackByReverse", 0, {UNSUPPORTED}},
            {"StopPlayBackByReverse", 0, {UNSUPPORTED}},
            {"StartVoiceEx", 0, {UNSUPPORTED}},
            {"StopVoiceEx", 0, {OK, FAIL}},
            {"SendVoiceDataEx", kSdk, {OK, INVALID, FAIL}},
            {"GetConfigParam", kStandard, {OK, FAIL}},
            {"SetConfigParam", kStandard, {OK, FAIL, 401u}},
            {"SetNtpCfg", kStandard, {OK, FAIL}},
            {"GetNtpCfg", kStandard, {OK, FAIL}},
            {"SetDevName", kStandard, {OK, FAIL}},
            {"SetChannelName", kStandard, {OK, FAIL}},
            {"GetArmingSchedule", kStandard, {OK, FAIL}},
            {"SetArmingSchedule", kStandard, {OK, FAIL}},
            {"PTZControl", kSdk, {OK, GENERAL, INVALID, FAIL}},
            {"GetPTZConfig", kSdk, {OK, GENERAL, INVALID, UNSUPPORTED, FAIL}},
            {"SetPTZConfig", kSdk, {OK, GENERAL, INVALID, FAIL}},
            {"GetPreset", kSdk, {OK, GENERAL, FAIL}},
            {"TransMethod", kStandard | kCleared, {OK, FAIL}},
            {"SetEventCallBack", kSdk, {OK, FAIL}},
            {"SetAlarmOut", kSdk, {OK, INVALID, FAIL}},
            {"GetAlarmOut", kSdk, {OK, INVALID, VEXIO_ERR_MISSING, FAIL}},
            {"CapturePicture", kSdk, {OK, INVALID, GENERAL, FAIL}},
            {"GetWorkStatus", kSdk, {OK, GENERAL, FAIL}},
            {"QueryInterface", 0, {OK, FAIL}},
        };
        auto* map = new std::map<std::string, ResultSpec>();
        // Keyed by name: if a name had two rows, the later one would replace the earlier, not add
        // to it.
        for (const ResultSpec& row : rows) (*map)[row.name] = row;
        return map;
    }();
    return *specs;
}

// Tells whether an export may return this result. The row's own codes are tried first, then each
// group whose bit is set; the first match is enough.
bool Documented(const std::string& name, uint32_t result) {
    const auto it = Specs().find(name);
    // Besides CreateInstance, this lets through the fault thread's own steps, such as
    // TRSIM_Disconnect, SIGSTOP and undo, whose values have no row to be compared with.
    if (it == Specs().end()) return true;  // a call whose result is not a code
    const ResultSpec& spec = it->second;
    if (std::find(spec.codes.begin(), spec.codes.end(), result) != spec.codes.end()) return true;
    if ((spec.kinds & kSdk) != 0 && std::find(std::begin(kConvertedSdk), std::end(kConvertedSdk), result) !=
                                        std::end(kConvertedSdk)) {
        return true;
    }
    if ((spec.kinds & kStandard) != 0 && std::find(std::begin(kStandardCodes), std::end(kStandardCodes), result) !=
                                             std::end(kStandardCodes)) {
        return true;
    }
    // Bit 31 is set again before the lookup: a result of 0x00000005 is searched for as 0x80000005.
    // A result that already has the bit is unchanged by this, so the test accepts a standard code
    // in both forms.
    if ((spec.kinds & kCleared) != 0 &&
        std::find(std::begin(kStandardCodes), std::end(kStandardCodes), result | 0x80000000u) !=
            std::end(kStandardCodes)) {
        return true;
    }
    return false;
}

// ---- the calls of each thread ------------------------------------------------------

struct CallEntry {
    // The number of the call within its thread, as passed to Begin. It is not a count of Step: one
    // step can make many calls.
    uint64_t step = 0;
    // A fixed array, so that an entry is reused in place; a longer description is cut at 199
    // characters.
    char text[200] = {0};
    uint32_t result = 0;
    // Zero marks a ring entry that has not been used yet, and Write passes over it.
    int64_t startMs = 0;
    int64_t durationMs = -1;  // -1 while it runs
};

// The last calls of one thread, for the report; the watchdog reads what runs.
class CallLog {
public:
    explicit CallLog(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }

    // Opens the entry at the current position without moving on; End completes the same entry and
    // then advances. The two must therefore come in pairs from the one thread that owns the log.
    // The mutex is released in between, so the watchdog can read the entry while the call itself
    // runs.
    void Begin(uint64_t step, const std::string& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        CallEntry& e = m_ring[m_next % kKept];
        e.step = step;
        std::snprintf(e.text, sizeof e.text, "%s", text.c_str());
        e.result = 0;
        e.startMs = NowMs();
        e.durationMs = -1;
        // Stored last and as an atomic: the watchdog polls this value without the lock and asks
        // for the text after it has decided that the call is too old.
        m_runningSince.store(e.startMs);
    }
    void End(uint32_t result) {
        std::lock_guard<std::mutex> lock(m_mutex);
        CallEntry& e = m_ring[m_next % kKept];
        e.result = result;
        e.durationMs = NowMs() - e.startMs;
        // From here the entry counts as history, and the next Begin takes the following place,
        // which after 40 calls is the oldest entry.
        ++m_next;
        m_runningSince.store(0);
    }
    // Start of the call under way, 0 when none runs.
    int64_t RunningSince() const { return m_runningSince.load(); }
    // The running call's text (empty when none).
    std::string Running() {
        // The text is copied into the returned string while the lock is held, so a Begin that
        // follows cannot change it under the reader.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_runningSince.load() != 0 ? m_ring[m_next % kKept].text : "";
    }
    // The last calls, oldest first; from a dying process: no wait for the lock.
    void Write(FILE* out, bool wait) {
        // With wait false the lock is merely tried, since the thread that holds it may be the one
        // that crashed, or may be stopped for good. The log is then given up with a "(busy)" line,
        // and the report goes on to the next thread.
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        if (wait) {
            lock.lock();
        } else if (!lock.try_lock()) {
            std::fprintf(out, "%s: (busy)\n", m_name.c_str());
            return;
        }
        std::fprintf(out, "%s: last calls\n", m_name.c_str());
        // The ring holds 40 entries, and one of those places belongs to the call at m_next. With
        // m_next at 100 the loop covers 61 to 100: the 39 finished calls 61 to 99, and the place
        // of call 100.
        const uint64_t first = m_next >= kKept ? m_next - kKept + 1 : 0;
        for (uint64_t i = first; i <= m_next; ++i) {
            const CallEntry& e = m_ring[i % kKept];
            if (e.startMs == 0) continue;
            // When no call runs, this place still holds the call made 40 earlier, already out of
            // order; printing it last would show an old call as the newest.
            if (i == m_next && m_runningSince.load() == 0) continue;
            if (e.durationMs < 0) {
                std::fprintf(out, "  #%" PRIu64 " %s  [running for %" PRId64 " ms]\n", e.step, e.text,
                             NowMs() - e.startMs);
            } else {
                std::fprintf(out, "  #%" PRIu64 " %s = 0x%08X (%" PRId64 " ms)\n", e.step, e.text, e.result,
                             e.durationMs);
            }
        }
    }

private:
    // Entries kept per thread. One of them is the place of the running call, so 39 finished calls
    // are shown at most.
    static constexpr uint64_t kKept = 40;
    std::string m_name;
    std::mutex m_mutex;
    CallEntry m_ring[kKept];
    // Number of finished calls, and so the position of the one being written. It only grows; the
    // place in the ring is its remainder by kKept.
    uint64_t m_next = 0;
    std::atomic<int64_t> m_runningSince{0};
};

// Guards the list below, whose pointers lead into the HostThread and FaultThread objects owned by
// Run. They must be taken out of the list before those objects are destroyed, or the watchdog
// would follow them.
std::mutex g_logsMutex;
std::vector<CallLog*> g_callLogs;

// Calls made, per export, and the longest of each.
struct CallFigures {
    uint64_t calls = 0;
    // Calls whose result was not 0. That includes documented refusals of hostile arguments, so a
    // large number here is normal and does not fail the run.
    uint64_t failed = 0;
    int64_t longestMs = 0;
};
std::mutex g_figuresMutex;
std::map<std::string, CallFigures> g_figures;

// Replaces the report file with the reason, the replay command, the kept failures and each
// thread's last calls. Pass wait as true when the other threads have ended; a crash or a hang
// passes false, so that a lock held by a stuck thread costs a section of the report and not the
// whole of it.
void WriteReport(const char* reason, bool wait) {
    FILE* out = std::fopen(g_options.report.c_str(), "w");
    if (out == nullptr) return;
    std::fprintf(out, "vexio-chaos failed: %s\nseed %" PRIu64 ", %d threads, %d devices, %d s\n", reason,
                 g_options.seed, g_options.threads, g_options.devices, g_options.seconds);
    // Names the options that decide which calls are drawn and how many there is time for. The
    // moments at which calls and faults meet still differ from run to run.
    std::fprintf(out, "replay: vexio-chaos --seed %" PRIu64 " --seconds %d --threads %d --devices %d\n\n",
                 g_options.seed, g_options.seconds, g_options.threads, g_options.devices);
    {
        std::unique_lock<std::mutex> lock(g_failMutex, std::defer_lock);
        // The comma expression locks and then yields true, so one condition serves both ways: wait
        // for the lock, or try it and leave the section out if it is held.
        if (wait ? (lock.lock(), true) : lock.try_lock()) {
            for (const std::string& f : g_failures) std::fprintf(out, "failure: %s\n", f.c_str());
        }
    }
    std::fprintf(out, "\n");
    std::unique_lock<std::mutex> lock(g_logsMutex, std::defer_lock);
    if (wait ? (lock.lock(), true) : lock.try_lock()) {
        for (CallLog* log : g_callLogs) log->Write(out, wait);
    }
    std::fclose(out);
    std::fprintf(stderr, "chaos: seed %" PRIu64 " and the last calls of every thread are in %s\n", g_options.seed,
                 g_options.report.c_str());
}

#if defined(__SANITIZE_THREAD__)
// The report is written from inside ThreadSanitizer's own report: the reads
// of the other threads' call logs must not make a report of their own.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
// Both functions belong to the ThreadSanitizer runtime and are declared here by hand, with C
// linkage so that the names match.
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
#endif

#if defined(CHAOS_SANITIZED)
// Runs when the sanitizer is about to end the process. The other threads may be anywhere,
// including inside a call log's lock, hence the report without waiting.
void OnSanitizerDeath() {
#if defined(__SANITIZE_THREAD__)
    // There is no matching end of the ignored section, because the process does not go on after
    // this callback.
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    WriteReport("a sanitizer report (see the output)", false);
}
#else
// Writes the report first and then lets the signal do its normal work. The default action is
// restored before the signal is raised again, since otherwise the same handler would be entered a
// second time.
void OnCrash(int signal) {
    WriteReport(strsignal(signal), false);
    ::signal(signal, SIG_DFL);
    // Raised anew so that the process dies of the original signal: its parent sees that signal in
    // the wait status, and a core dump is made where the system allows one.
    raise(signal);
}
#endif

// ---- what the host knows about its objects, streams and searches -----------------

// One device object from its creation to its destruction; the user value of
// its event subscription. Kept until the process ends.
struct ObjectRecord {
    // The handle that events must carry. OnEvent compares it with the handle it receives, which
    // catches an event delivered with another object's user value.
    VexioDevice dev = nullptr;
    // Cleared after DestroyInstance has returned, not before the call, so events that arrive while
    // the destruction is still under way are accepted.
    std::atomic<bool> alive{true};      // DestroyInstance has not returned
    std::atomic<int> subscribed{0};     // a subscription call succeeded and no unsubscription since
    // While this is above 0, OnEvent accepts events whatever subscribed says. A new subscription
    // can deliver before its call returns, and during an unsubscription the outcome is not known
    // yet.
    std::atomic<int> subscribing{0};    // SetEventCallBack calls under way
    std::atomic<uint64_t> events{0};
};

// One live stream or playback start: the user value of its data callback.
struct StreamRecord {
    // Lets Destroy find the streams that belong to an object and mark them all as stopped.
    ObjectRecord* object = nullptr;
    bool playback = false;
    CallLog* log = nullptr;  // of the host thread that started it
    // Kept as finished text because the failure may be noticed long after the start, when that
    // call has left the thread's ring.
    std::string start;       // that thread's call, "T03 #1234 StartStream(obj5, ...)"
    // Set once nothing more may arrive: after the stop, the destruction of the object, a start
    // that replaced this one, or a failed start. Data that arrives later is a failure.
    std::atomic<bool> stopped{false};
    // Ensures that a stream which keeps sending after its stop is reported once and not with every
    // packet.
    std::atomic<bool> reported{false};
    std::atomic<uint64_t> packets{0};
};

// Guards the two containers, not the fields of the records: callbacks reach a record through the
// raw pointer they were given and work on its atomics without this lock.
std::mutex g_recordsMutex;
// Each record is allocated on its own and not removed, so its address stays valid as a user value,
// even for a callback that comes after the object is gone. That late callback is just what the
// checks have to be able to see.
std::deque<std::unique_ptr<ObjectRecord>> g_objects;
std::deque<std::unique_ptr<StreamRecord>> g_streams;

ObjectRecord* NewObject(VexioDevice dev) {
    auto record = std::make_unique<ObjectRecord>();
    record->dev = dev;
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    g_objects.push_back(std::move(record));
    return g_objects.back().get();
}

// Called before the start itself, because the first data can arrive before the start returns and
// needs a complete record as its user value.
StreamRecord* NewStream(ObjectRecord* object, bool playback, CallLog* log, std::string start) {
    auto record = std::make_unique<StreamRecord>();
    record->object = object;
    record->playback = playback;
    record->log = log;
    record->start = std::move(start);
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    g_streams.push_back(std::move(record));
    return g_streams.back().get();
}

// Totals for the progress line and the summary. Callbacks raise them and the main thread reads
// them without a lock.
std::atomic<uint64_t> g_events{0};
std::atomic<uint64_t> g_packets{0};
std::atomic<uint64_t> g_searchResults{0};
std::atomic<uint64_t> g_logLines{0};
std::atomic<uint64_t> g_errorLines{0};

// Checks every event against the record passed with the subscription: the right object, still
// alive, subscribed or in the middle of a subscription call, a record present and a known code. It
// reports what is wrong and returns normally, so that the run goes on and can show further
// failures.
void OnEvent(VexioDevice dev, uint32_t code, int32_t channel, void* record, void* reserved, void* user) {
    ++g_events;
    auto* object = static_cast<ObjectRecord*>(user);
    // NullObject tries to subscribe a NULL object with this callback and a null user value; an
    // event that came of it would be caught here.
    if (object == nullptr) {
        Fail("event 0x%X for %p without the subscription's user value", code, dev);
        return;
    }
    ++object->events;
    if (object->dev != dev) {
        Fail("event 0x%X for %p carries the user value of object %p", code, dev, object->dev);
    }
    // Destruction is tested first, so an event after it gives one message and not a second one
    // about the subscription.
    if (!object->alive.load()) {
        Fail("event 0x%X channel %d after the object %p was destroyed", code, channel, dev);
    } else if (object->subscribed.load() == 0 && object->subscribing.load() == 0) {
        Fail("event 0x%X channel %d for object %p, which is not subscribed", code, channel, dev);
    }
    if (record == nullptr || reserved != nullptr) Fail("event 0x%X with record %p, reserved %p", code, record, reserved);
    switch (code) {
        case VEXIO_EVENT_CODE_VIDEO:
        case VEXIO_EVENT_CODE_DISK:
        case VEXIO_EVENT_CODE_IO:
        case VEXIO_EVENT_CODE_ONLINE:
        case VEXIO_EVENT_CODE_OFFLINE:
            break;
        default:
            Fail("event with the unknown callback code 0x%X", code);
    }
}

// The data callback of both live streams and playbacks; the record tells which of the two it was,
// and whether data may still come.
void OnStream(void* reserved, uint32_t dataType, void* descriptor, void* user) {
    ++g_packets;
    auto* stream = static_cast<StreamRecord*>(user);
    if (stream == nullptr) {
        Fail("stream data of type %u without the start's user value", dataType);
        return;
    }
    ++stream->packets;
    // The exchange returns the previous value, so of several late packets, even on different
    // threads, exactly one gets through. It is evaluated only when the stream has been stopped,
    // which leaves reported untouched while the stream runs.
    if (stream->stopped.load() && !stream->reported.exchange(true)) {
        Fail("%s data of type %u after its stop returned (object %p, started by %s)",
             stream->playback ? "playback" : "live", dataType, stream->object->dev, stream->start.c_str());
        // Does not wait for the log's lock: this is the plugin's callback, and blocking it could
        // hold up the very calls being tested.
        stream->log->Write(stderr, false);  // what its thread did since
    }
    if (reserved != nullptr || descriptor == nullptr) Fail("stream data with reserved %p, descriptor %p", reserved, descriptor);
    if (dataType != VEXIO_DATA_MEDIA_HEADER && dataType != VEXIO_DATA_STREAM && dataType != VEXIO_DATA_MEDIA_INFO &&
        dataType != VEXIO_DATA_END) {
        Fail("stream data of the unknown type %u", dataType);
    }
}

// Searches: each start has a token; a stop ends the tokens whose start had
// returned before the stop began.
std::mutex g_searchMutex;
// The token is an index into this list and travels as the callback's user value. Index 0 is filled
// with an ended entry and not handed out, because a token of 0 could not be told from a null user
// value.
std::vector<uint8_t> g_searchState;  // per token: 0 starting, 1 started, 2 ended

// A result is accepted for a token in state 0 as well as 1, since the worker can deliver before
// the start has returned. A token in state 2 belongs to a stop that has already returned, and a
// result for it is a failure.
void OnSearch(const char* xml, void* user) {
    ++g_searchResults;
    const auto token = reinterpret_cast<uintptr_t>(user);
    if (xml == nullptr || std::strncmp(xml, "<?xml", 5) != 0) Fail("search result that is not an XML text");
    std::lock_guard<std::mutex> lock(g_searchMutex);
    if (token == 0 || token >= g_searchState.size()) {
        Fail("search result with an unknown user value %zu", static_cast<size_t>(token));
    } else if (g_searchState[token] == 2) {
        Fail("search result of search %zu after a stop that ended it", static_cast<size_t>(token));
    }
}

std::mutex g_logRingMutex;
std::deque<std::string> g_logRing;  // the last warnings and errors of the plugin
FILE* g_pluginLog = nullptr;         // --log

// Receives every line the plugin logs. It counts them, copies them to the --log file if there is
// one, and fails the run for a level outside 1 to 5, an unexpected module name or a null line.
int OnLog(uint32_t level, const char* module, const char* line) {
    ++g_logLines;
    // The file is opened before the callback is registered and the pointer does not change after
    // that, so it can be tested without the lock; the lock keeps lines from different threads
    // whole.
    if (g_pluginLog != nullptr && line != nullptr) {
        std::lock_guard<std::mutex> lock(g_logRingMutex);
        std::fprintf(g_pluginLog, "%" PRId64 " %u %s\n", NowMs(), level, line);
    }
    if (level < 1 || level > 5 || module == nullptr || std::strcmp(module, "TNQ") != 0 || line == nullptr) {
        Fail("log line of level %u, module %s", level, module != nullptr ? module : "(null)");
        return 0;
    }
    if (level >= 5) {
        ++g_errorLines;
        std::lock_guard<std::mutex> lock(g_logRingMutex);
        g_logRing.emplace_back(line);
        if (g_logRing.size() > 50) g_logRing.pop_front();
    }
    return 0;
}

// ---- the fleet -------------------------------------------------------------------

std::string Address(int device) { return devsim_test::DeviceAddress(device); }
// Addresses with nothing behind them, and the garbage device.
std::string NowhereAddress() { return devsim_test::DeviceAddress(250); }
std::string GarbageAddress() { return devsim_test::DeviceAddress(251); }
// Where the address fault moves a device. With at most 99 devices the spares run from 101 to 199,
// so they meet neither the fleet's own addresses nor 250 and 251. Raising the limit of --devices
// would break that.
std::string SpareAddress(int device) { return devsim_test::DeviceAddress(100 + device); }

// Device 1 .. devices; the last one takes the wrong credentials (the
// failure limiter locks a device's logins for minutes after refusals).
int VictimDevice() { return g_options.devices; }

// Builds the JSON document that devsim is started with, one entry for each device in order, with a
// comma before all but the first.
std::string FleetDocument() {
    std::string json = R"({"devices": [)";
    for (int n = 1; n <= g_options.devices; ++n) {
        if (n > 1) json += ",";
        // Every fourth device gets a last value other than 0: device 4 gets 1100 and device 8 gets
        // 1500.
        json += DeviceJson(Address(n), n, n % 4 == 0 ? 700 + 100 * n : 0);
    }
    return json + "]}";
}

// ---- shared snapshot objects -------------------------------------------------------

constexpr int kShared = 4;
struct SharedObject {
    std::shared_mutex lock;  // captures share it; closing and opening take it alone
    VexioDevice dev = nullptr;
    int device = 1;
};
// Object i logs in to device i + 1. Run creates and opens them before the host threads start, and
// destroys them after those threads have been joined.
SharedObject g_shared[kShared];

// Set after the fault thread has been joined, so that the hosts close and destroy their objects
// with devsim running and the links open.
std::atomic<bool> g_stopHosts{false};
std::atomic<bool> g_stopFaults{false};

// ---- a host thread ------------------------------------------------------------------

constexpr int kSlots = 3;

// One simulated host. Each step picks one of three slots and, if it holds an object, a weighted
// action for that object's kind. The calls of those actions go through Call, which numbers, logs,
// times and checks them. In a dry run the same choices are made, but Call prints the step instead
// of carrying it out.
class HostThread {
public:
    // The thread's index selects its own random sequence under the common seed. Indexes end at
    // 255, so they do not meet the numbers 0xFA17 and 0x6A5B, which the fault thread and the
    // garbage device use.
    HostThread(int index, bool dry)
        : m_index(index), m_rng(g_options.seed, static_cast<uint64_t>(index)), m_dry(dry),
          m_log("host thread " + std::to_string(index)) {}

    CallLog& Log() { return m_log; }

    void Run() {
        while (!g_stopHosts.load()) Step();
        // Outside the loop, so the closing calls are made once, by the thread that owns the
        // objects.
        Finish();
    }

    // The plan only: the first `steps` steps, printed.
    void Plan(int steps) {
        // Finish is not part of the plan, so the printed list ends with the last step and shows no
        // closing calls.
        for (int i = 0; i < steps; ++i) Step();
    }

private:
    struct Slot {
        // Null means an empty slot: the next step that picks it creates an object and does nothing
        // else.
        VexioDevice dev = nullptr;
        // Null in a dry run. Code that uses it has to sit inside a lambda given to Call, which a
        // dry run does not invoke.
        ObjectRecord* record = nullptr;
        int device = 1;         // the device it logs in to
        bool subscribed = false;  // as planned: a subscription call was made
        // At most one of live and playback is set: a start that takes effect sets its own pointer
        // and clears the other. A pointer can also lead to a stream that has already failed or
        // ended, so it means that a stop is due and not that data is flowing.
        StreamRecord* live = nullptr;
        StreamRecord* playback = nullptr;
        std::string name;
        // A stream object (live streams and playbacks, never OpenDevice: a
        // live stream takes the object's login field); else a device object
        // (OpenDevice and everything on its login, playbacks too).
        bool stream = false;
    };

    // ---- calls ----
    uint32_t Call(const char* name, const std::string& args, const std::function<uint32_t()>& call) {
        ++m_calls;
        const std::string text = std::string(name) + "(" + args + ")";
        // Returning here leaves the lambda uninvoked. The dry run depends on that, since its
        // object handle is a dummy and its records are null.
        if (m_dry) {
            std::printf("T%02d #%06" PRIu64 " %s\n", m_index, m_calls, text.c_str());
            return 0;
        }
        // Logged before the call is made, so that a call which crashes or hangs is already in the
        // report, with its arguments.
        m_log.Begin(m_calls, text);
        const int64_t start = NowMs();
        const uint32_t result = call();
        const int64_t spent = NowMs() - start;
        m_log.End(result);
        const bool documented = Documented(name, result);
        {
            std::lock_guard<std::mutex> lock(g_figuresMutex);
            CallFigures& f = g_figures[name];
            ++f.calls;
            if (result != 0) ++f.failed;
            f.longestMs = std::max(f.longestMs, spent);
        }
        // Reported after the figures are updated and their lock is released. The result goes back
        // to the caller unchanged, so an undocumented code does not alter what the thread does
        // next.
        if (!documented) Fail("T%02d #%" PRIu64 " %s returned 0x%08X, which its export does not document", m_index,
                              m_calls, text.c_str(), result);
        return result;
    }
    // How the report names the call that Call makes next.
    std::string NextCallText(const char* name, const std::string& args) const {
        // Uses the number that Call is about to assign, one above the current count. It is right
        // only if no other call comes between this and the Call it describes.
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "T%02d #%" PRIu64 " ", m_index, m_calls + 1);
        return prefix + std::string(name) + "(" + args + ")";
    }
    void CallVoid(const char* name, const std::string& args, const std::function<void()>& call) {
        Call(name, args, [&] {
            call();
            return 0u;
        });
    }

    // One draw with equal chances for each entry. A value listed more than once is therefore more
    // likely: in {1, 1, 1, 2, 2, 6, 7, 8, 0, 42} the 1 comes up three times in ten.
    int Pick(std::initializer_list<int> values) {
        const int index = static_cast<int>(m_rng.Below(static_cast<uint32_t>(values.size())));
        return *(values.begin() + index);
    }
    // Leaves out the last device, whose logins may be locked after refused credentials.
    int AnyDevice() { return m_rng.Between(1, g_options.devices - 1); }
    // Gives a channel the device should have, or in 8 of 100 cases one of four unlikely values.
    // Callers that need an unsigned number cast the result, so -1 reaches the plugin as
    // 0xFFFFFFFF.
    int Channel(const Slot& slot) {
        if (m_rng.Percent(8)) return Pick({0, -1, 17, 999});
        // Devices with an even number are asked for channels 1 to 4, the odd ones for channel 1.
        return m_rng.Between(1, slot.device % 2 == 0 ? 4 : 1);
    }

    // ---- one step ----
    void Step() {
        ++m_steps;
        const uint32_t index = m_rng.Below(kSlots);
        Slot& slot = m_slots[index];
        // The kind follows from the slot's position and so does not change: slot 2 holds a stream
        // object, slots 0 and 1 hold device objects.
        slot.stream = index == kSlots - 1;
        if (slot.dev == nullptr) {
            Create(slot);
            return;
        }
        // The limits below are cumulative shares of 1000. For a stream object a roll of 700 lies
        // between 450 and 800 and gives a playback; for a device object the same roll lies between
        // 695 and 720 and gives an unsubscription. Inserting an action shifts the share of the one
        // after it, unless all later limits move too.
        const uint32_t roll = m_rng.Below(1000);
        if (slot.stream) {
            // A stream object: live streams and playbacks with logins of their own.
            if (roll < 450) return Live(slot);
            if (roll < 800) return Playback(slot);
            if (roll < 880) return Destroy(slot);
            if (roll < 940) return Misc(slot);
            return NullObject();
        }
        if (roll < 60) return Open(slot);
        if (roll < 90) return Close(slot);
        if (roll < 115) return Destroy(slot);
        if (roll < 185) return ConfigRead(slot);
        if (roll < 245) return Playback(slot);
        if (roll < 285) return Records(slot);
        if (roll < 300) return Talk(slot);
        if (roll < 325) return Snapshot(slot);
        if (roll < 365) return SharedSnapshot();
        if (roll < 455) return ConfigRead(slot);
        if (roll < 510) return ConfigWrite(slot);
        if (roll < 535) return Naming(slot);
        if (roll < 555) return Schedules(slot);
        if (roll < 575) return RecordSchedule(slot);
        if (roll < 615) return Ptz(slot);
        if (roll < 645) return Methods(slot);
        if (roll < 695) return Subscribe(slot);
        if (roll < 720) return Unsubscribe(slot);
        if (roll < 770) return ConnState(slot);
        if (roll < 790) return AlarmOut(slot);
        if (roll < 820) return WorkStatus(slot);
        if (roll < 832) return Search();
        if (roll < 845) return SetConfig();
        if (roll < 880) return Misc(slot);
        if (roll < 930) return NullObject();
        if (roll < 934) return Reboot(slot);
        // Thread 0 alone reopens the shared objects. On the other threads a roll from 934 to 943
        // fails this test and falls through to the next one, so there it starts a live stream.
        if (roll < 944 && m_index == 0) return SharedReopen();
        // Now and then a live stream, which gives the device login back.
        if (roll < 956) return Live(slot);
        return ConnState(slot);
    }

    // Fills an empty slot. The name counts on through the thread's life, so obj7 in a log means
    // one object and not whichever one happens to be in the slot.
    void Create(Slot& slot) {
        slot.name = "obj" + std::to_string(++m_created);
        VexioDevice dev = nullptr;
        Call("CreateInstance", slot.name, [&] {
            dev = api().CreateInstance();
            if (dev == nullptr) Fail("DeviceObject_CreateInstance returned NULL");
            return 0u;
        });
        // A dry run needs a value that is not null, or the slot would look empty and every step
        // would create another object. The value is not passed to the plugin.
        slot.dev = m_dry ? reinterpret_cast<VexioDevice>(1) : dev;
        slot.record = m_dry ? nullptr : NewObject(dev);
        slot.device = AnyDevice();
        slot.subscribed = false;
        slot.live = slot.playback = nullptr;
        // Stream objects are left without a device login. The remaining 30 percent of the device
        // objects start closed, so the calls that follow also meet an object that is not logged
        // in.
        if (!slot.stream && m_rng.Percent(70)) Open(slot);
    }

    // Picks what kind of login to attempt: 75 percent an ordinary device, 10 the victim, 5 an
    // address with nothing behind it, 4 the garbage device, 3 an IPv6 text and 3 a null record. An
    // object that is already open is not closed first, so repeated logins are part of the mix.
    void Open(Slot& slot) {
        const uint32_t kind = m_rng.Below(100);
        std::string address;
        std::string user = kUser;
        std::string password = kPassword;
        std::string what;
        if (kind < 75) {
            // A new device is stored in the slot, where later channel choices and stream targets
            // take it from. The other kinds of login leave the slot's device as it was.
            if (m_rng.Percent(60)) slot.device = AnyDevice();
            address = Address(slot.device);
            what = "d" + std::to_string(slot.device);
            if (m_rng.Percent(10)) {
                user = "viewer";
                password = "view-Pw2";
            }
        } else if (kind < 85) {
            address = Address(VictimDevice());
            // The credentials are drawn in two parts, so the victim sees right ones too. The word
            // at the end of the logged text speaks of the password alone; the user name before it
            // may still be the unknown one.
            password = m_rng.Percent(50) ? "wrong-Pw" : kPassword;
            if (m_rng.Percent(30)) user = "nobody";
            what = "victim " + user + (password == kPassword ? " right" : " wrong");
        } else if (kind < 90) {
            address = NowhereAddress();
            what = "nowhere";
        } else if (kind < 94) {
            address = GarbageAddress();
            what = "garbage device";
        } else if (kind < 97) {
            address = "fe80::1:2";
            what = "ipv6 text";
        } else {
            what = "null login";
        }
        VexioDevLoginPara login = LoginRecord(address, user.c_str(), password.c_str());
        if (kind >= 94 && kind < 97) {
            // Here the address field holds a text that is no IPv4 address, while the IPv6 field
            // holds the slot's device in its IPv4-mapped form, "::ffff:" followed by the dotted
            // address.
            std::snprintf(login.szDevIPv6, sizeof login.szDevIPv6, "::ffff:%s", Address(slot.device).c_str());
        }
        const bool nullLogin = kind >= 97;
        VexioDevice dev = slot.dev;
        Call("OpenDevice", slot.name + ", " + what,
             [&] { return api().OpenDevice(dev, nullLogin ? nullptr : &login); });
    }

    void Close(Slot& slot) {
        // Goes by the planned flag: the unsubscription is made even if the subscription call had
        // failed. Destroy comes through here for device objects, so they are unsubscribed before
        // they are destroyed.
        if (slot.subscribed) Unsubscribe(slot);
        VexioDevice dev = slot.dev;
        Call("CloseDevice", slot.name, [&] { return api().CloseDevice(dev); });
    }

    // Ends a slot's object and empties the slot. Half of the time the streams are stopped first;
    // otherwise they are still running when DestroyInstance is called, and ending them is the
    // plugin's part.
    void Destroy(Slot& slot) {
        // What runs is left running now and then: destroy stops it.
        if (m_rng.Percent(50)) {
            if (slot.live != nullptr) StopLive(slot);
            if (slot.playback != nullptr) StopPlayback(slot);
        }
        // Stream objects were not opened with OpenDevice, so they have no device login to close.
        if (!slot.stream) Close(slot);
        VexioDevice dev = slot.dev;
        // Copied out because the slot is cleared below, while the record itself has to stay for
        // callbacks that come too late.
        ObjectRecord* record = slot.record;
        Call("DestroyInstance", slot.name, [&] {
            const uint32_t result = api().DestroyInstance(dev);
            record->alive.store(false);
            std::lock_guard<std::mutex> lock(g_recordsMutex);
            // Marks every stream ever started on this object, not just the ones the slot still
            // points to. From here on any data for one of them is a failure. It comes after
            // DestroyInstance has returned, so data sent during the call is accepted.
            for (auto& stream : g_streams) {
                if (stream->object == record) stream->stopped.store(true);
            }
            return result;
        });
        slot.dev = nullptr;
        slot.record = nullptr;
        slot.live = slot.playback = nullptr;
    }

    // A start refused for its arguments (a channel below 1, a missing
    // record or time) changes nothing: what ran on the object runs on. Any
    // other start, failed or not, has ended it first.
    static bool Replaces(uint32_t result) { return result != VEXIO_ERR_INVALID_PARAM; }

    // A new stream start ends what ran on the object.
    void StreamsReplaced(Slot& slot) {
        // Marks the old records but leaves the slot's pointers alone; the caller sets those when
        // it knows which new stream takes their place.
        if (slot.live != nullptr) slot.live->stopped.store(true);
        if (slot.playback != nullptr) slot.playback->stopped.store(true);
    }

    // Starts a live stream, makes up to three calls on it and stops it in 70 percent of the cases.
    // The rest run on into later steps, where a new start, a destroy or a fault finds them still
    // running.
    void Live(Slot& slot) {
        const int channel = Channel(slot);
        const int streamType = m_rng.Percent(30) ? 1 : 0;
        const int device = m_rng.Percent(70) ? slot.device : AnyDevice();
        // Below 4 the start gets no callback, from 4 to 6 no request, and from 7 on both are
        // given.
        const uint32_t hostile = m_rng.Below(100);
        StreamRequest request(Address(device), channel, streamType);
        VexioDevice dev = slot.dev;
        const std::string args = slot.name + ", d" + std::to_string(device) + " ch" + std::to_string(channel) +
                                 (hostile < 4 ? ", no callback" : hostile < 7 ? ", no request" : "");
        // The record has to exist before the start, since it is the user value of the callback,
        // and the text must be taken directly before Call so that its number is right.
        StreamRecord* stream = m_dry ? nullptr : NewStream(slot.record, false, &m_log, NextCallText("StartStream", args));
        bool replaced = false;
        Call("StartStream", args, [&] {
            const uint32_t result =
                api().StartStream(dev, hostile >= 4 && hostile < 7 ? nullptr : &request.record,
                                  hostile < 4 ? nullptr : &StreamRecorderCallback, stream);
            // The hostile starts are taken as changing nothing on the object, so the stream that
            // ran before keeps its slot and its right to deliver data.
            replaced = hostile >= 7 && Replaces(result);
            // Done inside the lambda, as soon as the start has returned. The old streams are
            // marked even if the new start failed, because an attempt that was not refused for its
            // arguments has ended them.
            if (replaced) StreamsReplaced(slot);
            // A failed start must not deliver anything, so its own record counts as stopped at
            // once.
            if (result != 0) stream->stopped.store(true);
            return result;
        });
        // In a dry run the lambda does not run and this stays false, so the slot keeps null stream
        // pointers there.
        if (replaced) {
            slot.live = stream;
            slot.playback = nullptr;
        }
        // These calls do not depend on the result of the start, so they also reach objects without
        // a running stream.
        const int extras = m_rng.Between(0, 3);
        for (int i = 0; i < extras; ++i) {
            switch (m_rng.Below(3)) {
                case 0:
                    Call("ForceIFrame", slot.name, [&] { return api().ForceIFrame(dev); });
                    break;
                case 1: {
                    uint32_t b = 0, c = 0, s = 0, h = 0;
                    Call("GetVideoParam", slot.name, [&] { return api().GetVideoParam(dev, &b, &c, &s, &h); });
                    break;
                }
                default: {
                    const uint32_t value = m_rng.Below(300);
                    // The first value runs to 299, while the last argument wraps at 256: a drawn
                    // 299 is passed as 299 and 43.
                    Call("SetVideoParam", slot.name + ", " + std::to_string(value),
                         [&] { return api().SetVideoParam(dev, value, 128, 128, value % 256); });
                }
            }
        }
        if (m_rng.Percent(70)) StopLive(slot);
    }

    static void StreamRecorderCallback(void* reserved, uint32_t dataType, void* descriptor, void* user) {
        OnStream(reserved, dataType, descriptor, user);
    }

    // Used with and without a stream in the slot; without one it tests a stop on an object where
    // nothing runs.
    void StopLive(Slot& slot) {
        VexioDevice dev = slot.dev;
        StreamRecord* stream = slot.live;
        Call("StopStream", slot.name, [&] {
            const uint32_t result = api().StopStream(dev);
            // Marked after StopStream has returned, whatever its result. Data that arrives while
            // the stop is under way is allowed; one packet later it is not.
            if (stream != nullptr) stream->stopped.store(true);
            return result;
        });
        slot.live = nullptr;
    }

    // Starts a playback through one of the two exports, makes up to four control calls on it and
    // stops it in 70 percent of the cases. It follows the pattern of Live, with a time range
    // added.
    void Playback(Slot& slot) {
        const int channel = Channel(slot);
        const int device = m_rng.Percent(70) ? slot.device : AnyDevice();
        const int hoursBack = m_rng.Between(1, 60);
        const int minutes = m_rng.Between(1, 30);
        const uint32_t hostile = m_rng.Below(100);
        const bool extended = m_rng.Percent(30);
        StreamRequest request(Address(device), channel);
        const std::time_t now = std::time(nullptr);
        VexioTime from = LocalVexioTime(now - hoursBack * 3600);
        // With 2 hours back and 30 minutes, the range runs from 7200 to 5400 seconds before now.
        // The length is at most half an hour and the distance at least one hour, so the range lies
        // wholly in the past.
        VexioTime to = LocalVexioTime(now - hoursBack * 3600 + minutes * 60);
        // Swapped before the requests are built. They hold pointers to these two variables, so
        // both see the reversed order.
        if (hostile < 5) std::swap(from, to);
        // Both forms are prepared and one of them is used. They point to the local request and
        // times, which must therefore live until the start has returned.
        VexioPlayBackRequest plain{&request.record, &from, &to};
        VexioPlayBackRequestEx ex{&request.record, &from, &to, 0};
        if (hostile >= 5 && hostile < 8) plain.pEndTime = ex.pEndTime = nullptr;
        VexioDevice dev = slot.dev;
        const bool noCallback = hostile >= 8 && hostile < 10;
        const std::string args = slot.name + ", d" + std::to_string(device) + " ch" + std::to_string(channel) +
                                 " -" + std::to_string(hoursBack) + "h +" + std::to_string(minutes) + "min" +
                                 (hostile < 5 ? ", reversed" : hostile < 8 ? ", no end" : noCallback ? ", no callback" : "");
        StreamRecord* stream = m_dry ? nullptr
                                     : NewStream(slot.record, true, &m_log,
                                                 NextCallText(extended ? "StartPlayBackEx" : "StartPlayBack", args));
        bool replaced = false;
        Call(extended ? "StartPlayBackEx" : "StartPlayBack", args, [&] {
            VexioStreamDataCallback cb = noCallback ? nullptr : &StreamRecorderCallback;
            const uint32_t result =
                extended ? api().StartPlayBackEx(dev, &ex, cb, stream) : api().StartPlayBack(dev, &plain, cb, stream);
            // Rolls below 10 are the reversed range, the absent end time and the absent callback.
            // As in Live, they are taken as leaving alone what ran before.
            replaced = hostile >= 10 && Replaces(result);
            if (replaced) StreamsReplaced(slot);
            if (result != 0) stream->stopped.store(true);
            return result;
        });
        if (replaced) {
            slot.playback = stream;
            slot.live = nullptr;
        }
        const int extras = m_rng.Between(0, 4);
        for (int i = 0; i < extras; ++i) {
            switch (m_rng.Below(6)) {
                case 0:
                    Call("PauseStream", slot.name, [&] { return api().PauseStream(dev); });
                    break;
                case 1:
                    Call("ResumeStream", slot.name, [&] { return api().ResumeStream(dev); });
                    break;
                case 2: {
                    // Common speeds beside values no player should take: a negative one, zero and
                    // 1000.
                    const double scales[] = {0.5, 1.0, 2.0, 4.0, 8.0, -1.0, 0.0, 1000.0};
                    const double scale = scales[m_rng.Below(8)];
                    Call("SetStreamScale", slot.name + ", " + std::to_string(scale),
                         [&] { return api().SetStreamScale(dev, scale); });
                    break;
                }
                // Two of the six cases lead here, so a seek is twice as likely as any other
                // control call.
                case 3:
                case 4: {
                    // Drawn without regard to the range being played, so most seeks aim outside
                    // it. The end given to the extended form lies ten minutes after the start.
                    const int back = m_rng.Between(1, 60);
                    const bool ex2 = m_rng.Percent(40);
                    const bool nullTime = m_rng.Percent(5);
                    VexioTime a = LocalVexioTime(now - back * 3600);
                    VexioTime b = LocalVexioTime(now - back * 3600 + 600);
                    Call(ex2 ? "SeekStreamByAbsTimeEx" : "SeekStreamByAbsTime",
                         slot.name + ", -" + std::to_string(back) + "h" + (nullTime ? ", no start" : ""), [&] {
                             return ex2 ? api().SeekStreamByAbsTimeEx(dev, nullTime ? nullptr : &a, &b)
                                        : api().SeekStreamByAbsTime(dev, nullTime ? nullptr : &a, &b);
                         });
                    break;
                }
                default:
                    Call("SeekStreamByRelTime", slot.name, [&] { return api().SeekStreamByRelTime(dev, nullptr); });
            }
        }
        if (m_rng.Percent(70)) StopPlayback(slot);
    }

    void StopPlayback(Slot& slot) {
        VexioDevice dev = slot.dev;
        StreamRecord* stream = slot.playback;
        Call("StopPlayBack", slot.name, [&] {
            const uint32_t result = api().StopPlayBack(dev);
            // Set after the call, as in StopLive; a playback the slot no longer knows was already
            // marked by whatever replaced it.
            if (stream != nullptr) stream->stopped.store(true);
            return result;
        });
        slot.playback = nullptr;
    }

    // Searches for recordings and walks through the answer. The steps do not look at each other's
    // results, so the walk and the close also run after a search that failed.
    void Records(Slot& slot) {
        VexioFindRecordPara find;
        std::memset(&find, 0, sizeof find);
        find.dwChannel = static_cast<uint32_t>(Channel(slot));
        const uint8_t types[] = {'1', 0xFF, '2', 'E', 'X'};
        find.byRecordType = types[m_rng.Below(5)];
        const std::time_t now = std::time(nullptr);
        const int hours = m_rng.Between(1, 80);
        find.stStartTime = LocalVexioTime(now - hours * 3600);
        // The end can lie in the future: with 1 hour back and a length of 6 hours, it is 5 hours
        // from now.
        find.stEndTime = LocalVexioTime(now - hours * 3600 + m_rng.Between(1, 6) * 3600);
        const bool nullCondition = m_rng.Percent(4);
        VexioDevice dev = slot.dev;
        Call("FindRecordFiles",
             slot.name + ", ch" + std::to_string(find.dwChannel) + " type " + std::to_string(find.byRecordType) +
                 (nullCondition ? ", no condition" : ""),
             [&] { return api().FindRecordFiles(dev, nullCondition ? nullptr : &find); });
        // Up to eight reads, regardless of how many files there are, which covers stopping early
        // as well as reading on past the last one.
        const int next = m_rng.Between(0, 8);
        for (int i = 0; i < next; ++i) {
            const bool nullFile = m_rng.Percent(4);
            VexioRecordFileInfo file;
            std::memset(&file, 0, sizeof file);
            Call("FindNextRecordFile", slot.name + (nullFile ? ", no record" : ""),
                 [&] { return api().FindNextRecordFile(dev, nullFile ? nullptr : &file); });
        }
        // In the other 15 percent the search stays open, so a later search, close or destroy finds
        // it there.
        if (m_rng.Percent(85)) Call("CloseFindRecord", slot.name, [&] { return api().CloseFindRecord(dev); });
    }

    // Sends audio after a StartVoiceEx that is documented as unsupported, so SendVoiceDataEx and
    // StopVoiceEx are tried without a talk session having been opened here.
    void Talk(Slot& slot) {
        VexioDevice dev = slot.dev;
        Call("StartVoiceEx", slot.name, [&] { return api().StartVoiceEx(dev, nullptr, nullptr, nullptr); });
        const uint32_t length = Pick({0, 160, 320, 10232, 10240, 12000});
        const bool nullData = m_rng.Percent(10);
        std::vector<uint8_t> audio(length, 0x55);
        // The null pointer is combined with whatever length was drawn, so the plugin can be told
        // of 12000 bytes at no address.
        VexioVoiceData data{nullData ? nullptr : audio.data(), length};
        Call("SendVoiceDataEx", slot.name + ", " + std::to_string(length) + (nullData ? " from NULL" : ""),
             [&] { return api().SendVoiceDataEx(dev, nullptr, &data); });
        Call("StopVoiceEx", slot.name, [&] { return api().StopVoiceEx(dev); });
    }

    // One snapshot with valid and invalid sizes, qualities and types, used for a thread's own
    // objects and for the shared ones.
    uint32_t Capture(VexioDevice dev, const std::string& name, int channel) {
        const uint32_t size = Pick({0, 1, 2, 7});
        const uint32_t quality = Pick({0, 1, 2, 9});
        const bool small = m_rng.Percent(10);
        const uint32_t type = m_rng.Percent(5) ? 1u : 0u;
        // Either 64 bytes, too few for a picture, or 2097152 bytes. The size passed to the plugin
        // is taken from this vector, so the claimed room and the real room agree.
        std::vector<uint8_t> picture(small ? 64 : 2u << 20);
        uint32_t written = 0;
        return Call("CapturePicture",
                    name + ", ch" + std::to_string(channel) + " size " + std::to_string(size) + " q" +
                        std::to_string(quality) + (small ? ", small buffer" : "") + (type != 0 ? ", type 1" : ""),
                    [&] {
                        return api().CapturePicture(dev, static_cast<uint32_t>(channel), type, size, quality,
                                                    picture.data(), static_cast<uint32_t>(picture.size()), &written,
                                                    nullptr);
                    });
    }

    void Snapshot(Slot& slot) { Capture(slot.dev, slot.name, Channel(slot)); }

    // Captures from an object that other threads may be using at the same moment, the one kind of
    // call the test makes on one object from several threads.
    void SharedSnapshot() {
        SharedObject& shared = g_shared[m_rng.Below(kShared)];
        const int channel = m_rng.Between(1, 4);
        // The same number of random draws is made on this path as on the real one, so the plan and
        // the run stay in step.
        if (m_dry) {
            Capture(nullptr, "shared", channel);
            return;
        }
        // Held until the capture has returned. Without it thread 0 could close the object in the
        // middle of a capture, which the interface forbids.
        std::shared_lock<std::shared_mutex> lock(shared.lock);
        Capture(shared.dev, "shared d" + std::to_string(shared.device), channel);
    }

    // Closes a shared object and logs it in again, on the same device. It waits for the captures
    // under way and holds back new ones until both calls are done. If the login fails, the object
    // stays in use, and captures then meet an object without a login.
    void SharedReopen() {
        const int which = static_cast<int>(m_rng.Below(kShared));
        SharedObject& shared = g_shared[which];
        // The lock is prepared but not taken, because a dry run has no captures to wait for.
        std::unique_lock<std::shared_mutex> lock(shared.lock, std::defer_lock);
        if (!m_dry) lock.lock();
        VexioDevice dev = shared.dev;
        const VexioDevLoginPara login = LoginRecord(Address(shared.device));
        Call("CloseDevice", "shared d" + std::to_string(shared.device), [&] { return api().CloseDevice(dev); });
        Call("OpenDevice", "shared d" + std::to_string(shared.device), [&] { return api().OpenDevice(dev, &login); });
    }

    // ---- configuration ----
    struct ReadCommand {
        uint32_t command;
        char extra;  // 'c' a channel, 's' a stream selector, 'x' the extended channel array, 0 none
    };

    // Sends one read command from the table, among them numbers that may be refused, with a random
    // size and sometimes without the extra argument it needs. The extra pointer is chosen by the
    // letter in the command's row.
    void ConfigRead(Slot& slot) {
        static const ReadCommand kReads[] = {
            {1, 0},   {2, 0},   {3, 0},   {4, 'c'}, {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},
            {10, 's'}, {11, 'c'}, {12, 'c'}, {13, 'c'}, {14, 0}, {15, 'c'}, {16, 'c'}, {17, 'c'}, {18, 'c'},
            {19, 'c'}, {20, 'c'}, {21, 0}, {22, 'c'}, {23, 0}, {24, 'c'}, {25, 0}, {26, 0}, {27, 0},
            {32, 0}, {33, 'x'}, {35, 0}, {36, 0}, {37, 0}, {0, 0}, {28, 0}, {34, 0}, {38, 0}, {400, 0}};
        const ReadCommand& read = kReads[m_rng.Below(sizeof kReads / sizeof kReads[0])];
        const uint32_t sizeKind = m_rng.Below(100);
        uint32_t channel = static_cast<uint32_t>(Channel(slot));
        uint16_t selector = static_cast<uint16_t>(Pick({0, 1, 2, 7}));
        // The room for the channel list of the 'x' command. It must outlive the call, because the
        // record in m_buffer points to it.
        std::vector<VexioChannelEntry> entries(64);
        VexioDevInfoEx* infoEx = reinterpret_cast<VexioDevInfoEx*>(m_buffer);
        // The draw comes first in the condition and so is made for every command. The 'x' command
        // keeps its extra argument, which is null anyway.
        const bool noExtra = m_rng.Percent(5) && read.extra != 'x';
        // In 70 percent of the cases the size is 0, in 20 percent the full 131072 bytes, and in 10
        // percent 1 to 64 bytes. The real buffer has the full size each time.
        const uint32_t size = sizeKind < 70 ? 0u : sizeKind < 90 ? static_cast<uint32_t>(sizeof m_buffer) : m_rng.Between(1, 64);
        VexioDevice dev = slot.dev;
        Call("GetConfigParam",
             slot.name + ", " + std::to_string(read.command) + " size " + std::to_string(size) + " ch" +
                 std::to_string(channel) + (noExtra ? ", no extra" : ""),
             [&] {
                 // The clearing must come before the 'x' fields are set, since infoEx looks into
                 // this same buffer and its pointer would be wiped.
                 std::memset(m_buffer, 0, sizeof m_buffer);
                 void* extra = nullptr;
                 if (read.extra == 'c') extra = &channel;
                 if (read.extra == 's') extra = &selector;
                 if (read.extra == 'x') {
                     infoEx->pstChannelInfo = entries.data();
                     infoEx->iChanNumTotal = static_cast<int16_t>(entries.size());
                 }
                 if (noExtra) extra = nullptr;
                 // The 'x' command is passed a size of 0 whatever was drawn; the logged text still
                 // shows the drawn number.
                 return api().GetConfigParam(dev, read.command, m_buffer, read.extra == 'x' ? 0 : size, extra);
             });
    }

    struct WriteCommand {
        uint32_t write;
        // Writing back what was just read gives the write a plausible record without this test
        // having to know its layout.
        uint32_t read;  // the read whose record the write takes; 0 for none
        char extra;     // 'c' channel for the read, 'f' the changed flag of the write
    };

    // Picks a write command and, where its row names a read, fetches that record first and writes
    // it back. Commands without a read send a cleared buffer.
    void ConfigWrite(Slot& slot) {
        static const WriteCommand kWrites[] = {
            {1, 2, 0},   {2, 5, 'f'}, {3, 6, 0},   {5, 10, 0},  {6, 11, 'c'}, {7, 0, 0},   {8, 13, 'c'},
            {10, 15, 'c'}, {12, 17, 'c'}, {13, 18, 'c'}, {14, 19, 'c'}, {15, 20, 'c'}, {17, 22, 'c'}, {18, 24, 'c'},
            {20, 26, 0}, {23, 36, 0}, {25, 0, 'c'}, {9, 0, 0}, {11, 0, 0}, {16, 0, 0}, {19, 0, 0}, {0, 0, 0},
            {26, 0, 0}, {77, 0, 0}};
        const WriteCommand& w = kWrites[m_rng.Below(sizeof kWrites / sizeof kWrites[0])];
        // Kept within the channels the device should have, unlike in ConfigRead, as a successful
        // write would otherwise be rare.
        uint32_t channel = static_cast<uint32_t>(m_rng.Between(1, slot.device % 2 == 0 ? 4 : 1));
        uint32_t changed = 0;
        const bool small = m_rng.Percent(8);
        VexioDevice dev = slot.dev;
        if (w.read != 0) {
            Call("GetConfigParam", slot.name + ", " + std::to_string(w.read) + " ch" + std::to_string(channel), [&] {
                // Cleared so that a read that fails leaves no bytes of an earlier command to be
                // written.
                std::memset(m_buffer, 0, sizeof m_buffer);
                return api().GetConfigParam(dev, w.read, m_buffer, 0, w.extra == 'c' ? &channel : nullptr);
            });
        }
        Call("SetConfigParam",
             slot.name + ", " + std::to_string(w.write) + (small ? " size 3" : "") + " ch" + std::to_string(channel),
             [&] {
                 if (w.read == 0) std::memset(m_buffer, 0, sizeof m_buffer);
                 void* extra = nullptr;
                 // Command 25 takes a text and its channel. The text goes in after the buffer was
                 // cleared above; the other way round it would be lost.
                 if (w.write == 25) {
                     std::snprintf(reinterpret_cast<char*>(m_buffer), 64, "Chaos %u", channel);
                     extra = &channel;
                 } else if (w.extra == 'f') {
                     extra = &changed;
                 }
                 // A size of 3 is meant to be too small for the record; 0 is what the other writes
                 // pass.
                 return api().SetConfigParam(dev, w.write, m_buffer, small ? 3u : 0u, extra);
             });
    }

    void Naming(Slot& slot) {
        VexioDevice dev = slot.dev;
        const char* ids[] = {"cam_1", "cam_2", "cam_4", "nope", "cam_x", "cam_0", "cam_99999999999", nullptr};
        // Drawn before the switch, so each call of Naming uses this draw, even when the chosen
        // case has no channel to name.
        const char* id = ids[m_rng.Below(8)];
        switch (m_rng.Below(4)) {
            case 0:
                Call("SetDevName", slot.name, [&] { return api().SetDevName(dev, "Chaos-Rekorder"); });
                break;
            case 1:
                Call("SetChannelName", slot.name + ", " + (id != nullptr ? id : "NULL"),
                     [&] { return api().SetChannelName(dev, id, "Einfahrt"); });
                break;
            case 2: {
                VexioNtpConfig ntp;
                std::memset(&ntp, 0, sizeof ntp);
                Call("GetNtpCfg", slot.name, [&] { return api().GetNtpCfg(dev, &ntp); });
                break;
            }
            default: {
                VexioNtpConfig ntp;
                std::memset(&ntp, 0, sizeof ntp);
                ntp.byEnable = 1;
                std::snprintf(ntp.szServer, sizeof ntp.szServer, "%s", m_rng.Percent(80) ? "127.0.0.1" : "ntp.chaos");
                ntp.dwPort = 123;
                ntp.dwInterval = static_cast<uint32_t>(m_rng.Between(1, 100));
                Call("SetNtpCfg", slot.name, [&] { return api().SetNtpCfg(dev, ntp); });
            }
        }
    }

    void Schedules(Slot& slot) {
        VexioDevice dev = slot.dev;
        const char* ids[] = {"cam_1", "cam_2", "bad", nullptr};
        const char* id = ids[m_rng.Below(4)];
        const uint32_t types[] = {0x20101, 0x20102, 0x20103, 7};
        const uint32_t type = types[m_rng.Below(4)];
        if (m_rng.Percent(50)) {
            // Serves in both directions: it carries the request with the event type in and the
            // schedule out.
            char buffer[8192];
            std::snprintf(buffer, sizeof buffer, "{\"eventType\":%u}", type);
            // In one case of ten the plugin is told of 8 bytes, fewer than the request text itself
            // takes. The real buffer stays at 8192.
            uint32_t length = m_rng.Percent(10) ? 8u : static_cast<uint32_t>(sizeof buffer);
            Call("GetArmingSchedule", slot.name + ", " + (id != nullptr ? id : "NULL") + " " + std::to_string(type),
                 [&] { return api().GetArmingSchedule(dev, id, buffer, &length); });
        } else {
            const char* bodies[] = {
                R"("TimeBlockList":[{"dayOfWeek":1,"startTime":"08:00:00","endTime":"18:00:00"}]})",
                R"("TimeBlockList":[]})",
                R"("TimeBlockList":[{"dayOfWeek":9,"startTime":"25:00:00","endTime":"x"}]})",
                R"("TimeBlockList":"no"})",
                "not json"};
            const uint32_t which = m_rng.Below(5);
            // The bodies begin after the comma and bring the closing brace with them. For type
            // 0x20101 and the second body this gives {"eventType":131329,"TimeBlockList":[]}. The
            // last body leaves a text that is no JSON at all.
            const std::string doc = "{\"eventType\":" + std::to_string(type) + "," + bodies[which];
            const char* text = doc.c_str();
            Call("SetArmingSchedule",
                 slot.name + ", " + (id != nullptr ? id : "NULL") + " doc" + std::to_string(which),
                 [&] { return api().SetArmingSchedule(dev, id, text, static_cast<uint32_t>(std::strlen(text))); });
        }
    }

    void RecordSchedule(Slot& slot) {
        VexioDevice dev = slot.dev;
        StreamRequest device(Address(slot.device), Channel(slot));
        const bool nullDevice = m_rng.Percent(5);
        VexioStreamRequest* target = nullDevice ? nullptr : &device.record;
        switch (m_rng.Below(4)) {
            case 0:
                Call("GetRecordConfig", slot.name, [&] {
                    std::memset(m_buffer, 0, sizeof m_buffer);
                    return api().GetRecordConfig(dev, target, m_buffer);
                });
                break;
            case 1:
                Call("SetRecordConfig", slot.name, [&] {
                    std::memset(m_buffer, 0, sizeof m_buffer);
                    // Fetches the record that the next line writes back. Its own result is
                    // dropped; the log and the check see the result of the write, while the time
                    // measured covers both.
                    api().GetRecordConfig(dev, target, m_buffer);
                    return api().SetRecordConfig(dev, target, m_buffer);
                });
                break;
            case 2:
                Call("GetRecordConfigEx", slot.name, [&] {
                    std::memset(m_buffer, 0, sizeof m_buffer);
                    return api().GetRecordConfigEx(dev, target, m_buffer, nullptr);
                });
                break;
            default: {
                const uint32_t type = static_cast<uint32_t>(Pick({0, 2, 1, 9}));
                Call("SetRecordConfigEx", slot.name + ", type " + std::to_string(type), [&] {
                    std::memset(m_buffer, 0, sizeof m_buffer);
                    api().GetRecordConfigEx(dev, target, m_buffer, nullptr);
                    return api().SetRecordConfigEx(dev, m_buffer, target, type);
                });
            }
        }
    }

    // Draws one of four kinds of call: 60 percent a PTZ command, 20 percent a configuration read,
    // 10 percent a configuration write and 10 percent a preset query.
    void Ptz(Slot& slot) {
        VexioDevice dev = slot.dev;
        VexioPtzCommandParam param;
        std::memset(&param, 0, sizeof param);
        // This record counts channels from 0, so channel 1 becomes 0, and the hostile values 0 and
        // -1 become -1 and -2.
        param.nChannel = static_cast<int16_t>(Channel(slot) - 1);
        const uint32_t outer = static_cast<uint32_t>(Pick({1, 1, 1, 2, 2, 6, 7, 8, 0, 42}));
        static const uint32_t inners[] = {2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                          30, 33, 34, 35, 36, 37, 38, 39, 44, 99, 0, 1000};
        param.dwPtzCmd = inners[m_rng.Below(sizeof inners / sizeof inners[0])];
        param.dwStop = static_cast<uint32_t>(Pick({0, 1, 2}));
        param.dwSpeed = static_cast<uint32_t>(m_rng.Between(0, 9));
        param.uArgs.byPresetNum = static_cast<uint8_t>(m_rng.Between(0, 255));
        const uint32_t which = m_rng.Below(10);
        if (which < 6) {
            const bool nullParam = m_rng.Percent(4);
            Call("PTZControl",
                 slot.name + ", " + std::to_string(outer) + "/" + std::to_string(param.dwPtzCmd) + " stop " +
                     std::to_string(param.dwStop) + (nullParam ? ", no record" : ""),
                 [&] { return api().PTZControl(dev, outer, nullParam ? nullptr : &param, sizeof param, nullptr); });
            // A movement that was started is stopped straight away, so that it does not run on
            // while the thread turns to other objects. The stop is sent even if the start failed.
            if (param.dwStop == 0 && outer == 1) {
                param.dwStop = 1;
                Call("PTZControl", slot.name + ", stop", [&] { return api().PTZControl(dev, 1, &param, sizeof param, nullptr); });
            }
        } else if (which < 8) {
            auto list = std::make_unique<VexioPtzPointList>();
            std::memset(list.get(), 0, sizeof *list);
            const uint32_t command = static_cast<uint32_t>(Pick({3, 9, 5}));
            param.dwSpeed = static_cast<uint32_t>(m_rng.Between(0, 70));
            Call("GetPTZConfig", slot.name + ", " + std::to_string(command) + " route " + std::to_string(param.dwSpeed),
                 [&] { return api().GetPTZConfig(dev, command, list.get(), sizeof *list, &param); });
        } else if (which < 9) {
            auto list = std::make_unique<VexioPtzPointList>();
            std::memset(list.get(), 0, sizeof *list);
            list->nChannel = param.nChannel;
            list->dwCruiseRoute = static_cast<uint32_t>(m_rng.Between(0, 40));
            // The value 33 claims more points than the loop below fills in; the entries after the
            // fourth are zero.
            list->dwPointNum = static_cast<uint32_t>(Pick({0, 1, 3, 33}));
            for (uint32_t i = 0; i < 4; ++i) list->stPoints[i].dwPresetIndex = i + 1;
            const uint32_t command = static_cast<uint32_t>(Pick({4, 5, 3}));
            Call("SetPTZConfig",
                 slot.name + ", " + std::to_string(command) + " route " + std::to_string(list->dwCruiseRoute) + " points " +
                     std::to_string(list->dwPointNum),
                 [&] { return api().SetPTZConfig(dev, command, list.get(), sizeof *list, nullptr); });
        } else {
            VexioPtzPresetItem items[300];
            // Input and output at once: the room in items on the way in. None of the values
            // exceeds the 300 entries that are really there.
            int32_t count = Pick({300, 2, 0});
            const bool nullCount = m_rng.Percent(5);
            Call("GetPreset", slot.name + ", capacity " + std::to_string(count),
                 [&] { return api().GetPreset(dev, static_cast<uint32_t>(param.nChannel), items, nullCount ? nullptr : &count); });
        }
    }

    // Sends one of the JSON requests, from well-formed ones to wrong types, unknown methods and
    // broken text, with output room that may be too small or absent.
    void Methods(Slot& slot) {
        VexioDevice dev = slot.dev;
        static const char* const kRequests[] = {
            R"({"method":"GetPtzPos","params":{},"channel":1})",
            R"({"method":"SetPtzPos","params":{"panPos":900,"tiltPos":100,"zoomPos":4},"channel":1})",
            R"({"method":"PTZResetZero","params":{},"channel":1})",
            R"({"method":"GetGisInfo","params":{},"channel":1})",
            R"({"method":"GetPtzPosAbility","params":{},"channel":1})",
            R"({"method":"GetCruiseRoute","params":{"cruiseRoute":1},"channel":1})",
            R"({"method":"AddPointToCruiseRoute","params":{"cruiseRoute":2,"cruisePoints":[{"cruisePoint":1,"presetIndex":3,"dwellTime":5,"speed":4}]},"channel":1})",
            R"({"method":"DelPointFromCruiseRoute","params":{"cruiseRoute":2,"cruisePoints":[{"cruisePoint":1}]},"channel":1})",
            R"({"method":"SearchCameraRecordByMonth","params":{"channel":1,"year":2026,"month":5},"channel":1})",
            R"({"method":"SetPtzPos","params":{"panPos":"far","tiltPos":[],"zoomPos":null},"channel":1})",
            R"({"method":"NoSuchMethod","params":{},"channel":1})",
            R"({"params":{}})",
            R"({"method":"GetPtzPos"})",
            "{not json",
            R"({"method":"GetCruiseRoute","params":{"cruiseRoute":99999},"channel":-5})",
        };
        const uint32_t which = m_rng.Below(sizeof kRequests / sizeof kRequests[0]);
        const char* request = kRequests[which];
        // Stays at or below the 4096 bytes of the output vector, so the plugin is not told of room
        // that does not exist. The full size is listed twice and so makes up half of the draws.
        const uint32_t capacity = static_cast<uint32_t>(Pick({4096, 4096, 8, 0}));
        const bool zeroLength = m_rng.Percent(4);
        const bool nullLength = m_rng.Percent(3);
        std::vector<char> output(4096);
        uint32_t outputLen = capacity;
        Call("TransMethod",
             slot.name + ", request " + std::to_string(which) + " out " + std::to_string(capacity) +
                 (zeroLength ? ", length 0" : "") + (nullLength ? ", no out length" : ""),
             [&] {
                 return api().TransMethod(dev, request, zeroLength ? 0u : static_cast<uint32_t>(std::strlen(request)),
                                          output.data(), nullLength ? nullptr : &outputLen);
             });
    }

    // ---- events, alarm outputs, status ----
    void Subscribe(Slot& slot) {
        VexioDevice dev = slot.dev;
        ObjectRecord* record = slot.record;
        Call("SetEventCallBack", slot.name + ", subscribe", [&] {
            // The order of these steps matters. The counter goes up before the call, and
            // subscribed is stored before the counter comes down, so a subscription that succeeds
            // leaves no moment in which both are 0 and a rightful event would be reported.
            ++record->subscribing;
            const uint32_t result = api().SetEventCallBack(dev, &OnEvent, record);
            if (result == 0) record->subscribed.store(1);
            --record->subscribing;
            return result;
        });
        // Set whatever the result was, so that the later unsubscription is made in any case and
        // the plan does not hang on an answer from the device.
        slot.subscribed = true;
    }

    void Unsubscribe(Slot& slot) {
        VexioDevice dev = slot.dev;
        ObjectRecord* record = slot.record;
        Call("SetEventCallBack", slot.name + ", unsubscribe", [&] {
            ++record->subscribing;
            const uint32_t result = api().SetEventCallBack(dev, nullptr, nullptr);
            // A refused unsubscription leaves subscribed at 1: the object may then still get
            // events, and they are not counted as failures.
            if (result == 0) record->subscribed.store(0);
            --record->subscribing;
            return result;
        });
        slot.subscribed = false;
    }

    // Asks for the model text in one case of five and otherwise whether the device is online. The
    // online answer is written as four bytes, which is the size of the variable given for it; the
    // model is cut to the 64 bytes of text, its final NUL included.
    void ConnState(Slot& slot) {
        VexioDevice dev = slot.dev;
        const bool model = m_rng.Percent(20);
        Call("GetConfigParam", slot.name + (model ? ", 37" : ", 35"), [&] {
            char text[64];
            uint32_t online = 0;
            return model ? api().GetConfigParam(dev, 37, text, sizeof text, nullptr)
                         : api().GetConfigParam(dev, 35, &online, sizeof online, nullptr);
        });
    }

    void AlarmOut(Slot& slot) {
        VexioDevice dev = slot.dev;
        const uint32_t output = static_cast<uint32_t>(Pick({1, 2, 0, 3, 65535}));
        if (m_rng.Percent(50)) {
            const uint32_t value = static_cast<uint32_t>(Pick({0, 1, 2}));
            Call("SetAlarmOut", slot.name + ", " + std::to_string(output) + "=" + std::to_string(value),
                 [&] { return api().SetAlarmOut(dev, output, value); });
        } else {
            uint32_t value = 7;
            const bool nullValue = m_rng.Percent(10);
            Call("GetAlarmOut", slot.name + ", " + std::to_string(output) + (nullValue ? ", no value" : ""),
                 [&] { return api().GetAlarmOut(dev, output, nullValue ? nullptr : &value); });
        }
    }

    void WorkStatus(Slot& slot) {
        VexioDevice dev = slot.dev;
        const uint32_t kind = m_rng.Below(10);
        // Seven cases of ten give the full room, two give 100 bytes, too few for a report, and one
        // stands for a null buffer.
        const uint32_t size = kind < 7 ? 65536u : kind < 9 ? 100u : 0u;
        const bool shortReport = m_rng.Percent(50);
        std::vector<char> buffer(65536);
        Call("GetWorkStatus", slot.name + (shortReport ? ", short" : ", full") + " size " + std::to_string(size), [&] {
            // The request is placed in the buffer that the report comes back in, so it has to be
            // written anew for each call.
            std::snprintf(buffer.data(), buffer.size(), "%s",
                          shortReport ? VEXIO_WORK_STATUS_REQUEST_SHORT : VEXIO_WORK_STATUS_REQUEST_FULL);
            // The null buffer is passed with a size of 65536, so the size alone does not reveal
            // that there is nothing to write to.
            return api().GetWorkStatus(dev, size == 0 ? nullptr : buffer.data(), size == 0 ? 65536u : size);
        });
    }

    // ---- the process-wide calls ----
    void Search() {
        if (m_rng.Percent(55)) {
            const char* filters[] = {nullptr, "", "CHAOS"};
            const char* filter = filters[m_rng.Below(3)];
            const bool noCallback = m_rng.Percent(10);
            Call("StartSearchDev", std::string(filter == nullptr ? "NULL" : filter) + (noCallback ? ", no callback" : ""),
                 [&] {
                     size_t token = 0;
                     {
                         std::lock_guard<std::mutex> lock(g_searchMutex);
                         // Takes up index 0 as ended, so that the first real token is 1.
                         if (g_searchState.empty()) g_searchState.push_back(2);
                         token = g_searchState.size();
                         g_searchState.push_back(0);
                     }
                     // Called without g_searchMutex. The start first ends the running search by
                     // joining its worker, and that worker may be inside OnSearch waiting for this
                     // mutex; holding it here would block both for good.
                     const uint32_t result = api().StartSearchDev(filter, noCallback ? nullptr : &OnSearch,
                                                                  reinterpret_cast<void*>(token));
                     std::lock_guard<std::mutex> lock(g_searchMutex);
                     // A successful start makes the token one that a stop may end; a failed one
                     // ends it at once. A later start that replaces this search does not mark the
                     // token: only a stop does.
                     if (g_searchState[token] == 0) g_searchState[token] = result == 0 ? 1 : 2;
                     return result;
                 });
        } else {
            Call("StopSearchDev", "", [&] {
                std::vector<size_t> started;
                {
                    std::lock_guard<std::mutex> lock(g_searchMutex);
                    // Taken before the stop begins. A start that is still under way on another
                    // thread may win against this stop and go on delivering, so its token is left
                    // out.
                    for (size_t t = 0; t < g_searchState.size(); ++t) {
                        if (g_searchState[t] == 1) started.push_back(t);
                    }
                }
                // The mutex is free during the stop, for the same reason as in the start: the stop
                // waits for a worker that may be in OnSearch.
                const uint32_t result = api().StopSearchDev();
                std::lock_guard<std::mutex> lock(g_searchMutex);
                for (size_t t : started) g_searchState[t] = 2;
                return result;
            });
        }
    }

    void SetConfig() {
        const char* messages[] = {
            R"({"drvConfig":[{"key":"query_waittime","value":"1500"}]})",
            R"({"drvConfig":[{"key":"query_waittime","value":"3000"}]})",
            R"({"drvConfig":[{"key":"query_waittime","value":"0"}]})",
            R"({"drvConfig":[{"key":"query_waittime","value":"99999"}]})",
            R"({"drvConfig":[{"key":"other","value":"1"},{"key":"query_waittime","value":"abc"}]})",
            "{not json",
            nullptr};
        // Seven messages, from accepted values to a broken text and a null pointer. One call in
        // ten also names another command.
        const uint32_t which = m_rng.Below(7);
        const bool otherCommand = m_rng.Percent(10);
        Call("Plugin_SetConfig", std::string(otherCommand ? "Other" : "ConfigChangeNotify") + ", message " + std::to_string(which),
             [&] { return api().PluginSetConfig(otherCommand ? "Other" : "ConfigChangeNotify", messages[which]); });
    }

    void Misc(Slot& slot) {
        VexioDevice dev = slot.dev;
        // Eight of the twelve numbers have a case of their own; the remaining four share the
        // default, so a third of these steps goes to the interface tables.
        switch (m_rng.Below(12)) {
            case 0: {
                uint32_t code = 0;
                char text[128];
                // The lengths are the true size of text, the room for the NUL alone, and none.
                const int32_t length = Pick({128, 1, 0});
                Call("GetLastErrorEx", std::to_string(length), [&] { return api().GetLastErrorEx(&code, text, length); });
                break;
            }
            case 1:
                Call("GetLastError", "", [&] { return api().GetLastError(); });
                break;
            case 2: {
                VexioPluginAbility ability;
                const bool nullAbility = m_rng.Percent(20);
                Call("GetPluginAbility", nullAbility ? "NULL" : "", [&] { return api().GetPluginAbility(nullAbility ? nullptr : &ability); });
                break;
            }
            case 3:
                Call("GetDeviceAbility", slot.name, [&] { return api().GetDeviceAbility(dev, nullptr); });
                break;
            case 4:
                Call("SendData", slot.name, [&] { return api().SendData(dev, m_buffer, 16); });
                break;
            case 5:
                Call("SetLocalIP", slot.name, [&] { return api().SetLocalIP(dev, "127.0.0.1"); });
                break;
            case 6:
                Call("StartPlayBackByReverse", slot.name,
                     [&] { return api().StartPlayBackByReverse(dev, nullptr, nullptr, nullptr); });
                Call("StopPlayBackByReverse", slot.name, [&] { return api().StopPlayBackByReverse(dev); });
                break;
            case 7:
                Call("GetVideoParamEx", slot.name, [&] { return api().GetVideoParamEx(dev, m_buffer); });
                Call("SetVideoParamEx", slot.name, [&] { return api().SetVideoParamEx(dev, m_buffer); });
                break;
            default: {
                // The interface tables: look a table up and call its first entry.
                static const char* const names[] = {"common", "stream", "record", "talk", "params", "ptz", "control",
                                                    "status", "devsearch", "transmethod", "ntp", "nosuch", nullptr};
                const char* name = names[m_rng.Below(13)];
                void* table = nullptr;
                const uint32_t result = Call("QueryInterface", name != nullptr ? name : "NULL", [&] {
                    VexioPluginInterface* plugin = api().GetPluginInterface();
                    // The version is compared whole, so a new plugin version needs this text
                    // changed as well.
                    if (plugin->GetVersion == nullptr || std::strcmp(plugin->GetVersion(), "2.3.6.0") != 0) {
                        Fail("the interface's version is not 2.3.6.0");
                    }
                    if (plugin->GetInterfaceNames() == nullptr) Fail("the interface has no name list");
                    return plugin->QueryInterface(nullptr, name, &table);
                });
                // Goes on only after a real lookup that succeeded, since table is null otherwise.
                // A dry run stops here and prints just the QueryInterface call.
                if (!m_dry && result == 0 && name != nullptr && std::strcmp(name, "params") == 0) {
                    using GetConfig = uint32_t (*)(VexioDevice, uint32_t, void*, uint32_t, void*);
                    // Reads the table as an array of function pointers and takes the first. It is
                    // called under the name GetConfigParam, so its result is checked by that
                    // export's row and counted in its figures.
                    GetConfig get = reinterpret_cast<GetConfig*>(table)[0];
                    Call("GetConfigParam", slot.name + ", 1 through the params table",
                         [&] { return get(dev, 1, m_buffer, 0, nullptr); });
                }
            }
        }
    }

    // Every per-object export answers a NULL object by itself.
    void NullObject() {
        // Chooses one of sixteen calls with a NULL object. Results are checked as usual: for
        // DestroyInstance the row holds OK alone, so destroying nothing has to succeed.
        const uint32_t which = m_rng.Below(16);
        char text[64];
        uint32_t value = 0;
        VexioTime t{};
        switch (which) {
            case 0: Call("OpenDevice", "NULL", [&] { VexioDevLoginPara l{}; return api().OpenDevice(nullptr, &l); }); break;
            case 1: Call("CloseDevice", "NULL", [&] { return api().CloseDevice(nullptr); }); break;
            case 2: Call("StopStream", "NULL", [&] { return api().StopStream(nullptr); }); break;
            case 3: Call("StopPlayBack", "NULL", [&] { return api().StopPlayBack(nullptr); }); break;
            case 4: Call("GetConfigParam", "NULL, 35", [&] { return api().GetConfigParam(nullptr, 35, &value, 4, nullptr); }); break;
            case 5: Call("SetConfigParam", "NULL, 23", [&] { return api().SetConfigParam(nullptr, 23, m_buffer, 0, nullptr); }); break;
            case 6: Call("SetEventCallBack", "NULL", [&] { return api().SetEventCallBack(nullptr, &OnEvent, nullptr); }); break;
            case 7: Call("GetWorkStatus", "NULL", [&] { return api().GetWorkStatus(nullptr, text, sizeof text); }); break;
            case 8: Call("TransMethod", "NULL", [&] { uint32_t l = sizeof text; return api().TransMethod(nullptr, "{}", 2, text, &l); }); break;
            case 9: Call("PTZControl", "NULL", [&] { return api().PTZControl(nullptr, 1, m_buffer, 24, nullptr); }); break;
            case 10: Call("CapturePicture", "NULL", [&] { return api().CapturePicture(nullptr, 1, 0, 0, 0, m_buffer, 64, &value, nullptr); }); break;
            case 11: Call("SeekStreamByAbsTimeEx", "NULL", [&] { return api().SeekStreamByAbsTimeEx(nullptr, &t, &t); }); break;
            case 12: Call("FindNextRecordFile", "NULL", [&] { return api().FindNextRecordFile(nullptr, m_buffer); }); break;
            case 13: Call("SetAlarmOut", "NULL", [&] { return api().SetAlarmOut(nullptr, 1, 1); }); break;
            case 14: Call("DestroyInstance", "NULL", [&] { return api().DestroyInstance(nullptr); }); break;
            default: Call("StartPlayBackEx", "NULL", [&] { return api().StartPlayBackEx(nullptr, nullptr, nullptr, nullptr); });
        }
    }

    void Reboot(Slot& slot) {
        VexioDevice dev = slot.dev;
        Call("RebootDevice", slot.name, [&] { return api().RebootDevice(dev); });
    }

    // ---- the end: everything this thread started is stopped, closed and destroyed ----
    void Finish() {
        // Brings every object of this thread to its end, whatever state the last step left it in.
        // Stops and closes are made even where nothing may be running, as their rows allow for
        // that.
        for (Slot& slot : m_slots) {
            if (slot.dev == nullptr) continue;
            // A stream object gets the stop in any case; a device object gets it just when a live
            // stream is still noted in its slot.
            if (slot.stream || slot.live != nullptr) StopLive(slot);
            StopPlayback(slot);
            VexioDevice dev = slot.dev;
            if (!slot.stream) {
                Call("CloseFindRecord", slot.name, [&] { return api().CloseFindRecord(dev); });
                Call("StopVoiceEx", slot.name, [&] { return api().StopVoiceEx(dev); });
                // Close unsubscribes when this flag is set. Setting it here makes that happen even
                // when the flag was cleared by an unsubscription that the plugin refused.
                slot.subscribed = true;  // whatever the results were
            }
            // Both stream pointers are null by now, so the draw inside Destroy makes no difference
            // and the object is closed and destroyed directly.
            Destroy(slot);
        }
    }

    int m_index;
    Rng m_rng;
    bool m_dry;
    CallLog m_log;
    uint64_t m_calls = 0;
    uint64_t m_steps = 0;
    int m_created = 0;
    Slot m_slots[kSlots];
    // One scratch buffer for the records of all commands, aligned so that it can be read as any of
    // them. A thread makes one call at a time, and what a command leaves here can be seen by the
    // next unless that one clears it.
    alignas(16) uint8_t m_buffer[128 * 1024];
};

// ---- the fault thread -----------------------------------------------------------------

// devsim's output is read all the time (a full pipe would stop it); its
// process is killed, stopped and started under the same lock.
std::mutex g_devsimMutex;

class DevsimDrain {
public:
    explicit DevsimDrain(devsim_test::Devsim& devsim) : m_thread([this, &devsim] {
        while (!m_stop.load()) {
            {
                // Held for a short read and released for the sleep below, which is when the fault
                // thread gets its chance to stop, kill or restart the process.
                std::lock_guard<std::mutex> lock(g_devsimMutex);
                devsim.ReadUntil("\x01", 10);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }) {}
    // Stops and joins the reader. Run does this before it ends devsim, so no read is under way
    // when the process goes.
    ~DevsimDrain() {
        m_stop.store(true);
        m_thread.join();
    }

private:
    // Declared before the thread on purpose: members are initialised in this order, and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The environment variable is the caller's statement that this process has a network namespace of
// its own. Without it the partition fault stays off, because its firewall rules would act on the
// machine's real network.
bool InOwnNetworkNamespace() {
    const char* flag = std::getenv("VEXIO_CHAOS_NETNS");
    return flag != nullptr && std::string(flag) == "1";
}

// Runs a command through the shell and gives back the status of std::system, where 0 means
// success.
int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Breaks devices and links at random intervals and puts them right again later. A fault with a
// duration leaves an undo step in m_pending, which this same thread carries out when it is due.
// Almost all state here belongs to that thread; the devsim process is shared with the drain and
// used under g_devsimMutex.
class FaultThread {
public:
    FaultThread(devsim_test::Devsim& devsim, bool dry)
        : m_devsim(devsim), m_rng(g_options.seed, 0xFA17u), m_dry(dry), m_log("fault thread") {
        // Partitions need both the private namespace and the nft tool. If either is absent the
        // fault is still drawn but does nothing.
        m_partitions = InOwnNetworkNamespace() && Shell("command -v nft") == 0;
    }
    CallLog& Log() { return m_log; }
    bool Partitions() const { return m_partitions; }
    uint64_t Faults() const { return m_faults.load(); }
    const std::map<std::string, int>& Done() const { return m_done; }

    void Run() {
        if (!m_dry) {
            // An object of its own, used to switch devices off. Taking a host thread's object for
            // that would break the rule against two threads calling on one object.
            m_object = api().CreateInstance();
            m_record = NewObject(m_object);
        }
        while (!g_stopFaults.load()) {
            // Faults come 0.2 to 1.2 seconds apart. The wait is cut into pieces of 20 ms, so that
            // due undo steps and the stop flag are seen in time.
            const int wait = m_rng.Between(200, 1200);
            const int64_t due = NowMs() + wait;
            while (!g_stopFaults.load() && NowMs() < due) {
                Undo(false);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (g_stopFaults.load()) break;
            Fault();
        }
        // Carries out every undo step that is left, due or not. When Run returns, devsim is
        // running again, moved devices are back and no partition is in place.
        Undo(true);
        if (!m_dry) {
            Do("CloseDevice", "fault object", [&] { return api().CloseDevice(m_object); });
            Do("DestroyInstance", "fault object", [&] {
                const uint32_t result = api().DestroyInstance(m_object);
                m_record->alive.store(false);
                return result;
            });
        }
    }

    void Plan(int steps) {
        for (int i = 0; i < steps; ++i) {
            // The value is dropped, but the draw has to be made: Run draws its waiting time at
            // this point, and without it the plan would show other faults than the run.
            m_rng.Between(200, 1200);
            Fault();
        }
    }

private:
    struct Pending {
        int64_t due;
        std::string what;
        std::function<void()> undo;
    };

    // The fault thread's counterpart of HostThread::Call: it numbers, logs and checks, but keeps
    // no figures and gives back no result. Simulator steps have no row in Specs and so pass the
    // check.
    void Do(const char* name, const std::string& args, const std::function<uint32_t()>& action) {
        ++m_calls;
        if (m_dry) {
            std::printf("F   #%06" PRIu64 " %s(%s)\n", m_calls, name, args.c_str());
            return;
        }
        m_log.Begin(m_calls, std::string(name) + "(" + args + ")");
        const uint32_t result = action();
        m_log.End(result);
        if (!Documented(name, result)) Fail("fault thread: %s(%s) returned 0x%08X, which its export does not document", name, args.c_str(), result);
    }

    // Notes how to end a fault and when. The function runs long after Fault has returned, so it
    // must hold copies of the local values it needs and not references to them.
    void Later(int ms, const std::string& what, std::function<void()> undo) {
        if (m_dry) return;
        m_pending.push_back(Pending{NowMs() + ms, what, std::move(undo)});
    }

    void Undo(bool all) {
        const int64_t now = NowMs();
        for (size_t i = 0; i < m_pending.size();) {
            if (all || m_pending[i].due <= now) {
                // The entry is moved out and erased before its function runs. The index stays put
                // afterwards, because the next entry has slid into this place.
                Pending p = std::move(m_pending[i]);
                m_pending.erase(m_pending.begin() + static_cast<long>(i));
                Do("undo", p.what, [&] {
                    p.undo();
                    return 0u;
                });
            } else {
                ++i;
            }
        }
    }

    int Device() { return m_rng.Between(1, g_options.devices - 1); }

    void Fault() {
        // Counts every draw, including those that return below without doing anything, so this
        // total can be higher than the sum over the kinds in Done.
        ++m_faults;
        // The shares out of 100 are 22 disconnects, 14 alarm storms, 10 garbage answers, 10
        // injected failures, 5 devices switched off, 5 address changes, 12 partitions, 12 stops
        // and 10 kills of devsim.
        const uint32_t roll = m_rng.Below(100);
        const int device = Device();
        const std::string address = Address(device);
        const std::string d = "d" + std::to_string(device);
        if (roll < 22) {
            Count("disconnect");
            Do("TRSIM_Disconnect", d, [&] { return static_cast<uint32_t>(TRSIM_Disconnect(address.c_str(), kPort)); });
        } else if (roll < 36) {
            const int count = m_rng.Between(100, 1500);
            std::vector<TRSIM_ALARM> alarms(static_cast<size_t>(count));
            for (TRSIM_ALARM& alarm : alarms) {
                std::memset(&alarm, 0, sizeof alarm);
                // Here the last device takes part too, as alarms need no login with its
                // credentials from this side.
                const int target = m_rng.Between(1, g_options.devices);
                std::snprintf(alarm.szAddress, sizeof alarm.szAddress, "%s", Address(target).c_str());
                alarm.wPort = kPort;
                const uint32_t commands[] = {TR_MOTION_ALARM_EX,    TR_ALARM_ALARM_EX,     TR_VIDEOLOST_ALARM_EX,
                                             TR_SHELTER_ALARM_EX,   TR_DISKFULL_ALARM_EX,  TR_DISKERROR_ALARM_EX,
                                             TR_COMM_ALARM,         TR_ALARM_RECORD_FAILED, TR_EVENT_CROSSLINE_DETECTION,
                                             TR_EVENT_CROSSREGION_DETECTION, TR_HEARTBEAT_ALARM_EX, 0x7777u};
                alarm.dwCommand = commands[m_rng.Below(sizeof commands / sizeof commands[0])];
                alarm.wLength = static_cast<uint16_t>(m_rng.Between(0, TRSIM_ALARM_BYTES));
                // One byte in three is set to 1 and the others are random, so a storm holds many
                // alarms with a plausible flag set as well as pure noise. The length is drawn up
                // to TRSIM_ALARM_BYTES, so the loop fills no more than that.
                for (int i = 0; i < alarm.wLength; ++i) alarm.byBuffer[i] = static_cast<uint8_t>(m_rng.Below(3) == 0 ? 1 : m_rng.Below(256));
            }
            Count("alarm storm");
            Do("TRSIM_PushAlarms", std::to_string(count) + " alarms",
               [&] { return static_cast<uint32_t>(TRSIM_PushAlarms(alarms.data(), count)); });
        } else if (roll < 46) {
            static const std::pair<const char*, int> answers[] = {
                {"TR_QueryDevState", TR_DEVSTATE_SOFTWARE}, {"TR_QueryDevState", TR_DEVSTATE_DISK},
                {"TR_QueryDevState", TR_DEVSTATE_ALARM},     {"TR_QueryDevState", TR_DEVSTATE_TALK_FORMATS},
                {"TR_QueryDevState", TR_DEVSTATE_CHANNEL_COUNT}, {"TR_QuerySystemInfo", 0},
                {"TR_QueryChannelName", 0}};
            const auto& answer = answers[m_rng.Below(sizeof answers / sizeof answers[0])];
            std::vector<uint8_t> block(static_cast<size_t>(m_rng.Between(1, 600)));
            for (uint8_t& b : block) b = static_cast<uint8_t>(m_rng.Below(256));
            const int ms = m_rng.Between(500, 4000);
            Count("garbage answers");
            Do("TRSIM_SetQueryAnswer", d + " " + answer.first + " " + std::to_string(answer.second), [&] {
                return static_cast<uint32_t>(TRSIM_SetQueryAnswer(address.c_str(), kPort, answer.first, answer.second,
                                                                  block.data(), static_cast<unsigned>(block.size())));
            });
            const std::string op = answer.first;
            const int type = answer.second;
            // Passes a null block of size 0 for the same query, which is this fault's way of
            // taking the answer back. Address, name and type are captured as copies because the
            // locals are gone by then.
            Later(ms, "answers of " + d, [address, op, type] { TRSIM_SetQueryAnswer(address.c_str(), kPort, op.c_str(), type, nullptr, 0); });
        } else if (roll < 56) {
            // Not TR_Logout: the plugin lets a login go from its registry
            // before it logs out and has no use for the handle after a
            // refused logout, while the SDK keeps a handle whose logout it
            // refused; the check of held logins at the end would fail on a
            // handle that no call of the plugin or the host can end.
            static const char* const ops[] = {"TR_Login", "TR_LoginEx", "TR_QueryDevState", "TR_GetDevConfig",
                                              "TR_StartListenEx", "TR_StopListen", "TR_RealPlayEx", "TR_PlayBackByTimeEx",
                                              "TR_FindFile", "TR_SnapPictureToFile", "TR_PTZControl",
                                              "TR_GetNewDevConfig", "TR_SetDevConfig", "TR_QueryDevInfo"};
            const char* op = ops[m_rng.Below(sizeof ops / sizeof ops[0])];
            const uint32_t errors[] = {TR_ERR_TIMEOUT, TR_ERR_NETWORK, 0x8000006Eu, TR_ERR_INVALID_HANDLE, TR_ERR_PARAM};
            const uint32_t error = errors[m_rng.Below(5)];
            const int times = m_rng.Between(1, 5);
            Count("injected failures");
            Do("TRSIM_FailNext", std::string(op) + " x" + std::to_string(times),
               [&] { return static_cast<uint32_t>(TRSIM_FailNext(op, error, times)); });
            // Remembered because the failures wait for calls that may not come. CancelInjections
            // goes through this set at the end.
            m_injected.insert(op);
        } else if (roll < 61) {
            Count("device off");
            // The only fault that goes through the plugin: it logs in, sends command 24 and
            // closes. If the login fails the other two calls are made all the same.
            const VexioDevLoginPara login = LoginRecord(address);
            Do("OpenDevice", "fault object, " + d, [&] { return api().OpenDevice(m_object, &login); });
            Do("SetConfigParam", "fault object, 24 (off)", [&] { return api().SetConfigParam(m_object, 24, nullptr, 0, nullptr); });
            Do("CloseDevice", "fault object", [&] { return api().CloseDevice(m_object); });
        } else if (roll < 66) {
            const std::string spare = SpareAddress(device);
            const int ms = m_rng.Between(1000, 5000);
            // The duration was drawn before this test, so the random sequence moves on equally
            // whether or not the device is already away. The faults below keep to the same order.
            if (m_moved.count(device) != 0) return;
            Count("address change");
            Do("TRSIM_MoveDevice", d + " to its spare address",
               [&] { return static_cast<uint32_t>(TRSIM_MoveDevice(address.c_str(), kPort, spare.c_str())); });
            m_moved.insert(device);
            // Copied into the undo step below. If devsim has been restarted in the meantime, the
            // numbers differ and the device is not moved back, since the new process has it at its
            // own address already.
            const uint64_t generation = m_generation;
            Later(ms, "address of " + d, [this, address, spare, device, generation] {
                if (generation == m_generation) TRSIM_MoveDevice(spare.c_str(), kPort, address.c_str());
                m_moved.erase(device);
            });
        } else if (roll < 78) {
            const int ms = m_rng.Between(800, 4000);
            // One partition at a time: its undo deletes the whole table, which would take a second
            // partition's rules along.
            if (!m_partitions || m_partitioned) return;
            Count("partition");
            Do("partition", d + " for " + std::to_string(ms) + " ms", [&] {
                // Two rules in the output chain drop what is sent to the device's address and what
                // is sent from it. Connections are not closed by this; they just fall silent,
                // which is a different failure from a disconnect.
                const std::string rules = "nft add table inet vexio_chaos && "
                                          "nft add chain inet vexio_chaos out '{ type filter hook output priority 0 ; }' && "
                                          "nft 'add rule inet vexio_chaos out ip daddr " + address + " drop' && "
                                          "nft 'add rule inet vexio_chaos out ip saddr " + address + " drop'";
                return static_cast<uint32_t>(Shell(rules));
            });
            m_partitioned = true;
            Later(ms, "partition of " + d, [this] {
                Shell("nft delete table inet vexio_chaos");
                m_partitioned = false;
            });
        } else if (roll < 90) {
            const int ms = m_rng.Between(300, 2500);
            // Devsim cannot be stopped while it is already stopped or not running. This also keeps
            // a single SIGCONT pending at any time.
            if (m_stopped || m_killed) return;
            Count("devsim stopped");
            Do("SIGSTOP", "devsim for " + std::to_string(ms) + " ms", [&] {
                std::lock_guard<std::mutex> lock(g_devsimMutex);
                // The process is frozen, not ended: the kernel keeps its connections open while
                // nothing in it answers. Calls then run into their timeouts instead of seeing a
                // closed link.
                m_devsim.Kill(SIGSTOP);
                return 0u;
            });
            m_stopped = true;
            Later(ms, "SIGCONT devsim", [this] {
                std::lock_guard<std::mutex> lock(g_devsimMutex);
                m_devsim.Kill(SIGCONT);
                m_stopped = false;
            });
        } else {
            const int ms = m_rng.Between(200, 1500);
            // At least ten seconds lie between two kills, so that the objects have time to log in
            // again. A stopped devsim is not killed, because the SIGCONT still pending would then
            // be meant for a process that is gone.
            if (m_stopped || m_killed || NowMs() - m_lastKill < 10000) return;
            Count("devsim killed");
            Do("SIGKILL", "devsim, back after " + std::to_string(ms) + " ms", [&] {
                std::lock_guard<std::mutex> lock(g_devsimMutex);
                m_devsim.Kill(SIGKILL);
                // Collects the ended child before the restart, under the same lock, so the drain
                // does not read from it in between.
                m_devsim.Reap();
                return 0u;
            });
            m_killed = true;
            m_lastKill = NowMs();
            Later(ms, "devsim restart", [this] {
                std::lock_guard<std::mutex> lock(g_devsimMutex);
                // A devsim that does not come back is reported as a failure of the run; the
                // generation is raised all the same.
                if (!m_devsim.Restart()) Fail("vexio-devsim did not start again: %s", m_devsim.Output().c_str());
                // A fresh devsim: addresses and answers are its fleet's own again.
                ++m_generation;
                m_moved.clear();
                m_killed = false;
            });
        }
        (void)d;
    }

    void Count(const char* what) {
        if (!m_dry) ++m_done[what];
    }

public:
    // Injected failures still pending are cancelled at the end.
    void CancelInjections() {
        // An error and a count of 0 replace whatever is left for each operation. Run calls this
        // after the fault thread has been joined, so the set is read without a lock, and before
        // the hosts finish, so that no leftover failure hits their closing calls.
        for (const std::string& op : m_injected) TRSIM_FailNext(op.c_str(), 0, 0);
    }

private:
    devsim_test::Devsim& m_devsim;
    Rng m_rng;
    bool m_dry;
    CallLog m_log;
    uint64_t m_calls = 0;
    // Atomic because the main thread reads it for the progress line while the faults go on. The
    // map in Done has no such protection and is read after the join.
    std::atomic<uint64_t> m_faults{0};
    bool m_partitions = false;
    bool m_partitioned = false;
    bool m_stopped = false;
    bool m_killed = false;
    int64_t m_lastKill = 0;
    // Number of restarts of devsim so far; undo steps compare it to see whether the process they
    // changed is still the one running.
    uint64_t m_generation = 0;
    std::set<int> m_moved;
    std::set<std::string> m_injected;
    std::vector<Pending> m_pending;
    std::map<std::string, int> m_done;
    VexioDevice m_object = nullptr;
    ObjectRecord* m_record = nullptr;
};

// A device that accepts logins and answers with bytes that are no frames.
class GarbageDevice {
public:
    // Opens the listening socket and starts the thread that serves it. If the address cannot be
    // bound, a message is printed and the run goes on without this device, in which case no thread
    // exists.
    GarbageDevice() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(kPort);
        inet_pton(AF_INET, GarbageAddress().c_str(), &local.sin_addr);
        const int one = 1;
        // Allows the address to be bound again right after an earlier run, while old connections
        // to it are still in TIME_WAIT.
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(m_fd, 16) != 0) {
            std::fprintf(stderr, "chaos: no garbage device at %s: %s\n", GarbageAddress().c_str(), std::strerror(errno));
            close(m_fd);
            m_fd = -1;
            return;
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~GarbageDevice() {
        m_stop.store(true);
        // The socket is closed after the thread has ended, because the thread polls it until then.
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }

private:
    void Run() {
        // A number of its own under the common seed, so the garbage does not take draws from any
        // other thread's sequence.
        Rng rng(g_options.seed, 0x6A5Bu);
        while (!m_stop.load()) {
            pollfd p{m_fd, POLLIN, 0};
            // Waits 100 ms at most, so that the stop flag is seen even when nobody connects.
            if (poll(&p, 1, 100) != 1) continue;
            const int peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            // Between 0 and 300 random bytes are sent without reading the request. With 0 bytes
            // the client sees a connection that is accepted and then closed.
            std::vector<uint8_t> bytes(static_cast<size_t>(rng.Between(0, 300)));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng.Below(256));
            if (!bytes.empty()) (void)send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            // Now and then the connection stays open and silent for a while.
            if (rng.Percent(30)) std::this_thread::sleep_for(std::chrono::milliseconds(rng.Between(100, 2000)));
            close(peer);
        }
    }
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// ---- the watchdog ---------------------------------------------------------------------

void PrintStacks() {
    // The command is run only if gdb is installed; it attaches to this very process, which Run has
    // permitted beforehand with prctl.
    const std::string gdb = "command -v gdb >/dev/null 2>&1 && gdb -p " + std::to_string(getpid()) +
                            " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' 2>&1";
    std::fprintf(stderr, "chaos: the stack of every thread:\n");
    // The shell's output comes through the pipe and is copied to stderr line by line; the heading
    // is pushed out first so that it stays on top.
    std::fflush(stderr);
    FILE* out = popen(gdb.c_str(), "r");
    bool any = false;
    if (out != nullptr) {
        char line[1024];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::fputs(line, stderr);
            any = true;
        }
        pclose(out);
    }
    if (!any) std::fprintf(stderr, "chaos: (no gdb to print them)\n");
}

// Looks at every call log five times a second and ends the process when a call is older than the
// limit. It covers host and fault threads, whose logs are in g_callLogs; calls made directly by
// Run are not watched.
class Watchdog {
public:
    Watchdog() : m_thread([this] { Run(); }) {}
    ~Watchdog() {
        m_stop.store(true);
        m_thread.join();
    }

private:
    void Run() {
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int64_t now = NowMs();
            // Held for the whole pass, so that Run cannot take the logs away while they are being
            // read.
            std::lock_guard<std::mutex> lock(g_logsMutex);
            for (CallLog* log : g_callLogs) {
                const int64_t since = log->RunningSince();
                // With the default of 60 the limit is 60000 ms. RunningSince gives 0 between
                // calls, which is tested first, as the difference would otherwise be huge.
                if (since != 0 && now - since > g_options.hangSeconds * 1000LL) {
                    const std::string running = log->Running();
                    Fail("%s hangs in %s for over %d s", log->Name().c_str(), running.c_str(), g_options.hangSeconds);
                    PrintStacks();
                    for (CallLog* other : g_callLogs) other->Write(stderr, false);
                    WriteReport("a call hangs", false);
                    std::fflush(stderr);
                    // Ends the process without running destructors. A normal exit path would have
                    // to join the thread that hangs and so would hang as well.
                    _exit(1);
                }
            }
        }
    }
    // Stands before the thread for the same reason as in DevsimDrain: it must be initialised when
    // the thread first reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// ---- the run ----------------------------------------------------------------------------

int Usage(FILE* out, int code) {
    std::fprintf(out,
                 "usage: vexio-chaos [--seed N] [--seconds S] [--threads H] [--devices D]\n"
                 "                   [--report FILE] [--hang-seconds S] [--plan STEPS]\n"
                 "                   [--log FILE] [--sdk-log FILE]\n"
                 "  Drives the plugin module from H host threads (default 16) for S seconds\n"
                 "  (default 60) against a vexio-devsim fleet of D devices (default 24, at\n"
                 "  least 4) while a fault thread breaks devices and links. The seed (default:\n"
                 "  from the clock, printed) fixes every thread's calls; --plan prints the\n"
                 "  first STEPS steps of each thread and exits. A failing run writes the seed\n"
                 "  and the last calls to FILE (default chaos-failure.txt). --log keeps every\n"
                 "  line the plugin logs, --sdk-log the SDK's own log of logins and links.\n");
    return code;
}

// Accepts a decimal number that fills the whole text and lies within the limits. Empty text,
// trailing characters and values that overflow are refused, and then the target is left as it was.
bool Number(const char* text, long long lo, long long hi, long long* value) {
    char* end = nullptr;
    // Cleared first, since strtoll sets it on overflow but does not reset it on success.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// Gives false when the program should end right away, with the code to end with: 0 after --help, 2
// after a wrong argument. It returns true when the options are complete, including a seed.
bool ParseOptions(int argc, char** argv, int* exitCode) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            *exitCode = Usage(stdout, 0);
            return false;
        }
        // One row for each option that takes a number, so range check and error message are the
        // same for all. The 99 of --devices keeps the spare addresses clear of the special ones.
        struct Numeric {
            const char* name;
            long long lo, hi;
            std::function<void(long long)> set;
        };
        const Numeric numerics[] = {
            {"--seconds", 1, 86400, [](long long v) { g_options.seconds = static_cast<int>(v); }},
            {"--threads", 1, 256, [](long long v) { g_options.threads = static_cast<int>(v); }},
            {"--devices", 4, 99, [](long long v) { g_options.devices = static_cast<int>(v); }},
            {"--hang-seconds", 5, 3600, [](long long v) { g_options.hangSeconds = static_cast<int>(v); }},
            {"--plan", 1, 1000000, [](long long v) { g_options.plan = static_cast<int>(v); }},
        };
        bool known = false;
        for (const Numeric& n : numerics) {
            if (arg != n.name) continue;
            known = true;
            long long value = 0;
            if (i + 1 >= argc || !Number(argv[i + 1], n.lo, n.hi, &value)) {
                std::fprintf(stderr, "vexio-chaos: %s wants a whole number from %lld to %lld\n", n.name, n.lo, n.hi);
                *exitCode = 2;
                return false;
            }
            n.set(value);
            // Steps over the value that was just used. The option's name was copied before, so the
            // rest of this loop still compares the name and not the value.
            ++i;
        }
        if (known) continue;
        if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            g_options.seed = std::strtoull(argv[++i], &end, 10);
            // strtoull takes a minus sign and wraps the number around, so "-1" would become the
            // largest seed; the test of the first character refuses it.
            if (errno != 0 || end == argv[i] || *end != '\0' || argv[i][0] == '-') {
                std::fprintf(stderr, "vexio-chaos: --seed wants a whole number, not '%s'\n", argv[i]);
                *exitCode = 2;
                return false;
            }
            g_options.seedGiven = true;
        } else if (arg == "--report" && i + 1 < argc && argv[i + 1][0] != '\0') {
            g_options.report = argv[++i];
        } else if (arg == "--log" && i + 1 < argc && argv[i + 1][0] != '\0') {
            g_options.pluginLog = argv[++i];
        } else if (arg == "--sdk-log" && i + 1 < argc && std::strlen(argv[i + 1]) > 0 &&
                   std::strlen(argv[i + 1]) < sizeof(TR_LOG_SET::szLogPath)) {
            g_options.sdkLog = argv[++i];
        } else {
            std::fprintf(stderr, "vexio-chaos: unknown or incomplete argument '%s'\n", arg.c_str());
            *exitCode = Usage(stderr, 2);
            return false;
        }
    }
    if (!g_options.seedGiven) {
        g_options.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000000ull;
    }
    return true;
}

// Wait up to timeoutMs for the condition.
bool Within(int timeoutMs, const std::function<bool()>& condition) {
    // The condition is tested at least once, even with a timeout of 0, and then about every 50 ms.
    // It may have effects: the callers use it to refresh the values they report afterwards.
    const int64_t deadline = NowMs() + timeoutMs;
    while (!condition()) {
        if (NowMs() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The whole life of a run: it takes the baseline counts, initialises the plugin, starts watchdog,
// faults and hosts, lets them work for the given time, and ends them in order. Then it compares
// logins, sessions, descriptors and threads with the baseline. The result is 0 if nothing failed,
// 1 for a failure and 2 for a log file that cannot be written.
int Run() {
    std::printf("vexio-chaos: seed %" PRIu64 ", %d host threads, %d devices, %d s\n", g_options.seed, g_options.threads,
                g_options.devices, g_options.seconds);
    std::fflush(stdout);
    if (g_options.plan > 0) {
        for (int t = 0; t < g_options.threads; ++t) {
            HostThread(t, true).Plan(g_options.plan);
        }
        // The fault thread needs a devsim to refer to, but this one is not started, as a dry run
        // does not touch it.
        devsim_test::Devsim none("{}");
        FaultThread(none, true).Plan(g_options.plan);
        return 0;
    }

    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);  // the watchdog's gdb may look at us
#if defined(CHAOS_SANITIZED)
    __sanitizer_set_death_callback(&OnSanitizerDeath);
#else
    // Reached without a sanitizer alone; a sanitizer reports these crashes itself and calls the
    // death callback instead.
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(s, &OnCrash);
#endif
    // Disconnects are noticed within a second.
    setenv("TRSIM_KEEPALIVE_MS", "250", 1);
    // Static, so the table behind g_api stays valid until the process ends, also for threads that
    // outlast this function.
    static hosttest::Api apiTable;
    g_api = &apiTable;
    // Opened before the log callback is set below, because OnLog reads the pointer without
    // synchronisation.
    if (!g_options.pluginLog.empty() && (g_pluginLog = std::fopen(g_options.pluginLog.c_str(), "w")) == nullptr) {
        std::fprintf(stderr, "vexio-chaos: cannot write %s\n", g_options.pluginLog.c_str());
        return 2;
    }
    api().SetLogCB(&OnLog);

    devsim_test::Devsim devsim(FleetDocument());
    if (!devsim.Start()) {
        std::fprintf(stderr, "vexio-chaos: vexio-devsim did not start: %s\n", devsim.Output().c_str());
        return 1;
    }
    if (TRSIM_Connect(devsim.Control().c_str()) != 0) {
        std::fprintf(stderr, "vexio-chaos: cannot reach vexio-devsim on %s\n", devsim.Control().c_str());
        return 1;
    }
    // Started ahead of the counts below, so that its thread and devsim's pipe belong to the
    // baseline. It is still running when the counts are compared at the end.
    auto drain = std::make_unique<DevsimDrain>(devsim);
    // Taken before DeviceObject_Init. Whatever the plugin opens from here on must be gone again
    // after DeviceObject_Fini.
    const int descriptorsBefore = OpenDescriptors();
    const int threadsBefore = Threads();
    TRSIM_LOGIN_STATS loginsBefore{};
    TRSIM_LoginStats(&loginsBefore);

    if (api().Init(nullptr) != 0) {
        std::fprintf(stderr, "vexio-chaos: DeviceObject_Init failed\n");
        return 1;
    }
    api().PluginSetConfig("ConfigChangeNotify", R"({"drvConfig":[{"key":"query_waittime","value":"2000"}]})");
    if (!g_options.sdkLog.empty()) {
        TR_LOG_SET settings;
        std::memset(&settings, 0, sizeof settings);
        settings.dwSize = sizeof settings;
        std::snprintf(settings.szLogPath, sizeof settings.szLogPath, "%s", g_options.sdkLog.c_str());
        if (TR_LogOpen(&settings) != 1) std::fprintf(stderr, "vexio-chaos: cannot open the SDK log %s\n", g_options.sdkLog.c_str());
    }
    // The results of these logins are not tested: an object that could not log in is still shared,
    // and snapshots on it have to fail with a documented code.
    for (int i = 0; i < kShared; ++i) {
        g_shared[i].device = i + 1;
        g_shared[i].dev = api().CreateInstance();
        NewObject(g_shared[i].dev);
        const VexioDevLoginPara login = LoginRecord(Address(i + 1));
        api().OpenDevice(g_shared[i].dev, &login);
    }

    // Started while the list of logs is still empty, which is why the list is filled under its
    // lock further down.
    Watchdog watchdog;
    auto garbage = std::make_unique<GarbageDevice>();
    FaultThread faults(devsim, false);
    if (!faults.Partitions()) {
        std::printf("vexio-chaos: no network namespace of its own with nftables (VEXIO_CHAOS_NETNS=1): no partitions\n");
    }
    std::vector<std::unique_ptr<HostThread>> hosts;
    {
        std::lock_guard<std::mutex> lock(g_logsMutex);
        g_callLogs.push_back(&faults.Log());
        for (int t = 0; t < g_options.threads; ++t) {
            hosts.push_back(std::make_unique<HostThread>(t, false));
            g_callLogs.push_back(&hosts.back()->Log());
        }
    }
    // The watchdog stops looking before the threads' call logs go.
    struct Forget {
        // Locals are destroyed in reverse order. This one is declared after faults and hosts, so
        // the list is emptied before either of them goes, while the watchdog, declared earlier, is
        // still running.
        ~Forget() {
            std::lock_guard<std::mutex> lock(g_logsMutex);
            g_callLogs.clear();
        }
    } forget;
    const int64_t start = NowMs();
    std::thread faultThread([&] { faults.Run(); });
    std::vector<std::thread> hostThreads;
    // The reference leads into the hosts vector, which must not grow from here on.
    for (auto& host : hosts) hostThreads.emplace_back([&host] { host->Run(); });

    int64_t nextReport = start + 10000;
    while (NowMs() - start < g_options.seconds * 1000LL) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (NowMs() >= nextReport) {
            // Advanced by a fixed ten seconds and not from the current time, so the lines keep
            // their spacing when one of them is late.
            nextReport += 10000;
            std::printf("vexio-chaos: %3" PRId64 " s: %" PRIu64 " events, %" PRIu64 " stream callbacks, %" PRIu64
                        " faults, %d failures\n",
                        (NowMs() - start) / 1000, g_events.load(), g_packets.load(), faults.Faults(),
                        g_failureCount.load());
            std::fflush(stdout);
        }
    }
    // The end: the faults are undone first (devsim back, links open), then
    // every thread stops, closes and destroys what it has.
    g_stopFaults.store(true);
    // Run in the fault thread undoes everything before it returns, so after this join devsim is up
    // and the hosts can log out properly.
    faultThread.join();
    faults.CancelInjections();
    g_stopHosts.store(true);
    for (std::thread& t : hostThreads) t.join();
    // A search has no owner among the host threads, so it is ended here, once none of them can
    // start another. The call returns after the search worker has ended.
    api().StopSearchDev();
    // No lock is needed any more: the threads that captured from these objects, and the one that
    // reopened them, have been joined.
    for (SharedObject& shared : g_shared) {
        api().CloseDevice(shared.dev);
        api().DestroyInstance(shared.dev);
    }
    {
        std::lock_guard<std::mutex> lock(g_recordsMutex);
        for (auto& object : g_objects) object->alive.store(false);
    }
    garbage.reset();

    // Every login given back: the SDK holds none, devsim's devices hold none.
    TRSIM_LOGIN_STATS logins{};
    // Logouts and reconnects may still be finishing in the background, so up to 20 seconds are
    // allowed. The comparison is with the number held before the start, not with zero.
    const bool sdkClear = Within(20000, [&] {
        TRSIM_LoginStats(&logins);
        return logins.dwHeld == loginsBefore.dwHeld;
    });
    if (!sdkClear) {
        Fail("the SDK still holds %u login(s) (%u waiting to reconnect) after every object was closed and destroyed",
             logins.dwHeld, logins.dwReconnecting);
    }
    int sessions = -1;
    if (!Within(10000, [&] { return (sessions = TRSIM_SessionCount()) == 0; })) {
        Fail("vexio-devsim's devices still hold %d session(s) at the end (-1: devsim gave no count)", sessions);
        // What devsim said last (restarts, links it closed) helps to read it.
        std::lock_guard<std::mutex> lock(g_devsimMutex);
        const std::string& out = devsim.Output();
        // Shows about the last 3000 bytes, beginning after a line break. If no line break follows
        // that point, find gives npos, and adding 1 wraps it to 0, so the whole output is printed.
        const size_t from = out.size() > 3000 ? out.find('\n', out.size() - 3000) + 1 : 0;
        std::fprintf(stderr, "chaos: vexio-devsim's last output:\n%s\n", out.c_str() + from);
    }
    // Comes after the login checks, so that these show what the closed objects left behind and not
    // what the final clean-up removed.
    api().Fini();
    TRSIM_LoginStats(&logins);
    int descriptors = 0;
    int threads = 0;
    Within(5000, [&] {
        descriptors = OpenDescriptors();
        // Threads that are ending may still be listed for a moment, so the counts are repeated for
        // up to 5 seconds. The drain is part of the baseline and is not subtracted.
        threads = Threads() - 1;  // the watchdog still runs
        return descriptors <= descriptorsBefore && threads <= threadsBefore;
    });
    if (descriptors > descriptorsBefore) Fail("%d descriptor(s) left over", descriptors - descriptorsBefore);
    if (threads > threadsBefore) Fail("%d thread(s) left over", threads - threadsBefore);

    std::printf("vexio-chaos: %" PRId64 " s, %" PRIu64 " logins and %" PRIu64 " logouts by the SDK, %" PRIu64
                " events, %" PRIu64 " stream callbacks, %" PRIu64 " search results, %" PRIu64 " log lines (%" PRIu64
                " errors)\n",
                (NowMs() - start) / 1000, logins.qwLogins - loginsBefore.qwLogins,
                logins.qwLogouts - loginsBefore.qwLogouts, g_events.load(), g_packets.load(), g_searchResults.load(),
                g_logLines.load(), g_errorLines.load());
    std::printf("vexio-chaos: faults:");
    for (const auto& done : faults.Done()) std::printf(" %s %d,", done.first.c_str(), done.second);
    std::printf("\nvexio-chaos: calls (export: calls, failed, longest):\n");
    uint64_t total = 0;
    {
        std::lock_guard<std::mutex> lock(g_figuresMutex);
        for (const auto& f : g_figures) {
            std::printf("  %-24s %8" PRIu64 " %8" PRIu64 " %6" PRId64 " ms\n", f.first.c_str(), f.second.calls,
                        f.second.failed, f.second.longestMs);
            total += f.second.calls;
        }
    }
    std::printf("vexio-chaos: %" PRIu64 " calls in all\n", total);
    // The reader is stopped first. After that nothing else uses the devsim object, and it can be
    // ended and reaped without g_devsimMutex.
    drain.reset();
    devsim.Kill(SIGTERM);
    devsim.Reap();
    TRSIM_Connect(nullptr);
    if (g_failureCount.load() != 0) {
        // The host and fault threads have ended, so waiting for the locks is fine here and the
        // report comes out complete.
        WriteReport("checks failed", true);
        std::printf("vexio-chaos: FAILED with %d failure(s), seed %" PRIu64 "\n", g_failureCount.load(), g_options.seed);
        return 1;
    }
    std::printf("vexio-chaos: passed, seed %" PRIu64 "\n", g_options.seed);
    return 0;
}

}  // namespace
}  // namespace chaos

int main(int argc, char** argv) {
    int code = 0;
    if (!chaos::ParseOptions(argc, argv, &code)) return code;
    // Devsim is killed in the middle of traffic, so writes to closed connections are expected.
    // With the signal ignored they give an error to the writer instead of ending the process. It
    // is set before the module is loaded and any thread starts.
    signal(SIGPIPE, SIG_IGN);
    return chaos::Run();
}

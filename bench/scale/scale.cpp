// The scale program: a simulated site of many devices in one or more
// vexio-devsim processes, reached through the plugin over TCP. Logs a device
// object in to each device, subscribes all of them to events and starts a
// live stream per device at 25 frames per second (the log-in phase), runs
// the streams while alarms are pushed across the fleet at a steady rate (the
// run phase), then stops every stream (the stop phase). For each phase it
// prints the wall time, the CPU time of this process and of the devsims with
// "% of one core" over that phase, and what was lost; then the packets and
// alarms, the host CPU time a delivered packet, the slowest stop, the peak
// resident memory of this process and of the devsims, and the thread count.
//
// Where one process's descriptors cannot hold the fleet (a device needs two
// in devsim: its port and its logins' connection), the fleet is spread over
// several devsims by address range; the first passes control requests about
// the others' devices on to them (vexio-devsim --peer).
//
//   vexio_scale [--devices=N] [--seconds=S] [--alarms-per-second=R] [--devsims=N] [--no-streams]
//
// Exits 1 when anything was lost, failed or fell behind, 2 for bad usage.
// Not a test: `bash scripts/run.sh scale`.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devsim_launch.h"
#include "trsim.h"
#include "vexio/vexio_plugin.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUser = "scale";
constexpr const char* kPassword = "scale-Test-1";
constexpr uint16_t kPort = 39000;
// Devsim d listens for control requests on this port plus d, so 64 devsims take 39901 to 39964,
// clear of the devices' own port.
constexpr int kFirstControlPort = 39901;
constexpr int kFps = 25;
// StopStream and the log-in calls block their thread, so the work is shared out; onWorkers() gives
// each thread a fixed set of devices.
constexpr int kWorkers = 16;  // host threads logging in and stopping
// Descriptors a process needs besides those of the devices.
constexpr size_t kOtherDescriptors = 64;

// Devices at 127.0.1.1, 127.0.1.2, ... (250 per third octet).
std::string Address(int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); }

std::string Control(int devsim) { return "127.0.0.1:" + std::to_string(kFirstControlPort + devsim); }

// ---- the options, checked before anything happens ----
struct Options {
    // These defaults also appear in the text of Usage(), which has to be changed with them.
    int devices = 1000;
    int seconds = 60;
    int alarmsPerSecond = 10000;
    // Zero lies outside the 1 to 64 that the option table accepts, so main() can tell a count the
    // user gave from one it must work out.
    int devsims = 0;  // 0: as many as the descriptor limit asks for
    bool streams = true;
};

// One row of the table ParseOptions() walks. The name includes the equals sign, so the value
// begins right after strlen(name) characters, and the member pointer says which field of Options
// receives it.
struct IntOption {
    const char* name;  // "--devices="
    int Options::*field;
    int min;
    int max;
};
// The limit of 62500 devices is 250 times 250: the last one, i = 62499, gets 1 + 249 = 250 in both
// the third and the fourth octet, so no octet leaves its range.
constexpr IntOption kIntOptions[] = {
    {"--devices=", &Options::devices, 1, 62500},
    {"--seconds=", &Options::seconds, 1, 3600},
    {"--alarms-per-second=", &Options::alarmsPerSecond, 0, 1000000},
    {"--devsims=", &Options::devsims, 1, 64},
};

// Hands the exit code back so that main() can print the usage and return in one statement.
int Usage(FILE* out, int code) {
    std::fprintf(out,
                 "usage: vexio_scale [--devices=N] [--seconds=S] [--alarms-per-second=R] [--devsims=N] "
                 "[--no-streams]\n"
                 "  N devices (1..62500, default 1000) in vexio-devsim processes (default: as few as\n"
                 "  the descriptor limit allows), a live stream each at 25 frames/s unless --no-streams,\n"
                 "  R alarms a second across them (default 10000) for S seconds (default 60).\n");
    return code;
}

// Stops at the first bad argument, after naming it on stderr, and leaves the fields set so far as
// they are; the caller must not use them after false. When an option is given twice, the later
// value wins.
bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-streams") {
            options->streams = false;
            continue;
        }
        bool known = false;
        for (const IntOption& o : kIntOptions) {
            const size_t length = std::strlen(o.name);
            // An argument shorter than the name compares unequal too, so no length check is
            // needed. For "--devices=20" the name is 10 characters long and the value is "20".
            if (arg.compare(0, length, o.name) != 0) continue;
            known = true;
            const std::string value = arg.substr(length);
            char* end = nullptr;
            // An empty value and trailing text such as "20x" are refused by the checks below. A
            // number too large for long comes back as LONG_MAX, which is above the row's maximum,
            // so overflow is refused as well.
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < o.min || n > o.max) {
                std::fprintf(stderr, "vexio_scale: %s wants a whole number from %d to %d, not '%s'\n", o.name, o.min,
                             o.max, value.c_str());
                return false;
            }
            // The range check has already shown that the value fits an int.
            options->*(o.field) = static_cast<int>(n);
        }
        if (!known) {
            std::fprintf(stderr, "vexio_scale: unknown argument '%s'\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// ---- what the host counts ----
struct StreamCounter {
    // The totals are atomic because sample() in main() reads them while the delivering threads
    // still add to them.
    std::atomic<uint64_t> delivered{0};
    std::atomic<uint64_t> lost{0};
    std::atomic<uint64_t> bytes{0};
    // The sequence number expected next; it means nothing until the first packet has cleared the
    // flag below.
    uint64_t next = 0;  // only the stream's own delivering thread
    bool first = true;
};

std::atomic<uint64_t> g_h264Packets{0};

// Whether a stream data packet carries H.264 (an Annex B start code after
// our header) rather than filler.
bool CarriesH264(const VexioStreamData* d) {
    // The extra 4 bytes keep p[0] to p[3] inside the packet.
    if (d->dwLength < sizeof(TRSIM_PACKET_HEADER) + 4) return false;
    const uint8_t* p = static_cast<const uint8_t*>(d->pData) + sizeof(TRSIM_PACKET_HEADER);
    // Both start code lengths count: 00 00 01 and 00 00 00 01.
    return p[0] == 0 && p[1] == 0 && (p[2] == 1 || (p[2] == 0 && p[3] == 1));
}

// The host callback of every stream; user is that stream's own StreamCounter. It finds losses from
// the sequence numbers in the packet headers: if 5 is expected and 8 arrives, 5, 6 and 7 are added
// to lost and 9 is expected next.
void CountingStream(void*, uint32_t type, void* descriptor, void* user) {
    if (type != VEXIO_DATA_STREAM) return;
    auto* c = static_cast<StreamCounter*>(user);
    const auto* d = static_cast<const VexioStreamData*>(descriptor);
    // Without a whole header there is no sequence number to read, so such a packet is left out of
    // the counts.
    if (d->pData == nullptr || d->dwLength < sizeof(TRSIM_PACKET_HEADER)) return;
    TRSIM_PACKET_HEADER h;
    // Copied out rather than read through a cast pointer, because the buffer need not be aligned
    // for the header's 64-bit field.
    std::memcpy(&h, d->pData, sizeof h);
    if (!c->first && h.qwSequence > c->next) c->lost.fetch_add(h.qwSequence - c->next, std::memory_order_relaxed);
    // The first packet only sets the starting point, so a stream that does not begin at sequence
    // number 0 shows no false loss.
    c->first = false;
    c->next = h.qwSequence + 1;
    c->delivered.fetch_add(1, std::memory_order_relaxed);
    // The length includes the packet header, and so does the average packet size printed at the
    // end.
    c->bytes.fetch_add(d->dwLength, std::memory_order_relaxed);
    if (CarriesH264(d)) g_h264Packets.fetch_add(1, std::memory_order_relaxed);
}

// One total for all devices: the subscriptions pass no user pointer, so events are not told apart
// by device.
std::atomic<uint64_t> g_alarmEvents{0};

void CountingEvents(VexioDevice, uint32_t code, int32_t, void*, void*, void*) {
    // Online and offline reports are no alarms.
    if (code != 0x20223 && code != 0x20224) g_alarmEvents.fetch_add(1, std::memory_order_relaxed);
}

// ---- processes ----
int ThreadCount() {
    // The kernel reports the count on a line such as "Threads:", a tab and the number; atoi skips
    // the tab after the 8 characters of the label. If the line is not found the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    }
    return 0;
}

// Context switches of this process, every thread.
uint64_t HostSwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Voluntary switches (a thread waits) and involuntary ones (the scheduler takes the CPU away)
    // are added together.
    return static_cast<uint64_t>(usage.ru_nvcsw + usage.ru_nivcsw);
}

// User plus system time of the whole process, including threads that have already ended, so the
// work of joined worker threads still shows in the next sample. The devsims are separate processes
// and are not in it.
double HostCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system CPU seconds of a process, from /proc/PID/stat.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The search runs from the end because the name may hold closing parentheses of its own. For a
    // process that is gone the text is empty, nothing is found and its CPU time counts as 0.
    const size_t close = text.rfind(')');  // the command name may hold blanks
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Skipping the parenthesis and the blank after it lands on the state letter, which is field 3
    // in the numbering of proc(5); that is why the count starts at 3 and utime and stime are 14
    // and 15.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) {
            stime = std::strtoull(field.c_str(), nullptr, 10);
            break;
        }
    }
    // The fields are in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory of a process in KiB (VmHWM).
long PeakRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The label is 6 characters long; atol skips the blanks after it and stops before the
        // unit.
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// What the clocks and counters say at a phase boundary.
struct Sample {
    // All values are running totals since some earlier point, so only the difference of two
    // samples says anything about a phase.
    Clock::time_point wall;
    double host = 0;
    double devsims = 0;
    uint64_t switches = 0;
    uint64_t delivered = 0;
    uint64_t gaps = 0;
};

// One row of the printed table. The end sample is filled in when the phase is over, and the text
// about losses is completed only after the last phase, once the packet and event totals are known.
struct Phase {
    const char* name;
    Sample begin;
    Sample end;
    std::string lost;
};

// Whether devsim's output holds the text (within the bound).
bool WaitForLine(const std::string& logPath, const char* text, pid_t pid, std::chrono::seconds bound) {
    // The log is read again from its beginning every 50 ms until the text shows up. If the process
    // exits first there is no point in waiting out the bound: waitpid with WNOHANG returns 0 while
    // it runs and its pid once it has ended.
    const auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        std::ifstream log(logPath);
        const std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (all.find(text) != std::string::npos) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

// The order here matters: devsims up, plugin started, three measured phases, figures that need
// live processes, then the teardown from the streams down to the devsims. The address strings and
// stream counters are handed out by pointer and therefore live here until the end.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) return Usage(stderr, 2);
    // Must be noted before the count is worked out below, which overwrites the 0.
    const bool devsimsGiven = options.devsims != 0;

    // Descriptors: one a login's connection here; two a device in a devsim.
    const size_t limit = devsim_launch::RaiseDescriptorLimit();
    const size_t devices = static_cast<size_t>(options.devices);
    if (limit < devices + kOtherDescriptors) {
        std::fprintf(stderr,
                     "vexio_scale: %zu devices need about %zu open descriptors in this process (one for each "
                     "login's connection), but it may have %zu: raise the limit (ulimit -n)\n",
                     devices, devices + kOtherDescriptors, limit);
        return 1;
    }
    // Example with a limit of 1024 and 900 devices: (1024 - 64) / 2 = 480 devices fit one devsim,
    // and (900 + 479) / 480 rounds up to 2 devsims. The comparison keeps the unsigned subtraction
    // from wrapping round.
    const size_t perDevsim = limit > kOtherDescriptors ? (limit - kOtherDescriptors) / 2 : 0;
    // With a limit of 65 the share comes out as 0; the max keeps it from being used as a divisor.
    const size_t needed = (devices + perDevsim - 1) / std::max<size_t>(1, perDevsim);
    if (!devsimsGiven) options.devsims = static_cast<int>(std::max<size_t>(1, needed));
    // Only a count given on the command line can be too small here, since a computed one is never
    // below what is needed.
    if (static_cast<size_t>(options.devsims) < needed) {
        std::fprintf(stderr,
                     "vexio_scale: %zu devices in %d vexio-devsim process(es) are too many for one process's %zu "
                     "descriptors (two a device: %zu devices at most): use --devsims=%zu or more\n",
                     devices, options.devsims, limit, perDevsim, needed);
        return 2;
    }
    // A devsim without devices would be pointless, so 3 devices with --devsims=5 run in 3
    // processes.
    const int devsimCount = std::min(options.devsims, options.devices);

    // The fleet by address range, one document and one log per devsim.
    const std::string stem = "/tmp/vexio-scale-" + std::to_string(getpid());
    std::vector<std::string> fleetPaths;
    std::vector<std::string> logPaths;
    for (int d = 0; d < devsimCount; ++d) {
        // Even, gapless ranges: each one ends where the next begins. With 1000 devices in 3
        // devsims they are 0 to 332, 333 to 665 and 666 to 999. The sizes differ by at most one,
        // so no devsim gets more than the share computed above.
        const int first = static_cast<int>(static_cast<int64_t>(options.devices) * d / devsimCount);
        const int last = static_cast<int>(static_cast<int64_t>(options.devices) * (d + 1) / devsimCount);
        fleetPaths.push_back(stem + "-fleet" + std::to_string(d) + ".json");
        logPaths.push_back(stem + "-devsim" + std::to_string(d) + ".log");
        std::ofstream fleet(fleetPaths.back());
        fleet << R"({"devices": [)";
        for (int i = first; i < last; ++i) {
            fleet << (i > first ? "," : "") << R"({"address": ")" << Address(i)
                  << R"(", "port": 39000, "channels": 1, "fps": 25, "bitrateKbps": 256, "serial": "SCALE-)" << i
                  << R"(", "users": [{"name": "scale", "password": "scale-Test-1"}]})";
        }
        fleet << "]}";
        // A failed open leaves the stream in its failed state through all the writes, so this one
        // check covers it as well.
        if (!fleet) {
            std::fprintf(stderr, "vexio_scale: cannot write %s\n", fleetPaths.back().c_str());
            return 1;
        }
    }
    // The fleet documents always go. The logs go only when asked, so that after a failure the
    // devsims' output can still be read.
    auto removeFiles = [&](bool logsToo) {
        for (const std::string& path : fleetPaths) std::remove(path.c_str());
        if (logsToo) {
            for (const std::string& path : logPaths) std::remove(path.c_str());
        }
    };

    // The others first, then the one the plugin reaches, with them as its peers.
    std::vector<std::unique_ptr<devsim_launch::Process>> devsims(static_cast<size_t>(devsimCount));
    // Counts down so that devsim 0 starts last, when the control addresses passed to it as peers
    // already answer. The index is signed because the loop ends at -1.
    for (int d = devsimCount - 1; d >= 0; --d) {
        std::vector<std::string> args = {"--fleet", fleetPaths[static_cast<size_t>(d)], "--control", Control(d)};
        if (d == 0) {
            for (int p = 1; p < devsimCount; ++p) {
                args.push_back("--peer");
                args.push_back(Control(p));
            }
        }
        devsims[static_cast<size_t>(d)] = std::make_unique<devsim_launch::Process>();
        std::string error;
        if (devsims[static_cast<size_t>(d)]->Start(VEXIO_DEVSIM_PATH, args, Control(d), logPaths[static_cast<size_t>(d)],
                                                   120000, &error) != devsim_launch::Started::kReady) {
            std::fprintf(stderr, "vexio_scale: vexio-devsim on %s did not come up:\n%s", Control(d).c_str(),
                         error.c_str());
            devsims.clear();
            removeFiles(false);
            return 1;
        }
    }
    // The streams' pictures are encoded (each devsim does it at start-up)
    // before anything is measured.
    bool pictures = true;
    for (size_t d = 0; d < devsims.size(); ++d) {
        // The wait stands left of the && so that every devsim is waited for even after one has
        // failed. A missing line is not fatal; it only changes what the report says about the
        // pictures.
        pictures = WaitForLine(logPaths[d], "pictures ready", devsims[d]->Pid(), std::chrono::seconds(60)) && pictures;
    }
    // The devsims are read one after another through /proc, so they must still be running when a
    // sample is taken.
    auto devsimCpu = [&] {
        double cpu = 0;
        for (const auto& p : devsims) cpu += ProcessCpuSeconds(p->Pid());
        return cpu;
    };

    // The plugin is pointed at devsim 0 before it is initialised. One control address is enough
    // because devsim 0 knows the others as peers.
    if (TRSIM_Connect(Control(0).c_str()) != 0 || DeviceObject_Init(nullptr) != 0) {
        std::fprintf(stderr, "vexio_scale: the plugin did not start against devsim\n");
        devsims.clear();
        removeFiles(false);
        return 1;
    }
    // Taken after the plugin has started, so threads it starts while initialising belong to this
    // baseline and not to the growth under load.
    const int threadsAtStart = ThreadCount();

    std::vector<std::string> addresses;
    // Filled completely before any c_str() pointer is taken from it and not changed afterwards, so
    // the pointers in the stream requests stay valid.
    for (int i = 0; i < options.devices; ++i) addresses.push_back(Address(i));
    // Sized once and for all: the counters hold atomics and cannot be moved, and each stream keeps
    // a pointer to its own element.
    std::vector<StreamCounter> counters(devices);
    // Taken while streams may be delivering, so the packet totals are a close snapshot and not an
    // exact cut. Relaxed loads are enough because the counts guard no other data.
    auto sample = [&] {
        Sample s;
        s.wall = Clock::now();
        s.host = HostCpuSeconds();
        s.switches = HostSwitches();
        s.devsims = devsimCpu();
        for (const StreamCounter& c : counters) {
            s.delivered += c.delivered.load(std::memory_order_relaxed);
            s.gaps += c.lost.load(std::memory_order_relaxed);
        }
        return s;
    };
    // Work for the host threads: each takes every kWorkers-th device.
    auto onWorkers = [&](const std::function<void(int)>& work) {
        // Worker 3 of 16 handles devices 3, 19, 35 and so on. No index goes to two threads, so the
        // work may write its own vector elements without a lock. All threads are joined before the
        // return, which keeps the captured references valid; t alone is captured by value because
        // the loop changes it.
        std::vector<std::thread> workers;
        for (int t = 0; t < kWorkers; ++t) {
            workers.emplace_back([&, t] {
                for (int i = t; i < options.devices; i += kWorkers) work(i);
            });
        }
        for (std::thread& w : workers) w.join();
    };

    // ---- log-in: log in and subscribe every device object, start the streams ----
    std::vector<VexioDevice> objects(devices, nullptr);
    // Each device has two plugin objects: one logs in and receives the events, the other plays the
    // stream. An entry stays null with --no-streams, and the stop and teardown code relies on
    // that.
    std::vector<VexioDevice> streams(devices, nullptr);
    std::atomic<int> loginFailures{0};
    std::atomic<int> streamFailures{0};
    // Time spent in each step of the log-in phase, all threads together (us).
    std::atomic<uint64_t> openUs{0};
    std::atomic<uint64_t> subscribeUs{0};
    std::atomic<uint64_t> startUs{0};
    auto since = [](Clock::time_point begin) {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count());
    };
    std::vector<Phase> phases;
    // The begin sample is taken as the entry is built; the empty end sample is a placeholder until
    // the phase is over.
    phases.push_back(Phase{"log-in", sample(), Sample(), ""});
    onWorkers([&](int i) {
        VexioDevice dev = DeviceObject_CreateInstance();
        objects[static_cast<size_t>(i)] = dev;
        VexioDevLoginPara login;
        // Cleared first so that fields not set below are zero; snprintf then cuts an overlong text
        // and still terminates it.
        std::memset(&login, 0, sizeof login);
        std::snprintf(login.szDevIp, sizeof login.szDevIp, "%s", addresses[static_cast<size_t>(i)].c_str());
        login.nPort = kPort;
        std::snprintf(login.szUserName, sizeof login.szUserName, "%s", kUser);
        std::snprintf(login.szPassword, sizeof login.szPassword, "%s", kPassword);
        auto begin = Clock::now();
        const bool opened = DeviceObject_OpenDevice(dev, &login) == 0;
        openUs += since(begin);
        begin = Clock::now();
        // A device that did not open is not subscribed, and the short circuit counts it as one
        // failure and not two.
        if (!opened || DeviceObject_SetEventCallBack(dev, &CountingEvents, nullptr) != 0) ++loginFailures;
        subscribeUs += since(begin);
        if (!options.streams) return;
        // The stream is tried even if the log-in above failed: the request carries its own address
        // and credentials and uses a separate object.
        VexioDevice stream = DeviceObject_CreateInstance();
        streams[static_cast<size_t>(i)] = stream;
        VexioStreamRequest request;
        std::memset(&request, 0, sizeof request);
        request.pszDevAddr = addresses[static_cast<size_t>(i)].c_str();
        request.wDevPort = kPort;
        request.nChannel = 1;
        request.pszUserName = kUser;
        request.pszPassword = kPassword;
        request.pszUrl = "";
        begin = Clock::now();
        // An object whose start failed stays in the list, so the stop phase and the teardown
        // handle it like the others.
        if (DeviceObject_StartStream(stream, &request, &CountingStream, &counters[static_cast<size_t>(i)]) != 0) {
            ++streamFailures;
        }
        startUs += since(begin);
    });
    phases.back().end = sample();
    phases.back().lost = std::to_string(loginFailures.load()) + " log-in(s) and " +
                         std::to_string(streamFailures.load()) + " stream start(s) failed";

    // ---- run: the streams, and alarms across the fleet at the asked rate,
    // device after device: every 10 ms the alarms then due go out as one
    // batch (one control request answered by devsim) ----
    constexpr auto kStep = std::chrono::milliseconds(10);
    std::atomic<uint64_t> alarmsPushed{0};
    std::atomic<uint64_t> alarmsReached{0};
    std::atomic<int> batchFailures{0};
    // A plain double is enough: the pusher thread writes it and main reads it only after the join.
    double pushSeconds = 0;  // until the last batch was answered
    phases.push_back(Phase{"run", sample(), Sample(), ""});
    // The pusher's schedule and the loop that waits below share this starting point, which is also
    // the begin of the measured phase.
    const auto runBegin = phases.back().begin.wall;
    const auto runEnd = runBegin + std::chrono::seconds(options.seconds);
    std::thread pusher([&] {
        std::vector<TRSIM_ALARM> batch;
        size_t next = 0;
        uint64_t pushed = 0;
        // Whole steps of 10 ms: 60 s make 6000.
        const auto steps = std::chrono::seconds(options.seconds) / kStep;
        for (int64_t step = 1; step <= steps && options.alarmsPerSecond > 0; ++step) {
            // Sleeping until a fixed time, not for a fixed span, keeps delays from adding up. When
            // the pusher is late, the steps already due follow without a pause.
            std::this_thread::sleep_until(runBegin + step * kStep);
            // The total due since the start, not the share of one step, so rounding does not
            // drift: at 250 alarms a second the totals are 2, 5, 7 and 10 after four steps.
            const uint64_t due = static_cast<uint64_t>(options.alarmsPerSecond) * static_cast<uint64_t>(step) *
                                 static_cast<uint64_t>(kStep.count()) / 1000;
            while (pushed < due) {
                // One push takes a bounded number of alarms, so a step with more due sends several
                // batches.
                const size_t count = static_cast<size_t>(std::min<uint64_t>(due - pushed, TRSIM_MAX_PUSHED_ALARMS));
                // Resets the reused elements too, so nothing from the previous batch is left in
                // them.
                batch.assign(count, TRSIM_ALARM{});
                for (TRSIM_ALARM& alarm : batch) {
                    std::snprintf(alarm.szAddress, sizeof alarm.szAddress, "%s", addresses[next].c_str());
                    alarm.wPort = kPort;
                    alarm.dwCommand = 0x2102;  // motion, on the first channel
                    alarm.wLength = 1;
                    alarm.byBuffer[0] = 1;
                    // Carries on from batch to batch, so the alarms go round the fleet evenly:
                    // 10000 a second over 1000 devices are 10 a second for each.
                    next = (next + 1) % addresses.size();
                }
                const int reached = TRSIM_PushAlarms(batch.data(), static_cast<int>(count));
                // A negative result means the batch was refused. It is not sent again but still
                // counts as pushed, so the number reached falls short and the exit code becomes 1.
                if (reached < 0) {
                    ++batchFailures;
                } else {
                    alarmsReached += static_cast<uint64_t>(reached);
                }
                pushed += count;
                alarmsPushed += count;
            }
        }
        pushSeconds = std::chrono::duration<double>(Clock::now() - runBegin).count();
    });
    int peakThreads = ThreadCount();
    while (Clock::now() < runEnd) {
        // Looked up every 100 ms, so a shorter peak in between can go unseen.
        peakThreads = std::max(peakThreads, ThreadCount());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Joined before the end sample, so if the pusher falls behind, its remaining work still
    // belongs to this phase and makes it longer than the time asked for.
    pusher.join();
    phases.back().end = sample();

    // ---- stop: every stream, from the host threads ----
    std::vector<double> stopSeconds(devices, 0);
    phases.push_back(Phase{"stop", sample(), Sample(), ""});
    onWorkers([&](int i) {
        VexioDevice stream = streams[static_cast<size_t>(i)];
        if (stream == nullptr) return;
        const auto begin = Clock::now();
        DeviceObject_StopStream(stream);
        // Each stream writes only its own slot; the slowest and the average are worked out from
        // them later.
        stopSeconds[static_cast<size_t>(i)] = std::chrono::duration<double>(Clock::now() - begin).count();
    });
    phases.back().end = sample();
    // Comes before the event count is read, so that alarms still on their way are not taken for
    // lost ones.
    TRSIM_WaitIdle(30000);

    // References into the vector, valid because no further phase is added after this point.
    const Sample& runStart = phases[1].begin;
    const Sample& runStop = phases[1].end;
    const uint64_t events = g_alarmEvents.load();
    // The comparison keeps the unsigned difference from wrapping: 600000 logins reached and 599990
    // events give 10 lost, while more events than logins give 0.
    const uint64_t eventsLost = alarmsReached.load() > events ? alarmsReached.load() - events : 0;
    phases[0].lost += ", " + std::to_string(phases[0].end.gaps - phases[0].begin.gaps) + " packet(s)";
    phases[1].lost = std::to_string(runStop.gaps - runStart.gaps) + " packet(s), " + std::to_string(eventsLost) +
                     " event(s)";
    phases[2].lost = std::to_string(phases[2].end.gaps - phases[2].begin.gaps) + " packet(s)";

    // The SDK's own count of what it handed over, against the host's.
    unsigned long long handed = 0;
    for (const std::string& address : addresses) {
        unsigned long long packets = 0;
        unsigned long long bytes = 0;
        // Channel 1 is the only one each device in the fleet documents has.
        TRSIM_StreamStats(address.c_str(), kPort, 1, &packets, &bytes);
        handed += packets;
    }
    uint64_t delivered = 0;
    uint64_t gaps = 0;
    uint64_t bytes = 0;
    for (const StreamCounter& c : counters) {
        delivered += c.delivered.load();
        gaps += c.lost.load();
        bytes += c.bytes.load();
    }
    // Gaps show only between two packets that arrived. Packets missing after a stream's last
    // delivered one appear only in the comparison with the SDK's count.
    const uint64_t packetsLost = gaps + (handed > delivered ? handed - delivered : 0);
    const int liveStreams = options.streams ? options.devices - streamFailures.load() : 0;
    const double runSeconds = std::chrono::duration<double>(runStop.wall - runStart.wall).count();
    // For example 1000 streams at 25 frames a second for 60 s make 1500000 packets. The measured
    // length of the phase is used, not the one asked for.
    const double expected = static_cast<double>(liveStreams) * kFps * runSeconds;
    const uint64_t runDelivered = runStop.delivered - runStart.delivered;
    std::vector<long> devsimPeakKb;
    // Read before the devsims are stopped, because /proc no longer offers the figure afterwards.
    for (const auto& p : devsims) devsimPeakKb.push_back(PeakRssKb(p->Pid()));
    const long hostPeakKb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux gives this in KiB, the same unit as VmHWM for the devsims.
        return usage.ru_maxrss;
    }();

    // The teardown goes from the users down to what they use: stream objects, logged-in objects,
    // the plugin, the SDK's connection and last the devsims at its other end.
    for (VexioDevice dev : streams) {
        if (dev != nullptr) DeviceObject_DestroyInstance(dev);
    }
    for (VexioDevice dev : objects) {
        DeviceObject_CloseDevice(dev);
        DeviceObject_DestroyInstance(dev);
    }
    DeviceObject_Fini();
    TRSIM_Connect(nullptr);
    bool devsimsClean = true;
    // Stop() stands left of the && so that each devsim is stopped even after another has failed to
    // end with 0.
    for (auto& p : devsims) devsimsClean = p->Stop(SIGTERM) == 0 && devsimsClean;

    // ---- the figures ----
    std::printf("scale: %d devices in %d vexio-devsim process(es)%s, %d live streams at %d frames/s, %d alarms/s "
                "asked, for %.1f s\n",
                options.devices, devsimCount, devsimsGiven ? "" : " (as the descriptor limit asks)", liveStreams, kFps,
                options.alarmsPerSecond, runSeconds);
    std::printf("  phase     wall      CPU this process        CPU the devsims         lost\n");
    for (const Phase& p : phases) {
        // Percentages relate to one core, so a process with several busy threads can exceed 100:
        // 90 s of CPU time in a phase of 60 s are 150%.
        const double wall = std::chrono::duration<double>(p.end.wall - p.begin.wall).count();
        const double host = p.end.host - p.begin.host;
        const double sims = p.end.devsims - p.begin.devsims;
        std::printf("  %-7s %7.2f s  %7.2f s (%6.1f%% of one core)  %7.2f s (%6.1f%% of one core)  %s\n", p.name, wall,
                    host, wall > 0 ? 100.0 * host / wall : 0.0, sims, wall > 0 ? 100.0 * sims / wall : 0.0,
                    p.lost.c_str());
    }
    // The three sums come from all worker threads together, so these are times per device; the
    // phase is shorter than their total because the threads overlap.
    std::printf("  log-in    %.2f ms to open, %.2f ms to subscribe, %.2f ms to start the stream, on average a device "
                "(%d threads)\n",
                openUs.load() / 1e3 / options.devices, subscribeUs.load() / 1e3 / options.devices,
                options.streams ? startUs.load() / 1e3 / options.devices : 0.0, kWorkers);
    std::printf("  packets   delivered %llu (handed over by the SDK %llu), lost %llu; in the run %llu of about %.0f "
                "due (%.1f%%)\n",
                static_cast<unsigned long long>(delivered), handed, static_cast<unsigned long long>(packetsLost),
                static_cast<unsigned long long>(runDelivered), expected,
                expected > 0 ? 100.0 * static_cast<double>(runDelivered) / expected : 0.0);
    const double runHost = runStop.host - runStart.host;
    std::printf("  host CPU  %.2f us a delivered packet in the run (alarms included), %.3f context switches a packet\n",
                runDelivered > 0 ? 1e6 * runHost / static_cast<double>(runDelivered) : 0.0,
                runDelivered > 0 ? static_cast<double>(runStop.switches - runStart.switches) /
                                       static_cast<double>(runDelivered)
                                 : 0.0);
    if (delivered > 0) {
        std::printf("  stream    %.0f bytes a packet on average (a one-second loop of %d of them is shared by "
                    "every stream of a devsim)\n",
                    static_cast<double>(bytes) / static_cast<double>(delivered), kFps);
    }
    const uint64_t h264 = g_h264Packets.load();
    std::printf("  stream    data %s (%llu of %llu packets H.264; %s)\n",
                h264 == delivered && delivered > 0 ? "H.264" : h264 == 0 ? "filler" : "H.264 and filler",
                static_cast<unsigned long long>(h264), static_cast<unsigned long long>(delivered),
                pictures ? "the devsims encoded the pictures before the run" : "a devsim reported no pictures ready");
    // Measured up to the answer to the last batch: 600000 alarms in 62 s are about 9677 a second,
    // which misses the 99% of 10000 demanded below.
    const double alarmRate = pushSeconds > 0 ? static_cast<double>(alarmsPushed.load()) / pushSeconds : 0.0;
    std::printf("  alarms    pushed %llu in %.1f s: %.0f/s (asked %d/s, %d batch(es) refused), reaching %llu logins; "
                "events delivered %llu, lost %llu\n",
                static_cast<unsigned long long>(alarmsPushed.load()), pushSeconds, alarmRate, options.alarmsPerSecond,
                batchFailures.load(), static_cast<unsigned long long>(alarmsReached.load()),
                static_cast<unsigned long long>(events), static_cast<unsigned long long>(eventsLost));
    if (liveStreams > 0) {
        double slowest = 0;
        double total = 0;
        for (double s : stopSeconds) {
            slowest = std::max(slowest, s);
            total += s;
        }
        std::printf("  stop      every stream in %.2f s (%d threads): DeviceObject_StopStream took %.2f ms at most, "
                    "%.2f ms on average\n",
                    std::chrono::duration<double>(phases[2].end.wall - phases[2].begin.wall).count(), kWorkers,
                    1e3 * slowest, 1e3 * total / liveStreams);
    }
    long devsimKb = 0;
    for (long kb : devsimPeakKb) devsimKb += kb;
    std::printf("  memory    peak resident: this process %.1f MiB; the devsims %.1f MiB together (%.1f KiB a device)\n",
                static_cast<double>(hostPeakKb) / 1024.0, static_cast<double>(devsimKb) / 1024.0,
                static_cast<double>(devsimKb) / options.devices);
    std::printf("  threads   this process: %d at start, %d at the peak (one of them pushes the alarms)\n",
                threadsAtStart, peakThreads);
    std::printf("  vexio-devsim %s\n", devsimsClean ? "stopped cleanly" : "did not stop cleanly");

    int rc = 0;
    if (loginFailures.load() != 0 || streamFailures.load() != 0 || packetsLost != 0 || eventsLost != 0) rc = 1;
    // Each device has exactly one subscribed login, so anything below one login reached per alarm
    // is a failure.
    if (alarmsReached.load() < alarmsPushed.load() || batchFailures.load() != 0) rc = 1;  // every device listens
    // The pushing or the streams fell behind the asked rate.
    if (options.alarmsPerSecond > 0 && alarmRate < 0.99 * options.alarmsPerSecond) rc = 1;
    // One percent is left for streams starting and sampling at the edges of the phase: of 1500000
    // packets due, at least 1485000 must arrive.
    if (expected > 0 && static_cast<double>(runDelivered) < 0.99 * expected) rc = 1;
    if (!devsimsClean) rc = 1;
    removeFiles(rc == 0);
    if (rc != 0) {
        for (const std::string& path : logPaths) std::printf("  devsim's output: %s\n", path.c_str());
    }
    return rc;
}

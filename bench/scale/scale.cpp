// The scale program: a thousand devices in one vexio-devsim, reached through
// the plugin over TCP. Logs a device object in to each device, subscribes
// all of them to events, runs a live stream per device at 25 frames per
// second and pushes alarms across the fleet at a steady rate, then prints
// what was produced, delivered and lost, the time to log everything in, the
// CPU time, the peak resident memory and the peak thread count.
//
//   vexio_scale [--devices=N] [--seconds=S] [--alarms-per-second=R] [--no-streams]
//
// Exits 1 when anything was lost or failed. Not a test: `bash scripts/run.sh scale`.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "trsim.h"
#include "vexio/vexio_plugin.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUser = "scale";
constexpr const char* kPassword = "scale-Test-1";
constexpr const char* kControl = "127.0.0.1:39901";
constexpr uint16_t kPort = 39000;

// Devices at 127.0.1.1, 127.0.1.2, ... (250 per third octet).
std::string Address(int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); }

struct StreamCounter {
    std::atomic<uint64_t> delivered{0};
    std::atomic<uint64_t> lost{0};
    uint64_t next = 0;  // only the stream's own delivering thread
    bool first = true;
};

std::atomic<uint64_t> g_h264Packets{0};

// Whether a stream data packet carries H.264 (an Annex B start code after
// our header) rather than filler.
bool CarriesH264(const VexioStreamData* d) {
    if (d->dwLength < sizeof(TRSIM_PACKET_HEADER) + 4) return false;
    const uint8_t* p = static_cast<const uint8_t*>(d->pData) + sizeof(TRSIM_PACKET_HEADER);
    return p[0] == 0 && p[1] == 0 && (p[2] == 1 || (p[2] == 0 && p[3] == 1));
}

void CountingStream(void*, uint32_t type, void* descriptor, void* user) {
    if (type != VEXIO_DATA_STREAM) return;
    auto* c = static_cast<StreamCounter*>(user);
    const auto* d = static_cast<const VexioStreamData*>(descriptor);
    if (d->pData == nullptr || d->dwLength < sizeof(TRSIM_PACKET_HEADER)) return;
    TRSIM_PACKET_HEADER h;
    std::memcpy(&h, d->pData, sizeof h);
    if (!c->first && h.qwSequence > c->next) c->lost.fetch_add(h.qwSequence - c->next, std::memory_order_relaxed);
    c->first = false;
    c->next = h.qwSequence + 1;
    c->delivered.fetch_add(1, std::memory_order_relaxed);
    if (CarriesH264(d)) g_h264Packets.fetch_add(1, std::memory_order_relaxed);
}

std::atomic<uint64_t> g_alarmEvents{0};

void CountingEvents(VexioDevice, uint32_t code, int32_t, void*, void*, void*) {
    // Online and offline reports are no alarms.
    if (code != 0x20223 && code != 0x20224) g_alarmEvents.fetch_add(1, std::memory_order_relaxed);
}

int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    }
    return 0;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Whether devsim's output holds the text (within the bound).
bool WaitForLine(const std::string& logPath, const char* text, pid_t pid, std::chrono::seconds bound) {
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

// devsim with the fleet, its output in a file beside the fleet.
pid_t StartDevsim(const std::string& fleetPath, const std::string& logPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* log = std::freopen(logPath.c_str(), "w", stdout);
        if (log == nullptr) _exit(127);
        dup2(1, 2);
        execl(VEXIO_DEVSIM_PATH, VEXIO_DEVSIM_PATH, "--fleet", fleetPath.c_str(), "--control", kControl,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        std::ifstream log(logPath);
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (text.find("ready") != std::string::npos) return pid;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int devices = 1000;
    int seconds = 60;
    int alarmsPerSecond = 10000;
    bool withStreams = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--devices=", 0) == 0) {
            devices = std::atoi(arg.c_str() + 10);
        } else if (arg.rfind("--seconds=", 0) == 0) {
            seconds = std::atoi(arg.c_str() + 10);
        } else if (arg == "--no-streams") {
            withStreams = false;
        } else if (arg.rfind("--alarms-per-second=", 0) == 0) {
            alarmsPerSecond = std::atoi(arg.c_str() + 20);
        } else {
            std::fprintf(stderr, "usage: vexio_scale [--devices=N] [--seconds=S] [--alarms-per-second=R] [--no-streams]\n");
            return 2;
        }
    }
    if (devices < 1 || devices > 62500 || seconds < 1 || alarmsPerSecond < 0) {
        std::fprintf(stderr, "vexio_scale: arguments out of range\n");
        return 2;
    }
    RaiseDescriptorLimit();

    const std::string fleetPath = "/tmp/vexio-scale-" + std::to_string(getpid()) + ".json";
    const std::string logPath = "/tmp/vexio-scale-" + std::to_string(getpid()) + ".devsim.log";
    {
        std::ofstream fleet(fleetPath);
        fleet << R"({"devices": [)";
        for (int i = 0; i < devices; ++i) {
            fleet << (i ? "," : "") << R"({"address": ")" << Address(i)
                  << R"(", "port": 39000, "channels": 1, "fps": 25, "bitrateKbps": 256, "serial": "SCALE-)" << i
                  << R"(", "users": [{"name": "scale", "password": "scale-Test-1"}]})";
        }
        fleet << "]}";
    }
    const pid_t devsim = StartDevsim(fleetPath, logPath);
    if (devsim < 0) {
        std::fprintf(stderr, "vexio_scale: vexio-devsim did not come up (see %s)\n", logPath.c_str());
        return 1;
    }
    // The streams' pictures are encoded (devsim does it at start-up) before
    // anything is measured.
    const bool pictures = WaitForLine(logPath, "pictures ready", devsim, std::chrono::seconds(60));
    int rc = 0;
    if (TRSIM_Connect(kControl) != 0 || DeviceObject_Init(nullptr) != 0) {
        std::fprintf(stderr, "vexio_scale: the plugin did not start against devsim\n");
        kill(devsim, SIGTERM);
        waitpid(devsim, nullptr, 0);
        return 1;
    }
    const int threadsAtStart = ThreadCount();
    const double cpuAtStart = CpuSeconds();

    // Log in and subscribe every device object.
    std::vector<VexioDevice> objects(static_cast<size_t>(devices));
    std::atomic<int> loginFailures{0};
    const auto loginBegin = Clock::now();
    {
        std::vector<std::thread> workers;
        const int threads = 16;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int i = t; i < devices; i += threads) {
                    VexioDevice dev = DeviceObject_CreateInstance();
                    objects[static_cast<size_t>(i)] = dev;
                    VexioDevLoginPara login;
                    std::memset(&login, 0, sizeof login);
                    std::snprintf(login.szDevIp, sizeof login.szDevIp, "%s", Address(i).c_str());
                    login.nPort = kPort;
                    std::snprintf(login.szUserName, sizeof login.szUserName, "%s", kUser);
                    std::snprintf(login.szPassword, sizeof login.szPassword, "%s", kPassword);
                    if (DeviceObject_OpenDevice(dev, &login) != 0 ||
                        DeviceObject_SetEventCallBack(dev, &CountingEvents, nullptr) != 0) {
                        ++loginFailures;
                    }
                }
            });
        }
        for (std::thread& w : workers) w.join();
    }
    const double loginSeconds = std::chrono::duration<double>(Clock::now() - loginBegin).count();

    // A live stream per device.
    std::vector<VexioDevice> streams(static_cast<size_t>(devices));
    std::vector<std::unique_ptr<StreamCounter>> counters;
    std::vector<std::string> addresses;
    for (int i = 0; i < devices; ++i) addresses.push_back(Address(i));
    int streamFailures = 0;
    for (int i = 0; i < devices && withStreams; ++i) {
        counters.push_back(std::make_unique<StreamCounter>());
        streams[static_cast<size_t>(i)] = DeviceObject_CreateInstance();
        VexioStreamRequest request;
        std::memset(&request, 0, sizeof request);
        request.pszDevAddr = addresses[static_cast<size_t>(i)].c_str();
        request.wDevPort = kPort;
        request.nChannel = 1;
        request.pszUserName = kUser;
        request.pszPassword = kPassword;
        request.pszUrl = "";
        if (DeviceObject_StartStream(streams[static_cast<size_t>(i)], &request, &CountingStream,
                                     counters.back().get()) != 0) {
            ++streamFailures;
        }
    }

    // Alarms across the fleet at the asked rate, device after device, while
    // the streams run: every 10 ms the alarms then due go out as one batch
    // (one control request answered by devsim). The thread count is sampled
    // meanwhile.
    constexpr auto kStep = std::chrono::milliseconds(10);
    std::atomic<uint64_t> alarmsPushed{0};
    std::atomic<uint64_t> alarmsReached{0};
    std::atomic<int> batchFailures{0};
    double pushSeconds = 0;  // until the last batch was answered
    const auto runBegin = Clock::now();
    const auto runEnd = runBegin + std::chrono::seconds(seconds);
    std::thread pusher([&] {
        std::vector<TRSIM_ALARM> batch;
        size_t next = 0;
        uint64_t pushed = 0;
        const auto steps = std::chrono::seconds(seconds) / kStep;
        for (int64_t step = 1; step <= steps && alarmsPerSecond > 0; ++step) {
            std::this_thread::sleep_until(runBegin + step * kStep);
            const uint64_t due = static_cast<uint64_t>(alarmsPerSecond) * static_cast<uint64_t>(step) *
                                 static_cast<uint64_t>(kStep.count()) / 1000;
            while (pushed < due) {
                const size_t count = static_cast<size_t>(std::min<uint64_t>(due - pushed, TRSIM_MAX_PUSHED_ALARMS));
                batch.assign(count, TRSIM_ALARM{});
                for (TRSIM_ALARM& alarm : batch) {
                    std::snprintf(alarm.szAddress, sizeof alarm.szAddress, "%s", addresses[next].c_str());
                    alarm.wPort = kPort;
                    alarm.dwCommand = 0x2102;  // motion, on the first channel
                    alarm.wLength = 1;
                    alarm.byBuffer[0] = 1;
                    next = (next + 1) % addresses.size();
                }
                const int reached = TRSIM_PushAlarms(batch.data(), static_cast<int>(count));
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
        peakThreads = std::max(peakThreads, ThreadCount());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    pusher.join();
    const double runSeconds = std::chrono::duration<double>(Clock::now() - runBegin).count();
    for (VexioDevice dev : streams) {
        if (dev != nullptr) DeviceObject_StopStream(dev);
    }
    TRSIM_WaitIdle(10000);

    unsigned long long produced = 0;
    for (const std::string& address : addresses) {
        unsigned long long packets = 0;
        unsigned long long bytes = 0;
        TRSIM_StreamStats(address.c_str(), kPort, 1, &packets, &bytes);
        produced += packets;
    }
    uint64_t delivered = 0;
    uint64_t gaps = 0;
    for (const auto& c : counters) {
        delivered += c->delivered.load();
        gaps += c->lost.load();
    }
    const uint64_t packetsLost = gaps + (produced > delivered ? produced - delivered : 0);
    const uint64_t events = g_alarmEvents.load();
    const uint64_t eventsLost = alarmsReached.load() > events ? alarmsReached.load() - events : 0;
    const double cpu = CpuSeconds() - cpuAtStart;

    for (VexioDevice dev : streams) {
        if (dev != nullptr) DeviceObject_DestroyInstance(dev);
    }
    for (VexioDevice dev : objects) {
        DeviceObject_CloseDevice(dev);
        DeviceObject_DestroyInstance(dev);
    }
    DeviceObject_Fini();
    TRSIM_Connect(nullptr);
    kill(devsim, SIGTERM);
    int status = 0;
    waitpid(devsim, &status, 0);

    std::printf("scale: %d devices in one vexio-devsim, %d live streams at 25 frames/s for %.1f s\n", devices,
                withStreams ? devices - streamFailures : 0, runSeconds);
    std::printf("  log-in of every device object   %.2f s (%d failed)\n", loginSeconds, loginFailures.load());
    std::printf("  packets produced  %llu, delivered %llu, lost %llu\n", produced,
                static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(packetsLost));
    const uint64_t h264 = g_h264Packets.load();
    std::printf("  stream data       %s (%llu of %llu packets H.264; %s)\n",
                h264 == delivered && delivered > 0 ? "H.264" : h264 == 0 ? "filler" : "H.264 and filler",
                static_cast<unsigned long long>(h264), static_cast<unsigned long long>(delivered),
                pictures ? "devsim encoded the pictures before the run" : "devsim reported no pictures ready");
    const double alarmRate = pushSeconds > 0 ? static_cast<double>(alarmsPushed.load()) / pushSeconds : 0.0;
    std::printf("  alarms pushed     %llu in %.1f s: %.0f/s (asked %d/s, %d batch(es) refused), reaching %llu logins\n",
                static_cast<unsigned long long>(alarmsPushed.load()), pushSeconds, alarmRate, alarmsPerSecond,
                batchFailures.load(), static_cast<unsigned long long>(alarmsReached.load()));
    std::printf("  events delivered  %llu, lost %llu\n", static_cast<unsigned long long>(events),
                static_cast<unsigned long long>(eventsLost));
    std::printf("  CPU time          %.2f s (%.1f%% of one core)\n", cpu,
                runSeconds > 0 ? 100.0 * cpu / (runSeconds + loginSeconds) : 0.0);
    std::printf("  peak resident     %.1f MiB\n", static_cast<double>(PeakRssKb()) / 1024.0);
    std::printf("  threads           %d at start, %d at the peak\n", threadsAtStart, peakThreads);
    std::printf("  vexio-devsim      %s\n", WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "stopped cleanly"
                                                                                          : "did not stop cleanly");
    if (loginFailures.load() != 0 || streamFailures != 0 || packetsLost != 0 || eventsLost != 0) rc = 1;
    if (alarmsReached.load() < alarmsPushed.load() || batchFailures.load() != 0) rc = 1;  // every device listens
    // The pushing fell behind the asked rate.
    if (alarmsPerSecond > 0 && alarmRate < 0.99 * alarmsPerSecond) rc = 1;
    // The pushing thread is the program's own; the SDK's network link has one.
    std::printf("  (one of the threads pushes alarms for this program)\n");
    std::remove(fleetPath.c_str());
    if (rc == 0) std::remove(logPath.c_str());
    return rc;
}

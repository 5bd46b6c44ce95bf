// vexio-soak: a steady site for a long time, to show that the plugin's
// process holds its memory, descriptors and threads flat.
//
//   vexio-soak [--minutes M] [--devices N] [--streams L] [--playbacks P]
//              [--alarms-per-second R]
//
// The module is loaded by path as a host loads it, against a vexio-devsim
// process of the run's own with N devices (default 300): every device has a
// logged-in, subscribed device object; L of them (default 24) stream live
// video without a break; P playbacks (default 8) are started and stopped
// every few seconds; configuration is read and written all the time; alarms
// arrive at R a second (default 50); one device is disconnected every minute
// and its object logs in and subscribes again once it reports the device
// offline. Every minute a line gives the process's resident memory,
// descriptors, threads and CPU, and the packets and events delivered and
// lost. The run fails (exit 1) when resident memory grew by more than 5%
// after the first five minutes (of a shorter run: after its first half), or
// descriptors or threads grew.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chaos/chaos_support.h"
#include "host/module.h"
#include "support/devsim_process.h"
#include "support/local_time.h"
#include "trsim.h"

namespace soak {
namespace {

using chaos::Rng;
using Clock = std::chrono::steady_clock;

struct Options {
    int minutes = 30;
    int devices = 300;
    int streams = 24;
    int playbacks = 8;
    int alarmsPerSecond = 50;
};
Options g_options;

const hosttest::Api& api() {
    static const hosttest::Api table;
    return table;
}

std::string Address(int n) {
    // 127.x.y.z of this process's own, past the 250 of one last octet.
    const std::string base = devsim_test::DeviceAddress(1);
    const std::string prefix = base.substr(0, base.find('.', base.find('.') + 1) + 1);
    const int pid = static_cast<int>(getpid());
    return prefix + std::to_string((pid / 150 + n / 250) % 250) + "." + std::to_string(1 + n % 250);
}

// ---- what arrives ----

std::atomic<uint64_t> g_packets{0};
std::atomic<uint64_t> g_lost{0};
std::atomic<uint64_t> g_alarmEvents{0};
std::atomic<uint64_t> g_stateEvents{0};
std::atomic<uint64_t> g_alarmsReached{0};

struct LiveStream {
    std::mutex mutex;
    bool started = false;
    uint64_t next = 0;  // sequence number expected next
};

void OnLive(void*, uint32_t dataType, void* descriptor, void* user) {
    if (dataType != VEXIO_DATA_STREAM) return;
    ++g_packets;
    const auto* data = static_cast<const VexioStreamData*>(descriptor);
    TRSIM_PACKET_HEADER header;
    if (data->pData == nullptr || data->dwLength < sizeof header) return;
    std::memcpy(&header, data->pData, sizeof header);
    auto* stream = static_cast<LiveStream*>(user);
    std::lock_guard<std::mutex> lock(stream->mutex);
    if (stream->started && header.qwSequence > stream->next) g_lost += header.qwSequence - stream->next;
    stream->started = true;
    stream->next = std::max(stream->next, header.qwSequence + 1);
}

void OnPlayback(void*, uint32_t dataType, void*, void*) {
    if (dataType == VEXIO_DATA_STREAM) ++g_packets;
}

void OnEvent(VexioDevice, uint32_t code, int32_t, void*, void*, void*) {
    if (code == VEXIO_EVENT_CODE_ONLINE || code == VEXIO_EVENT_CODE_OFFLINE) {
        ++g_stateEvents;
    } else {
        ++g_alarmEvents;
    }
}

int NoLog(uint32_t, const char*, const char*) { return 0; }

std::atomic<bool> g_stop{false};

void Sleep(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!g_stop.load() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

uint32_t ConnStatus(VexioDevice dev) {
    uint32_t online = 0;
    api().GetConfigParam(dev, VEXIO_GET_CONN_STATUS, &online, sizeof online, nullptr);
    return online;
}

// ---- the site ----

// The device objects (one per device): configuration reads and writes, and
// the disconnect of one device a minute with its login and subscription
// renewed. One thread, so each object has one call at a time.
void Site(std::vector<VexioDevice>& objects, std::atomic<int>& renewed) {
    Rng rng(1);
    std::vector<uint8_t> buffer(128 * 1024);
    auto lastDisconnect = Clock::now();
    int victim = g_options.streams + g_options.playbacks;  // devices without streams
    while (!g_stop.load()) {
        if (Clock::now() - lastDisconnect >= std::chrono::minutes(1)) {
            lastDisconnect = Clock::now();
            victim = victim + 1 >= g_options.devices ? g_options.streams + g_options.playbacks : victim + 1;
            VexioDevice dev = objects[static_cast<size_t>(victim)];
            TRSIM_Disconnect(Address(victim).c_str(), chaos::kPort);
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (!g_stop.load() && ConnStatus(dev) == 1 && Clock::now() < deadline) Sleep(100);
            api().SetEventCallBack(dev, nullptr, nullptr);
            api().CloseDevice(dev);
            const VexioDevLoginPara login = chaos::LoginRecord(Address(victim));
            if (api().OpenDevice(dev, &login) == 0 && api().SetEventCallBack(dev, &OnEvent, nullptr) == 0 &&
                ConnStatus(dev) == 1) {
                ++renewed;
            } else {
                std::fprintf(stderr, "vexio-soak: device %s did not come back\n", Address(victim).c_str());
            }
        }
        VexioDevice dev = objects[rng.Below(static_cast<uint32_t>(objects.size()))];
        uint32_t channel = 1;
        switch (rng.Below(6)) {
            case 0:
                api().GetConfigParam(dev, VEXIO_GET_PICTURE, buffer.data(), 0, &channel);
                api().SetConfigParam(dev, VEXIO_SET_PICTURE, buffer.data(), 0, nullptr);
                break;
            case 1:
                api().GetConfigParam(dev, VEXIO_GET_DEV_TIME, buffer.data(), 0, nullptr);
                break;
            case 2:
                api().GetConfigParam(dev, VEXIO_GET_COMPRESSION, buffer.data(), 0, nullptr);
                break;
            case 3: {
                std::vector<char> status(65536);
                std::snprintf(status.data(), status.size(), "%s", VEXIO_WORK_STATUS_REQUEST_SHORT);
                api().GetWorkStatus(dev, status.data(), static_cast<uint32_t>(status.size()));
                break;
            }
            case 4:
                api().GetConfigParam(dev, VEXIO_GET_DEV_INFO, buffer.data(), 0, &channel);
                break;
            default:
                ConnStatus(dev);
        }
        Sleep(50);
    }
}

// Playbacks started and stopped every few seconds, each on its own object.
void Playbacks(std::vector<VexioDevice>& objects, std::atomic<uint64_t>& started) {
    Rng rng(2);
    while (!g_stop.load()) {
        for (size_t i = 0; i < objects.size() && !g_stop.load(); ++i) {
            const int device = g_options.streams + static_cast<int>(i);
            chaos::StreamRequest request(Address(device), 1);
            const std::time_t now = std::time(nullptr);
            const int back = rng.Between(2, 60);
            VexioTime from = LocalVexioTime(now - back * 3600);
            VexioTime to = LocalVexioTime(now - back * 3600 + 600);
            VexioPlayBackRequest playback{&request.record, &from, &to};
            api().StopPlayBack(objects[i]);
            if (api().StartPlayBack(objects[i], &playback, &OnPlayback, nullptr) == 0) ++started;
        }
        Sleep(rng.Between(2000, 5000));
    }
    for (VexioDevice dev : objects) api().StopPlayBack(dev);
}

// Alarms at a steady rate to the devices' listening logins.
void Alarms() {
    Rng rng(3);
    const int perTick = std::max(1, g_options.alarmsPerSecond / 10);
    while (!g_stop.load()) {
        std::vector<TRSIM_ALARM> alarms(static_cast<size_t>(perTick));
        for (TRSIM_ALARM& alarm : alarms) {
            std::memset(&alarm, 0, sizeof alarm);
            std::snprintf(alarm.szAddress, sizeof alarm.szAddress, "%s",
                          Address(static_cast<int>(rng.Below(static_cast<uint32_t>(g_options.devices)))).c_str());
            alarm.wPort = chaos::kPort;
            alarm.dwCommand = TR_MOTION_ALARM_EX;
            alarm.wLength = TR_ALARM_FLAGS;
            alarm.byBuffer[0] = 1;
        }
        const int reached = TRSIM_PushAlarms(alarms.data(), perTick);
        if (reached > 0) g_alarmsReached += static_cast<uint64_t>(reached);
        Sleep(100);
    }
}

struct Figures {
    long rssKiB = 0;
    int descriptors = 0;
    int threads = 0;
    double cpu = 0;
};

Figures Measure() { return Figures{chaos::ResidentKiB(), chaos::OpenDescriptors(), chaos::Threads(), chaos::CpuSeconds()}; }

int Usage(FILE* out, int code) {
    std::fprintf(out,
                 "usage: vexio-soak [--minutes M] [--devices N] [--streams L] [--playbacks P]\n"
                 "                  [--alarms-per-second R]\n"
                 "  A steady site of N devices (default 300) for M minutes (default 30): L live\n"
                 "  streams (24), P playbacks restarted every few seconds (8), configuration\n"
                 "  reads and writes, R alarms a second (50), a device disconnected every\n"
                 "  minute. Prints the process's figures every minute; fails when memory,\n"
                 "  descriptors or threads grew after the first five minutes.\n");
    return code;
}

bool ParseOptions(int argc, char** argv, int* code) {
    struct Numeric {
        const char* name;
        int lo, hi;
        int* value;
    };
    const Numeric numerics[] = {
        {"--minutes", 1, 1440, &g_options.minutes},
        {"--devices", 20, 2000, &g_options.devices},
        {"--streams", 0, 200, &g_options.streams},
        {"--playbacks", 0, 100, &g_options.playbacks},
        {"--alarms-per-second", 0, 10000, &g_options.alarmsPerSecond},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            *code = Usage(stdout, 0);
            return false;
        }
        const Numeric* found = nullptr;
        for (const Numeric& n : numerics) {
            if (arg == n.name) found = &n;
        }
        char* end = nullptr;
        const long value = found != nullptr && i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
        if (found == nullptr || end == nullptr || end == argv[i + 1] || *end != '\0' || value < found->lo ||
            value > found->hi) {
            std::fprintf(stderr, "vexio-soak: bad argument '%s'\n", arg.c_str());
            *code = Usage(stderr, 2);
            return false;
        }
        *found->value = static_cast<int>(value);
        ++i;
    }
    if (g_options.streams + g_options.playbacks + 2 > g_options.devices) {
        std::fprintf(stderr, "vexio-soak: --devices must exceed --streams plus --playbacks by 2\n");
        *code = 2;
        return false;
    }
    return true;
}

int Run() {
    setenv("TRSIM_KEEPALIVE_MS", "500", 1);
    api().SetLogCB(&NoLog);
    std::string fleet = R"({"devices": [)";
    for (int n = 0; n < g_options.devices; ++n) {
        if (n > 0) fleet += ",";
        fleet += chaos::DeviceJson(Address(n), n, 0);
    }
    fleet += "]}";
    devsim_test::Devsim devsim(fleet);
    if (!devsim.Start() || TRSIM_Connect(devsim.Control().c_str()) != 0) {
        std::fprintf(stderr, "vexio-soak: vexio-devsim did not start: %s\n", devsim.Output().c_str());
        return 1;
    }
    if (api().Init(nullptr) != 0) {
        std::fprintf(stderr, "vexio-soak: DeviceObject_Init failed\n");
        return 1;
    }
    std::vector<VexioDevice> objects;
    for (int n = 0; n < g_options.devices; ++n) {
        VexioDevice dev = api().CreateInstance();
        const VexioDevLoginPara login = chaos::LoginRecord(Address(n));
        if (api().OpenDevice(dev, &login) != 0 || api().SetEventCallBack(dev, &OnEvent, nullptr) != 0) {
            std::fprintf(stderr, "vexio-soak: device %s: no login or subscription\n", Address(n).c_str());
        }
        objects.push_back(dev);
    }
    std::vector<VexioDevice> live;
    std::vector<std::unique_ptr<LiveStream>> streams;
    for (int n = 0; n < g_options.streams; ++n) {
        VexioDevice dev = api().CreateInstance();
        streams.push_back(std::make_unique<LiveStream>());
        chaos::StreamRequest request(Address(n), 1, 1);
        if (api().StartStream(dev, &request.record, &OnLive, streams.back().get()) != 0) {
            std::fprintf(stderr, "vexio-soak: no live stream from %s\n", Address(n).c_str());
        }
        live.push_back(dev);
    }
    std::vector<VexioDevice> playbackObjects;
    for (int n = 0; n < g_options.playbacks; ++n) playbackObjects.push_back(api().CreateInstance());

    std::atomic<int> renewed{0};
    std::atomic<uint64_t> playbacks{0};
    std::thread site([&] { Site(objects, renewed); });
    std::thread player([&] { Playbacks(playbackObjects, playbacks); });
    std::thread alarms([&] { Alarms(); });

    const int baselineMinute = g_options.minutes >= 10 ? 5 : std::max(1, g_options.minutes / 2);
    std::printf("vexio-soak: %d devices, %d live streams, %d playbacks, %d alarms/s, %d minutes (baseline after minute %d)\n",
                g_options.devices, g_options.streams, g_options.playbacks, g_options.alarmsPerSecond, g_options.minutes,
                baselineMinute);
    std::printf("%6s %10s %6s %7s %6s %12s %8s %10s %10s %8s %8s %8s\n", "minute", "rss_kib", "fds", "threads",
                "cpu%", "packets", "lost", "events", "reached", "ev_lost", "renewed", "plays");
    std::fflush(stdout);
    Figures baseline{};
    Figures last = Measure();
    const auto start = Clock::now();
    int failures = 0;
    for (int minute = 1; minute <= g_options.minutes; ++minute) {
        std::this_thread::sleep_until(start + std::chrono::minutes(minute));
        const Figures now = Measure();
        const uint64_t reached = g_alarmsReached.load();
        const uint64_t events = g_alarmEvents.load();
        std::printf("%6d %10ld %6d %7d %6.1f %12" PRIu64 " %8" PRIu64 " %10" PRIu64 " %10" PRIu64 " %8" PRId64
                    " %8d %8" PRIu64 "\n",
                    minute, now.rssKiB, now.descriptors, now.threads, (now.cpu - last.cpu) / 60.0 * 100.0,
                    g_packets.load(), g_lost.load(), events, reached,
                    static_cast<int64_t>(reached) - static_cast<int64_t>(events), renewed.load(), playbacks.load());
        std::fflush(stdout);
        last = now;
        if (minute == baselineMinute) baseline = now;
    }
    const Figures end = last;
    g_stop.store(true);
    site.join();
    player.join();
    alarms.join();
    for (VexioDevice dev : live) {
        api().StopStream(dev);
        api().DestroyInstance(dev);
    }
    for (VexioDevice dev : playbackObjects) api().DestroyInstance(dev);
    for (VexioDevice dev : objects) {
        api().SetEventCallBack(dev, nullptr, nullptr);
        api().CloseDevice(dev);
        api().DestroyInstance(dev);
    }
    TRSIM_WaitIdle(5000);
    const uint64_t reached = g_alarmsReached.load();
    const uint64_t events = g_alarmEvents.load();
    api().Fini();
    devsim.Kill(SIGTERM);
    devsim.Reap();

    const double growth = baseline.rssKiB > 0 ? 100.0 * static_cast<double>(end.rssKiB - baseline.rssKiB) /
                                                     static_cast<double>(baseline.rssKiB)
                                               : 0;
    std::printf("vexio-soak: resident memory %ld KiB after minute %d, %ld KiB at the end (%+.1f%%); descriptors %d -> "
                "%d; threads %d -> %d\n",
                baseline.rssKiB, baselineMinute, end.rssKiB, growth, baseline.descriptors, end.descriptors,
                baseline.threads, end.threads);
    std::printf("vexio-soak: %" PRIu64 " packets delivered, %" PRIu64 " lost; %" PRIu64 " alarm events delivered of %" PRIu64
                " that reached a login (%" PRId64 " lost); %" PRIu64 " connection events; %d devices renewed; %" PRIu64
                " playbacks\n",
                g_packets.load(), g_lost.load(), events, reached,
                static_cast<int64_t>(reached) - static_cast<int64_t>(events), g_stateEvents.load(), renewed.load(),
                playbacks.load());
    if (growth > 5.0) {
        std::printf("vexio-soak: FAIL: resident memory grew by %.1f%% after minute %d\n", growth, baselineMinute);
        ++failures;
    }
    // A few descriptors and threads come and go with the work in flight.
    if (end.descriptors > baseline.descriptors + 8) {
        std::printf("vexio-soak: FAIL: descriptors grew from %d to %d\n", baseline.descriptors, end.descriptors);
        ++failures;
    }
    if (end.threads > baseline.threads + 4) {
        std::printf("vexio-soak: FAIL: threads grew from %d to %d\n", baseline.threads, end.threads);
        ++failures;
    }
    std::printf("vexio-soak: %s\n", failures == 0 ? "passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace soak

int main(int argc, char** argv) {
    int code = 0;
    if (!soak::ParseOptions(argc, argv, &code)) return code;
    signal(SIGPIPE, SIG_IGN);
    return soak::Run();
}

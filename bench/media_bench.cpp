// The live data path: the CPU time a packet through the plugin's live
// callback to a host callback that does nothing, side by side with an SDK
// callback that hands the packet to that host callback directly; the alarm
// path (alarm_bench.cpp). Then the load test: 256 live streams at 25 frames
// per second through the plugin.
//
//   vexio_bench [benchmark options] [--load-seconds=N] [--skip-load]
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_cpu.h"
#include "frame/device_object.h"
#include "media/media_common.h"
#include "trsim.h"
#include "vexio/vexio_plugin.h"

namespace {

// Serves both paths as the final receiver, so its cost is the same on each side and the difference
// left is the work done before it.
void NoOpHost(void*, uint32_t, void*, void*) {}

// The direct path: the SDK's callback hands the packet to the host itself.
void TR_CALL DirectCB(TR_HANDLE, unsigned int type, unsigned char* buffer, unsigned int size, int64_t, void* user) {
    // Packets of any other type end here without reaching the host callback.
    if (type != TR_DATA_STREAM) return;
    // The descriptor lives on the stack and points at the caller's buffer, so this path adds no
    // copy of the frame.
    VexioStreamData d{buffer, size, 0, 1, 0};
    NoOpHost(nullptr, VEXIO_DATA_STREAM, &d, user);
}

using SdkCallback = void(TR_CALL*)(TR_HANDLE, unsigned int, unsigned char*, unsigned int, int64_t, void*);

// What the SDK does for every packet before its callback: the packet is
// received into the SDK's buffer (a copy of a 2.5 KB frame, the size of a
// 512 kbit/s stream at 25 frames per second) and gets its header.
struct Path {
    // The device object is filled in by hand, with no login and no stream start, so a benchmark
    // needs neither a device nor a network. The handle 42 stored here is the one Deliver passes as
    // the callback's first argument.
    Path() {
        dev.m_hPlayHandle.store(42);
        dev.m_pfnStreamDataCB.store(&NoOpHost);
        dev.m_bMediaHeaderPending.store(0);
        // The payload is set once, outside the timed loop. Deliver later overwrites only the
        // header at the start of its copy.
        std::memset(wire, 0x5A, sizeof(wire));
    }
    // Both paths go through this method, so the two copies and the header cost the same for each
    // and only the callback differs.
    void Deliver(SdkCallback cb) {
        std::memcpy(packet, wire, sizeof(packet));
        // The sequence number rises by one per delivery and runs on for the lifetime of the Path.
        // The length field holds the payload alone: 2560 bytes less the size of the header.
        TRSIM_PACKET_HEADER header{TRSIM_PACKET_MAGIC, 0, sequence++, 0, sizeof(packet) - sizeof(header), 0};
        std::memcpy(packet, &header, sizeof(header));
        // The device object goes along as the user pointer. DirectCB merely forwards it.
        cb(42, TR_DATA_STREAM, packet, sizeof(packet), 0, &dev);
    }
    CToriaDeviceObjectImplement dev;
    unsigned char wire[2560];
    unsigned char packet[2560];
    uint64_t sequence = 0;
};

// The volatile pointer is read again for each packet, so the compiler can't assume which function
// it holds and inline the callback into the loop. Without it the direct path could shrink to
// almost nothing.
void Run(benchmark::State& state, SdkCallback volatile cb) {
    Path path;
    for (auto _ : state) {
        path.Deliver(cb);
        // Makes the compiler treat memory as read and changed here, so the writes into the packet
        // buffer can't be optimised away.
        benchmark::ClobberMemory();
    }
    // One iteration is one packet, so the reported items per second are packets per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_LivePacketThroughPlugin(benchmark::State& state) { Run(state, &pfnToriaDataCB); }
void BM_LivePacketDirect(benchmark::State& state) { Run(state, &DirectCB); }
BENCHMARK(BM_LivePacketThroughPlugin);
BENCHMARK(BM_LivePacketDirect);

// CPU time a packet (the calling thread's), best of several rounds of each
// path, the two paths taking turns: a loaded machine stretches the wall
// clock of both alike, not the CPU time either needs.
void CpuPerPacket(int rounds, double* plugin, double* direct) {
    Path path;
    *plugin = 1e9;
    *direct = 1e9;
    for (int r = 0; r < rounds * 2; ++r) {
        SdkCallback volatile cb = r % 2 == 0 ? &pfnToriaDataCB : &DirectCB;
        constexpr int kPackets = 1000000;
        const double begin = vexio_bench::ThreadCpuSeconds();
        for (int i = 0; i < kPackets; ++i) path.Deliver(cb);
        const double perPacket = (vexio_bench::ThreadCpuSeconds() - begin) / kPackets;
        double& best = r % 2 == 0 ? *plugin : *direct;
        if (perPacket > 0 && perPacket < best) best = perPacket;
    }
}

// ---- load test ------------------------------------------------------------------
// Whether a stream data packet carries H.264 (an Annex B start code after
// our header) rather than filler.
bool CarriesH264(const VexioStreamData* d) {
    if (d->pData == nullptr || d->dwLength < sizeof(TRSIM_PACKET_HEADER) + 4) return false;
    const uint8_t* p = static_cast<const uint8_t*>(d->pData) + sizeof(TRSIM_PACKET_HEADER);
    return p[0] == 0 && p[1] == 0 && (p[2] == 1 || (p[2] == 0 && p[3] == 1));
}

std::atomic<uint64_t> g_h264Packets{0};

// ---- load test ------------------------------------------------------------------
struct StreamCounter {
    std::atomic<uint64_t> delivered{0};
    std::atomic<uint64_t> lost{0};
    std::atomic<uint64_t> disorder{0};
    uint64_t next = 0;  // only the stream's own thread
    bool first = true;
};

void CountingHost(void*, uint32_t type, void* descriptor, void* user) {
    if (type != VEXIO_DATA_STREAM) return;
    auto* c = static_cast<StreamCounter*>(user);
    const auto* d = static_cast<const VexioStreamData*>(descriptor);
    TRSIM_PACKET_HEADER h;
    std::memcpy(&h, d->pData, sizeof(h));
    if (c->first) {
        c->first = false;
    } else if (h.qwSequence > c->next) {
        c->lost.fetch_add(h.qwSequence - c->next, std::memory_order_relaxed);
    } else if (h.qwSequence < c->next) {
        c->disorder.fetch_add(1, std::memory_order_relaxed);
    }
    c->next = h.qwSequence + 1;
    c->delivered.fetch_add(1, std::memory_order_relaxed);
    if (CarriesH264(d)) g_h264Packets.fetch_add(1, std::memory_order_relaxed);
}

// The pictures of every channel made before the measured run, as devsim
// makes its own at start-up: one stream per channel started and stopped
// (in process, a stream's first start encodes its loop).
void PreparePictures(const std::string& address, int channels) {
    for (int ch = 1; ch <= channels; ++ch) {
        VexioDevice dev = DeviceObject_CreateInstance();
        VexioStreamRequest request;
        std::memset(&request, 0, sizeof(request));
        request.pszDevAddr = address.c_str();
        request.wDevPort = 39000;
        request.nChannel = ch;
        request.pszUserName = "load";
        request.pszPassword = "load-Test-1";
        request.pszUrl = "";
        DeviceObject_StartStream(dev, &request, &NoOpHost, nullptr);
        DeviceObject_StopStream(dev);
        DeviceObject_DestroyInstance(dev);
    }
}

int LoadTest(int seconds) {
    constexpr int kDevices = 4;
    constexpr int kChannels = 64;
    std::string fleet = R"({"devices": [)";
    for (int i = 0; i < kDevices; ++i) {
        fleet += std::string(i ? "," : "") + R"({"address": "127.0.1.)" + std::to_string(i + 1) +
                 R"(", "port": 39000, "channels": 64, "fps": 25, "bitrateKbps": 512,
                    "users": [{"name": "load", "password": "load-Test-1"}]})";
    }
    fleet += "]}";
    TRSIM_Reset();
    if (TRSIM_AddDevices(fleet.c_str()) != 0 || DeviceObject_Init(nullptr) != 0) {
        std::fprintf(stderr, "load test: the plugin did not start\n");
        return 1;
    }
    std::vector<std::string> addresses;
    for (int i = 0; i < kDevices; ++i) addresses.push_back("127.0.1." + std::to_string(i + 1));
    const auto prepareBegin = std::chrono::steady_clock::now();
    PreparePictures(addresses.front(), kChannels);
    const double prepareSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - prepareBegin).count();
    // What those streams sent is no part of the run.
    auto producedSoFar = [&] {
        unsigned long long produced = 0;
        for (const std::string& address : addresses) {
            for (int ch = 1; ch <= kChannels; ++ch) {
                unsigned long long packets = 0;
                unsigned long long bytes = 0;
                TRSIM_StreamStats(address.c_str(), 39000, ch, &packets, &bytes);
                produced += packets;
            }
        }
        return produced;
    };
    const unsigned long long producedBefore = producedSoFar();
    std::vector<std::unique_ptr<StreamCounter>> counters;
    std::vector<VexioDevice> devices;
    const std::clock_t cpuBegin = std::clock();
    const auto begin = std::chrono::steady_clock::now();
    int failed = 0;
    for (int i = 0; i < kDevices * kChannels; ++i) {
        counters.push_back(std::make_unique<StreamCounter>());
        VexioDevice dev = DeviceObject_CreateInstance();
        devices.push_back(dev);
        VexioStreamRequest request;
        std::memset(&request, 0, sizeof(request));
        request.pszDevAddr = addresses[static_cast<size_t>(i / kChannels)].c_str();
        request.wDevPort = 39000;
        request.nChannel = i % kChannels + 1;
        request.pszUserName = "load";
        request.pszPassword = "load-Test-1";
        request.pszUrl = "";
        if (DeviceObject_StartStream(dev, &request, &CountingHost, counters.back().get()) != 0) ++failed;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (VexioDevice dev : devices) DeviceObject_StopStream(dev);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu = static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;

    const unsigned long long produced = producedSoFar() - producedBefore;
    uint64_t delivered = 0;
    uint64_t gaps = 0;
    uint64_t disorder = 0;
    for (const auto& c : counters) {
        delivered += c->delivered.load();
        gaps += c->lost.load();
        disorder += c->disorder.load();
    }
    const uint64_t lost = gaps + (produced > delivered ? produced - delivered : 0);
    for (VexioDevice dev : devices) DeviceObject_DestroyInstance(dev);
    DeviceObject_Fini();
    std::printf("load test: %d live streams at 25 frames/s for %.1f s (%d failed to start)\n",
                kDevices * kChannels, wall, failed);
    std::printf("  packets produced  %llu (expected about %.0f)\n", produced, kDevices * kChannels * 25.0 * seconds);
    std::printf("  packets delivered %llu\n", static_cast<unsigned long long>(delivered));
    std::printf("  packets lost      %llu, out of order %llu\n", static_cast<unsigned long long>(lost),
                static_cast<unsigned long long>(disorder));
    const uint64_t h264 = g_h264Packets.load();
    std::printf("  stream data       %s (%llu of %llu packets H.264; the pictures of the %d channels were encoded "
                "before the run, in %.2f s, not counted below)\n",
                h264 == delivered && delivered > 0 ? "H.264" : h264 == 0 ? "filler" : "H.264 and filler",
                static_cast<unsigned long long>(h264), static_cast<unsigned long long>(delivered), kChannels,
                prepareSeconds);
    std::printf("  CPU time          %.2f s (%.1f%% of one core)\n", cpu, wall > 0 ? 100.0 * cpu / wall : 0.0);
    return lost == 0 && disorder == 0 && failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int loadSeconds = 30;
    bool skipLoad = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--load-seconds=", 0) == 0) {
            loadSeconds = std::atoi(arg.c_str() + 15);
        } else if (arg == "--skip-load") {
            skipLoad = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double plugin = 0;
    double direct = 0;
    constexpr int kRounds = 10;
    CpuPerPacket(kRounds, &plugin, &direct);
    // The plugin's path may cost at most 1 / 0.95 of the direct one's CPU time.
    const double ratio = plugin > 0 ? direct / plugin : 0;
    std::printf("live data path, CPU time a packet (best of %d rounds of 1000000 each): plugin %.1f ns, direct "
                "%.1f ns, direct/plugin %.3f (at least 0.95: %s)\n",
                kRounds, plugin * 1e9, direct * 1e9, ratio, ratio >= 0.95 ? "yes" : "NO");
    int rc = ratio >= 0.95 ? 0 : 1;
    rc |= vexio_bench::AlarmPathVerdict(5);
    if (!skipLoad && loadSeconds > 0) rc |= LoadTest(loadSeconds);
    return rc;
}

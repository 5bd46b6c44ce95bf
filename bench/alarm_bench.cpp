// The in-process alarm path at 10, 100, 1000 and 10,000 subscribed device
// objects: SDK alarm messages handed to the plugin's message handler (the
// Google Benchmark table), and the verdict on the whole path in process,
// from the simulated devices through the SDK's callback thread to the host's
// callback. The CPU time an event must not grow with the number of
// subscribers: alarms of the same number of devices (10, spread over the
// list) cost the same among 10 or 10,000 subscribers. Alarms of every
// subscriber in turn are shown beside them; there the per-device state of
// 10,000 devices no longer fits the CPU caches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_cpu.h"
#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "trnetsdk.h"
#include "trsim.h"
#include "vexio/vexio_plugin.h"

namespace vexio_bench {
namespace {

void NoOpEvent(VexioDevice, uint32_t, int32_t, void*, void*, void*) {}

constexpr int kSizes[] = {10, 100, 1000, 10000};
constexpr int64_t kFirstLogin = 5000;

// Subscribed device objects with logins kFirstLogin, kFirstLogin + 1, ...
class Subscribers {
public:
    explicit Subscribers(int count) {
        VexioDvrInfo info{};
        info.byChanNum = 1;
        for (int i = 0; i < count; ++i) {
            m_objects.push_back(std::make_unique<CToriaDeviceObjectImplement>());
            CToriaDeviceObjectImplement& dev = *m_objects.back();
            dev.m_hLoginHandle.store(kFirstLogin + i);
            dev.SetDvrInfo(info);
            dev.m_pfnEventCB.store(&NoOpEvent);
            vexio::CToriaEventMgr::Instance()->SetSubEventDev(&dev, 1);
        }
    }
    ~Subscribers() {
        for (const auto& dev : m_objects) vexio::CToriaEventMgr::Instance()->RemoveSubEventDev(dev.get());
    }
    Subscribers(const Subscribers&) = delete;
    Subscribers& operator=(const Subscribers&) = delete;

    // One motion message of the next of `spread` devices in turn, spread
    // evenly over the list (all of them: spread = the number subscribed).
    void Deliver(int spread) {
        const int64_t count = static_cast<int64_t>(m_objects.size());
        const int64_t login = kFirstLogin + (m_next * count / spread);
        m_next = (m_next + 1) % spread;
        char motion[1] = {1};
        vexio::CToriaEventMgr::Instance()->EventMsgCb(TR_MOTION_ALARM_EX, login, motion, sizeof motion, "127.0.0.1",
                                                     39000, nullptr);
    }

private:
    std::vector<std::unique_ptr<CToriaDeviceObjectImplement>> m_objects;
    int64_t m_next = 0;
};

// Alarms of 10 devices among the subscribers (spread 10), or of every
// subscribed device in turn (spread 0).
void BM_AlarmEvent(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Subscribers subscribers(count);
    const int spread = state.range(1) != 0 ? static_cast<int>(state.range(1)) : count;
    for (auto _ : state) subscribers.Deliver(spread);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlarmEvent)->ArgNames({"subscribers", "alarming"})->ArgsProduct({{10, 100, 1000, 10000}, {10, 0}});

// ---- the whole path in process ----------------------------------------------------
// The SDK's in-process devices push alarm messages (TRSIM_PushAlarms, in
// batches) to their listening logins; the SDK's callback thread hands them
// to the plugin, which delivers them to the subscribed device objects.
constexpr int kSiteDevices = 10000;
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "bench-Alarm-1";

std::string SiteAddress(int i) { return "127.0.4" + std::to_string(i / 250) + "." + std::to_string(1 + i % 250); }

std::atomic<uint64_t> g_delivered{0};
void CountingEvent(VexioDevice, uint32_t, int32_t, void*, void*, void*) {
    g_delivered.fetch_add(1, std::memory_order_relaxed);
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class InProcessSite {
public:
    bool Start() {
        std::string fleet = R"({"devices": [)";
        for (int i = 0; i < kSiteDevices; ++i) {
            fleet += std::string(i ? "," : "") + R"({"address": ")" + SiteAddress(i) +
                     R"(", "port": 39000, "channels": 1, "users": [{"name": ")" + kUser + R"(", "password": ")" +
                     kPassword + R"("}]})";
        }
        fleet += "]}";
        TRSIM_Reset();
        if (TRSIM_AddDevices(fleet.c_str()) != 0 || DeviceObject_Init(nullptr) != 0) return false;
        for (int i = 0; i < kSiteDevices; ++i) {
            VexioDevice dev = DeviceObject_CreateInstance();
            m_objects.push_back(dev);
            VexioDevLoginPara login;
            std::memset(&login, 0, sizeof login);
            std::snprintf(login.szDevIp, sizeof login.szDevIp, "%s", SiteAddress(i).c_str());
            login.nPort = 39000;
            std::snprintf(login.szUserName, sizeof login.szUserName, "%s", kUser);
            std::snprintf(login.szPassword, sizeof login.szPassword, "%s", kPassword);
            if (DeviceObject_OpenDevice(dev, &login) != 0) return false;
        }
        return true;
    }
    ~InProcessSite() {
        for (VexioDevice dev : m_objects) {
            DeviceObject_CloseDevice(dev);
            DeviceObject_DestroyInstance(dev);
        }
        DeviceObject_Fini();
    }

    // Process CPU time an event for `events` alarms of `spread` devices in
    // turn, spread evenly over the first `subscribers` devices, all of which
    // are subscribed meanwhile; 0 when not every event arrived.
    double CpuPerEvent(int subscribers, int spread, int events) {
        for (int i = 0; i < subscribers; ++i) {
            if (DeviceObject_SetEventCallBack(m_objects[static_cast<size_t>(i)], &CountingEvent, nullptr) != 0) {
                return 0;
            }
        }
        constexpr int kBatch = 100;
        std::vector<TRSIM_ALARM> batch(kBatch);
        const uint64_t before = g_delivered.load();
        const double begin = ProcessCpuSeconds();
        int next = 0;
        for (int sent = 0; sent < events; sent += kBatch) {
            for (TRSIM_ALARM& alarm : batch) {
                std::memset(&alarm, 0, sizeof alarm);
                const int device = static_cast<int>(static_cast<int64_t>(next) * subscribers / spread);
                std::snprintf(alarm.szAddress, sizeof alarm.szAddress, "%s", SiteAddress(device).c_str());
                alarm.wPort = 39000;
                alarm.dwCommand = TR_MOTION_ALARM_EX;
                alarm.wLength = 1;
                alarm.byBuffer[0] = 1;
                next = (next + 1) % spread;
            }
            TRSIM_PushAlarms(batch.data(), kBatch);
        }
        TRSIM_WaitIdle(60000);
        const double cpu = ProcessCpuSeconds() - begin;
        const uint64_t arrived = g_delivered.load() - before;
        for (int i = 0; i < subscribers; ++i) {
            DeviceObject_SetEventCallBack(m_objects[static_cast<size_t>(i)], nullptr, nullptr);
        }
        const uint64_t expected = static_cast<uint64_t>((events + kBatch - 1) / kBatch) * kBatch;
        return arrived == expected ? cpu / static_cast<double>(arrived) : 0;
    }

private:
    std::vector<VexioDevice> m_objects;
};

}  // namespace

int AlarmPathVerdict(int rounds) {
    constexpr size_t kCount = sizeof(kSizes) / sizeof(kSizes[0]);
    constexpr int kAlarming = 10;
    // [size][0]: alarms of 10 devices among the subscribers; [size][1]: of
    // every subscribed device in turn.
    double handler[kCount][2];
    double whole[kCount][2];
    for (size_t i = 0; i < kCount; ++i) handler[i][0] = handler[i][1] = whole[i][0] = whole[i][1] = 1e9;
    bool complete = true;
    {
        // The plugin's message handler alone.
        std::vector<std::unique_ptr<Subscribers>> sites;
        for (int size : kSizes) sites.push_back(std::make_unique<Subscribers>(size));
        constexpr int kEvents = 200000;
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < kCount; ++i) {
                for (int all = 0; all < 2; ++all) {
                    const int spread = all != 0 ? kSizes[i] : kAlarming;
                    const double begin = ThreadCpuSeconds();
                    for (int e = 0; e < kEvents; ++e) sites[i]->Deliver(spread);
                    handler[i][all] = std::min(handler[i][all], (ThreadCpuSeconds() - begin) / kEvents);
                }
            }
        }
    }
    {
        InProcessSite site;
        if (!site.Start()) {
            std::printf("alarm path: the in-process site did not start\n");
            return 1;
        }
        constexpr int kEvents = 100000;
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < kCount; ++i) {
                for (int all = 0; all < 2; ++all) {
                    const int spread = all != 0 ? kSizes[i] : kAlarming;
                    const double perEvent = site.CpuPerEvent(kSizes[i], spread, kEvents);
                    if (perEvent == 0) complete = false;
                    if (perEvent > 0) whole[i][all] = std::min(whole[i][all], perEvent);
                }
            }
        }
    }
    std::printf("alarm path, CPU time an event (best of %d rounds, the sizes side by side); alarms of 10 devices spread "
                "over the subscribers, and of every subscriber in turn:\n",
                rounds);
    std::printf("  subscribers   in process (SDK and plugin, every thread)   plugin's message handler\n");
    for (size_t i = 0; i < kCount; ++i) {
        std::printf("  %11d   %8.3f us (10)  %8.3f us (every one)   %7.3f us (10)  %7.3f us (every one)\n", kSizes[i],
                    whole[i][0] * 1e6, whole[i][1] * 1e6, handler[i][0] * 1e6, handler[i][1] * 1e6);
    }
    const double ratio = whole[kCount - 1][0] / whole[0][0];
    const bool met = complete && ratio <= 1.2;
    std::printf("  10000 / 10 subscribers, alarms of 10 devices, in process: %.2f (at most 1.2: %s)%s; every "
                "subscriber in turn: %.2f (its per-device state no longer stays in the CPU caches)\n",
                ratio, met ? "yes" : "NO", complete ? "" : ", events were lost", whole[kCount - 1][1] / whole[0][1]);
    return met ? 0 : 1;
}

}  // namespace vexio_bench

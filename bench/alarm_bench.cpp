// The in-process alarm path: SDK alarm messages handed to the plugin's
// message handler for a login among 10, 100, 1000 and 10,000 subscribed
// device objects, each with a host callback that does nothing. The CPU time
// an event must not grow with the number of subscribers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_cpu.h"
#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "trnetsdk.h"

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

    // One motion message: for the last object subscribed (the end of the
    // list), or for the next object in turn across all of them.
    void Deliver(bool acrossAll) {
        const int64_t login = acrossAll ? kFirstLogin + m_next : kFirstLogin + static_cast<int64_t>(m_objects.size()) - 1;
        m_next = (m_next + 1) % static_cast<int64_t>(m_objects.size());
        char motion[1] = {1};
        vexio::CToriaEventMgr::Instance()->EventMsgCb(TR_MOTION_ALARM_EX, login, motion, sizeof motion, "127.0.0.1",
                                                     39000, nullptr);
    }

private:
    std::vector<std::unique_ptr<CToriaDeviceObjectImplement>> m_objects;
    int64_t m_next = 0;
};

void BM_AlarmEvent(benchmark::State& state) {
    Subscribers subscribers(static_cast<int>(state.range(0)));
    for (auto _ : state) subscribers.Deliver(state.range(1) != 0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlarmEvent)->ArgNames({"subscribers", "across"})->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}});

}  // namespace

int AlarmPathVerdict(int rounds) {
    constexpr size_t kCount = sizeof(kSizes) / sizeof(kSizes[0]);
    std::vector<std::unique_ptr<Subscribers>> sites;
    for (int size : kSizes) sites.push_back(std::make_unique<Subscribers>(size));
    // Best of the rounds, the sizes taking turns within each round.
    double last[kCount];
    double across[kCount];
    std::fill(last, last + kCount, 1e9);
    std::fill(across, across + kCount, 1e9);
    constexpr int kEvents = 200000;
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < kCount; ++i) {
            for (int pass = 0; pass < 2; ++pass) {
                const bool all = pass == 1;
                const double begin = ThreadCpuSeconds();
                for (int e = 0; e < kEvents; ++e) sites[i]->Deliver(all);
                const double perEvent = (ThreadCpuSeconds() - begin) / kEvents;
                double& best = all ? across[i] : last[i];
                best = std::min(best, perEvent);
            }
        }
    }
    sites.clear();
    std::printf("alarm path, CPU time an event (best of %d rounds of %d events, the sizes side by side):\n", rounds,
                kEvents);
    for (size_t i = 0; i < kCount; ++i) {
        std::printf("  %5d subscribers: %.3f us for the last one subscribed, %.3f us across all of them\n", kSizes[i],
                    last[i] * 1e6, across[i] * 1e6);
    }
    const double ratio = last[kCount - 1] / last[0];
    const double ratioAcross = across[kCount - 1] / across[0];
    const bool met = ratio <= 1.2;
    std::printf("  10000 / 10 subscribers: %.2f for the last one (at most 1.2: %s), %.2f across all of them\n", ratio,
                met ? "yes" : "NO", ratioAcross);
    return met ? 0 : 1;
}

}  // namespace vexio_bench

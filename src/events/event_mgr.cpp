// Event manager: the subscriber list, the SDK's disconnect and reconnect
// reports, and the disconnect pool whose workers tear down the subscription
// and the login of a device that went away. Message translation lives in
// event_translate.cpp, the connection status in conn_status.cpp.
#include "events/event_mgr.h"

#include <chrono>
#include <system_error>

#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "login/handle_mgr.h"

namespace vexio {

namespace {
constexpr int kDisconnectWorkers = 8;
constexpr auto kIdleWait = std::chrono::milliseconds(500);
}  // namespace

CToriaEventMgr::~CToriaEventMgr() {
    // Not reached at unload while the workers run (the instance then stays,
    // see g_threadsMayUseInstances); an instance deleted otherwise ends its
    // workers first, so that no thread outlives it.
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop.store(1);
    }
    m_queueCv.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) worker.join();
    }
}

// ---- subscriber list ---------------------------------------------------------------

void CToriaEventMgr::SetSubEventDev(CToriaDeviceObjectImplement* dev, int subscribe) {
    std::lock_guard<std::mutex> lock(m_subMutex);
    VX_LOG(2, "SetSubEventDev enter");
    VX_LOG(2, "[nSetOrCancel=%d]", subscribe);
    if (subscribe != 0) {
        m_subscribers.push_back(dev);
        return;
    }
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
        if (*it == dev) {
            m_subscribers.erase(it);
            // the object's next connection report is delivered whatever its status
            dev->m_isReport.store(0);
            dev->m_nConnStatus.store(-1);
            return;
        }
    }
}

void CToriaEventMgr::RemoveSubEventDev(CToriaDeviceObjectImplement* dev) {
    std::unique_lock<std::mutex> lock(m_subMutex);
    m_subscribers.remove(dev);
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& pin : m_pins) {
        if (pin->dev == dev) pin->revoked.store(true);
    }
    // A pin of this thread cannot be waited for: it belongs to a callback
    // further up this very stack, which stops using the object on return.
    m_pinCv.wait(lock, [&] {
        for (const auto& pin : m_pins) {
            if (pin->dev == dev && pin->thread != self) return false;
        }
        return true;
    });
}

size_t CToriaEventMgr::SubscriberCount() {
    std::lock_guard<std::mutex> lock(m_subMutex);
    return m_subscribers.size();
}

CToriaEventMgr::DevicePin CToriaEventMgr::PinSubEventDev(int64_t loginId) {
    std::lock_guard<std::mutex> lock(m_subMutex);
    for (CToriaDeviceObjectImplement* dev : m_subscribers) {
        if (dev->m_hLoginHandle.load() != loginId) continue;
        auto state = std::make_shared<DevicePin::State>();
        state->dev = dev;
        state->thread = std::this_thread::get_id();
        m_pins.push_back(state);
        return DevicePin(this, std::move(state));
    }
    return DevicePin();
}

void CToriaEventMgr::ReleasePin(const std::shared_ptr<DevicePin::State>& state) {
    {
        std::lock_guard<std::mutex> lock(m_subMutex);
        m_pins.remove(state);
    }
    m_pinCv.notify_all();
}

CToriaEventMgr::DevicePin::DevicePin(DevicePin&& other) noexcept
    : m_owner(other.m_owner), m_state(std::move(other.m_state)) {
    other.m_owner = nullptr;
}

CToriaEventMgr::DevicePin::~DevicePin() {
    if (m_owner != nullptr && m_state) m_owner->ReleasePin(m_state);
}

CToriaDeviceObjectImplement* CToriaEventMgr::FindSubEventDev(int64_t loginId) {
    std::lock_guard<std::mutex> lock(m_subMutex);
    for (CToriaDeviceObjectImplement* dev : m_subscribers) {
        if (dev->m_hLoginHandle.load() == loginId) return dev;
    }
    return nullptr;
}

// ---- SDK callbacks -----------------------------------------------------------------

void CToriaEventMgr::ProcDisconnect(int64_t loginId, const char* address, int port, void* user) {
    const char* ip = address != nullptr ? address : "";
    VX_LOG(3, "VexioPlugin: toria ProcDisconnect callback! ip %s port %d handle " VX_PRId64, ip, port, loginId);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(DisconnectEntry{loginId, ip, static_cast<int32_t>(port),
                                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user))});
    }
    m_queueCv.notify_one();
}

void CToriaEventMgr::ProcDevReconnect(int64_t loginId, const char* address, int port, void* user) {
    (void)user;
    VX_LOG(3, "VexioPlugin: toria ProcDevReconnect callback! ip %s port %d handle " VX_PRId64,
           address != nullptr ? address : "", port, loginId);
}

// ---- disconnect pool -------------------------------------------------------------------

int CToriaEventMgr::StartDisconnectPool() {
    VX_LOG(3, "start disconnect pool");
    m_stop.store(0);
    g_threadsMayUseInstances.store(true);
    for (int i = 0; i < kDisconnectWorkers; ++i) {
        try {
            m_workers.emplace_back(&CToriaEventMgr::DisconnectProcFunc, this);
        } catch (const std::system_error& e) {
            VX_LOGC(5, KOR_GENERAL, "create disconnect worker failed: %s", e.what());
        }
    }
    VX_LOG(3, "start disconnect pool ok");
    return 1;
}

int CToriaEventMgr::StopDisconnectPool() {
    VX_LOG(3, "stop disconnect pool");
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop.store(1);
    }
    m_queueCv.notify_all();
    // Wait for every worker in creation order (eight after one start).
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) worker.join();
    }
    m_workers.clear();
    // Fini has shut the SDK down before: no thread of the plugin's or the
    // SDK's calls into the instances any more.
    g_threadsMayUseInstances.store(false);
    VX_LOG(3, "stop disconnect pool ok");
    return 0;
}

size_t CToriaEventMgr::QueuedDisconnects() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

bool CToriaEventMgr::WaitDisconnectsDone(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    return m_doneCv.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                             [this] { return m_queue.empty() && m_inTeardown == 0; });
}

void CToriaEventMgr::DisconnectProcFunc() {
    for (;;) {
        if (m_stop.load() != 0) return;
        DisconnectEntry entry{};
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            if (m_queue.empty()) {
                // Idle: 500 ms, cut short by a new report or a stop.
                m_queueCv.wait_for(lock, kIdleWait, [this] { return m_stop.load() != 0 || !m_queue.empty(); });
                continue;
            }
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_inTeardown;
        }
        VX_LOG(3, "id " VX_PRId64 " ip %s port %d Start Disconnect", entry.loginId, entry.address.c_str(),
               entry.port);
        {
            // Pinned: a host destroying the object meanwhile waits for the teardown.
            DevicePin dev = PinSubEventDev(entry.loginId);
            if (dev) {
                dev->DisconnectFuncDevice(entry.loginId);
            } else {
                VX_LOGC(5, KOR_GENERAL, "[loginid=" VX_PRId64 "]VexioPlugin: get toria implement failed ",
                        entry.loginId);
            }
        }
        // A lost login that no subscribed object held (or that its holder
        // had already replaced) leaves the registry too: otherwise the next
        // login with its key would be handed the dead handle. Its holders
        // keep their stale handle, as with a shared login.
        CTRHandleMgr::Instance()->ForceLogoutByHandle(entry.loginId);
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            --m_inTeardown;
        }
        m_doneCv.notify_all();
    }
}

}  // namespace vexio

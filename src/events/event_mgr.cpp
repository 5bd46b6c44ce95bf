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

void CToriaEventMgr::Index(Subscriber* subscriber) {
    std::vector<Subscriber*>& listed = m_byLogin[subscriber->login];
    // Few objects share a login: the place in the list's order is found by
    // walking them.
    auto at = listed.begin();
    while (at != listed.end() && (*at)->entries.front() < subscriber->entries.front()) ++at;
    listed.insert(at, subscriber);
}

void CToriaEventMgr::Unindex(Subscriber* subscriber) {
    const auto it = m_byLogin.find(subscriber->login);
    if (it == m_byLogin.end()) return;
    std::vector<Subscriber*>& listed = it->second;
    for (auto at = listed.begin(); at != listed.end(); ++at) {
        if (*at == subscriber) {
            listed.erase(at);
            break;
        }
    }
    if (listed.empty()) m_byLogin.erase(it);
}

void CToriaEventMgr::ForgetIfUnused(Subscriber* subscriber) {
    if (subscriber->entries.empty() && subscriber->pins == nullptr && subscriber->removers == 0) {
        m_byDevice.erase(subscriber->dev);
    }
}

CToriaEventMgr::Subscriber* CToriaEventMgr::FirstSubscriber(int64_t loginId) {
    const auto it = m_byLogin.find(loginId);
    if (it == m_byLogin.end()) return nullptr;
    // An object whose login ended since it was indexed (its handle is 0 or
    // another one now) no longer counts for this login.
    for (Subscriber* subscriber : it->second) {
        if (subscriber->dev->m_hLoginHandle.load() == loginId) return subscriber;
    }
    return nullptr;
}

void CToriaEventMgr::SetSubEventDev(CToriaDeviceObjectImplement* dev, int subscribe) {
    std::lock_guard<std::mutex> lock(m_subMutex);
    VX_LOG(2, "SetSubEventDev enter");
    VX_LOG(2, "[nSetOrCancel=%d]", subscribe);
    if (subscribe != 0) {
        Subscriber& subscriber = m_byDevice[dev];
        subscriber.dev = dev;
        const int64_t login = dev->m_hLoginHandle.load();
        if (!subscriber.entries.empty()) Unindex(&subscriber);
        subscriber.login = login;
        subscriber.entries.push_back(++m_nextEntry);
        ++m_entryCount;
        Index(&subscriber);
        return;
    }
    const auto it = m_byDevice.find(dev);
    if (it == m_byDevice.end() || it->second.entries.empty()) return;
    Subscriber& subscriber = it->second;
    // The first entry of the object goes: its place in the order is its next one's.
    Unindex(&subscriber);
    subscriber.entries.erase(subscriber.entries.begin());
    --m_entryCount;
    if (!subscriber.entries.empty()) Index(&subscriber);
    // the object's next connection report is delivered whatever its status
    dev->m_isReport.store(0);
    dev->m_nConnStatus.store(-1);
    ForgetIfUnused(&subscriber);
}

void CToriaEventMgr::RemoveSubEventDev(CToriaDeviceObjectImplement* dev) {
    std::unique_lock<std::mutex> lock(m_subMutex);
    const auto it = m_byDevice.find(dev);
    if (it == m_byDevice.end()) return;
    Subscriber* subscriber = &it->second;
    if (!subscriber->entries.empty()) {
        Unindex(subscriber);
        m_entryCount -= subscriber->entries.size();
        subscriber->entries.clear();
    }
    for (DevicePin* pin = subscriber->pins; pin != nullptr; pin = pin->m_next) pin->m_revoked.store(true);
    // A pin of this thread cannot be waited for: it belongs to a callback
    // further up this very stack, which stops using the object on return.
    const std::thread::id self = std::this_thread::get_id();
    ++m_pinWaiters;
    ++subscriber->removers;  // the node stays while this call looks at it
    m_pinCv.wait(lock, [&] {
        for (DevicePin* pin = subscriber->pins; pin != nullptr; pin = pin->m_next) {
            if (pin->m_thread != self) return false;
        }
        return true;
    });
    --subscriber->removers;
    --m_pinWaiters;
    // Entries added again meanwhile (a host subscribing an object it is
    // destroying) keep the node; so do this thread's own pins until they end.
    ForgetIfUnused(subscriber);
}

void CToriaEventMgr::RekeySubEventDev(CToriaDeviceObjectImplement* dev) {
    std::lock_guard<std::mutex> lock(m_subMutex);
    const auto it = m_byDevice.find(dev);
    if (it == m_byDevice.end() || it->second.entries.empty()) return;
    Subscriber& subscriber = it->second;
    const int64_t login = dev->m_hLoginHandle.load();
    if (login == subscriber.login) return;
    Unindex(&subscriber);
    subscriber.login = login;
    Index(&subscriber);
}

size_t CToriaEventMgr::SubscriberCount() {
    std::lock_guard<std::mutex> lock(m_subMutex);
    return m_entryCount;
}

void CToriaEventMgr::PinSubEventDev(int64_t loginId, DevicePin* pin) {
    std::lock_guard<std::mutex> lock(m_subMutex);
    if (pin->m_dev != nullptr) return;  // already holds an object
    Subscriber* subscriber = FirstSubscriber(loginId);
    if (subscriber == nullptr) return;
    pin->m_owner = this;
    pin->m_subscriber = subscriber;
    pin->m_dev = subscriber->dev;
    pin->m_thread = std::this_thread::get_id();
    pin->m_revoked.store(false);
    pin->m_prev = nullptr;
    pin->m_next = subscriber->pins;
    if (subscriber->pins != nullptr) subscriber->pins->m_prev = pin;
    subscriber->pins = pin;
}

void CToriaEventMgr::ReleasePin(DevicePin* pin) {
    bool waiters = false;
    {
        std::lock_guard<std::mutex> lock(m_subMutex);
        // The node stays while it has pins.
        Subscriber* subscriber = pin->m_subscriber;
        if (pin->m_prev != nullptr) {
            pin->m_prev->m_next = pin->m_next;
        } else {
            subscriber->pins = pin->m_next;
        }
        if (pin->m_next != nullptr) pin->m_next->m_prev = pin->m_prev;
        ForgetIfUnused(subscriber);
        waiters = m_pinWaiters > 0;
    }
    if (waiters) m_pinCv.notify_all();
}

CToriaEventMgr::DevicePin::~DevicePin() {
    if (m_owner != nullptr && m_subscriber != nullptr) m_owner->ReleasePin(this);
}

CToriaDeviceObjectImplement* CToriaEventMgr::FindSubEventDev(int64_t loginId) {
    std::lock_guard<std::mutex> lock(m_subMutex);
    Subscriber* subscriber = FirstSubscriber(loginId);
    return subscriber != nullptr ? subscriber->dev : nullptr;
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
            DevicePin dev;
            PinSubEventDev(entry.loginId, &dev);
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

// Event manager: subscriber list, SDK message translation, connection
// status and the disconnect pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/singleton.h"

class CToriaDeviceObjectImplement;

namespace vexio {

class CToriaEventMgr : public singleton<CToriaEventMgr> {
public:
    CToriaEventMgr() = default;
    ~CToriaEventMgr() override;

    // ---- subscriber list ----
    // Add (flag 1) or remove (flag 0) one entry of dev.
    void SetSubEventDev(CToriaDeviceObjectImplement* dev, int subscribe);
    // Remove every entry of dev (DestroyInstance). Waits until no other
    // thread is still delivering to dev or tearing it down, so that the
    // caller may delete it; deliveries on the calling thread itself (a host
    // destroying the object from inside its own event callback) stop at once.
    void RemoveSubEventDev(CToriaDeviceObjectImplement* dev);
    // First subscribed device object whose login handle is loginId; null when none.
    CToriaDeviceObjectImplement* FindSubEventDev(int64_t loginId);
    // Entries in the subscriber list (tests, diagnostics).
    size_t SubscriberCount();

    // FindSubEventDev for a caller that goes on using the object after the
    // list's lock is released: the object stays alive (RemoveSubEventDev waits)
    // until the pin is dropped.
    class DevicePin {
    public:
        DevicePin() = default;
        DevicePin(DevicePin&& other) noexcept;
        DevicePin& operator=(DevicePin&&) = delete;
        DevicePin(const DevicePin&) = delete;
        DevicePin& operator=(const DevicePin&) = delete;
        ~DevicePin();

        CToriaDeviceObjectImplement* get() const { return m_state ? m_state->dev : nullptr; }
        CToriaDeviceObjectImplement* operator->() const { return get(); }
        explicit operator bool() const { return get() != nullptr; }
        // False once RemoveSubEventDev ran for the object on this very thread.
        bool Alive() const { return m_state && !m_state->revoked.load(); }

        struct State {
            CToriaDeviceObjectImplement* dev = nullptr;
            std::thread::id thread;
            std::atomic<bool> revoked{false};
        };

    private:
        friend class CToriaEventMgr;
        DevicePin(CToriaEventMgr* owner, std::shared_ptr<State> state) : m_owner(owner), m_state(std::move(state)) {}
        CToriaEventMgr* m_owner = nullptr;
        std::shared_ptr<State> m_state;
    };
    DevicePin PinSubEventDev(int64_t loginId);

    // ---- SDK callbacks ----
    int EventMsgCb(uint32_t command, int64_t loginId, char* buffer, uint32_t length, const char* address,
                   int port, void* user);
    void ProcDisconnect(int64_t loginId, const char* address, int port, void* user);
    static void ProcDevReconnect(int64_t loginId, const char* address, int port, void* user);

    // ---- connection status (conn_status.cpp) ----
    // Report status 1 (online) or 0 (offline) of dev (null: the subscriber
    // of *loginHandle) to the host, unless the same status of that object
    // was already delivered. The status memory is the object's own.
    void NotifyConnStatus(CToriaDeviceObjectImplement* dev, int32_t status, std::atomic<int64_t>* loginHandle);
    // A fresh SDK login succeeded for dev, whose handle variable is
    // loginHandle: the object counts as online, without an event. dev may be
    // null (a login made for no device object).
    void OnDeviceLogin(CToriaDeviceObjectImplement* dev, std::atomic<int64_t>* loginHandle);

    // ---- disconnect pool ----
    int StartDisconnectPool();  // 1
    int StopDisconnectPool();   // 0
    size_t QueuedDisconnects();
    // Wait until the queue is empty and no worker is tearing a device down:
    // true, or false after timeoutMs (tests, diagnostics).
    bool WaitDisconnectsDone(int timeoutMs);

private:
    void DisconnectProcFunc();
    void ReleasePin(const std::shared_ptr<DevicePin::State>& state);

    struct DisconnectEntry {
        int64_t loginId;
        std::string address;
        int32_t port;
        uint32_t user;
    };

    std::mutex m_subMutex;
    std::list<CToriaDeviceObjectImplement*> m_subscribers;
    // Objects in use outside the lock (guarded by m_subMutex); m_pinCv
    // wakes RemoveSubEventDev when one is released.
    std::list<std::shared_ptr<DevicePin::State>> m_pins;
    std::condition_variable m_pinCv;

    std::mutex m_queueMutex;
    std::deque<DisconnectEntry> m_queue;
    // Wakes idle workers for a new report or a stop (guarded by m_queueMutex).
    std::condition_variable m_queueCv;
    // Entries taken out of the queue and still being torn down (guarded by
    // m_queueMutex); m_doneCv is told when one is finished.
    uint32_t m_inTeardown = 0;
    std::condition_variable m_doneCv;
    std::atomic<uint32_t> m_stop{0};
    std::vector<std::thread> m_workers;
};

}  // namespace vexio

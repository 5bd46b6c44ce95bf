// Event manager: subscriber list, SDK message translation, connection
// status and the disconnect pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "frame/singleton.h"

class CToriaDeviceObjectImplement;

namespace vexio {

class CToriaEventMgr : public singleton<CToriaEventMgr> {
    struct Subscriber;

public:
    CToriaEventMgr() = default;
    ~CToriaEventMgr() override;

    // ---- subscriber list ----
    // The list keeps its entries in the order they were added; an index from
    // login handle to the subscribed objects of that login, kept with it,
    // makes finding a login's first subscriber independent of the list's
    // length. An object is listed under the handle it held when it
    // subscribed; one whose login changes while it is subscribed is listed
    // again through RekeySubEventDev.
    //
    // Add (flag 1) or remove (flag 0) one entry of dev.
    void SetSubEventDev(CToriaDeviceObjectImplement* dev, int subscribe);
    // Remove every entry of dev (DestroyInstance). Waits until no other
    // thread is still delivering to dev or tearing it down, so that the
    // caller may delete it; deliveries on the calling thread itself (a host
    // destroying the object from inside its own event callback) stop at once.
    void RemoveSubEventDev(CToriaDeviceObjectImplement* dev);
    // First subscribed device object whose login handle is loginId; null when none.
    CToriaDeviceObjectImplement* FindSubEventDev(int64_t loginId);
    // dev's login handle changed (a new login of a subscribed object): its
    // entries are found under the new handle from now on. Nothing for an
    // object that is not subscribed.
    void RekeySubEventDev(CToriaDeviceObjectImplement* dev);
    // Entries in the subscriber list (tests, diagnostics).
    size_t SubscriberCount();

    // FindSubEventDev for a caller that goes on using the object after the
    // list's lock is released: the object stays alive (RemoveSubEventDev
    // waits) until the pin ends. A pin lives on its user's stack and is
    // linked into the object's list of pins: pinning allocates nothing.
    class DevicePin {
    public:
        DevicePin() = default;
        ~DevicePin();
        DevicePin(const DevicePin&) = delete;
        DevicePin& operator=(const DevicePin&) = delete;

        CToriaDeviceObjectImplement* get() const { return m_dev; }
        CToriaDeviceObjectImplement* operator->() const { return m_dev; }
        explicit operator bool() const { return m_dev != nullptr; }
        // False once RemoveSubEventDev ran for the object on this very thread.
        bool Alive() const { return m_dev != nullptr && !m_revoked.load(); }

    private:
        friend class CToriaEventMgr;
        CToriaEventMgr* m_owner = nullptr;
        Subscriber* m_subscriber = nullptr;
        CToriaDeviceObjectImplement* m_dev = nullptr;
        std::thread::id m_thread;
        std::atomic<bool> m_revoked{false};
        // The object's other pins (guarded by the owner's m_subMutex).
        DevicePin* m_prev = nullptr;
        DevicePin* m_next = nullptr;
    };
    // Pin the first subscriber of loginId; the pin stays empty when there is none.
    void PinSubEventDev(int64_t loginId, DevicePin* pin);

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

    // What the list knows of one device object: its entries and the
    // deliveries in progress to it. Kept while either exists.
    struct Subscriber {
        CToriaDeviceObjectImplement* dev = nullptr;
        int64_t login = 0;              // the handle it is indexed under while it has entries
        std::vector<uint64_t> entries;  // order numbers of its entries in the list, ascending
        DevicePin* pins = nullptr;      // deliveries in progress to dev
        int removers = 0;               // RemoveSubEventDev calls waiting for those
    };
    // All with m_subMutex held.
    void Index(Subscriber* subscriber);
    void Unindex(Subscriber* subscriber);
    void ForgetIfUnused(Subscriber* subscriber);
    Subscriber* FirstSubscriber(int64_t loginId);
    void ReleasePin(DevicePin* pin);

    struct DisconnectEntry {
        int64_t loginId;
        std::string address;
        int32_t port;
        uint32_t user;
    };

    std::mutex m_subMutex;  // guards everything down to m_pinCv
    // Every object with entries or pins; the nodes stay where they are.
    std::unordered_map<CToriaDeviceObjectImplement*, Subscriber> m_byDevice;
    // Objects with entries by the login handle they are indexed under, in
    // the list's order (the order number of their first entry).
    std::unordered_map<int64_t, std::vector<Subscriber*>> m_byLogin;
    uint64_t m_nextEntry = 0;
    size_t m_entryCount = 0;
    // RemoveSubEventDev calls waiting for pins; m_pinCv wakes them when a
    // pin ends.
    int m_pinWaiters = 0;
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

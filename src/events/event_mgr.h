// Event manager: subscriber list, SDK message translation, connection
// status and the disconnect pool.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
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
    // Remove every entry of dev (DestroyInstance).
    void RemoveDevice(CToriaDeviceObjectImplement* dev);
    // First subscribed device object whose login handle is loginId; null when none.
    CToriaDeviceObjectImplement* FindSubEventDev(int64_t loginId);

    // ---- SDK callbacks ----
    int EventMsgCb(uint32_t command, int64_t loginId, char* buffer, uint32_t length, const char* address,
                   int port, void* user);
    void ProcDisconnect(int64_t loginId, const char* address, int port, void* user);
    static void ProcDevReconnect(int64_t loginId, const char* address, int port, void* user);

    // ---- connection status ----
    void NotifyConnStatus(CToriaDeviceObjectImplement* dev, int32_t status, std::atomic<int64_t>* loginHandle);
    // A fresh SDK login succeeded for the handle variable loginHandle.
    void OnDeviceLogin(std::atomic<int64_t>* loginHandle);

    // ---- disconnect pool ----
    int StartDisconnectPool();  // 1
    int StopDisconnectPool();   // 0
    size_t QueuedDisconnects();

    // ---- connection-status state (one for the whole plugin) ----
    // Last status handed to NotifyConnStatus: 1 online, 0 offline, -1 unknown.
    std::atomic<int32_t> m_nConnStatus{-1};
    // 1 once the event for m_nConnStatus has reached the host.
    std::atomic<uint8_t> m_isReport{0};

private:
    void DisconnectProcFunc();

    struct DisconnectEntry {
        int64_t loginId;
        std::string address;
        int32_t port;
        uint32_t user;
    };

    std::mutex m_subMutex;
    std::list<CToriaDeviceObjectImplement*> m_subscribers;

    std::mutex m_queueMutex;
    std::deque<DisconnectEntry> m_queue;
    // Wakes idle workers for a new report or a stop (guarded by m_queueMutex).
    std::condition_variable m_queueCv;
    std::atomic<uint32_t> m_stop{0};
    std::vector<std::thread> m_workers;
};

}  // namespace vexio

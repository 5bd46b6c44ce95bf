// Shared login registry: one SDK login per login key, reference counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "frame/singleton.h"
#include "login/login_key.h"
#include "vexio/vexio_records.h"

class CToriaDeviceObjectImplement;

namespace vexio {

class CTRHandleMgr : public singleton<CTRHandleMgr> {
public:
    CTRHandleMgr() = default;
    ~CTRHandleMgr() override;

    // 0 on success, -1 on failure. Logs in through the SDK when no entry
    // exists; waits for a login of the same key in progress. owner is the
    // device object whose handle variable `handle` is (null when none): a
    // fresh SDK login marks that object online.
    int QueryLoginId(const trInfo* key, std::atomic<int64_t>* handle, VexioDvrInfo* info,
                     CToriaDeviceObjectImplement* owner = nullptr);
    void LogoutDevice(const trInfo* key, int64_t handle);
    void ForceLogoutDevice(const trInfo* key, int64_t handle);
    // ForceLogoutDevice for the entry that holds this handle, whatever its
    // key: a login the SDK reported as lost while no subscribed object held
    // it. Nothing happens when no entry holds the handle.
    void ForceLogoutByHandle(int64_t handle);
    // The key of the finished entry that holds this handle, `otherwise` when
    // no entry holds it. An object's own key may have been refilled since it
    // took a login (a playback or a stream on the object, an OpenDevice
    // under way); its logins go back under the keys they were taken with.
    trInfo KeyHolding(int64_t handle, const trInfo& otherwise);
    // Fallback login through the SDK's second method; handle or 0.
    int64_t LoginSecondDevice(const char* address, uint16_t port, const char* user, const char* password,
                              VexioDvrInfo* info);

    // Number of entries (tests, diagnostics).
    size_t EntryCount();

    // Fini: mark destroyed, delete the instance under its creation mutex.
    static void Destroy();

private:
    struct Entry {
        uint32_t refCount = 0;
        int64_t handle = 0;
        uint32_t loggingIn = 0;
        VexioDvrInfo info{};
        // How the entry's own login ended, kept for the callers that wait
        // for it (they may look after the entry is gone): kLoginPending,
        // kLoginSucceeded or kLoginFailed. Read and written under m_mutex.
        std::shared_ptr<int> outcome;
        trInfo key;  // for the log lines of a logout by handle
    };
    using Entries = std::map<std::string, std::unique_ptr<Entry>>;
    static constexpr int kLoginPending = 0;
    static constexpr int kLoginSucceeded = 1;
    static constexpr int kLoginFailed = -1;
    // WaitForLoginInProgress: the login waited on succeeded, but its entry
    // was given back before the waiter looked again.
    static constexpr int kStartOver = 1;
    // Remove the entry (mutex held through `lock`, released here), end the
    // SDK login and write the ForceLogoutDevice line.
    void ForceLogoutEntry(Entries::iterator it, std::unique_lock<std::mutex>& lock);
    // Wait for a login of the same key in progress (its outcome as the
    // entry carried it); 0, -1 or kStartOver. See QueryLoginId.
    int WaitForLoginInProgress(const trInfo* key, const std::string& keyText, const std::shared_ptr<int>& outcome,
                               std::atomic<int64_t>* handle, VexioDvrInfo* info);
    // Hand out a reference to a finished entry (mutex held).
    void TakeReference(const trInfo* key, Entry* entry, std::atomic<int64_t>* handle, VexioDvrInfo* info);

    std::mutex m_mutex;
    Entries m_entries;
};

}  // namespace vexio

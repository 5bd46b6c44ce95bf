// Shared login registry. One mutex guards the map and every entry field; it
// is never held across an SDK login or logout: the logging-in flag of an
// entry stands for the login in progress.
#include "login/handle_mgr.h"
#include "login/device_info.h"

#include <cstring>
#include <new>

#include "events/event_mgr.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/platform.h"
#include "trnetsdk.h"

namespace vexio {

namespace {

// Together with the sleep below this bounds a waiter: 20 looks with 100 ms after each give up
// after about two seconds, while the login waited on carries on by itself.
constexpr int kWaitAttempts = 20;
constexpr uint32_t kWaitSleepMs = 100;

// The SDK's second login method reports this error value on the first
// method when the device only accepts the second one.
constexpr int kUseSecondLogin = -1;

// Lines of the private helpers below belong to the operation the host sees.
constexpr const char* kQueryLoginId = "CTRHandleMgr::QueryLoginId";

// The port is held unsigned but logged with %d, so the log lines take it through this cast.
int PortArg(const trInfo* key) { return static_cast<int>(key->port); }


}  // namespace

CTRHandleMgr::~CTRHandleMgr() = default;  // entries are dropped without an SDK logout

void CTRHandleMgr::Destroy() { DestroyInstance(); }

// Counts entries whose login is still running too, since QueryLoginId inserts the entry before it
// calls the SDK.
size_t CTRHandleMgr::EntryCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

// Expects an entry whose logging-in flag is 0. Handle, count and device information are handed
// over in one locked section, so the entry cannot be given back between them. Each reference taken
// here is to be matched by one LogoutDevice with the same key and handle.
void CTRHandleMgr::TakeReference(const trInfo* key, Entry* entry, std::atomic<int64_t>* handle,
                                 VexioDvrInfo* info) {
    handle->store(entry->handle);
    ++entry->refCount;
    *info = entry->info;
    VX_LOG_AS(kQueryLoginId, 3,
              "[UserID=" VX_PRId64 ",count=%u,device=%s:%d:%s,streamtype=%d]TR device login, get login id",
           entry->handle, entry->refCount, key->address.c_str(), PortArg(key), key->userName.c_str(),
           key->streamType);
}

// Polls the map instead of blocking on a condition: each look takes the mutex briefly, and the
// caller must not hold it. Only the return value 0 carries a reference; after -1 or kStartOver
// there is nothing to give back.
int CTRHandleMgr::WaitForLoginInProgress(const trInfo* key, const std::string& keyText,
                                         const std::shared_ptr<int>& outcome, std::atomic<int64_t>* handle,
                                         VexioDvrInfo* info) {
    VX_LOGC_AS(kQueryLoginId, 4, KOR_GENERAL, "[device=%s:%d:%s,streamtype = %d]TR device is logining",
               key->address.c_str(),
            PortArg(key), key->userName.c_str(), key->streamType);
    for (int attempt = 0; attempt < kWaitAttempts; ++attempt) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_entries.find(keyText);
            // Comparing the shared pointers, not the values, tells the awaited entry from a newer
            // one inserted under the same key after it was removed.
            if (it == m_entries.end() || it->second->outcome != outcome) {
                // The entry waited on is gone. Its login failed: so does this
                // caller. It succeeded and was given back in the meantime:
                // look the key up again.
                return *outcome == kLoginSucceeded ? kStartOver : -1;
            }
            // A failed login removes its entry and leaves the flag set, so a cleared flag on the
            // awaited entry means that its handle is usable.
            if (it->second->loggingIn == 0) {
                TakeReference(key, it->second.get(), handle, info);
                return 0;
            }
        }
        // Sleeps outside the locked scope, because the thread logging in needs the mutex to
        // publish its result.
        platform::SleepMs(kWaitSleepMs);
    }
    return -1;
}

// The first caller for a key inserts an entry, logs in without the mutex and publishes the result;
// later callers share the finished entry or wait for it. For three callers with one key there is
// one TR_Login and the count ends at 3.
int CTRHandleMgr::QueryLoginId(const trInfo* key, std::atomic<int64_t>* handle, VexioDvrInfo* info,
                               CToriaDeviceObjectImplement* owner) {
    if (key == nullptr || handle == nullptr || info == nullptr) {
        SetLastError(LASTERR_NULL_ARGUMENT);
        return -1;
    }
    // The text covers user, password and stream type as well, so the same device opened with
    // stream types 0 and 1 gets two entries and two SDK logins.
    const std::string keyText = key->KeyText();
    VX_LOG(3, "ip %s port %d start login", key->address.c_str(), PortArg(key));

    Entry* created = nullptr;
    // Runs again only for kStartOver; otherwise a pass shares an entry, returns the result of a
    // wait, or inserts a new entry and leaves the loop.
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto it = m_entries.find(keyText);
        if (it != m_entries.end()) {
            if (it->second->loggingIn != 1) {
                TakeReference(key, it->second.get(), handle, info);
                return 0;
            }
            // Copied under the lock so that the result can still be read after the entry itself
            // has been erased.
            const std::shared_ptr<int> outcome = it->second->outcome;
            // WaitForLoginInProgress locks the same non-recursive mutex, so keeping it here would
            // deadlock.
            lock.unlock();
            const int waited = WaitForLoginInProgress(key, keyText, outcome, handle, info);
            if (waited == kStartOver) continue;
            return waited;
        }
        try {
            // The lookup and this insertion share one locked section, so two callers cannot both
            // find the key missing and log in twice. The count stays 0 until the login has
            // succeeded.
            auto entry = std::make_unique<Entry>();
            entry->loggingIn = 1;
            entry->outcome = std::make_shared<int>(kLoginPending);
            entry->key = *key;
            created = entry.get();
            m_entries.emplace(keyText, std::move(entry));
        } catch (const std::bad_alloc&) {
            return -1;
        }
        break;
    }

    // Only this caller removes an entry whose logging-in flag is set, so
    // `created` stays valid until the flag is cleared below.
    const uint16_t port = static_cast<uint16_t>(key->port & 0xFFFFu);
    TR_DEVICEINFO sdkInfo{};
    int error = 0;
    int64_t loginId = TR_Login(key->address.c_str(), port, key->userName.c_str(), key->password.c_str(), &sdkInfo,
                               &error);
    // The caller's variable must hold the new handle before OnDeviceLogin receives a pointer to
    // it; after a failed first method it holds 0.
    handle->store(loginId);
    VexioDvrInfo loginInfo = FromSdkInfo(sdkInfo);
    // Only handle 0 together with error -1 leads to the second method; with another error value
    // the login fails at once.
    if (loginId == 0 && error == kUseSecondLogin) {
        VexioDvrInfo secondInfo{};
        loginId = LoginSecondDevice(key->address.c_str(), port, key->userName.c_str(), key->password.c_str(),
                                    &secondInfo);
        handle->store(loginId);
        if (loginId != 0) loginInfo = secondInfo;
    }

    if (loginId == 0) {
        uint32_t code = 0;
        VX_SDK_FAILURE(code, "[DevIP=%s,port=%d,trnetsdk.errorcode=%d]TR_Login Fail", key->address.c_str(),
                       PortArg(key), VX_SDKERR);
        (void)code;
        // Declared outside the locked scope so that the entry is destroyed after the mutex has
        // been released.
        std::unique_ptr<Entry> removed;
        {
            // The outcome is set in the same locked section that erases the entry. A waiter that
            // finds the entry gone therefore reads kLoginFailed, not kLoginPending, and does not
            // start over.
            std::lock_guard<std::mutex> lock(m_mutex);
            *created->outcome = kLoginFailed;
            auto it = m_entries.find(keyText);
            if (it != m_entries.end() && it->second.get() == created) {
                removed = std::move(it->second);
                m_entries.erase(it);
            }
        }
        return -1;
    }

    VX_LOG(3, "[UserID=" VX_PRId64 ",device=%s:%d:%s,streamtype=%d]TR device logined\n", loginId,
           key->address.c_str(), PortArg(key), key->userName.c_str(), key->streamType);
    // Called with the mutex free and the logging-in flag still set, so callers with the same key
    // keep waiting until this returns.
    CToriaEventMgr::Instance()->OnDeviceLogin(owner, handle);

    // The fields become visible together when this lock is released, so their order inside the
    // section does not matter to waiters. The count goes from 0 to 1 for this caller.
    std::lock_guard<std::mutex> lock(m_mutex);
    created->handle = loginId;
    ++created->refCount;
    created->loggingIn = 0;
    *created->outcome = kLoginSucceeded;
    created->info = loginInfo;
    *info = loginInfo;
    return 0;
}

// Gives back one reference and ends the SDK login with the last one. The handle must match the
// entry, so a late call with the handle of an earlier login cannot lower the count of a newer one.
void CTRHandleMgr::LogoutDevice(const trInfo* key, int64_t handle) {
    if (key == nullptr) return;
    const std::string keyText = key->KeyText();
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_entries.find(keyText);
    // An entry whose login is still in progress has no handle yet: nobody can
    // give a reference back to it.
    if (it == m_entries.end() || it->second->loggingIn != 0 || it->second->handle != handle) {
        VX_LOGC(5, KOR_GENERAL, "[UserID=" VX_PRId64 ",device=%s:%d:%s,streamtype=%d]TR device logout error !!!",
                handle, key->address.c_str(), PortArg(key), key->userName.c_str(), key->streamType);
        return;
    }
    Entry* entry = it->second.get();
    --entry->refCount;
    VX_LOG(3, "[UserID=" VX_PRId64 ",count=%u,device=%s:%d:%s,streamtype=%d]TR device Logout", handle,
           entry->refCount, key->address.c_str(), PortArg(key), key->userName.c_str(), key->streamType);
    // With two holders the first call brings the count from 2 to 1 and stops here; the second
    // brings it to 0 and goes on to the SDK logout.
    if (static_cast<int32_t>(entry->refCount) > 0) return;
    // Erased before the mutex is released, so a QueryLoginId arriving during the SDK logout starts
    // a new login instead of receiving the handle being closed.
    m_entries.erase(it);
    lock.unlock();
    TR_Logout(handle);
    VX_LOG(3, "[UserID=" VX_PRId64 ",device=%s:%d:%s,streamtype=%d]TR device Logout", handle, key->address.c_str(),
           PortArg(key), key->userName.c_str(), key->streamType);
}

// Ends the login whatever its reference count. Other holders keep a handle that is no longer
// registered; their later LogoutDevice finds no match and only writes the error line.
void CTRHandleMgr::ForceLogoutDevice(const trInfo* key, int64_t handle) {
    if (key == nullptr) {
        VX_LOG(3, "ForceLogoutDevice trInfo is NULL");
        return;
    }
    const std::string keyText = key->KeyText();
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_entries.find(keyText);
    if (it == m_entries.end() || it->second->loggingIn != 0 || it->second->handle != handle) {
        VX_LOGC(5, KOR_GENERAL, "[UserID=" VX_PRId64 ",device=%s:%d:%s,streamtype=%d]TR ForceLogoutDevice error !",
                handle, key->address.c_str(), PortArg(key), key->userName.c_str(), key->streamType);
        return;
    }
    ForceLogoutEntry(it, lock);
}

trInfo CTRHandleMgr::KeyHolding(int64_t handle, const trInfo& otherwise) {
    if (handle != 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_entries) {
            if (entry.second->loggingIn == 0 && entry.second->handle == handle) return entry.second->key;
        }
    }
    return otherwise;
}

// The map is ordered by key text, so finding a handle takes a walk over the entries. Entries still
// logging in are passed over because their handle is not set yet.
void CTRHandleMgr::ForceLogoutByHandle(int64_t handle) {
    if (handle == 0) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second->loggingIn == 0 && it->second->handle == handle) {
            // The call erases the iterator's element and releases the mutex, so the loop must not
            // continue after it.
            ForceLogoutEntry(it, lock);
            return;
        }
    }
}

void CTRHandleMgr::ForceLogoutEntry(Entries::iterator it, std::unique_lock<std::mutex>& lock) {
    // Taking ownership before the erase keeps the handle and key alive for the SDK logout and the
    // log line, both of which run without the mutex.
    const std::unique_ptr<Entry> entry = std::move(it->second);
    m_entries.erase(it);
    lock.unlock();
    TR_Logout(entry->handle);
    const trInfo& key = entry->key;
    VX_LOG_AS("CTRHandleMgr::ForceLogoutDevice", 3,
              "[UserID=" VX_PRId64 ",device=%s:%d:%s,streamtype=%d]TR ForceLogoutDevice", entry->handle,
              key.address.c_str(), PortArg(&key), key.userName.c_str(), key.streamType);
}

// Uses no registry state and takes no lock; the caller stores the result in the entry. The device
// information is written only on success, so *info is unchanged after a 0.
int64_t CTRHandleMgr::LoginSecondDevice(const char* address, uint16_t port, const char* user, const char* password,
                                        VexioDvrInfo* info) {
    if (address == nullptr || user == nullptr || password == nullptr) {
        SetLastError(LASTERR_NULL_ARGUMENT);
        VX_LOGC(5, KOR_INVALID_PARAM, "login address or credentials missing");
        return 0;
    }
    TR_DEVICEINFO_EX block{};
    int error = 0;
    const int64_t loginId = TR_LoginEx(address, port, user, password, 0, nullptr, &block, &error);
    if (loginId == 0) {
        uint32_t code = 0;
        VX_SDK_FAILURE(code, "[DevIP=%s,port=%d,trnetsdk.errorcode=%d, i32Error=%d]TR_Login Fail", address,
                       static_cast<int>(port), VX_SDKERR, error);
        (void)code;
        return 0;
    }
    if (info != nullptr) *info = FromSdkInfoEx(block);
    return loginId;
}

}  // namespace vexio

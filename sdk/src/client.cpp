/*
 * Keeps the table of device logins behind the SDK calls and turns events of the device link into
 * callbacks of the application. Login enters a provisional entry, asks the link, and then
 * establishes or removes it; OnSessionsDropped takes entries out again and, after a lost link, may
 * hand them to a background thread that repeats the login under the same handle. One mutex guards
 * the tables, callbacks and counters, and it is released before the link is asked to log in, log
 * out or reboot and before a callback runs. Init has to come first, and Cleanup ends logins,
 * threads and streams together.
 */
#include "client.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <exception>
#include <utility>

#include "client_log.h"
#include "client_media.h"
#include "net_link.h"
#include "net_tcp.h"

namespace trsdk {
namespace {

// Handles start above 32 bits, so that a caller that keeps them in a 32-bit
// value fails at once instead of on some later day.
constexpr int64_t kFirstHandle = (int64_t{1} << 32) + 1;

}  // namespace

Client& Client::Instance() {
    // Never destroyed: SDK threads may still run while the process exits.
    static Client* client = new Client(SharedDeviceLink());
    return *client;
}

Client::Client(DeviceLink& link) : m_link(link), m_nextHandle(kFirstHandle) { m_link.SetEvents(this); }

// A repeated call keeps the running dispatcher and only replaces the disconnect callback. A null
// callback is accepted, because the posted task tests for it.
uint32_t Client::Init(fDisConnect cb, void* user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) {
        try {
            m_dispatcher = Dispatcher::Start();
        } catch (const std::exception&) {
            // m_initialised is still false here, so a later call can try again.
            return TR_ERR_SYSTEM;
        }
        m_initialised = true;
    }
    m_disconnectCb = cb;
    m_disconnectUser = user;
    SdkLog::Instance().Write("TR_Init");
    return TR_NOERROR;
}

// Takes the shared state out under the lock and ends it afterwards without the lock, since the
// reconnect thread and the queued tasks need the mutex themselves to finish.
uint32_t Client::Cleanup() {
    std::unordered_map<TR_HANDLE, LoginEntry> logins;
    std::shared_ptr<Dispatcher> dispatcher;
    std::thread reconnects;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return TR_ERR_NOINIT;
        m_initialised = false;
        logins.swap(m_logins);
        m_reconnects.clear();
        // A thread started with generation 4 sees 5 and returns, even if Init has run again before
        // it wakes; a thread started after that gets 5 and is not confused with the old one.
        ++m_reconnectGeneration;
        // Moving the thread out leaves the member not joinable, which is what lets
        // WatchForReconnect start a new one after the next Init.
        reconnects = std::move(m_reconnectThread);
        m_reconnectCv.notify_all();
        dispatcher = std::move(m_dispatcher);
        m_dispatcher.reset();
        m_disconnectCb = nullptr;
        m_disconnectUser = nullptr;
        m_messageCb = nullptr;
        m_messageUser = nullptr;
        m_reconnectCb = nullptr;
        m_reconnectUser = nullptr;
    }
    // The devices forget the logins; a login still being answered is ended
    // by its own caller when it finds its entry gone.
    for (const auto& login : logins) m_link.Logout(static_cast<uint64_t>(login.first));
    // A login the reconnect thread is making now ends with it.
    if (reconnects.joinable()) reconnects.join();
    // Without the lock: a callback running now may call into the SDK.
    if (dispatcher) dispatcher->Stop();
    media::StopAllStreams();
    SdkLog::Instance().Write("TR_Cleanup: %u logins ended", static_cast<unsigned>(logins.size()));
    // Closed last, so that the steps above and the reconnect thread can still write their lines.
    SdkLog::Instance().Close();
    return TR_NOERROR;
}

uint32_t Client::SetMessageCallback(fMessCallBack cb, void* user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) return TR_ERR_NOINIT;
    m_messageCb = cb;
    m_messageUser = user;
    return TR_NOERROR;
}

// The callback is also the switch for reconnecting: OnSessionsDropped only watches a handle while
// one is set. Setting null later stops new watches, but handles already watched are still retried.
uint32_t Client::SetReconnectCallback(fHaveReConnect cb, void* user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) return TR_ERR_NOINIT;
    m_reconnectCb = cb;
    m_reconnectUser = user;
    return TR_NOERROR;
}

uint32_t Client::OpenLog(const TR_LOG_SET* settings) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return TR_ERR_NOINIT;
    }
    if (settings == nullptr || settings->dwSize != sizeof(TR_LOG_SET)) return TR_ERR_PARAM;
    const char* begin = settings->szLogPath;
    // The path may fill the whole array without a terminator; the search then ends at the array's
    // end and all of it is used.
    const char* end = std::find(begin, begin + sizeof(settings->szLogPath), '\0');
    if (!SdkLog::Instance().Open(std::string(begin, end))) return TR_ERR_SYSTEM;
    SdkLog::Instance().Write("TR_LogOpen");
    return TR_NOERROR;
}

uint32_t Client::CloseLog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return TR_ERR_NOINIT;
    }
    SdkLog::Instance().Close();
    return TR_NOERROR;
}

// Works in two locked steps with the link call between them, so other calls go on while a device
// answers. Whatever happened to the entry in between decides the result.
Client::LoginResult Client::Login(LoginMethod method, const char* address, unsigned short port, const char* user,
                                  const char* password) {
    LoginResult result;
    const char* name = method == LoginMethod::First ? "TR_Login" : "TR_LoginEx";
    LoginRequest request;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) {
            result.error = TR_ERR_NOINIT;
            return result;
        }
        if (address == nullptr || user == nullptr || password == nullptr) {
            result.error = TR_ERR_PARAM;
            return result;
        }
        // The handle and the link's session number are the same value, the first being 4294967297.
        // A failed login uses up its number too, so no handle is given out twice.
        request.session = static_cast<uint64_t>(m_nextHandle.fetch_add(1));
        request.address = address;
        request.port = port;
        request.user = user;
        request.password = password;
        request.method = method;
        LoginEntry entry;
        entry.address = address;
        entry.port = port;
        entry.user = user;
        entry.password = password;
        entry.method = method;
        // Entered before the link is asked, so that a drop reported during the login finds it.
        // ValidHandle, LoginDevice and LoginsAt pass over it until it is established.
        m_logins[static_cast<TR_HANDLE>(request.session)] = entry;
    }
    const TR_HANDLE handle = static_cast<TR_HANDLE>(request.session);

    LoginReply reply = m_link.Login(request);

    bool endOrphan = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_logins.find(handle);
        if (reply.error != TR_NOERROR) {
            if (it != m_logins.end()) m_logins.erase(it);
            result.error = reply.error;
            result.secondMethodOnly = reply.secondMethodOnly;
        } else if (it == m_logins.end()) {
            // TR_Cleanup ran while the device was answering.
            endOrphan = true;
            result.error = TR_ERR_NOINIT;
        } else if (it->second.dropped) {
            // The device dropped the login before it was established: the
            // login succeeded, and its disconnect follows.
            m_logins.erase(it);
            // The callback cannot be called directly here, because the mutex is held and the
            // posted task locks it as well.
            PostDisconnect(handle, request.address, port);
            result.handle = handle;
            ++m_loginCount;
        } else {
            it->second.established = true;
            result.handle = handle;
            ++m_loginCount;
        }
    }
    if (endOrphan) m_link.Logout(request.session);

    if (result.error == TR_NOERROR) {
        result.facts = std::move(reply.facts);
        SdkLog::Instance().Write("%s %s:%u user %s: handle %" PRId64, name, request.address.c_str(), port,
                                 request.user.c_str(), handle);
    } else {
        SdkLog::Instance().Write("%s %s:%u user %s: error 0x%08x", name, request.address.c_str(), port,
                                 request.user.c_str(), result.error);
    }
    return result;
}

// The caller must hold the mutex. A handle waiting for reconnect is not in m_logins, so it counts
// as unknown here.
bool Client::ValidHandle(TR_HANDLE handle, const char* operation) const {
    const auto it = m_logins.find(handle);
    if (it != m_logins.end() && it->second.established) return true;
    SdkLog::Instance().Write("%s: unknown handle %" PRId64, operation, handle);
    return false;
}

uint32_t Client::Logout(TR_HANDLE handle) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return TR_ERR_NOINIT;
        // A handle waiting for its device to come back: the waiting ends.
        if (m_reconnects.erase(handle) != 0) {
            // The link is not asked to log out. If the reconnect thread is logging this handle in
            // right now, it finds the entry gone afterwards and ends the new session itself.
            ++m_logoutCount;
            SdkLog::Instance().Write("TR_Logout %" PRId64 ": reconnect given up", handle);
            return TR_NOERROR;
        }
        if (!ValidHandle(handle, "TR_Logout")) return TR_ERR_INVALID_HANDLE;
        // Erased before the link is asked, so that a drop reported from now on finds no entry and
        // posts no disconnect. The handle is gone whatever the link returns.
        m_logins.erase(handle);
        ++m_logoutCount;
        m_goneCv.notify_all();
    }
    const uint32_t error = m_link.Logout(static_cast<uint64_t>(handle));
    SdkLog::Instance().Write("TR_Logout %" PRId64 ": 0x%08x", handle, error);
    return error;
}

uint32_t Client::Reboot(TR_HANDLE handle) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_initialised) return TR_ERR_NOINIT;
        if (!ValidHandle(handle, "TR_RebootDevice")) return TR_ERR_INVALID_HANDLE;
    }
    const uint32_t error = m_link.Reboot(static_cast<uint64_t>(handle));
    if (error == TR_ERR_INVALID_HANDLE) {
        // The device no longer knows the login (the fleet was reset).
        std::lock_guard<std::mutex> lock(m_mutex);
        m_logins.erase(handle);
    }
    SdkLog::Instance().Write("TR_RebootDevice %" PRId64 ": 0x%08x", handle, error);
    return error;
}

uint32_t Client::LoginDevice(TR_HANDLE handle, std::string* address, int* port) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_initialised) return TR_ERR_NOINIT;
    const auto it = m_logins.find(handle);
    if (it == m_logins.end() || !it->second.established) return TR_ERR_INVALID_HANDLE;
    if (address != nullptr) *address = it->second.address;
    if (port != nullptr) *port = it->second.port;
    return TR_NOERROR;
}

// held also includes logins still being answered: two entries in m_logins and one waiting give
// held 3 and reconnecting 1. A reconnect does not raise logins, nor does a drop raise logouts.
Client::LoginCounts Client::Counts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    LoginCounts counts;
    counts.logins = m_loginCount;
    counts.logouts = m_logoutCount;
    counts.held = static_cast<uint32_t>(m_logins.size() + m_reconnects.size());
    counts.reconnecting = static_cast<uint32_t>(m_reconnects.size());
    return counts;
}

// Addresses are compared as the text given to Login, so a host name does not match its numeric
// address.
std::vector<TR_HANDLE> Client::LoginsAt(const std::string& address, int port) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<TR_HANDLE> handles;
    for (const auto& login : m_logins) {
        if (login.second.established && login.second.port == port && login.second.address == address) {
            handles.push_back(login.first);
        }
    }
    return handles;
}

// A handle counts as gone when it is unknown, not yet established or waiting for reconnect, so an
// empty list returns true at once. False means the time ran out.
bool Client::WaitGone(const std::vector<TR_HANDLE>& handles, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_goneCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (TR_HANDLE handle : handles) {
            const auto it = m_logins.find(handle);
            if (it != m_logins.end() && it->second.established) return false;
        }
        return true;
    });
}

int Client::WaitIdle(int timeoutMs) {
    if (timeoutMs < 0) return -1;
    std::shared_ptr<Dispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy keeps the dispatcher alive if Cleanup drops its own meanwhile, and the wait
        // runs without the mutex because the tasks need it.
        dispatcher = m_dispatcher;
    }
    return dispatcher ? dispatcher->WaitIdle(timeoutMs) : 0;
}

void Client::OnSessionsDropped(const std::vector<DroppedSession>& sessions) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const DroppedSession& session : sessions) {
        const TR_HANDLE handle = static_cast<TR_HANDLE>(session.session);
        const auto it = m_logins.find(handle);
        if (it == m_logins.end()) continue;
        SdkLog::Instance().Write("disconnected %" PRId64 " %s:%d", handle, session.address.c_str(), session.port);
        if (!it->second.established) {
            // Only marked, as Login is still waiting for its reply. It posts the disconnect itself
            // if the login succeeded; after a failure the application hears of no disconnect.
            it->second.dropped = true;
        } else {
            // Moved out first, because erasing destroys the entry and its credentials are needed
            // for the reconnect.
            LoginEntry entry = std::move(it->second);
            m_logins.erase(it);
            PostDisconnect(handle, session.address, session.port);
            if (session.linkLost && m_reconnectCb != nullptr) WatchForReconnect(handle, std::move(entry));
        }
    }
    m_goneCv.notify_all();
}

// The caller must hold the mutex. One thread serves all waiting handles and stays until Cleanup,
// so a joinable thread means that the new entry will be picked up.
void Client::WatchForReconnect(TR_HANDLE handle, LoginEntry entry) {
    entry.established = false;
    entry.dropped = false;
    m_reconnects[handle] = std::move(entry);
    if (m_reconnectThread.joinable()) return;
    try {
        m_reconnectThread = std::thread(&Client::ReconnectLoop, this, m_reconnectGeneration);
    } catch (const std::exception&) {
        // No thread: the handle stays dropped, as without automatic reconnect.
        m_reconnects.erase(handle);
        SdkLog::Instance().Write("no reconnect thread for %" PRId64, handle);
    }
}

void Client::ReconnectLoop(uint64_t generation) {
    const auto interval = std::chrono::milliseconds(net::KeepAliveIntervalMs());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The wait gives up the mutex. A newly watched handle does not cut it short, so its first
        // attempt comes when the current interval ends.
        m_reconnectCv.wait_for(lock, interval, [&] { return m_reconnectGeneration != generation; });
        if (m_reconnectGeneration != generation) return;
        if (!net::Remote()) {
            // The link was switched away from the devices that went.
            m_reconnects.clear();
            continue;
        }
        // A copy, because Logout, Cleanup and new drops may change the table while the logins
        // below run unlocked.
        const std::vector<std::pair<TR_HANDLE, LoginEntry>> watched(m_reconnects.begin(), m_reconnects.end());
        lock.unlock();
        for (const auto& item : watched) {
            const TR_HANDLE handle = item.first;
            const LoginEntry& entry = item.second;
            LoginRequest request;
            // The old number is used again, so the application's handle becomes valid once more.
            request.session = static_cast<uint64_t>(handle);
            request.address = entry.address;
            request.port = static_cast<uint16_t>(entry.port);
            request.user = entry.user;
            request.password = entry.password;
            request.method = entry.method;
            const LoginReply reply = m_link.Login(request);
            bool unwanted = false;
            lock.lock();
            const auto it = m_reconnects.find(handle);
            if (reply.error == TR_NOERROR) {
                if (it == m_reconnects.end() || m_reconnectGeneration != generation) {
                    // Logged out or cleaned up meanwhile.
                    unwanted = true;
                } else {
                    LoginEntry back = std::move(it->second);
                    m_reconnects.erase(it);
                    back.established = true;
                    // Entered before the callback is posted, so that the application can use the
                    // handle from within it. After a failed login the entry simply stays for the
                    // next round.
                    m_logins[handle] = std::move(back);
                    SdkLog::Instance().Write("reconnected %" PRId64 " %s:%d", handle, entry.address.c_str(),
                                             entry.port);
                    PostReconnect(handle, entry.address, entry.port);
                }
            }
            // Read under the lock but acted on after the logout, so that a session made during
            // Cleanup is still ended.
            const bool over = m_reconnectGeneration != generation;
            lock.unlock();
            if (unwanted) m_link.Logout(request.session);
            if (over) break;
        }
        // Also reached after the break; the wait at the top of the loop needs the mutex held.
        lock.lock();
    }
}

// The caller must hold the mutex. The callback is read when the task runs, not when it is posted,
// so a change or Cleanup in between takes effect.
void Client::PostReconnect(TR_HANDLE handle, const std::string& address, int port) {
    if (!m_dispatcher) return;
    m_dispatcher->Post([this, handle, address, port] {
        fHaveReConnect cb = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cb = m_reconnectCb;
            user = m_reconnectUser;
        }
        if (cb != nullptr) cb(handle, address.c_str(), port, user);
    });
}

void Client::PostDisconnect(TR_HANDLE handle, const std::string& address, int port) {
    if (!m_dispatcher) return;
    m_dispatcher->Post([this, handle, address, port] {
        fDisConnect cb = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cb = m_disconnectCb;
            user = m_disconnectUser;
        }
        // Called without the mutex, so the application may call back into the SDK. The address
        // belongs to the task and is valid only during the call.
        if (cb != nullptr) cb(handle, address.c_str(), port, user);
    });
}

}  // namespace trsdk

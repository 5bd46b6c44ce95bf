// The SDK's client side: initialisation, the application's callbacks, the
// login handles and the callback thread. Devices are reached only through
// the DeviceLink.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "client_dispatcher.h"
#include "link.h"
#include "trnetsdk.h"

namespace trsdk {

class Client final : public LinkEvents {
public:
    static Client& Instance();

    // Each returns 0 or the SDK error number.
    uint32_t Init(fDisConnect cb, void* user);
    uint32_t Cleanup();
    uint32_t SetMessageCallback(fMessCallBack cb, void* user);
    uint32_t SetReconnectCallback(fHaveReConnect cb, void* user);
    uint32_t OpenLog(const TR_LOG_SET* settings);
    uint32_t CloseLog();

    struct LoginResult {
        uint32_t error = 0;
        bool secondMethodOnly = false;
        TR_HANDLE handle = 0;
        DeviceFacts facts;
    };
    LoginResult Login(LoginMethod method, const char* address, unsigned short port, const char* user,
                      const char* password);
    uint32_t Logout(TR_HANDLE handle);
    uint32_t Reboot(TR_HANDLE handle);

    // Wait for every callback scheduled so far; 0 or -1.
    int WaitIdle(int timeoutMs);

    // Handles handed out and ended since the start, and held now
    // (TRSIM_LoginStats).
    struct LoginCounts {
        uint64_t logins = 0;        // successful TR_Login / TR_LoginEx
        uint64_t logouts = 0;       // TR_Logout that ended a held handle
        uint32_t held = 0;          // established, being answered, or lost and waiting to reconnect
        uint32_t reconnecting = 0;  // of them, lost and waiting
    };
    LoginCounts Counts() const;

    // The established logins on the device at address:port now.
    std::vector<TR_HANDLE> LoginsAt(const std::string& address, int port) const;
    // Wait until none of handles is an established login any more: over
    // TCP a device's drop reaches the client on its login's own I/O thread,
    // after the control reply. False after timeoutMs.
    bool WaitGone(const std::vector<TR_HANDLE>& handles, int timeoutMs) const;

    void OnSessionsDropped(const std::vector<DroppedSession>& sessions) override;

    // ---- events (client_events.cpp); each returns 0 or the SDK error number ----
    uint32_t Listen(TR_HANDLE handle, bool start, bool extended);
    uint32_t IOControl(TR_HANDLE handle, int type, const void* state, int length);
    uint32_t QueryIOControlState(TR_HANDLE handle, int type, void* state, int maxLength, int* count);
    int OnAlarm(const std::vector<uint64_t>& sessions, const std::string& address, int port, uint32_t command,
                const std::vector<uint8_t>& buffer) override;
    int OnAlarms(const std::vector<AlarmReach>& alarms) override;

    // ---- generic requests (client_requests.cpp) ----
    // On an established login: the device's reply, or TR_ERR_NOINIT /
    // TR_ERR_INVALID_HANDLE without a request.
    LinkReply Call(TR_HANDLE handle, LinkRequest request);
    // A control request for the device at request.address:request.port;
    // works whether or not the SDK is initialised.
    LinkReply Control(const LinkRequest& request);
    // A request to every device on the local network (client_status_api.cpp):
    // the replies, or TR_ERR_NOINIT in *error before TR_Init.
    std::vector<LinkReply> Broadcast(const LinkRequest& request, uint32_t* error);

    // ---- media (client_media*.cpp) ----
    // 0 when the handle is an established login (with its device's address
    // and port); else TR_ERR_NOINIT or TR_ERR_INVALID_HANDLE.
    uint32_t LoginDevice(TR_HANDLE handle, std::string* address, int* port) const;
    DeviceLink& Link() { return m_link; }

private:
    explicit Client(DeviceLink& link);

    struct LoginEntry {
        std::string address;
        int port = 0;
        bool established = false;  // false while the device is still answering the login
        bool dropped = false;      // the device dropped it before it was established
        // What logs the handle in again after its link was lost.
        std::string user;
        std::string password;
        LoginMethod method = LoginMethod::First;
    };

    // Both with m_mutex held.
    bool ValidHandle(TR_HANDLE handle, const char* operation) const;
    // 0 when the SDK is initialised and handle an established login.
    uint32_t CheckLogin(TR_HANDLE handle, const char* operation) const;
    void PostDisconnect(TR_HANDLE handle, const std::string& address, int port);

    // ---- automatic reconnect ----
    // With m_mutex held: watch a handle whose link was lost, starting the
    // reconnect thread when it is not running.
    void WatchForReconnect(TR_HANDLE handle, LoginEntry entry);
    // The reconnect thread: every keep-alive interval, each watched handle
    // logs in again under its own session id; once the device accepts, the
    // handle is an established login again and the reconnect callback runs.
    void ReconnectLoop(uint64_t generation);
    void PostReconnect(TR_HANDLE handle, const std::string& address, int port);

    DeviceLink& m_link;
    std::atomic<int64_t> m_nextHandle;

    mutable std::mutex m_mutex;  // guards everything below; never held across a link request
    bool m_initialised = false;
    fDisConnect m_disconnectCb = nullptr;
    void* m_disconnectUser = nullptr;
    fMessCallBack m_messageCb = nullptr;
    void* m_messageUser = nullptr;
    fHaveReConnect m_reconnectCb = nullptr;
    void* m_reconnectUser = nullptr;
    std::unordered_map<TR_HANDLE, LoginEntry> m_logins;
    // Handles whose link was lost, until they log in again or are logged out.
    std::unordered_map<TR_HANDLE, LoginEntry> m_reconnects;
    uint64_t m_loginCount = 0;
    uint64_t m_logoutCount = 0;
    uint64_t m_reconnectGeneration = 0;  // a thread of an older one ends (TR_Cleanup)
    std::condition_variable m_reconnectCv;
    mutable std::condition_variable m_goneCv;  // a login ended (WaitGone)
    std::thread m_reconnectThread;
    std::shared_ptr<Dispatcher> m_dispatcher;
};

// A generic request of `operation`: its type, channel (as the SDK counts
// channels; -1 device-wide) and wait time (client_requests.cpp).
LinkRequest MakeRequest(const char* operation, int32_t type, int32_t channel, int waitMs);
// A device-wide request (channel -1).
LinkRequest MakeRequest(const char* operation, int32_t type, int waitMs);

}  // namespace trsdk

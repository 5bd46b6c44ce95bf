// Login failure limiter: refuses logins to an address after refusals.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "frame/singleton.h"
#include "login/login_key.h"

namespace vexio {

constexpr uint64_t LOGIN_MAP_CLEAN_INTERVAL_TIME = 420000;  // ms
constexpr uint64_t LOGIN_LOCK_WINDOW = 330000;             // ms
constexpr uint32_t LOGIN_REFUSAL_THRESHOLD = 4;

class CLoginStatus : public singleton<CLoginStatus> {
public:
    CLoginStatus() = default;
    ~CLoginStatus() override = default;

    // 1 when the login must be refused, else 0.
    int CheckIfLimitLogin(const trInfo* key);
    void RecordLoginFailure(const trInfo* key);

    // Forget every entry and the clean-pass time (tests).
    void ResetForTest();
    // Refusals on record for an address key text; 0 when none (tests).
    uint32_t FailedTimes(const std::string& addressKey);

private:
    struct Entry {
        uint32_t iFailedTimes = 0;
        uint64_t iFirstFailedTime = 0;
        std::string userName;
        std::string password;
    };
    std::mutex m_mutex;
    uint64_t m_lastCleanTime = 0;
    std::map<std::string, Entry> m_entries;
};

}  // namespace vexio

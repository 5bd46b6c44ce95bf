// Login failure limiter. Refused logins are remembered per address and port;
// a clean pass, run from CheckIfLimitLogin at most once per clean interval,
// drops entries whose first refusal lies outside the lock window.
#include "login/login_status.h"

#include "frame/error.h"
#include "frame/log.h"
#include "frame/platform.h"

namespace vexio {

// Runs the clean pass first, so an entry it drops no longer counts against this login. A null key
// is let through with 0.
int CLoginStatus::CheckIfLimitLogin(const trInfo* key) {
    if (key == nullptr) return 0;
    const std::string addressKey = key->AddressKeyText();

    std::lock_guard<std::mutex> lock(m_mutex);
    // The tick is read under the mutex: a refusal recorded meanwhile by
    // another thread can then never lie in this pass's future.
    const uint64_t now = platform::TickMs();
    // The clean time starts at 0, so the first pass comes as soon as the tick itself exceeds
    // 420000.
    const uint64_t sinceClean = now - m_lastCleanTime;
    VX_LOG(3, "[iIntervalCleanTime=" VX_PRIu64 ",LOGIN_MAP_CLEAN_INTERVAL_TIME=%d]", sinceClean,
           static_cast<int>(LOGIN_MAP_CLEAN_INTERVAL_TIME));
    if (sinceClean > LOGIN_MAP_CLEAN_INTERVAL_TIME) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            // The age counts from the first refusal: at 330000 ms the entry stays, at 330001 ms it
            // goes.
            if (now - it->second.iFirstFailedTime <= LOGIN_LOCK_WINDOW) {
                ++it;
                continue;
            }
            VX_LOG(3, "[devInfo=%s,iFirstFailedTime=" VX_PRIu64 "]reset device login status: iFailedTimes is 0",
                   it->first.c_str(), it->second.iFirstFailedTime);
            it = m_entries.erase(it);
        }
        m_lastCleanTime = now;
    }

    auto it = m_entries.find(addressKey);
    if (it == m_entries.end()) return 0;
    const Entry& entry = it->second;
    // The pair refused last is turned away from the first refusal on, whatever the count, since
    // repeating it would only use up another attempt at the device.
    if (entry.userName == key->userName && entry.password == key->password) {
        VX_LOGC(5, KOR_LOGIN_REFUSED,
                "[devInfo=%s,login failed times=%d]the pass and user name equal the last login failed one",
                addressKey.c_str(), static_cast<int>(entry.iFailedTimes));
        return 1;
    }
    // Other credentials still pass with 1, 2 or 3 refusals on record and are refused from 4 on.
    if (entry.iFailedTimes >= LOGIN_REFUSAL_THRESHOLD) {
        VX_LOGC(5, KOR_TIMEOUT,
                "[devInfo=%s]login failed times larger than %d, the device login 5 times failed will lock pym's ip, "
                "please wait at most %d millisecond login again, login failed times %d",
                addressKey.c_str(), static_cast<int>(LOGIN_REFUSAL_THRESHOLD), static_cast<int>(LOGIN_LOCK_WINDOW),
                static_cast<int>(entry.iFailedTimes));
        return 1;
    }
    return 0;
}

// Creates the entry at the first refusal and afterwards only updates it; a null key records
// nothing.
void CLoginStatus::RecordLoginFailure(const trInfo* key) {
    if (key == nullptr) return;
    const std::string addressKey = key->AddressKeyText();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(addressKey);
    if (it == m_entries.end()) {
        Entry entry;
        entry.iFailedTimes = 1;
        // Set only here, so later refusals do not extend the lock window.
        entry.iFirstFailedTime = platform::TickMs();
        entry.userName = key->userName;
        entry.password = key->password;
        m_entries.emplace(addressKey, std::move(entry));
        return;
    }
    // Only the newest refused pair is kept: after A and then B are refused, A is judged by the
    // count alone.
    ++it->second.iFailedTimes;
    it->second.userName = key->userName;
    it->second.password = key->password;
}

void CLoginStatus::ResetForTest() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    // Puts the clean time back to its initial value, so the next check runs a pass once the tick
    // is above the interval.
    m_lastCleanTime = 0;
}

uint32_t CLoginStatus::FailedTimes(const std::string& addressKey) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(addressKey);
    return it == m_entries.end() ? 0 : it->second.iFailedTimes;
}

}  // namespace vexio

// Wall-clock times of the media operations: TR_TIME and texts
// "YYYY-MM-DD HH:MM:SS" to and from seconds since 1970-01-01 00:00:00 of the
// same (local) clock, without a time zone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "trnetsdk.h"

namespace trsdk {
namespace media_time {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
inline int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

inline void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp + (mp < 10 ? 3 : -9);
    *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

inline bool DaysInMonthOk(int64_t y, int64_t m, int64_t d) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// False for a date or time of day that does not exist.
inline bool ToSeconds(const TR_TIME& t, int64_t* out) {
    if (t.dwYear < 1970 || t.dwYear > 9999 || !DaysInMonthOk(t.dwYear, t.dwMonth, t.dwDay) || t.dwHour > 23 ||
        t.dwMinute > 59 || t.dwSecond > 59) {
        return false;
    }
    *out = DaysFromCivil(t.dwYear, t.dwMonth, t.dwDay) * 86400 + t.dwHour * 3600 + t.dwMinute * 60 + t.dwSecond;
    return true;
}

inline TR_TIME FromSeconds(int64_t s) {
    int64_t y = 0, m = 0, d = 0;
    const int64_t days = (s >= 0 ? s : s - 86399) / 86400;
    const int64_t rest = s - days * 86400;
    CivilFromDays(days, &y, &m, &d);
    TR_TIME t;
    t.dwYear = static_cast<uint32_t>(y);
    t.dwMonth = static_cast<uint32_t>(m);
    t.dwDay = static_cast<uint32_t>(d);
    t.dwHour = static_cast<uint32_t>(rest / 3600);
    t.dwMinute = static_cast<uint32_t>(rest / 60 % 60);
    t.dwSecond = static_cast<uint32_t>(rest % 60);
    return t;
}

// "YYYY-MM-DD HH:MM:SS"; false when the text is not such a time.
inline bool ParseText(const std::string& text, int64_t* out) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) {
        return false;
    }
    TR_TIME t{y, mo, d, h, mi, s};
    return ToSeconds(t, out);
}

inline std::string Text(int64_t s) {
    const TR_TIME t = FromSeconds(s);
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%04u-%02u-%02u %02u:%02u:%02u", t.dwYear, t.dwMonth, t.dwDay, t.dwHour,
                  t.dwMinute, t.dwSecond);
    return buf;
}

// The local wall-clock time now.
inline int64_t LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 + local.tm_hour * 3600 +
           local.tm_min * 60 + local.tm_sec;
}

}  // namespace media_time
}  // namespace trsdk

// The device's week of time sections, shared by record schedules and alarm
// schedules: 7 days, Sunday first, of 6 sections, each a flag (record mask
// or 1 = in use) with begin and end time. Host records count their days
// from Monday.
#pragma once

#include <cstdint>
#include <cstring>

#include "trnetsdk.h"

namespace vexio {
namespace config {

constexpr int kWeekDays = TR_N_WEEKS;
constexpr int kDaySections = TR_N_REC_TSECT;

// The sections of one week, as the SDK structures hold them.
struct WeekSections {
    TR_TSECT day[kWeekDays][kDaySections];
};
static_assert(sizeof(WeekSections) == 1176, "a week of sections is 1176 bytes");

// Host day 0 (Monday) .. 6 (Sunday) and SDK day 0 (Sunday) .. 6 (Saturday).
constexpr int HostDayToSdk(int hostDay) { return (hostDay + 1) % kWeekDays; }
constexpr int SdkDayToHost(int sdkDay) { return (sdkDay + kWeekDays - 1) % kWeekDays; }

inline TR_TSECT Section(int32_t flag, int32_t beginHour, int32_t beginMinute, int32_t beginSecond, int32_t endHour,
                        int32_t endMinute, int32_t endSecond) {
    return TR_TSECT{flag, beginHour, beginMinute, beginSecond, endHour, endMinute, endSecond};
}

// A week built section by section: each SDK day takes its sections in the
// order they come, at most six.
class WeekBuilder {
public:
    WeekBuilder() { std::memset(&week_, 0, sizeof(week_)); }

    // False, and nothing stored, when the day already holds six sections.
    bool Add(int sdkDay, const TR_TSECT& section) {
        if (sdkDay < 0 || sdkDay >= kWeekDays || count_[sdkDay] >= kDaySections) return false;
        week_.day[sdkDay][count_[sdkDay]++] = section;
        return true;
    }
    int Count(int sdkDay) const { return count_[sdkDay]; }
    const WeekSections& Week() const { return week_; }

private:
    WeekSections week_;
    int count_[kWeekDays] = {};
};

// The week inside an SDK structure, read and written by copy (the
// structures are packed).
inline WeekSections LoadWeek(const TR_TSECT (&sections)[kWeekDays][kDaySections]) {
    WeekSections week;
    std::memcpy(&week, sections, sizeof(week));
    return week;
}
inline void StoreWeek(const WeekSections& week, TR_TSECT (&sections)[kWeekDays][kDaySections]) {
    std::memcpy(sections, &week, sizeof(week));
}

}  // namespace config
}  // namespace vexio

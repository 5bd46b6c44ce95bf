// Channel numbers read from physical ids.
#include <gtest/gtest.h>

#include "frame/device_object.h"

namespace {

TEST(PhysicalId, ReadsTheNumberAfterTheFirstUnderscore) {
    struct Case {
        const char* id;
        bool ok;
        int32_t channel;
    };
    const Case cases[] = {
        {"cam_3", true, 3},
        {"cam_+3", true, 3},
        {"cam_ 3", true, 3},
        {"cam_\t\n7", true, 7},
        {"cam_12abc", true, 12},
        {"cam_1_9", true, 1},
        {"a_b_3", false, 0},             // a letter after the first underscore
        {"_2147483647", true, 2147483647},
        {"cam_-5", true, -5},            // parsed; the entry points refuse it
        {"cam_0", true, 0},
        {"cam_2147483648", false, 0},    // does not fit in 32 bits
        {"cam_-2147483649", false, 0},
        {"cam3", false, 0},
        {"cam_", false, 0},
        {"cam_ ", false, 0},
        {"cam_+", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int32_t channel = -777;
        EXPECT_EQ(vexio::ParsePhysicalId(c.id, &channel), c.ok);
        EXPECT_EQ(channel, c.ok ? c.channel : -777);  // untouched on failure
    }
    int32_t channel = 0;
    EXPECT_FALSE(vexio::ParsePhysicalId(nullptr, &channel));
}

}  // namespace

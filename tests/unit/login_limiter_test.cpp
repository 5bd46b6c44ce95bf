// Login failure limiter: refusal rules and the clean pass on the test clock.
#include "login_fixture.h"

namespace login_test {
namespace {

class LoginLimiterTest : public LoginFixture {
protected:
    int Check(const char* user, const char* password, const char* address = "10.0.0.1", uint32_t port = 80,
              int32_t streamType = 0) {
        const vexio::trInfo key = Key(address, user, password, streamType, port);
        return Limiter()->CheckIfLimitLogin(&key);
    }
    void Record(const char* user, const char* password, const char* address = "10.0.0.1") {
        const vexio::trInfo key = Key(address, user, password, 0, 80);
        Limiter()->RecordLoginFailure(&key);
    }
};

TEST_F(LoginLimiterTest, RefusesTheLastRefusedCredentialsAndLocksAfterFourRefusals) {
    EXPECT_EQ(Check("admin", kWrongPasswords[0]), 0);  // free address

    struct Step {
        const char* user;
        const char* password;
        uint32_t failedTimes;         // after recording this refusal
        const char* allowedAfterward;  // the previous password is no longer refused
    };
    const Step steps[] = {
        {"admin", kWrongPasswords[0], 1, nullptr},
        {"admin", kWrongPasswords[1], 2, kWrongPasswords[0]},
        {"viewer", kWrongPasswords[2], 3, kWrongPasswords[1]},  // user names share the address
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.failedTimes);
        Record(step.user, step.password);
        EXPECT_EQ(Limiter()->FailedTimes("10.0.0.1:80"), step.failedTimes);
        EXPECT_EQ(Check(step.user, step.password), 1);
        EXPECT_EQ(Check(step.user, step.password, "10.0.0.1", 80, 3), 1);  // stream type plays no part
        if (step.allowedAfterward != nullptr) {
            EXPECT_EQ(Check("admin", step.allowedAfterward), 0);
        }
        EXPECT_EQ(Check("admin", kAdminPassword), 0);
    }
    const auto same = log.Find(
        "[devInfo=10.0.0.1:80,login failed times=3]the pass and user name equal the last login failed one");
    ASSERT_FALSE(same.empty());
    EXPECT_EQ(same[0].level, 5u);
    EXPECT_NE(same[0].text.find("[0x0190003f] - "), std::string::npos);

    Record("admin", kWrongPasswords[3]);
    EXPECT_EQ(Check("admin", kAdminPassword), 1);
    EXPECT_EQ(Check("viewer", kViewerPassword), 1);
    const auto locked = log.Find(
        "[devInfo=10.0.0.1:80]login failed times larger than 4, the device login 5 times failed will lock pym's ip, "
        "please wait at most 330000 millisecond login again, login failed times 4");
    ASSERT_EQ(locked.size(), 2u);
    EXPECT_EQ(locked[0].level, 5u);
    EXPECT_NE(locked[0].text.find("[0x01900044] - "), std::string::npos);

    // Other addresses and ports keep entries of their own.
    EXPECT_EQ(Check("admin", kAdminPassword, "10.0.0.1", 81), 0);
    EXPECT_EQ(Check("admin", kAdminPassword, "10.0.0.2", 80), 0);
}

TEST_F(LoginLimiterTest, CleanPassKeepsAnEntryAtExactlyTheLockWindowAndDropsOlderOnes) {
    clock.now = 169999;
    Record("admin", kWrongPasswords[0], "10.0.0.1");
    clock.now = 170000;
    Record("admin", kWrongPasswords[0], "10.0.0.2");

    clock.now = 500000;  // last clean pass at 0
    EXPECT_EQ(Check("admin", kAdminPassword, "10.0.0.9"), 0);
    EXPECT_EQ(Limiter()->FailedTimes("10.0.0.1:80"), 0u);
    EXPECT_EQ(Limiter()->FailedTimes("10.0.0.2:80"), 1u);
    EXPECT_EQ(log.Count("[iIntervalCleanTime=500000,LOGIN_MAP_CLEAN_INTERVAL_TIME=420000]"), 1u);
    const auto reset = log.Find("reset device login status: iFailedTimes is 0");
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_NE(reset[0].text.find("[devInfo=10.0.0.1:80,iFirstFailedTime=169999]"), std::string::npos);
    EXPECT_EQ(reset[0].level, 3u);
}

TEST_F(LoginLimiterTest, CleanPassRunsOnlyWhenMoreThanTheIntervalHasPassed) {
    clock.now = 420001;
    EXPECT_EQ(Check("admin", kAdminPassword, "10.0.0.9"), 0);  // clean pass at 420001
    Record("admin", kWrongPasswords[0]);

    clock.now = 420001 + 420000;  // the entry is old enough, but no pass runs
    EXPECT_EQ(Check("admin", kAdminPassword, "10.0.0.9"), 0);
    EXPECT_EQ(Limiter()->FailedTimes("10.0.0.1:80"), 1u);
    EXPECT_EQ(log.Count("[iIntervalCleanTime=420000,LOGIN_MAP_CLEAN_INTERVAL_TIME=420000]"), 1u);

    clock.now = 420001 + 420001;
    EXPECT_EQ(Check("admin", kWrongPasswords[0]), 0);  // cleaned before the lookup
    EXPECT_EQ(Limiter()->FailedTimes("10.0.0.1:80"), 0u);
}

TEST_F(LoginLimiterTest, RepeatedRefusalsKeepTheTimeOfTheFirst) {
    clock.now = 10000;
    Record("admin", kWrongPasswords[0]);
    clock.now = 300000;
    Record("admin", kWrongPasswords[1]);
    clock.now = 500000;  // a pass runs: the first refusal is too old, the second is not
    EXPECT_EQ(Check("admin", kWrongPasswords[1]), 0);
    EXPECT_EQ(Limiter()->FailedTimes("10.0.0.1:80"), 0u);
}

}  // namespace
}  // namespace login_test

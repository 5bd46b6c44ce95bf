// Initialisation, injected failures, call counts and reset.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

// Stands for "the call wrote no error". It must differ from every error the tests expect, or an
// untouched last error would pass for a real one.
constexpr uint32_t kSentinel = 0x80001234u;
// The upper part marks an error number like the library's own; the low byte, 0x6E, comes back as
// the login's reason in a test below.
constexpr uint32_t kInjected = 0x8000006Eu;

// Leave kSentinel as the calling thread's last error, so that the next
// check sees what the call under test wrote. (An injected failure of the
// last-error query also leaves its number as the thread's last error.)
void PlantSentinel() {
    ASSERT_EQ(TRSIM_FailNext("TR_GetLastError", kSentinel, 1), 0);
    // The first query uses up the injection and the second is a real one, which shows that the
    // value stayed. A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_EQ(TR_GetLastError(), kSentinel);
    ASSERT_EQ(TR_GetLastError(), kSentinel);
}

// Callbacks that do nothing, for tests that need a valid pointer but no events.
void NoDisconnect(TR_HANDLE, const char*, int, void*) {}
int NoMessage(unsigned int, TR_HANDLE, char*, unsigned int, const char*, int, void*) { return 1; }
void NoReconnect(TR_HANDLE, const char*, int, void*) {}

// All zero apart from the size, so the log path is empty. The tests below show that opening the
// log accepts this.
TR_LOG_SET LogSettings() {
    TR_LOG_SET settings = {};
    settings.dwSize = sizeof(settings);
    return settings;
}

// Runs each operation after the library was shut down. The handle is taken while the library still
// runs, so that logout and reboot get one that was good, and the error must be the missing
// initialisation, not a bad handle.
TEST_F(SdkTest, EveryOperationNeedsInit) {
    const TR_HANDLE handle = LoginRecorder();
    ASSERT_NE(handle, 0);
    TR_Cleanup();
    const TR_LOG_SET settings = LogSettings();

    // One operation wrapped as a call without arguments. Calls without a result answer 0, so the
    // same check for 0 fits them all, and the last error shows what really happened.
    struct Case {
        const char* name;
        std::function<TR_BOOL()> call;  // the call's result; void calls answer 0
    };
    const Case cases[] = {
        {"TR_Cleanup", [] { TR_Cleanup(); return 0; }},
        {"TR_SetDVRMessCallBack", [] { TR_SetDVRMessCallBack(NoMessage, nullptr); return 0; }},
        {"TR_SetAutoReconnect", [] { TR_SetAutoReconnect(NoReconnect, nullptr); return 0; }},
        {"TR_LogOpen", [&] { return TR_LogOpen(&settings); }},
        {"TR_LogClose", [] { return TR_LogClose(); }},
        {"TR_Login", [] { return static_cast<TR_BOOL>(LoginRecorder() != 0); }},
        {"TR_LoginEx", [] { return static_cast<TR_BOOL>(LoginCamera() != 0); }},
        {"TR_Logout", [&] { return TR_Logout(handle); }},
        {"TR_RebootDevice", [&] { return TR_RebootDevice(handle); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a planted value, the error left by the case before would hide a call that sets
        // none. This also relies on the last-error query working without initialisation.
        PlantSentinel();
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(TR_GetLastError(), TR_ERR_NOINIT);
    }
    // Starts at a value that is no reason, so that the 1 below must have been written by the
    // failed login.
    int error = -7;
    EXPECT_EQ(TR_Login(kRecorder, kPort, "admin", kAdminPassword, nullptr, &error), 0);
    EXPECT_EQ(error, 1);

    // Cleanup ended the login for good; a second TR_Init is harmless.
    ASSERT_EQ(TR_Init(NoDisconnect, nullptr), 1);
    EXPECT_EQ(TR_Init(&DisconnectRecorder::Callback, &disconnects), 1);
    // Initialising again does not bring back logins from before the shutdown; the old handle stays
    // invalid while a new login works.
    EXPECT_EQ(TR_Logout(handle), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    EXPECT_NE(LoginRecorder(), 0);
}

// Each operation is made to fail twice and is then called a third time. The failed calls must set
// the injected error and leave things as they were; the third must work and leave the last error
// alone.
TEST_F(SdkTest, InjectedFailures) {
    const TR_LOG_SET settings = LogSettings();
    // The lambdas below capture this by reference, so each round's new login reaches them although
    // the table is built only once.
    TR_HANDLE handle = 0;
    struct Case {
        const char* operation;
        std::function<TR_BOOL()> call;  // void calls answer -1
        // Empty for operations without such a check. For logout and cleanup it uses the login for
        // a reboot, which succeeds only if the login is still alive.
        std::function<bool()> notDone;  // true when the failed call left things as they were
    };
    const Case cases[] = {
        {"TR_Login", [] { return static_cast<TR_BOOL>(LoginRecorder() != 0); }, nullptr},
        {"TR_LoginEx", [] { return static_cast<TR_BOOL>(LoginCamera() != 0); }, nullptr},
        {"TR_Logout", [&] { return TR_Logout(handle); }, [&] { return TR_RebootDevice(handle) == 1; }},
        {"TR_RebootDevice", [&] { return TR_RebootDevice(handle); }, nullptr},
        {"TR_LogOpen", [&] { return TR_LogOpen(&settings); }, nullptr},
        {"TR_LogClose", [] { return TR_LogClose(); }, nullptr},
        {"TR_SetDVRMessCallBack", [] { TR_SetDVRMessCallBack(NoMessage, nullptr); return -1; }, nullptr},
        {"TR_SetAutoReconnect", [] { TR_SetAutoReconnect(NoReconnect, nullptr); return -1; }, nullptr},
        {"TR_Cleanup", [] { TR_Cleanup(); return -1; }, [&] { return TR_RebootDevice(handle) == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Done every round so that the order of the cases does not matter: the cleanup case ends
        // uninitialised, and initialising twice is harmless.
        ASSERT_EQ(TR_Init(&DisconnectRecorder::Callback, &disconnects), 1);
        handle = LoginRecorder();
        ASSERT_NE(handle, 0);
        ASSERT_EQ(TRSIM_FailNext(c.operation, kInjected, 2), 0);
        // Read after the round's own login, which would otherwise be counted in the login case.
        // The three calls below then give exactly three more, failed ones included.
        const int before = TRSIM_CallCount(c.operation);
        for (int i = 0; i < 2; ++i) {
            // Planting injects a failure into the last-error query only, so it does not use up one
            // of the two failures set for the operation.
            PlantSentinel();
            const TR_BOOL result = c.call();
            // Calls without a result answer -1, and only their last error can be checked.
            if (result != -1) {
                EXPECT_EQ(result, 0);
            }
            EXPECT_EQ(TR_GetLastError(), kInjected);
        }
        // Has to come before the third call, which really logs out or shuts down.
        if (c.notDone) {
            EXPECT_TRUE(c.notDone());
        }
        PlantSentinel();
        const TR_BOOL result = c.call();
        if (result != -1) {
            EXPECT_EQ(result, 1) << "the third call is not injected";
        }
        // A call that succeeds must not clear or change the last error.
        EXPECT_EQ(TR_GetLastError(), kSentinel);
        EXPECT_EQ(TRSIM_CallCount(c.operation), before + 3);
        // The answer is not checked: after the logout and cleanup cases the handle has already
        // ended.
        TR_Logout(handle);
    }
}

// The reason given to the caller follows from the injected error: 0x8000006E gives its low byte,
// 0x6E. Both ways of logging in must set it.
TEST_F(SdkTest, InjectedLoginFailureSetsAReason) {
    ASSERT_EQ(TRSIM_FailNext("TR_Login", kInjected, 1), 0);
    int error = -7;
    EXPECT_EQ(TR_Login(kCamera, kPort, "admin", kCameraPassword, nullptr, &error), 0);
    EXPECT_EQ(error, 0x6E);
    EXPECT_EQ(TR_GetLastError(), kInjected);
    ASSERT_EQ(TRSIM_FailNext("TR_LoginEx", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_EQ(TR_LoginEx(kCamera, kPort, "admin", kCameraPassword, 0, nullptr, nullptr, &error), 0);
    EXPECT_EQ(error, 0x68);
}

TEST_F(SdkTest, InjectedInitFailure) {
    // The fixture has already initialised the library, so it is shut down first for the failed
    // attempt to be the one that counts.
    TR_Cleanup();
    ASSERT_EQ(TRSIM_FailNext("TR_Init", kInjected, 1), 0);
    EXPECT_EQ(TR_Init(NoDisconnect, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), kInjected);
    // A failed initialisation must leave the library uninitialised, so a login fails for that
    // reason and not with the injected error.
    EXPECT_EQ(LoginRecorder(), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOINIT);
    EXPECT_EQ(TR_Init(NoDisconnect, nullptr), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_Init"), 3);  // the fixture's, the failed one, this one
}

TEST_F(SdkTest, InjectedLastErrorQuery) {
    ASSERT_EQ(TRSIM_FailNext("TR_GetLastError", kInjected, 1), 0);
    EXPECT_EQ(TR_GetLastError(), kInjected);
}

TEST_F(SdkTest, InjectionCanBeCancelled) {
    ASSERT_EQ(TRSIM_FailNext("TR_Login", kInjected, 5), 0);
    // A count of 0 replaces the five failures still to come, so the login below goes through.
    ASSERT_EQ(TRSIM_FailNext("TR_Login", kInjected, 0), 0);
    EXPECT_NE(LoginRecorder(), 0);
}

TEST_F(SdkTest, CallCountsCountEveryCall) {
    // Clears the counts left by the fixture. It also removes the devices, so the fleet is added
    // again, but it leaves the library initialised, so a login works without another TR_Init.
    ASSERT_EQ(TRSIM_Reset(), 0);
    ASSERT_EQ(TRSIM_AddDevices(Fleet()), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 0);
    LoginRecorder();                     // succeeds
    LoginRecorder("admin", "wrong");     // refused by the device
    LoginRecorder(nullptr, nullptr);     // bad arguments
    TR_Cleanup();
    LoginRecorder();                     // before init
    // The count is taken for every call, whether it succeeds, is refused, has bad arguments or
    // comes before initialisation. The other login operation has its own count.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 4);
    EXPECT_EQ(TRSIM_CallCount("TR_LoginEx"), 0);
    EXPECT_EQ(TRSIM_CallCount("TR_Cleanup"), 1);
    TR_GetLastError();
    EXPECT_EQ(TRSIM_CallCount("TR_GetLastError"), 1);
}

TEST_F(SdkTest, UnknownOperationNames) {
    // Names must match exactly: case, prefix and a trailing space all matter. The null is cast
    // because the elements of a braced list in a loop must share one type.
    for (const char* name : {"TR_Nothing", "Login", "tr_login", "TR_Login ", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name == nullptr ? "null" : name);
        EXPECT_EQ(TRSIM_CallCount(name), -1);
        EXPECT_EQ(TRSIM_FailNext(name, kInjected, 1), -1);
    }
    // A negative count is refused and arms nothing, so the login after it succeeds.
    EXPECT_EQ(TRSIM_FailNext("TR_Login", kInjected, -1), -1);
    EXPECT_NE(LoginRecorder(), 0);
}

// The next successful calls report the length asked for, with the device's
// data; failed calls do not use one up; a reset forgets them.
TEST_F(SdkTest, ReturnedLengthsOfTheNextCalls) {
    const TR_HANDLE login = LoginRecorder();
    ASSERT_NE(login, 0);
    // Set before the failure on purpose. The first call below fails and leaves "returned" at 7,
    // the next two report 200, and the fourth reports the real size again.
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_GetDevConfig", 200, 2), 0);
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", kInjected, 1), 0);
    TR_DEV_DEVICE_CFG system = Sized<TR_DEV_DEVICE_CFG>();
    unsigned int returned = 7;
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &system, sizeof(system), &returned, 1000), 0);
    EXPECT_EQ(returned, 7u);
    for (int i = 0; i < 2; ++i) {
        // Set back each time, so that the 200 must be written by this very call.
        returned = 0;
        EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &system, sizeof(system), &returned, 1000), 1);
        EXPECT_EQ(returned, 200u);
        // Only the reported length is changed; the structure is still filled with the device's
        // data.
        EXPECT_STREQ(system.sSerialNumber, "REC-0001");
    }
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &system, sizeof(system), &returned, 1000), 1);
    EXPECT_EQ(returned, sizeof(system));

    // Each operation with a returned length of its own.
    std::vector<char> ability(2048);
    int length = 0;
    // One byte less than the real 2048, where a caller that checks the length exactly must notice.
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_QuerySystemInfo", 2047, 1), 0);
    EXPECT_EQ(TR_QuerySystemInfo(login, TR_SYSINFO_ABILITY, ability.data(), 2048, &length, 1000), 1);
    EXPECT_EQ(length, 2047);
    TR_TALK_FORMAT_LIST formats{};
    // A length of 0 is accepted as well and reported by a successful call; it is the count of 0
    // that cancels.
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_QueryDevState", 0, 1), 0);
    EXPECT_EQ(TR_QueryDevState(login, TR_DEVSTATE_TALK_FORMATS, reinterpret_cast<char*>(&formats), sizeof(formats),
                               &length, 1000),
              1);
    EXPECT_EQ(length, 0);
    unsigned int parsed = 0;
    TR_CFG_CHANNEL_TITLE title = Sized<TR_CFG_CHANNEL_TITLE>();
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_ParseData", 1, 1), 0);
    EXPECT_EQ(TR_ParseData("ChannelTitle", "{\"Name\": \"Gate\"}", &title, sizeof(title), &parsed), 1);
    EXPECT_EQ(parsed, 1u);
    std::vector<char> names(32 * 8);
    int count = 0;
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_QueryChannelName", 64, 1), 0);
    EXPECT_EQ(TR_QueryChannelName(login, names.data(), static_cast<int>(names.size()), &count, 1000), 1);
    // This query reports names and not bytes: a length of 64 at 32 bytes a slot gives 2.
    EXPECT_EQ(count, 2);

    // Operations without one, unknown names, negative counts.
    EXPECT_EQ(TRSIM_ReturnLengthNext("TR_Login", 1, 1), -1);
    // A known operation, but one that reports no length, so it is refused just like an unknown
    // name.
    EXPECT_EQ(TRSIM_ReturnLengthNext("TR_SetDevConfig", 1, 1), -1);
    EXPECT_EQ(TRSIM_ReturnLengthNext("TR_Nothing", 1, 1), -1);
    EXPECT_EQ(TRSIM_ReturnLengthNext(nullptr, 1, 1), -1);
    EXPECT_EQ(TRSIM_ReturnLengthNext("TR_GetDevConfig", 1, -1), -1);

    // Cancelled by 0 times, forgotten by a reset.
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_GetDevConfig", 5, 3), 0);
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_GetDevConfig", 5, 0), 0);
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &system, sizeof(system), &returned, 1000), 1);
    EXPECT_EQ(returned, sizeof(system));
    ASSERT_EQ(TRSIM_ReturnLengthNext("TR_QuerySystemInfo", 5, 3), 0);
    // The reset ends the login too, which is why the fleet is added and a new login made before
    // the query. The real 2048 then shows that none of the three lengths was left over.
    ASSERT_EQ(TRSIM_Reset(), 0);
    ASSERT_EQ(TRSIM_AddDevices(Fleet()), 0);
    const TR_HANDLE again = LoginRecorder();
    ASSERT_NE(again, 0);
    EXPECT_EQ(TR_QuerySystemInfo(again, TR_SYSINFO_ABILITY, ability.data(), 2048, &length, 1000), 1);
    EXPECT_EQ(length, 2048);
}

TEST_F(SdkTest, ResetForgetsDevicesLoginsInjectionsAndCounts) {
    const TR_HANDLE handle = LoginRecorder();
    ASSERT_NE(handle, 0);
    // Three failures are set, so the camera login after the reset would fail if even one of them
    // survived.
    ASSERT_EQ(TRSIM_FailNext("TR_LoginEx", kInjected, 3), 0);
    ASSERT_EQ(TRSIM_Reset(), 0);

    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 0);
    EXPECT_EQ(LoginRecorder(), 0);
    // The device is gone but the library is still initialised, so the error is about the
    // connection and not about a missing TR_Init.
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CONNECT);
    EXPECT_EQ(TR_Logout(handle), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);

    ASSERT_EQ(TRSIM_AddDevices(Fleet()), 0);
    EXPECT_NE(LoginCamera(), 0) << "the injection went with the reset";
    // This is the failed recorder login made after the reset; the camera logs in through
    // TR_LoginEx, which is counted on its own.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 1);
}

TEST_F(SdkTest, LogOpenSettings) {
    // An expected error of 0 means that the call succeeds and leaves the last error as it was.
    struct Case {
        const char* name;
        uint32_t size;
        bool null;
        uint32_t sdkError;
    };
    // The stated size must be exactly 312: one less and one more are both refused. The good case
    // is last, so the log is open when it is closed after the loop.
    const Case cases[] = {
        {"null", 312, true, TR_ERR_PARAM},
        {"size 0", 0, false, TR_ERR_PARAM},
        {"size 311", 311, false, TR_ERR_PARAM},
        {"size 313", 313, false, TR_ERR_PARAM},
        {"size 312", 312, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TR_LOG_SET settings = LogSettings();
        settings.dwSize = c.size;
        PlantSentinel();
        const TR_BOOL result = TR_LogOpen(c.null ? nullptr : &settings);
        if (c.sdkError == 0) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(TR_GetLastError(), kSentinel);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(TR_GetLastError(), c.sdkError);
        }
    }
    EXPECT_EQ(TR_LogClose(), 1);
}

TEST_F(SdkTest, LogFileNamesLoginsButNoPasswords) {
    TR_LOG_SET settings = LogSettings();
    // The directory does not exist, so the settings are well formed and only the system can refuse
    // the file.
    std::snprintf(settings.szLogPath, sizeof(settings.szLogPath), "%s", "/no-such-dir/deeper/sdk.log");
    EXPECT_EQ(TR_LogOpen(&settings), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_SYSTEM);

    const std::string path = ::testing::TempDir() + "/sdk-test.log";
    // Removes a file left by an earlier run, so that the searches below see only this run's lines.
    std::remove(path.c_str());
    // snprintf would cut a longer path without an error, and the log would go to another file than
    // the one read here.
    ASSERT_LT(path.size(), sizeof(settings.szLogPath));
    std::snprintf(settings.szLogPath, sizeof(settings.szLogPath), "%s", path.c_str());
    ASSERT_EQ(TR_LogOpen(&settings), 1);
    const TR_HANDLE handle = LoginRecorder();
    ASSERT_NE(handle, 0);
    // A second login with another user's password, which the device refuses. The log must show its
    // error number, and neither the accepted nor the refused password.
    EXPECT_EQ(LoginRecorder("admin", kViewerPassword), 0);
    // Closed before it is read, so that all lines are in the file.
    EXPECT_EQ(TR_LogClose(), 1);

    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("TR_Login 127.0.0.1:39000 user admin: handle " + std::to_string(handle)),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("error 0x80000064"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(kAdminPassword), std::string::npos);
    EXPECT_EQ(text.str().find(kViewerPassword), std::string::npos);
    // Closed before the removal, because Windows does not remove a file that is still open.
    file.close();
    std::remove(path.c_str());
}

// The login counts and the devices' sessions follow every login, logout and
// dropped login.
TEST_F(SdkTest, LoginStatsAndSessionsFollowTheLogins) {
    TRSIM_LOGIN_STATS before;
    // Everything below is compared as a difference from this state, so the test does not depend on
    // what the fixture has done before.
    ASSERT_EQ(TRSIM_LoginStats(&before), 0);
    EXPECT_EQ(TRSIM_LoginStats(nullptr), -1);
    const int sessions = TRSIM_SessionCount();
    const TR_HANDLE first = LoginRecorder();
    const TR_HANDLE second = LoginCamera();
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    TRSIM_LOGIN_STATS now;
    ASSERT_EQ(TRSIM_LoginStats(&now), 0);
    EXPECT_EQ(now.qwLogins, before.qwLogins + 2);
    // The logins are a running total, while the held ones are a current number that goes down
    // again with a logout or a drop.
    EXPECT_EQ(now.dwHeld, before.dwHeld + 2);
    EXPECT_EQ(TRSIM_SessionCount(), sessions + 2);

    EXPECT_TRUE(TR_Logout(first));
    EXPECT_FALSE(TR_Logout(first));  // a second logout ends nothing
    ASSERT_EQ(TRSIM_LoginStats(&now), 0);
    // Only one more than before, although logout was called twice: the refused call does not
    // count.
    EXPECT_EQ(now.qwLogouts, before.qwLogouts + 1);
    EXPECT_EQ(now.dwHeld, before.dwHeld + 1);
    EXPECT_EQ(TRSIM_SessionCount(), sessions + 1);

    // Dropped by the device with no reconnect registered: no longer held.
    EXPECT_EQ(TRSIM_Disconnect(kCamera, kPort), 1);
    ASSERT_EQ(TRSIM_LoginStats(&now), 0);
    // The drop takes the camera's login out of the held ones without a call to TR_Logout, so both
    // numbers are back where they started.
    EXPECT_EQ(now.dwHeld, before.dwHeld);
    EXPECT_EQ(now.dwReconnecting, 0u);
    EXPECT_EQ(TRSIM_SessionCount(), sessions);
}

}  // namespace
}  // namespace sdk_test

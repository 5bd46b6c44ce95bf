// Logins against the simulated fleet: outcomes, device information, handles.
#include <cstring>
#include <functional>
#include <set>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

// Logs in to the simulated devices through TR_Login and TR_LoginEx and checks the three results a
// caller sees: the handle, the error output and TR_GetLastError. A table drives the outcomes
// through LoginWith, which hides the different signatures of the two calls. Further tests prefill
// the information blocks with a byte pattern to see exactly which bytes a login writes. The rest
// follow a handle through its life: it is not issued twice, it survives a reboot of the device,
// and once ended it is refused.
enum class Method { First, Second };

// Passes null for the information block, so the table exercises just the handle and the error
// reports. The other tests cover the blocks.
TR_HANDLE LoginWith(Method method, const char* address, unsigned short port, const char* user,
                    const char* password, int* error) {
    if (method == Method::First) return TR_Login(address, port, user, password, nullptr, error);
    return TR_LoginEx(address, port, user, password, 0, nullptr, nullptr, error);
}

// A failure is reported in two places with different values: a wrong password gives
// TR_ERR_PASSWORD from TR_GetLastError and 0x64 in the error output. Each row therefore carries
// both.
TEST_F(SdkTest, LoginOutcomes) {
    struct Case {
        const char* name;
        Method method;
        const char* address;
        unsigned short port;
        const char* user;
        const char* password;
        uint32_t sdkError;  // 0: the login succeeds
        int errorValue;
    };
    // The rows also fix which check wins. A camera refuses the first method with the same error
    // whether the password is right or wrong, so the method is judged before the credentials. An
    // existing user with another user's password gets a password error, while an unknown name gets
    // a user error.
    const Case cases[] = {
        {"first method, recorder", Method::First, kRecorder, kPort, "admin", kAdminPassword, 0, 0},
        {"second method, recorder", Method::Second, kRecorder, kPort, "viewer", kViewerPassword, 0, 0},
        {"second method, camera", Method::Second, kCamera, kPort, "admin", kCameraPassword, 0, 0},
        {"no device at the address", Method::First, "127.0.0.9", kPort, "admin", kAdminPassword, TR_ERR_CONNECT,
         0x6B},
        {"no device at the port", Method::First, kRecorder, 39002, "admin", kAdminPassword, TR_ERR_CONNECT, 0x6B},
        {"no device, second method", Method::Second, "127.0.0.9", kPort, "admin", kAdminPassword, TR_ERR_CONNECT,
         0x6B},
        {"unknown user", Method::First, kRecorder, kPort, "nobody", kAdminPassword, TR_ERR_USER, 0x65},
        {"wrong password", Method::First, kRecorder, kPort, "admin", kViewerPassword, TR_ERR_PASSWORD, 0x64},
        {"password of another user", Method::Second, kRecorder, kPort, "viewer", kAdminPassword, TR_ERR_PASSWORD,
         0x64},
        {"camera, second method, unknown user", Method::Second, kCamera, kPort, "root", kCameraPassword,
         TR_ERR_USER, 0x65},
        {"camera, second method, wrong password", Method::Second, kCamera, kPort, "admin", "x", TR_ERR_PASSWORD,
         0x64},
        {"camera, first method", Method::First, kCamera, kPort, "admin", kCameraPassword, TR_ERR_NOT_SUPPORTED, -1},
        {"camera, first method, wrong password", Method::First, kCamera, kPort, "admin", "x", TR_ERR_NOT_SUPPORTED,
         -1},
        {"missing user name", Method::First, kRecorder, kPort, nullptr, kAdminPassword, TR_ERR_PARAM, 2},
        {"missing address", Method::Second, nullptr, kPort, "admin", kAdminPassword, TR_ERR_PARAM, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 12345, so a login that leaves the output unwritten fails the check. This
        // holds for successful logins too, which must store 0.
        int errorValue = 12345;
        const TR_HANDLE handle = LoginWith(c.method, c.address, c.port, c.user, c.password, &errorValue);
        EXPECT_EQ(errorValue, c.errorValue);
        // TR_GetLastError is compared only after a failure; nothing is required of it after a
        // success.
        if (c.sdkError == 0) {
            EXPECT_NE(handle, 0);
            EXPECT_EQ(TR_Logout(handle), 1);
        } else {
            EXPECT_EQ(handle, 0);
            EXPECT_EQ(TR_GetLastError(), c.sdkError);
        }
    }
}

TEST_F(SdkTest, FirstMethodBlockFilledFromFacts) {
    TR_DEVICEINFO info;
    // Without the pattern, a member that the login skipped could hold the expected value by
    // chance.
    std::memset(&info, 0xAB, sizeof(info));
    int error = -5;
    const TR_HANDLE handle = TR_Login(kRecorder, kPort, "admin", kAdminPassword, &info, &error);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(error, 0);
    // The initializer sets the remaining bytes of the array to zero. Comparing the full field then
    // checks the padding as well, which a string comparison would miss because it stops at the
    // first NUL.
    char serial[sizeof(info.sSerialNumber)] = "REC-0001";  // NUL-padded
    EXPECT_EQ(std::memcmp(info.sSerialNumber, serial, sizeof(serial)), 0);
    EXPECT_EQ(info.byAlarmInPortNum, 4);
    EXPECT_EQ(info.byAlarmOutPortNum, 2);
    EXPECT_EQ(info.byDiskNum, 2);
    EXPECT_EQ(info.byDVRType, 3);
    EXPECT_EQ(info.byChanNum, 8);
}

TEST_F(SdkTest, SecondMethodBlockFilledFromFacts) {
    TR_DEVICEINFO_EX info;
    std::memset(&info, 0xAB, sizeof(info));
    int error = -5;
    const TR_HANDLE handle = TR_LoginEx(kCamera, kPort, "admin", kCameraPassword, 0, nullptr, &info, &error);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(error, 0);
    // A 48-byte serial fills the field with no room for a NUL.
    EXPECT_EQ(std::memcmp(info.sSerialNumber, kCameraSerial, sizeof(info.sSerialNumber)), 0);
    EXPECT_EQ(info.dwAlarmInPortNum, 1u);
    EXPECT_EQ(info.dwAlarmOutPortNum, 1u);
    // The expected 0 has to be written by the login, since the field held 0xAB bytes before.
    EXPECT_EQ(info.dwDiskNum, 0u);
    EXPECT_EQ(info.dwDVRType, 7u);
    EXPECT_EQ(info.byChanNum, 1);
    // The reserved areas must be cleared as well and not left with the caller's old bytes.
    for (uint8_t b : info.byReserved1) EXPECT_EQ(b, 0);
    for (uint8_t b : info.byReserved2) EXPECT_EQ(b, 0);
}

TEST_F(SdkTest, FailedLoginLeavesTheBlockAlone) {
    TR_DEVICEINFO info;
    std::memset(&info, 0xAB, sizeof(info));
    EXPECT_EQ(TR_Login(kRecorder, kPort, "admin", "wrong", &info, nullptr), 0);
    // ASSERT ends the test at the first changed byte and prints its index, where EXPECT could
    // report every byte of the block.
    for (size_t i = 0; i < sizeof(info); ++i) ASSERT_EQ(reinterpret_cast<uint8_t*>(&info)[i], 0xAB) << i;
}

TEST_F(SdkTest, NullOutputsAreAccepted) {
    const TR_HANDLE first = TR_Login(kRecorder, kPort, "admin", kAdminPassword, nullptr, nullptr);
    const TR_HANDLE second = TR_LoginEx(kRecorder, kPort, "admin", kAdminPassword, 0, nullptr, nullptr, nullptr);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    // The failing paths have to cope with null outputs too: first a method the camera does not
    // take, then an address without a device.
    EXPECT_EQ(TR_Login(kCamera, kPort, "admin", kCameraPassword, nullptr, nullptr), 0);
    EXPECT_EQ(TR_LoginEx("127.0.0.9", kPort, "admin", "x", 0, nullptr, nullptr, nullptr), 0);
    // With no error output to read, the reason is still available from TR_GetLastError and belongs
    // to the latest failed call.
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CONNECT);
}

TEST_F(SdkTest, HandlesAreNeverReused) {
    std::set<TR_HANDLE> seen;
    for (int i = 0; i < 5; ++i) {
        const TR_HANDLE handle = LoginRecorder();
        ASSERT_NE(handle, 0);
        // The second member of the insert result is false when the handle is already in the set,
        // so each login must bring a new value even though the previous one has been logged out.
        EXPECT_TRUE(seen.insert(handle).second);
        EXPECT_EQ(TR_Logout(handle), 1);
    }
    // Handle numbering must not start again when the SDK is shut down and initialized anew.
    TR_Cleanup();
    ASSERT_EQ(TR_Init(&DisconnectRecorder::Callback, &disconnects), 1);
    // No fleet is added after the cleanup, so this login also relies on the devices outliving it.
    EXPECT_TRUE(seen.insert(LoginRecorder()).second);
    // Two logins with the same credentials are two logins.
    EXPECT_TRUE(seen.insert(LoginRecorder()).second);
}

TEST_F(SdkTest, RebootKeepsTheLogin) {
    const TR_HANDLE handle = LoginRecorder();
    ASSERT_NE(handle, 0);
    EXPECT_NE(TR_RebootDevice(handle), 0);
    // The value 1 shows that the reboot did not end the login.
    EXPECT_EQ(TR_Logout(handle), 1);
}

TEST_F(SdkTest, UnknownHandlesAreRefused) {
    const TR_HANDLE loggedOut = LoginRecorder();
    ASSERT_EQ(TR_Logout(loggedOut), 1);
    const TR_HANDLE beforeReset = LoginRecorder();
    const TR_HANDLE disconnected = LoginRecorder("viewer", kViewerPassword);
    // The result counts the logins that were ended: beforeReset and the viewer's. The one already
    // logged out is not included.
    ASSERT_EQ(TRSIM_Disconnect(kRecorder, kPort), 2);
    ASSERT_EQ(TRSIM_AddDevices(Fleet()), 0);
    ASSERT_EQ(TRSIM_Reset(), 0);
    // The devices are put back after the reset, so the refusals below concern the handles and not
    // an absent recorder.
    ASSERT_EQ(TRSIM_AddDevices(Fleet()), 0);

    struct Case {
        const char* name;
        TR_HANDLE handle;
    };
    const Case cases[] = {
        {"zero", 0},
        {"never issued", 12345},
        {"negative", -1},
        {"logged out", loggedOut},
        {"held across a reset", beforeReset},
        {"disconnected", disconnected},
    };
    // The wrapper gives both calls one signature, so each handle can be tried with both. That
    // makes twelve refusals for the six cases, each with the same error.
    const std::function<TR_BOOL(TR_HANDLE)> operations[] = {TR_RebootDevice, TR_Logout};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& operation : operations) {
            EXPECT_EQ(operation(c.handle), 0);
            EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
        }
    }
}

}  // namespace
}  // namespace sdk_test

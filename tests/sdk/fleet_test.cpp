// Fleet documents: validation, defaults, replacement, files.
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

// Feeds fleet documents to the simulator through TRSIM_AddDevices and TRSIM_LoadFleetFile, then
// checks what was taken up by logging in with the ordinary SDK calls. kGood is one valid device
// entry, which the tests splice into larger documents next to broken ones. Its address, port, user
// and password are repeated in GoodDeviceIsKnown, so the two have to change together. A failed
// login after a refused document shows that the document was rejected as a whole. The last test
// parses the sample fleet a second time with JsonCpp and compares both readings.
constexpr const char* kGood = R"({"address": "127.0.0.5", "port": 1000, "users": [{"name": "u", "password": "p"}]})";

// A handle of 0 means the login failed, for whatever reason. A successful probe logs out again, so
// the check leaves no login behind.
bool GoodDeviceIsKnown() {
    const TR_HANDLE handle = TR_Login("127.0.0.5", 1000, "u", "p", nullptr, nullptr);
    if (handle == 0) return false;
    TR_Logout(handle);
    return true;
}

TEST_F(SdkTest, MalformedDocumentsAddNothing) {
    // Each bad device follows a good one in the same document.
    const char* const badDevices[] = {
        "1",
        "[]",
        R"({"port": 1})",
        R"({"address": "127.0.0.6"})",
        R"({"address": 5, "port": 1})",
        R"({"address": "", "port": 1})",
        R"({"address": "127.0.0.6", "port": "1"})",
        R"({"address": "127.0.0.6", "port": 0})",
        R"({"address": "127.0.0.6", "port": 65536})",
        R"({"address": "127.0.0.6", "port": 1.5})",
        R"({"address": "127.0.0.6", "port": true})",
        R"({"address": "127.0.0.6", "port": 1, "channels": 256})",
        R"({"address": "127.0.0.6", "port": 1, "channels": -1})",
        R"({"address": "127.0.0.6", "port": 1, "alarmInputs": "4"})",
        R"({"address": "127.0.0.6", "port": 1, "disks": null})",
        R"({"address": "127.0.0.6", "port": 1, "deviceType": 18446744073709551615})",
        R"({"address": "127.0.0.6", "port": 1, "softwareVersion": 4294967296})",
        R"({"address": "127.0.0.6", "port": 1, "serial": "0123456789012345678901234567890123456789012345678"})",
        R"({"address": "127.0.0.6", "port": 1, "serial": 42})",
        R"({"address": "127.0.0.6", "port": 1, "model": ["x"]})",
        R"({"address": "127.0.0.6", "port": 1, "users": {"name": "u", "password": "p"}})",
        R"({"address": "127.0.0.6", "port": 1, "users": [{"name": "u"}]})",
        R"({"address": "127.0.0.6", "port": 1, "users": [{"name": 1, "password": "p"}]})",
        R"({"address": "127.0.0.6", "port": 1, "users": [{"name": "u", "password": "p"}, {"name": "u", "password": "q"}]})",
        R"({"address": "127.0.0.6", "port": 1, "secondLoginOnly": 1})",
        R"({"address": "127.0.0.6", "port": 1, "structuredConfig": "true"})",
        R"({"address": "127.0.0.6", "port": 1, "channelNames": "Yard"})",
        R"({"address": "127.0.0.6", "port": 1, "channelNames": ["Yard", 2]})",
    };
    // The valid device comes first, as in {"devices": [kGood, 1]}. A loader that added devices
    // while still reading would return -1 and yet leave the good one behind, which the login probe
    // would reveal.
    for (const char* bad : badDevices) {
        SCOPED_TRACE(bad);
        const std::string document = std::string(R"({"devices": [)") + kGood + ", " + bad + "]}";
        EXPECT_EQ(TRSIM_AddDevices(document.c_str()), -1);
        EXPECT_FALSE(GoodDeviceIsKnown());
    }

    const std::string good = std::string(R"({"devices": [)") + kGood + "]}";
    // These break the document around the devices. Key names are case-sensitive, text after the
    // closing brace is refused, the substr variant loses just its final brace, and a repeated
    // "devices" key is an error even though its second list is valid.
    const std::string badDocuments[] = {
        "",
        "not json",
        "[]",
        "{}",
        R"({"devices": {}})",
        R"({"devices": null})",
        R"({"Devices": []})",
        good + " trailing",
        good.substr(0, good.size() - 1),
        R"({"devices": [], "devices": [])" + std::string(kGood) + "]}",
    };
    for (const std::string& bad : badDocuments) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(TRSIM_AddDevices(bad.c_str()), -1);
        EXPECT_FALSE(GoodDeviceIsKnown());
    }
    EXPECT_EQ(TRSIM_AddDevices(nullptr), -1);

    // The trailing-text and truncated variants were built from this same string. Its acceptance
    // shows that they failed because of the alteration and not because of kGood.
    ASSERT_EQ(TRSIM_AddDevices(good.c_str()), 0);
    EXPECT_TRUE(GoodDeviceIsKnown());
}

TEST_F(SdkTest, DefaultsUnknownKeysAndReplacement) {
    // An empty device list is valid, unlike the missing list of "{}" above, and an unknown key at
    // the top level is ignored.
    ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [], "comment": "no devices yet"})"), 0);
    // Unknown keys are also ignored inside a device and inside a user, even when the value is a
    // nested object.
    ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [{"address": "127.0.0.6", "port": 2000, "laterKey": {"a": [1]},
        "users": [{"name": "u", "password": "p", "role": "admin"}]}]})"),
              0);
    TR_DEVICEINFO info;
    // The fill pattern makes a member that the login leaves unwritten show up in the memcmp below.
    std::memset(&info, 0xAB, sizeof(info));
    const TR_HANDLE first = TR_Login("127.0.0.6", 2000, "u", "p", &info, nullptr);
    ASSERT_NE(first, 0);
    // A device that gives none of the optional keys reports an empty serial and zeros, except for
    // the last member, which is 1. The comparison covers the whole struct, including the serial
    // bytes after its first NUL.
    const TR_DEVICEINFO defaults = {{0}, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&info, &defaults, sizeof(info)), 0);

    // Same address and port: the device is replaced; its login stays.
    ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [{"address": "127.0.0.6", "port": 2000, "serial": "NEW",
        "channels": 0, "users": [{"name": "v", "password": "q"}]}]})"),
              0);
    // Replacement does not merge user lists: "u" is gone, so the error is TR_ERR_USER and not a
    // password error.
    EXPECT_EQ(TR_Login("127.0.0.6", 2000, "u", "p", nullptr, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_USER);
    const TR_HANDLE second = TR_Login("127.0.0.6", 2000, "v", "q", &info, nullptr);
    ASSERT_NE(second, 0);
    EXPECT_STREQ(info.sSerialNumber, "NEW");
    // An explicit channel count of 0 is kept as given.
    EXPECT_EQ(info.byChanNum, 0);
    // This handle was issued by the device before its replacement and is still a live login, so
    // logging out succeeds.
    EXPECT_EQ(TR_Logout(first), 1);
    EXPECT_EQ(TR_Logout(second), 1);
}

TEST_F(SdkTest, FleetFiles) {
    EXPECT_EQ(TRSIM_LoadFleetFile(nullptr), -1);
    const std::string missing = ::testing::TempDir() + "/no-such-fleet.json";
    EXPECT_EQ(TRSIM_LoadFleetFile(missing.c_str()), -1);
    // On Linux a file stream can open a directory and fail only when it reads, so a check of the
    // open alone would not catch this case.
    EXPECT_EQ(TRSIM_LoadFleetFile(::testing::TempDir().c_str()), -1) << "a directory";

    const std::string path = ::testing::TempDir() + "/sdk-test-fleet.json";
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is loaded. The second device, {}, lacks address and port, so the file
        // must be refused together with its good device.
        std::ofstream(path) << R"({"devices": [)" << kGood << ", {}]}";
    }
    EXPECT_EQ(TRSIM_LoadFleetFile(path.c_str()), -1);
    EXPECT_FALSE(GoodDeviceIsKnown());
    {
        // Opening an output stream truncates by default, so this replaces the refused document.
        std::ofstream(path) << R"({"devices": [)" << kGood << "]}";
    }
    EXPECT_EQ(TRSIM_LoadFleetFile(path.c_str()), 0);
    EXPECT_TRUE(GoodDeviceIsKnown());
    // The checks since the file was written are EXPECTs, which do not leave the test, so the file
    // is removed even after a failure.
    std::remove(path.c_str());
}

// The sample fleet of the demo: every device accepts its first user through
// the login method it takes, and tells its channel count.
TEST_F(SdkTest, SampleFleetLogsIn) {
    const std::string path = std::string(VEXIO_SOURCE_DIR) + "/conf/sim-fleet.json";
    ASSERT_EQ(TRSIM_Reset(), 0);
    ASSERT_EQ(TRSIM_LoadFleetFile(path.c_str()), 0);

    // The expected values come from this separate parse of the file and not from the SDK under
    // test.
    std::ifstream file(path);
    Json::Value fleet;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, file, &fleet, &errors)) << errors;
    int cameras = 0;
    int recorders = 0;
    for (const Json::Value& device : fleet["devices"]) {
        const std::string address = device["address"].asString();
        SCOPED_TRACE(address);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(address.rfind("127.", 0), 0u) << "loopback addresses only";
        const auto port = static_cast<unsigned short>(device["port"].asUInt());
        const std::string user = device["users"][0]["name"].asString();
        const std::string password = device["users"][0]["password"].asString();
        // A missing key would read as 0 here. More than one channel counts as a recorder, so 8
        // goes to recorders and 1 to cameras.
        const int channels = device["channels"].asInt();
        (channels > 1 ? recorders : cameras) += 1;

        int error = 0;
        TR_DEVICEINFO info = {};
        const TR_HANDLE first = TR_Login(address.c_str(), port, user.c_str(), password.c_str(), &info, &error);
        // An absent key reads as false. A marked device must refuse TR_Login with error value -1
        // and then accept the same credentials through TR_LoginEx.
        if (device["secondLoginOnly"].asBool()) {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(error, -1);
            TR_DEVICEINFO_EX ex = {};
            const TR_HANDLE second =
                TR_LoginEx(address.c_str(), port, user.c_str(), password.c_str(), 0, nullptr, &ex, &error);
            ASSERT_NE(second, 0);
            EXPECT_EQ(ex.byChanNum, channels);
            EXPECT_EQ(TR_Logout(second), 1);
        } else {
            ASSERT_NE(first, 0);
            EXPECT_EQ(info.byChanNum, channels);
            EXPECT_EQ(TR_Logout(first), 1);
        }
    }
    // An empty device list would skip the loop and pass unnoticed; these two checks demand at
    // least one device of each kind.
    EXPECT_GE(recorders, 1);
    EXPECT_GE(cameras, 1);
}

}  // namespace
}  // namespace sdk_test

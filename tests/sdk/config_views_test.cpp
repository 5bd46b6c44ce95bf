// The devices' configuration: one model seen through the binary commands and
// the structured documents, the structure conversions, the queries and the
// control API's views.
#include <cstring>
#include <string>
#include <vector>

#include "sdk_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace sdk_test {
namespace {

// Must equal the address in the SetUp document; the control calls use it too, as they find a
// device by address and port and not by a handle.
constexpr const char* kStructured = "127.0.0.4";  // takes structured configuration
constexpr const char* kStructuredPassword = "nvr-Adm1n";

// Holds logins to two kinds of device: the base fixture's recorder, which answers only the binary
// commands, and a device that also takes documents. Tests of one model seen both ways need the
// second, tests of refusals use both.
class ConfigViewsTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // One name for four channels leaves the others with default names. In "config" the null
        // only holds the place of channel 0, so that the hue of 40 falls on channel 1.
        ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [
          {"address": "127.0.0.4", "port": 39000, "channels": 4, "structuredConfig": true, "name": "Lager",
           "channelNames": ["Tor"], "config": {"device": {"Net": {"HttpPort": 8080}},
                                               "channels": [null, {"Video": {"Hue": 40}}]},
           "users": [{"name": "admin", "password": "nvr-Adm1n"}]}
        ]})"),
                  0);
        recorder = LoginRecorder();
        structured = TR_Login(kStructured, kPort, "admin", kStructuredPassword, nullptr, nullptr);
        ASSERT_NE(recorder, 0);
        ASSERT_NE(structured, 0);
    }

    // Reads one document and returns it as a string for comparison. It is static and takes the
    // handle, so a test can name either device; failed checks are reported but do not stop the
    // caller.
    static std::string Document(TR_HANDLE handle, const char* name, int channel) {
        // Filled with 'x' and not with zeros, so that the end of the text must be set by the call
        // and is not there by chance.
        std::vector<char> text(32768, 'x');
        // An unlikely start value, so that the 0 checked below must have been written.
        int error2 = -5;
        EXPECT_EQ(TR_GetNewDevConfig(handle, name, channel, text.data(), static_cast<unsigned>(text.size()), &error2,
                                     3000, nullptr),
                  1);
        EXPECT_EQ(error2, 0);
        // The conversion to a string stops at the first zero byte, which drops the rest of the
        // 32768 bytes.
        return text.data();
    }

    TR_HANDLE recorder = 0;
    TR_HANDLE structured = 0;
};

// Checks single fields of three structures against the fleet's values, so a field at the wrong
// offset shows up as a wrong value.
TEST_F(ConfigViewsTest, BinaryReadsTheModelAtTheStructuresOffsets) {
    TR_DEV_NET_CFG net = sdk_test::Sized<TR_DEV_NET_CFG>();
    unsigned int returned = 0;
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_NETCFG, -1, &net, sizeof(net), &returned, 1000), 1);
    EXPECT_EQ(returned, sizeof(net));
    EXPECT_EQ(net.dwSize, sizeof(net));
    EXPECT_STREQ(net.sDevName, "Lager");
    EXPECT_EQ(net.wTcpPort, kPort);
    EXPECT_EQ(net.wHttpPort, 8080);  // from the fleet's "config"
    EXPECT_STREQ(net.sIPAddress, kStructured);
    // Not set in the fleet document, so this is the model's default.
    EXPECT_EQ(net.byInterfaceType, TR_NET_IF_AUTO);

    TR_DEV_CHANNEL_CFG channel = sdk_test::Sized<TR_DEV_CHANNEL_CFG>();
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_CHANNELCFG, 1, &channel, sizeof(channel), nullptr, 1000), 1);
    // "channelNames" ends after "Tor", so index 1 has its default name, which counts from 1.
    EXPECT_STREQ(channel.szChannelName, "Channel 2");
    EXPECT_EQ(channel.byHue, 40);
    // The override named only the hue; the brightness must still have its default of 50.
    EXPECT_EQ(channel.byBrightness, 50);

    TR_DEV_DEVICE_CFG system = sdk_test::Sized<TR_DEV_DEVICE_CFG>();
    // From here on the values are the recorder's, which come from the base fixture's fleet and not
    // from the document above.
    ASSERT_EQ(TR_GetDevConfig(recorder, TR_DEV_DEVICECFG, -1, &system, sizeof(system), nullptr, 1000), 1);
    EXPECT_STREQ(system.sSerialNumber, "REC-0001");
    EXPECT_EQ(system.byVideoInNum, 8);
    EXPECT_EQ(system.byAlarmInNum, 4);
    EXPECT_EQ(system.byAlarmOutNum, 2);
    EXPECT_EQ(system.byDevType, 3);
    // The major number is in the upper 16 bits: 5 is stored as 0x0005xxxx. The shift drops the
    // lower half, which is not checked.
    EXPECT_EQ(system.dwSoftwareVersion >> 16, 5u);  // the fleet's software version is the major number
}

TEST_F(ConfigViewsTest, OneFactSeenThroughBothViews) {
    // Renamed through the binary channel configuration ...
    TR_DEV_CHANNEL_CFG channel = sdk_test::Sized<TR_DEV_CHANNEL_CFG>();
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_CHANNELCFG, 0, &channel, sizeof(channel), nullptr, 1000), 1);
    EXPECT_STREQ(channel.szChannelName, "Tor");
    // Changes only the name in the block just read, so the write returns the channel's other
    // settings as they were.
    std::strcpy(channel.szChannelName, "Einfahrt");
    ASSERT_EQ(TR_SetDevConfig(structured, TR_DEV_CHANNELCFG, 0, &channel, sizeof(channel), 500), 1);
    // ... reads back through "ChannelTitle", and the other way round.
    EXPECT_EQ(Document(structured, "ChannelTitle", 0), R"({"Name":"Einfahrt"})");
    ASSERT_EQ(TR_SetNewDevConfig(structured, "ChannelTitle", 0, R"({"Name":"Ausfahrt"})", 32768, nullptr, nullptr,
                                 3000),
              1);
    // Reads through the control API, which answers 0 for success where the TR_ calls answer 1.
    ASSERT_EQ(TRSIM_GetDevConfig(kStructured, kPort, TR_DEV_CHANNELCFG, 0, &channel, sizeof(channel)), 0);
    EXPECT_STREQ(channel.szChannelName, "Ausfahrt");

    // The device name: TR_DEV_NETCFG and "Network".
    ASSERT_EQ(TRSIM_SetNewDevConfig(kStructured, kPort, "Network", -1, R"({"DeviceName":"Halle 3"})"), 0);
    TR_DEV_NET_CFG net = sdk_test::Sized<TR_DEV_NET_CFG>();
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_NETCFG, -1, &net, sizeof(net), nullptr, 1000), 1);
    // Written by the control API as a document and read by a login as a binary block: both work on
    // the same model, and the existing login sees the change at once.
    EXPECT_STREQ(net.sDevName, "Halle 3");
}

TEST_F(ConfigViewsTest, RefusedRequests) {
    TR_DEV_CHANNEL_CFG channel = sdk_test::Sized<TR_DEV_CHANNEL_CFG>();
    // One refused request. Reading and writing must fail with the same error, so one expected
    // value serves both calls.
    struct Case {
        const char* what;
        unsigned int command;
        int channel;
        unsigned int size;
        unsigned int error;
    };
    // The recorder has eight channels, 0 to 7, so 8 is the first index beyond them. No stated size
    // is larger than the channel block, which is the buffer for all the cases, even for the
    // network command.
    const Case cases[] = {
        {"a size one short", TR_DEV_CHANNELCFG, 0, sizeof(channel) - 1, TR_ERR_PARAM},
        {"a size too large", TR_DEV_NETCFG, -1, sizeof(channel), TR_ERR_PARAM},
        {"a channel beyond the device's", TR_DEV_CHANNELCFG, 8, sizeof(channel), TR_ERR_CHANNEL},
        {"channel -1 of a per-channel command", TR_DEV_CHANNELCFG, -1, sizeof(channel), TR_ERR_CHANNEL},
        {"an unknown command", 9999, -1, sizeof(channel), TR_ERR_NOT_SUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TR_GetDevConfig(recorder, c.command, c.channel, &channel, c.size, nullptr, 1000), 0);
        EXPECT_EQ(TR_GetLastError(), c.error);
        EXPECT_EQ(TR_SetDevConfig(recorder, c.command, c.channel, &channel, c.size, 500), 0);
        EXPECT_EQ(TR_GetLastError(), c.error);
    }
    // 0 is what a failed login returns, so it must never pass for a login.
    EXPECT_EQ(TR_GetDevConfig(0, TR_DEV_CHANNELCFG, 0, &channel, sizeof(channel), nullptr, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);

    // Documents: older devices do not take them at all; unknown names, bad
    // channels, malformed texts and members of the wrong kind are refused
    // and change nothing.
    std::vector<char> text(64);
    // The request itself is in order, and the other device answers it; only the kind of device
    // makes it fail.
    EXPECT_EQ(TR_GetNewDevConfig(recorder, "ChannelTitle", 0, text.data(), 64, nullptr, 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
    EXPECT_EQ(TR_GetNewDevConfig(structured, "NoSuchName", 0, text.data(), 64, nullptr, 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
    // This device has four channels, so 4 is the first index beyond them.
    EXPECT_EQ(TR_GetNewDevConfig(structured, "ChannelTitle", 4, text.data(), 64, nullptr, 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CHANNEL);
    // The text {"Name":"Tor"} has 14 characters and cannot fit in 10 bytes. The call must fail
    // rather than hand out a part of it.
    EXPECT_EQ(TR_GetNewDevConfig(structured, "ChannelTitle", 0, text.data(), 10, nullptr, 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_BUFFER_SMALL);
    // Among these are an object cut short, a number where a text belongs, a list in place of an
    // object, and a good object with something behind it. The last shows that the text must end
    // with its object.
    for (const char* bad : {R"({"Name":)", R"({"Name":7})", R"(["Name"])", "", R"({"Name":"a"} x)"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(TR_SetNewDevConfig(structured, "ChannelTitle", 0, bad, 32768, nullptr, nullptr, 3000), 0);
        EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
        // The control API must refuse the same texts; it reports with -1 and not through the last
        // error.
        EXPECT_EQ(TRSIM_SetNewDevConfig(kStructured, kPort, "ChannelTitle", 0, bad), -1);
    }
    EXPECT_EQ(Document(structured, "ChannelTitle", 0), R"({"Name":"Tor"})");
}

// The conversions take no handle and work on the caller's memory alone. The test goes from text to
// structure and back, then through the limits of the name field.
TEST_F(ConfigViewsTest, StructureConversions) {
    TR_CFG_CHANNEL_TITLE title = sdk_test::Sized<TR_CFG_CHANNEL_TITLE>();
    unsigned int returned = 0;
    // The unknown member "Other" is passed over without an error. It has no place in the
    // structure, so the text packed from it below holds only the name.
    ASSERT_EQ(TR_ParseData("ChannelTitle", R"({"Name":"Gate","Other":1})", &title, sizeof(title), &returned), 1);
    EXPECT_EQ(returned, sizeof(title));
    EXPECT_EQ(title.dwSize, sizeof(title));
    EXPECT_STREQ(title.szName, "Gate");

    char text[64];
    ASSERT_EQ(TR_PacketData("ChannelTitle", &title, sizeof(title), text, sizeof(text)), 1);
    EXPECT_STREQ(text, R"({"Name":"Gate"})");
    EXPECT_EQ(TR_PacketData("ChannelTitle", &title, sizeof(title), text, 10), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_BUFFER_SMALL);

    // A name that fills its field comes out without reading past it.
    std::memset(title.szName, 'n', sizeof(title.szName));
    // The text needs 9 characters before the name, 256 for it and 2 after it, 267 in all, so it
    // does not fit in 64 bytes but does in the 1024 below.
    ASSERT_EQ(TR_PacketData("ChannelTitle", &title, sizeof(title), text, sizeof(text)), 0);
    std::vector<char> big(1024);
    ASSERT_EQ(TR_PacketData("ChannelTitle", &title, sizeof(title), big.data(), 1024), 1);
    EXPECT_EQ(std::string(big.data()), "{\"Name\":\"" + std::string(256, 'n') + "\"}");

    // One text the parser must refuse. A null text stands for the overlong name, which is built at
    // run time and so cannot be a literal in the table.
    struct Bad {
        const char* what;
        const char* text;
        unsigned int size;
        unsigned int error;
    };
    const Bad bad[] = {
        {"truncated", R"({"Name":"Ga)", sizeof(title), TR_ERR_PARAM},
        {"a number for a text", R"({"Name":5})", sizeof(title), TR_ERR_PARAM},
        {"a text longer than its field", nullptr, sizeof(title), TR_ERR_PARAM},
        {"not an object", "[1]", sizeof(title), TR_ERR_PARAM},
        {"the wrong structure size", R"({"Name":"Gate"})", sizeof(title) - 1, TR_ERR_PARAM},
    };
    // One character more than the 256 that the field holds. The parser must refuse it and not
    // shorten the name.
    const std::string tooLong = "{\"Name\":\"" + std::string(257, 'n') + "\"}";
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(TR_ParseData("ChannelTitle", b.text != nullptr ? b.text : tooLong.c_str(), &title, b.size, nullptr),
                  0);
        EXPECT_EQ(TR_GetLastError(), b.error);
    }
    EXPECT_EQ(TR_ParseData("NoSuchName", "{}", &title, sizeof(title), nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
}

namespace {

// A UTF-8 text as the device hands it out: in the system code page.
std::string InSystemCodePage(const std::string& utf8) {
#ifdef _WIN32
    wchar_t wide[64] = {};
    // Length -1 converts up to and including the terminating zero, so the second conversion gets a
    // terminated text as well. A text that does not fit in the 64 units makes the call return 0,
    // which leads to the empty result below.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 64);
    char narrow[128] = {};
    // CP_ACP is the system code page. Characters it lacks are replaced by its default character,
    // so the result can differ from the original text, just as a narrow text in that page must.
    if (n <= 0 || WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof(narrow), nullptr, nullptr) <= 0) return "";
    return narrow;
#else
    // Elsewhere the text is used as it is, in UTF-8.
    return utf8;
#endif
}

}  // namespace

TEST_F(ConfigViewsTest, QueriesAndFixedAnswers) {
    // Structured configuration shows in word 30 of the ability block.
    uint32_t words[512] = {};
    int returned = 0;
    ASSERT_EQ(TR_QuerySystemInfo(structured, TR_SYSINFO_ABILITY, reinterpret_cast<char*>(words), sizeof(words),
                                 &returned, 1000),
              1);
    // The block is 512 words of 4 bytes each.
    EXPECT_EQ(returned, 2048);
    EXPECT_EQ(words[TR_ABILITY_JSON_CONFIG], 1u);
    ASSERT_EQ(TR_QuerySystemInfo(recorder, TR_SYSINFO_ABILITY, reinterpret_cast<char*>(words), sizeof(words),
                                 &returned, 1000),
              1);
    // The buffer still held the other device's 1, so this 0 must come from the recorder's own
    // answer.
    EXPECT_EQ(words[TR_ABILITY_JSON_CONFIG], 0u);

    // Channel names, one slot each, as many as the buffer holds.
    char names[3 * TR_CHANNEL_NAME_SLOT] = {};
    int count = 0;
    // The recorder has eight channels but the buffer has room for three slots, so three names come
    // back and the call still succeeds.
    ASSERT_EQ(TR_QueryChannelName(recorder, names, sizeof(names), &count, 1000), 1);
    EXPECT_EQ(count, 3);
    // The literal is split after \xa9 because the e that follows is a hex digit and would become
    // part of the escape.
    EXPECT_EQ(std::string(names), InSystemCodePage("Entr\xc3\xa9" "e"));
    EXPECT_STREQ(names + TR_CHANNEL_NAME_SLOT, "Yard");
    EXPECT_STREQ(names + 2 * TR_CHANNEL_NAME_SLOT, "Channel 3");

    // A fixed answer replaces the device's, with its own length, until removed.
    const uint8_t block[7] = {1, 2, 3, 4, 5, 6, 7};
    // The answer is tied to one device, one operation and one query type; other queries are not
    // replaced by it.
    ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorder, kPort, "TR_QuerySystemInfo", TR_SYSINFO_ABILITY, block, sizeof(block)),
              0);
    // Clears away the earlier answer, so that the seven bytes compared below must come from this
    // call.
    std::memset(words, 0xEE, sizeof(words));
    ASSERT_EQ(TR_QuerySystemInfo(recorder, TR_SYSINFO_ABILITY, reinterpret_cast<char*>(words), sizeof(words),
                                 &returned, 1000),
              1);
    EXPECT_EQ(returned, 7);
    EXPECT_EQ(std::memcmp(words, block, sizeof(block)), 0);
    // A null answer of length 0 removes the fixed one, and the device's own 2048 bytes come back.
    ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorder, kPort, "TR_QuerySystemInfo", TR_SYSINFO_ABILITY, nullptr, 0), 0);
    ASSERT_EQ(TR_QuerySystemInfo(recorder, TR_SYSINFO_ABILITY, reinterpret_cast<char*>(words), sizeof(words),
                                 &returned, 1000),
              1);
    EXPECT_EQ(returned, 2048);
    EXPECT_EQ(TRSIM_SetQueryAnswer("127.0.0.99", kPort, "TR_QueryDevState", 8, block, 4), -1);
}

// Mixes control calls and SDK calls on purpose: the call counts at the end are right only if the
// TRSIM_ functions add nothing to them.
TEST_F(ConfigViewsTest, ControlViewsAndCounts) {
    // The control API sees any device's model, needs no login and is not an SDK call.
    char text[128];
    // The recorder refuses this document to a login with "not supported", but the control API
    // shows it all the same.
    ASSERT_EQ(TRSIM_GetNewDevConfig(kRecorder, kPort, "ChannelTitle", 1, text, sizeof(text)), 0);
    EXPECT_STREQ(text, R"({"Name":"Yard"})");
    EXPECT_EQ(TRSIM_GetNewDevConfig(kRecorder, kPort, "ChannelTitle", 1, text, 5), -1);
    EXPECT_EQ(TRSIM_GetNewDevConfig(kRecorder, kPort, "NoSuchName", 1, text, sizeof(text)), -1);
    EXPECT_EQ(TRSIM_GetNewDevConfig("127.0.0.99", kPort, "ChannelTitle", 1, text, sizeof(text)), -1);

    TR_DEV_CHANNEL_CFG channel = sdk_test::Sized<TR_DEV_CHANNEL_CFG>();
    ASSERT_EQ(TRSIM_GetDevConfig(kRecorder, kPort, TR_DEV_CHANNELCFG, 1, &channel, sizeof(channel)), 0);
    channel.byContrast = 77;
    ASSERT_EQ(TRSIM_SetDevConfig(kRecorder, kPort, TR_DEV_CHANNELCFG, 1, &channel, sizeof(channel)), 0);
    // The size must match exactly. It has to be checked before anything is copied, since the
    // object is one byte smaller than stated here.
    EXPECT_EQ(TRSIM_GetDevConfig(kRecorder, kPort, TR_DEV_CHANNELCFG, 1, &channel, sizeof(channel) + 1), -1);
    TR_DEV_CHANNEL_CFG read = sdk_test::Sized<TR_DEV_CHANNEL_CFG>();
    // The contrast set through the control API must reach a login that was made before the change.
    ASSERT_EQ(TR_GetDevConfig(recorder, TR_DEV_CHANNELCFG, 1, &read, sizeof(read), nullptr, 1000), 1);
    EXPECT_EQ(read.byContrast, 77);

    EXPECT_EQ(TRSIM_CallCount("TR_GetDevConfig"), 1);
    EXPECT_EQ(TRSIM_CallCount("TR_SetDevConfig"), 0);
    // Fails just the next call, so the read through Document after it succeeds and shows the name
    // unchanged.
    ASSERT_EQ(TRSIM_FailNext("TR_GetNewDevConfig", TR_ERR_TIMEOUT, 1), 0);
    EXPECT_EQ(TR_GetNewDevConfig(structured, "ChannelTitle", 0, text, sizeof(text), nullptr, 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_TIMEOUT);
    EXPECT_EQ(Document(structured, "ChannelTitle", 0), R"({"Name":"Tor"})");
    // The call that was made to fail counts as well: that one and the one in Document make two.
    EXPECT_EQ(TRSIM_CallCount("TR_GetNewDevConfig"), 2);
}

// A plain test without the fixture, so it clears the simulator itself, before and after. It needs
// no library initialisation, as it calls only the control API.
TEST(ConfigFleetTest, ConfigOverridesMustNameKnownFacts) {
    ASSERT_EQ(TRSIM_Reset(), 0);
    // In order: a member that does not exist, a text where a number belongs, two channel entries
    // for a device that states no channel count, and a list in place of the object.
    const char* bad[] = {
        R"({"devices": [{"address": "127.0.0.9", "port": 39000, "config": {"device": {"Net": {"NoSuch": 1}}}}]})",
        R"({"devices": [{"address": "127.0.0.9", "port": 39000, "config": {"device": {"Net": {"HttpPort": "80"}}}}]})",
        R"({"devices": [{"address": "127.0.0.9", "port": 39000, "config": {"channels": [{}, {}]}}]})",
        R"({"devices": [{"address": "127.0.0.9", "port": 39000, "config": []}]})",
    };
    for (const char* fleet : bad) {
        SCOPED_TRACE(fleet);
        EXPECT_EQ(TRSIM_AddDevices(fleet), -1);
    }
    TRSIM_Reset();
}

}  // namespace
}  // namespace sdk_test

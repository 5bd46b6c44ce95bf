// The devices' encoding, picture and device-information facts: "Encode" and
// "VideoColor" seen through the binary channel configuration, the text
// overlays, daylight saving, the talk formats and channel counts, and the
// fleet keys behind them.
#include <cstring>
#include <string>
#include <vector>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

// Must equal the address in the SetUp document; the login looks the device up by this address and
// the fixture's port.
constexpr const char* kCamera = "127.0.0.41";
constexpr const char* kCameraPassword = "cam-Adm1n";

// Adds one two-channel camera to the base fixture. The numbers in its document are the ones the
// tests compare with, so a change there has to be followed in the assertions. What the document
// leaves out shows the device's defaults.
class ConfigEncodeTest : public SdkTest {
protected:
    void SetUp() override {
        // The base fixture initialises the library, so it has to run before the device is added
        // and logged in to.
        SdkTest::SetUp();
        // The talk formats are out of numeric order, which lets a test see that their order is
        // kept. Daylight saving begins on a day of the month and ends on a weekday of a week, and
        // the end has no hour, so that a default has to fill it.
        ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [
          {"address": "127.0.0.41", "port": 39000, "channels": 2, "structuredConfig": true, "audioChannels": 3,
           "talkFormats": [5, 2, 4], "fps": 30, "bitrateKbps": 2048,
           "dst": {"enable": true, "type": 0, "begin": {"month": 4, "day": 2, "hour": 1},
                   "end": {"month": 9, "week": -1, "weekday": 6, "minute": 45}},
           "users": [{"name": "admin", "password": "cam-Adm1n"}]}
        ]})"),
                  0);
        camera = TR_Login(kCamera, kPort, "admin", kCameraPassword, nullptr, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // handle without checking it.
        ASSERT_NE(camera, 0);
    }

    // Reads the block through the binary command; channels count from 0. EXPECT is used because
    // the ASSERT macros return without a value and so cannot stand in a function that returns one.
    // After a failed read the caller still gets a block.
    TR_DEV_CHANNEL_CFG Channel(int channel) {
        TR_DEV_CHANNEL_CFG block = sdk_test::Sized<TR_DEV_CHANNEL_CFG>();
        EXPECT_EQ(TR_GetDevConfig(camera, TR_DEV_CHANNELCFG, channel, &block, sizeof(block), nullptr, 1000), 1);
        return block;
    }

    TR_HANDLE camera = 0;
};

// Changes the second channel through the document, checks it in the binary block, then changes it
// through the block and checks the document. Both writes start from a complete read, so the
// settings not touched go back with their old values.
TEST_F(ConfigEncodeTest, EncodeIsTheStreamEncodingOfTheChannelConfiguration) {
    std::vector<char> text(32768, 0);
    ASSERT_EQ(TR_GetNewDevConfig(camera, "Encode", 1, text.data(), 32768, nullptr, 3000, nullptr), 1);
    TR_CFG_ENCODE encode = sdk_test::Sized<TR_CFG_ENCODE>();
    ASSERT_EQ(TR_ParseData("Encode", text.data(), &encode, sizeof(encode), nullptr), 1);
    EXPECT_EQ(encode.dwSize, sizeof(encode));
    EXPECT_EQ(encode.stMainFormat.nFrameRate, 30);
    EXPECT_EQ(encode.stMainFormat.nBitRate, 2048);
    // The two streams start with different bit rate controls. Setting the extra stream to 0
    // further down is therefore a real change and not a repeat of its old value.
    EXPECT_EQ(encode.stMainFormat.emBitRateControl, 0u);
    EXPECT_EQ(encode.stExtraFormat.emBitRateControl, 1u);
    // The fleet document gives a frame rate and a bit rate but no width, so 704 is the device's
    // default for the extra stream.
    EXPECT_EQ(encode.stExtraFormat.nWidth, 704);

    // Through "Encode" ...
    encode.stExtraFormat.emBitRateControl = 0;
    encode.stExtraFormat.dwEncodeMode = 6;
    encode.stMainFormat.nBitRate = 4000;
    // Overwrites the text that was read with one made from the changed structure; the same buffer
    // then goes to the device.
    ASSERT_EQ(TR_PacketData("Encode", &encode, sizeof(encode), text.data(), 32768), 1);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int restart = -1;
    ASSERT_EQ(TR_SetNewDevConfig(camera, "Encode", 1, text.data(), 32768, nullptr, &restart, 3000), 1);
    EXPECT_EQ(restart, 0);
    // ... read back in the binary channel configuration, and the other way.
    TR_DEV_CHANNEL_CFG channel = Channel(1);
    // The same facts have other names and narrower fields here: emBitRateControl is
    // byBitRateControl, and the main stream's nBitRate of 4000 is wBitRate.
    EXPECT_EQ(channel.stExtraEncode.byBitRateControl, 0);
    EXPECT_EQ(channel.stExtraEncode.byEncodeMode, 6);
    EXPECT_EQ(channel.stMainEncode.wBitRate, 4000);
    EXPECT_EQ(Channel(0).stMainEncode.wBitRate, 2048);  // the other channel as it was
    channel.stMainEncode.byFrameRate = 12;
    ASSERT_EQ(TR_SetDevConfig(camera, TR_DEV_CHANNELCFG, 1, &channel, sizeof(channel), 500), 1);
    ASSERT_EQ(TR_GetNewDevConfig(camera, "Encode", 1, text.data(), 32768, nullptr, 3000, nullptr), 1);
    // Searches the raw text, so it also depends on the writer putting no space after the colon.
    EXPECT_NE(std::string(text.data()).find("\"FrameRate\":12"), std::string::npos) << text.data();
}

// The colours are kept per time period. Entry 0 and the binary block's colours are one fact,
// checked in both directions, while entry 1 has no counterpart in that block.
TEST_F(ConfigEncodeTest, VideoColorPeriodZeroIsTheChannelsColours) {
    std::vector<char> text(32768, 0);
    ASSERT_EQ(TR_GetNewDevConfig(camera, "VideoColor", 0, text.data(), 32768, nullptr, 3000, nullptr), 1);
    TR_CFG_VIDEO_COLOR color = sdk_test::Sized<TR_CFG_VIDEO_COLOR>();
    ASSERT_EQ(TR_ParseData("VideoColor", text.data(), &color, sizeof(color), nullptr), 1);
    EXPECT_EQ(color.dwSize, sizeof(color));
    EXPECT_EQ(color.nCount, 2u);
    // Only two entries are counted, yet entry 5 must have its sizes set too: the parser prepares
    // the whole array, not just the part that the document fills.
    EXPECT_EQ(color.stEntries[5].dwSize, sizeof(TR_CFG_VIDEO_COLOR_ENTRY));
    EXPECT_EQ(color.stEntries[5].stPeriod.dwSize, sizeof(TR_CFG_TIME_PERIOD));
    EXPECT_EQ(color.stEntries[0].nBrightness, 50);
    // The periods have different defaults, 50 and 40, so a mix-up of the two entries would show.
    EXPECT_EQ(color.stEntries[1].nBrightness, 40);

    color.stEntries[0].nBrightness = 70;
    color.stEntries[0].nHue = 20;
    // Entry 1 gets a value of its own, 30. If the binary block took its brightness from the wrong
    // entry, the check for 70 below would fail.
    color.stEntries[1].nBrightness = 30;
    ASSERT_EQ(TR_PacketData("VideoColor", &color, sizeof(color), text.data(), 32768), 1);
    ASSERT_EQ(TR_SetNewDevConfig(camera, "VideoColor", 0, text.data(), 32768, nullptr, nullptr, 3000), 1);
    TR_DEV_CHANNEL_CFG channel = Channel(0);
    EXPECT_EQ(channel.byBrightness, 70);
    EXPECT_EQ(channel.byHue, 20);
    // Contrast was not changed in the document and keeps its 50, so the write did not disturb the
    // neighbouring colours.
    EXPECT_EQ(channel.byContrast, 50);

    // The block still holds the brightness of 70 and the hue of 20 just read, so this write
    // changes the saturation alone.
    channel.bySaturation = 90;
    ASSERT_EQ(TR_SetDevConfig(camera, TR_DEV_CHANNELCFG, 0, &channel, sizeof(channel), 500), 1);
    ASSERT_EQ(TR_GetNewDevConfig(camera, "VideoColor", 0, text.data(), 32768, nullptr, 3000, nullptr), 1);
    ASSERT_EQ(TR_ParseData("VideoColor", text.data(), &color, sizeof(color), nullptr), 1);
    EXPECT_EQ(color.stEntries[0].nSaturation, 90);
    EXPECT_EQ(color.stEntries[1].nBrightness, 30);  // the night period is its own
}

TEST_F(ConfigEncodeTest, DaylightSavingAndOverlaysFromTheFleet) {
    TR_DEV_DEVICE_CFG system = sdk_test::Sized<TR_DEV_DEVICE_CFG>();
    // Device-wide commands are called with channel -1, per-channel commands with an index from 0.
    ASSERT_EQ(TR_GetDevConfig(camera, TR_DEV_DEVICECFG, -1, &system, sizeof(system), nullptr, 1000), 1);
    EXPECT_EQ(system.byDSTEnable, 1);
    // Taken from "audioChannels", which is independent of the two video channels.
    EXPECT_EQ(system.byAudioChanNum, 3);
    TR_DEV_DST_CFG_INFO dst = sdk_test::Sized<TR_DEV_DST_CFG_INFO>();
    ASSERT_EQ(TR_GetDevConfig(camera, TR_DEV_DST_CFG, -1, &dst, sizeof(dst), nullptr, 1000), 1);
    EXPECT_EQ(dst.dwSize, sizeof(dst));
    EXPECT_EQ(dst.nDSTType, 0);
    EXPECT_EQ(dst.stBegin.dwMonth, 4u);
    EXPECT_EQ(dst.stBegin.dwDay, 2u);
    EXPECT_EQ(dst.stBegin.dwHour, 1u);
    // The end is given by week and weekday, so it is read from nWeek and dwWeekDay, while the
    // beginning above is read from dwDay. The week is signed and -1 comes through unchanged.
    EXPECT_EQ(dst.stEnd.nWeek, -1);
    EXPECT_EQ(dst.stEnd.dwWeekDay, 6u);
    EXPECT_EQ(dst.stEnd.dwMinute, 45u);
    EXPECT_EQ(dst.stEnd.dwHour, 3u);  // not given: the default's

    TR_DEV_VIDEO_OSD osd = sdk_test::Sized<TR_DEV_VIDEO_OSD>();
    ASSERT_EQ(TR_GetDevConfig(camera, TR_DEV_VIDEO_OSD_CFG, 1, &osd, sizeof(osd), nullptr, 1000), 1);
    EXPECT_EQ(osd.dwSize, sizeof(osd));
    // The fleet document gives no overlay, so this is the default text; channel index 1 reads as
    // "Site 2".
    EXPECT_STREQ(osd.stItems[0].szText, "Site 2");
    EXPECT_EQ(osd.stItems[0].dwShow, 1u);
    EXPECT_EQ(osd.stItems[1].dwShow, 0u);
    TR_DEV_VIDEO_OSD small = sdk_test::Sized<TR_DEV_VIDEO_OSD>();
    // The object has its full size and only the stated size is one byte short. The device must
    // refuse it, not fill in a part.
    EXPECT_EQ(TR_GetDevConfig(camera, TR_DEV_VIDEO_OSD_CFG, 1, &small, sizeof(small) - 1, nullptr, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
}

TEST_F(ConfigEncodeTest, TalkFormatsAndChannelCounts) {
    TR_TALK_FORMAT_LIST formats;
    // Fills the list with a pattern so that every value checked below must come from the call. The
    // unused fourth format has to read 0, which it would not if the call wrote only the three
    // formats in use.
    std::memset(&formats, 0x5A, sizeof(formats));
    int returned = 0;
    // The query takes a plain char buffer for any kind of state, hence the cast; the returned
    // length tells how many bytes were filled.
    ASSERT_EQ(TR_QueryDevState(camera, TR_DEVSTATE_TALK_FORMATS, reinterpret_cast<char*>(&formats),
                               sizeof(formats), &returned, 1000),
              1);
    EXPECT_EQ(returned, static_cast<int>(sizeof(formats)));
    EXPECT_EQ(formats.nSupportNum, 3);
    EXPECT_EQ(formats.stFormats[0].dwEncodeType, 5u);
    EXPECT_EQ(formats.stFormats[1].dwEncodeType, 2u);
    EXPECT_EQ(formats.stFormats[2].dwEncodeType, 4u);
    EXPECT_EQ(formats.stFormats[3].dwEncodeType, 0u);

    TR_CHANNEL_COUNT_STATE counts = sdk_test::Sized<TR_CHANNEL_COUNT_STATE>();
    ASSERT_EQ(TR_QueryDevState(camera, TR_DEVSTATE_CHANNEL_COUNT, reinterpret_cast<char*>(&counts), sizeof(counts),
                               &returned, 1000),
              1);
    EXPECT_EQ(returned, static_cast<int>(sizeof(counts)));
    EXPECT_EQ(counts.dwSize, sizeof(counts));
    EXPECT_EQ(counts.stVideo.dwSize, sizeof(TR_CHANNEL_COUNT));
    // The video total comes from "channels" (2) and the audio total from "audioChannels" (3); the
    // different numbers keep the two from being confused.
    EXPECT_EQ(counts.stVideo.nMaxTotal, 2);
    EXPECT_EQ(counts.stAudio.nMaxTotal, 3);
    // A length other than the structure's is refused.
    EXPECT_EQ(TR_QueryDevState(camera, TR_DEVSTATE_TALK_FORMATS, reinterpret_cast<char*>(&formats), 4931,
                               &returned, 1000),
              0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
}

// Texts that are not well-formed UTF-8 are malformed documents.
TEST_F(ConfigEncodeTest, DocumentTextsMustBeUtf8) {
    TR_CFG_CHANNEL_TITLE title = sdk_test::Sized<TR_CFG_CHANNEL_TITLE>();
    // In order: a continuation byte without a lead byte, a lead byte followed by the closing
    // quote, an encoded surrogate (U+D800), and an overlong two-byte form of the slash.
    for (const char* text : {"{\"Name\": \"Tor\x99\"}", "{\"Name\": \"\xC3\"}", "{\"Name\": \"\xED\xA0\x80\"}",
                             "{\"Name\": \"\xC0\xAF\"}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TR_ParseData("ChannelTitle", text, &title, sizeof(title), nullptr), 0);
        EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
        // The device's setter has to refuse the same texts as the parser, so that neither way lets
        // one in.
        EXPECT_EQ(TR_SetNewDevConfig(camera, "ChannelTitle", 0, text, 64, nullptr, nullptr, 3000), 0);
    }
    // The final d is written as \x64 because a hex escape takes in every hex digit that follows
    // it: \xBCd would be read as one escape too large for a char.
    ASSERT_EQ(TR_ParseData("ChannelTitle", "{\"Name\": \"Einfahrt S\xC3\xBC\x64\"}", &title, sizeof(title), nullptr), 1);
    // The structure holds the system code page; its text makes the same structure again.
    std::vector<char> text(512, 0);
    ASSERT_EQ(TR_PacketData("ChannelTitle", &title, sizeof(title), text.data(), 512), 1);
    TR_CFG_CHANNEL_TITLE again = sdk_test::Sized<TR_CFG_CHANNEL_TITLE>();
    ASSERT_EQ(TR_ParseData("ChannelTitle", text.data(), &again, sizeof(again), nullptr), 1) << text.data();
    // Compares all bytes of the structures, including those of the name field behind the text, so
    // the parser must leave the unused part the same each time.
    EXPECT_EQ(std::memcmp(&title, &again, sizeof(title)), 0);
    // Index 10 is the first byte after the ten of "Einfahrt S". If it is 0xC3, the code page is
    // UTF-8 and two bytes plus the d follow, 13 in all; in a single-byte code page it is one byte
    // plus the d, 12 in all.
    EXPECT_EQ(std::strlen(title.szName), std::string("Einfahrt S").size() + (title.szName[10] == '\xC3' ? 3u : 2u));
}

TEST_F(ConfigEncodeTest, MalformedDeviceInformationKeys) {
    // Each document breaks one rule: a list that is a number, an entry of 256 beside a good one,
    // an entry that is a text, daylight saving that is no object, an enable flag that is a number,
    // a type of 2, a month of 13, and an end that is a list.
    const char* documents[] = {
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "talkFormats": 4}]})",
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "talkFormats": [4, 256]}]})",
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "talkFormats": ["4"]}]})",
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "dst": true}]})",
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "dst": {"enable": 1}}]})",
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "dst": {"type": 2}}]})",
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "dst": {"begin": {"month": 13}}}]})",
        R"({"devices": [{"address": "127.0.0.42", "port": 39000, "dst": {"end": []}}]})",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        EXPECT_EQ(TRSIM_AddDevices(document), -1);
    }
    std::string many = R"({"devices": [{"address": "127.0.0.42", "port": 39000, "talkFormats": [)";
    // Builds "1,1,...,1" with 65 entries; the first has no comma before it. Here the length of the
    // list is the reason for the refusal.
    for (int i = 0; i < 65; ++i) many += i == 0 ? "1" : ",1";
    EXPECT_EQ(TRSIM_AddDevices((many + "]}]}").c_str()), -1);
    EXPECT_EQ(TR_Login("127.0.0.42", kPort, "admin", "x", nullptr, nullptr), 0);  // nothing was added
}

}  // namespace
}  // namespace sdk_test

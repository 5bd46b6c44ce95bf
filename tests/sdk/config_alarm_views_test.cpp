// Alarm and record configuration of the simulated devices: the binary
// structures, the detector and record documents and their conversions, one
// fact seen through every view that holds it.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk_fixture.h"

namespace sdk_test {
namespace {

// Writes a setting through one interface of a simulated device and reads it back through the
// others. One route moves binary structures with TR_GetDevConfig and TR_SetDevConfig. The other
// moves JSON texts with TR_GetNewDevConfig and TR_SetNewDevConfig, and TR_ParseData and
// TR_PacketData convert them from and to structures. Structure and PutStructure wrap that second
// route. The set-up adds a device that offers both routes and logs in to it and to the recorder,
// which refuses the document route.
class AlarmViewsTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // The tests' bounds rest on these numbers: three channels make 0 to 2 valid, and two alarm
        // inputs make 0 and 1 valid.
        ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [
          {"address": "127.0.0.5", "port": 39000, "channels": 3, "alarmInputs": 2, "structuredConfig": true,
           "users": [{"name": "admin", "password": "nvr-Adm1n"}]}]})"),
                  0);
        recorder = LoginRecorder();
        structured = TR_Login("127.0.0.5", kPort, "admin", "nvr-Adm1n", nullptr, nullptr);
        ASSERT_NE(recorder, 0);
        ASSERT_NE(structured, 0);
    }

    // Fetches the channel's document and parses it into a new block. The checks are EXPECT because
    // ASSERT works only in functions that return void, so after a failure the caller still gets a
    // block, though not a filled one.
    template <typename T>
    std::unique_ptr<T> Structure(const char* name, int channel) {
        std::vector<char> text(32768);
        int error2 = 0;
        EXPECT_EQ(TR_GetNewDevConfig(structured, name, channel, text.data(), 32768, &error2, 3000, nullptr), 1);
        std::unique_ptr<T> block(new T());
        unsigned int returned = 0;
        EXPECT_EQ(TR_ParseData(name, text.data(), block.get(), sizeof(T), &returned), 1);
        EXPECT_EQ(returned, sizeof(T));
        return block;
    }

    // The way back: packs the block into a text and sends it to the device. A failed ASSERT ends
    // only this helper, and the calling test goes on.
    template <typename T>
    void PutStructure(const char* name, int channel, const T& block) {
        std::vector<char> text(32768);
        ASSERT_EQ(TR_PacketData(name, &block, sizeof(T), text.data(), 32768), 1);
        int restart = -1;
        ASSERT_EQ(TR_SetNewDevConfig(structured, name, channel, text.data(), 32768, nullptr, &restart, 3000), 1);
        // restart began as -1, so 0 shows that the call wrote it and asks for no restart.
        EXPECT_EQ(restart, 0);
    }

    TR_HANDLE recorder = 0;
    TR_HANDLE structured = 0;
};

TEST_F(AlarmViewsTest, DetectorSchedulesAreOneFactInEveryView) {
    std::unique_ptr<TR_DEV_ALARM_SCHEDULE> alarms(new TR_DEV_ALARM_SCHEDULE());
    vexio::SetSizeWords(*alarms);
    unsigned int returned = 0;
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_ALARMCFG, -1, alarms.get(), sizeof(*alarms), &returned, 1000), 1);
    EXPECT_EQ(alarms->dwSize, sizeof(*alarms));
    EXPECT_EQ(alarms->stMotion[2].stSect[0][0].iEndHour, 24);  // armed all day
    EXPECT_EQ(alarms->stMotion[3].stSect[0][0].iEndHour, 0);   // no fourth channel
    EXPECT_EQ(alarms->stAlarmIn[1].byAlarmEn, 1);
    EXPECT_EQ(alarms->stAlarmIn[2].byAlarmEn, 0);              // two inputs

    alarms->stMotion[1].stSect[3][2] = TR_TSECT{1, 7, 8, 9, 10, 11, 12};
    alarms->stVideoLost[2].stSect[6][5] = TR_TSECT{1, 1, 0, 0, 2, 0, 0};
    alarms->stBlind[0].dwActionMask = 0x44;
    ASSERT_EQ(TR_SetDevConfig(structured, TR_DEV_ALARMCFG, 5, alarms.get(), sizeof(*alarms), 500), 1);

    const auto motion = Structure<TR_CFG_MOTION_DETECT>("MotionDetect", 1);
    const TR_TSECT& m = motion->stuTimeSection[3][2];
    EXPECT_EQ(m.iBeginHour, 7);
    EXPECT_EQ(m.iEndSec, 12);
    TR_DEV_MOTION_CFG perChannel = {};
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_MOTIONALARM_CFG, 1, &perChannel, sizeof(perChannel), nullptr, 1000), 1);
    EXPECT_EQ(perChannel.stSect[3][2].iEndMin, 11);
    EXPECT_EQ(Structure<TR_CFG_LOSS_DETECT>("LossDetect", 2)->stuTimeSection[6][5].iEndHour, 2);
    TR_DEV_DETECTOR_CFG blind = {};
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_BLINDALARM_CFG, 0, &blind, sizeof(blind), nullptr, 1000), 1);
    EXPECT_EQ(blind.dwActionMask, 0x44u);

    // And back: a document changes the alarm configuration.
    auto blindDoc = Structure<TR_CFG_BLIND_DETECT>("BlindDetect", 2);
    blindDoc->bEnable = 1;
    blindDoc->nLevel = 4;
    blindDoc->stuTimeSection[0][0] = TR_TSECT{1, 20, 0, 0, 22, 0, 0};
    PutStructure("BlindDetect", 2, *blindDoc);
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_ALARMCFG, -1, alarms.get(), sizeof(*alarms), nullptr, 1000), 1);
    EXPECT_EQ(alarms->stBlind[2].stSect[0][0].iBeginHour, 20);
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_BLINDALARM_CFG, 2, &blind, sizeof(blind), nullptr, 1000), 1);
    EXPECT_EQ(blind.byEnable, 1);
    EXPECT_EQ(blind.byLevel, 4);
}

TEST_F(AlarmViewsTest, RecordSchedulesOfEveryChannelAtOnce) {
    // Channel -1 answers every channel's structure; the size must match.
    std::vector<TR_DEV_RECORD_CFG> records(3, sdk_test::Sized<TR_DEV_RECORD_CFG>());
    const unsigned int size = static_cast<unsigned int>(records.size() * sizeof(TR_DEV_RECORD_CFG));
    ASSERT_EQ(TR_GetDevConfig(structured, TR_DEV_RECORDCFG, -1, records.data(), size, nullptr, 1000), 1);
    EXPECT_EQ(records[2].dwSize, sizeof(TR_DEV_RECORD_CFG));
    EXPECT_EQ(records[2].stSect[4][0].iEnable, 4);  // regular recording all day
    EXPECT_EQ(TR_GetDevConfig(structured, TR_DEV_RECORDCFG, -1, records.data(), size - 1, nullptr, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    EXPECT_EQ(TR_GetDevConfig(structured, TR_DEV_RECORDCFG, 3, records.data(), sizeof(TR_DEV_RECORD_CFG), nullptr,
                              1000),
              0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CHANNEL);

    records[1].stSect[2][1] = TR_TSECT{2, 3, 4, 5, 6, 7, 8};
    records[1].byRedundancy = 1;
    records[1].byRecordType = 1;
    ASSERT_EQ(TR_SetDevConfig(structured, TR_DEV_RECORDCFG, -1, records.data(), size, 500), 1);
    const auto record = Structure<TR_CFG_RECORD>("Record", 1);
    EXPECT_EQ(record->nChannelID, 1);
    EXPECT_EQ(record->stuTimeSection[2][1].iBeginSec, 5);
    EXPECT_EQ(record->bRedundancyEn, 1);
    EXPECT_EQ(record->nStreamType, 1);
}

TEST_F(AlarmViewsTest, DocumentsOfTheWrongShapeChangeNothing) {
    const char* bad[] = {
        R"({"TimeSection": [[[1, 2, 3]]]})",                 // a section of three numbers
        R"({"TimeSection": [[[1, 0, 0, 0, "24", 0, 0]]]})",  // a text in a section
        R"({"Enable": true})",                               // a flag where a number is kept
        R"({"TimeSection": )",                               // truncated
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TR_SetNewDevConfig(structured, "LossDetect", 0, text, 32768, nullptr, nullptr, 3000), 0);
        EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
        std::vector<uint8_t> structure(sizeof(TR_CFG_LOSS_DETECT));
        // The converter must refuse the same text by itself, without a device.
        EXPECT_EQ(TR_ParseData("LossDetect", text, structure.data(), static_cast<unsigned>(structure.size()), nullptr),
                  0);
    }
    // The first section still ends at hour 24, so none of the four refused writes left a part of
    // itself behind.
    EXPECT_EQ(Structure<TR_CFG_LOSS_DETECT>("LossDetect", 0)->stuTimeSection[0][0].iEndHour, 24);
    // Older devices keep binary structures only.
    std::vector<char> text(32768);
    // The recorder refuses the request as not supported, which differs from the parameter error
    // for a malformed text.
    EXPECT_EQ(TR_GetNewDevConfig(recorder, "MotionDetect", 0, text.data(), 32768, nullptr, 3000, nullptr), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_NOT_SUPPORTED);
}

TEST_F(AlarmViewsTest, PtzProtocolAttributes) {
    TR_PTZ_OPT_ATTR attributes = {};
    unsigned int returned = 0;
    ASSERT_EQ(TR_GetPtzOptAttr(recorder, 1, &attributes, sizeof(attributes), &returned, 500), 1);
    EXPECT_EQ(returned, sizeof(attributes));
    EXPECT_EQ(attributes.chProtocolAttr, 1);
    // The same call with 2 in place of 1 is refused as a wrong parameter.
    EXPECT_EQ(TR_GetPtzOptAttr(recorder, 2, &attributes, sizeof(attributes), &returned, 500), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_PARAM);
    // Only the size differs from the first call, and 55 is not the size of the structure.
    EXPECT_EQ(TR_GetPtzOptAttr(recorder, 1, &attributes, 55, &returned, 500), 0);
    // Refused calls count too: one success and two failures make 3.
    EXPECT_EQ(TRSIM_CallCount("TR_GetPtzOptAttr"), 3);
}

}  // namespace
}  // namespace sdk_test

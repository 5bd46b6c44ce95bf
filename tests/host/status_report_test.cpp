// The work-status reports through the host's door: the full and the short
// report of an online device, the offline cut, failed queries, the buffer
// rule with sizes around the report's length, and the request that selects
// the report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_support.h"
#include "host/status_support.h"
#include "trsim.h"

namespace hosttest {
namespace {

// The result expected for a null buffer, and for a short one when no query has failed.
constexpr uint32_t kGeneral = 0x8190005Cu;
constexpr const char* kShortRequest = VEXIO_WORK_STATUS_REQUEST_SHORT;
// Large enough for each report of the four-channel device, so tests that use it see the document
// whole.
constexpr uint32_t kReportBuffer = 65536;

struct Answer {
    uint32_t rc;
    std::string text;  // the buffer up to its NUL
};

// Each test starts with a logged-in device that has one raised alarm input. The fleet must be
// added before the login, which needs the device to exist.
class StatusReport : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(StatusFleetJson().c_str()), 0);
        dev = Login(kStatusAddress, kStatusPort);
        // Alarm input 3 raised once.
        const uint8_t flags[4] = {0, 0, 1, 0};
        // One flag byte for each input, so the third byte is input 3. It reappears as AlarmStatus
        // 1 in the full report and TriggerStatus 1 in the short one.
        TRSIM_PushAlarm(kStatusAddress, kStatusPort, 0x2101 /* TR_ALARM_ALARM_EX */, flags, sizeof(flags));
    }

    // Only the address and port are filled in; the other fields of SimDevice stay empty or zero.
    VexioDevice Login(const char* address, int port) {
        const SimDevice d{address, port, "", 0, 0, 0, 0, 0};
        return LoggedIn(d);
    }

    // The report for a request in a buffer of `size` bytes; the bytes past
    // the buffer must stay untouched.
    Answer Ask(VexioDevice device, const std::string& request, uint32_t size) {
        // Sixteen guard bytes follow the part the library is told about.
        std::vector<char> buffer(size + 16, 'Z');
        // The same buffer carries the request in and the report out. The request goes in with its
        // NUL but is cut to the stated size, so a size of 0 copies nothing and the guard stays
        // intact.
        std::memcpy(buffer.data(), request.c_str(), std::min<size_t>(request.size() + 1, size));
        const uint32_t rc = api().GetWorkStatus(device, buffer.data(), size);
        for (size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 'Z') << "byte " << i << " past the buffer";
        // strnlen keeps the read inside the stated size even if the library left no NUL.
        return Answer{rc, std::string(buffer.data(), strnlen(buffer.data(), size))};
    }

    VexioDevice dev = nullptr;
};

TEST_F(StatusReport, FullReportOfAnOnlineDevice) {
    const Answer a = Ask(dev, "", kReportBuffer);
    ASSERT_EQ(a.rc, 0u);
    EXPECT_TRUE(XmllintAccepts(a.text)) << a.text;
    EXPECT_EQ(a.text.find("<?xml"), std::string::npos);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(a.text.c_str()), tinyxml2::XML_SUCCESS);
    // The names are gathered in document order and compared as a whole, so a missing, extra or
    // moved section fails the test.
    std::vector<std::string> sections;
    for (auto* s = doc.RootElement()->FirstChildElement(); s != nullptr; s = s->NextSiblingElement()) {
        sections.push_back(s->Name());
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"DeviceStatusInfo", "CameraStatusInfo", "RecordStatusInfo",
                                                  "IOStatusInfo", "VideoLostStatusInfo", "HDStatusInfo",
                                                  "SDStatusInfo"}));
    EXPECT_STREQ(doc.RootElement()->Name(), "WorkStatus");
    EXPECT_STREQ(doc.RootElement()->Attribute("version"), "1.0");
    // The compact form shows texts after XML decoding, which is why the raw angle brackets and
    // ampersand appear here; the escaping itself is checked on the document text at the end.
    EXPECT_EQ(Section(a.text, "DeviceStatusInfo"),
              "DeviceStatusInfo{Online:1 WorkStatus:1 Name:Hall <A&B> \"1\" DevType:9 IpAddr:127.0.0.21 Port:39010 "
              "Description:Hall <A&B> \"1\" MacAddr:02:00:00:00:00:21 SerialNum:ST-0021 "
              "MainVersion:V3.2 build 20231005 DspVersion:V1.4 build 261002 LogError:no error ChanNum:4 IOinNum:4 "
              "IOoutNum:2 TalkChanNum:0 HDNum:3}");
    // The literal is split after the byte escapes because a hex escape would otherwise take the
    // following e as another digit.
    EXPECT_EQ(Section(a.text, "CameraStatusInfo"),
              "CameraStatusInfo{Camera[index=1]{Name:Entr\xc3\xa9" "e Signal:1} "
              "Camera[index=2]{Name:<Gate & \"Yard\"> Signal:0} Camera[index=3]{Name:C3 Signal:1} "
              "Camera[index=4]{Name:C4 Signal:1}}");
    EXPECT_EQ(Section(a.text, "RecordStatusInfo"),
              "RecordStatusInfo{Channel[Index=1]{RecordStatus:1} Channel[Index=2]{RecordStatus:1} "
              "Channel[Index=3]{RecordStatus:1} Channel[Index=4]{RecordStatus:1}}");
    // Inputs and outputs share one numbering: four inputs of type 0, then the two outputs as 5 and
    // 6 with type 1 and no alarm state.
    EXPECT_EQ(Section(a.text, "IOStatusInfo"),
              "IOStatusInfo{IO[index=1]{IOType:0 AlarmStatus:0} IO[index=2]{IOType:0 AlarmStatus:0} "
              "IO[index=3]{IOType:0 AlarmStatus:1} IO[index=4]{IOType:0 AlarmStatus:0} IO[index=5]{IOType:1} "
              "IO[index=6]{IOType:1}}");
    // Channel 2 is the one with lost video, in agreement with its camera's Signal of 0 above.
    EXPECT_EQ(Section(a.text, "VideoLostStatusInfo"),
              "VideoLostStatusInfo{Channel[Index=1]{AlarmStatus:0} Channel[Index=2]{AlarmStatus:1} "
              "Channel[Index=3]{AlarmStatus:0} Channel[Index=4]{AlarmStatus:0}}");
    EXPECT_EQ(Section(a.text, "HDStatusInfo"),
              "HDStatusInfo{HardDisk[index=1]{Capacity:1000 FreeCap:400 Status:0} "
              "HardDisk[index=2]{Capacity:500 FreeCap:0 Status:1} "
              "HardDisk[index=3]{Capacity:2000000 FreeCap:1500000 Status:1}}");
    EXPECT_EQ(Section(a.text, "SDStatusInfo"), "SDStatusInfo{SdCard[index=1]{Capacity:64 FreeCap:32 Status:0}}");
    // The texts are escaped in the document itself.
    EXPECT_NE(a.text.find("<Name>Hall &lt;A&amp;B&gt; \"1\"</Name>"), std::string::npos);
}

TEST_F(StatusReport, ShortReportOfAnOnlineDevice) {
    const Answer a = Ask(dev, kShortRequest, kReportBuffer);
    ASSERT_EQ(a.rc, 0u);
    EXPECT_TRUE(XmllintAccepts(a.text)) << a.text;
    // The short report numbers disk states differently: the same three disks read 0, 1, 1 in the
    // full report and 2, 0, 1 here. It also lists no outputs and replaces camera names with the
    // channel type.
    EXPECT_EQ(Section(a.text),
              "WorkStatus[version=1.0]{DeviceStatusInfo{Online:1 WorkStatus:1} "
              "CameraStatusInfo{Camera[index=1]{ChanType:Analog} Camera[index=2]{ChanType:Analog} "
              "Camera[index=3]{ChanType:Analog} Camera[index=4]{ChanType:Analog}} "
              "IOStatusInfo{IO[index=1]{IOType:0 TriggerStatus:0} IO[index=2]{IOType:0 TriggerStatus:0} "
              "IO[index=3]{IOType:0 TriggerStatus:1} IO[index=4]{IOType:0 TriggerStatus:0}} "
              "HDStatusInfo{HardDisk[index=1]{Capacity:1000 FreeCap:400 Status:2} "
              "HardDisk[index=2]{Capacity:500 FreeCap:0 Status:0} "
              "HardDisk[index=3]{Capacity:2000000 FreeCap:1500000 Status:1}}}");
    // A failed disk query reads as offline, with no disks.
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", 0x80000068u, 1), 0);
    const Answer failed = Ask(dev, kShortRequest, kReportBuffer);
    // A failed query does not fail the call; it shows in the document and in the last error.
    EXPECT_EQ(failed.rc, 0u);
    EXPECT_EQ(Section(failed.text, "DeviceStatusInfo"), "DeviceStatusInfo{Online:0 WorkStatus:0}");
    // The trailing colon is the compact form of a section that is present but empty. A section
    // that is absent gives an empty string.
    EXPECT_EQ(Section(failed.text, "HDStatusInfo"), "HDStatusInfo:");
    EXPECT_EQ(ReadLastError().code, 0x68u);
}

TEST_F(StatusReport, RequestSelectsTheReport) {
    // Only the short request selects the short report; an empty text, malformed XML and unrelated
    // XML all fall back to the full one.
    const struct {
        const char* request;
        bool brief;
    } cases[] = {
        {kShortRequest, true},
        {VEXIO_WORK_STATUS_REQUEST_FULL, false},
        {"", false},
        {"<<not xml", false},
        {"<Params><Other>1</Other></Params>", false},
    };
    for (const auto& c : cases) {
        const Answer a = Ask(dev, c.request, kReportBuffer);
        EXPECT_EQ(a.rc, 0u) << c.request;
        // RecordStatusInfo occurs in the full report alone, so its absence has to match the brief
        // flag. The disk section, present in both, guards against an empty answer passing as
        // brief.
        EXPECT_EQ(a.text.find("<RecordStatusInfo>") == std::string::npos, c.brief) << c.request;
        EXPECT_NE(a.text.find("<HDStatusInfo>"), std::string::npos) << c.request;
    }
}

TEST_F(StatusReport, OfflineDeviceGetsTheFourElementsCutToTheBuffer) {
    const int32_t offline = 0;
    // A state answer of zero makes the device read as offline while the query itself succeeds.
    ASSERT_EQ(TRSIM_SetQueryAnswer(kStatusAddress, kStatusPort, "TR_QueryDevState", 53, &offline, sizeof(offline)), 0);
    const Answer a = Ask(dev, "", kReportBuffer);
    EXPECT_EQ(a.rc, 0u);
    EXPECT_EQ(Section(a.text), "WorkStatus[version=1.0]{DeviceStatusInfo{Online:0 WorkStatus:0}}");
    // No size check on this path: a short buffer gets the document cut.
    const Answer cut = Ask(dev, "", 30);
    EXPECT_EQ(cut.rc, 0u);
    // Thirty bytes hold 29 characters and the NUL.
    EXPECT_EQ(cut.text, a.text.substr(0, 29));
}

TEST_F(StatusReport, BufferJustAboveAtAndBelowTheReportLength) {
    for (const char* request : {"", kShortRequest}) {
        const Answer whole = Ask(dev, request, kReportBuffer);
        ASSERT_EQ(whole.rc, 0u);
        // The text length without its NUL. A buffer therefore needs length + 1 bytes, and one of
        // exactly length bytes is already too small.
        const uint32_t length = static_cast<uint32_t>(whole.text.size());
        const Answer above = Ask(dev, request, length + 1);
        EXPECT_EQ(above.rc, 0u);
        EXPECT_EQ(above.text, whole.text);
        for (uint32_t size : {length, length - 1}) {
            // Primed again for each size, so that the 4017 read below belongs to this call and not
            // to the previous pass.
            PrimeLastError();
            const Answer small = Ask(dev, request, size);
            EXPECT_EQ(small.rc, kGeneral) << size;
            EXPECT_EQ(ReadLastError().code, 4017u);
            // On refusal the buffer holds an error document in place of the report. NeedBuffSize
            // gives the text length, which does not count the NUL.
            EXPECT_EQ(Section(small.text), "ErrorStatus[version=1.0]{ErrorMsg:buffer nOutBufferSize is small than "
                                           "retlen NeedBuffSize:" + std::to_string(length) + "}")
                << size;
            EXPECT_TRUE(XmllintAccepts(small.text));
        }
        EXPECT_GE(Log().Count("[nOutBufferSize=" + std::to_string(length - 1) + ",retlen=" + std::to_string(length) +
                              "]VexioPlugin: GetWorkStatus failed, output buffer nOutBufferSize is small than retlen"),
                  1);
    }
    // A buffer smaller than the error document gets it cut; the result is
    // the last failed query's converted error.
    const std::string error = Ask(dev, "", 64).text;
    // Even the error document is cut to fit: 24 bytes keep its first 23 characters and a NUL.
    const Answer tiny = Ask(dev, "", 24);
    EXPECT_EQ(tiny.rc, kGeneral);
    EXPECT_EQ(tiny.text, error.substr(0, 23));
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", 0x80000068u, 1), 0);
    // SDK error 0x80000068 converts to 0x81900044 and takes precedence over the general code.
    EXPECT_EQ(Ask(dev, "", 24).rc, 0x81900044u);
    // With no room at all nothing may be written, which the guard bytes check from the first one
    // on. The general code is back, so the earlier query error does not carry over.
    EXPECT_EQ(Ask(dev, "", 0).rc, kGeneral);
}

TEST_F(StatusReport, FailedQueriesLeaveTheirPartsEmpty) {
    // Each row fails one operation and names the section that suffers. The first row needs two
    // failures to empty both the device name and the network fields; the type, serial number and
    // channel counts keep their values.
    const struct {
        const char* operation;
        int times;
        const char* section;
        const char* expected;  // compact form, or null: the section is missing
        const char* logged;
    } cases[] = {
        {"TR_GetDevConfig", 2, "DeviceStatusInfo",
         "DeviceStatusInfo{Online:1 WorkStatus:1 Name: DevType:9 IpAddr: Port:0 Description: MacAddr: "
         "SerialNum:ST-0021 MainVersion:V0.0 build 000000 DspVersion:V0.0 build 000000 LogError:no error ChanNum:4 "
         "IOinNum:4 IOoutNum:2 TalkChanNum:0 HDNum:3}",
         "TR_GetDevConfig TR_DEV_NETCFG fail!"},
        {"TR_QueryRecordState", 1, "RecordStatusInfo", nullptr, "TR_QueryRecordState  fail, errCode<"},
        {"TR_QueryDevInfo", 1, "CameraStatusInfo",
         "CameraStatusInfo{Camera[index=1]{Name:Entr\xc3\xa9" "e Signal:-1} Camera[index=2]{Name:<Gate & \"Yard\"> "
         "Signal:-1} Camera[index=3]{Name:C3 Signal:-1} Camera[index=4]{Name:C4 Signal:-1}}",
         "TR_QueryDevInfo[NET_QUERY_GET_CAMERA_STATE] failed"},
        {"TR_QueryChannelName", 1, "CameraStatusInfo",
         "CameraStatusInfo{Camera[index=1]{Name: Signal:1} Camera[index=2]{Name: Signal:0} "
         "Camera[index=3]{Name: Signal:1} Camera[index=4]{Name: Signal:1}}",
         "TR_QueryChannelName failed"},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so a matching log line must come from this row's failure.
        Log().Clear();
        ASSERT_EQ(TRSIM_FailNext(c.operation, 0x8000006Cu, c.times), 0);
        const Answer a = Ask(dev, "", kReportBuffer);
        EXPECT_EQ(a.rc, 0u) << c.operation;
        // A null expectation becomes an empty string, which is what Section returns for an absent
        // section.
        EXPECT_EQ(Section(a.text, c.section), c.expected != nullptr ? c.expected : "") << c.operation;
        // The disk section is still there, so the report went on after the failed query.
        EXPECT_NE(Section(a.text, "HDStatusInfo"), "") << c.operation;
        EXPECT_GE(Log().Count(c.logged), 1) << c.operation;
    }
    EXPECT_EQ(ReadLastError().code, 0x6Cu);
    ASSERT_EQ(TRSIM_FailNext("TR_GetDevConfig", 0x8000006Cu, 1), 0);
    // A single failure is enough to lose the name, which is then written as a self-closing
    // element.
    EXPECT_NE(Ask(dev, "", kReportBuffer).text.find("<Name/>"), std::string::npos);  // empty element
}

TEST_F(StatusReport, CameraSignalsAndTheLimitOf128Cameras) {
    // Channel 2 first as connected, then again (the first entry counts);
    // channel 0 not connected; the list ends before channel 1.
    struct Entry {
        int32_t channel;
        int32_t state;
        uint8_t reserved[1024];
    };
    // The entries are sent as raw bytes, so padding would shift every entry after the first: 4 + 4
    // + 1024 gives 1032.
    static_assert(sizeof(Entry) == 1032, "camera state entry");
    std::vector<Entry> entries(5);
    // Pairs of channel and state, with channels from 0 and cameras from 1. Channel 2 in state 2
    // gives camera 3 Signal 1, and channel 0 in state 3 gives camera 1 Signal 0. The -1 ends the
    // list, so cameras 2 and 4 have no entry and read -1.
    const int32_t answer[5][2] = {{2, 2}, {0, 3}, {2, 3}, {-1, 0}, {1, 2}};
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memset(&entries[i], 0, sizeof(Entry));
        entries[i].channel = answer[i][0];
        entries[i].state = answer[i][1];
    }
    ASSERT_EQ(TRSIM_SetQueryAnswer(kStatusAddress, kStatusPort, "TR_QueryDevInfo", 14, entries.data(),
                                   static_cast<unsigned>(entries.size() * sizeof(Entry))),
              0);
    const std::string cameras = Section(Ask(dev, "", kReportBuffer).text, "CameraStatusInfo");
    EXPECT_NE(cameras.find("Camera[index=1]{Name:Entr\xc3\xa9" "e Signal:0}"), std::string::npos) << cameras;
    EXPECT_NE(cameras.find("Camera[index=2]{Name:<Gate & \"Yard\"> Signal:-1}"), std::string::npos) << cameras;
    EXPECT_NE(cameras.find("Camera[index=3]{Name:C3 Signal:1}"), std::string::npos) << cameras;
    EXPECT_NE(cameras.find("Camera[index=4]{Name:C4 Signal:-1}"), std::string::npos) << cameras;

    VexioDevice wide = Login(kWideAddress, kWidePort);
    for (const char* request : {"", kShortRequest}) {
        // The wide device needs far more text than the usual buffer is meant for, so one megabyte
        // is offered.
        const std::string text = Ask(wide, request, 1 << 20).text;
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
        int count = 0;
        const tinyxml2::XMLElement* section = doc.RootElement()->FirstChildElement("CameraStatusInfo");
        ASSERT_NE(section, nullptr);
        for (auto* c = section->FirstChildElement("Camera"); c != nullptr; c = c->NextSiblingElement()) ++count;
        EXPECT_EQ(count, 128) << request;
    }
    // The limit of 128 applies to the camera section alone; channel 130 still has its own entry
    // elsewhere in the full report.
    EXPECT_NE(Ask(wide, "", 1 << 20).text.find("<Channel Index=\"130\">"), std::string::npos);
}

TEST_F(StatusReport, NullBufferAndNotLoggedIn) {
    PrimeLastError();
    // The size is nonzero, so the refusal is due to the null pointer and not to a short buffer.
    EXPECT_EQ(api().GetWorkStatus(dev, nullptr, 100), kGeneral);
    EXPECT_EQ(ReadLastError().code, 4012u);
    EXPECT_GE(Log().Count("pOutBuffer == NULL"), 1);
    // A device object without a login: every query fails, the device reads
    // as offline.
    VexioDevice fresh = Create();
    const Answer a = Ask(fresh, "", kReportBuffer);
    // The call succeeds even without a login; the caller learns of it from Online:0 in the
    // document.
    EXPECT_EQ(a.rc, 0u);
    EXPECT_EQ(Section(a.text), "WorkStatus[version=1.0]{DeviceStatusInfo{Online:0 WorkStatus:0}}");
}

}  // namespace
}  // namespace hosttest

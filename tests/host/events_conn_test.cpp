// Online and offline events raised by read command 35, each device object
// with its own memory of what it reported, and the model text of read
// command 37.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/events_support.h"

namespace hosttest {
namespace {

constexpr uint32_t kOnlineCode = VEXIO_EVENT_CODE_ONLINE;
constexpr uint32_t kOfflineCode = VEXIO_EVENT_CODE_OFFLINE;

class ConnectionEvents : public EventsLibrary {
protected:
    // The codes of the events received so far, then forgotten.
    std::vector<uint32_t> TakeCodes() {
        std::vector<uint32_t> codes;
        for (const HostEvent& e : events.Events()) codes.push_back(e.code);
        events.Clear();
        return codes;
    }
};

TEST_F(ConnectionEvents, OnlineAndOfflineEventsAreSuppressedPerDeviceObject) {
    VexioDevice camera = Subscribed(kOlderCamera);
    VexioDevice recorder = Subscribed(kRecorder20);
    using Codes = std::vector<uint32_t>;

    EXPECT_EQ(ConnStatus(camera), 1u);
    const std::vector<HostEvent> first = events.Events();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].dev, camera);
    EXPECT_EQ(first[0].channel, 1);
    EXPECT_EQ(first[0].type, uint32_t{VEXIO_EVENT_DEVICE_ONLINE});
    EXPECT_EQ(first[0].text, "TRSDK device online");
    EXPECT_EQ(first[0].record.dwEventSource, 0u);
    EXPECT_EQ(first[0].record.dwEventLevel, 5u);
    EXPECT_EQ(first[0].user, &events);
    EXPECT_EQ(TakeCodes(), Codes{kOnlineCode});

    EXPECT_EQ(ConnStatus(camera), 1u);
    EXPECT_EQ(TakeCodes(), Codes{});  // the same status again
    EXPECT_EQ(ConnStatus(recorder), 1u);
    EXPECT_EQ(TakeCodes(), Codes{kOnlineCode});  // another object's first report

    // A query that fails answers offline with result 0; the failure shows in
    // the last error and the log only.
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", 0x8000006Cu, 1), 0);
    EXPECT_EQ(ConnStatus(camera), 0u);
    EXPECT_EQ(ReadLastError().code, 0x6Cu);
    EXPECT_GE(Log().Find("[0x0190004a] - [ip=127.0.0.21,port=39000,trnetsdk.errorcode=108]State:failed Query "
                         "device online status fail"),
              0);
    const std::vector<HostEvent> offline = events.Events();
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_EQ(offline[0].dev, camera);
    EXPECT_EQ(offline[0].type, uint32_t{VEXIO_EVENT_DEVICE_OFFLINE});
    EXPECT_EQ(offline[0].text, "TRSDK device offline");
    EXPECT_EQ(TakeCodes(), Codes{kOfflineCode});

    EXPECT_EQ(ConnStatus(recorder), 1u);
    EXPECT_EQ(TakeCodes(), Codes{});  // the recorder's own memory still says online
    EXPECT_EQ(ConnStatus(camera), 1u);
    EXPECT_EQ(TakeCodes(), Codes{kOnlineCode});

    // Cancelling a subscription forgets what was reported: the next status
    // is delivered even when it is the same.
    ASSERT_EQ(api().SetEventCallBack(recorder, nullptr, nullptr), 0u);
    ASSERT_EQ(api().SetEventCallBack(recorder, &EventRecorder::Callback, &events), 0u);
    EXPECT_EQ(ConnStatus(recorder), 1u);
    EXPECT_EQ(TakeCodes(), Codes{kOnlineCode});
    EXPECT_EQ(ConnStatus(camera), 1u);
    EXPECT_EQ(TakeCodes(), Codes{});
}

TEST_F(ConnectionEvents, WithoutEventCallbackNothingIsDeliveredAndTheStatusIsTriedAgain) {
    VexioDevice dev = LoggedIn(kOlderCamera);
    EXPECT_EQ(ConnStatus(dev), 1u);
    EXPECT_GE(Log().Find("[0x01900018] - [loginId="), 0);
    EXPECT_GE(Log().Find(", m_nConnStatus=1]EventCB is NULL"), 0);
    ASSERT_EQ(api().SetEventCallBack(dev, &EventRecorder::Callback, &events), 0u);
    EXPECT_EQ(ConnStatus(dev), 1u);
    EXPECT_EQ(TakeCodes(), std::vector<uint32_t>{kOnlineCode});

    // Unsubscribing through the door clears the callback again.
    ASSERT_EQ(api().SetEventCallBack(dev, nullptr, nullptr), 0u);
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", 0x8000006Cu, 1), 0);
    EXPECT_EQ(ConnStatus(dev), 0u);
    EXPECT_EQ(TakeCodes(), std::vector<uint32_t>{});
    EXPECT_EQ(Log().Count("EventCB is NULL"), 2);
}

// The disconnect workers end the login of a device that went away; read 35
// still answers on the logged-out object and reports it offline, once.
TEST_F(ConnectionEvents, ADisconnectedDeviceIsReportedOfflineByReadThirtyFive) {
    VexioDevice dev = Subscribed(kOlderCamera);
    EXPECT_EQ(ConnStatus(dev), 1u);
    EXPECT_EQ(TakeCodes(), std::vector<uint32_t>{kOnlineCode});

    ASSERT_EQ(TRSIM_Disconnect(kOlderCamera.address, kOlderCamera.port), 1);
    ASSERT_TRUE(Log().WaitFor(",device=127.0.0.21:39000:" + std::string(kUser) + ",streamtype=0]TR ForceLogoutDevice"));
    const int queries = TRSIM_CallCount("TR_QueryDevState");
    uint32_t online = 0xA5A5A5A5u;
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_CONN_STATUS, &online, sizeof(online), nullptr), 0u);
    EXPECT_EQ(online, 0u);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryDevState"), queries);  // no login to ask with
    const std::vector<HostEvent> offline = events.Events();
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_EQ(offline[0].dev, dev);
    EXPECT_EQ(offline[0].type, uint32_t{VEXIO_EVENT_DEVICE_OFFLINE});
    EXPECT_EQ(TakeCodes(), std::vector<uint32_t>{kOfflineCode});
    EXPECT_EQ(ConnStatus(dev), 0u);
    EXPECT_EQ(TakeCodes(), std::vector<uint32_t>{});

    // Every other command keeps the refusal of an object without a login.
    char model[64];
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_DEV_MODEL, model, sizeof(model), nullptr), 0x8190005Cu);
    EXPECT_EQ(ReadLastError().code, 4021u);
}

TEST_F(ConnectionEvents, ReadThirtyFiveWithoutBufferIsRefused) {
    VexioDevice dev = Subscribed(kOlderCamera);
    const int queries = TRSIM_CallCount("TR_QueryDevState");
    EXPECT_EQ(api().GetConfigParam(dev, VEXIO_GET_CONN_STATUS, nullptr, 4, nullptr), 0x81900017u);
    EXPECT_EQ(TRSIM_CallCount("TR_QueryDevState"), queries);
    EXPECT_TRUE(events.Events().empty());
}

TEST_F(ConnectionEvents, ModelText) {
    VexioDevice camera = LoggedIn(kOlderCamera);
    VexioDevice recorder = LoggedIn(kRecorder20);
    struct Case {
        VexioDevice dev;
        uint32_t size;
        std::string expected;
    };
    const std::string model20 = kRecorder20Model;
    const Case cases[] = {
        {camera, 64, kOlderCameraModel},
        {recorder, 64, model20},
        {recorder, 65, model20},
        {recorder, 10, model20.substr(0, 9)},
        {camera, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        std::vector<char> buffer(128, 'Z');
        EXPECT_EQ(api().GetConfigParam(c.dev, VEXIO_GET_DEV_MODEL, buffer.data(), c.size, nullptr), 0u);
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        EXPECT_EQ(buffer[c.size], 'Z');  // nothing beyond the given size
    }
    EXPECT_GE(Log().Find(std::string("[ip=127.0.0.21,port=39000,DevType=") + kOlderCameraModel + "]Remote.Type"), 0);

    EXPECT_EQ(api().GetConfigParam(camera, VEXIO_GET_DEV_MODEL, nullptr, 64, nullptr), 0x81900018u);
    EXPECT_GE(Log().Find("[0x01900018] - pOutBuffer is null"), 0);

    std::vector<char> buffer(64, 'Z');
    ASSERT_EQ(TRSIM_FailNext("TR_QueryDevState", 0x80000068u, 1), 0);
    EXPECT_EQ(api().GetConfigParam(camera, VEXIO_GET_DEV_MODEL, buffer.data(), 64, nullptr), 0x81900044u);
    EXPECT_EQ(ReadLastError().code, 0x68u);
    EXPECT_EQ(buffer, std::vector<char>(64, 'Z'));
    EXPECT_GE(Log().Find("[ip=127.0.0.21,port=39000,trnetsdk.errorcode=104]TR_QueryDevState Fail"), 0);
}

// The model is the text from byte 49 of the answer to its NUL, or to the
// block's end: longer than 64 bytes it reaches the host whole.
TEST_F(ConnectionEvents, LongModelTextsReachTheHostWhole) {
    VexioDevice recorder = LoggedIn(kRecorder20);
    const std::string longModel = std::string("TR-NVR-") + std::string(193, 'L');  // 200 bytes
    TR_DEV_TYPE_INFO block;
    std::memset(&block, 0, sizeof(block));
    std::memcpy(block.szDevType, longModel.data(), longModel.size());
    ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorder20.address, kRecorder20.port, "TR_QueryDevState", TR_DEVSTATE_TYPE, &block,
                                   sizeof(block)),
              0);
    std::vector<char> buffer(2048, 'Z');
    ASSERT_EQ(api().GetConfigParam(recorder, VEXIO_GET_DEV_MODEL, buffer.data(), 1024, nullptr), 0u);
    EXPECT_EQ(std::string(buffer.data()), longModel);

    // A text to the very end of the block, without a NUL: its 955 bytes.
    std::memset(block.szDevType, 'E', sizeof(block.szDevType));
    ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorder20.address, kRecorder20.port, "TR_QueryDevState", TR_DEVSTATE_TYPE, &block,
                                   sizeof(block)),
              0);
    ASSERT_EQ(api().GetConfigParam(recorder, VEXIO_GET_DEV_MODEL, buffer.data(), 1024, nullptr), 0u);
    EXPECT_EQ(std::string(buffer.data()), std::string(1004 - 49, 'E'));
    // The host's size still bounds it.
    std::fill(buffer.begin(), buffer.end(), 'Z');
    ASSERT_EQ(api().GetConfigParam(recorder, VEXIO_GET_DEV_MODEL, buffer.data(), 100, nullptr), 0u);
    EXPECT_EQ(std::string(buffer.data()), std::string(99, 'E'));
    EXPECT_EQ(buffer[100], 'Z');
    ASSERT_EQ(TRSIM_SetQueryAnswer(kRecorder20.address, kRecorder20.port, "TR_QueryDevState", TR_DEVSTATE_TYPE, nullptr,
                                   0),
              0);
}

}  // namespace
}  // namespace hosttest

// The SDK against a vexio-devsim process of the test's own: logins, requests
// and reports over TCP, time-outs, dead and misbehaving peers.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net_calls.h"
#include "net_frame.h"
#include "sdk_fixture.h"
#include "sim_alarm_batch.h"
#include "support/devsim_process.h"

namespace {

using devsim_test::Clock;
using devsim_test::DeviceAddress;
using devsim_test::RawPeer;
using devsim_test::WaitFor;
using sdk_test::DisconnectRecorder;
using trsdk::net::Frame;
using trsdk::net::FrameKind;

// The fleet texts in this file spell the port out as 39000, so a change here has to be made in
// them too.
constexpr unsigned short kPort = 39000;
// Matches the password written out for the admin user in the fleet texts. If the two drift apart,
// logins fail with a password error.
constexpr const char* kPassword = "rec-Adm1n";

// Device 1 is given the numbers that later tests calculate with: 8 channels make channel 8 the
// first invalid one, and 60 frames per second put a regular key frame at each sequence number
// divisible by 60. Device 2 states neither and serves as the second, independent device.
std::string TestFleet() {
    return R"({"devices": [
      {"address": ")" + DeviceAddress(1) + R"(", "port": 39000, "serial": "REC-0001", "channels": 8, "fps": 60,
       "alarmOutputs": 2, "softwareVersion": 5, "users": [{"name": "admin", "password": "rec-Adm1n"}]},
      {"address": ")" + DeviceAddress(2) + R"(", "port": 39000, "serial": "CAM-0002",
       "users": [{"name": "admin", "password": "rec-Adm1n"}]}]})";
}

// The address is held as a string of its own, so it can be compared after the callback that
// delivered it has returned.
struct Alarm {
    unsigned int command;
    TR_HANDLE handle;
    std::string address;
};

// Gives each test its own devsim process and points the SDK at it. Callbacks write into the
// fixture's members while the test body runs, so a test reads alarms through Alarms() and
// disconnects through Reports(), not directly.
class DevsimLink : public ::testing::Test {
protected:
    // The order matters: the keep-alive variable is set before the process starts, so that the
    // child inherits it, and the control connection is made before the reset, which would
    // otherwise go to the devsim used by the rest of the suite. A failed ASSERT here skips the
    // test body, but TearDown still runs.
    void SetUp() override {
        // Keep-alives fast enough that a dead device is seen within the test.
        setenv("TRSIM_KEEPALIVE_MS", "200", 1);
        ASSERT_TRUE(devsim.Start()) << devsim.Output();
        ASSERT_EQ(TRSIM_Connect(devsim.Control().c_str()), 0);
        ASSERT_EQ(TRSIM_Reset(), 0);
        // The reset leaves devsim without devices, so the fleet is loaded again even though the
        // process was started with it.
        ASSERT_EQ(TRSIM_AddDevices(devsim.Fleet().c_str()), 0);
        // The disconnect callback is handed the recorder and the message callback the fixture
        // itself, each coming back as the user pointer.
        ASSERT_EQ(TR_Init(&DisconnectRecorder::Callback, &disconnects), 1);
        TR_SetDVRMessCallBack(&DevsimLink::OnMessage, this);
    }
    // The SDK is shut down first, while the recorder, the mutex and the alarm list that its
    // callbacks write to still exist. The final reset comes after the reconnect, so it clears the
    // suite's devsim and not the one about to be destroyed.
    void TearDown() override {
        TR_Cleanup();
        // Back to the devices the rest of the suite runs against.
        EXPECT_EQ(TRSIM_Connect(std::getenv("TRSIM_DEVSIM")), 0);
        unsetenv("TRSIM_KEEPALIVE_MS");
        TRSIM_Reset();
    }

    // The user pointer is the fixture registered in SetUp. The lock pairs with the one in
    // Alarms(), because an alarm can arrive while the test thread is reading the list.
    static int TR_CALL OnMessage(unsigned int command, TR_HANDLE handle, char*, unsigned int, const char* address, int,
                                 void* user) {
        auto* self = static_cast<DevsimLink*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->alarms.push_back({command, handle, address});
        return 1;
    }
    // Returns a copy made under the lock, so a caller can index the result while further alarms
    // are being added.
    std::vector<Alarm> Alarms() {
        std::lock_guard<std::mutex> lock(mutex);
        return alarms;
    }

    // Returns 0 when the login fails. The reason goes to error if one is passed, otherwise it is
    // dropped.
    static TR_HANDLE Login(int device = 1, const char* password = kPassword, int* error = nullptr) {
        return TR_Login(DeviceAddress(device).c_str(), kPort, "admin", password, nullptr, error);
    }

    // googletest builds a new fixture object for each test, so no process, alarm or report carries
    // over from one test to the next. Being declared first, devsim is destroyed last.
    devsim_test::Devsim devsim{TestFleet()};
    DisconnectRecorder disconnects;
    std::mutex mutex;
    std::vector<Alarm> alarms;
};

TEST_F(DevsimLink, LoginsRequestsAndReportsCrossTheLink) {
    TR_DEVICEINFO info{};
    const TR_HANDLE login = TR_Login(DeviceAddress(1).c_str(), kPort, "admin", kPassword, &info, nullptr);
    ASSERT_NE(login, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(info.sSerialNumber), "REC-0001");
    EXPECT_EQ(info.byChanNum, 8);
    int error = 0;
    EXPECT_EQ(Login(1, "wrong", &error), 0);
    // The error out parameter carries the code without its top bit, hence the mask.
    // TR_GetLastError gives the full constant, as the checks on it below show.
    EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_PASSWORD & 0x7FFFFFFFu);
    // Counted where the SDK call was made.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 2);

    // A configuration request with its answer, and the control view of the same fact.
    TR_DEV_DEVICE_CFG config = sdk_test::Sized<TR_DEV_DEVICE_CFG>();
    unsigned int returned = 0;
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, &returned, 1000), 1);
    EXPECT_EQ(returned, sizeof config);
    TR_DEV_DEVICE_CFG viewed = sdk_test::Sized<TR_DEV_DEVICE_CFG>();
    ASSERT_EQ(TRSIM_GetDevConfig(DeviceAddress(1).c_str(), kPort, TR_DEV_DEVICECFG, -1, &viewed, sizeof viewed), 0);
    // Compares the structures byte for byte, so what the SDK received over the link must be
    // exactly what the control side reports for the device.
    EXPECT_EQ(std::memcmp(&config, &viewed, sizeof config), 0);

    // An alarm pushed through the control port reaches the listening login,
    // delivered by the time TRSIM_WaitIdle returns.
    ASSERT_EQ(TR_StartListenEx(login), 1);
    const uint8_t motion[8] = {0, 1};
    EXPECT_EQ(TRSIM_PushAlarm(DeviceAddress(1).c_str(), kPort, TR_MOTION_ALARM_EX, motion, sizeof motion), 1);
    // The alarm list is checked straight after this without polling, so the test depends on the
    // wait covering delivery to the callback.
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    ASSERT_EQ(Alarms().size(), 1u);
    EXPECT_EQ(Alarms()[0].command, static_cast<unsigned>(TR_MOTION_ALARM_EX));
    EXPECT_EQ(Alarms()[0].handle, login);
    EXPECT_EQ(Alarms()[0].address, DeviceAddress(1));

    // A dropped link: the disconnect callback, the handle gone, a new login fine.
    EXPECT_EQ(TRSIM_Disconnect(DeviceAddress(1).c_str(), kPort), 1);
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    ASSERT_EQ(disconnects.Reports().size(), 1u);
    EXPECT_EQ(disconnects.Reports()[0].handle, login);
    EXPECT_EQ(disconnects.Reports()[0].address, DeviceAddress(1));
    // The same request succeeded with this handle before the drop, so the failure comes from the
    // handle and not from the arguments.
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, &returned, 1000), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    const TR_HANDLE again = Login();
    ASSERT_NE(again, 0);
    EXPECT_EQ(TR_Logout(again), 1);
    // A logout is no disconnect.
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    EXPECT_EQ(disconnects.Reports().size(), 1u);

    // Unknown devices: no port to reach, or a port whose device is gone.
    EXPECT_EQ(Login(9, kPassword, &error), 0);
    EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_CONNECT & 0x7FFFFFFFu);
    // The reset takes the devices away while the devsim process keeps running. The login below
    // therefore meets a different situation from device 9, which was not in the fleet at all, and
    // must still end in the same error.
    ASSERT_EQ(TRSIM_Reset(), 0);
    EXPECT_EQ(Login(1, kPassword, &error), 0);
    EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_CONNECT & 0x7FFFFFFFu);
}

// Sessions must be told apart by connection as well as by id. If devsim looked them up by id
// alone, the other client's logout would end our login, and the request and the alarm at the end
// would fail.
TEST_F(DevsimLink, SessionIdsOfAnotherClientNeverMeetOurs) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    ASSERT_EQ(TR_StartListen(login), 1);

    // Another client process logs in with the very same session id.
    RawPeer other;
    ASSERT_TRUE(other.Connect(DeviceAddress(1), kPort));
    trsdk::LoginRequest request;
    // The SDK's handle serves as its session id on the wire, so copying it here produces the
    // collision on purpose.
    request.session = static_cast<uint64_t>(login);
    request.user = "admin";
    request.password = kPassword;
    other.Send(FrameKind::kRequest, 1, trsdk::net::EncodeRequest(trsdk::net::MakeLogin(request)));
    Frame frame;
    ASSERT_TRUE(other.Next(&frame));
    trsdk::LinkReply reply;
    ASSERT_TRUE(trsdk::net::DecodeReply(frame.body, &reply));
    ASSERT_EQ(reply.error, TR_NOERROR);
    // Its logout ends its login only.
    other.Send(FrameKind::kRequest, 2, trsdk::net::EncodeRequest(trsdk::net::MakeLogout(request.session)));
    ASSERT_TRUE(other.Next(&frame));
    ASSERT_TRUE(trsdk::net::DecodeReply(frame.body, &reply));
    EXPECT_EQ(reply.error, TR_NOERROR);

    TR_DEV_DEVICE_CFG config = sdk_test::Sized<TR_DEV_DEVICE_CFG>();
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 1000), 1);
    const uint8_t motion[8] = {1};
    // One receiver is expected: our login, which is still listening after the other session with
    // its id has gone.
    EXPECT_EQ(TRSIM_PushAlarm(DeviceAddress(1).c_str(), kPort, TR_MOTION_ALARM_EX, motion, sizeof motion), 1);
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    EXPECT_EQ(Alarms().size(), 1u);
}

// Uses two time scales: a request gives up after its own 100 ms, while the login is given up after
// about 600 ms, three keep-alive intervals of 200 ms. The first must not be mistaken for the
// second.
TEST_F(DevsimLink, WaitTimesAreTimeOutsAndASilentDeviceIsDroppedWithinSeconds) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    // SIGSTOP freezes the process, but the kernel keeps its sockets open. The client sees no close
    // and no error, just silence, which is the case under test.
    devsim.Kill(SIGSTOP);
    TR_DEV_DEVICE_CFG config = sdk_test::Sized<TR_DEV_DEVICE_CFG>();
    const auto start = Clock::now();
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_TIMEOUT);
    // Bounds the wait from below: a call that failed at once with the time-out code would not have
    // waited the time it was given.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));

    // Three keep-alive intervals without a word: the login is reported dropped.
    EXPECT_TRUE(WaitFor([&] { return disconnects.Reports().size() == 1; }, 5000));
    // Once the drop has been reported the error changes from a time-out to an invalid handle.
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);

    // The device back: new logins succeed.
    devsim.Kill(SIGCONT);
    const TR_HANDLE again = Login();
    EXPECT_NE(again, 0);
    // The count is still one: neither the device's return nor the new login adds a report.
    EXPECT_EQ(disconnects.Reports().size(), 1u);
}

// Automatic reconnect: a login whose device went silent is logged in again
// under its handle when the device answers, reported on the reconnect
// callback and usable; a login the device itself ended is not.
TEST_F(DevsimLink, ALoginLostWithItsLinkIsReconnectedButOneTheDeviceEndedIsNot) {
    DisconnectRecorder reconnects;
    // Registered before the logins, with a recorder of its own, so reconnects and disconnects are
    // counted apart.
    TR_SetAutoReconnect(&DisconnectRecorder::Callback, &reconnects);
    // The two logins sit on different devices, so that one can be ended by its device and the
    // other lost through silence without touching each other.
    const TR_HANDLE ended = Login(2);
    const TR_HANDLE lost = Login(1);
    ASSERT_NE(ended, 0);
    ASSERT_NE(lost, 0);
    EXPECT_EQ(TRSIM_Disconnect(DeviceAddress(2).c_str(), kPort), 1);
    // Waiting here fixes the order of the reports: index 0 is the login the device ended, and
    // index 1 is the one lost below.
    ASSERT_TRUE(WaitFor([&] { return disconnects.Reports().size() == 1; }, 2000));

    devsim.Kill(SIGSTOP);
    ASSERT_TRUE(WaitFor([&] { return disconnects.Reports().size() == 2; }, 5000));
    EXPECT_EQ(disconnects.Reports()[1].handle, lost);
    // Between the drop and the reconnect the handle is refused like one that is not logged in.
    EXPECT_EQ(TR_StartListenEx(lost), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);
    devsim.Kill(SIGCONT);

    ASSERT_TRUE(WaitFor([&] { return !reconnects.Reports().empty(); }, 5000));
    EXPECT_EQ(reconnects.Reports()[0].handle, lost);
    EXPECT_EQ(reconnects.Reports()[0].address, DeviceAddress(1));
    EXPECT_EQ(reconnects.Reports()[0].port, kPort);
    // The user pointer must be the one given with the reconnect callback, not the disconnect
    // recorder passed to TR_Init.
    EXPECT_EQ(reconnects.Reports()[0].user, &reconnects);
    // The same call on the same handle was refused while the link was down. It now succeeds
    // without a new login by the caller.
    EXPECT_EQ(TR_StartListenEx(lost), 1);
    // Not a login the plugin made.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 2);
    // A few rounds of the reconnect thread later: nothing else came back.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    EXPECT_EQ(reconnects.Reports().size(), 1u);
    // The logout fails because this handle was not brought back, while the reconnected one below
    // logs out normally.
    EXPECT_EQ(TR_Logout(ended), 0);
    EXPECT_EQ(TR_Logout(lost), 1);
}

TEST_F(DevsimLink, DevsimStoppingEndsEveryLinkCleanly) {
    const TR_HANDLE first = Login(1);
    const TR_HANDLE second = Login(2);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    devsim.Kill(SIGTERM);
    // Reap yields the exit status. Zero shows that devsim handled SIGTERM and ended by itself
    // instead of being killed by the signal.
    EXPECT_EQ(devsim.Reap(), 0);
    EXPECT_NE(devsim.Output().find("vexio-devsim: stopped"), std::string::npos) << devsim.Output();
    // One report for each of the two logins. They are polled for, since devsim is gone and can no
    // longer be asked to wait until idle.
    EXPECT_TRUE(WaitFor([&] { return disconnects.Reports().size() == 2; }, 3000));

    int error = 0;
    EXPECT_EQ(Login(1, kPassword, &error), 0);
    EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_CONNECT & 0x7FFFFFFFu);
    // Control calls report that devsim is out of reach.
    EXPECT_EQ(TRSIM_AddDevices(R"({"devices": []})"), -1);
    EXPECT_EQ(TRSIM_Disconnect(DeviceAddress(1).c_str(), kPort), -1);
}

// Each case uses a connection of its own, next to a normal login on the same device. The login
// must outlive all of them.
TEST_F(DevsimLink, MalformedFramesCloseOnlyThatLink) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A frame is a 4-byte length with its low byte first, then a kind byte, a 4-byte id and the
    // body, and the length counts all that follows it. So 0x05 is kind and id with no body, 0x07
    // adds the two bytes AA BB, and FF FF FF 7F claims 2147483647 bytes.
    const std::vector<Case> cases = {
        {"oversized length", {0xFF, 0xFF, 0xFF, 0x7F, 1}},
        {"unknown kind", {0x05, 0, 0, 0, 0x42, 0, 0, 0, 0}},
        {"request that does not decode", {0x07, 0, 0, 0, 1, 1, 0, 0, 0, 0xAA, 0xBB}},
        {"answer sent to a device", {0x05, 0, 0, 0, 2, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Adds the case's description to any failure below, which would otherwise not tell which
        // frame caused it.
        SCOPED_TRACE(c.what);
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(DeviceAddress(1), kPort));
        peer.SendBytes(c.bytes);
        EXPECT_TRUE(peer.Closed(3000));
    }
    EXPECT_TRUE(devsim.ReadUntil("a malformed frame", 1000)) << devsim.Output();
    // Everything else goes on.
    TR_DEV_DEVICE_CFG config = sdk_test::Sized<TR_DEV_DEVICE_CFG>();
    // The first login still gets its answer, although four other connections to the same device
    // were closed.
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 1000), 1);
    EXPECT_TRUE(disconnects.Reports().empty());
}

// An alarm batch whose payload does not decode is answered with a refusal
// on the control link, which goes on serving; nothing of it is pushed.
TEST_F(DevsimLink, AMalformedAlarmBatchIsRefusedAndTheControlLinkGoesOn) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    ASSERT_EQ(TR_StartListen(login), 1);
    // The control address has the form host:port and is split at the colon to give the raw peer
    // its two parts.
    const std::string& control = devsim.Control();
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(control.substr(0, control.find(':')),
                             static_cast<uint16_t>(std::stoi(control.substr(control.find(':') + 1)))));
    // Sends one batch and checks that the next frame is the answer to exactly that id. It uses
    // EXPECT throughout because ASSERT needs a function returning void, and this one returns the
    // reply.
    auto push = [&](uint32_t id, const std::vector<uint8_t>& payload) {
        trsdk::LinkRequest request;
        request.operation = "TRSIM_PushAlarms";
        request.payload = payload;
        peer.Send(FrameKind::kRequest, id, trsdk::net::EncodeRequest(request));
        Frame frame;
        trsdk::LinkReply reply;
        EXPECT_TRUE(peer.Next(&frame));
        EXPECT_EQ(frame.kind, FrameKind::kAnswer);
        EXPECT_EQ(frame.id, id);
        EXPECT_TRUE(trsdk::net::DecodeReply(frame.body, &reply));
        return reply;
    };
    // A valid batch of one alarm. The malformed ones are derived from it, so each differs from an
    // accepted payload in a single respect.
    const std::vector<uint8_t> one =
        trsdk::sim::EncodeAlarmBatch({{DeviceAddress(1), kPort, TR_MOTION_ALARM_EX, {1}}});
    std::vector<uint8_t> textPastTheEnd = one;
    // The first four bytes are the alarm count, so byte 4 begins the first alarm. Raised to 255,
    // it makes the text there claim more bytes than the payload has.
    textPastTheEnd[4] = 0xFF;
    const std::vector<std::vector<uint8_t>> malformed = {
        {0xFF, 0xFF, 0xFF, 0xFF},  // 2^32 - 1 alarms in no bytes
        textPastTheEnd,
        std::vector<uint8_t>(one.begin(), one.end() - 1),
    };
    // Ids run 1, 2 and 3 for the malformed batches and 4 for the good one, all on one connection.
    // An answer that came late or twice would fail the id check in push.
    uint32_t id = 0;
    for (const std::vector<uint8_t>& payload : malformed) {
        EXPECT_EQ(push(++id, payload).error, TR_ERR_PARAM);
    }
    EXPECT_TRUE(devsim.ReadUntil("malformed alarm batch", 1000)) << devsim.Output();
    const trsdk::LinkReply reply = push(++id, one);
    EXPECT_EQ(reply.error, TR_NOERROR);
    // The detail of the reply is the number delivered: one alarm to one listening login.
    EXPECT_EQ(reply.detail, 1);
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    // Exactly one alarm in total. Had any part of a malformed batch been pushed, the count would
    // be higher.
    EXPECT_EQ(Alarms().size(), 1u);
}

// A device of the test's own that answers a login connection with bytes
// that are no frame.
TEST_F(DevsimLink, ADeviceAnsweringGarbageFailsTheLoginWithTheLinkDownError) {
    // The first two fail at the length: the letters HTTP read as 0x50545448, about 1.3 billion
    // bytes, and the second claims nearly 2^32. The third is framed correctly, with length 5, kind
    // 3 and id 0, and fails later because its body is empty.
    const std::vector<std::vector<uint8_t>> answers = {
        {'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4', '0', '0', '\r', '\n'},
        {0xF0, 0xFF, 0xFF, 0xFF},
        {0x05, 0, 0, 0, 3, 0, 0, 0, 0},  // an alarm without a body
    };
    for (const auto& answer : answers) {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, DeviceAddress(3).c_str(), &local.sin_addr);
        local.sin_port = htons(kPort);
        const int one = 1;
        // Each round binds the same address and port shortly after the previous round's connection
        // was closed. Without this option, leftovers of that connection could make the bind fail.
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        ASSERT_EQ(listen(listener, 4), 0);
        // Started after listen, so the SDK's connection is queued even if accept has not been
        // reached yet. From here to the join the checks are EXPECT: an ASSERT would leave the
        // scope with the thread still joinable, which terminates the program.
        std::thread device([&] {
            const int fd = accept(listener, nullptr, nullptr);
            RawPeer peer;
            peer.Adopt(fd);
            peer.SendBytes(answer);
            // Holds the connection open until the SDK closes it or 5 seconds pass. The login
            // therefore fails because of the bytes it read, not because the device hung up.
            peer.Closed(5000);
        });
        int error = 0;
        const auto start = Clock::now();
        EXPECT_EQ(Login(3, kPassword, &error), 0);
        // The network error, not the connect error of an unreachable device: the connection was
        // made and then failed.
        EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_NETWORK & 0x7FFFFFFFu);
        // The limit lies below the 5 seconds for which the device holds the link, so the SDK has
        // to give up by itself.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        // The thread uses the listener and the answer by reference, so it has to finish before the
        // listener is closed and the round ends.
        device.join();
        close(listener);
    }
    // A login that was not completed has no link to lose, so its failure is not reported as a
    // disconnect.
    EXPECT_TRUE(disconnects.Reports().empty());
}

// Keeps the header of each stream packet in order of arrival and drops the payload. The mutex
// covers the list, which the callback fills while the test reads it.
struct LivePackets {
    std::mutex mutex;
    std::vector<TRSIM_PACKET_HEADER> stream;
    static void TR_CALL Callback(TR_HANDLE, unsigned int type, unsigned char* data, unsigned int length, long,
                                 void* user) {
        auto* self = static_cast<LivePackets*>(user);
        // Other data types, and packets too short to hold a header, are skipped. Without the
        // length check the copy below could read past the data.
        if (type != TR_DATA_STREAM || length < sizeof(TRSIM_PACKET_HEADER)) return;
        TRSIM_PACKET_HEADER h;
        // Copied instead of cast, because the byte pointer need not be aligned for the header's
        // 64-bit sequence number.
        std::memcpy(&h, data, sizeof h);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->stream.push_back(h);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return stream.size();
    }
};

// The device makes the live packets: they end with its link.
TEST_F(DevsimLink, LivePacketsComeFromTheDeviceAndEndWithItsLink) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    LivePackets packets;
    const TR_HANDLE play = TR_RealPlayEx(login, 2, nullptr, 2);
    ASSERT_NE(play, 0);
    ASSERT_EQ(TR_SetRealDataCallBackEx(play, &LivePackets::Callback, &packets, 1), 1);
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= 10; }, 5000));
    ASSERT_EQ(TR_MakeKeyFrame(login, 2, 0), 1);
    // Channels count from 0, so on this device with 8 channels the last is 7, and 8 is the first
    // to be refused.
    EXPECT_EQ(TR_MakeKeyFrame(login, 8, 0), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_CHANNEL);
    // Packets already on their way arrive before the key frame asked for.
    auto askedKeyArrived = [&] {
        std::lock_guard<std::mutex> lock(packets.mutex);
        for (const TRSIM_PACKET_HEADER& h : packets.stream) {
            if ((h.dwFlags & TRSIM_PACKET_KEY_FRAME) != 0 && h.qwSequence % 60 != 0) return true;
        }
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= 30 && askedKeyArrived(); }, 5000));

    EXPECT_EQ(TRSIM_Disconnect(DeviceAddress(1).c_str(), kPort), 1);
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    // Taken after the wait until idle, so packets under way at the drop are already counted. The
    // 200 ms that follow would bring about 12 more at 60 frames per second if the stream went on.
    const size_t atDrop = packets.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(packets.Count(), atDrop);
    // The play handle can still be stopped after its login was dropped.
    EXPECT_EQ(TR_StopRealPlay(play), 1);

    std::lock_guard<std::mutex> lock(packets.mutex);
    const std::vector<TRSIM_PACKET_HEADER>& got = packets.stream;
    size_t asked = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].dwChannel, 2u);
        EXPECT_EQ(got[i].qwSequence, got[0].qwSequence + i);  // in order, none lost
        const bool key = (got[i].dwFlags & TRSIM_PACKET_KEY_FRAME) != 0;
        // A key frame every second (60 frames), and the one asked for.
        if (got[i].qwSequence % 60 == 0) {
            EXPECT_TRUE(key) << got[i].qwSequence;
        }
        if (key && got[i].qwSequence % 60 != 0) ++asked;
    }
    // One extra key frame for the one accepted request. The refused request for channel 8 must not
    // have produced another.
    EXPECT_EQ(asked, 1u);
    unsigned long long sent = 0;
    unsigned long long bytes = 0;
    // The statistics count channels from 1, so 3 here is the channel played as 2 above.
    ASSERT_EQ(TRSIM_StreamStats(DeviceAddress(1).c_str(), kPort, 3, &sent, &bytes), 0);
    // Compares with what the device sent. The sequence check starts at the first packet received,
    // so it would not notice packets lost before that one, but this does.
    EXPECT_EQ(sent, got.size());
}

// Records both callbacks of one playback: the sequence numbers of its packets and the positions
// reported, where -1 marks the end of the span.
struct PlayedBack {
    std::mutex mutex;
    std::vector<uint64_t> sequences;
    std::vector<int> positions;
    static int TR_CALL Data(TR_HANDLE, unsigned int type, unsigned char* data, unsigned int length, void* user) {
        auto* self = static_cast<PlayedBack*>(user);
        if (type != TR_DATA_STREAM || length < sizeof(TRSIM_PACKET_HEADER)) return 1;
        TRSIM_PACKET_HEADER h;
        std::memcpy(&h, data, sizeof h);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->sequences.push_back(h.qwSequence);
        return 1;
    }
    // The total is ignored; the progress value alone shows both the order and the end marker.
    static void TR_CALL Position(TR_HANDLE, unsigned int, int done, void* user) {
        auto* self = static_cast<PlayedBack*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->positions.push_back(done);
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return sequences.size();
    }
    // Looks at the last position alone. The test for empty comes first because back() on an empty
    // vector is undefined.
    bool Ended() {
        std::lock_guard<std::mutex> lock(mutex);
        return !positions.empty() && positions.back() == -1;
    }
};

// The device plays the span back: at the speed asked, paused when asked,
// with the end of the span reported once.
TEST_F(DevsimLink, PlaybackIsPacedPausedAndEndedByTheDevice) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    const TR_TIME from{2026, 12, 1, 8, 0, 0};
    const TR_TIME to{2026, 12, 1, 8, 0, 2};  // 120 frames at 60 frames per second
    PlayedBack fast;
    const TR_HANDLE play = TR_PlayBackByTimeEx(login, 0, &from, &to, nullptr, &PlayedBack::Position, &fast,
                                               &PlayedBack::Data, &fast);
    ASSERT_NE(play, 0);
    // At 16 times the speed the two seconds of recording take about an eighth of a second.
    ASSERT_EQ(TR_SetPlayBackSpeed(play, 16.0), 1);
    ASSERT_TRUE(WaitFor([&] { return fast.Ended(); }, 5000));
    // Stopped before the lists are examined, and the handle is still valid although the span has
    // already ended.
    EXPECT_EQ(TR_StopPlayBack(play), 1);
    {
        std::lock_guard<std::mutex> lock(fast.mutex);
        ASSERT_EQ(fast.sequences.size(), 120u);
        // Sequence numbers start at 0 for the span, so the index is the expected value. A lost,
        // doubled or swapped frame fails here.
        for (size_t i = 0; i < fast.sequences.size(); ++i) EXPECT_EQ(fast.sequences[i], i);
        EXPECT_EQ(std::count(fast.positions.begin(), fast.positions.end(), -1), 1);
        // The last entry is left out because it is the end marker: 0, 60, 120, -1 is sorted only
        // without the -1.
        EXPECT_TRUE(std::is_sorted(fast.positions.begin(), fast.positions.end() - 1));
    }

    PlayedBack paused;
    const TR_HANDLE second = TR_PlayBackByTimeEx(login, 0, &from, &to, nullptr, &PlayedBack::Position, &paused,
                                                 &PlayedBack::Data, &paused);
    ASSERT_NE(second, 0);
    // Five frames take about 80 ms at normal speed, which leaves most of the 120 for the pause and
    // the resume.
    ASSERT_TRUE(WaitFor([&] { return paused.Count() >= 5; }, 5000));
    ASSERT_EQ(TR_PausePlayBack(second, 1), 1);
    // What was on its way when the device paused is delivered, then nothing:
    // 150 ms are nine frames at 60 frames per second.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t atPause = paused.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(paused.Count(), atPause);
    ASSERT_EQ(TR_PausePlayBack(second, 0), 1);
    // Five more frames than at the pause show that playback goes on after being resumed.
    EXPECT_TRUE(WaitFor([&] { return paused.Count() >= atPause + 5; }, 5000));
    // Few of the 120 frames have been played by now, so the stop below ends an unfinished span.
    EXPECT_FALSE(paused.Ended());
    EXPECT_EQ(TR_StopPlayBack(second), 1);
}

// A client that reads slowly has media waiting in devsim; an answer to its
// request goes out ahead of the media that has not begun to go out.
TEST(DevsimOutput, AnAnswerGoesOutAheadOfWaitingMedia) {
    // Works without the SDK: the raw peer decides when to read, which is what lets the media pile
    // up.
    devsim_test::Devsim devsim{R"({"devices": [{"address": ")" + DeviceAddress(7) +
                               R"(", "port": 39000, "fps": 25, "bitrateKbps": 4000,
                                   "users": [{"name": "admin", "password": "rec-Adm1n"}]}]})"};
    ASSERT_TRUE(devsim.Start());
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(DeviceAddress(7), kPort, 4096));
    trsdk::LoginRequest login;
    login.session = 11;
    login.user = "admin";
    login.password = kPassword;
    peer.Send(FrameKind::kRequest, 1, trsdk::net::EncodeRequest(trsdk::net::MakeLogin(login)));
    Frame frame;
    ASSERT_TRUE(peer.Next(&frame));
    // Many streams on the one connection, read by no one for a while: more
    // than the sockets' buffers hold (a few MB) piles up in devsim.
    constexpr uint32_t kStreams = 40;
    for (uint32_t stream = 1; stream <= kStreams; ++stream) {
        trsdk::LinkRequest start = trsdk::net::MakeStreamCall(trsdk::net::kStartLiveCall, 11, 0, stream);
        start.type = 2;
        // Ids are kept apart by purpose: 1 for the login, 7 for the key frame, 101 to 140 for the
        // starts and 201 to 240 for the stops. The reading loop can thus pick out the one answer
        // it looks for.
        peer.Send(FrameKind::kRequest, 100 + stream, trsdk::net::EncodeRequest(start));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    constexpr uint32_t kKeyFrame = 7;
    trsdk::LinkRequest key;
    key.operation = trsdk::net::kKeyFrameCall;
    key.session = 11;
    key.channel = 0;
    peer.Send(FrameKind::kRequest, kKeyFrame, trsdk::net::EncodeRequest(key));
    // The streams are stopped so that the media comes to an end. The loop below finishes when no
    // frame arrives for two seconds, which would not happen while they ran.
    for (uint32_t stream = 1; stream <= kStreams; ++stream) {
        peer.Send(FrameKind::kRequest, 200 + stream,
                  trsdk::net::EncodeRequest(trsdk::net::MakeStreamCall(trsdk::net::kStopLiveCall, 11, -1, stream)));
    }
    size_t before = 0;
    size_t after = 0;
    bool answered = false;
    while (peer.Next(&frame, 2000)) {
        if (frame.kind == FrameKind::kMedia) {
            // The conditional picks the counter itself, so one increment serves media on either
            // side of the answer. Answers to the starts and stops fall through uncounted.
            ++(answered ? after : before);
        } else if (frame.kind == FrameKind::kAnswer && frame.id == kKeyFrame) {
            answered = true;
        }
    }
    ASSERT_TRUE(answered);
    // What had already left devsim cannot be overtaken, so some media must come before the answer.
    EXPECT_GT(before, 0u);
    // Media made before the request, still waiting in devsim when it was answered.
    EXPECT_GT(after, 0u);
}

// A site of two devsims: the one the client reaches passes on what concerns
// the other's devices (alarms of a batch, a single alarm, a disconnect, a
// reset).
TEST(DevsimSite, ControlRequestsReachThePeerThatHasTheDevice) {
    auto device = [](int n) {
        return R"({"address": ")" + DeviceAddress(n) +
               R"(", "port": 39000, "users": [{"name": "admin", "password": "rec-Adm1n"}]})";
    };
    devsim_test::Devsim other{R"({"devices": [)" + device(8) + "]}"};
    // Started before the first devsim is given its address: the start may settle on another
    // control port, so Control() is read afterwards.
    ASSERT_TRUE(other.Start());
    devsim_test::Devsim first{R"({"devices": [)" + device(9) + "]}", {"--peer", other.Control()}};
    ASSERT_TRUE(first.Start());
    // The client's control link goes to the first devsim alone. Whatever reaches device 8 through
    // a control call has been passed on by it.
    ASSERT_EQ(TRSIM_Connect(first.Control().c_str()), 0);
    DisconnectRecorder disconnects;
    ASSERT_EQ(TR_Init(&DisconnectRecorder::Callback, &disconnects), 1);
    const TR_HANDLE there = TR_Login(DeviceAddress(8).c_str(), kPort, "admin", kPassword, nullptr, nullptr);
    const TR_HANDLE here = TR_Login(DeviceAddress(9).c_str(), kPort, "admin", kPassword, nullptr, nullptr);
    ASSERT_NE(there, 0);
    ASSERT_NE(here, 0);
    ASSERT_EQ(TR_StartListen(there), 1);
    ASSERT_EQ(TR_StartListen(here), 1);

    std::vector<TRSIM_ALARM> batch(3);
    // One alarm for the first devsim's own device and two for the peer's, so the total of 3 below
    // needs the counts of both.
    const int devices[] = {9, 8, 8};
    for (size_t i = 0; i < batch.size(); ++i) {
        std::snprintf(batch[i].szAddress, sizeof batch[i].szAddress, "%s", DeviceAddress(devices[i]).c_str());
        batch[i].wPort = kPort;
        batch[i].dwCommand = TR_MOTION_ALARM_EX;
        batch[i].wLength = 1;
        batch[i].byBuffer[0] = 1;
    }
    EXPECT_EQ(TRSIM_PushAlarms(batch.data(), 3), 3);
    const uint8_t motion[1] = {1};
    EXPECT_EQ(TRSIM_PushAlarm(DeviceAddress(8).c_str(), kPort, TR_MOTION_ALARM_EX, motion, 1), 1);
    unsigned long long packets = 0;
    unsigned long long bytes = 0;
    // The statistics of a device on the peer can be asked for too, though no stream was played and
    // the numbers are not checked.
    EXPECT_EQ(TRSIM_StreamStats(DeviceAddress(8).c_str(), kPort, 1, &packets, &bytes), 0);
    EXPECT_EQ(TRSIM_StreamStats(DeviceAddress(10).c_str(), kPort, 1, &packets, &bytes), -1);  // nobody's
    EXPECT_EQ(TRSIM_Disconnect(DeviceAddress(8).c_str(), kPort), 1);
    ASSERT_EQ(TRSIM_WaitIdle(5000), 0);
    EXPECT_TRUE(WaitFor([&] { return disconnects.Reports().size() == 1; }, 5000));
    EXPECT_EQ(TRSIM_Reset(), 0);
    // Device 8 belongs to the peer, so its refusing a login shows that the reset was passed on.
    EXPECT_EQ(TR_Login(DeviceAddress(8).c_str(), kPort, "admin", kPassword, nullptr, nullptr), 0);
    TR_Cleanup();
    // The suite's devsim is made current again before the last reset, which then clears that one.
    EXPECT_EQ(TRSIM_Connect(std::getenv("TRSIM_DEVSIM")), 0);
    TRSIM_Reset();
}

// Starting devsim: only its ready line for the control port counts; a
// control port taken is said so in devsim's own words, and the test support
// goes on to another port.
TEST(DevsimStart, TheExactReadyLineAndATakenControlPort) {
    const std::string control = "127.0.0.1:39411";
    struct Line {
        std::string text;
        bool ready;
    };
    // The accepted lines show that any number of ports will do, even 0. The others each break one
    // rule: wrong message, another port in the address, a count not in digits, text after the end,
    // or no match beyond the word ready.
    const Line lines[] = {
        {devsim_launch::ReadyLine(control, 3), true},
        {"vexio-devsim: control on 127.0.0.1:39411, 0 device port(s); ready", true},
        {"vexio-devsim: cannot listen for control on 127.0.0.1:39411: Address already in use", false},
        {"vexio-devsim: control on 127.0.0.1:39412, 3 device port(s); ready", false},
        {"vexio-devsim: control on 127.0.0.1:39411, three device port(s); ready", false},
        {devsim_launch::ReadyLine(control, 3) + " now", false},
        {"already ready", false},
    };
    for (const Line& line : lines) EXPECT_EQ(devsim_launch::IsReadyLine(line.text, control), line.ready) << line.text;

    // A port held by another listener.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    // Gives a port from 39400 to 39899. For process id 1234, 8638 % 500 is 138, so the port is
    // 39538.
    at.sin_port = htons(static_cast<uint16_t>(39400 + (getpid() * 7) % 500));  // the support's first choice
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // Listening is part of the setup: on Linux, a bound socket with SO_REUSEADDR that does not
    // listen would not stop another one with that option from binding the port.
    ASSERT_EQ(listen(holder, 4), 0);
    const std::string taken = "127.0.0.1:" + std::to_string(ntohs(at.sin_port));

    const std::string fleetPath = "/tmp/devsim-start-test-" + std::to_string(getpid()) + ".json";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the process reads it.
    std::ofstream(fleetPath) << R"({"devices": []})";
    devsim_launch::Process process;
    std::string error;
    // A port in use has a result of its own, which lets a caller tell it from other failures and
    // try the next port.
    EXPECT_EQ(process.Start(VEXIO_DEVSIM_PATH, {"--fleet", fleetPath, "--control", taken}, taken, "", 10000, &error),
              devsim_launch::Started::kPortTaken);
    EXPECT_NE(error.find("cannot listen for control on " + taken + ": Address already in use"), std::string::npos)
        << error;
    std::remove(fleetPath.c_str());

    // The holder still listens on the port this start tries first, so success with a different
    // control address proves that it moved on.
    devsim_test::Devsim devsim{R"({"devices": []})"};
    ASSERT_TRUE(devsim.Start());
    EXPECT_NE(devsim.Control(), taken);
    close(holder);
}

// devsim says plainly when its descriptors cannot hold the fleet, and a
// connection it has no descriptor for is refused with a line, not left
// waiting.
TEST(DevsimStart, TooFewDescriptorsAreSaidPlainly) {
    std::string fleet = R"({"devices": [)";
    // Twenty devices on addresses 41 to 60, with a comma before each but the first.
    for (int n = 1; n <= 20; ++n) {
        fleet += std::string(n > 1 ? "," : "") + R"({"address": ")" + DeviceAddress(40 + n) +
                 R"(", "port": 39000, "users": [{"name": "admin", "password": "rec-Adm1n"}]})";
    }
    fleet += "]}";
    const std::string fleetPath = "/tmp/devsim-limit-test-" + std::to_string(getpid()) + ".json";
    std::ofstream(fleetPath) << fleet;
    // The same port range as above with a different formula: process id 1234 gives 13577 % 500 =
    // 77, so port 39477.
    const std::string control = "127.0.0.1:" + std::to_string(39400 + (getpid() * 11 + 3) % 500);
    devsim_launch::Process process;
    std::string error;
    // The shell lowers the limit for devsim alone, as `ulimit -n` does.
    ASSERT_EQ(process.Start("/bin/sh",
                            {"-c", "ulimit -n 48 && exec \"$0\" \"$@\"", VEXIO_DEVSIM_PATH, "--fleet", fleetPath,
                             "--control", control},
                            control, "", 10000, &error),
              devsim_launch::Started::kReady)
        << error;
    std::remove(fleetPath.c_str());
    EXPECT_NE(process.Output().find("20 devices need about 104 open descriptors"), std::string::npos)
        << process.Output();
    EXPECT_NE(process.Output().find("but this process may have 48"), std::string::npos);

    // Holding the peers keeps their connections open, so each one goes on using up a descriptor in
    // devsim.
    std::vector<std::unique_ptr<RawPeer>> peers;
    bool refused = false;
    // Twenty devices and 40 connections cannot fit into 48 descriptors, so the limit is met before
    // the loop runs out. It stops at the first refusal.
    for (int i = 0; i < 40 && !refused; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(peers.back()->Connect(DeviceAddress(41), kPort));
        process.ReadSome(50);
        refused = process.Output().find("the limit of open descriptors is reached") != std::string::npos;
    }
    EXPECT_TRUE(refused) << process.Output();
    // Connections beyond the limit are closed at once; the ones taken stay.
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        // The connect still succeeds beyond the limit, because the kernel completes it before
        // devsim accepts. The refusal shows as a close afterwards.
        ASSERT_TRUE(peers.back()->Connect(DeviceAddress(41), kPort));
    }
    EXPECT_TRUE(peers.back()->Closed(3000));
    // The first connection was taken before the limit was reached and must still be open after 100
    // ms.
    EXPECT_FALSE(peers.front()->Closed(100));
    peers.clear();
    // The shell replaced itself with devsim through exec, so the signal reaches devsim directly
    // and the status is its own.
    EXPECT_EQ(process.Stop(SIGTERM), 0);
}

// The addresses fail in turn for having no port, for a name in place of a numeric address, for
// port 0, for a port above 65535, and for a valid address where nothing listens.
TEST(DevsimConnect, RefusesWhereNoDevsimAnswers) {
    EXPECT_EQ(TRSIM_Connect("127.0.0.1"), -1);
    EXPECT_EQ(TRSIM_Connect("localhost:39900"), -1);
    EXPECT_EQ(TRSIM_Connect("127.0.0.1:0"), -1);
    EXPECT_EQ(TRSIM_Connect("127.0.0.1:70000"), -1);
    EXPECT_EQ(TRSIM_Connect("127.0.0.253:39999"), -1);
    // Still the devices it had.
    ASSERT_EQ(TRSIM_Reset(), 0);
    EXPECT_EQ(TRSIM_AddDevices(sdk_test::Fleet()), 0);
    ASSERT_EQ(TR_Init(nullptr, nullptr), 1);
    const TR_HANDLE login = TR_Login(sdk_test::kRecorder, kPort, "admin", kPassword, nullptr, nullptr);
    EXPECT_NE(login, 0);
    TR_Cleanup();
    TRSIM_Reset();
}

}  // namespace

#else  // _WIN32

#include <gtest/gtest.h>

#include "trsim.h"

// Connecting to an address fails on this platform, while a null address is accepted with 0.
TEST(DevsimConnect, TheWindowsBuildHasNoNetworkLink) {
    EXPECT_EQ(TRSIM_Connect("127.0.0.1:39900"), -1);
    EXPECT_EQ(TRSIM_Connect(nullptr), 0);
}

#endif  // _WIN32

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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net_calls.h"
#include "net_frame.h"
#include "sdk_fixture.h"

namespace {

using sdk_test::DisconnectRecorder;
using trsdk::net::Frame;
using trsdk::net::FrameDecoder;
using trsdk::net::FrameKind;
using Clock = std::chrono::steady_clock;

constexpr unsigned short kPort = 39000;
constexpr const char* kPassword = "rec-Adm1n";

// Addresses of this test process's own, so that runs side by side do not
// meet on a port.
std::string DeviceAddress(int n) {
    const int pid = static_cast<int>(getpid());
    return "127." + std::to_string(100 + pid % 150) + "." + std::to_string((pid / 150) % 250) + "." +
           std::to_string(n);
}

// Wait up to timeoutMs for the condition; true when it held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A devsim process with two devices on addresses of this test's own; its
// output lines are kept.
class Devsim {
public:
    Devsim() {
        m_fleet = R"({"devices": [
          {"address": ")" + DeviceAddress(1) + R"(", "port": 39000, "serial": "REC-0001", "channels": 8,
           "alarmOutputs": 2, "softwareVersion": 5, "users": [{"name": "admin", "password": "rec-Adm1n"}]},
          {"address": ")" + DeviceAddress(2) + R"(", "port": 39000, "serial": "CAM-0002",
           "users": [{"name": "admin", "password": "rec-Adm1n"}]}]})";
        m_fleetPath = std::string("/tmp/devsim-test-") + std::to_string(getpid()) + ".json";
        std::ofstream(m_fleetPath) << m_fleet;
    }
    ~Devsim() {
        Kill(SIGKILL);
        Reap();
        std::remove(m_fleetPath.c_str());
    }

    // Start it on a free control port; false when it did not come up.
    bool Start() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            m_control = "127.0.0.1:" + std::to_string(39400 + (getpid() * 7 + attempt * 13) % 500);
            int out[2];
            if (pipe(out) != 0) return false;
            const pid_t pid = fork();
            if (pid == 0) {
                dup2(out[1], 1);
                dup2(out[1], 2);
                close(out[0]);
                close(out[1]);
                execl(VEXIO_DEVSIM_PATH, VEXIO_DEVSIM_PATH, "--fleet", m_fleetPath.c_str(), "--control",
                      m_control.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            close(out[1]);
            m_pid = pid;
            m_out = out[0];
            if (ReadUntil("ready", 10000)) return true;
            Kill(SIGKILL);
            Reap();
        }
        return false;
    }

    const std::string& Control() const { return m_control; }
    const std::string& Fleet() const { return m_fleet; }

    void Kill(int signal) {
        if (m_pid > 0) kill(m_pid, signal);
    }

    // Exit status after the process ended (-1 while running or killed).
    int Reap() {
        if (m_pid <= 0) return m_status;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        ReadUntil("\x01", 200);  // whatever is left
        close(m_out);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }

    // Read its output until a line contains needle; true when one did.
    bool ReadUntil(const std::string& needle, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (m_output.find(needle) != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0) return m_output.find(needle) != std::string::npos;
            m_output.append(buffer, static_cast<size_t>(n));
        }
    }
    const std::string& Output() const { return m_output; }

private:
    std::string m_fleet;
    std::string m_fleetPath;
    std::string m_control;
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_output;
};

// A raw TCP peer speaking frames, as another client process or a device would.
class RawPeer {
public:
    ~RawPeer() {
        if (m_fd >= 0) close(m_fd);
    }
    bool Connect(const std::string& address, uint16_t port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
        return connect(m_fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    }
    void Adopt(int fd) { m_fd = fd; }
    void SendBytes(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void Send(FrameKind kind, uint32_t id, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(trsdk::net::EncodeFrame(kind, id, body, &bytes));
        SendBytes(bytes);
    }
    // The next frame, skipping pings (answered); false on time-out or end.
    bool Next(Frame* frame, int timeoutMs = 3000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (m_decoder.Next(frame) == FrameDecoder::Result::kFrame) {
                if (frame->kind != FrameKind::kPing) return true;
                Send(FrameKind::kPong, frame->id, {});
            }
            if (!Readable(deadline)) return false;
            uint8_t buffer[4096];
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            m_decoder.Feed(buffer, static_cast<size_t>(n));
        }
    }
    // True when the other side closed the connection within the time.
    bool Closed(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (!Readable(deadline)) return false;
            uint8_t buffer[4096];
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
        }
    }

private:
    bool Readable(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(left)) == 1;
    }

    int m_fd = -1;
    FrameDecoder m_decoder;
};

struct Alarm {
    unsigned int command;
    TR_HANDLE handle;
    std::string address;
};

class DevsimLink : public ::testing::Test {
protected:
    void SetUp() override {
        // Keep-alives fast enough that a dead device is seen within the test.
        setenv("TRSIM_KEEPALIVE_MS", "200", 1);
        ASSERT_TRUE(devsim.Start()) << devsim.Output();
        ASSERT_EQ(TRSIM_Connect(devsim.Control().c_str()), 0);
        ASSERT_EQ(TRSIM_Reset(), 0);
        ASSERT_EQ(TRSIM_AddDevices(devsim.Fleet().c_str()), 0);
        ASSERT_EQ(TR_Init(&DisconnectRecorder::Callback, &disconnects), 1);
        TR_SetDVRMessCallBack(&DevsimLink::OnMessage, this);
    }
    void TearDown() override {
        TR_Cleanup();
        // Back to the devices the rest of the suite runs against.
        EXPECT_EQ(TRSIM_Connect(std::getenv("TRSIM_DEVSIM")), 0);
        unsetenv("TRSIM_KEEPALIVE_MS");
        TRSIM_Reset();
    }

    static int TR_CALL OnMessage(unsigned int command, TR_HANDLE handle, char*, unsigned int, const char* address, int,
                                 void* user) {
        auto* self = static_cast<DevsimLink*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->alarms.push_back({command, handle, address});
        return 1;
    }
    std::vector<Alarm> Alarms() {
        std::lock_guard<std::mutex> lock(mutex);
        return alarms;
    }

    static TR_HANDLE Login(int device = 1, const char* password = kPassword, int* error = nullptr) {
        return TR_Login(DeviceAddress(device).c_str(), kPort, "admin", password, nullptr, error);
    }

    Devsim devsim;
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
    EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_PASSWORD & 0x7FFFFFFFu);
    // Counted where the SDK call was made.
    EXPECT_EQ(TRSIM_CallCount("TR_Login"), 2);

    // A configuration request with its answer, and the control view of the same fact.
    TR_DEV_DEVICE_CFG config{};
    unsigned int returned = 0;
    ASSERT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, &returned, 1000), 1);
    EXPECT_EQ(returned, sizeof config);
    TR_DEV_DEVICE_CFG viewed{};
    ASSERT_EQ(TRSIM_GetDevConfig(DeviceAddress(1).c_str(), kPort, TR_DEV_DEVICECFG, -1, &viewed, sizeof viewed), 0);
    EXPECT_EQ(std::memcmp(&config, &viewed, sizeof config), 0);

    // An alarm pushed through the control port reaches the listening login,
    // delivered by the time TRSIM_WaitIdle returns.
    ASSERT_EQ(TR_StartListenEx(login), 1);
    const uint8_t motion[8] = {0, 1};
    EXPECT_EQ(TRSIM_PushAlarm(DeviceAddress(1).c_str(), kPort, TR_MOTION_ALARM_EX, motion, sizeof motion), 1);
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
    ASSERT_EQ(TRSIM_Reset(), 0);
    EXPECT_EQ(Login(1, kPassword, &error), 0);
    EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_CONNECT & 0x7FFFFFFFu);
}

TEST_F(DevsimLink, SessionIdsOfAnotherClientNeverMeetOurs) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    ASSERT_EQ(TR_StartListen(login), 1);

    // Another client process logs in with the very same session id.
    RawPeer other;
    ASSERT_TRUE(other.Connect(DeviceAddress(1), kPort));
    trsdk::LoginRequest request;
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

    TR_DEV_DEVICE_CFG config{};
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 1000), 1);
    const uint8_t motion[8] = {1};
    EXPECT_EQ(TRSIM_PushAlarm(DeviceAddress(1).c_str(), kPort, TR_MOTION_ALARM_EX, motion, sizeof motion), 1);
    ASSERT_EQ(TRSIM_WaitIdle(2000), 0);
    EXPECT_EQ(Alarms().size(), 1u);
}

TEST_F(DevsimLink, WaitTimesAreTimeOutsAndASilentDeviceIsDroppedWithinSeconds) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    devsim.Kill(SIGSTOP);
    TR_DEV_DEVICE_CFG config{};
    const auto start = Clock::now();
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_TIMEOUT);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));

    // Three keep-alive intervals without a word: the login is reported dropped.
    EXPECT_TRUE(WaitFor([&] { return disconnects.Reports().size() == 1; }, 5000));
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 100), 0);
    EXPECT_EQ(TR_GetLastError(), TR_ERR_INVALID_HANDLE);

    // The device back: new logins succeed.
    devsim.Kill(SIGCONT);
    const TR_HANDLE again = Login();
    EXPECT_NE(again, 0);
    EXPECT_EQ(disconnects.Reports().size(), 1u);
}

TEST_F(DevsimLink, DevsimStoppingEndsEveryLinkCleanly) {
    const TR_HANDLE first = Login(1);
    const TR_HANDLE second = Login(2);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    devsim.Kill(SIGTERM);
    EXPECT_EQ(devsim.Reap(), 0);
    EXPECT_NE(devsim.Output().find("vexio-devsim: stopped"), std::string::npos) << devsim.Output();
    EXPECT_TRUE(WaitFor([&] { return disconnects.Reports().size() == 2; }, 3000));

    int error = 0;
    EXPECT_EQ(Login(1, kPassword, &error), 0);
    EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_CONNECT & 0x7FFFFFFFu);
    // Control calls report that devsim is out of reach.
    EXPECT_EQ(TRSIM_AddDevices(R"({"devices": []})"), -1);
    EXPECT_EQ(TRSIM_Disconnect(DeviceAddress(1).c_str(), kPort), -1);
}

TEST_F(DevsimLink, MalformedFramesCloseOnlyThatLink) {
    const TR_HANDLE login = Login();
    ASSERT_NE(login, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"oversized length", {0xFF, 0xFF, 0xFF, 0x7F, 1}},
        {"unknown kind", {0x05, 0, 0, 0, 0x42, 0, 0, 0, 0}},
        {"request that does not decode", {0x07, 0, 0, 0, 1, 1, 0, 0, 0, 0xAA, 0xBB}},
        {"answer sent to a device", {0x05, 0, 0, 0, 2, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(DeviceAddress(1), kPort));
        peer.SendBytes(c.bytes);
        EXPECT_TRUE(peer.Closed(3000));
    }
    EXPECT_TRUE(devsim.ReadUntil("a malformed frame", 1000)) << devsim.Output();
    // Everything else goes on.
    TR_DEV_DEVICE_CFG config{};
    EXPECT_EQ(TR_GetDevConfig(login, TR_DEV_DEVICECFG, -1, &config, sizeof config, nullptr, 1000), 1);
    EXPECT_TRUE(disconnects.Reports().empty());
}

// A device of the test's own that answers a login connection with bytes
// that are no frame.
TEST_F(DevsimLink, ADeviceAnsweringGarbageFailsTheLoginWithTheLinkDownError) {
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
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        ASSERT_EQ(listen(listener, 4), 0);
        std::thread device([&] {
            const int fd = accept(listener, nullptr, nullptr);
            RawPeer peer;
            peer.Adopt(fd);
            peer.SendBytes(answer);
            peer.Closed(5000);
        });
        int error = 0;
        const auto start = Clock::now();
        EXPECT_EQ(Login(3, kPassword, &error), 0);
        EXPECT_EQ(static_cast<unsigned>(error), TR_ERR_NETWORK & 0x7FFFFFFFu);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        device.join();
        close(listener);
    }
    EXPECT_TRUE(disconnects.Reports().empty());
}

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

TEST(DevsimConnect, TheWindowsBuildHasNoNetworkLink) {
    EXPECT_EQ(TRSIM_Connect("127.0.0.1:39900"), -1);
    EXPECT_EQ(TRSIM_Connect(nullptr), 0);
}

#endif  // _WIN32

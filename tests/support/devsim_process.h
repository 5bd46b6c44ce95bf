// A vexio-devsim process of a test's own, and a raw peer speaking the link's
// frames, for the tests that run against devsim (Linux only).
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devsim_launch.h"
#include "net_frame.h"

namespace devsim_test {

using Clock = std::chrono::steady_clock;
using trsdk::net::Frame;
using trsdk::net::FrameDecoder;
using trsdk::net::FrameKind;

// Addresses of this test process's own, so that runs side by side do not
// meet on a port.
inline std::string DeviceAddress(int n) {
    const int pid = static_cast<int>(getpid());
    return "127." + std::to_string(100 + pid % 150) + "." + std::to_string((pid / 150) % 250) + "." +
           std::to_string(n);
}

// Wait up to timeoutMs for the condition; true when it held.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A vexio-devsim process serving a fleet document; its output is kept.
class Devsim {
public:
    // `extra`: more of devsim's arguments (--peer ADDRESS:PORT, ...).
    explicit Devsim(std::string fleet, std::vector<std::string> extra = {})
        : m_fleet(std::move(fleet)), m_extra(std::move(extra)) {
        static int made = 0;
        m_fleetPath = std::string("/tmp/devsim-test-") + std::to_string(getpid()) + "-" + std::to_string(++made) +
                      ".json";
        std::ofstream(m_fleetPath) << m_fleet;
    }
    ~Devsim() {
        m_process.Stop(SIGKILL);
        std::remove(m_fleetPath.c_str());
        // A sanitizer's report in devsim's output fails the test that ran it.
        EXPECT_EQ(m_process.Output().find("Sanitizer"), std::string::npos) << m_process.Output();
    }

    // Start it on a free control port: a port another devsim holds is left
    // for the next one. False, with devsim's own words, when it did not
    // come up.
    bool Start() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            m_control = "127.0.0.1:" + std::to_string(39400 + (getpid() * 7 + attempt * 13) % 500);
            const devsim_launch::Started started = Launch();
            if (started == devsim_launch::Started::kReady) return true;
            if (started == devsim_launch::Started::kFailed) return false;
        }
        ADD_FAILURE() << "vexio-devsim found no free control port";
        return false;
    }

    // Start it again on the control port it had.
    bool Restart() { return !m_control.empty() && Launch() == devsim_launch::Started::kReady; }

    const std::string& Control() const { return m_control; }
    const std::string& Fleet() const { return m_fleet; }

    void Kill(int signal) { m_process.Signal(signal); }

    // Exit status after the process ended (-1 while running or killed).
    int Reap() { return m_process.Reap(); }

    // Read its output until a line contains needle; true when one did.
    bool ReadUntil(const std::string& needle, int timeoutMs, size_t from = 0) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (m_process.Output().find(needle, from) != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            if (!m_process.ReadSome(static_cast<int>(std::min<long long>(left, 100)))) {
                return m_process.Output().find(needle, from) != std::string::npos;
            }
        }
    }
    const std::string& Output() const { return m_process.Output(); }

private:
    devsim_launch::Started Launch() {
        std::string error;
        std::vector<std::string> args = {"--fleet", m_fleetPath, "--control", m_control};
        args.insert(args.end(), m_extra.begin(), m_extra.end());
        const devsim_launch::Started started = m_process.Start(VEXIO_DEVSIM_PATH, args, m_control, "", 10000, &error);
        if (started == devsim_launch::Started::kFailed) {
            ADD_FAILURE() << "vexio-devsim did not come up on " << m_control << ":\n" << error;
        }
        return started;
    }

    std::string m_fleet;
    std::vector<std::string> m_extra;
    std::string m_fleetPath;
    std::string m_control;
    devsim_launch::Process m_process;
};

// A raw TCP peer speaking frames, as another client process or a device would.
class RawPeer {
public:
    ~RawPeer() {
        if (m_fd >= 0) close(m_fd);
    }
    // receiveBuffer: the socket's receive buffer in bytes, when not 0 (a
    // small one keeps a sender's data in the sender).
    bool Connect(const std::string& address, uint16_t port, int receiveBuffer = 0) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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

}  // namespace devsim_test

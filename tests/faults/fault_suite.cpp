// The fault suite: the plugin, loaded as a host loads it, against a
// vexio-devsim process that fails in the ways real devices and networks do.
// For each fault: nothing crashes or hangs, every login is torn down through
// the disconnect pool, live streams and playbacks stop cleanly, read command
// 35 reports the devices offline, no descriptor is left behind, and new
// logins succeed once the devices are back.
//
// Not part of the timed test run: `bash scripts/run.sh faults`.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/media_support.h"
#include "support/devsim_process.h"
#include "support/local_time.h"
#include "trnetsdk.h"

namespace {

using devsim_test::Clock;
using devsim_test::DeviceAddress;
using devsim_test::WaitFor;
using hosttest::api;
using hosttest::Log;
using hosttest::StreamRecorder;

constexpr int kDevices = 3;
constexpr int kPort = 39000;
constexpr const char* kUser = "operator";
constexpr const char* kPassword = "fault-Pw1";
// A fault that is not over within this is a hang.
constexpr int kWatchdogSeconds = 90;

std::string FaultFleet() {
    std::string json = R"({"devices": [)";
    for (int n = 1; n <= kDevices; ++n) {
        if (n > 1) json += ",";
        json += R"({"address": ")" + DeviceAddress(n) + R"(", "port": 39000, "channels": 4, "fps": 25,
            "bitrateKbps": 256, "serial": "FLT-000)" + std::to_string(n) +
                R"(", "users": [{"name": "operator", "password": "fault-Pw1"}]})";
    }
    return json + "]}";
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

// Ends the process when one fault takes longer than a fault may.
class Watchdog {
public:
    explicit Watchdog(const std::string& fault) : m_thread([this, fault] {
        const auto deadline = Clock::now() + std::chrono::seconds(kWatchdogSeconds);
        while (!m_done.load()) {
            if (Clock::now() > deadline) {
                std::fprintf(stderr, "fault suite: '%s' hangs (over %d s)\n", fault.c_str(), kWatchdogSeconds);
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }) {}
    ~Watchdog() {
        m_done.store(true);
        m_thread.join();
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

VexioDevLoginPara LoginRecord(int n) {
    VexioDevLoginPara login;
    std::memset(&login, 0, sizeof login);
    std::snprintf(login.szDevIp, sizeof login.szDevIp, "%s", DeviceAddress(n).c_str());
    login.nPort = kPort;
    std::snprintf(login.szUserName, sizeof login.szUserName, "%s", kUser);
    std::snprintf(login.szPassword, sizeof login.szPassword, "%s", kPassword);
    return login;
}

// A stream request for channel 1 of device n, with the texts it points to.
struct Stream {
    explicit Stream(int n) : address(DeviceAddress(n)) {
        std::memset(&record, 0, sizeof record);
        record.pszDevAddr = address.c_str();
        record.wDevPort = kPort;
        record.nChannel = 1;
        record.pszUserName = kUser;
        record.pszPassword = kPassword;
        record.pszUrl = "rtsp://fault/live";
    }
    std::string address;
    VexioStreamRequest record;
};

uint32_t ConnStatus(VexioDevice dev) {
    uint32_t online = 0xA5A5A5A5u;
    return api().GetConfigParam(dev, 35, &online, sizeof online, nullptr) == 0 ? online : ~0u;
}

int SdkLogins() { return TRSIM_CallCount("TR_Login") + TRSIM_CallCount("TR_LoginEx"); }

void OnEvent(VexioDevice, uint32_t, int32_t, void*, void*, void*) {}

class FaultSuite : public ::testing::Test {
protected:
    void SetUp() override {
        m_descriptors = OpenDescriptors();
        setenv("TRSIM_KEEPALIVE_MS", "250", 1);
        ASSERT_TRUE(devsim.Start()) << devsim.Output();
        ASSERT_EQ(TRSIM_Connect(devsim.Control().c_str()), 0);
        Log();
        ASSERT_EQ(api().Init(nullptr), 0u);
        Log().Clear();
        const int loginsBefore = SdkLogins();
        for (int n = 1; n <= kDevices; ++n) {
            VexioDevice dev = api().CreateInstance();
            const VexioDevLoginPara login = LoginRecord(n);
            ASSERT_EQ(api().OpenDevice(dev, &login), 0u) << DeviceAddress(n);
            ASSERT_EQ(api().SetEventCallBack(dev, &OnEvent, nullptr), 0u);
            ASSERT_EQ(ConnStatus(dev), 1u);
            m_objects.push_back(dev);
        }
        // A live stream on device 1 and a playback of the last hour but one on device 2.
        m_live = api().CreateInstance();
        ASSERT_EQ(api().StartStream(m_live, &m_liveRequest.record, &StreamRecorder::Callback, &m_liveData), 0u);
        m_playback = api().CreateInstance();
        const std::time_t now = std::time(nullptr);
        m_from = LocalVexioTime(now - 7200);
        m_to = LocalVexioTime(now - 3600);
        m_playRequest = VexioPlayBackRequest{&m_playStream.record, &m_from, &m_to};
        ASSERT_EQ(api().StartPlayBack(m_playback, &m_playRequest, &StreamRecorder::Callback, &m_playData), 0u);
        ASSERT_TRUE(m_liveData.WaitFor(VEXIO_DATA_STREAM, 5));
        ASSERT_TRUE(m_playData.WaitFor(VEXIO_DATA_STREAM, 5));
        // Streams share their device's login where the settings say so.
        m_logins = SdkLogins() - loginsBefore;
    }

    void TearDown() override {
        for (VexioDevice dev : m_objects) {
            api().CloseDevice(dev);
            api().DestroyInstance(dev);
        }
        if (m_live != nullptr) api().DestroyInstance(m_live);
        if (m_playback != nullptr) api().DestroyInstance(m_playback);
        api().Fini();
        TRSIM_Connect(nullptr);
        unsetenv("TRSIM_KEEPALIVE_MS");
        devsim.Kill(SIGTERM);
        devsim.Reap();
        // Every socket, pipe and file of the run is closed again.
        EXPECT_LE(OpenDescriptors(), m_descriptors);
    }

    // Every login reported by the SDK and torn down by the disconnect pool;
    // read command 35 says offline; streams stop without a late packet.
    void ExpectTornDown() {
        EXPECT_TRUE(Log().WaitFor(" Start Disconnect", m_logins))
            << Log().Count(" Start Disconnect") << " of " << m_logins << " logins torn down";
        for (VexioDevice dev : m_objects) EXPECT_NE(ConnStatus(dev), 1u);
        StopMedia();
    }

    void StopMedia() {
        const auto start = Clock::now();
        EXPECT_EQ(api().StopStream(m_live), 0u);
        m_liveData.Stopped();
        EXPECT_EQ(api().StopPlayBack(m_playback), 0u);
        m_playData.Stopped();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(m_liveData.Late());
        EXPECT_FALSE(m_playData.Late());
    }

    // The devices back: every object logs in again, a stream runs again.
    void ExpectLoginsAgain() {
        for (size_t i = 0; i < m_objects.size(); ++i) {
            const VexioDevLoginPara login = LoginRecord(static_cast<int>(i) + 1);
            uint32_t result = ~0u;
            // The first attempt may still find the device coming up.
            EXPECT_TRUE(WaitFor(
                [&] {
                    api().CloseDevice(m_objects[i]);
                    result = api().OpenDevice(m_objects[i], &login);
                    return result == 0;
                },
                10000))
                << DeviceAddress(static_cast<int>(i) + 1) << " 0x" << std::hex << result;
            EXPECT_EQ(ConnStatus(m_objects[i]), 1u);
        }
        StreamRecorder again;
        Stream request(1);
        EXPECT_EQ(api().StartStream(m_live, &request.record, &StreamRecorder::Callback, &again), 0u);
        EXPECT_TRUE(again.WaitFor(VEXIO_DATA_STREAM, 3));
        EXPECT_EQ(api().StopStream(m_live), 0u);
        again.Stopped();
    }

    devsim_test::Devsim devsim{FaultFleet()};
    std::vector<VexioDevice> m_objects;
    int m_logins = 0;
    VexioDevice m_live = nullptr;
    VexioDevice m_playback = nullptr;
    Stream m_liveRequest{1};
    Stream m_playStream{2};
    VexioTime m_from{};
    VexioTime m_to{};
    VexioPlayBackRequest m_playRequest{};
    StreamRecorder m_liveData;
    StreamRecorder m_playData;

private:
    int m_descriptors = 0;
};

TEST_F(FaultSuite, DevsimKilledAndRestarted) {
    Watchdog watchdog("devsim killed and restarted");
    devsim.Kill(SIGKILL);
    devsim.Reap();
    ExpectTornDown();
    ASSERT_TRUE(devsim.Restart()) << devsim.Output();
    ExpectLoginsAgain();
}

TEST_F(FaultSuite, DevsimStoppedLongerThanTheKeepAliveAndContinued) {
    Watchdog watchdog("devsim stopped and continued");
    devsim.Kill(SIGSTOP);
    ExpectTornDown();
    devsim.Kill(SIGCONT);
    ExpectLoginsAgain();
}

TEST_F(FaultSuite, LinksClosedByDevsimDuringRequestsStreamsAndPlayback) {
    Watchdog watchdog("links closed by devsim");
    // Requests running on device 3 while its link goes.
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread requests([&] {
        while (!stop.load()) {
            VexioDevBaseParam base;
            if (api().GetConfigParam(m_objects[2], 1, &base, sizeof base, nullptr) == 0) ++answered;
        }
    });
    ASSERT_TRUE(WaitFor([&] { return answered.load() > 10; }, 5000));
    for (int n = 1; n <= kDevices; ++n) TRSIM_Disconnect(DeviceAddress(n).c_str(), kPort);
    ExpectTornDown();
    stop.store(true);
    requests.join();
    ExpectLoginsAgain();
}

// Devices of the suite's own at a fourth address: one that accepts and never
// answers, one that answers with bytes that are no frames.
TEST_F(FaultSuite, DevicesThatNeverAnswerOrAnswerGarbage) {
    Watchdog watchdog("silent and garbage devices");
    for (bool garbage : {false, true}) {
        SCOPED_TRACE(garbage ? "garbage" : "silent");
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, DeviceAddress(9).c_str(), &local.sin_addr);
        local.sin_port = htons(kPort);
        const int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        ASSERT_EQ(listen(listener, 8), 0);
        std::thread device([&] {
            const int fd = accept(listener, nullptr, nullptr);
            devsim_test::RawPeer peer;
            peer.Adopt(fd);
            if (garbage) peer.SendBytes({'R', 'T', 'S', 'P', '/', '1', '.', '0', ' ', '2', '0', '0'});
            peer.Closed(15000);
        });
        VexioDevice dev = api().CreateInstance();
        const VexioDevLoginPara login = LoginRecord(9);
        const auto start = Clock::now();
        EXPECT_NE(api().OpenDevice(dev, &login), 0u);
        // Within the SDK's own wait for a login, never longer.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
        api().CloseDevice(dev);
        api().DestroyInstance(dev);
        device.join();
        close(listener);
    }
    // The fleet's devices did not notice.
    for (VexioDevice dev : m_objects) EXPECT_EQ(ConnStatus(dev), 1u);
    StopMedia();
}

// Faults of the network itself need a network namespace of the suite's own
// (`bash scripts/run.sh faults` makes one where it can) and nftables in it,
// so that packets can be dropped without touching the machine's network.
bool InOwnNetworkNamespace() {
    const char* flag = std::getenv("VEXIO_FAULT_NETNS");
    return flag != nullptr && std::string(flag) == "1";
}

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Drops packets to and from one device address in the namespace's output
// path (on loopback every packet passes it once): all of them, or the given
// share of them at random. The table goes with the object.
class PacketFilter {
public:
    static std::string Unavailable() {
        if (!InOwnNetworkNamespace()) return "needs a network namespace of its own (bash scripts/run.sh faults)";
        if (Shell("command -v nft") != 0) return "needs nftables (nft), which is not installed here";
        return "";
    }
    PacketFilter(const std::string& address, int percent) {
        const std::string match = percent >= 100 ? "" : " numgen random mod 100 < " + std::to_string(percent);
        m_ok = Shell("nft add table inet vexio_fault && "
                     "nft add chain inet vexio_fault out '{ type filter hook output priority 0 ; }' && "
                     "nft 'add rule inet vexio_fault out ip daddr " + address + match + " counter drop' && "
                     "nft 'add rule inet vexio_fault out ip saddr " + address + match + " counter drop'") == 0;
    }
    ~PacketFilter() { Lift(); }
    bool Ok() const { return m_ok; }
    // Packets dropped so far, from the rules' counters.
    long Dropped() const {
        long total = 0;
        if (FILE* out = popen("nft list table inet vexio_fault 2>/dev/null", "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, out) != nullptr) {
                if (const char* at = std::strstr(line, "counter packets ")) total += std::atol(at + 16);
            }
            pclose(out);
        }
        return total;
    }
    void Lift() {
        if (m_ok) {
            EXPECT_EQ(Shell("nft delete table inet vexio_fault"), 0);
        }
        m_ok = false;
    }

private:
    bool m_ok = false;
};

TEST_F(FaultSuite, PartitionOfOneDevice) {
    const std::string unavailable = PacketFilter::Unavailable();
    if (!unavailable.empty()) {
        StopMedia();
        GTEST_SKIP() << "the partition " << unavailable;
    }
    Watchdog watchdog("partition of one device");
    // Nothing gets to or from the device any more.
    PacketFilter partition(DeviceAddress(3), 100);
    ASSERT_TRUE(partition.Ok());
    EXPECT_TRUE(Log().WaitFor(" Start Disconnect", 1));
    EXPECT_TRUE(WaitFor([&] { return ConnStatus(m_objects[2]) != 1u; }, 10000));
    // The other devices did not notice.
    EXPECT_EQ(ConnStatus(m_objects[0]), 1u);
    EXPECT_EQ(ConnStatus(m_objects[1]), 1u);
    partition.Lift();
    const VexioDevLoginPara login = LoginRecord(3);
    EXPECT_TRUE(WaitFor(
        [&] {
            api().CloseDevice(m_objects[2]);
            return api().OpenDevice(m_objects[2], &login) == 0;
        },
        10000));
    EXPECT_EQ(ConnStatus(m_objects[2]), 1u);
    StopMedia();
}

TEST_F(FaultSuite, PacketLoss) {
    const std::string unavailable = PacketFilter::Unavailable();
    if (!unavailable.empty()) {
        StopMedia();
        GTEST_SKIP() << "packet loss " << unavailable;
    }
    Watchdog watchdog("packet loss");
    // One packet in twenty to or from device 1 (the live stream's) is lost:
    // TCP sends it again, so requests are answered and the stream goes on
    // in order; a login may at worst be dropped by a keep-alive that waited
    // too long, never anything worse.
    const size_t before = m_liveData.OfType(VEXIO_DATA_STREAM).size();
    PacketFilter loss(DeviceAddress(1), 5);
    ASSERT_TRUE(loss.Ok());
    int answered = 0;
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
        VexioDevBaseParam base;
        if (api().GetConfigParam(m_objects[0], 1, &base, sizeof base, nullptr) == 0) ++answered;
    }
    EXPECT_GT(loss.Dropped(), 0);
    loss.Lift();
    EXPECT_GT(answered, 0);
    EXPECT_GT(m_liveData.OfType(VEXIO_DATA_STREAM).size(), before);
    StopMedia();
    ExpectLoginsAgain();
}

}  // namespace

// ---- the SDK's automatic reconnect, without the plugin ----

struct LinkReports {
    std::mutex mutex;
    std::vector<TR_HANDLE> dropped;
    std::vector<std::pair<TR_HANDLE, std::string>> reconnected;  // handle, "address:port"

    static void TR_CALL Dropped(TR_HANDLE login, const char*, int, void* user) {
        auto* self = static_cast<LinkReports*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->dropped.push_back(login);
    }
    static void TR_CALL Reconnected(TR_HANDLE login, const char* address, int port, void* user) {
        auto* self = static_cast<LinkReports*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->reconnected.emplace_back(login, std::string(address) + ":" + std::to_string(port));
    }
    size_t Dropped() {
        std::lock_guard<std::mutex> lock(mutex);
        return dropped.size();
    }
    std::vector<std::pair<TR_HANDLE, std::string>> Reconnected() {
        std::lock_guard<std::mutex> lock(mutex);
        return reconnected;
    }
};

struct DeviceFault {
    const char* name;
    int signal;    // what ends the devices for a while
    bool restart;  // started again (else continued with SIGCONT)
};

class AutoReconnect : public ::testing::TestWithParam<DeviceFault> {};

// A login whose link is lost is reported through the disconnect callback,
// logged in again by the SDK once its device answers, reported through the
// reconnect callback under the same handle and usable again; a handle logged
// out while its device was away is never logged in again.
TEST_P(AutoReconnect, ALostLoginComesBackUnderItsHandle) {
    const DeviceFault fault = GetParam();
    Watchdog watchdog(std::string("reconnect after ") + fault.name);
    setenv("TRSIM_KEEPALIVE_MS", "250", 1);
    devsim_test::Devsim devsim{FaultFleet()};
    ASSERT_TRUE(devsim.Start()) << devsim.Output();
    ASSERT_EQ(TRSIM_Connect(devsim.Control().c_str()), 0);
    LinkReports reports;
    ASSERT_TRUE(TR_Init(&LinkReports::Dropped, &reports));
    TR_SetAutoReconnect(&LinkReports::Reconnected, &reports);
    const TR_HANDLE kept = TR_Login(DeviceAddress(1).c_str(), kPort, kUser, kPassword, nullptr, nullptr);
    const TR_HANDLE given_up = TR_Login(DeviceAddress(2).c_str(), kPort, kUser, kPassword, nullptr, nullptr);
    ASSERT_GT(kept, 0);
    ASSERT_GT(given_up, 0);

    devsim.Kill(fault.signal);
    if (fault.restart) devsim.Reap();
    ASSERT_TRUE(WaitFor([&] { return reports.Dropped() == 2; }, 10000)) << reports.Dropped() << " drops";
    EXPECT_FALSE(TR_StartListenEx(kept)) << "a lost login is no login while its device is away";
    EXPECT_TRUE(TR_Logout(given_up));
    if (fault.restart) {
        ASSERT_TRUE(devsim.Restart()) << devsim.Output();
    } else {
        devsim.Kill(SIGCONT);
    }

    ASSERT_TRUE(WaitFor([&] { return !reports.Reconnected().empty(); }, 15000));
    EXPECT_TRUE(TR_StartListenEx(kept));
    EXPECT_TRUE(TR_StopListen(kept));
    // A few more rounds of the reconnect thread: nothing more comes back.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(TRSIM_WaitIdle(2000), 0);
    const auto back = reports.Reconnected();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].first, kept);
    EXPECT_EQ(back[0].second, DeviceAddress(1) + ":" + std::to_string(kPort));
    EXPECT_TRUE(TR_Logout(kept));
    EXPECT_FALSE(TR_Logout(given_up));

    TR_Cleanup();
    TRSIM_Connect(nullptr);
    unsetenv("TRSIM_KEEPALIVE_MS");
    devsim.Kill(SIGTERM);
    devsim.Reap();
}

INSTANTIATE_TEST_SUITE_P(Faults, AutoReconnect,
                         ::testing::Values(DeviceFault{"kill", SIGKILL, true}, DeviceFault{"stop", SIGSTOP, false}),
                         [](const ::testing::TestParamInfo<DeviceFault>& param) { return std::string(param.param.name); });

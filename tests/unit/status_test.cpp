// The work-status request, version texts, disk-state mappings and error
// document; the DevInfo texts of search entries; and the search worker's
// passes, run one at a time on the test clock.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "status/dev_search.h"
#include "status/work_status.h"
#include "test_clock.h"
#include "trnetsdk.h"
#include "trsim.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

using vexio::status::ParseWorkStatusType;

// Tables of inputs with their expected answers pin down the plain text functions, while the search
// worker needs a real thread and so a way to step it. The fixture hooks the test clock's sleep to
// PassGate, so the worker blocks in its pause before a search until a test lets it through. Found
// gathers the texts that the worker's callback delivers, under its own mutex. Start closes the
// gate, starts a search and waits for the first pause; RunPass then moves the worker one pass on.
// Stop opens the gate before it ends the search, because a worker held in its pause could not
// finish.
TEST(WorkStatusRequest, ReadsParamsWorkStatusType) {
    // Params must be the root and WorkStatusType its direct child. The number is read from the
    // front, so "1x" gives 1 but "x1" gives -1. 4294967297 is 2^32 + 1 and must give -1, not wrap
    // round to 1.
    const struct {
        const char* text;
        int32_t type;
    } cases[] = {
        {"<Params><WorkStatusType>1</WorkStatusType></Params>", 1},
        {"<?xml version=\"1.0\"?>\n<Params>\n  <WorkStatusType> 2 </WorkStatusType>\n</Params>", 2},
        {"<Params><WorkStatusType>-7</WorkStatusType></Params>", -7},
        {"", -1},
        {"not XML at all <", -1},
        {"<Params></Params>", -1},
        {"<Params><WorkStatusType></WorkStatusType></Params>", -1},
        {"<Params><WorkStatusType>1x</WorkStatusType></Params>", 1},
        {"<Params><WorkStatusType>x1</WorkStatusType></Params>", -1},
        {"<Params><WorkStatusType>4294967297</WorkStatusType></Params>", -1},
        {"<Other><WorkStatusType>1</WorkStatusType></Other>", -1},
        {"<Root><Params><WorkStatusType>1</WorkStatusType></Params></Root>", -1},
        {"<Params><Inner><WorkStatusType>1</WorkStatusType></Inner></Params>", -1},
    };
    // The length counts the closing NUL, so the empty text goes in as a buffer of one byte.
    for (const auto& c : cases) EXPECT_EQ(ParseWorkStatusType(c.text, std::strlen(c.text) + 1), c.type) << c.text;
    EXPECT_EQ(ParseWorkStatusType(nullptr, 10), -1);
    // The request is read only within the host's buffer, NUL or not.
    const char unterminated[] = "<Params><WorkStatusType>1</WorkStatusType></Params>";
    EXPECT_EQ(ParseWorkStatusType(unterminated, sizeof(unterminated) - 1), 1);
    // Thirty bytes end at "</Wor": the digit is inside the buffer but its closing tag is not, so
    // the request counts as unreadable although the full text lies right behind.
    EXPECT_EQ(ParseWorkStatusType(unterminated, 30), -1);
}

TEST(WorkStatusText, VersionsAndDiskStates) {
    // The first number holds major and minor in its upper and lower 16 bits. The second holds the
    // year in the upper 16 bits, then a byte each for month and day; day 5 is padded to "05".
    EXPECT_EQ(vexio::status::VersionText(3u << 16 | 2u, 2023u << 16 | 10u << 8 | 5u), "V3.2 build 20231005");
    EXPECT_EQ(vexio::status::VersionText(0, 0), "V0.0 build 000000");
    // All bits set gives the longest text these two numbers can make, 30 characters, well within
    // the 63 allowed below.
    const std::string widest = vexio::status::VersionText(0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(widest, "V65535.65535 build 65535255255");
    EXPECT_LE(widest.size(), 63u);

    const struct {
        uint8_t state;
        int full;
        int brief;
    } disks[] = {{0x12, 0, 2}, {0x01, 1, 0}, {0x00, 1, 1}, {0x02, 0, 2}, {0xF1, 1, 0}, {0x0F, 1, 2}};
    // 0x12 answers like 0x02 and 0xF1 like 0x01, so the upper four bits do not count. The two
    // reports number the same state differently: state 1 is 1 in the full report and 0 in the
    // short one.
    for (const auto& d : disks) {
        EXPECT_EQ(vexio::status::FullReportDiskStatus(d.state), d.full) << int{d.state};
        EXPECT_EQ(vexio::status::ShortReportDiskStatus(d.state), d.brief) << int{d.state};
    }

    tinyxml2::XMLDocument error;
    ASSERT_EQ(error.Parse(vexio::status::BufferErrorText(5000).c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* root = error.RootElement();
    // A fatal check, because the lines below go through this pointer.
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "ErrorStatus");
    EXPECT_STREQ(root->Attribute("version"), "1.0");
    EXPECT_STREQ(root->FirstChildElement("ErrorMsg")->GetText(), "buffer nOutBufferSize is small than retlen");
    EXPECT_STREQ(root->FirstChildElement("NeedBuffSize")->GetText(), "5000");
}

// What XML 1.0 cannot hold becomes '?'; everything else stays.
TEST(WorkStatusText, XmlSafeTexts) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain <&> \"'", "plain <&> \"'"},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {"bell\x07" "ff\x0c", "bell?ff?"},
        {"Entr\xc3\xa9" "e \xe2\x82\xac \xf0\x9f\x98\x80", "Entr\xc3\xa9" "e \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"Entr\xe9" "e", "Entr?e"},                       // a code-page byte, not UTF-8
        {"cut \xc3", "cut ?"},                            // a character cut at the field's end
        {"over\xc0\xaf", "over??"},                      // overlong form
        {"sur\xed\xa0\x80", "sur???"},                  // surrogate
        {"nonchar\xef\xbf\xbe", "nonchar???"},          // U+FFFE
        {"big\xf4\x90\x80\x80", "big????"},            // beyond U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(vexio::status::XmlSafeText(c.in), c.out) << c.in;
}

// Copies at most N bytes and zeroes the rest. A text of N or more characters fills the field with
// no closing NUL, which the tests use to check that readers stop at the field's width.
template <size_t N>
void Fill(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

TR_DEVICE_NET_INFO Entry(const std::string& ip, uint32_t port, const std::string& mask, const std::string& gateway,
                         const std::string& mac, const std::string& type) {
    TR_DEVICE_NET_INFO e;
    // Clears the whole struct, so that fields not set below, and any padding, hold zeros when an
    // entry is compared as text or copied as raw bytes.
    std::memset(&e, 0, sizeof(e));
    Fill(e.szIP, ip);
    e.nPort = port;
    Fill(e.szSubmask, mask);
    Fill(e.szGateway, gateway);
    Fill(e.szMac, mac);
    Fill(e.szDeviceType, type);
    return e;
}

TEST(DevInfoText, HoldsTheFixedElementsInOrder) {
    const TR_DEVICE_NET_INFO e =
        Entry("192.168.1.64", 39000, "255.255.255.0", "192.168.1.1", "02:54:52:00:00:01", "NVR-8");
    // Six elements take their value from the entry; the others are fixed as empty or 0. The device
    // type text goes into Series, while DeviceType stays 0.
    EXPECT_EQ(vexio::search::DevInfoText(e),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><DevInfo><Series>NVR-8</Series><SerialNO></SerialNO>"
              "<MAC>02:54:52:00:00:01</MAC><IPv4Address>192.168.1.64</IPv4Address>"
              "<IPv4SubNetMask>255.255.255.0</IPv4SubNetMask><DeviceType>0</DeviceType><Port>39000</Port>"
              "<NumberOfEncoders>0</NumberOfEncoders><NumberOfHardDisk>0</NumberOfHardDisk>"
              "<DeviceSoftwareVersion></DeviceSoftwareVersion><DSPVersion></DSPVersion><BootTime></BootTime>"
              "<Result>0</Result><DevDesc></DevDesc><OEMinfo></OEMinfo><IPv4Gateway>192.168.1.1</IPv4Gateway>"
              "<IPv6Address></IPv6Address><IPv6Gateway></IPv6Gateway><IPv6MaskLen>0</IPv6MaskLen>"
              "<Support>0</Support><DhcpEnabled>0</DhcpEnabled><DeviceAbility>0</DeviceAbility><Res></Res>"
              "</DevInfo>");
}

// Announced texts arrive as element text, whatever they hold, cut at their
// fields' widths.
TEST(DevInfoText, AnnouncedTextsStayElementText) {
    // Written out unescaped, this text would close Series early and start a Res element of its
    // own.
    const std::string hostileType = "</Series><Res>&amp;\"'<x/>";
    const std::string fullMac(40, 'M');
    // The address is exactly as wide as its field, and the MAC is 44 characters for a field of 40,
    // so neither field ends in a NUL.
    const TR_DEVICE_NET_INFO e = Entry("1.2.3.4<&>\"'5678" /* 16, no NUL */, 7, "a&b", "<g>", fullMac + "tail",
                                       hostileType);
    tinyxml2::XMLDocument doc;
    const std::string text = vexio::search::DevInfoText(e);
    ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
    const tinyxml2::XMLElement* info = doc.FirstChildElement("DevInfo");
    ASSERT_NE(info, nullptr);
    int children = 0;
    for (const tinyxml2::XMLElement* c = info->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        ++children;
    }
    // The same 23 elements as in the fixed text above; markup leaking out of an announced text
    // would change this count or break the parse.
    EXPECT_EQ(children, 23);
    // GetText gives null for an element without text, and a std::string must not be built from
    // null.
    auto textOf = [&](const char* name) {
        const char* t = info->FirstChildElement(name)->GetText();
        return std::string(t != nullptr ? t : "");
    };
    EXPECT_EQ(textOf("Series"), hostileType);
    EXPECT_EQ(textOf("IPv4Address"), "1.2.3.4<&>\"'5678");
    EXPECT_EQ(textOf("IPv4SubNetMask"), "a&b");
    EXPECT_EQ(textOf("IPv4Gateway"), "<g>");
    EXPECT_EQ(textOf("MAC"), fullMac);
    // FirstChildElement finds the first Res, so one leaking from the type text in Series would be
    // found here before the real, empty one.
    EXPECT_EQ(textOf("Res"), "");
}

TEST(DevInfoText, EntriesOfOneAnswer) {
    std::vector<uint8_t> buffer(3 * TR_SEARCH_ENTRY_SIZE);
    for (int i = 0; i < 3; ++i) {
        const TR_DEVICE_NET_INFO e = Entry("10.0.0." + std::to_string(i), 39000, "", "", "", "T");
        // Entries lie TR_SEARCH_ENTRY_SIZE bytes apart. The struct must not be larger than that,
        // or the last copy would run past the buffer.
        std::memcpy(buffer.data() + i * TR_SEARCH_ENTRY_SIZE, &e, sizeof(e));
    }
    // The returned value counts bytes, and an entry takes 156. So 155 holds no whole entry, 157
    // holds one with a byte left over, and a negative value holds none. The smaller of the
    // returned value and the buffer size sets the limit.
    const struct {
        int returned;
        size_t size;
        size_t texts;
    } cases[] = {
        {0, buffer.size(), 0},
        {-156, buffer.size(), 0},
        {155, buffer.size(), 0},
        {157, buffer.size(), 1},
        {3 * TR_SEARCH_ENTRY_SIZE, buffer.size(), 3},
        {100000, buffer.size(), 3},                        // never past the buffer
        {3 * TR_SEARCH_ENTRY_SIZE, 2 * TR_SEARCH_ENTRY_SIZE, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vexio::search::DevInfoTexts(buffer.data(), c.size, c.returned).size(), c.texts) << c.returned;
    }
    const std::vector<std::string> texts = vexio::search::DevInfoTexts(buffer.data(), buffer.size(), 468);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[2].find("<IPv4Address>10.0.0.2</IPv4Address>"), std::string::npos);
}

// Holds the search worker at each pass's sleep until the test lets it run.
class PassGate {
public:
    // Called on the worker's thread from the clock's sleep. It counts the arrival first, which
    // wakes WaitArrivals, and then blocks. A permit is used up only when nothing else lets the
    // thread through, so one permit stands for one pass.
    void Arrive() {
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        m_last = self;
        ++m_arrivals;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_open || m_permits > 0 || self == m_free; });
        if (!m_open && self != m_free) --m_permits;
    }
    // The worker now at the gate passes freely from now on (a search that is
    // being replaced); counting starts again for the next one.
    void FreeCurrent() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread that arrived last is taken to be the current worker, so it must have reached
        // the gate before this call.
        m_free = m_last;
        m_permits = 0;
        m_arrivals = 0;
        m_cv.notify_all();
    }
    // Wait until the worker stands at the gate for the n-th time.
    bool WaitArrivals(int n) {
        // Counts arrivals since the last reset, including those made before the call. After ten
        // seconds it gives false, so a stuck worker fails the test instead of hanging it.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_arrivals >= n; });
    }
    // One pass: let the worker through and wait until it is back.
    bool RunPass() {
        int target = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The target is fixed under the same lock that grants the permit, before the worker
            // can move. With the worker at its first stop the count is 1, so the target is 2. The
            // worker must already be at the gate, or its first arrival would be taken for a
            // finished pass.
            target = m_arrivals + 1;
            ++m_permits;
        }
        m_cv.notify_all();
        return WaitArrivals(target);
    }
    // Opening lets every thread through until the gate is closed again. Either way leftover
    // permits and the count are dropped, so a following WaitArrivals(1) waits for a new arrival.
    void Open(bool open) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = open;
        m_permits = 0;
        m_arrivals = 0;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_arrivals = 0;
    int m_permits = 0;
    bool m_open = false;
    std::thread::id m_last;
    // Starts as the id of no thread, so it matches no worker until FreeCurrent sets it.
    std::thread::id m_free;
};

struct Found {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> texts;
    // Read without the mutex, so it must be set before a search starts.
    std::function<void()> inside;  // runs inside the callback
    static void Callback(const char* xml, void* user) {
        auto* self = static_cast<Found*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->texts.push_back(xml);
        }
        // Runs with the mutex released, so the hook may call into the search or read the texts.
        if (self->inside) self->inside();
        self->cv.notify_all();
    }
    bool WaitCount(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return texts.size() >= n; });
    }
    // Swapping empties the list, so each call gives just the texts that came since the one before.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        out.swap(texts);
        return out;
    }
};

class SearchWorker : public ::testing::Test {
protected:
    void SetUp() override {
        // Set while no worker runs yet, since the worker's thread reads this hook without a lock.
        clock->onSleep = [this](uint32_t) { gate.Arrive(); };
        ASSERT_EQ(TRSIM_Reset(), 0);
        ASSERT_EQ(TRSIM_AddDevices(R"({"devices": [
            {"address": "127.0.0.41", "port": 39030, "series": "A"},
            {"address": "127.0.0.42", "port": 39030, "series": "B"}]})"),
                  0);
        ASSERT_EQ(TR_Init(nullptr, nullptr), 1);
    }
    void TearDown() override {
        // The worker has to end first, as it calls the SDK and uses the gate and the found texts.
        // This also runs after a test that already stopped its search; a stop with nothing running
        // gives 0.
        Stop();
        TR_Cleanup();
        TRSIM_Reset();
    }
    uint32_t Start() {
        // Closing the gate before the start catches the worker in its very first pause, so Start
        // returns before any search was made.
        gate.Open(false);
        const uint32_t rc = vexio::search::StartSearchDev("", &Found::Callback, &found);
        EXPECT_TRUE(gate.WaitArrivals(1));
        return rc;
    }
    uint32_t Stop() {
        gate.Open(true);
        return vexio::search::StopSearchDev();
    }
    static bool Names(const std::vector<std::string>& texts, const std::string& part) {
        for (const std::string& t : texts) {
            if (t.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Declared first and so destroyed last, after the gate its sleep hook uses.
    vexio_test::ScopedTestClock clock{1000};
    PassGate gate;
    Found found;
};

TEST_F(SearchWorker, ReportsEachDeviceOncePerSearchAndAgainWhenItsTextChanges) {
    EXPECT_EQ(Stop(), 0u);  // nothing running
    ASSERT_EQ(Start(), 0u);
    for (int pass = 0; pass < 3; ++pass) ASSERT_TRUE(gate.RunPass());
    EXPECT_EQ(TRSIM_CallCount("TR_SearchDevices"), 3);
    // Three passes but four pauses: the worker already stands in the one before the fourth pass,
    // and the clock counts a sleep before it calls the hook.
    EXPECT_EQ(clock->sleptMs.load(), 4000u);  // one second before every pass
    std::vector<std::string> texts = found.Take();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(Names(texts, "<IPv4Address>127.0.0.41<") && Names(texts, "<IPv4Address>127.0.0.42<"));

    ASSERT_EQ(TRSIM_MoveDevice("127.0.0.41", 39030, "127.0.0.43"), 0);
    ASSERT_TRUE(gate.RunPass());
    ASSERT_TRUE(gate.RunPass());
    texts = found.Take();
    // Two passes after the move give one text: the new address is reported once, and the device
    // that did not move is not repeated.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Names(texts, "<IPv4Address>127.0.0.43<"));

    // A new start ends the old search; the new one reports everything again.
    gate.FreeCurrent();
    // This start has to end the old search, whose worker is held at the gate, so that worker was
    // freed first. The gate stays closed for the new one.
    ASSERT_EQ(vexio::search::StartSearchDev(nullptr, &Found::Callback, &found), 0u);
    ASSERT_TRUE(gate.WaitArrivals(1));
    ASSERT_TRUE(gate.RunPass());
    texts = found.Take();
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(Stop(), 0u);
    // Opening the gate may let further passes run before the stop takes hold, but both devices
    // were already reported, so no text is added.
    EXPECT_TRUE(found.Take().empty());
}

TEST_F(SearchWorker, CallbackMayStopButNotStartTheSearch) {
    // Both start values are the opposite of what is expected, so a hook that never ran would fail
    // the checks.
    uint32_t startInside = 0;
    uint32_t stopInside = 1;
    found.inside = [&] {
        startInside = vexio::search::StartSearchDev(nullptr, &Found::Callback, &found);
        stopInside = vexio::search::StopSearchDev();
    };
    ASSERT_EQ(Start(), 0u);
    gate.Open(true);
    ASSERT_TRUE(found.WaitCount(1));
    EXPECT_EQ(Stop(), 0u);  // the worker ended on its own after the callback
    EXPECT_EQ(startInside, 0xFFFFFFFFu);
    EXPECT_EQ(stopInside, 0u);
    // Two devices are there to be found, so a single text shows that the stop took effect between
    // two callbacks of the same pass.
    EXPECT_EQ(found.Take().size(), 1u);  // nothing delivered after the stop
}

// The search text reaches the SDK's search; an empty one as null (the SDK
// writes what it was given to its log).
TEST_F(SearchWorker, SearchTextReachesTheSdk) {
#if defined(_WIN32)
    const std::string file = std::string(std::getenv("TEMP") != nullptr ? std::getenv("TEMP") : ".") +
                             "\\vexio-search-log.txt";
#else
    char path[] = "/tmp/vexio-search-log-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is used for its unique name; the SDK opens the file by path.
    close(fd);
    const std::string file = path;
#endif
    TR_LOG_SET settings;
    std::memset(&settings, 0, sizeof(settings));
    settings.dwSize = sizeof(settings);
    std::snprintf(settings.szLogPath, sizeof(settings.szLogPath), "%s", file.c_str());
    ASSERT_EQ(TR_LogOpen(&settings), 1);
    // Each round closes the gate again and runs one full pass, so each text has been used in a
    // search before the stop.
    for (const char* text : {"", "10.0.0.1"}) {
        gate.Open(false);
        ASSERT_EQ(vexio::search::StartSearchDev(text, &Found::Callback, &found), 0u);
        ASSERT_TRUE(gate.WaitArrivals(1));
        ASSERT_TRUE(gate.RunPass());
        Stop();
    }
    TR_LogClose();
    std::ifstream in(file);
    std::stringstream log;
    log << in.rdbuf();
    // Windows does not delete a file that is still open.
    in.close();
    std::remove(file.c_str());
    EXPECT_NE(log.str().find("TR_SearchDevices from (any)"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("TR_SearchDevices from 10.0.0.1"), std::string::npos) << log.str();
}

// Starts from several host threads at once end each other's searches; one
// search is left, and one stop ends it.
TEST_F(SearchWorker, ConcurrentStartsLeaveOneSearch) {
    // Nobody steps the workers here, and each start must be able to end a worker that is in its
    // pause.
    gate.Open(true);
    std::vector<std::thread> hosts;
    std::atomic<int> refused{0};
    for (int t = 0; t < 4; ++t) {
        hosts.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                if (vexio::search::StartSearchDev(nullptr, &Found::Callback, &found) != 0) ++refused;
            }
        });
    }
    for (std::thread& host : hosts) host.join();
    // All 80 starts, 20 from each of four threads, must succeed, however they interleave.
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(Stop(), 0u);
}

}  // namespace

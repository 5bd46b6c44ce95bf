// The LAN device search through the host's door: every device of the fleet
// reported once per search as a well-formed DevInfo text, whatever the texts
// it announces hold.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host_support.h"
#include "host/status_support.h"
#include "trsim.h"

namespace hosttest {
namespace {

struct Found {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> texts;

    static void Callback(const char* xml, void* user) {
        auto* self = static_cast<Found*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->texts.push_back(xml != nullptr ? xml : "");
        }
        self->cv.notify_all();
    }
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return texts.size() >= count; });
        return texts;
    }
};

// Waits for the worker's passes (one a second).
bool WaitForPasses(int passes) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (TRSIM_CallCount("TR_SearchDevices") < passes) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class DeviceSearch : public StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        ASSERT_EQ(TRSIM_AddDevices(StatusFleetJson().c_str()), 0);
    }
    void TearDown() override {
        api().StopSearchDev();
        StartedLibrary::TearDown();
    }
    Found found;
};

// One search over three passes: each device once, then the moved device
// again with its new address.
TEST_F(DeviceSearch, ReportsEachDeviceOnceAndAMovedDeviceAgain) {
    const SimDevice moved{kStatusAddress, kStatusPort, "", 0, 0, 0, 0, 0};
    LoggedIn(moved);
    const size_t fleet = kDeviceCount + 2;
    ASSERT_EQ(api().StartSearchDev(nullptr, &Found::Callback, &found), 0u);
    ASSERT_EQ(found.WaitFor(fleet).size(), fleet);
    ASSERT_TRUE(WaitForPasses(2));
    std::vector<std::string> texts = found.WaitFor(fleet);
    EXPECT_EQ(texts.size(), fleet);  // none twice

    int hostile = 0;
    for (const std::string& text : texts) {
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><DevInfo><Series>", 0), 0u) << text;
        EXPECT_TRUE(XmllintAccepts(text)) << text;
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
        const tinyxml2::XMLElement* info = doc.FirstChildElement("DevInfo");
        ASSERT_NE(info, nullptr);
        if (std::string(info->FirstChildElement("IPv4Address")->GetText()) != kStatusAddress) continue;
        ++hostile;
        EXPECT_STREQ(info->FirstChildElement("Series")->GetText(), "<b>&\"x'");
        EXPECT_STREQ(info->FirstChildElement("MAC")->GetText(), "02:00:00:00:00:21");
        EXPECT_STREQ(info->FirstChildElement("Port")->GetText(), "39010");
        EXPECT_STREQ(info->FirstChildElement("IPv4Gateway")->GetText(), "127.0.0.1");
        EXPECT_STREQ(info->FirstChildElement("IPv4SubNetMask")->GetText(), "255.255.255.0");
    }
    EXPECT_EQ(hostile, 1);

    ASSERT_EQ(TRSIM_MoveDevice(kStatusAddress, kStatusPort, "127.0.0.23"), 0);
    texts = found.WaitFor(fleet + 1);
    ASSERT_EQ(texts.size(), fleet + 1);
    EXPECT_NE(texts.back().find("<IPv4Address>127.0.0.23</IPv4Address>"), std::string::npos) << texts.back();
    // The login to the old address dropped: the disconnect workers end it.
    EXPECT_TRUE(Log().WaitFor("ip " + std::string(kStatusAddress) + " port 39010 DisConnectFunc"));
    EXPECT_EQ(api().StopSearchDev(), 0u);
    EXPECT_EQ(api().StopSearchDev(), 0u);  // nothing left to stop
}

}  // namespace
}  // namespace hosttest

// The LAN device search and its process-wide state.
#include "status/dev_search.h"

#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "config/config_common.h"
#include "frame/error.h"
#include "frame/log.h"
#include "frame/platform.h"
#include "status/work_status.h"

namespace vexio {
namespace search {
namespace {

using config::FieldText;

struct DevInfoRow {
    const char* element;
    std::string (*value)(const TR_DEVICE_NET_INFO& entry);
};

std::string Empty(const TR_DEVICE_NET_INFO&) { return std::string(); }
std::string Zero(const TR_DEVICE_NET_INFO&) { return "0"; }

// The children of DevInfo, in order.
const DevInfoRow kDevInfoRows[] = {
    {"Series", [](const TR_DEVICE_NET_INFO& e) { return FieldText(e.szDeviceType, sizeof(e.szDeviceType)); }},
    {"SerialNO", &Empty},
    {"MAC", [](const TR_DEVICE_NET_INFO& e) { return FieldText(e.szMac, sizeof(e.szMac)); }},
    {"IPv4Address", [](const TR_DEVICE_NET_INFO& e) { return FieldText(e.szIP, sizeof(e.szIP)); }},
    {"IPv4SubNetMask", [](const TR_DEVICE_NET_INFO& e) { return FieldText(e.szSubmask, sizeof(e.szSubmask)); }},
    {"DeviceType", &Zero},
    {"Port", [](const TR_DEVICE_NET_INFO& e) { return std::to_string(e.nPort); }},
    {"NumberOfEncoders", &Zero},
    {"NumberOfHardDisk", &Zero},
    {"DeviceSoftwareVersion", &Empty},
    {"DSPVersion", &Empty},
    {"BootTime", &Empty},
    {"Result", &Zero},
    {"DevDesc", &Empty},
    {"OEMinfo", &Empty},
    {"IPv4Gateway", [](const TR_DEVICE_NET_INFO& e) { return FieldText(e.szGateway, sizeof(e.szGateway)); }},
    {"IPv6Address", &Empty},
    {"IPv6Gateway", &Empty},
    {"IPv6MaskLen", &Zero},
    {"Support", &Zero},
    {"DhcpEnabled", &Zero},
    {"DeviceAbility", &Zero},
    {"Res", &Empty},
};

// The process-wide search. The mutex guards the host's calls; the worker
// reads the callback, user value and text without it: they are set before
// the worker starts and cleared only after it ended.
class CDevSearch {
public:
    static CDevSearch& Instance() {
        static CDevSearch search;
        return search;
    }

    ~CDevSearch() {
        // The library goes away: no worker may outlive its code.
        m_stop.store(1);
        if (m_worker.joinable()) {
            if (m_worker.get_id() == std::this_thread::get_id()) {
                m_worker.detach();
            } else {
                m_worker.join();
            }
        }
    }

    uint32_t Start(const char* filter, VexioSearchCallback cb, void* user) {
        if (OnWorker()) {
            VX_LOGC(5, KOR_FAIL, "VexioPlugin: a search cannot be started from inside its callback");
            return KOR_FAIL;
        }
        // One locked section stops the running search and starts the new one,
        // so that two starts at once cannot both find the search idle.
        std::lock_guard<std::mutex> lock(m_mutex);
        StopLocked();
        m_callback = cb;
        m_user = user;
        m_text = filter != nullptr ? filter : "";
        m_stop.store(0);
        try {
            m_worker = std::thread(&CDevSearch::Run, this);
        } catch (const std::system_error&) {
            m_callback = nullptr;
            m_user = nullptr;
            m_stop.store(1);
            VX_LOGC(5, KOR_FAIL, "VexioPlugin: the search worker could not be started");
            return KOR_FAIL;
        }
        VX_LOG(3, "VexioPlugin: device search started");
        return 0;
    }

    uint32_t Stop() {
        if (OnWorker()) {
            // The worker cannot wait for itself: it ends after this callback.
            m_stop.store(1);
            return 0;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        StopLocked();
        return 0;
    }

private:
    // With m_mutex held: end the worker (it never takes the mutex) and forget
    // the search.
    void StopLocked() {
        m_stop.store(1);
        if (m_worker.joinable()) m_worker.join();
        m_reported.clear();
        m_callback = nullptr;
        m_user = nullptr;
    }

    CDevSearch() = default;

    static bool& WorkerFlag() {
        static thread_local bool onWorker = false;
        return onWorker;
    }
    static bool OnWorker() { return WorkerFlag(); }

    void Run() {
        WorkerFlag() = true;
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kEntryBufferSize]());
        if (!buffer) {
            VX_LOGC(5, KOR_NO_MEMORY, "VexioPlugin: New memory Fail.");
            return;
        }
        while (m_stop.load() == 0) {
            platform::SleepMs(kPassIntervalMs);
            int returned = 0;
            if (TR_SearchDevices(reinterpret_cast<char*>(buffer.get()), static_cast<int>(kEntryBufferSize), &returned,
                                 kSearchWaitMs, m_text.empty() ? nullptr : m_text.c_str()) == 0) {
                continue;
            }
            for (const std::string& text : DevInfoTexts(buffer.get(), kEntryBufferSize, returned)) {
                // A stop asked for from inside the callback ends the deliveries at once.
                if (m_stop.load() != 0) break;
                if (!m_reported.insert(text).second) continue;
                if (m_callback != nullptr) m_callback(text.c_str(), m_user);
            }
        }
    }

    std::mutex m_mutex;
    std::atomic<uint32_t> m_stop{1};
    std::thread m_worker;
    VexioSearchCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::string m_text;
    std::set<std::string> m_reported;
};

}  // namespace

std::string DevInfoText(const TR_DEVICE_NET_INFO& entry) {
    tinyxml2::XMLPrinter printer(nullptr, true);
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"utf-8\"");
    printer.OpenElement("DevInfo", true);
    for (const DevInfoRow& row : kDevInfoRows) {
        printer.OpenElement(row.element, true);
        // Text, even an empty one, closes the opening tag: an empty element
        // is written as an opening and a closing tag.
        printer.PushText(status::XmlSafeText(row.value(entry)).c_str());
        printer.CloseElement(true);
    }
    printer.CloseElement(true);
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

std::vector<std::string> DevInfoTexts(const uint8_t* buffer, size_t size, int returned) {
    std::vector<std::string> texts;
    if (buffer == nullptr || returned <= 0) return texts;
    const size_t count = std::min({static_cast<size_t>(returned) / TR_SEARCH_ENTRY_SIZE,
                                   static_cast<size_t>(TR_MAX_SEARCH_ENTRIES), size / TR_SEARCH_ENTRY_SIZE});
    for (size_t i = 0; i < count; ++i) {
        TR_DEVICE_NET_INFO entry;
        std::memcpy(&entry, buffer + i * TR_SEARCH_ENTRY_SIZE, sizeof(entry));
        texts.push_back(DevInfoText(entry));
    }
    return texts;
}

uint32_t StartSearchDev(const char* filter, VexioSearchCallback cb, void* user) {
    try {
        return CDevSearch::Instance().Start(filter, cb, user);
    } catch (...) {
        VX_LOGC(5, KOR_FAIL, "VexioPlugin: the device search could not be started");
        return KOR_FAIL;
    }
}

uint32_t StopSearchDev() { return CDevSearch::Instance().Stop(); }

}  // namespace search
}  // namespace vexio

// status and search: a device's work-status report as indented XML, and the
// devices of the local network as they are found; plus the demo's status
// part.
#include <tinyxml2.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

constexpr const char* kShortRequest = "<Params><WorkStatusType>1</WorkStatusType></Params>";
constexpr const char* kFullRequest = "<Params><WorkStatusType>0</WorkStatusType></Params>";
constexpr uint32_t kFirstBufferSize = 8192;
constexpr uint32_t kLargestBuffer = 16u << 20;

}  // namespace

StatusAnswer AskWorkStatus(const PluginApi& api, VexioDevice dev, bool brief) {
    uint32_t size = kFirstBufferSize;
    StatusAnswer answer;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<char> buffer(size, '\0');
        const char* request = brief ? kShortRequest : kFullRequest;
        std::snprintf(buffer.data(), buffer.size(), "%s", request);
        answer.rc = api.DeviceObject_GetWorkStatus(dev, buffer.data(), size);
        answer.text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        if (answer.rc == 0) break;
        tinyxml2::XMLDocument error;
        if (error.Parse(answer.text.c_str()) != tinyxml2::XML_SUCCESS || error.RootElement() == nullptr ||
            std::strcmp(error.RootElement()->Name(), "ErrorStatus") != 0) {
            break;
        }
        int64_t needed = 0;
        const tinyxml2::XMLElement* need = error.RootElement()->FirstChildElement("NeedBuffSize");
        if (need == nullptr || need->QueryInt64Text(&needed) != tinyxml2::XML_SUCCESS || needed < 0 ||
            needed >= kLargestBuffer) {
            break;
        }
        size = static_cast<uint32_t>(needed) + 1;
    }
    return answer;
}

namespace {

// The text re-indented; the text itself when it is not XML.
std::string Indented(const std::string& text) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str()) != tinyxml2::XML_SUCCESS) return text;
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return printer.CStr();
}

// What one DevInfo text tells.
struct FoundDevice {
    std::string address;
    std::string port;
    std::string mac;
    std::string type;
};

std::string ChildText(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
    const char* text = child != nullptr ? child->GetText() : nullptr;
    return text != nullptr ? text : "";
}

bool ReadDevInfo(const std::string& xml, FoundDevice* out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* info = doc.FirstChildElement("DevInfo");
    if (info == nullptr) return false;
    *out = FoundDevice{ChildText(info, "IPv4Address"), ChildText(info, "Port"), ChildText(info, "MAC"),
                       ChildText(info, "Series")};
    return true;
}

std::string FoundLine(const FoundDevice& d) {
    char line[256];
    std::snprintf(line, sizeof(line), "  %-15s %5s  %-17s  %s", d.address.c_str(), d.port.c_str(), d.mac.c_str(),
                  d.type.c_str());
    return line;
}

// The host's search callback: the texts wait here for the main thread.
class SearchResults {
public:
    static void Callback(const char* xml, void* user) {
        auto* self = static_cast<SearchResults*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_pending.push_back(xml != nullptr ? xml : "");
        self->m_cv.notify_all();
    }
    // The texts delivered since the last call, after waiting up to `wait`.
    std::vector<std::string> Take(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, wait, [&] { return !m_pending.empty(); });
        std::vector<std::string> out;
        out.swap(m_pending);
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_pending;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int RunStatus(Probe& probe, const std::vector<std::string>& args) {
    bool brief = false;
    std::vector<std::string> positional;
    for (const std::string& arg : args) {
        if (arg == "--short") {
            brief = true;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 4) {
        std::fprintf(stderr, "vexio-probe: status takes ADDRESS PORT USER PASSWORD [--short] (see --help)\n");
        return kExitUsage;
    }
    DeviceTarget t;
    if (!ParseDeviceTarget(positional, &t)) return kExitUsage;
    if (!StartPlugin(probe)) return kExitFailed;
    int status = kExitOk;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        std::string error;
        const uint32_t rc = OpenDeviceTarget(dev, t, &error);
        if (!error.empty()) {
            std::fprintf(stderr, "vexio-probe: %s\n", error.c_str());
            return kExitUsage;
        }
        std::printf("OpenDevice %s:%u user %s -> %s\n", t.address.c_str(), static_cast<unsigned>(t.port),
                    t.user.c_str(), DescribeCode(rc).c_str());
        if (rc != 0) {
            status = kExitFailed;
        } else {
            const StatusAnswer answer = AskWorkStatus(api, dev.get(), brief);
            std::printf("GetWorkStatus (%s report) -> %s, %u bytes\n", brief ? "short" : "full",
                        DescribeCode(answer.rc).c_str(), static_cast<unsigned>(answer.text.size()));
            std::printf("%s", Indented(answer.text).c_str());
            if (answer.rc != 0) status = kExitFailed;
        }
    }
    probe.Fini();
    return status;
}

int RunSearch(Probe& probe, const std::vector<std::string>& args) {
    double seconds = 5;
    if (args.size() > 1) {
        std::fprintf(stderr, "vexio-probe: search takes at most one argument, SECONDS (see --help)\n");
        return kExitUsage;
    }
    if (!args.empty()) {
        char* end = nullptr;
        seconds = std::strtod(args[0].c_str(), &end);
        if (end == args[0].c_str() || *end != '\0' || !(seconds > 0 && seconds <= 3600)) {
            std::fprintf(stderr, "vexio-probe: SECONDS takes 0 < N <= 3600, not '%s'\n", args[0].c_str());
            return kExitUsage;
        }
    }
    if (!StartPlugin(probe)) return kExitFailed;
    const PluginApi& api = probe.api();
    SearchResults results;
    const uint32_t rc = api.DeviceObject_StartSearchDev(nullptr, &SearchResults::Callback, &results);
    std::printf("StartSearchDev -> %s\n", DescribeCode(rc).c_str());
    if (rc != 0) {
        probe.Fini();
        return kExitFailed;
    }
    std::printf("  %-15s %5s  %-17s  %s\n", "address", "port", "MAC", "type");
    ProgressLine progress;
    size_t found = 0;
    const auto begin = std::chrono::steady_clock::now();
    auto show = [&](const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            FoundDevice d;
            progress.Clear();
            std::printf("%s\n", ReadDevInfo(text, &d) ? FoundLine(d).c_str() : ("  (unreadable) " + text).c_str());
            ++found;
        }
    };
    while (Seconds(begin) < seconds) {
        show(results.Take(std::chrono::milliseconds(250)));
        char text[96];
        std::snprintf(text, sizeof(text), "searching: %u device(s) found, %.0f s", static_cast<unsigned>(found),
                      Seconds(begin));
        progress.Update(text);
    }
    const uint32_t stopped = api.DeviceObject_StopSearchDev();
    show(results.Take(std::chrono::milliseconds(0)));
    char text[96];
    std::snprintf(text, sizeof(text), "search ended: %u device(s) found in %.0f s (StopSearchDev -> %s)",
                  static_cast<unsigned>(found), Seconds(begin), Hex(stopped).c_str());
    progress.Finish(text);
    probe.Fini();
    return stopped == 0 ? kExitOk : kExitFailed;
}

bool StatusTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
                const std::function<bool(bool, const std::string&)>& check,
                const std::function<void(const std::string&)>& note) {
    std::printf("\n%s\n", "status and search");
    bool all = true;
    if (fleet.empty() || fleet.front().users.empty()) return check(false, "the fleet's first device has a user");
    const FleetDevice& device = fleet.front();
    {
        DeviceHandle dev(api);
        DeviceTarget t{device.address, device.port, device.users.front().name, device.users.front().password};
        std::string error;
        const uint32_t rc = OpenDeviceTarget(dev, t, &error);
        all = check(rc == 0, "OpenDevice " + device.address + ":" + std::to_string(device.port) + " -> " +
                                 DescribeCode(rc)) &&
              all;
        if (rc == 0) {
            const StatusAnswer answer = AskWorkStatus(api, dev.get(), true);
            tinyxml2::XMLDocument doc;
            const bool xml = doc.Parse(answer.text.c_str()) == tinyxml2::XML_SUCCESS && doc.RootElement() != nullptr;
            const tinyxml2::XMLElement* info = xml ? doc.RootElement()->FirstChildElement("DeviceStatusInfo") : nullptr;
            int cameras = 0;
            const tinyxml2::XMLElement* section =
                xml ? doc.RootElement()->FirstChildElement("CameraStatusInfo") : nullptr;
            for (auto* c = section != nullptr ? section->FirstChildElement("Camera") : nullptr; c != nullptr;
                 c = c->NextSiblingElement("Camera")) {
                ++cameras;
            }
            all = check(answer.rc == 0 && ChildText(info, "Online") == "1" &&
                            cameras == static_cast<int>(device.facts.channels),
                        "short work-status report -> " + DescribeCode(answer.rc) + ", online, " +
                            std::to_string(cameras) + " camera(s)") &&
                  all;
            const std::string indented = Indented(answer.text);
            size_t from = 0;
            while (from < indented.size()) {
                const size_t end = indented.find('\n', from);
                note(indented.substr(from, end == std::string::npos ? std::string::npos : end - from));
                if (end == std::string::npos) break;
                from = end + 1;
            }
        }
    }

    SearchResults results;
    uint32_t rc = api.DeviceObject_StartSearchDev(nullptr, &SearchResults::Callback, &results);
    all = check(rc == 0, "StartSearchDev -> " + DescribeCode(rc)) && all;
    std::map<std::string, int> seen;  // address:port -> times reported
    std::set<std::string> wanted;
    for (const FleetDevice& d : fleet) wanted.insert(d.address + ":" + std::to_string(d.port));
    const auto begin = std::chrono::steady_clock::now();
    auto complete = [&] {
        for (const std::string& w : wanted) {
            if (seen.count(w) == 0) return false;
        }
        return true;
    };
    // Until every fleet device was found, and one pass more to see none twice.
    double until = 8;
    while (rc == 0 && Seconds(begin) < until) {
        for (const std::string& text : results.Take(std::chrono::milliseconds(100))) {
            FoundDevice d;
            if (!ReadDevInfo(text, &d)) continue;
            ++seen[d.address + ":" + d.port];
            note("found " + FoundLine(d).substr(2));
        }
        if (complete() && until == 8) until = Seconds(begin) + 1.2;
    }
    rc = api.DeviceObject_StopSearchDev();
    bool once = true;
    for (const auto& s : seen) once = once && s.second == 1;
    all = check(complete() && once, "the search found all " + std::to_string(wanted.size()) +
                                        " fleet device(s), each once") &&
          all;
    all = check(rc == 0, "StopSearchDev -> " + DescribeCode(rc)) && all;
    return all;
}

}  // namespace probe

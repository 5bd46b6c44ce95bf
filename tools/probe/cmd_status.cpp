// status and search: a device's work-status report as indented XML, and the
// devices of the local network as they are found; plus the demo's status
// part.
#include <tinyxml2.h>

#include <json/json.h>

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

// Asks a device for its work-status report and gathers the devices that a network search
// announces, for two subcommands and a demo that checks both against the fleet. AskWorkStatus
// fetches the report through a device object that is already logged in, and Indented lays it out
// for reading. Search texts take another path: the plugin calls SearchResults::Callback, which
// queues them under a mutex, and the command's own thread fetches them with Take and reads them
// with ReadDevInfo. The SearchResults object has to outlive the search, so StopSearchDev runs
// before it goes out of scope.
constexpr const char* kShortRequest = "<Params><WorkStatusType>1</WorkStatusType></Params>";
constexpr const char* kFullRequest = "<Params><WorkStatusType>0</WorkStatusType></Params>";
constexpr uint32_t kFirstBufferSize = 8192;
// 16 MiB, or 16777216 bytes. A NeedBuffSize at or above this ends the attempt, so an odd answer
// cannot make the probe allocate without bound.
constexpr uint32_t kLargestBuffer = 16u << 20;

}  // namespace

// The report; a buffer that is too small is grown once to the size the
// plugin names in its error document.
StatusAnswer AskWorkStatus(const PluginApi& api, VexioDevice dev, bool brief) {
    uint32_t size = kFirstBufferSize;
    StatusAnswer answer;
    // The second pass is the one retry with a larger buffer; if that fails too, its code and text
    // are what the caller gets.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The same buffer carries the request in and the answer out, so it is built and filled
        // again for the second attempt, as the first answer has overwritten the request.
        std::vector<char> buffer(size, '\0');
        const char* request = brief ? kShortRequest : kFullRequest;
        std::snprintf(buffer.data(), buffer.size(), "%s", request);
        answer.rc = api.DeviceObject_GetWorkStatus(dev, buffer.data(), size);
        // The length is bounded by the buffer, so an answer that fills it without a NUL is still
        // read within its limits.
        answer.text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
        if (answer.rc == 0) break;
        tinyxml2::XMLDocument error;
        // A failure that does not come with an ErrorStatus document says nothing about size, so a
        // retry would gain nothing and the answer goes back as it is.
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
        // The extra byte leaves room for a NUL: a NeedBuffSize of 20000 gives a buffer of 20001.
        // The limit tested above keeps the value small enough for the cast and the addition.
        size = static_cast<uint32_t>(needed) + 1;
    }
    return answer;
}

namespace {

// The text re-indented; the text itself when it is not XML.
std::string Indented(const std::string& text) {
    tinyxml2::XMLDocument doc;
    // An empty text counts as a parse error too and comes back empty.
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

// Accepts a null parent, so a caller can pass on the result of a failed lookup. A missing parent,
// a missing child and a child without text all give an empty string. The result is a copy and
// stays valid after the document is gone.
std::string ChildText(const tinyxml2::XMLElement* parent, const char* name) {
    const tinyxml2::XMLElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
    const char* text = child != nullptr ? child->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// Succeeds when DevInfo is the top element, even if some of its children are missing; those fields
// are then empty. On false *out is left as it was.
bool ReadDevInfo(const std::string& xml, FoundDevice* out) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* info = doc.FirstChildElement("DevInfo");
    if (info == nullptr) return false;
    *out = FoundDevice{ChildText(info, "IPv4Address"), ChildText(info, "Port"), ChildText(info, "MAC"),
                       ChildText(info, "Series")};
    return true;
}

// The widths match the heading that RunSearch prints. They are minimum widths, so a longer address
// pushes the later columns right, and a line beyond 255 characters is cut. StatusTour drops the
// two leading blanks with substr(2), so a change of the indent has to be made there as well.
std::string FoundLine(const FoundDevice& d) {
    char line[256];
    std::snprintf(line, sizeof(line), "  %-15s %5s  %-17s  %s", d.address.c_str(), d.port.c_str(), d.mac.c_str(),
                  d.type.c_str());
    return line;
}

// The host's search callback: the texts wait here for the main thread.
class SearchResults {
public:
    // Static because the plugin takes a plain function pointer; the object comes back through
    // `user`. A null text is queued as an empty one, which ReadDevInfo then reports as unreadable.
    static void Callback(const char* xml, void* user) {
        auto* self = static_cast<SearchResults*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_pending.push_back(xml != nullptr ? xml : "");
        self->m_cv.notify_all();
    }
    // The texts delivered since the last call, after waiting up to `wait`.
    std::vector<std::string> Take(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before the wait as well, so a text that arrived between two
        // calls is returned at once and a spurious wake-up does not end the wait. When the time
        // runs out the result is empty.
        m_cv.wait_for(lock, wait, [&] { return !m_pending.empty(); });
        std::vector<std::string> out;
        // Swapping empties the queue while the lock is held, so no text is handed out twice or
        // lost.
        out.swap(m_pending);
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_pending;
};

// Uses the steady clock, so a change of the system time does not stretch or shorten a search.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// An XML element as JSON: its attributes and child elements as members (a
// name met twice becomes an array), an element with only text as that text.
Json::Value XmlToJson(const tinyxml2::XMLElement* element) {
    const bool leaf = element->FirstChildElement() == nullptr;
    if (leaf && element->FirstAttribute() == nullptr) {
        return Json::Value(element->GetText() != nullptr ? element->GetText() : "");
    }
    Json::Value object(Json::objectValue);
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        object[a->Name()] = a->Value();
    }
    if (leaf && element->GetText() != nullptr) object["text"] = element->GetText();
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const Json::Value value = XmlToJson(child);
        Json::Value& slot = object[child->Name()];
        if (slot.isNull()) {
            slot = value;
        } else {
            if (!slot.isArray()) {
                Json::Value list(Json::arrayValue);
                list.append(slot);
                slot = list;
            }
            slot.append(value);
        }
    }
    return object;
}

// Elements that repeat by nature are lists even with one entry.
void ListsOf(Json::Value* object, const char* section, const char* item) {
    if (!object->isMember(section) || !(*object)[section].isObject()) return;
    Json::Value& s = (*object)[section];
    if (s.isMember(item) && !s[item].isArray()) {
        Json::Value list(Json::arrayValue);
        list.append(s[item]);
        s[item] = list;
    }
}

}  // namespace

int RunStatus(Probe& probe, const Arguments& args) {
    const bool brief = args.Flag("--short");
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        const StatusAnswer answer = AskWorkStatus(api, dev, brief);
        Say("GetWorkStatus (%s report) -> %s, %u bytes", brief ? "short" : "full", DescribeCode(answer.rc).c_str(),
            static_cast<unsigned>(answer.text.size()));
        if (answer.rc != 0) return kExitFailed;
        tinyxml2::XMLDocument doc;
        if (doc.Parse(answer.text.c_str()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) {
            Say("the work-status report is not XML");
            return kExitFailed;
        }
        if (!args.json) {
            std::fputs(Indented(answer.text).c_str(), stdout);
            return kExitOk;
        }
        Json::Value report = XmlToJson(doc.RootElement());
        for (const auto& list : {std::make_pair("CameraStatusInfo", "Camera"), std::make_pair("DiskStatusInfo", "Disk"),
                                 std::make_pair("AlarmInStatusInfo", "AlarmIn"),
                                 std::make_pair("AlarmOutStatusInfo", "AlarmOut"),
                                 std::make_pair("SDCardStatusInfo", "SDCard")}) {
            ListsOf(&report, list.first, list.second);
        }
        Json::Value record = DeviceRecord(TargetOf(args));
        record[doc.RootElement()->Name()] = report;
        PrintRecord(record, true);
        return kExitOk;
    });
}

int RunSearch(Probe& probe, const Arguments& args) {
    const double seconds = args.Decimal("SECONDS");
    if (!StartPlugin(probe)) return kExitFailed;
    const PluginApi& api = probe.api();
    SearchResults results;
    const uint32_t rc = api.DeviceObject_StartSearchDev(nullptr, &SearchResults::Callback, &results);
    Say("StartSearchDev -> %s", DescribeCode(rc).c_str());
    if (rc != 0) {
        probe.Fini();
        return kExitFailed;
    }
    // Without --json the data is one XML document of the DevInfo texts as
    // the plugin delivered them, each printed as it is found.
    if (!args.json) std::printf("<SearchResults>\n");
    Json::Value devices(Json::arrayValue);
    ProgressLine progress;
    size_t found = 0;
    const auto begin = std::chrono::steady_clock::now();
    auto take = [&](const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            tinyxml2::XMLDocument doc;
            FoundDevice d;
            progress.Clear();
            if (!ReadDevInfo(text, &d) || doc.Parse(text.c_str()) != tinyxml2::XML_SUCCESS) {
                Say("an unreadable search result: %s", text.c_str());
                continue;
            }
            ++found;
            if (!args.json) {
                tinyxml2::XMLPrinter printer;
                doc.RootElement()->Accept(&printer);
                std::string xml = printer.CStr();
                std::string indented;
                for (size_t from = 0; from < xml.size();) {
                    const size_t end = xml.find('\n', from);
                    const std::string line = xml.substr(from, end == std::string::npos ? std::string::npos : end - from);
                    if (!line.empty()) indented += "    " + line + "\n";
                    if (end == std::string::npos) break;
                    from = end + 1;
                }
                std::fputs(indented.c_str(), stdout);
                std::fflush(stdout);
            } else {
                Json::Value entry(Json::objectValue);
                entry["address"] = d.address;
                entry["port"] = std::atoi(d.port.c_str());
                entry["mac"] = d.mac;
                entry["series"] = d.type;
                entry["DevInfo"] = XmlToJson(doc.RootElement());
                devices.append(entry);
            }
            Say("found %s", FoundLine(d).substr(2).c_str());
        }
    };
    while (Seconds(begin) < seconds) {
        take(results.Take(std::chrono::milliseconds(100)));
        char text[96];
        std::snprintf(text, sizeof(text), "searching: %u device(s) found, %.0f s", static_cast<unsigned>(found),
                      Seconds(begin));
        progress.Update(text);
    }
    const uint32_t stopped = api.DeviceObject_StopSearchDev();
    take(results.Take(std::chrono::milliseconds(0)));
    char text[128];
    std::snprintf(text, sizeof(text), "search ended: %u device(s) found in %.0f s (StopSearchDev -> %s)",
                  static_cast<unsigned>(found), Seconds(begin), DescribeCode(stopped).c_str());
    progress.Finish(text);
    if (args.json) {
        Json::Value record(Json::objectValue);
        record["seconds"] = seconds;
        record["devices"] = devices;
        PrintRecord(record, true);
    } else {
        std::printf("</SearchResults>\n");
    }
    probe.Fini();
    return stopped == 0 ? kExitOk : kExitFailed;
}

const Subcommand kStatusCommand{
    {"status",
     "print the device's work-status report (device facts, cameras, recording, alarm inputs and outputs, video "
     "loss, disks, SD cards) as indented XML, or with --json as JSON",
     {Form{"", true, {}, {}, {FlagArg("--short", "the short report: online flag, cameras, alarm inputs and disks")},
           "", nullptr}},
     ""},
    RunStatus};

const Subcommand kSearchCommand{
    {"search",
     "search the local network for devices for SECONDS and print each device's DevInfo text as it is found, all "
     "in one XML document (--json: one JSON document at the end); the addresses found go to standard error",
     {Form{"", false, {DecimalArg("SECONDS", 0.1, 3600, "how long to search").Optional("5")}, {}, {}, "", nullptr}},
     ""},
    RunSearch};

bool StatusTour(const PluginApi& api, const std::vector<FleetDevice>& fleet,
                const std::function<bool(bool, const std::string&)>& check,
                const std::function<void(const std::string&)>& note) {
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

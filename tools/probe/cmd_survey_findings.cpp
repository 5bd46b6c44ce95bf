// The findings of a survey: a table of rules, each with its kind, its
// severity and the check that reads a device's entry of report.json.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "cmd_survey.h"

namespace probe {
namespace survey {
namespace {

// Adds one finding: kind, text, channel (0: the device as a whole).
class Findings {
public:
    Findings(Json::Value* out, const char* kind, Severity severity) : m_out(out), m_kind(kind), m_severity(severity) {}
    void Add(const std::string& text, int channel = 0) {
        Json::Value f(Json::objectValue);
        f["severity"] = SeverityName(m_severity);
        f["kind"] = m_kind;
        f["text"] = text;
        if (channel > 0) f["channel"] = channel;
        m_out->append(f);
    }

private:
    Json::Value* m_out;
    const char* m_kind;
    Severity m_severity;
};

std::string Number(double value) { return DecimalText(value); }

// "channel 2 (Parking)"
std::string ChannelLabel(const Json::Value& channel) {
    std::string label = "channel " + std::to_string(channel["channel"].asInt());
    const std::string name = channel["name"].asString();
    return name.empty() ? label : label + " (" + name + ")";
}

std::string LoginText(const Json::Value& login) {
    std::string text = login["result"].asString();
    if (!login["meaning"].asString().empty()) text += " (" + login["meaning"].asString() + ")";
    if (login.isMember("lastError") && !login["lastError"]["text"].asString().empty()) {
        text += ", " + login["lastError"]["text"].asString();
    }
    return text;
}

using Check = void (*)(const Json::Value& device, const Thresholds& t, Findings& add);

void NoAnswer(const Json::Value& d, const Thresholds&, Findings& add) {
    if (!d["answered"].asBool() && !d["login"]["refused"].asBool()) add.Add("does not answer: " + LoginText(d["login"]));
}

void LoginRefused(const Json::Value& d, const Thresholds&, Findings& add) {
    if (d["login"]["refused"].asBool()) {
        add.Add("refuses the login of " + d["user"].asString() + ": " + LoginText(d["login"]));
    }
}

std::string MediumLabel(bool cards, const Json::Value& disk) {
    return std::string(cards ? "SD card " : "disk ") + std::to_string(disk["disk"].asInt());
}

void DiskStates(const Json::Value& d, const char* state, const char* said, Findings& add) {
    for (int cards = 0; cards < 2; ++cards) {
        for (const Json::Value& disk : d["status"][cards != 0 ? "sdCards" : "disks"]) {
            if (disk["state"].asString() == state) add.Add(MediumLabel(cards != 0, disk) + " " + said);
        }
    }
}

void DiskError(const Json::Value& d, const Thresholds&, Findings& add) {
    DiskStates(d, "error", "is in error", add);
    DiskStates(d, "not working", "does not work", add);
}

void DiskUnformatted(const Json::Value& d, const Thresholds&, Findings& add) {
    DiskStates(d, "unformatted", "is not formatted", add);
}

void DiskNearlyFull(const Json::Value& d, const Thresholds& t, Findings& add) {
    for (int cards = 0; cards < 2; ++cards) {
        for (const Json::Value& disk : d["status"][cards != 0 ? "sdCards" : "disks"]) {
            const std::string state = disk["state"].asString();
            if (state != "working" && state != "idle") continue;
            if (disk["capacityMB"].asInt64() > 0 && disk["freePercent"].asDouble() < t.diskFreePercent) {
                add.Add(MediumLabel(cards != 0, disk) + " is nearly full: " + Number(disk["freePercent"].asDouble()) +
                        " % free (" + std::to_string(disk["freeMB"].asInt64()) + " of " +
                        std::to_string(disk["capacityMB"].asInt64()) + " MB; below " + Number(t.diskFreePercent) + " %)");
            }
        }
    }
}

void VideoLoss(const Json::Value& d, const Thresholds&, Findings& add) {
    for (const Json::Value& c : d["channels"]) {
        if (c["videoLoss"].asBool()) add.Add(ChannelLabel(c) + " has lost its video", c["channel"].asInt());
    }
}

void NoSchedule(const Json::Value& d, const Thresholds&, Findings& add) {
    for (const Json::Value& c : d["channels"]) {
        const Json::Value& s = c["schedule"];
        if (s.isObject() && s["hoursPerWeek"].asDouble() <= 0) {
            add.Add(ChannelLabel(c) + " has no recording in its schedule", c["channel"].asInt());
        }
    }
}

void NotRecording(const Json::Value& d, const Thresholds&, Findings& add) {
    for (const Json::Value& c : d["channels"]) {
        if (c["schedule"].isObject() && c["schedule"]["recordsNow"].asBool() && c.isMember("recording") &&
            !c["recording"].asBool()) {
            add.Add(ChannelLabel(c) + " is not recording although its schedule says it should now",
                    c["channel"].asInt());
        }
    }
}

void ClockDrift(const Json::Value& d, const Thresholds& t, Findings& add) {
    const Json::Value& clock = d["clock"];
    const Json::Value& ntp = d["ntp"];
    if (!clock.isMember("offsetSeconds") || !ntp.isObject() || ntp["enabled"].asBool()) return;
    const double offset = clock["offsetSeconds"].asDouble();
    if (std::fabs(offset) > t.clockSeconds) {
        add.Add("the clock is " + Number(std::fabs(offset)) + " s " + (offset > 0 ? "ahead of" : "behind") +
                " the machine's (more than " + Number(t.clockSeconds) + " s) and NTP is off");
    }
}

void ShippedName(const Json::Value& d, const Thresholds&, Findings& add) {
    if (!d.isMember("name")) return;
    const std::string name = d["name"].asString();
    // The plugin names a device without a name "Dev_" + its address.
    const bool shipped = name.empty() || name == "Dev_" + d["address"].asString() ||
                         (!d["facts"]["model"].asString().empty() && name == d["facts"]["model"].asString()) ||
                         (!d["facts"]["serial"].asString().empty() && name == d["facts"]["serial"].asString());
    if (shipped) add.Add("is still named as shipped (\"" + name + "\")");
}

void SnapshotFailed(const Json::Value& d, const Thresholds&, Findings& add) {
    for (const Json::Value& c : d["channels"]) {
        const Json::Value& s = c["snapshot"];
        if (s.isObject() && !s.isMember("file")) {
            std::string why = s["result"].asString();
            if (!s["meaning"].asString().empty()) why += " (" + s["meaning"].asString() + ")";
            if (!s["text"].asString().empty()) why += ", " + s["text"].asString();
            add.Add("the snapshot of " + ChannelLabel(c) + " failed: " + why, c["channel"].asInt());
        }
    }
}

struct Rule {
    const char* kind;
    Severity severity;
    Check check;
};

const Rule kRules[] = {
    {"no-answer", Severity::Error, &NoAnswer},
    {"login-refused", Severity::Error, &LoginRefused},
    {"disk-error", Severity::Error, &DiskError},
    {"disk-unformatted", Severity::Warning, &DiskUnformatted},
    {"disk-nearly-full", Severity::Warning, &DiskNearlyFull},
    {"video-loss", Severity::Error, &VideoLoss},
    {"no-schedule", Severity::Warning, &NoSchedule},
    {"not-recording", Severity::Error, &NotRecording},
    {"clock-drift", Severity::Warning, &ClockDrift},
    {"shipped-name", Severity::Note, &ShippedName},
    {"snapshot-failed", Severity::Warning, &SnapshotFailed},
};

// Across devices: a model whose devices run different software versions.
const char* const kMixedVersions = "mixed-versions";
constexpr Severity kMixedVersionsSeverity = Severity::Warning;

void MixedVersions(Json::Value* devices) {
    std::map<std::string, std::map<std::string, int>> versions;  // model -> version -> devices
    for (const Json::Value& d : *devices) {
        const std::string model = d["facts"]["model"].asString();
        if (!d["answered"].asBool() || model.empty() || !d["versions"].isObject()) continue;
        ++versions[model][d["versions"]["software"].asString()];
    }
    for (Json::Value& d : *devices) {
        const Json::Value& read = d;
        const std::string model = read["facts"]["model"].asString();
        const auto it = versions.find(model);
        if (!read["answered"].asBool() || it == versions.end() || it->second.size() < 2) continue;
        std::string list;
        for (const auto& v : it->second) {
            if (!list.empty()) list += ", ";
            list += v.first + " on " + std::to_string(v.second) + (v.second == 1 ? " device" : " devices");
        }
        Findings add(&d["findings"], kMixedVersions, kMixedVersionsSeverity);
        add.Add("runs " + read["versions"]["software"].asString() + "; the " + model + " devices run " +
                std::to_string(it->second.size()) + " software versions: " + list);
    }
}

Severity SeverityOf(const std::string& name) {
    for (Severity s : {Severity::Note, Severity::Warning, Severity::Error}) {
        if (name == SeverityName(s)) return s;
    }
    return Severity::None;
}

}  // namespace

const char* SeverityName(Severity s) {
    switch (s) {
        case Severity::Note: return "note";
        case Severity::Warning: return "warning";
        case Severity::Error: return "error";
        default: return "none";
    }
}

void JudgeDevices(Json::Value* devices, const Thresholds& thresholds) {
    for (Json::Value& d : *devices) {
        d["findings"] = Json::Value(Json::arrayValue);
        for (const Rule& rule : kRules) {
            Findings add(&d["findings"], rule.kind, rule.severity);
            rule.check(d, thresholds, add);
        }
    }
    MixedVersions(devices);
    for (Json::Value& d : *devices) {
        Severity worst = Severity::None;
        for (const Json::Value& f : d["findings"]) worst = std::max(worst, SeverityOf(f["severity"].asString()));
        d["worst"] = SeverityName(worst);
    }
}

}  // namespace survey
}  // namespace probe

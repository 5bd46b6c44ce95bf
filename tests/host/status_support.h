// Shared pieces of the status tests through the host's door: two devices
// with a known state, a compact form of an XML document for comparing
// whole sections, and the external XML checker when it is installed.
#pragma once

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host_support.h"

namespace hosttest {

constexpr const char* kStatusAddress = "127.0.0.21";
constexpr int kStatusPort = 39010;
constexpr const char* kWideAddress = "127.0.0.22";  // 130 channels
constexpr int kWidePort = 39010;

// A device name, channel names and an announced device type with the
// characters that XML escapes.
inline std::string StatusFleetJson() {
    return std::string(R"({"devices": [
      {"address": "127.0.0.21", "port": 39010, "users": [{"name": ")") +
           kUser + R"(", "password": ")" + kPassword + R"("}],
       "serial": "ST-0021", "channels": 4, "alarmInputs": 4, "alarmOutputs": 2, "deviceType": 9,
       "name": "Hall <A&B> \"1\"", "channelNames": ["Entr\u00e9e", "<Gate & \"Yard\">", "C3", "C4"],
       "disks": [{"capacityMB": 1000, "freeMB": 400, "state": 18}, {"capacityMB": 500, "freeMB": 0, "state": 1},
                 {"state": 0}],
       "sdCards": [{"capacityMB": 64, "freeMB": 32, "state": 2}], "videoLoss": [2],
       "mac": "02:00:00:00:00:21", "series": "<b>&\"x'",
       "config": {"device": {"System": {"SoftwareVersion": 196610, "SoftwareBuildDate": 132581893}}}},
      {"address": "127.0.0.22", "port": 39010, "users": [{"name": ")" +
           kUser + R"(", "password": ")" + kPassword + R"("}], "channels": 130}
    ]})";
}

// name[attr=value]{children} for an element with child elements, else
// name[attr=value]:text.
inline std::string Compact(const tinyxml2::XMLElement* e) {
    std::string out = e->Name();
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
        out += std::string("[") + a->Name() + "=" + a->Value() + "]";
    }
    const tinyxml2::XMLElement* child = e->FirstChildElement();
    if (child == nullptr) return out + ":" + (e->GetText() != nullptr ? e->GetText() : "");
    out += "{";
    for (; child != nullptr; child = child->NextSiblingElement()) {
        out += Compact(child);
        if (child->NextSiblingElement() != nullptr) out += " ";
    }
    return out + "}";
}

// The compact form of one root-level section of a document text, or of the
// whole document for a null name; "" when missing or not XML.
inline std::string Section(const std::string& text, const char* name = nullptr) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.c_str()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr) return "";
    if (name == nullptr) return Compact(doc.RootElement());
    const tinyxml2::XMLElement* section = doc.RootElement()->FirstChildElement(name);
    return section != nullptr ? Compact(section) : "";
}

// Whether xmllint (when installed) accepts the text as well-formed XML.
inline bool XmllintAccepts(const std::string& text) {
#if defined(_WIN32)
    (void)text;
    return true;
#else
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return true;
    char path[] = "/tmp/vexio-status-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    FILE* file = fdopen(fd, "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    const int rc = std::system((std::string("xmllint --noout ") + path + " 2>/dev/null").c_str());
    std::remove(path);
    return rc == 0;
#endif
}

}  // namespace hosttest

// The answer of a LAN device search: the first four bytes are the returned
// byte count, the rest the entry buffer (exactly as long as the input).
// Every DevInfo text must parse as XML with its 23 elements and hold only
// what XML 1.0 allows (valid UTF-8, no control characters but tab, line
// feed and carriage return); printable ASCII texts a device announces must
// come back as they were, cut at their fields.
#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "status/dev_search.h"

namespace {

std::string Field(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

void CheckText(const tinyxml2::XMLElement* info, const char* name, const std::string& expected) {
    const tinyxml2::XMLElement* element = info->FirstChildElement(name);
    fuzz::Require(element != nullptr, "every element is present");
    // Other texts come out with '?' in place of what XML cannot hold; the
    // XML reader drops a text of white space alone.
    for (unsigned char c : expected) {
        if (c < 0x20 || c > 0x7E) return;
    }
    if (expected.find_first_not_of(' ') == std::string::npos) return;
    const char* text = element->GetText();
    fuzz::Require(std::string(text != nullptr ? text : "") == expected, "announced texts arrive intact");
}

// Valid UTF-8 without the control characters XML 1.0 forbids.
bool XmlCharacters(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++i;
            continue;
        }
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0u) != 0x80u) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader reader(data, size);
    const int returned = static_cast<int>(reader.U32());
    fuzz::ExactBuffer entries(reader.rest(), reader.restSize());
    const std::vector<std::string> texts = vexio::search::DevInfoTexts(entries.data(), entries.size(), returned);
    fuzz::Require(texts.size() <= entries.size() / TR_SEARCH_ENTRY_SIZE, "never an entry past the buffer");
    for (size_t i = 0; i < texts.size(); ++i) {
        TR_DEVICE_NET_INFO entry;
        std::memcpy(&entry, entries.data() + i * TR_SEARCH_ENTRY_SIZE, sizeof(entry));
        fuzz::Require(XmlCharacters(texts[i]), "a DevInfo text holds only characters XML allows");
        tinyxml2::XMLDocument doc;
        fuzz::Require(doc.Parse(texts[i].c_str()) == tinyxml2::XML_SUCCESS, "a DevInfo text is XML");
        const tinyxml2::XMLElement* info = doc.FirstChildElement("DevInfo");
        fuzz::Require(info != nullptr && doc.RootElement() == info, "DevInfo is the only root");
        int children = 0;
        for (auto* c = info->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) ++children;
        fuzz::Require(children == 23, "DevInfo holds its 23 elements");
        CheckText(info, "Series", Field(entry.szDeviceType, sizeof(entry.szDeviceType)));
        CheckText(info, "MAC", Field(entry.szMac, sizeof(entry.szMac)));
        CheckText(info, "IPv4Address", Field(entry.szIP, sizeof(entry.szIP)));
        CheckText(info, "IPv4SubNetMask", Field(entry.szSubmask, sizeof(entry.szSubmask)));
        CheckText(info, "IPv4Gateway", Field(entry.szGateway, sizeof(entry.szGateway)));
        CheckText(info, "Port", std::to_string(entry.nPort));
    }
    return 0;
}

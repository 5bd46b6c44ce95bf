// The answer of a LAN device search: the first four bytes are the returned
// byte count, the rest the entry buffer (exactly as long as the input).
// Every DevInfo text must parse as XML with its 23 elements, and the texts a
// device announces must come back as they were, cut at their fields.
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
    // The XML reader turns line ends into LF and drops a text of white space
    // alone; such texts are not compared.
    if (expected.find('\r') != std::string::npos) return;
    if (expected.find_first_not_of(" \t\n") == std::string::npos) return;
    const char* text = element->GetText();
    fuzz::Require(std::string(text != nullptr ? text : "") == expected, "announced texts arrive intact");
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

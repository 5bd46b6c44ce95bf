// Structured configuration texts as the configuration SDK converts them into
// each name's structure: the first byte picks the name, the rest is the
// text. A text taken is written back as text that is taken again into the
// same structure.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "trnetsdk.h"

namespace {

struct Name {
    const char* name;
    unsigned int size;
};
const Name kNames[] = {
    {"ChannelTitle", sizeof(TR_CFG_CHANNEL_TITLE)}, {"Network", sizeof(TR_CFG_NETWORK)},
    {"Encode", sizeof(TR_CFG_ENCODE)},              {"VideoColor", sizeof(TR_CFG_VIDEO_COLOR)},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Name& n = kNames[data[0] % (sizeof(kNames) / sizeof(kNames[0]))];
    // The conversion reads a NUL-terminated text: exactly the input's bytes and the NUL.
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::ExactBuffer text(reinterpret_cast<const uint8_t*>(input.c_str()), size);
    std::vector<uint8_t> structure(n.size, 0xA5);
    unsigned int returned = 0;
    if (TR_ParseData(n.name, reinterpret_cast<const char*>(text.data()), structure.data(), n.size, &returned) == 0) {
        return 0;
    }
    fuzz::Require(returned == n.size, "a text taken fills the whole structure");
    std::vector<char> packed(262144, 0);
    fuzz::Require(TR_PacketData(n.name, structure.data(), n.size, packed.data(),
                                static_cast<unsigned int>(packed.size())) != 0,
                  "a structure that was read can be written as text");
    std::vector<uint8_t> again(n.size, 0x5A);
    fuzz::Require(TR_ParseData(n.name, packed.data(), again.data(), n.size, nullptr) != 0,
                  "the written text is taken again");
    fuzz::Require(std::memcmp(structure.data(), again.data(), n.size) == 0, "into the same structure");
    return 0;
}

// Structured configuration texts as TR_ParseData takes them: the first byte
// picks the configuration name, the rest is the text. A text is converted
// into the name's structure whole or refused; a structure that was made
// from a text converts back into a text that makes the same structure.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sim_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& names = trsdk::sim::Tables().names;
    if (size == 0 || names.empty()) return 0;
    const trsdk::sim::StructuredName& name = names[data[0] % names.size()];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<uint8_t> first(name.size);
    if (trsdk::sim::DocumentToStructure(name, text, first.data(), name.size) != 0) return 0;

    std::string again;
    fuzz::Require(trsdk::sim::StructureToDocument(name, first.data(), name.size, &again) == 0,
                  "a structure made from a text converts back");
    std::vector<uint8_t> second(name.size);
    fuzz::Require(trsdk::sim::DocumentToStructure(name, again, second.data(), name.size) == 0,
                  "the text made from a structure is taken");
    fuzz::Require(std::memcmp(first.data(), second.data(), name.size) == 0,
                  "the text made from a structure makes the same structure");
    return 0;
}

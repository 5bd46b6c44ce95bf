// The devices file of vexio-probe survey, read by the probe's own reader: a
// document is taken whole or refused with a reason.
#include <string>
#include <vector>

#include "cmd_survey.h"
#include "fuzz_support.h"

// The reader never asks the terminal; the passwords are resolved elsewhere.
namespace probe {
bool ReadHiddenLine(const char*, std::string*) { return false; }
}  // namespace probe

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<probe::survey::Target> targets;
    std::string error;
    if (probe::survey::ParseDevicesDocument(text, "devices.json", &targets, &error)) {
        fuzz::Require(!targets.empty(), "a document taken lists devices");
        for (const probe::survey::Target& t : targets) {
            fuzz::Require(!t.address.empty() && t.port != 0 && t.address.size() <= 127 && t.user.size() <= 63 &&
                              t.password.size() <= 63,
                          "a device taken fits the login record");
            fuzz::Require(t.ipv6 == (t.address.find(':') != std::string::npos), "an IPv6 address is one by its colons");
        }
    } else {
        fuzz::Require(!error.empty() && targets.empty(), "a refused document says why and adds nothing");
        for (char c : error) fuzz::Require(static_cast<unsigned char>(c) >= 0x20 || c == '\n', "the reason prints");
    }
    return 0;
}

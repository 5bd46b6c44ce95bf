// Fleet documents of the stand-in SDK, read by its own parser: a document
// is taken whole or refused with a reason.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sim_fleet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<trsdk::sim::SimDevice> devices;
    std::string reason;
    if (trsdk::sim::ParseFleetDocument(text, &devices, &reason)) {
        for (const trsdk::sim::SimDevice& d : devices) {
            fuzz::Require(!d.address.empty() && d.port != 0, "a device read has an address and a port");
        }
    } else {
        fuzz::Require(!reason.empty() && devices.empty(), "a refused document says why and adds nothing");
    }
    return 0;
}

// The work-status request in the host's buffer: the parser alone, in a
// buffer of exactly the input's length (no terminating NUL), and the whole
// report of a device object without a login, which reads the request and
// writes its answer into the same buffer.
#include <cstring>
#include <string>

#include "frame/device_object.h"
#include "fuzz_support.h"
#include "status/work_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ExactBuffer exact(data, size);
    const int32_t type = vexio::status::ParseWorkStatusType(reinterpret_cast<const char*>(exact.data()), size);
    // The text up to its first NUL reads the same when it is terminated.
    const std::string terminated(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    fuzz::Require(vexio::status::ParseWorkStatusType(terminated.c_str(), terminated.size() + 1) == type,
                  "the request reads alike with and without its NUL");

    static CToriaDeviceObjectImplement* device = new CToriaDeviceObjectImplement();
    char* buffer = reinterpret_cast<char*>(exact.data());
    const uint32_t rc = device->GetWorkStatus(size > 0 ? buffer : nullptr, static_cast<uint32_t>(size));
    if (size > 0) {
        fuzz::Require(std::memchr(buffer, '\0', size) != nullptr, "the answer stays NUL-terminated in the buffer");
        // Without a login every query fails: the short report (or its error
        // document) or the offline document.
        fuzz::Require(rc == 0 || rc == 0x8190005Cu || (rc & 0xFFFFFF00u) == 0x81900000u, "a standard result");
    }
    return 0;
}

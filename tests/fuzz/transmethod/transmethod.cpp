// TransMethod requests: whatever text arrives, nothing escapes the member,
// nothing is read past the request's end, and an answer is written only
// when it fits the host's buffer with its NUL and its length is stored.
//
// Input: the output buffer's size (1 byte, 0..255), then the request text.
// The device object is logged in to a simulated PTZ camera that takes
// structured configuration, so the methods run through to the device.
#include <cstring>
#include <string>

#include "frame/device_object.h"
#include "fuzz_support.h"
#include "trnetsdk.h"
#include "trsim.h"

namespace {

constexpr const char* kFleet = R"({"devices": [{"address": "127.0.0.61", "port": 39000, "model": "TR-PTZ4220",
    "channels": 2, "ptz": [1], "structuredConfig": true, "location": {"longitude": 200, "latitude": 100},
    "users": [{"name": "fuzz", "password": "fuzz-Only-1"}]}]})";

TR_HANDLE Login() {
    static const TR_HANDLE handle = [] {
        TRSIM_Reset();
        fuzz::Require(TRSIM_AddDevices(kFleet) == 0, "the fleet loads");
        fuzz::Require(TR_Init(nullptr, nullptr) == 1, "the SDK starts");
        const TR_HANDLE h = TR_Login("127.0.0.61", 39000, "fuzz", "fuzz-Only-1", nullptr, nullptr);
        fuzz::Require(h != 0, "the login succeeds");
        return h;
    }();
    return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const uint32_t capacity = in.Byte();
    // The request as the host hands it: NUL-terminated, in a block of
    // exactly its own length.
    std::string text(reinterpret_cast<const char*>(in.rest()), in.restSize());
    text = text.substr(0, text.find('\0'));
    fuzz::ExactBuffer request(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1);
    const std::string fill(capacity, '\x5A');
    fuzz::ExactBuffer output(reinterpret_cast<const uint8_t*>(fill.data()), capacity);

    CToriaDeviceObjectImplement dev;
    dev.m_hLoginHandle.store(Login());
    uint32_t length = capacity;
    const uint32_t result = dev.TransMethod(reinterpret_cast<const char*>(request.data()), 1,
                                            reinterpret_cast<char*>(output.data()), &length);
    if (result == 0 && length != capacity) {
        fuzz::Require(length < capacity, "an answer fits with its NUL");
        fuzz::Require(output.data()[length] == 0, "the answer ends at its stored length");
        fuzz::Require(std::strlen(reinterpret_cast<const char*>(output.data())) == length, "the length is the text's");
    }
    dev.m_hLoginHandle.store(0);
    return 0;
}

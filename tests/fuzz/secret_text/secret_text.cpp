// Texts masked before they are logged (a device's document that could not
// be read): any bytes. Properties: the masking ends on every input, and a
// password member in front of the input is masked whatever follows it.
#include <string>

#include "config/secret_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)vexio::config::MaskSecrets(text);
    const std::string secret = "Zq9-fuzz-secret";
    const std::string masked = vexio::config::MaskSecrets("{\"PPPoEPassword\" : \"" + secret + "\", " + text);
    if (text.find(secret) == std::string::npos) {
        fuzz::Require(masked.find(secret) == std::string::npos, "a password member's value is masked");
    }
    return 0;
}

// The stream URL of a stream request, as it is made fit for the log: the
// user information of the authority and the values of credential
// parameters are replaced.
#include <string>

#include "fuzz_support.h"
#include "media/media_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string logged = vexio::media::RedactUrl(url.c_str());
    (void)logged;
    return 0;
}

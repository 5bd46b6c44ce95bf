// Login key of a device object: the key of the shared login registry and,
// with address and port alone, of the login failure limiter.
#pragma once

#include <cstdint>
#include <string>

namespace vexio {

struct trInfo {
    uint32_t port = 0;
    int32_t streamType = 0;
    std::string address;
    std::string password;
    std::string userName;

    // "%s:%d:%s:%s:%d": address, port, user, password, stream type. Holds the
    // password: a map key only, never logged or shown.
    std::string KeyText() const;
    // "%s:%d": address and port.
    std::string AddressKeyText() const;
};

}  // namespace vexio

/*
 * Builds the colon-separated map keys from the login fields. Ports pass through int32_t to match
 * the %d form: 8000 stays 8000, while 4294967295 becomes -1.
 */
#include "login/login_key.h"

namespace vexio {

namespace {

// Ports are printed as "%d" prints them.
std::string PortText(uint32_t port) { return std::to_string(static_cast<int32_t>(port)); }

}  // namespace

std::string trInfo::KeyText() const {
    std::string text;
    text.reserve(address.size() + userName.size() + password.size() + 24);
    text += address;
    text += ':';
    text += PortText(port);
    text += ':';
    text += userName;
    text += ':';
    text += password;
    text += ':';
    text += std::to_string(streamType);
    return text;
}

std::string trInfo::AddressKeyText() const { return address + ':' + PortText(port); }

}  // namespace vexio

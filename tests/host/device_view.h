// The simulated device's own view of its configuration, for host-door tests
// that check what the module wrote (or read) against the device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_support.h"
#include "trsim.h"

namespace hosttest {

// A binary structure as the device holds it.
template <typename T>
T DeviceView(const SimDevice& d, unsigned int command, int channel = -1) {
    T block;
    std::memset(&block, 0, sizeof(block));
    EXPECT_EQ(TRSIM_GetDevConfig(d.address, d.port, command, channel, &block, sizeof(block)), 0) << command;
    return block;
}

// A binary structure written straight into the device.
template <typename T>
void SetDeviceView(const SimDevice& d, unsigned int command, const T& block, int channel = -1) {
    ASSERT_EQ(TRSIM_SetDevConfig(d.address, d.port, command, channel, &block, sizeof(block)), 0) << command;
}

// A structured configuration document as the device holds it.
inline std::string Document(const SimDevice& d, const char* name, int channel = -1) {
    std::vector<char> text(65536, 0);
    EXPECT_EQ(TRSIM_GetNewDevConfig(d.address, d.port, name, channel, text.data(), static_cast<unsigned>(text.size())),
              0)
        << name;
    return text.data();
}

}  // namespace hosttest

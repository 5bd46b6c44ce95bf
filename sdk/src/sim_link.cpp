// The in-process link: requests go straight to the simulated fleet.
#include "link.h"
#include "sim_fleet.h"

namespace trsdk {
namespace {

class LocalDeviceLink final : public DeviceLink {
public:
    void SetEvents(LinkEvents* events) override { sim::Fleet::Instance().SetEvents(events); }
    LoginReply Login(const LoginRequest& request) override { return sim::Fleet::Instance().Login(request); }
    uint32_t Logout(uint64_t session) override { return sim::Fleet::Instance().Logout(session); }
    uint32_t Reboot(uint64_t session) override { return sim::Fleet::Instance().Reboot(session); }
};

}  // namespace

DeviceLink& SharedDeviceLink() {
    static LocalDeviceLink* link = new LocalDeviceLink();
    return *link;
}

}  // namespace trsdk

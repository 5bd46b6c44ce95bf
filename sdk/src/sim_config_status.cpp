// The network facts that the status keys of a fleet device set: subnet
// mask, gateway and MAC address of its first interface. The status queries
// themselves read the device's state (sim_status_ops.cpp).
#include "sim_config.h"
#include "sim_fleet.h"
#include "trnetsdk.h"

namespace trsdk {
namespace sim {
namespace {

void SeedStatus(const SimDevice& device, Json::Value* model) {
    Json::Value& ethernet = (*model)["device"]["Net"]["Ethernet"];
    if (!device.status.netmask.empty()) ethernet["SubnetMask"] = device.status.netmask;
    if (!device.status.gateway.empty()) ethernet["Gateway"] = device.status.gateway;
    if (!device.status.mac.empty()) ethernet["MacAddress"] = device.status.mac;
}

}  // namespace

void AddStatusConfig(ConfigTables* tables) {
    tables->seeders.push_back(&SeedStatus);
    tables->states.push_back({TR_DEVSTATE_ALARM, sizeof(TR_ALARM_INPUT_STATE), {{0, sizeof(TR_ALARM_INPUT_STATE)}}});
    tables->states.push_back({TR_DEVSTATE_VIDEOLOST, sizeof(TR_VIDEO_LOST_STATE), {{0, sizeof(TR_VIDEO_LOST_STATE)}}});
}

}  // namespace sim
}  // namespace trsdk

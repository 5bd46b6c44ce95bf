// info ADDRESS PORT USER PASSWORD: one login, the device facts (read 1) and
// the device information (read 4), logout.
#include <cstring>
#include <string>

#include "probe.h"

namespace probe {

int RunInfo(Probe& probe, const Arguments& args) {
    const DeviceTarget t = TargetOf(args);
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        VexioDevBaseParam base;
        std::memset(&base, 0, sizeof(base));
        uint32_t rc = api.DeviceObject_GetConfigParam(dev, 1, &base, sizeof(base), nullptr);
        if (rc != 0) {
            Say("device facts: GetConfigParam 1 -> %s", DescribeCode(rc).c_str());
            return kExitFailed;
        }
        Json::Value record = DeviceRecord(t);
        record["facts"] = FactsRecord(FactsFromRecord(base));
        Json::Value information;
        if (!DeviceInformation(api, dev, &information, &rc)) {
            Say("device information: GetConfigParam 4 -> %s", DescribeCode(rc).c_str());
            return kExitFailed;
        }
        record["information"] = information;
        PrintRecord(record, args.json);
        return kExitOk;
    });
}

const Subcommand kInfoCommand{
    {"info",
     "log in to one device, print its facts (serial number and counts) and its device information (name, "
     "channels, daylight saving), log out",
     {Form{"", true, {}, {}, {}, "", nullptr}},
     ""},
    RunInfo};

}  // namespace probe

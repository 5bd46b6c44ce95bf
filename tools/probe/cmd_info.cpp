// info ADDRESS PORT USER PASSWORD: one login, the device facts, logout.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {

// Logs in to one device, prints its facts and logs out, reporting the result of each plugin call.
// Arguments, password and login record are checked first, so a usage error returns before the
// plugin starts. A fleet file, if given, is loaded into the simulator ahead of Init. After that
// the order is open, read, close, destroy, Fini; a failed read or close is kept in status and the
// remaining steps still run.
int RunInfo(Probe& probe, const std::vector<std::string>& args) {
    if (args.size() != 4) {
        std::fprintf(stderr, "vexio-probe: info takes ADDRESS PORT USER PASSWORD (%s argument(s) given)\n",
                     std::to_string(args.size()).c_str());
        return kExitUsage;
    }
    uint16_t port = 0;
    if (!ParsePort(args[1], &port)) {
        std::fprintf(stderr, "vexio-probe: the port must be a number from 1 to 65535, not '%s'\n", args[1].c_str());
        return kExitUsage;
    }
    VexioDevLoginPara login;
    std::string error;
    std::string password;
    if (!ResolvePassword(args[3], args[2], args[0], &password)) return kExitUsage;
    if (!MakeLoginRecord(args[0], port, args[2], password, &login, &error)) {
        std::fprintf(stderr, "vexio-probe: %s\n", error.c_str());
        return kExitUsage;
    }
    // Without a given fleet nothing is loaded, and a failed login then prints a hint about it.
    if (probe.options().fleetGiven) {
        if (!LoadFleetIntoSimulator(probe.FleetPath(), &error)) {
            std::fprintf(stderr, "vexio-probe: %s\n", error.c_str());
            return kExitFailed;
        }
        std::printf("fleet      %s\n", probe.FleetPath().c_str());
    }

    const PluginApi& api = probe.api();
    uint32_t rc = probe.Init();
    std::printf("Init       %s\n", DescribeCode(rc).c_str());
    if (rc != 0) {
        std::fprintf(stderr, "vexio-probe: the plugin did not start\n");
        return kExitFailed;
    }

    int status = kExitOk;
    {
        // The inner scope ends the handle's life before probe.Fini() runs.
        DeviceHandle dev(api);
        if (!dev.valid()) {
            std::fprintf(stderr, "vexio-probe: the plugin created no device object\n");
            return kExitFailed;
        }
        rc = dev.Open(login);
        std::printf("OpenDevice %s:%u user %s -> %s\n", args[0].c_str(), static_cast<unsigned>(port),
                    args[2].c_str(), DescribeCode(rc).c_str());
        if (rc != 0) {
            // Read straight after the failed login, so the text belongs to that call.
            LastError last = ReadLastError(api);
            // Shown as a signed number: a code of 0xFFFFFFFF prints as -1.
            if (last.present) std::printf("last error %d: %s\n", static_cast<int32_t>(last.code), last.text.c_str());
            if (!probe.options().fleetGiven) {
                std::printf("note: no fleet was loaded, so the simulated SDK knows no device; pass --fleet FILE\n");
            }
            status = kExitFailed;
        } else {
            VexioDevBaseParam record;
            // Fields that the plugin leaves unwritten read as zero, not as stray memory.
            std::memset(&record, 0, sizeof(record));
            rc = api.DeviceObject_GetConfigParam(dev.get(), 1, &record, sizeof(record), nullptr);
            if (rc != 0) {
                std::printf("device facts: GetConfigParam 1 -> %s\n", DescribeCode(rc).c_str());
                status = kExitFailed;
            } else {
                DeviceFacts facts = FactsFromRecord(record);
                std::printf("device facts\n");
                std::printf("  serial         %s\n", facts.serial.c_str());
                std::printf("  channels       %u\n", facts.channels);
                std::printf("  alarm inputs   %u\n", facts.alarmInputs);
                std::printf("  alarm outputs  %u\n", facts.alarmOutputs);
                std::printf("  disks          %u\n", facts.disks);
                std::printf("  device type    %u\n", facts.deviceType);
            }
            // Reached after a failed read of the facts as well, since the login itself succeeded
            // and has to be ended.
            rc = dev.Close();
            std::printf("CloseDevice %s\n", DescribeCode(rc).c_str());
            if (rc != 0) status = kExitFailed;
        }
        // Called explicitly, not left to the end of the scope, so that its result can be reported
        // and can turn the exit status to failed.
        rc = dev.Destroy();
        if (rc != 0) {
            std::printf("DestroyInstance %s\n", DescribeCode(rc).c_str());
            status = kExitFailed;
        }
    }
    probe.Fini();
    std::printf("Fini       done\n");
    return status;
}

}  // namespace probe

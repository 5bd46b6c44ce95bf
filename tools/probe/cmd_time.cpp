// The time, ntp and name subcommands: the device clock (configuration read
// 36 and write 23), the NTP client (DeviceObject_GetNtpCfg /
// DeviceObject_SetNtpCfg) and the device and channel names
// (DeviceObject_SetDevName / DeviceObject_SetChannelName).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {
namespace {

// Reads and changes a device's clock, NTP settings and names from command arguments. Each
// subcommand checks the form of its own arguments first and then gives WithDevice a lambda, which
// runs once the plugin is started and the login has succeeded. The lambdas capture local variables
// by reference, which works because WithDevice runs them before it returns. After a successful
// set, the clock and the NTP settings are read back, so the printed values are the device's and
// not the arguments. TimeTour uses a plugin that is already running and opens a device handle of
// its own.
constexpr uint32_t kReadTime = VEXIO_GET_DEV_TIME;
constexpr uint32_t kWriteTime = VEXIO_SET_DEV_TIME;

// ADDRESS PORT USER PASSWORD and then between `fewest` and `most` further
// arguments; prints why not.
bool ParseCommand(const char* command, const std::vector<std::string>& args, size_t fewest, size_t most,
                  DeviceTarget* t) {
    // The limits count the four login arguments as well: name passes 2 and 3, so it takes 6 to 7.
    // This test has to come first, as ParseDeviceTarget reads args[0] to args[3] unchecked.
    if (args.size() < 4 + fewest || args.size() > 4 + most) {
        std::fprintf(stderr, "vexio-probe: %s takes %u to %u arguments, %u given (see --help)\n", command,
                     static_cast<unsigned>(4 + fewest), static_cast<unsigned>(4 + most),
                     static_cast<unsigned>(args.size()));
        return false;
    }
    return ParseDeviceTarget(args, t);
}

// Takes decimal digits up to `most` and leaves *out alone when it refuses.
bool ParseUnsigned(const std::string& text, unsigned long most, uint32_t* out) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // strtoul accepts "-1" and wraps it to a huge value, hence the test for the minus. An empty
    // text would otherwise pass as 0, since the end pointer then rests on the NUL. "80x" fails
    // because the end pointer stops at the x.
    if (text.empty() || text[0] == '-' || *end != '\0' || value > most) return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

// "YYYY-MM-DD HH:MM:SS"; the device judges whether the date exists.
bool ParseTime(const std::string& text, VexioDevTime* out) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The length alone is not enough: "2031-2-28 23:59:30x" also has 19 characters. There the
    // extra %c reads the x, sscanf returns 7 instead of 6, and the text is refused.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) {
        return false;
    }
    // Clears whatever else the structure holds, so nothing undefined is sent to the device.
    std::memset(out, 0, sizeof(*out));
    out->dwYear = y;
    out->dwMonth = mo;
    out->dwDay = d;
    out->dwHour = h;
    out->dwMinute = mi;
    out->dwSecond = s;
    return true;
}

// Start the plugin over the fleet, log in, run `work` on the device object
// and tidy up; the exit code.
template <typename Work>
int WithDevice(Probe& probe, const DeviceTarget& t, Work work) {
    // Stays at failure unless `work` itself returns true, so a failed start, a bad login record
    // and a refused login need no assignments of their own.
    int status = kExitFailed;
    {
        const PluginApi& api = probe.api();
        DeviceHandle dev(api);
        if (StartPlugin(probe)) {
            std::string error;
            const uint32_t rc = OpenDeviceTarget(dev, t, &error);
            if (!error.empty()) {
                std::fprintf(stderr, "vexio-probe: %s\n", error.c_str());
            } else {
                std::printf("OpenDevice %s:%u user %s -> %s\n", t.address.c_str(), static_cast<unsigned>(t.port),
                            t.user.c_str(), DescribeCode(rc).c_str());
                if (rc == 0) status = work(api, dev.get()) ? kExitOk : kExitFailed;
            }
        }
        // The device object has to go before Fini. The destructor that runs at the end of the
        // block then finds nothing left to do.
        dev.Destroy();
    }
    // Does nothing if the start failed before Init was reached, for instance while loading the
    // fleet.
    probe.Fini();
    return status;
}

bool PrintTime(const PluginApi& api, VexioDevice dev) {
    VexioDevTime time;
    const uint32_t rc = api.DeviceObject_GetConfigParam(dev, kReadTime, &time, sizeof(time), nullptr);
    // On failure the fields of `time` may be unset, so they are not printed.
    if (rc != 0) {
        std::printf("device clock: read failed, %s\n", DescribeCode(rc).c_str());
        return false;
    }
    std::printf("device clock: %04u-%02u-%02u %02u:%02u:%02u\n", time.dwYear, time.dwMonth, time.dwDay, time.dwHour,
                time.dwMinute, time.dwSecond);
    return true;
}

bool PrintNtp(const PluginApi& api, VexioDevice dev) {
    VexioNtpConfig ntp;
    std::memset(&ntp, 0, sizeof(ntp));
    const uint32_t rc = api.DeviceObject_GetNtpCfg(dev, &ntp);
    if (rc != 0) {
        std::printf("NTP: read failed, %s\n", DescribeCode(rc).c_str());
        return false;
    }
    // Only the value 1 counts as on. The precision given to %.*s keeps printf inside szServer even
    // when the name fills the field without a NUL.
    std::printf("NTP: %s, server %.*s port %u, every %u\n", ntp.byEnable == 1 ? "on" : "off",
                static_cast<int>(strnlen(ntp.szServer, sizeof(ntp.szServer))), ntp.szServer, ntp.dwPort,
                ntp.dwInterval);
    return true;
}

}  // namespace

int RunTime(Probe& probe, const std::vector<std::string>& args) {
    DeviceTarget t;
    if (!ParseCommand("time", args, 0, 2, &t)) return kExitUsage;
    const std::string action = args.size() > 4 ? args[4] : "get";
    VexioDevTime wanted;
    // `wanted` is filled for set alone, and the lambda below reads it for set alone. The count is
    // tested before args[5] is touched.
    if (action == "set") {
        if (args.size() != 6 || !ParseTime(args[5], &wanted)) {
            std::fprintf(stderr, "vexio-probe: time set takes a time \"YYYY-MM-DD HH:MM:SS\"\n");
            return kExitUsage;
        }
    } else if (action != "get" || args.size() > 5) {
        std::fprintf(stderr, "vexio-probe: time takes get or set \"YYYY-MM-DD HH:MM:SS\"\n");
        return kExitUsage;
    }
    return WithDevice(probe, t, [&](const PluginApi& api, VexioDevice dev) {
        if (action == "set") {
            const uint32_t rc = api.DeviceObject_SetConfigParam(dev, kWriteTime, &wanted, sizeof(wanted), nullptr);
            std::printf("set the device clock to %s -> %s\n", args[5].c_str(), DescribeCode(rc).c_str());
            // After a refused write the clock is not read, so an unchanged time is not shown as if
            // it were the result.
            if (rc != 0) return false;
        }
        return PrintTime(api, dev);
    });
}

int RunNtp(Probe& probe, const std::vector<std::string>& args) {
    DeviceTarget t;
    if (!ParseCommand("ntp", args, 0, 4, &t)) return kExitUsage;
    const std::string action = args.size() > 4 ? args[4] : "get";
    VexioNtpConfig wanted;
    std::memset(&wanted, 0, sizeof(wanted));
    if (action == "set") {
        // Eight arguments are the four for the login, the word set, and SERVER PORT INTERVAL. The
        // server must be shorter than szServer; as `wanted` was zeroed, the copy below is then
        // followed by a NUL. The numbers are parsed straight into `wanted`.
        if (args.size() != 8 || args[5].empty() || args[5].size() >= sizeof(wanted.szServer) ||
            !ParseUnsigned(args[6], 65535, &wanted.dwPort) || !ParseUnsigned(args[7], 0xFFFFFFFFul, &wanted.dwInterval)) {
            std::fprintf(stderr, "vexio-probe: ntp set takes SERVER (at most %u bytes) PORT (0..65535) INTERVAL\n",
                         static_cast<unsigned>(sizeof(wanted.szServer) - 1));
            return kExitUsage;
        }
        // Setting a server also switches NTP on; this command has no form that switches it off.
        wanted.byEnable = 1;
        std::memcpy(wanted.szServer, args[5].data(), args[5].size());
        // An IPv6 server goes into the field the plugin takes it from.
        if (args[5].find(':') != std::string::npos) std::memcpy(wanted.szIPv6Server, args[5].data(), args[5].size());
    } else if (action != "get" || args.size() > 5) {
        std::fprintf(stderr, "vexio-probe: ntp takes get or set SERVER PORT INTERVAL\n");
        return kExitUsage;
    }
    return WithDevice(probe, t, [&](const PluginApi& api, VexioDevice dev) {
        if (action == "set") {
            const uint32_t rc = api.DeviceObject_SetNtpCfg(dev, wanted);
            std::printf("set NTP server %s port %u interval %u -> %s\n", args[5].c_str(), wanted.dwPort,
                        wanted.dwInterval, DescribeCode(rc).c_str());
            if (rc != 0) return false;
        }
        return PrintNtp(api, dev);
    });
}

int RunName(Probe& probe, const std::vector<std::string>& args) {
    DeviceTarget t;
    if (!ParseCommand("name", args, 2, 3, &t)) return kExitUsage;
    const bool device = args[4] == "device";
    uint32_t channel = 0;
    // ParseCommand has made sure of args[4] and args[5]. The device form needs exactly 6
    // arguments, so a name with a blank that was not quoted gives 7 and is refused. The channel
    // form needs 7, with a number from 1 to 65535.
    if (device ? args.size() != 6
               : (args[4] != "channel" || args.size() != 7 || !ParseUnsigned(args[5], 0xFFFF, &channel) ||
                  channel == 0)) {
        std::fprintf(stderr, "vexio-probe: name takes device TEXT or channel N TEXT (N from 1)\n");
        return kExitUsage;
    }
    // The name is last in both forms: args[5] for a device, args[6] for a channel.
    const std::string text = args.back();
    return WithDevice(probe, t, [&](const PluginApi& api, VexioDevice dev) {
        uint32_t rc = 0;
        if (device) {
            rc = api.DeviceObject_SetDevName(dev, text.c_str());
            std::printf("device name \"%s\" -> %s\n", text.c_str(), DescribeCode(rc).c_str());
        } else {
            // The plugin addresses a channel by a text id here, not by number: channel 3 becomes
            // "vexio_3".
            const std::string physicalId = "vexio_" + std::to_string(channel);
            rc = api.DeviceObject_SetChannelName(dev, physicalId.c_str(), text.c_str());
            std::printf("channel %u name \"%s\" -> %s\n", channel, text.c_str(), DescribeCode(rc).c_str());
        }
        return rc == 0;
    });
}

bool TimeTour(const PluginApi& api, const FleetDevice& device,
              const std::function<bool(bool, const std::string&)>& check) {
    if (device.users.empty()) return check(false, "the device has a user for the clock");
    VexioDevLoginPara login;
    std::string error;
    if (!FirstUserLogin(device, &login, &error)) {
        return check(false, error);
    }
    DeviceHandle dev(api);
    // Without a login none of the later steps can work, so the tour ends here instead of adding
    // more failures.
    if (!check(dev.Open(login) == 0, "OpenDevice for the clock")) return false;
    VexioDevTime now;
    uint32_t rc = api.DeviceObject_GetConfigParam(dev.get(), kReadTime, &now, sizeof(now), nullptr);
    char text[64];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", now.dwYear, now.dwMonth, now.dwDay, now.dwHour,
                  now.dwMinute, now.dwSecond);
    bool ok = check(rc == 0, std::string("the device clock reads ") + text + " -> " + Hex(rc));
    // Set a clock of its own, read it back, and give the device its time again.
    VexioDevTime set;
    // The result is not tested because this fixed text fits the pattern.
    ParseTime("2031-02-28 23:59:30", &set);
    rc = api.DeviceObject_SetConfigParam(dev.get(), kWriteTime, &set, sizeof(set), nullptr);
    VexioDevTime back;
    const uint32_t readRc = api.DeviceObject_GetConfigParam(dev.get(), kReadTime, &back, sizeof(back), nullptr);
    // The seconds are left out because the clock may have moved on since the write. Starting at
    // second 30 leaves about half a minute before the minute would change and fail the check. Both
    // codes must be 0, though the message shows that of the write.
    ok = check(rc == 0 && readRc == 0 && back.dwYear == 2031 && back.dwMonth == 2 && back.dwDay == 28 &&
                   back.dwHour == 23 && back.dwMinute == 59,
               "set the clock to 2031-02-28 23:59:30 and read it back -> " + Hex(rc)) &&
         ok;
    // Has to come before Close, as it needs the login.
    rc = api.DeviceObject_SetConfigParam(dev.get(), kWriteTime, &now, sizeof(now), nullptr);
    ok = check(rc == 0, "the device clock set back -> " + Hex(rc)) && ok;
    dev.Close();
    return ok;
}

}  // namespace probe

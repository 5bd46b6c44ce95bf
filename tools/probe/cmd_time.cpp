// The time, ntp and name subcommands: the device clock (configuration read
// 36 and write 23), the NTP client (DeviceObject_GetNtpCfg /
// DeviceObject_SetNtpCfg) and the device and channel names
// (DeviceObject_SetDevName / DeviceObject_SetChannelName, read back through
// read 4). Every write is read back and printed as the device stored it.
#include <chrono>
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

DateTime FromDevice(const VexioDevTime& t) {
    DateTime d;
    d.year = static_cast<int>(t.dwYear);
    d.month = static_cast<int>(t.dwMonth);
    d.day = static_cast<int>(t.dwDay);
    d.hour = static_cast<int>(t.dwHour);
    d.minute = static_cast<int>(t.dwMinute);
    d.second = static_cast<int>(t.dwSecond);
    return d;
}

VexioDevTime ToDevice(const DateTime& d) {
    VexioDevTime t;
    std::memset(&t, 0, sizeof(t));
    t.dwYear = static_cast<uint32_t>(d.year);
    t.dwMonth = static_cast<uint32_t>(d.month);
    t.dwDay = static_cast<uint32_t>(d.day);
    t.dwHour = static_cast<uint32_t>(d.hour);
    t.dwMinute = static_cast<uint32_t>(d.minute);
    t.dwSecond = static_cast<uint32_t>(d.second);
    return t;
}

// Seconds since 1970-01-01 of a civil date and time (no time zone).
long long Seconds(const DateTime& d) {
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    return days * 86400 + d.hour * 3600 + d.minute * 60 + d.second;
}

bool ReadClock(const PluginApi& api, VexioDevice dev, DateTime* out) {
    VexioDevTime time;
    std::memset(&time, 0, sizeof(time));
    const uint32_t rc = api.DeviceObject_GetConfigParam(dev, kReadTime, &time, sizeof(time), nullptr);
    if (rc != 0) {
        Say("GetConfigParam %u (device clock) -> %s", kReadTime, DescribeCode(rc).c_str());
        return false;
    }
    *out = FromDevice(time);
    return true;
}

int RunTime(Probe& probe, const Arguments& args) {
    const bool set = args.form->action == "set";
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        Json::Value record = DeviceRecord(TargetOf(args));
        DateTime asked;
        std::chrono::steady_clock::time_point sent;
        if (set) {
            asked = args.Time("TIME");
            VexioDevTime wanted = ToDevice(asked);
            sent = std::chrono::steady_clock::now();
            const uint32_t rc = api.DeviceObject_SetConfigParam(dev, kWriteTime, &wanted, sizeof(wanted), nullptr);
            Say("SetConfigParam %u (device clock %s) -> %s", kWriteTime, IsoTime(asked).c_str(),
                DescribeCode(rc).c_str());
            if (rc != 0) return kExitFailed;
        }
        DateTime now;
        if (!ReadClock(api, dev, &now)) return kExitFailed;
        if (!set) {
            record["time"] = IsoTime(now);
            PrintRecord(record, args.json);
            return kExitOk;
        }
        Json::Value want(Json::objectValue);
        want["time"] = IsoTime(asked);
        Json::Value got(Json::objectValue);
        // The clock runs on: what it reads a moment later, up to the time
        // passed since the write (and a second of rounding), is the time set.
        const long long passed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - sent).count() + 1;
        const long long drift = Seconds(now) - Seconds(asked);
        got["time"] = drift >= 0 && drift <= passed ? IsoTime(asked) : IsoTime(now);
        Json::Value write = WriteRecord(want, got);
        write["stored"]["time"] = IsoTime(now);
        for (const std::string& name : write.getMemberNames()) record[name] = write[name];
        PrintRecord(record, args.json);
        return kExitOk;
    });
}

Json::Value NtpRecord(const VexioNtpConfig& ntp) {
    Json::Value r(Json::objectValue);
    r["enabled"] = ntp.byEnable == 1;
    r["server"] = std::string(ntp.szServer, strnlen(ntp.szServer, sizeof(ntp.szServer)));
    r["port"] = ntp.dwPort;
    r["interval"] = ntp.dwInterval;
    return r;
}

int RunNtp(Probe& probe, const Arguments& args) {
    const bool set = args.form->action == "set";
    VexioNtpConfig wanted;
    std::memset(&wanted, 0, sizeof(wanted));
    if (set) {
        const std::string server = args.Text("SERVER");
        wanted.byEnable = 1;
        std::memcpy(wanted.szServer, server.data(), server.size());
        // An IPv6 server goes into the field the plugin takes it from.
        if (server.find(':') != std::string::npos) std::memcpy(wanted.szIPv6Server, server.data(), server.size());
        wanted.dwPort = static_cast<uint32_t>(args.Integer("NTP-PORT"));
        wanted.dwInterval = static_cast<uint32_t>(args.Integer("INTERVAL"));
    }
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        if (set) {
            const uint32_t rc = api.DeviceObject_SetNtpCfg(dev, wanted);
            Say("SetNtpCfg server %s port %u interval %u -> %s", wanted.szServer, wanted.dwPort, wanted.dwInterval,
                DescribeCode(rc).c_str());
            if (rc != 0) return kExitFailed;
        }
        VexioNtpConfig ntp;
        std::memset(&ntp, 0, sizeof(ntp));
        const uint32_t rc = api.DeviceObject_GetNtpCfg(dev, &ntp);
        if (rc != 0) {
            Say("GetNtpCfg -> %s", DescribeCode(rc).c_str());
            return kExitFailed;
        }
        Json::Value record = DeviceRecord(TargetOf(args));
        if (set) {
            Json::Value write = WriteRecord(NtpRecord(wanted), NtpRecord(ntp));
            for (const std::string& name : write.getMemberNames()) record[name] = write[name];
        } else {
            record["ntp"] = NtpRecord(ntp);
        }
        PrintRecord(record, args.json);
        return kExitOk;
    });
}

int RunName(Probe& probe, const Arguments& args) {
    const bool device = args.form->action == "device";
    const std::string text = args.Text("TEXT");
    const long long channel = device ? 0 : args.Integer("N");
    return WithDevice(probe, args, [&](const PluginApi& api, VexioDevice dev) {
        uint32_t rc = 0;
        if (device) {
            rc = api.DeviceObject_SetDevName(dev, text.c_str());
            Say("SetDevName \"%s\" -> %s", text.c_str(), DescribeCode(rc).c_str());
        } else {
            const std::string physicalId = "vexio_" + std::to_string(channel);
            rc = api.DeviceObject_SetChannelName(dev, physicalId.c_str(), text.c_str());
            Say("SetChannelName %s \"%s\" -> %s", physicalId.c_str(), text.c_str(), DescribeCode(rc).c_str());
        }
        if (rc != 0) return kExitFailed;
        Json::Value information;
        if (!DeviceInformation(api, dev, &information, &rc)) {
            Say("GetConfigParam 4 (device information), read back -> %s", DescribeCode(rc).c_str());
            return kExitFailed;
        }
        Json::Value stored(Json::objectValue);
        if (device) {
            stored["name"] = information["name"];
        } else {
            const Json::Value& channels = information["channels"];
            if (static_cast<Json::ArrayIndex>(channel) > channels.size()) {
                Say("the device information lists %u channel(s), so channel %lld's name cannot be read back",
                    channels.size(), channel);
                return kExitFailed;
            }
            stored["name"] = channels[static_cast<Json::ArrayIndex>(channel - 1)]["name"];
        }
        Json::Value asked(Json::objectValue);
        asked["name"] = text;
        Json::Value record = DeviceRecord(TargetOf(args));
        if (!device) record["channel"] = static_cast<Json::Int64>(channel);
        const Json::Value write = WriteRecord(asked, stored);
        for (const std::string& name : write.getMemberNames()) record[name] = write[name];
        PrintRecord(record, args.json);
        return kExitOk;
    });
}

}  // namespace

const Subcommand kTimeCommand{
    {"time",
     "read the device clock, or set it and read it back",
     {
         Form{"", true, {}, {}, {}, "", nullptr},
         Form{"get", true, {}, {}, {}, "read the device clock (configuration read 36)", nullptr},
         Form{"set", true, {TimeArg("TIME", "the device's new local time")}, {}, {},
              "set the clock (write 23), read it back and say so when it differs", nullptr},
     },
     ""},
    RunTime};

const Subcommand kNtpCommand{
    {"ntp",
     "read the device's NTP client settings, or switch it on with a server and read them back",
     {
         Form{"", true, {}, {}, {}, "", nullptr},
         Form{"get", true, {}, {}, {}, "read the NTP client settings", nullptr},
         Form{"set",
              true,
              {TextArg("SERVER", 1, 31, "the NTP server: an IPv4 address, a host name or an IPv6 address"),
               IntegerArg("NTP-PORT", 1, 65535, "the server's port (usually 123)"),
               IntegerArg("INTERVAL", 0, 4294967295LL, "the update interval, in the device's unit (minutes on the "
                                                      "simulated devices)")},
              {},
              {},
              "switch the NTP client on with this server, read it back and say so where it differs",
              nullptr},
     },
     ""},
    RunNtp};

const Subcommand kNameCommand{
    {"name",
     "rename the device, or its channel N (from 1), and read the name back; a name the device cuts to its field "
     "is said so",
     {
         Form{"device", true, {TextArg("TEXT", 1, 255, "the new name (UTF-8)")}, {}, {}, "", nullptr},
         Form{"channel",
              true,
              {IntegerArg("N", 1, 256, "the channel, from 1"), TextArg("TEXT", 1, 255, "the new name (UTF-8)")},
              {},
              {},
              "",
              nullptr},
     },
     ""},
    RunName};

bool TimeTour(const PluginApi& api, const FleetDevice& device,
              const std::function<bool(bool, const std::string&)>& check) {
    if (device.users.empty()) return check(false, "the device has a user for the clock");
    VexioDevLoginPara login;
    std::string error;
    if (!FirstUserLogin(device, &login, &error)) {
        return check(false, error);
    }
    DeviceHandle dev(api);
    if (!check(dev.Open(login) == 0, "OpenDevice for the clock")) return false;
    VexioDevTime now;
    uint32_t rc = api.DeviceObject_GetConfigParam(dev.get(), kReadTime, &now, sizeof(now), nullptr);
    char text[64];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", now.dwYear, now.dwMonth, now.dwDay, now.dwHour,
                  now.dwMinute, now.dwSecond);
    bool ok = check(rc == 0, std::string("the device clock reads ") + text + " -> " + DescribeCode(rc));
    // Set a clock of its own, read it back, and give the device its time again.
    DateTime wanted;
    ParseDateTime("2031-02-28 23:59:30", &wanted);
    VexioDevTime set = ToDevice(wanted);
    rc = api.DeviceObject_SetConfigParam(dev.get(), kWriteTime, &set, sizeof(set), nullptr);
    VexioDevTime back;
    const uint32_t readRc = api.DeviceObject_GetConfigParam(dev.get(), kReadTime, &back, sizeof(back), nullptr);
    ok = check(rc == 0 && readRc == 0 && back.dwYear == 2031 && back.dwMonth == 2 && back.dwDay == 28 &&
                   back.dwHour == 23 && back.dwMinute == 59,
               "set the clock to 2031-02-28 23:59:30 and read it back -> " + DescribeCode(rc)) &&
         ok;
    rc = api.DeviceObject_SetConfigParam(dev.get(), kWriteTime, &now, sizeof(now), nullptr);
    ok = check(rc == 0, "the device clock set back -> " + DescribeCode(rc)) && ok;
    dev.Close();
    return ok;
}

}  // namespace probe

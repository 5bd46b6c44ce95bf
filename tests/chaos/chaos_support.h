// Shared pieces of the chaos and soak runs: a seeded random source, the
// process's own figures (descriptors, threads, memory, CPU), the fleets they
// serve through vexio-devsim and the login records of its devices.
#pragma once

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexio/vexio_plugin.h"

namespace chaos {

// splitmix64: the same seed gives the same numbers on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    Rng(uint64_t seed, uint64_t stream) : m_state(seed ^ (0x9E3779B97F4A7C15ull * (stream + 1))) { Next(); }
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (0 for n 0).
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
    // lo .. hi, both included.
    int32_t Between(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Below(static_cast<uint32_t>(hi - lo + 1))); }
    bool Percent(uint32_t percent) { return Below(100) < percent; }

private:
    uint64_t m_state;
};

// ---- the process's own figures -------------------------------------------------

inline int CountEntries(const char* directory) {
    int count = 0;
    if (DIR* dir = opendir(directory)) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') ++count;
        }
        closedir(dir);
    }
    return count;
}

// Open descriptors of this process (the one the listing itself uses not counted).
inline int OpenDescriptors() { return CountEntries("/proc/self/fd") - 1; }

inline int Threads() { return CountEntries("/proc/self/task"); }

// Resident memory in KiB (VmRSS of /proc/self/status).
inline long ResidentKiB() {
    long kib = -1;
    if (FILE* in = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, in) != nullptr) {
            if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atol(line + 6);
        }
        std::fclose(in);
    }
    return kib;
}

// User and system CPU time of the whole process, in seconds.
inline double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// ---- devices ----------------------------------------------------------------------

constexpr int kPort = 39000;
constexpr const char* kUser = "operator";
constexpr const char* kPassword = "chaos-Pw1";

inline VexioDevLoginPara LoginRecord(const std::string& address, const char* user = kUser,
                                     const char* password = kPassword) {
    VexioDevLoginPara login;
    std::memset(&login, 0, sizeof login);
    std::snprintf(login.szDevIp, sizeof login.szDevIp, "%s", address.c_str());
    login.nPort = kPort;
    std::snprintf(login.szUserName, sizeof login.szUserName, "%s", user);
    std::snprintf(login.szPassword, sizeof login.szPassword, "%s", password);
    return login;
}

// A stream request for a channel (from 1) of a device, with the texts it
// points to.
struct StreamRequest {
    StreamRequest(const std::string& device, int channel, int streamType = 0) : address(device) {
        std::memset(&record, 0, sizeof record);
        record.pszDevAddr = address.c_str();
        record.wDevPort = kPort;
        record.nChannel = channel;
        record.nStreamType = streamType;
        record.pszUserName = kUser;
        record.pszPassword = kPassword;
        record.pszUrl = "rtsp://operator:chaos-Pw1@chaos/live";
    }
    std::string address;
    VexioStreamRequest record;
};

// One device of a fleet document. Both kinds: recorders with structured
// configuration, alarm inputs and outputs, disks and a motion scenario, and
// PTZ cameras of the older binary-only kind.
inline std::string DeviceJson(const std::string& address, int index, int scenarioMs) {
    const bool recorder = index % 2 == 0;
    std::string json = R"({"address": ")" + address + R"(", "port": 39000, "fps": 10, "bitrateKbps": 48,
        "offSeconds": 2, "users": [{"name": "operator", "password": "chaos-Pw1"}, {"name": "viewer", "password": "view-Pw2"}],
        "serial": "CHAOS-)" + std::to_string(index) + "\", ";
    if (recorder) {
        json += R"("model": "NVR-CHAOS", "structuredConfig": true, "softwareVersion": 5, "channels": 4,
            "alarmInputs": 2, "alarmOutputs": 2, "disks": 2, "deviceType": 3, "ptz": [1])";
        if (scenarioMs > 0) {
            json += R"(, "alarmScenario": [{"alarm": "motion", "channel": 2, "everyMs": )" +
                    std::to_string(scenarioMs) + R"(}, {"alarm": "alarmInput", "channel": 1, "everyMs": )" +
                    std::to_string(scenarioMs * 3) + "}]";
        }
    } else {
        json += R"("model": "IPC-SD-CHAOS", "softwareVersion": 4, "channels": 1, "alarmInputs": 1,
            "alarmOutputs": 1, "deviceType": 1, "location": {"longitude": 11.5, "latitude": 48.1})";
    }
    return json + "}";
}

}  // namespace chaos

// vexio-devsim: the simulated devices of a fleet document served over TCP,
// each device on its own address and port, plus one control port for the
// stand-in SDK's control calls.
//
//   vexio-devsim --fleet FILE [--control ADDRESS:PORT]
//
// Stops cleanly on SIGINT or SIGTERM.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devsim_server.h"
#include "sim_media_video.h"
#include "net_link.h"
#include "sim_fleet.h"

namespace {

constexpr const char* kDefaultControl = "127.0.0.1:39900";

devsim::Server* g_server = nullptr;

void OnSignal(int) {
    if (g_server != nullptr) g_server->Stop();
}

int Usage(FILE* out, int code) {
    std::fprintf(out,
                 "usage: vexio-devsim --fleet FILE [--control ADDRESS:PORT]\n"
                 "  Serves the devices of the fleet document FILE over TCP, each on its own\n"
                 "  address and port, and the control API on ADDRESS:PORT (default %s).\n"
                 "  Stops on SIGINT or SIGTERM.\n",
                 kDefaultControl);
    return code;
}

// Every device and connection needs a descriptor: take what the system allows.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string fleetPath;
    std::string control = kDefaultControl;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--fleet" || arg == "--control") && i + 1 < argc) {
            (arg == "--fleet" ? fleetPath : control) = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            return Usage(stdout, 0);
        } else {
            std::fprintf(stderr, "vexio-devsim: unknown argument '%s'\n", arg.c_str());
            return Usage(stderr, 2);
        }
    }
    if (fleetPath.empty()) return Usage(stderr, 2);
    std::string controlAddress;
    uint16_t controlPort = 0;
    if (!trsdk::net::ParseEndpoint(control, &controlAddress, &controlPort)) {
        std::fprintf(stderr, "vexio-devsim: --control wants ADDRESS:PORT, not '%s'\n", control.c_str());
        return 2;
    }

    std::ifstream file(fleetPath, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        std::fprintf(stderr, "vexio-devsim: cannot read fleet file %s\n", fleetPath.c_str());
        return 1;
    }
    std::vector<trsdk::sim::SimDevice> devices;
    std::string reason;
    if (!trsdk::sim::ParseFleetDocument(text.str(), &devices, &reason)) {
        std::fprintf(stderr, "vexio-devsim: malformed fleet file %s: %s\n", fleetPath.c_str(), reason.c_str());
        return 1;
    }

    RaiseDescriptorLimit();
    signal(SIGPIPE, SIG_IGN);
    // Never destroyed: the fleet's own threads (alarm scenarios) may still be
    // reporting to it while the process ends.
    g_server = new devsim::Server();
    devsim::Server& server = *g_server;
    if (!server.ListenControl(controlAddress, controlPort, &reason)) {
        std::fprintf(stderr, "vexio-devsim: cannot listen for control on %s: %s\n", control.c_str(), reason.c_str());
        return 1;
    }
    server.AddDevices(devices);
    server.PrepareVideo(devices);
    if (!trsdk::sim::PicturesAvailable()) {
        std::printf("vexio-devsim: this build has no H.264 encoder; streams carry filler\n");
    }
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::printf("vexio-devsim: control on %s, %zu device port(s); ready\n", control.c_str(), server.Listening());
    std::fflush(stdout);
    server.Run();
    std::printf("vexio-devsim: stopped\n");
    std::fflush(stdout);
    return 0;
}

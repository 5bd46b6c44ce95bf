// vexio-devsim: the simulated devices of a fleet document served over TCP,
// each device on its own address and port, plus one control port for the
// stand-in SDK's control calls.
//
//   vexio-devsim --fleet FILE [--control ADDRESS:PORT] [--threads N] [--peer ADDRESS:PORT]...
//   vexio-devsim --version
//
// Stops cleanly on SIGINT or SIGTERM. Prints a line per device brought up,
// per fault, and whenever its fleet is reset or devices are added through
// the control port.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "devsim_launch.h"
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

#ifndef VEXIO_VERSION
#define VEXIO_VERSION "unknown"
#endif

int Usage(FILE* out, int code) {
    std::fprintf(out,
                 "usage: vexio-devsim --fleet FILE [--control ADDRESS:PORT] [--threads N] [--peer ADDRESS:PORT]...\n"
                 "       vexio-devsim --version\n"
                 "  Serves the devices of the fleet document FILE over TCP, each on its own\n"
                 "  address and port, and the control API on ADDRESS:PORT (default %s).\n"
                 "  The devices keep what clients change for as long as devsim runs; a line\n"
                 "  is printed whenever a client resets the fleet or adds devices through the\n"
                 "  control port. N server threads (1..64; default: by the machine's cores)\n"
                 "  serve the connections and pace their streams. Each --peer is the control\n"
                 "  port of another vexio-devsim serving more devices of the same site:\n"
                 "  control requests about its devices go on to it, alarm batches are split,\n"
                 "  resets and searches reach it too. Stops on SIGINT or SIGTERM.\n",
                 kDefaultControl);
    return code;
}

// Descriptors besides the devices': the control port and its connections,
// the server threads' epoll and wake descriptors, the standard streams.
constexpr size_t kOtherDescriptors = 64;

}  // namespace

int main(int argc, char** argv) {
    std::string fleetPath;
    std::string control = kDefaultControl;
    int threads = 0;
    std::vector<std::pair<std::string, uint16_t>> peers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--fleet" || arg == "--control") && i + 1 < argc) {
            (arg == "--fleet" ? fleetPath : control) = argv[++i];
        } else if (arg == "--peer" && i + 1 < argc) {
            std::string address;
            uint16_t port = 0;
            if (!trsdk::net::ParseEndpoint(argv[++i], &address, &port)) {
                std::fprintf(stderr, "vexio-devsim: --peer wants ADDRESS:PORT, not '%s'\n", argv[i]);
                return 2;
            }
            peers.emplace_back(address, port);
        } else if (arg == "--threads" && i + 1 < argc) {
            const std::string value = argv[++i];
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > 64) {
                std::fprintf(stderr, "vexio-devsim: --threads wants a number from 1 to 64, not '%s'\n", value.c_str());
                return 2;
            }
            threads = static_cast<int>(n);
        } else if (arg == "-h" || arg == "--help") {
            return Usage(stdout, 0);
        } else if (arg == "--version") {
            std::printf("vexio-devsim %s\n", VEXIO_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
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

    // Every device needs a descriptor to listen and one for the connection of
    // its logins: take what the system allows, and say so when that is not
    // enough.
    const size_t limit = devsim_launch::RaiseDescriptorLimit();
    const size_t needed = 2 * devices.size() + kOtherDescriptors;
    if (limit != 0 && limit < needed) {
        std::printf("vexio-devsim: %zu devices need about %zu open descriptors (one to listen and one for the "
                    "logins' connection of each), but this process may have %zu: not every device can be served; "
                    "spread the fleet over several vexio-devsim processes or raise the limit (ulimit -n)\n",
                    devices.size(), needed, limit);
        std::fflush(stdout);
    }
    signal(SIGPIPE, SIG_IGN);
    // Never destroyed: the fleet's own threads (alarm scenarios) may still be
    // reporting to it while the process ends.
    g_server = new devsim::Server(threads);
    devsim::Server& server = *g_server;
    if (!server.ListenControl(controlAddress, controlPort, &reason)) {
        std::fprintf(stderr, "vexio-devsim: cannot listen for control on %s: %s\n", control.c_str(), reason.c_str());
        return 1;
    }
    for (const auto& peer : peers) server.AddPeer(peer.first, peer.second);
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

    std::printf("%s\n", devsim_launch::ReadyLine(control, server.Listening()).c_str());
    std::fflush(stdout);
    server.Run();
    std::printf("vexio-devsim: stopped\n");
    std::fflush(stdout);
    return 0;
}

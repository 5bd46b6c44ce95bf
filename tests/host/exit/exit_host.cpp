// A small host that ends in a hurry: it loads the module, starts the
// library, logs in to a device that keeps sending alarms, subscribes, opens
// a live stream, starts a device search, has another login torn down by the
// disconnect workers, and then returns from main, with DeviceObject_Fini first ("fini") or without
// it ("no-fini"). The process must end at once either way; the test that
// runs it bounds it with a time-out.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/module.h"
#include "trsim.h"

namespace {

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "sim-only-Pw1";

const char* const kFleet = R"({"devices": [
  {"address": "127.0.0.31", "port": 39000, "channels": 2, "fps": 50,
   "users": [{"name": "operator", "password": "sim-only-Pw1"}],
   "alarmScenario": [{"alarm": "motion", "channel": 1, "everyMs": 10}]},
  {"address": "127.0.0.32", "port": 39000, "channels": 1,
   "users": [{"name": "operator", "password": "sim-only-Pw1"}]}]})";

// Kept for the whole process: a host in a hurry does not destroy them (a
// plain array, so that they stay reachable while the process ends).
VexioDevice g_devices[3];
size_t g_deviceCount = 0;

VexioDevice Keep(VexioDevice dev) {
    g_devices[g_deviceCount++] = dev;
    return dev;
}

void OnEvent(VexioDevice, uint32_t, int32_t, void*, void*, void*) {}
void OnData(void*, uint32_t, void*, void*) {}
void OnFound(const char*, void*) {}

VexioDevLoginPara Login(const char* address) {
    VexioDevLoginPara login;
    std::memset(&login, 0, sizeof(login));
    std::snprintf(login.szDevIp, sizeof(login.szDevIp), "%s", address);
    login.nPort = 39000;
    std::snprintf(login.szUserName, sizeof(login.szUserName), "%s", kUser);
    std::snprintf(login.szPassword, sizeof(login.szPassword), "%s", kPassword);
    return login;
}

int Fail(const char* what) {
    std::fprintf(stderr, "exit host: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "fini" && mode != "no-fini") return Fail("usage: vexio_exit_host fini|no-fini");
    const hosttest::Module& module = hosttest::Module::Get();
    auto init = module.Fn<decltype(&DeviceObject_Init)>("DeviceObject_Init");
    auto fini = module.Fn<decltype(&DeviceObject_Fini)>("DeviceObject_Fini");
    auto create = module.Fn<decltype(&DeviceObject_CreateInstance)>("DeviceObject_CreateInstance");
    auto open = module.Fn<decltype(&DeviceObject_OpenDevice)>("DeviceObject_OpenDevice");
    auto subscribe = module.Fn<decltype(&DeviceObject_SetEventCallBack)>("DeviceObject_SetEventCallBack");
    auto startStream = module.Fn<decltype(&DeviceObject_StartStream)>("DeviceObject_StartStream");
    auto startSearch = module.Fn<decltype(&DeviceObject_StartSearchDev)>("DeviceObject_StartSearchDev");

    if (TRSIM_AddDevices(kFleet) != 0) return Fail("fleet refused");
    if (init(nullptr) != 0) return Fail("DeviceObject_Init failed");

    VexioDevice subscriber = Keep(create());
    const VexioDevLoginPara alarms = Login("127.0.0.31");
    if (open(subscriber, &alarms) != 0) return Fail("login refused");
    if (subscribe(subscriber, &OnEvent, nullptr) != 0) return Fail("subscription refused");

    VexioDevice streamer = Keep(create());
    VexioStreamRequest request;
    std::memset(&request, 0, sizeof(request));
    request.pszDevAddr = "127.0.0.31";
    request.wDevPort = 39000;
    request.nChannel = 1;
    request.pszUserName = kUser;
    request.pszPassword = kPassword;
    request.pszUrl = "rtsp://127.0.0.31/live";
    if (startStream(streamer, &request, &OnData, nullptr) != 0) return Fail("live stream refused");

    if (startSearch(nullptr, &OnFound, nullptr) != 0) return Fail("device search refused");

    VexioDevice lostOne = Keep(create());
    const VexioDevLoginPara lost = Login("127.0.0.32");
    if (open(lostOne, &lost) != 0) return Fail("second login refused");
    if (subscribe(lostOne, &OnEvent, nullptr) != 0) return Fail("second subscription refused");
    TRSIM_Disconnect("127.0.0.32", 39000);  // a worker tears it down while the process ends

    if (mode == "fini") fini();
    std::printf("exit host (%s): returning from main\n", mode.c_str());
    std::fflush(stdout);
    return 0;
}

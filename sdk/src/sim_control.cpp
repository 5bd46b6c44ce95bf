// The TRSIM_ control functions for tests and tools. They work whether or
// not the SDK is initialised.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client.h"
#include "client_calls.h"
#include "client_media.h"
#include "sim_fleet.h"
#include "trsim.h"

namespace {

int AddFleet(const std::string& text, const char* source) {
    std::vector<trsdk::sim::SimDevice> devices;
    std::string reason;
    if (!trsdk::sim::ParseFleetDocument(text, &devices, &reason)) {
        std::fprintf(stderr, "trsim: malformed fleet document (%s): %s\n", source, reason.c_str());
        return -1;
    }
    trsdk::sim::Fleet::Instance().Add(devices);
    return 0;
}

}  // namespace

TR_API int TR_CALL TRSIM_Reset(void) {
    trsdk::sim::Fleet::Instance().Reset();
    trsdk::ResetCalls();
    trsdk::media::ResetCounters();
    return 0;
}

TR_API int TR_CALL TRSIM_AddDevices(const char* fleetJson) {
    if (fleetJson == nullptr) return -1;
    return AddFleet(fleetJson, "text");
}

TR_API int TR_CALL TRSIM_LoadFleetFile(const char* path) {
    if (path == nullptr) return -1;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        std::fprintf(stderr, "trsim: cannot read fleet file %s\n", path);
        return -1;
    }
    return AddFleet(text.str(), path);
}

TR_API int TR_CALL TRSIM_FailNext(const char* operation, unsigned int sdkError, int times) {
    trsdk::Op op;
    if (!trsdk::OpFromName(operation, &op) || times < 0) return -1;
    trsdk::InjectFailures(op, sdkError, times);
    return 0;
}

TR_API int TR_CALL TRSIM_CallCount(const char* operation) {
    trsdk::Op op;
    if (!trsdk::OpFromName(operation, &op)) return -1;
    return trsdk::CallCount(op);
}

TR_API int TR_CALL TRSIM_Disconnect(const char* address, int port) {
    if (address == nullptr) return -1;
    return trsdk::sim::Fleet::Instance().Disconnect(address, port);
}

TR_API int TR_CALL TRSIM_WaitIdle(int timeoutMs) { return trsdk::Client::Instance().WaitIdle(timeoutMs); }

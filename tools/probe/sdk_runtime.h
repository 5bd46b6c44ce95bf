// The probe and the SDK under the module: the stand-in SDK's control API
// (trsim.h), looked up at run time in the SDK library the loaded module
// uses; the check of an SDK library (sdk-check); and where an installed
// probe finds the module and the sample fleet.
//
// The probe links no SDK. Against a delivered SDK, which has no control
// API, everything that talks to devices works; what needs the simulated
// fleet (a fleet file, the demo, vexio-devsim through TRSIM_DEVSIM) says so
// plainly instead.
#pragma once

#include <string>
#include <vector>

#include "trsim.h"

namespace probe {

class Probe;

// The control calls the probe makes. Another call is one more line here.
#define VEXIO_PROBE_SIM_CALLS(X) \
    X(TRSIM_AddDevices)          \
    X(TRSIM_CallCount)           \
    X(TRSIM_PushAlarm)           \
    X(TRSIM_WaitIdle)            \
    X(TRSIM_GetNewDevConfig)     \
    X(TRSIM_PtzPosition)

struct SimControl {
#define VEXIO_PROBE_SIM_DECLARE(name) decltype(&::name) name = nullptr;
    VEXIO_PROBE_SIM_CALLS(VEXIO_PROBE_SIM_DECLARE)
#undef VEXIO_PROBE_SIM_DECLARE
};

// Looks the control calls up in the SDK of the module just loaded (module:
// the loader's handle). False, with the reason, when TRSIM_DEVSIM asks for
// vexio-devsim and that SDK has no control API; an SDK without one is
// otherwise fine.
bool BindSimControl(void* module, std::string* error);
void UnbindSimControl();
// Whether the module's SDK has every control call of VEXIO_PROBE_SIM_CALLS.
bool SimControlPresent();
// The control calls; without a control API every one answers -1.
const SimControl& Sim();
// "<what> needs the stand-in SDK's control API, which the SDK under the
// module does not have (...)"
std::string NoSimControlText(const std::string& what);


// The module the probe loads by default: beside the probe when it is there
// (the build tree, the Windows layout), else the installed plugin
// directory relative to the probe.
std::string DefaultModulePath(const std::string& exeDir);
// The sample fleet in the conf/ directory two levels above the default
// module (beside drv_config_item.xml); the caller checks that it is there.
std::string FleetBesideModule(const std::string& exeDir);

}  // namespace probe

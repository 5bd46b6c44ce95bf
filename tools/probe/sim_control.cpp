// The stand-in SDK's control API, looked up at run time in the SDK library
// that the loaded module uses, and the installed layout.
#include <cstdlib>
#include <cstring>
#include <string>

#include "probe.h"
#include "sdk_runtime.h"

#ifdef _WIN32
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace probe {
namespace {

// The answer of a control call that the SDK does not have.
template <typename F>
struct Absent;
template <typename... A>
struct Absent<int(TR_CALL*)(A...)> {
    static int TR_CALL Call(A...) { return -1; }
};

SimControl AbsentControl() {
    SimControl control;
#define VEXIO_PROBE_SIM_ABSENT(name) control.name = &Absent<decltype(&::name)>::Call;
    VEXIO_PROBE_SIM_CALLS(VEXIO_PROBE_SIM_ABSENT)
#undef VEXIO_PROBE_SIM_ABSENT
    return control;
}

// Set on the main thread when the module is loaded, before anything runs.
SimControl g_control = AbsentControl();
bool g_present = false;
std::string g_missing;  // the control calls the SDK lacks

void* FindInModuleSdk(void* module, const char* name) {
#ifdef _WIN32
    (void)module;
    // The module imports the SDK by this name; it is loaded with the module.
    HMODULE sdk = ::GetModuleHandleA(VEXIO_SDK_LIBRARY_NAME);
    return sdk != nullptr ? reinterpret_cast<void*>(::GetProcAddress(sdk, name)) : nullptr;
#else
    // The module exports only its entry points, so a lookup through its
    // handle lands in the libraries it depends on: its SDK.
    return ::dlsym(module, name);
#endif
}

}  // namespace

bool BindSimControl(void* module, std::string* error) {
    SimControl control = AbsentControl();
    std::string missing;
#define VEXIO_PROBE_SIM_FIND(name)                                        \
    if (void* address = FindInModuleSdk(module, #name)) {                 \
        static_assert(sizeof(control.name) == sizeof(address), "code pointer"); \
        std::memcpy(&control.name, &address, sizeof(address));            \
    } else {                                                              \
        missing += missing.empty() ? #name : ", " #name;                  \
    }
    VEXIO_PROBE_SIM_CALLS(VEXIO_PROBE_SIM_FIND)
#undef VEXIO_PROBE_SIM_FIND
    g_missing = missing;
    g_present = missing.empty();
    g_control = g_present ? control : AbsentControl();
    const char* devsim = std::getenv("TRSIM_DEVSIM");
    if (!g_present && devsim != nullptr && *devsim != '\0') {
        *error = NoSimControlText(std::string("TRSIM_DEVSIM=") + devsim + " (vexio-devsim)");
        UnbindSimControl();
        return false;
    }
    return true;
}

void UnbindSimControl() {
    g_control = AbsentControl();
    g_present = false;
    g_missing.clear();
}

bool SimControlPresent() { return g_present; }

const SimControl& Sim() { return g_control; }

std::string NoSimControlText(const std::string& what) {
    return what + " needs the stand-in SDK's control API, which the SDK under the module does not have (" +
           (g_missing.empty() ? std::string("no module loaded") : "no " + g_missing) +
           "): a delivered SDK reaches real devices only";
}

std::string DefaultModulePath(const std::string& exeDir) {
    const std::string sep(1, PathSeparator());
    const std::string beside = exeDir + sep + DefaultModuleName();
    if (FileExists(beside)) return beside;
    std::string installed = exeDir + sep + VEXIO_PROBE_PLUGIN_RELDIR + sep + DefaultModuleName();
    if (sep != "/") {
        for (char& c : installed) c = c == '/' ? sep[0] : c;
    }
    return FileExists(installed) ? installed : beside;
}

std::string FleetBesideModule(const std::string& exeDir) {
    const std::string module = DefaultModulePath(exeDir);
    const size_t cut = module.find_last_of("/\\");
    if (cut == std::string::npos) return std::string();
    const std::string sep(1, PathSeparator());
    return module.substr(0, cut) + sep + ".." + sep + ".." + sep + "conf" + sep + "sim-fleet.json";
}

}  // namespace probe

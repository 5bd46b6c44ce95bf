// Loads the built plugin module the way a host does (by path, symbols looked
// up by name) and offers its exports as typed function pointers. The
// platform's loader calls stay in this header.
#pragma once

#include <cstdlib>
#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "vexio/vexio_plugin.h"

namespace hosttest {

// The 62 DeviceObject_ exports, without their prefix.
#define HT_DEVICE_OBJECT_EXPORTS(X)                                                                        \
    X(SetLogCB) X(Init) X(Fini) X(CreateInstance) X(DestroyInstance) X(GetLastError) X(GetLastErrorEx)     \
    X(GetPluginAbility) X(StartSearchDev) X(StopSearchDev) X(OpenDevice) X(CloseDevice) X(RebootDevice)    \
    X(GetDeviceAbility) X(SendData) X(StartStream) X(StopStream) X(ForceIFrame) X(GetVideoParam)           \
    X(SetVideoParam) X(GetVideoParamEx) X(SetVideoParamEx) X(GetRecordConfig) X(GetRecordConfigEx)         \
    X(SetRecordConfig) X(SetRecordConfigEx) X(FindRecordFiles) X(FindNextRecordFile) X(CloseFindRecord)    \
    X(StartPlayBack) X(StartPlayBackEx) X(StopPlayBack) X(PauseStream) X(ResumeStream) X(SetStreamScale)   \
    X(SeekStreamByRelTime) X(SeekStreamByAbsTime) X(SeekStreamByAbsTimeEx) X(SetLocalIP)                   \
    X(StartPlayBackByReverse) X(StopPlayBackByReverse) X(StartVoiceEx) X(StopVoiceEx) X(SendVoiceDataEx)   \
    X(GetConfigParam) X(SetConfigParam) X(SetNtpCfg) X(GetNtpCfg) X(SetDevName) X(SetChannelName)         \
    X(GetArmingSchedule) X(SetArmingSchedule) X(PTZControl) X(GetPTZConfig) X(SetPTZConfig) X(GetPreset)   \
    X(TransMethod) X(SetEventCallBack) X(SetAlarmOut) X(GetAlarmOut) X(CapturePicture) X(GetWorkStatus)

// Every name the module exports, and nothing else.
inline const char* const kExportNames[] = {
#define HT_NAME(n) "DeviceObject_" #n,
    HT_DEVICE_OBJECT_EXPORTS(HT_NAME)
#undef HT_NAME
    "Plugin_SetConfig",
    "ZPLUGIN_GetPluginInterface",
};

class Module {
public:
    // The module, loaded on first use and kept for the whole process.
    static Module& Get() {
        static Module module;
        return module;
    }

    // Address of an exported symbol; null when the module lacks it.
    void* Symbol(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
        return dlsym(handle_, name);
#endif
    }

    template <typename F>
    F Fn(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }

    // The module this build made, or the one VEXIO_MODULE names (a module
    // built elsewhere, e.g. against a delivered SDK, run against this
    // build's stand-in).
    static const char* Path() {
        const char* other = std::getenv("VEXIO_MODULE");
        return other != nullptr && *other != '\0' ? other : VEXIO_MODULE_PATH;
    }

private:
    Module() {
#if defined(_WIN32)
        handle_ = reinterpret_cast<void*>(LoadLibraryA(Path()));
#else
        handle_ = dlopen(Path(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (handle_ == nullptr) {
            std::fprintf(stderr, "cannot load %s\n", Path());
            std::abort();
        }
    }
    void* handle_ = nullptr;
};

// The exports as typed function pointers, resolved by name.
struct Api {
#define HT_FIELD(n) \
    decltype(&::DeviceObject_##n) n = Module::Get().Fn<decltype(&::DeviceObject_##n)>("DeviceObject_" #n);
    HT_DEVICE_OBJECT_EXPORTS(HT_FIELD)
#undef HT_FIELD
    decltype(&::Plugin_SetConfig) PluginSetConfig = Module::Get().Fn<decltype(&::Plugin_SetConfig)>("Plugin_SetConfig");
    decltype(&::ZPLUGIN_GetPluginInterface) GetPluginInterface =
        Module::Get().Fn<decltype(&::ZPLUGIN_GetPluginInterface)>("ZPLUGIN_GetPluginInterface");
};

}  // namespace hosttest

// The plugin interface (seven slots) and the registry of named interface
// tables. Every table entry is one of the exported bodies, so calling through
// a table behaves exactly as calling the export by name.
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "events/event_mgr.h"
#include "frame/device_object.h"
#include "frame/error.h"
#include "frame/log.h"
#include "vexio/vexio_plugin.h"

using vexio::KOR_FAIL;
using vexio::KOR_INVALID_PARAM;
using vexio::KOR_NO_MEMORY;

namespace {

// Table entries are stored untyped; the host knows each slot's signature.
using Entry = void (*)();

// Offers the exports to a host as tables of untyped function pointers that are looked up by name.
// The host obtains the seven slots from ZPLUGIN_GetPluginInterface, and its Init slot starts the
// library and fills the registry. QueryInterface then returns the address of a static table, which
// the host calls by position. This cast drops the signature, so a changed parameter list or a
// moved entry still compiles but breaks the host's call. One mutex guards the registry for filling
// and lookup.
template <typename F>
Entry E(F fn) {
    return reinterpret_cast<Entry>(fn);
}

uint32_t CommonNoOp() {
    // Reads no arguments and keeps its slot in the common table callable.
    return 0;
}

// The position is the contract: the second slot is a placeholder that keeps the later ones in
// place, and GetDeviceAbility fills both the seventh and the tenth. Removing either would shift or
// shorten the table.
const Entry kCommon[] = {
    E(&DeviceObject_SetLogCB),
    E(&CommonNoOp),
    E(&DeviceObject_GetLastError),
    E(&DeviceObject_GetPluginAbility),
    E(&DeviceObject_OpenDevice),
    E(&DeviceObject_CloseDevice),
    E(&DeviceObject_GetDeviceAbility),
    E(&DeviceObject_RebootDevice),
    E(&DeviceObject_SetLocalIP),
    E(&DeviceObject_GetDeviceAbility),
};

const Entry kStream[] = {
    E(&DeviceObject_StartStream),   E(&DeviceObject_StopStream),      E(&DeviceObject_GetVideoParam),
    E(&DeviceObject_SetVideoParam), E(&DeviceObject_GetVideoParamEx), E(&DeviceObject_SetVideoParamEx),
};

// Holds the plain record and playback calls. The Ex variants are in no table and can be reached
// only by their export name.
const Entry kRecord[] = {
    E(&DeviceObject_GetRecordConfig),        E(&DeviceObject_SetRecordConfig),
    E(&DeviceObject_FindRecordFiles),        E(&DeviceObject_FindNextRecordFile),
    E(&DeviceObject_CloseFindRecord),        E(&DeviceObject_StartPlayBack),
    E(&DeviceObject_StopPlayBack),           E(&DeviceObject_PauseStream),
    E(&DeviceObject_ResumeStream),           E(&DeviceObject_SetStreamScale),
    E(&DeviceObject_SeekStreamByRelTime),    E(&DeviceObject_SeekStreamByAbsTime),
    E(&DeviceObject_StartPlayBackByReverse), E(&DeviceObject_StopPlayBackByReverse),
};

const Entry kTalk[] = {
    E(&DeviceObject_StartVoiceEx),
    E(&DeviceObject_StopVoiceEx),
    E(&DeviceObject_SendVoiceDataEx),
};

const Entry kParams[] = {
    E(&DeviceObject_GetConfigParam),
    E(&DeviceObject_SetConfigParam),
};

const Entry kPtz[] = {
    E(&DeviceObject_PTZControl),
    E(&DeviceObject_GetPTZConfig),
    E(&DeviceObject_SetPTZConfig),
};

const Entry kControl[] = {
    E(&DeviceObject_SetEventCallBack),
    E(&DeviceObject_SetAlarmOut),
    E(&DeviceObject_GetAlarmOut),
    E(&DeviceObject_CapturePicture),
};

const Entry kStatus[] = {
    E(&DeviceObject_GetWorkStatus),
};

const Entry kDevSearch[] = {
    E(&DeviceObject_StartSearchDev),
    E(&DeviceObject_StopSearchDev),
};

const Entry kTransMethod[] = {
    E(&DeviceObject_TransMethod),
};

const Entry kNtp[] = {
    E(&DeviceObject_SetNtpCfg),
    E(&DeviceObject_GetNtpCfg),
};

// Carries no entry count, so the host must know how many slots each table has. New entries belong
// at the end, where they leave existing positions alone.
struct NamedTable {
    const char* name;
    const Entry* table;
};

// Registration order; "transmethod" and "ntp" are registered but not listed.
const NamedTable kTables[] = {
    {"common", kCommon},   {"stream", kStream},       {"record", kRecord},      {"talk", kTalk},
    {"params", kParams},   {"ptz", kPtz},             {"control", kControl},    {"status", kStatus},
    {"devsearch", kDevSearch}, {"transmethod", kTransMethod}, {"ntp", kNtp},
};

// The null pointer ends the list, as no length is returned with it. It is kept by hand beside
// kTables, so a new table that hosts should discover needs an entry in both.
const char* g_interfaceNames[] = {
    "common", "stream", "record", "talk", "params", "ptz", "control", "status", "devsearch", nullptr,
};

// A local static is built on first use, and C++ makes that construction thread-safe, so the lock
// does not depend on the order in which globals are initialised.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold RegistryMutex while using the returned map; the reference itself gives no protection.
std::map<std::string, void*>& Registry() {
    static std::map<std::string, void*> registry;
    return registry;
}

}  // namespace

// ---- the seven slots --------------------------------------------------------------

static uint32_t ZPLUGIN_Init(void* reserved) {
    (void)reserved;
    // Called before the lock is taken, so lookups on other threads do not wait for the SDK to
    // start.
    DeviceObject_Init(nullptr);  // goes on also when the SDK refused to start
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (const NamedTable& entry : kTables) {
        // emplace keeps a table that is already registered
        Registry().emplace(entry.name, const_cast<Entry*>(entry.table));
    }
    return 0;
}

// The registry keeps its entries. They point to static arrays, so they stay valid while the
// library is loaded, and a second Init finds them in place.
static uint32_t ZPLUGIN_Fini(void) {
    DeviceObject_Fini();
    return 0;
}

// Differs from DeviceObject_CreateInstance in reporting failure through its result; after a failed
// allocation *instance is null.
static uint32_t ZPLUGIN_CreateInstance(VexioDevice* instance) {
    if (instance == nullptr) {
        VX_LOGC(5, KOR_NO_MEMORY, "param instance should not be NULL");
        return KOR_FAIL;
    }
    *instance = nullptr;
    CToriaDeviceObjectImplement* dev = new (std::nothrow) CToriaDeviceObjectImplement();
    if (dev == nullptr) {
        VX_LOGC(5, KOR_NO_MEMORY,
                "ZelkPlugin DeviceObject_CreateInstance: new windows system internal memory fail, plalse check "
                "system memory!");
        return KOR_FAIL;
    }
    *instance = dev;
    return 0;
}

static uint32_t ZPLUGIN_DestroyInstance(VexioDevice instance) {
    // Returning here keeps a null handle from reaching the event manager, which
    // DeviceObject_DestroyInstance would call even for null.
    if (instance == nullptr) return 0;
    return DeviceObject_DestroyInstance(instance);
}

// *table is cleared before the name is examined, so each failure after that point leaves null and
// not a stale pointer. Names must match exactly, including case. Before ZPLUGIN_Init the registry
// is empty and every lookup fails. The returned table is static, so the host must not free it.
static uint32_t ZPLUGIN_QueryInterface(void* reserved, const char* name, void** table) {
    (void)reserved;
    if (table == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "param interface should not be NULL");
        return KOR_FAIL;
    }
    *table = nullptr;
    if (name == nullptr) {
        VX_LOGC(5, KOR_INVALID_PARAM, "param ikey should not be NULL");
        return KOR_FAIL;
    }
    std::lock_guard<std::mutex> lock(RegistryMutex());
    const auto found = Registry().find(name);
    if (found == Registry().end()) {
        VX_LOGC(5, KOR_INVALID_PARAM, "zelkdevlayer_interface fail");
        return KOR_FAIL;
    }
    *table = found->second;
    return 0;
}

// Hands out the plugin's own array, not a copy, so the host must neither change nor free it.
static const char** ZPLUGIN_GetInterfaceNames(void) {
    return g_interfaceNames;
}

// The project's version, set once in the build ("2.3.6.0").
static const char* ZPLUGIN_GetVersion(void) {
    return VEXIO_VERSION;
}

// Filled when the library is loaded, so concurrent first calls read a table
// that nobody writes.
static VexioPluginInterface g_pluginInterface = {
    ZPLUGIN_Init,           ZPLUGIN_Fini,           ZPLUGIN_CreateInstance, ZPLUGIN_DestroyInstance,
    ZPLUGIN_QueryInterface, ZPLUGIN_GetInterfaceNames, ZPLUGIN_GetVersion,
};

// Returns the same static structure on each call, and it can be called before Init since nothing
// has to be set up first.
extern "C" VexioPluginInterface* ZPLUGIN_GetPluginInterface(void) {
    return &g_pluginInterface;
}

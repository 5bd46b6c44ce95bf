// sdk-check LIBRARY: does a delivered SDK library have every entry point
// the plugin calls? The list is the build's reading of the module's
// imports (vexio_sdk_entry_points.h), so it is the module's own.
#include <cstdio>
#include <string>
#include <vector>

#include "probe.h"
#include "sdk_runtime.h"
#include "vexio_sdk_entry_points.h"

#ifdef _WIN32
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace probe {
namespace {

const char* const kEntryPoints[] = {
#define VEXIO_PROBE_ENTRY(name) name,
    VEXIO_SDK_ENTRY_POINTS(VEXIO_PROBE_ENTRY)
#undef VEXIO_PROBE_ENTRY
};
static_assert(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]) == VEXIO_SDK_ENTRY_POINT_COUNT, "the generated list");

const char* const kControlCalls[] = {
#define VEXIO_PROBE_SIM_NAME(name) #name,
    VEXIO_PROBE_SIM_CALLS(VEXIO_PROBE_SIM_NAME)
#undef VEXIO_PROBE_SIM_NAME
};

// A loaded library, closed on every path.
class Library {
public:
    explicit Library(const std::string& path) {
#ifdef _WIN32
        // The library's own DLLs are looked for beside it.
        const bool hasDir = path.find_first_of("/\\") != std::string::npos;
        m_handle = reinterpret_cast<void*>(
            ::LoadLibraryExA(path.c_str(), nullptr, hasDir ? LOAD_WITH_ALTERED_SEARCH_PATH : 0));
        if (m_handle == nullptr) m_error = "LoadLibrary failed with error " + std::to_string(::GetLastError());
#else
        m_handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (m_handle == nullptr) {
            const char* reason = ::dlerror();
            m_error = reason != nullptr ? reason : "dlopen failed";
        }
#endif
    }
    ~Library() {
        if (m_handle == nullptr) return;
#ifdef _WIN32
        ::FreeLibrary(static_cast<HMODULE>(m_handle));
#else
        ::dlclose(m_handle);
#endif
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }
    bool Has(const char* name) const {
#ifdef _WIN32
        return ::GetProcAddress(static_cast<HMODULE>(m_handle), name) != nullptr;
#else
        return ::dlsym(m_handle, name) != nullptr;
#endif
    }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace

namespace {

int RunSdkCheck(Probe&, const Arguments& args) {
    const std::string path = args.Text("LIBRARY");
    if (!FileExists(path)) {
        Say("no SDK library %s", path.c_str());
        return kExitFailed;
    }
    Library library(path);
    if (!library.loaded()) {
        Say("cannot load the SDK library %s: %s", path.c_str(), library.error().c_str());
        return kExitFailed;
    }
    Json::Value record(Json::objectValue);
    record["library"] = path;
    Json::Value& entries = record["entryPoints"] = Json::Value(Json::arrayValue);
    Json::Value& missing = record["missing"] = Json::Value(Json::arrayValue);
    for (const char* name : kEntryPoints) {
        Json::Value entry(Json::objectValue);
        entry["name"] = name;
        entry["present"] = library.Has(name);
        if (!entry["present"].asBool()) missing.append(name);
        entries.append(entry);
    }
    size_t control = 0;
    for (const char* name : kControlCalls) control += library.Has(name) ? 1 : 0;
    const bool controlApi = control == sizeof(kControlCalls) / sizeof(kControlCalls[0]);
    record["controlApi"] = controlApi;
    if (args.json) {
        PrintRecord(record, true);
    } else {
        std::printf("SDK library %s\n", path.c_str());
        for (const Json::Value& entry : entries) {
            std::printf("  %-8s %s\n", entry["present"].asBool() ? "present" : "MISSING", entry["name"].asCString());
        }
        std::printf("%u of %u entry points the plugin calls are present", entries.size() - missing.size(),
                    entries.size());
        if (!missing.empty()) {
            std::string names;
            for (const Json::Value& m : missing) names += (names.empty() ? "" : ", ") + m.asString();
            std::printf("; missing: %s", names.c_str());
        }
        std::printf("\ncontrol API of the stand-in SDK: %s\n",
                    controlApi ? "present (fleet files and vexio-devsim work)"
                               : "none (a delivered SDK: fleet files, the demo and vexio-devsim need the stand-in)");
    }
    return missing.empty() ? kExitOk : kExitFailed;
}

}  // namespace

const Subcommand kSdkCheckCommand{
    {"sdk-check",
     "list the SDK entry points the plugin calls, each present or missing in an SDK library (exit 1 when one "
     "is missing); loads no module",
     {Form{"",
           false,
           {TextArg("LIBRARY", 1, 0, "the SDK library to check, e.g. lib/libtrnetsdk.so or trnetsdk.dll")},
           {},
           {},
           "",
           nullptr}},
     "The list is the build's reading of the module's own imports, so it is exactly what this plugin needs."},
    RunSdkCheck,
    false,
};

}  // namespace probe

// Plugin settings: the two settings files beside the module and the
// Plugin_SetConfig runtime message.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "singleton.h"

namespace vexio {

class CTRPluginConfig : public singleton<CTRPluginConfig> {
public:
    CTRPluginConfig() = default;
    ~CTRPluginConfig() override = default;

    // Read both files and open the SDK log when asked for; 0 or -1.
    int Init();
    // Init with a given module directory (tests place the files there).
    int InitFrom(const std::string& moduleDir);
    // Steps of Init, public for tests. Paths are full file paths.
    int LoadTRConfigFile(const std::string& path);
    uint32_t LoadDrvConfigItem(const std::string& path);
    int SetTRSdkLog();

    // Settings (read without a lock by every Part).
    std::atomic<int32_t> PlayBackHandleReuse{1};
    std::atomic<int32_t> PreviewHandleReuse{1};
    std::atomic<int32_t> EnableSetTRSDKLog{1};
    int32_t GetQueryWaitTime() const { return m_queryWaitTime.load(std::memory_order_relaxed); }
    void SetQueryWaitTime(int32_t ms) { m_queryWaitTime.store(ms, std::memory_order_relaxed); }

    std::string m_strModuleDir;           // without trailing separator
    std::atomic<uint32_t> m_bSdkLogOpened{0};

    // Conversion tables of the plugin settings file ("row" src/dst pairs).
    // Read with the file, written only by Init; nothing acts on them.
    struct ConvRow {
        int32_t src;
        int32_t dst;
    };
    std::vector<ConvRow> m_resolutions;
    std::vector<ConvRow> m_frameRates;
    std::vector<ConvRow> m_bitRates;

    // Restore every default (tests).
    void ResetForTest();

private:
    std::atomic<int32_t> m_queryWaitTime{1000};
};

// Directory of the loaded module with that file name (the executable's when
// there is none, after a level-5 line) into dir; 0.
int GetDllModulePath(const char* moduleFileName, std::string& dir);

// Plugin_SetConfig body.
uint32_t SetConfigProcess(const char* command, const char* message);

namespace PluginConfigProcess {
uint32_t ConfigChangeProcess(const std::string& message);
}

}  // namespace vexio
